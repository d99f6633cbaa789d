// One engine sends a 100,000-point activity to another over loopback TLS: the packet is
// written, sent, received, read and its track inflated. BM_ArchiveAndUnarchive does the
// same without the link, in the same run; the figure that matters is the ratio of the two
// (goal: the transfer at most 1.5 times archiving and unarchiving alone).
#include "src/network/TarvikNetwork.h"

#include "bench/support/OffscreenBenchmarks.h"
#include "platform/secrets/SecretStore.h"
#include "src/core/model/Activity.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace {

// The one figure for the size of the activity: longActivity builds this many points, and both
// benchmarks treat a received track of any other size as a failure.
constexpr int kPoints = 100000;

// A ride once a second with noisy speed, heart rate, cadence and power.
std::shared_ptr<Activity> longActivity()
{
    // A fixed seed gives every run and both benchmarks the same track, so their times compare the
    // same data.
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 1.0);
    Track track;
    track.reserve(kPoints);
    double distance = 0.0;
    for (int i = 0; i < kPoints; ++i) {
        // Speed swings slowly between about 6 and 10 with a little noise, and distance adds one
        // speed per point. For example, at i = 0 the sine is 0, so the speed is 8 plus noise.
        const double speed = 8.0 + 2.0 * std::sin(i / 300.0) + 0.3 * noise(random);
        distance += speed;
        // Dates rise by one per point. The last two values are left empty, and the noisy values
        // are rounded to whole numbers.
        track.emplace_back(platform::Date(650000000.0 + i), distance, 47.0 + distance * 1e-6, 8.0 + std::sin(i / 5000.0) * 0.05,
                           420.0 + 30.0 * std::sin(i / 900.0), TrackPointNumber(std::round(140 + 10 * noise(random))),
                           TrackPointNumber(speed), TrackPointNumber(std::round(88 + 3 * noise(random))),
                           TrackPointNumber(std::round(220 + 40 * noise(random))), TrackPointNumber(), TrackPointNumber());
    }
    return Activity::activityWithTrack(std::move(track));
}

// The receiver needs the points: reading the packet includes inflating the track.
qint64 receivedPoints(const TarvikNetworkMessage::Ref& message)
{
    // Each step gives null or 0 on failure (no message, a payload that is not an Activity, or no
    // track). A bad packet therefore counts as 0 points rather than crashing, and callers compare
    // the count with kPoints.
    const auto activity = message ? message->payload().objectAs<Activity>() : nullptr;
    const TrackRef track = activity ? activity->trackFromCompressedCache() : nullptr;
    return track ? qint64(track->size()) : 0;
}

void BM_ArchiveAndUnarchive(benchmark::State& state)
{
    const auto activity = longActivity();
    qint64 bytes = 0;
    for (auto _ : state) {
        // One full round per iteration: the message is encoded to bytes, parsed back and its track
        // inflated. This is the same work as the transfer below, minus the link.
        const QByteArray packet = TarvikNetworkMessage::networkMessageWithType(kPNObjectDelivery, platform::CodedValue(activity))->data();
        if (receivedPoints(TarvikNetworkMessage::networkMessageWithData(packet)) != kPoints)
            state.SkipWithError("the activity did not come back whole");
        bytes += packet.size();
    }
    // The summed packet sizes let the library report bytes per second over all iterations.
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ArchiveAndUnarchive)->Unit(benchmark::kMillisecond);

// Each engine gets its own peer name, certificate slot and secret store. Discovery goes through
// the loopback directory, so two engines in one process find each other.
class BenchSettings : public TarvikNetworkSettings {
public:
    explicit BenchSettings(const QString& name) : m_peer(std::make_shared<platform::PeerID>(name)) {}
    std::shared_ptr<platform::PeerID> peerID() const override { return m_peer; }
    void setPeerID(std::shared_ptr<platform::PeerID> peer) override { m_peer = std::move(peer); }
    QByteArray certificate() const override { return m_certificate; }
    void setCertificate(const QByteArray& pem) override { m_certificate = pem; }
    platform::SecretStore& secretStore() override { return m_store; }
    platform::NearbyServiceBackend discoveryBackend() const override { return platform::NearbyServiceBackend::LoopbackDirectory; }

private:
    std::shared_ptr<platform::PeerID> m_peer;
    QByteArray m_certificate;
    // This member must stay declared before m_store, because m_store's initializer reads
    // m_secrets.path() and members are built in declaration order.
    QTemporaryDir m_secrets;
    platform::SecretStore m_store{platform::makeFileSecretBackend(m_secrets.path())};
};

// Alternates between Qt events and the main queue until done() is true. It gives up after 20,000
// ms of elapsed time and returns false.
bool spinUntil(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 20000)
            return false;
        // The 1 ms limit keeps each turn short, so done() is checked again often.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        platform::MainQueue::drain();
    }
    return true;
}

void BM_TransferOverLoopbackTls(benchmark::State& state)
{
    TarvikNetwork sender(std::make_unique<BenchSettings>(QStringLiteral("AAAA-sender")));
    TarvikNetwork receiver(std::make_unique<BenchSettings>(QStringLiteral("BBBB-receiver")));
    qint64 received = 0;
    // A message that arrives but cannot be read sets received to 0. The wait below then runs until
    // its timeout and the iteration is marked as an error.
    receiver.setMessageHandler([&](TarvikNetwork&, const TarvikNetworkMessage::Ref& message, const TarvikNetworkPeer::Ref&) {
        received = receivedPoints(message);
    });
    sender.startup();
    receiver.startup();
    // Each engine must see exactly one peer, the other engine, before anything is sent.
    if (!spinUntil([&] { return sender.availablePeers().size() == 1 && receiver.availablePeers().size() == 1; })) {
        state.SkipWithError("the engines did not connect");
        return;
    }
    const TarvikNetworkPeer::Ref peer = sender.availablePeers().first();
    const auto activity = longActivity();
    for (auto _ : state) {
        // Resetting here makes the wait below see only this iteration's arrival.
        received = 0;
        sender.sendNetworkMessage(TarvikNetworkMessage::networkMessageWithType(kPNObjectDelivery, platform::CodedValue(activity)), peer);
        if (!spinUntil([&] { return received != 0; }) || received != kPoints)
            state.SkipWithError("the activity did not arrive whole");
    }
    sender.shutdown();
    receiver.shutdown();
}
BENCHMARK(BM_TransferOverLoopbackTls)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return tarvik::bench::runOffscreenBenchmarks<QCoreApplication>(argc, argv);
}
