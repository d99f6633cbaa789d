// A whole sync between two engines over loopback TLS: each document holds 500 activities of
// 1,000 points that the other lacks, so 500 travel each way, one request at a time, each
// stored in its own undo step, the save requests answered at once. BM_ArchiveUnarchiveAndAdd
// does the same work without the engine in the same run: every activity written as a packet,
// read back (tracks inflated) and added through the network-sync add, one by one.
// Goal: at least 200 activities per second each way, the exchange at most 1.5× the reference.
#include "src/network/TarvikNetwork.h"

#include "bench/support/OffscreenBenchmarks.h"
#include "platform/core/UndoManager.h"
#include "platform/secrets/SecretStore.h"
#include "src/core/calc/TarvikActivityCalculations.h"
#include "src/core/library/LibraryRegistration.h"
#include "src/core/model/Activity.h"
#include "src/core/model/ModelRegistration.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// Each side's document starts with this many activities the other lacks, so after a full sync both
// sides should hold twice this number.
constexpr int kActivitiesEachWay = 500;
constexpr int kPointsPerActivity = 1000;

// Builds a track with one point per second from a start time that gives every activity on both
// sides its own two-hour slot. For example, side 0, index 3 starts at 790000000 + 3 × 7200, and
// side 1, index 3 starts at 790000000 + 503 × 7200, so the two sides never share a start time.
platform::Ref<Activity> benchActivity(int index, int side)
{
    const double start = 790000000.0 + (side * kActivitiesEachWay + index) * 7200.0;
    Track track;
    track.reserve(kPointsPerActivity);
    for (int i = 0; i < kPointsPerActivity; ++i) {
        const double distance = i * 3.1;
        // Latitude rises with distance, while longitude and elevation follow sine curves, so
        // neighbouring points differ; heart rate and the last measure cycle with the index.
        track.emplace_back(platform::Date(start + i), distance, 47.0 + distance * 1e-5, 8.0 + std::sin(i / 50.0) * 1e-3,
                           420.0 + std::sin(i / 90.0) * 20.0, TrackPointNumber(distance), TrackPointNumber(3.1), TrackPointNumber(),
                           TrackPointNumber(130 + i % 30), TrackPointNumber(85), TrackPointNumber(200 + i % 40));
    }
    auto activity = Activity::activityWithTrack(std::move(track));
    activity->setDate(platform::Date(start));
    activity->setModifiedDate(platform::Date(start));
    return activity;
}

// A document's data with its undo manager, as the document holds it.
struct BenchDocument {
    platform::UndoManager undo;
    TarvikData::Ref data = TarvikData::makeNew();
    // Grouping by event is switched off before the undo manager is attached, and the benchmarks
    // bracket each add in their own begin/end grouping; the comma only sequences the two calls.
    BenchDocument() { undo.setGroupsByEvent(false), data->setUndoManager(&undo); }
    // Clears data's pointer to undo before undo is destroyed along with this object.
    ~BenchDocument() { data->setUndoManager(nullptr); }
    void fill(int side)
    {
        TarvikData::ActivityList activities;
        for (int i = 0; i < kActivitiesEachWay; ++i)
            activities << benchActivity(i, side);
        // The activities are added without undo, so the starting documents carry no undo steps and
        // filling stays outside the timed part.
        data->addActivitiesNotUndoable(activities);
    }
};

class ExchangeBenchSettings : public TarvikNetworkSettings {
public:
    // The name becomes the peer ID, so the two engines below get distinct identities.
    explicit ExchangeBenchSettings(const QString& name) : m_peer(std::make_shared<platform::PeerID>(name)) {}
    std::shared_ptr<platform::PeerID> peerID() const override { return m_peer; }
    void setPeerID(std::shared_ptr<platform::PeerID> peer) override { m_peer = std::move(peer); }
    QByteArray certificate() const override { return m_certificate; }
    void setCertificate(const QByteArray& pem) override { m_certificate = pem; }
    platform::SecretStore& secretStore() override { return m_store; }
    // The two engines in this one process find each other through this backend; the exchange
    // benchmark waits for each engine to list exactly one peer before it starts.
    platform::NearbyServiceBackend discoveryBackend() const override { return platform::NearbyServiceBackend::LoopbackDirectory; }

private:
    std::shared_ptr<platform::PeerID> m_peer;
    QByteArray m_certificate;
    // The secret store keeps its files in this temporary folder. The folder is declared before
    // m_store, so it exists when m_store is built from its path.
    QTemporaryDir m_secrets;
    platform::SecretStore m_store{platform::makeFileSecretBackend(m_secrets.path())};
};

// Accepts the pairing, saves at once, and notes when the side's download ended.
class BenchDelegate : public TarvikNetworkDelegate {
public:
    void networkPerformPairing(TarvikNetworkEngine& network, const platform::CodedValue&, const QString&) override
    {
        // Accepts every pairing request, so a round never waits for a person.
        network.acceptPairingRequestAndGeneratePasscode(false);
    }
    void networkDidDownloadItem(TarvikNetworkEngine&, qint64 index, qint64 total) override
    {
        // Only the last item of a download records a time: the nanoseconds on the shared round
        // timer, or 0 if no timer is set.
        if (index + 1 == total)
            downloadEnded = timer ? timer->nsecsElapsed() : 0;
    }
    // Reports success at once, so saving adds nothing to the measured time.
    void networkSaveData(TarvikNetworkEngine&, std::function<void(bool)> done) override { done(true); }
    void networkDidCloseConnection(TarvikNetworkEngine&, TarvikNetworkPeer*) override { ++closed; }
    // Events at level 10 or above count as errors, and any nonzero count fails the round.
    void networkDidProcessEvent(TarvikNetworkEngine&, const QString&, int level) override { errors += level >= 10; }

    const QElapsedTimer* timer = nullptr;
    qint64 downloadEnded = 0;
    int closed = 0;
    int errors = 0;
};

// Alternates Qt event processing (up to 1 ms per pass) with draining the platform main queue until
// done() holds. It returns false if 120,000 ms pass first.
bool spinFor(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 120000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        platform::MainQueue::drain();
    }
    return true;
}

void BM_ArchiveUnarchiveAndAdd(benchmark::State& state)
{
    // The measured round times summed over all iterations, used for the rate counter.
    double seconds = 0.0;
    for (auto _ : state) {
        BenchDocument desk, phone;
        desk.fill(0);
        phone.fill(1);
        const TarvikData::ActivityList fromDesk = desk.data->activities(), fromPhone = phone.data->activities();
        QElapsedTimer timer;
        timer.start();
        // Each activity goes through the same packet encoding and decoding as a network delivery
        // and is then added in its own undo group. If an activity fails the round trip, the run is
        // marked as errored and the rest of that list is left uncarried.
        const auto carry = [&](const TarvikData::ActivityList& activities, BenchDocument& to) {
            for (const auto& activity : activities) {
                const QByteArray packet =
                    TarvikNetworkMessage::networkMessageWithType(kPNObjectDelivery, platform::CodedValue(activity))->data();
                const auto message = TarvikNetworkMessage::networkMessageWithData(packet);
                const auto received = message ? message->payload().objectAs<Activity>() : nullptr;
                if (!received || received->numberOfTrackPoints() != kPointsPerActivity) {
                    state.SkipWithError("an activity did not come back whole");
                    return;
                }
                to.undo.beginUndoGrouping();
                to.data->addActivitiesFromNetworkSync({received});
                to.undo.endUndoGrouping();
            }
        };
        carry(fromDesk, phone);
        carry(fromPhone, desk);
        // Only the carrying is timed; building and filling the documents happen before the timer
        // starts.
        const double elapsed = double(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(elapsed);
        seconds += elapsed;
        if (desk.data->activities().size() != 2 * kActivitiesEachWay || phone.data->activities().size() != 2 * kActivitiesEachWay)
            state.SkipWithError("not every activity arrived");
    }
    // Both ways together: half the time is one way.
    state.counters["activities/s each way"] = double(kActivitiesEachWay) * double(state.iterations()) / (seconds / 2.0);
}
// Manual time makes the reported time the SetIterationTime values, which leaves out document
// setup; three iterations keep the run short.
BENCHMARK(BM_ArchiveUnarchiveAndAdd)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_TwoWayExchangeOverLoopbackTls(benchmark::State& state)
{
    BenchDelegate phoneDelegate, deskDelegate;
    TarvikNetwork phone(std::make_unique<ExchangeBenchSettings>(QStringLiteral("AAAA-phone")));
    TarvikNetwork desk(std::make_unique<ExchangeBenchSettings>(QStringLiteral("BBBB-desk")));
    phone.setDelegate(&phoneDelegate);
    desk.setDelegate(&deskDelegate);
    phone.startup();
    desk.startup();
    // If both engines do not see exactly one peer within the time limit, the benchmark ends with
    // no iterations.
    if (!spinFor([&] { return phone.availablePeers().size() == 1 && desk.availablePeers().size() == 1; })) {
        state.SkipWithError("the engines did not connect");
        return;
    }
    double phoneWay = 0.0, deskWay = 0.0;
    for (auto _ : state) {
        BenchDocument deskDocument, phoneDocument;
        deskDocument.fill(0);
        phoneDocument.fill(1);
        desk.setData(deskDocument.data);
        phone.setData(phoneDocument.data);
        QElapsedTimer timer;
        phoneDelegate.timer = deskDelegate.timer = &timer;
        // Close counts keep growing from round to round, so the round ends only when both
        // delegates pass the count taken here.
        const int closed = deskDelegate.closed;
        timer.start();
        phone.openConnectionTo(phone.availablePeers().first());
        if (!spinFor([&] { return deskDelegate.closed > closed && phoneDelegate.closed > closed; }))
            state.SkipWithError("the sync did not end");
        const double total = double(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(total);
        // The phone's download end marks the first leg, and the desk's later end minus it is the
        // second. For example, if the phone finishes at 2.0 s and the desk at 4.5 s, the phone leg
        // is 2.0 s and the computer leg 2.5 s.
        const double firstWay = double(phoneDelegate.downloadEnded) / 1e9;
        phoneWay += firstWay;
        deskWay += double(deskDelegate.downloadEnded) / 1e9 - firstWay;
        if (deskDocument.data->activities().size() != 2 * kActivitiesEachWay ||
            phoneDocument.data->activities().size() != 2 * kActivitiesEachWay || deskDelegate.errors || phoneDelegate.errors)
            state.SkipWithError("not every activity arrived");
        // Detaches the documents from the engines before the documents go out of scope at the end
        // of the round.
        desk.setData(nullptr);
        phone.setData(nullptr);
    }
    // Each rate is 500 × iterations divided by that leg's summed seconds. For example, three
    // rounds of 2.5 s each give 1500 / 7.5 = 200 per second.
    state.counters["to the phone, activities/s"] = double(kActivitiesEachWay) * double(state.iterations()) / phoneWay;
    state.counters["to the computer, activities/s"] = double(kActivitiesEachWay) * double(state.iterations()) / deskWay;
    phone.shutdown();
    desk.shutdown();
}
BENCHMARK(BM_TwoWayExchangeOverLoopbackTls)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    // Registering the model, library and data coding and installing the calculations are handed to
    // the offscreen runner as its setup callback.
    return tarvik::bench::runOffscreenBenchmarks<QCoreApplication>(argc, argv, [] {
        registerModelClasses();
        registerLibraryClasses();
        TarvikData::registerCoding();
        TarvikActivityCalculations::install();
    });
}
