// Whole syncs between engines over loopback TLS, each engine with a document of its own: one
// plays the phone (it starts the sync), the other the computer. A scripted engine, which
// only sends what the test tells it and records what it receives, plays a faulty or hostile
// device.
#include "src/network/TarvikNetwork.h"

#include "NetworkTestSupport.h"

#include "platform/core/Clock.h"
#include "platform/core/DataHold.h"
#include "platform/core/UndoManager.h"
#include "src/core/calc/TarvikActivityCalculations.h"
#include "src/core/library/Equipment.h"
#include "src/core/library/LibraryRegistration.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/library/TarvikAthlete.h"
#include "src/core/library/TarvikAthleteWeightHistoryItem.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/library/TarvikEquipment.h"
#include "src/core/model/Activity.h"
#include "src/core/model/ModelRegistration.h"
#include "support/WaitForEvents.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using platform::CodedValue;
using platform::Date;
using tarvik::test::runEventsFor;
using tarvik::test::StoredNetworkSettings;
using tarvik::test::TestNetworkSettings;
using tarvik::test::waitForEvents;

namespace {

// Seconds per day, used to turn a "days ago" count into a timestamp: addActivity(2) dates its
// activity 2 × 86400 = 172800 seconds before kSyncNow.
constexpr double kSyncDay = 86400.0;
// Fixed reference instant that each test installs with ScopedManualClock, so activity ages and the
// days-to-share cut-off are measured against the same time on every engine.
const Date kSyncNow(800000000.0);

// What the document would show, and its answers.
class SyncDelegate : public TarvikNetworkDelegate {
public:
    // AcceptAlways accepts and asks the engine to generate a passcode for later syncs (true),
    // Accept accepts without one (false), Deny refuses, and Wait answers nothing so the test can
    // accept or deny later through the engine.
    enum class Pairing { AcceptAlways, Accept, Deny, Wait };

    // Every event line is kept for matching; those at level 10 or above also count as errors,
    // which the tests expect to stay empty on a clean sync.
    void networkDidProcessEvent(TarvikNetworkEngine&, const QString& message, int level) override
    {
        lines << message;
        if (level >= 10)
            errors << message;
    }
    void networkDidOpenConnection(TarvikNetworkEngine&, TarvikNetworkPeer*) override { ++opened; }
    void networkDidCloseConnection(TarvikNetworkEngine& network, TarvikNetworkPeer*) override
    {
        ++closed;
        // Snapshot taken at close, so a test can read how many activities that sync added after
        // the engine has moved on; it stays -1 until a first close.
        addedAtClose = network.numberOfActivitiesAdded();
    }
    void networkPeerDeclinedSync(TarvikNetworkEngine&, TarvikNetworkPeer* peer) override { declined << peer->peer()->displayName(); }
    // The host is recorded so the first test can check the name the desk was shown; with Wait
    // neither accept nor deny is called here, which leaves the request open.
    void networkPerformPairing(TarvikNetworkEngine& network, const CodedValue&, const QString& host) override
    {
        ++pairingRequests;
        pairingHost = host;
        if (pairing == Pairing::AcceptAlways || pairing == Pairing::Accept)
            network.acceptPairingRequestAndGeneratePasscode(pairing == Pairing::AcceptAlways);
        else if (pairing == Pairing::Deny)
            network.denyPairingRequest();
    }
    // Counts pairings the engine accepted by a stored passcode without asking; the second test
    // uses it to tell that path from a user answer.
    void networkAcceptedPairingRequest(TarvikNetworkEngine&, const CodedValue&, const QString&) override { ++acceptedByPasscode; }
    // Decides whether this side asks for automatic pairing, which the second test uses to reach
    // the passcode-only and automatic-disabled branches.
    bool networkShouldUseAutomaticPairing(TarvikNetworkEngine&, const QString&, bool) override { return automaticPairing; }
    // The index is zero-based, so index + 1 is the number of items downloaded so far: index 1
    // records 2.
    void networkDidDownloadItem(TarvikNetworkEngine&, qint64 index, qint64) override { downloaded = index + 1; }
    // The download count at each save request is logged, then the answer is given at once;
    // saveAnswer false makes the desk report "Error saving document" and end the sync.
    void networkSaveData(TarvikNetworkEngine&, std::function<void(bool)> done) override
    {
        savesAfter << downloaded;
        done(saveAnswer);
    }

    // The default lets a plain syncAndWait pair and leave a passcode behind for the next sync.
    Pairing pairing = Pairing::AcceptAlways;
    bool automaticPairing = false;
    bool saveAnswer = true;
    QStringList lines;
    QStringList errors;
    QStringList declined;
    QString pairingHost;
    int opened = 0;
    int closed = 0;
    int pairingRequests = 0;
    int acceptedByPasscode = 0;
    qint64 downloaded = 0;
    qint64 addedAtClose = -1;
    QList<qint64> savesAfter;
};

// One device with its document. A scripted one runs no protocol: it records what it receives.
struct SyncEngine {
    // Shared with the TestNetworkSettings the engine reads, so a test can change settings such as
    // daysToShare or wiFiSyncAutomatic after the engine exists.
    std::shared_ptr<StoredNetworkSettings> stored = std::make_shared<StoredNetworkSettings>();
    platform::UndoManager undo;
    // The document under sync; it is attached to this engine's undo manager, so changes made by
    // the sync can be undone step by step.
    TarvikData::Ref data;
    // Owned here and passed to the engine as a raw pointer, so it must outlive the engine; the
    // destructor resets the engine first.
    SyncDelegate delegate;
    // Protocol trace lines from the debug sink; handled() counts message kinds in them, and the
    // first test scans them for heartbeats and the passcode.
    QStringList debug;
    // Filled only for a scripted engine, whose message handler stores each incoming message
    // instead of answering it.
    QList<TarvikNetworkMessage::Ref> received;
    std::unique_ptr<TarvikNetwork> network;

    // Registration runs again for every engine, before the document is made. The peer ID comes
    // from the name, which is how peers show up in log lines such as "Received Goodbye from
    // AAAA-phone".
    explicit SyncEngine(const QString& name, bool scripted = false)
    {
        registerModelClasses();
        registerLibraryClasses();
        TarvikData::registerCoding();
        TarvikActivityCalculations::install();
        stored->peerID = std::make_shared<platform::PeerID>(name);
        // Group by event is switched off so undo steps don't depend on event-loop turns; the first
        // test relies on one undo step per received activity.
        undo.setGroupsByEvent(false);
        data = TarvikData::makeNew();
        data->setUndoManager(&undo);
        network = std::make_unique<TarvikNetwork>(std::make_unique<TestNetworkSettings>(stored));
        network->setData(data);
        network->setDelegate(&delegate);
        // Captures the engine's debug lines in this engine's own list; the lambda holds this, so
        // the struct must stay in place while the engine lives.
        network->setDebugMessageSink([this](const QString& line) { debug << line; });
        // With a message handler installed the engine runs no protocol for incoming messages: they
        // are only recorded, and the test answers them by hand with send().
        if (scripted)
            network->setMessageHandler([this](TarvikNetwork&, const TarvikNetworkMessage::Ref& m, const TarvikNetworkPeer::Ref&) {
                received << m;
            });
    }
    // The engine is dropped first, so it makes no further calls into the delegate or the document,
    // and then the document is detached from the undo manager, a member destroyed with this
    // object.
    ~SyncEngine()
    {
        network.reset();
        data->setUndoManager(nullptr);
    }

    // Looks up the other engine by its peer ID among the peers this engine discovered, so it is
    // only useful once connectAll has seen both sides.
    TarvikNetworkPeer::Ref peerOf(const SyncEngine& other) const { return network->nearbyPeer(*other.stored->peerID); }
    // Empty when the document has no ID yet; issued and received passcodes are keyed by this
    // value.
    QString documentId() const { return data->preferences()->documentID().value_or(QString()); }

    // Builds a 30-point track, one point per second, starting daysAgo days before kSyncNow. The
    // modified date equals the start date, which the ignore rule and hash comparisons later read.
    // It is added without undo, so setup leaves no undo steps behind.
    platform::Ref<Activity> addActivity(double daysAgo, std::optional<QString> importHash = std::nullopt)
    {
        const Date date(kSyncNow.timeIntervalSinceReferenceDate() - daysAgo * kSyncDay);
        Track track;
        for (int i = 0; i < 30; ++i)
            track.emplace_back(Date(date.timeIntervalSinceReferenceDate() + i), i * 4.0, 47.0 + i * 1e-5, 8.0, 420.0,
                               TrackPointNumber(i * 4.0), TrackPointNumber(4.0), TrackPointNumber(), TrackPointNumber(140),
                               TrackPointNumber(), TrackPointNumber());
        auto activity = Activity::activityWithTrack(std::move(track));
        activity->setDate(date);
        activity->setModifiedDate(date);
        activity->setImportHash(std::move(importHash));
        data->addActivitiesNotUndoable({activity});
        return activity;
    }
    // Sorted so two documents compare equal whatever order their activities were stored in.
    QStringList activityIds() const
    {
        QStringList ids;
        for (const auto& activity : data->activities())
            ids << activity->uniqueId();
        ids.sort();
        return ids;
    }
    // Adds one weight-history item to the athlete, dated daysAgo days before kSyncNow.
    void addLogItem(double daysAgo, double weight)
    {
        auto item = std::make_shared<TarvikAthleteWeightHistoryItem>(Date(kSyncNow.timeIntervalSinceReferenceDate() - daysAgo * kSyncDay));
        item->setWeight(weight);
        data->athleteRef()->appendToWeightHistory(item);
    }
    // How often this engine's protocol handled a kind.
    qsizetype handled(qint32 kind) const
    {
        // Matches the exact "Type: <name>;" fragment, so one kind whose name is a prefix of
        // another's is not counted twice; the type name is dereferenced, so kind must be a known
        // message type.
        const QString name = QStringLiteral("Type: %1;").arg(*TarvikNetworkMessageTypeName(kind));
        return std::count_if(debug.begin(), debug.end(), [&](const QString& line) {
            return line.startsWith(QStringLiteral("Received network message")) && line.contains(name);
        });
    }
    bool receivedKind(qint32 kind) const
    {
        // Only meaningful for a scripted engine, since only its handler fills received.
        return std::any_of(received.begin(), received.end(), [kind](const auto& m) { return m->type() == kind; });
    }
    // Wraps the payload in a message of the given kind and sends it to the peer this engine knows
    // for to; the default payload is an empty value.
    void send(const SyncEngine& to, qint32 kind, CodedValue payload = {})
    {
        network->sendNetworkMessage(TarvikNetworkMessage::networkMessageWithType(kind, std::move(payload)), peerOf(to));
    }
};

// Starts every engine, then waits until each sees all the others: with three engines, each must
// list two available peers. Returns false on time-out. Calling it again after adding an engine
// starts the existing ones once more.
bool connectAll(std::initializer_list<SyncEngine*> engines)
{
    for (SyncEngine* engine : engines)
        engine->network->startup();
    return waitForEvents([&] {
        for (SyncEngine* engine : engines)
            if (engine->network->availablePeers().size() != qsizetype(engines.size()) - 1)
                return false;
        return true;
    });
}

// The phone starts; done when both sides have closed.
bool syncAndWait(SyncEngine& phone, SyncEngine& desk, double timeout = 0.0)
{
    // Close counts are captured first, so a repeated sync waits for a new close on both sides
    // instead of passing on counts left by an earlier sync.
    const int phoneClosed = phone.delegate.closed;
    const int deskClosed = desk.delegate.closed;
    // A time-out of 0.0 opens without expected responses, so any reply is accepted; the busy test
    // shows the difference.
    phone.network->openConnectionTo(phone.peerOf(desk), timeout);
    return waitForEvents([&] { return phone.delegate.closed > phoneClosed && desk.delegate.closed > deskClosed; });
}

// The minimal peer description a pairing request or reply carries: only the document ID.
CodedValue peerInfo(const QString& documentId)
{
    return CodedValue::dictionary({kTarvikNetworkPairingDocumentIdKey}, {documentId});
}

// A scripted device that starts a sync with the desk and, unless told not to, pairs.
bool scriptedStart(SyncEngine& scripted, SyncEngine& desk, bool pair)
{
    // Cleared so receivedKind only sees replies to this round, not those of an earlier run of a
    // test loop.
    scripted.received.clear();
    scripted.send(desk, kTNSyncStartRequest);
    if (!waitForEvents([&] { return scripted.receivedKind(kTNSyncStartResponseOK); }))
        return false;
    // Without pairing the device stops right after the desk's OK, which is where the
    // unpaired-device test sends its forbidden messages.
    if (!pair)
        return true;
    scripted.send(desk, kTNPairingRequest, peerInfo(QStringLiteral("scripted-document")));
    return waitForEvents([&] { return scripted.receivedKind(kTNPairingAccepted); });
}

// Describes an activity by ID as an entry of an exchangeable-objects list, the shape used in
// offers, download information and object requests.
CodedValue activityEntry(const QString& uniqueId)
{
    return CodedValue::dictionary({kTarvikNetworkExchangableObjectTypeKey, kTarvikNetworkUniqueIdExchangableObjectsKey,
                                   kTarvikNetworkExchangableObjectDescriptionKey},
                                  {kTarvikNetworkExchangableObjectTypeActivityName, uniqueId, QStringLiteral("Activity")});
}

} // namespace

TEST(TarvikNetworkSync, FirstSyncPairsByTheUserAndExchangesEverythingBothWays)
{
    platform::ScopedManualClock clock(kSyncNow);
    SyncEngine phone(QStringLiteral("AAAA-phone"));
    // Each device has its own document; the activities, equipment and log entries below exist on
    // one side only, so every one of them must cross.
    SyncEngine desk(QStringLiteral("BBBB-desk"));
    // The desk: a shoe, two runs and a log entry.
    desk.data->equipmentStore()->addEquipmentNamed(QStringLiteral("Shoe"));
    const QStringList deskRuns{desk.addActivity(1)->uniqueId(), desk.addActivity(2)->uniqueId()};
    desk.addLogItem(3, 70.0);
    // The phone: a type of its own, a bike, two rides and a log entry: five objects.
    phone.data->activityTypeStore()->activityTypeForIdOrName(QStringLiteral("Kayak"), true);
    // The Kayak type, created only on the phone just above, lets the test check that activity
    // types travel too.
    phone.data->equipmentStore()->addEquipmentNamed(QStringLiteral("Bike"));
    const QStringList phoneRides{phone.addActivity(4)->uniqueId(), phone.addActivity(5)->uniqueId()};
    phone.addLogItem(6, 71.0);
    ASSERT_TRUE(connectAll({&phone, &desk}));
    // The clock is moved and events run before the sync, so the heartbeat count taken next
    // includes any pings due while idle.
    clock.advance(1.0);
    runEventsFor(50);
    // Counts every "Sending ping" or "Sending pong" line on both engines; it must not grow from
    // here to the end of the test.
    const auto heartbeats = [&] { return (phone.debug + desk.debug).filter(QRegularExpression(QStringLiteral("^Sending p[io]ng"))).size(); };
    const qsizetype heartbeatsBefore = heartbeats();

    // The user takes a while to answer: the heartbeat that falls due meanwhile is not sent.
    desk.delegate.pairing = SyncDelegate::Pairing::Wait;
    // Opened without a time-out while the desk waits on its user, so the phone keeps waiting
    // however long the answer takes.
    phone.network->openConnectionTo(phone.peerOf(desk));
    ASSERT_TRUE(waitForEvents([&] { return desk.delegate.pairingRequests == 1; }));
    // Three seconds pass while pairing is pending; the heartbeat check at the end proves nothing
    // was sent meanwhile.
    clock.advance(3.0);
    runEventsFor(50);
    // Accepting with true makes the desk issue a passcode that is checked below.
    desk.network->acceptPairingRequestAndGeneratePasscode(true);
    ASSERT_TRUE(waitForEvents([&] { return desk.delegate.closed == 1 && phone.delegate.closed == 1; }))
        << desk.delegate.lines.join('\n').toStdString();

    EXPECT_TRUE(phone.delegate.errors.isEmpty() && desk.delegate.errors.isEmpty())
        << (phone.delegate.errors + desk.delegate.errors).join('\n').toStdString();
    EXPECT_EQ(desk.delegate.pairingRequests, 1);
    // The host shown to the user is "phone", not the whole peer name "AAAA-phone".
    EXPECT_EQ(desk.delegate.pairingHost, QStringLiteral("phone"));
    QStringList all = deskRuns + phoneRides;
    all.sort();
    EXPECT_EQ(desk.activityIds(), all);
    EXPECT_EQ(phone.activityIds(), all);
    // Both sides end with both pieces of equipment and both log entries, whichever side they
    // started on.
    for (SyncEngine* engine : {&desk, &phone}) {
        QStringList names;
        for (const auto& item : engine->data->equipmentStore()->items())
            names << item->nameAndBrand().value_or(QString());
        names.sort();
        EXPECT_EQ(names, (QStringList{QStringLiteral("Bike"), QStringLiteral("Shoe")}));
        EXPECT_EQ(engine->data->athlete()->weightHistory().size(), 2);
    }
    EXPECT_TRUE(desk.data->activityTypeStore()->activityTypeForIdOrName(QStringLiteral("Kayak"), false));

    // The passcode the desk issued is kept under the phone's document, and the phone keeps it under the desk's.
    const auto& issued = desk.data->preferences()->issuedNetworkSyncPasscodes();
    const auto& kept = phone.data->preferences()->receivedNetworkSyncPasscodes();
    ASSERT_TRUE(issued && kept);
    // A passcode is 64 lowercase hexadecimal characters.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(issued->value(phone.documentId())).hasMatch());
    EXPECT_EQ(kept->value(desk.documentId()), issued->value(phone.documentId()));
    // The passcode must appear in no delegate line and no debug line on either side.
    for (const SyncEngine* engine : {&desk, &phone})
        for (const QString& line : engine->delegate.lines + engine->debug)
            EXPECT_FALSE(line.contains(issued->value(phone.documentId()))) << "a passcode is never logged";

    // Five stored objects: saves after the second, the fourth and the last.
    EXPECT_EQ(desk.delegate.savesAfter, (QList<qint64>{2, 4, 5}));
    // Two activities arrived on each side, so each engine's count of added activities at close is
    // 2.
    EXPECT_EQ(desk.delegate.addedAtClose, 2);
    EXPECT_EQ(phone.delegate.addedAtClose, 2);
    // The phone handed over first, so it ends the sync with a good-bye.
    EXPECT_TRUE(desk.delegate.lines.contains(QStringLiteral("Received Goodbye from AAAA-phone")));
    EXPECT_FALSE(phone.delegate.lines.contains(QStringLiteral("Received Goodbye from BBBB-desk")));

    // Each received activity undoes on its own.
    QList<qsizetype> counts;
    // Undoes everything the sync did on the desk, logging the activity count after each step:
    // going 4 → 3 → 2 shows the two received activities leave one per step.
    while (desk.undo.canUndo()) {
        desk.undo.undo();
        counts << desk.data->activities().size();
    }
    EXPECT_TRUE(counts.contains(3) && counts.contains(2)) << "one activity per step";
    QStringList deskOnly = deskRuns;
    deskOnly.sort();
    // The setup activities were added without undo, so after undoing everything only the desk's
    // own two runs remain.
    EXPECT_EQ(desk.activityIds(), deskOnly);

    // The heartbeat stays off after the sync until the session connects again.
    clock.advance(5.0);
    // Five more seconds pass after the close with no new heartbeat lines, compared against the
    // count taken before the sync.
    runEventsFor(50);
    EXPECT_EQ(heartbeats(), heartbeatsBefore);
}

TEST(TarvikNetworkSync, LaterSyncsPairByThePasscodeIssuedToThatDocumentOnly)
{
    platform::ScopedManualClock clock(kSyncNow);
    SyncEngine phone(QStringLiteral("AAAA-phone"));
    SyncEngine other(QStringLiteral("CCCC-other"));
    SyncEngine desk(QStringLiteral("BBBB-desk"));
    ASSERT_TRUE(connectAll({&phone, &other, &desk}));
    // The first sync uses AcceptAlways, so the desk keeps a passcode issued to the phone's
    // document.
    ASSERT_TRUE(syncAndWait(phone, desk));
    const QString passcode = desk.data->preferences()->issuedNetworkSyncPasscodes()->value(phone.documentId());

    // The stored passcode: accepted without asking and without a new one.
    desk.delegate.pairing = SyncDelegate::Pairing::Deny;
    // Deny is now set, so any second sync that reached the user would fail; a success shows the
    // stored passcode alone was used.
    const qint64 before = desk.delegate.pairingRequests;
    // A new activity gives the second sync something to carry, which the ID comparison below
    // checks.
    phone.addActivity(1);
    ASSERT_TRUE(syncAndWait(phone, desk));
    EXPECT_EQ(desk.delegate.pairingRequests, before);
    EXPECT_EQ(desk.delegate.acceptedByPasscode, 1);
    EXPECT_EQ(desk.data->preferences()->issuedNetworkSyncPasscodes()->size(), 1);
    EXPECT_EQ(desk.data->preferences()->issuedNetworkSyncPasscodes()->value(phone.documentId()), passcode);
    EXPECT_EQ(desk.activityIds(), phone.activityIds());

    // The same passcode from another document is not valid: the user is asked (and denies).
    other.data->preferences()->addReceivedNetworkSyncPasscode(passcode, desk.documentId());
    // other holds the phone's passcode under the desk's document ID, but the desk checks it
    // against the document it was issued to, so the user is asked and, with Deny, refuses.
    ASSERT_TRUE(syncAndWait(other, desk));
    EXPECT_EQ(desk.delegate.pairingRequests, before + 1);
    EXPECT_TRUE(other.delegate.errors.contains(QStringLiteral("Peer denied pairing")));
    EXPECT_EQ(desk.delegate.acceptedByPasscode, 1);

    // Automatic requests with automatic syncing off end with a good-bye, whatever the passcode.
    desk.stored->wiFiSyncAutomatic = false;
    // The desk's automatic syncing is switched off just above; the phone's automatic request is
    // then refused even though it holds a valid passcode.
    phone.delegate.automaticPairing = true;
    ASSERT_TRUE(syncAndWait(phone, desk));
    EXPECT_TRUE(desk.delegate.lines.contains(QStringLiteral("Automatic syncing is disabled on this end")));
    EXPECT_TRUE(phone.delegate.lines.contains(QStringLiteral("Received Goodbye from BBBB-desk")));
    EXPECT_EQ(desk.delegate.acceptedByPasscode, 1);

    // An automatic request without a passcode is not even sent.
    desk.stored->wiFiSyncAutomatic = true;
    other.delegate.automaticPairing = true;
    other.data->preferences()->clearIssuedNetworkSyncPasscodes();
    // A new device has no passcode for the desk's document; with automatic pairing on it closes
    // before requesting pairing, and the desk logs the peer's stop as an error.
    SyncEngine fresh(QStringLiteral("DDDD-fresh"));
    fresh.delegate.automaticPairing = true;
    // The new engine must be discovered by all the others before it can open a connection to the
    // desk.
    ASSERT_TRUE(connectAll({&phone, &other, &desk, &fresh}));
    ASSERT_TRUE(syncAndWait(fresh, desk));
    EXPECT_TRUE(fresh.delegate.lines.contains(
        QStringLiteral("No passcode available for document Id %1, informing peer and closing connection").arg(desk.documentId())));
    EXPECT_TRUE(desk.delegate.errors.contains(QStringLiteral("Peer doesn't have a passcode and wants to stop pairing")));
}

TEST(TarvikNetworkSync, AnUnpairedDeviceIsServedNothingAndStoresNothing)
{
    platform::ScopedManualClock clock(kSyncNow);
    // A scripted engine that never pairs and tries each message a paired device may send.
    SyncEngine rogue(QStringLiteral("AAAA-rogue"), true);
    SyncEngine desk(QStringLiteral("BBBB-desk"));
    const auto run = desk.addActivity(1);
    desk.stored->wiFiSyncSyncDeletions = true;
    ASSERT_TRUE(connectAll({&rogue, &desk}));
    // The activity comes from a throwaway engine, so it exists in no document the desk knows; the
    // temporary engine goes away at the end of the statement, while the returned reference keeps
    // the activity.
    const auto foreign = SyncEngine(QStringLiteral("ZZZZ-spare")).addActivity(2);
    // An offer in the form of a pairing reply: a list with the foreign activity plus peer info.
    const CodedValue offer = CodedValue::dictionary({kTarvikNetworkPairingObjectsKey, kTarvikNetworkPairingPeerInfoKey},
                                                    {CodedValue::array({activityEntry(foreign->uniqueId())}), peerInfo(QStringLiteral("rogue"))});

    // Every kind a paired peer could use to obtain or push data, each with a payload that would be
    // valid after pairing.
    const struct {
        qint32 kind;
        CodedValue payload;
    } cases[] = {
        {kTNPairingAccepted, offer},
        {kTNExchangableObjectsRequest, {}},
        {kTNExchangableObjectsDelivery, offer},
        {kTNPeerDownloadInformation, CodedValue::array({activityEntry(run->uniqueId())})},
        {kPNObjectRequest, activityEntry(run->uniqueId())},
        {kPNObjectDelivery, CodedValue(foreign)},
        {kTNControlHandover, {}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(TarvikNetworkMessageTypeName(each.kind)->toStdString());
        // Taken per case, so each loop waits for its own close.
        const int closed = desk.delegate.closed;
        // Each round starts a fresh sync without pairing, since the previous one ended with the
        // desk closing.
        ASSERT_TRUE(scriptedStart(rogue, desk, false));
        rogue.send(desk, each.kind, each.payload);
        ASSERT_TRUE(waitForEvents([&] { return desk.delegate.closed > closed; }));
        EXPECT_TRUE(desk.delegate.errors.last().startsWith(QStringLiteral("Peer sent %1 without a completed pairing")
                                                               .arg(*TarvikNetworkMessageTypeName(each.kind))))
            << desk.delegate.errors.last().toStdString();
        ASSERT_TRUE(waitForEvents([&] { return rogue.receivedKind(kTNGoodBye); }));
        // After each refusal the rogue must have received none of the kinds that carry data or
        // requests, only the good-bye.
        for (qint32 served : {kTNPairingAccepted, kTNExchangableObjectsDelivery, kPNObjectDelivery, kTNPeerDownloadInformation,
                              kPNObjectRequest, kTNExchangableObjectsRequest})
            EXPECT_FALSE(rogue.receivedKind(served)) << *TarvikNetworkMessageTypeName(served)->toStdString().c_str();
        // The desk keeps only its own run: no foreign activity was stored.
        EXPECT_EQ(desk.activityIds(), QStringList{run->uniqueId()});
    }
    // No passcode was ever stored on the desk for the rogue's document.
    EXPECT_FALSE(desk.data->preferences()->receivedNetworkSyncPasscodes());
}

TEST(TarvikNetworkSync, AnotherDevicesMessagesDuringASyncAreIgnored)
{
    platform::ScopedManualClock clock(kSyncNow);
    SyncEngine phone(QStringLiteral("AAAA-phone"));
    SyncEngine desk(QStringLiteral("BBBB-desk"));
    SyncEngine stranger(QStringLiteral("CCCC-stranger"), true);
    const auto run = desk.addActivity(1);
    phone.addActivity(2);
    ASSERT_TRUE(connectAll({&phone, &desk, &stranger}));
    // Wait holds the running sync at the pairing question, so the stranger's messages arrive in
    // the middle of it.
    desk.delegate.pairing = SyncDelegate::Pairing::Wait;
    phone.network->openConnectionTo(phone.peerOf(desk));
    ASSERT_TRUE(waitForEvents([&] { return desk.delegate.pairingRequests == 1; }));

    // Three messages from a device that isn't part of the running sync: each is logged and
    // dropped, none is answered.
    stranger.send(desk, kTNGoodBye);
    stranger.send(desk, kPNObjectRequest, activityEntry(run->uniqueId()));
    stranger.send(desk, kPNObjectDelivery, CodedValue(SyncEngine(QStringLiteral("ZZZZ-spare")).addActivity(3)));
    // A sync start of its own is answered busy.
    stranger.send(desk, kTNSyncStartRequest);
    // The only reply the stranger gets is the busy answer to its own sync start.
    ASSERT_TRUE(waitForEvents([&] { return stranger.receivedKind(kTNSyncStartResponseBusy); }));
    // Exactly three ignored-message lines, one per message sent before the start request.
    EXPECT_EQ(desk.delegate.lines.filter(QStringLiteral("not the device of the running sync")).size(), 3);
    EXPECT_EQ(stranger.received.size(), 1);

    // Accepting with false issues no passcode, which the last check confirms on the phone.
    desk.network->acceptPairingRequestAndGeneratePasscode(false);
    ASSERT_TRUE(waitForEvents([&] { return desk.delegate.closed == 1 && phone.delegate.closed == 1; }));
    EXPECT_EQ(desk.activityIds(), phone.activityIds());
    // One activity from each side; nothing the stranger sent was stored.
    EXPECT_EQ(desk.activityIds().size(), 2);
    EXPECT_TRUE(desk.delegate.errors.isEmpty()) << desk.delegate.errors.join('\n').toStdString();
    EXPECT_FALSE(phone.data->preferences()->receivedNetworkSyncPasscodes()) << "accepted once, no passcode";
}

TEST(TarvikNetworkSync, AReceivedObjectWaitsForTheDataHold)
{
    platform::ScopedManualClock clock(kSyncNow);
    SyncEngine phone(QStringLiteral("AAAA-phone"));
    SyncEngine desk(QStringLiteral("BBBB-desk"));
    phone.addActivity(1);
    phone.addActivity(2);
    // Only the address of this local matters: it is the owner token shared by setDataHoldOwner and
    // DataHold::begin and end.
    const int owner = 0;
    // Makes the desk's document honour holds taken by this owner.
    desk.data->setDataHoldOwner(&owner);
    ASSERT_TRUE(connectAll({&phone, &desk}));

    // With the hold taken, the desk may download but must not store anything.
    platform::DataHold::begin(&owner);
    phone.network->openConnectionTo(phone.peerOf(desk));
    // The desk's first download (the activity types) arrives and waits.
    ASSERT_TRUE(waitForEvents([&] { return desk.delegate.downloaded == 1; }));
    // Extra event time proves the desk stays at one download instead of requesting more while the
    // hold lasts.
    runEventsFor(100);
    EXPECT_EQ(desk.delegate.downloaded, 1);
    EXPECT_TRUE(desk.activityIds().isEmpty());
    EXPECT_FALSE(desk.undo.canUndo());

    // Releasing the hold lets the waiting object be stored and the sync go on to its end.
    platform::DataHold::end(&owner);
    ASSERT_TRUE(waitForEvents([&] { return desk.delegate.closed == 1 && phone.delegate.closed == 1; }));
    EXPECT_EQ(desk.activityIds(), phone.activityIds());
    // Three objects arrive (the activity types and two activities); saves are asked after the
    // second and the third.
    EXPECT_EQ(desk.delegate.savesAfter, (QList<qint64>{2, 3}));
}

TEST(TarvikNetworkSync, TheIgnoreRuleInItsOrder)
{
    // Plain timestamps for the table below: early < cutOff < late < later.
    const Date cutOff(1000.0);
    const Date early(500.0), late(2000.0), later(3000.0);
    // Builds an offer entry with an ID and, only when given, a modification date, an object date
    // and an import hash, so each case can leave fields out.
    const auto entry = [](std::optional<Date> modified, std::optional<Date> date, const QString& id = QStringLiteral("peer"),
                          const QString& hash = {}) {
        QList<CodedValue> keys{kTarvikNetworkUniqueIdExchangableObjectsKey}, values{id};
        if (modified)
            keys << kTarvikNetworkModifiedExchangableObjectsKey, values << *modified;
        if (date)
            keys << kTarvikNetworkObjectDateExchangableObjectsKey, values << *date;
        if (!hash.isEmpty())
            keys << kTarvikNetworkImportHashExchangableObjectsKey, values << hash;
        return CodedValue::dictionary(keys, values);
    };
    // Local modification dates by ID: "known" was modified at late, and "undated" is known here
    // but has no modification date.
    const QHash<QString, std::optional<Date>> byId{{QStringLiteral("known"), late}, {QStringLiteral("undated"), std::nullopt}};
    // Local modification dates by import hash, used when the peer's ID is unknown here.
    const QHash<QString, std::optional<Date>> byHash{{QStringLiteral("hash"), late}};
    const QSet<QString> deleted{QStringLiteral("gone")};
    const struct {
        const char* name;
        CodedValue info;
        bool withCutOff;
        bool ignored;
    } cases[] = {
        {"deleted here", entry(later, late, QStringLiteral("gone")), false, true},
        {"unknown", entry(later, late), false, false},
        {"at the cut-off", entry(later, cutOff), true, true},
        {"before the cut-off", entry(later, early), true, true},
        {"after the cut-off", entry(later, late), true, false},
        {"same modification", entry(late, late, QStringLiteral("known")), false, true},
        {"modified later there", entry(later, late, QStringLiteral("known")), false, false},
        {"modified earlier there", entry(early, late, QStringLiteral("known")), false, true},
        {"no modification there", entry(std::nullopt, late, QStringLiteral("known")), false, true},
        {"no modification here", entry(early, late, QStringLiteral("undated")), false, false},
        {"same hash, same modification", entry(late, late, QStringLiteral("new"), QStringLiteral("hash")), false, true},
        {"same hash, modified later", entry(later, late, QStringLiteral("new"), QStringLiteral("hash")), false, false},
        {"another hash", entry(late, late, QStringLiteral("new"), QStringLiteral("other")), false, false},
    };
    // Checks each case on its own. The cut-off is inclusive: "at the cut-off" has date 1000 equal
    // to cutOff and is ignored. A known ID is taken only when the peer's modification is strictly
    // later; a missing date there means ignore and a missing date here means take. A matching hash
    // follows the same rule, and a deletion recorded here wins over everything.
    for (const auto& each : cases)
        EXPECT_EQ(TarvikNetwork::shouldIgnoreExchangableObject(each.info, deleted, byId, each.withCutOff ? std::optional(cutOff) : std::nullopt,
                                                               byHash),
                  each.ignored)
            << each.name;
}

TEST(TarvikNetworkSync, TheOfferHoldsWhatThereIsInItsOrder)
{
    platform::ScopedManualClock clock(kSyncNow);
    SyncEngine desk(QStringLiteral("BBBB-desk"));
    // Lists each offered entry by its description, or by its type name where an entry has no
    // description.
    const auto entriesOf = [&] {
        QStringList described;
        for (const CodedValue& entry : desk.network->assembleExchangeableObjectsInformation()) {
            const CodedValue description = entry.valueForKey(kTarvikNetworkExchangableObjectDescriptionKey);
            described << (description.isNil() ? entry.valueForKey(kTarvikNetworkExchangableObjectTypeKey).toString() : description.toString());
        }
        return described;
    };
    // An empty document still offers its activity types.
    EXPECT_EQ(entriesOf(), QStringList{QStringLiteral("Activity Types")});

    // Equipment with a name is described with it; the unnamed one is offered as plain "Equipment".
    const auto shoe = desk.data->equipmentStore()->addEquipmentNamed(QStringLiteral("Shoe"));
    desk.data->equipmentStore()->addEquipmentNamed(QString());
    desk.addActivity(10);
    const auto old = desk.addActivity(45);
    // The 29.9-day-old activity loses its date, so it is described as plain "Activity" and listed
    // after the dated ones.
    desk.addActivity(29.9)->setDate(std::nullopt);
    desk.addLogItem(1, 70.0);
    QStringList offered = entriesOf();
    // Seven entries: types, two pieces of equipment, three activities and the athlete log.
    ASSERT_EQ(offered.size(), 7) << offered.join('|').toStdString();
    EXPECT_EQ(offered.mid(0, 3), (QStringList{QStringLiteral("Activity Types"), QStringLiteral("Equipment: Shoe"), QStringLiteral("Equipment")}));
    EXPECT_TRUE(offered[3].startsWith(QStringLiteral("Activity: ")) && offered[3].size() > 12) << offered[3].toStdString();
    EXPECT_EQ(offered[5], QStringLiteral("Activity"));
    EXPECT_EQ(offered[6], QStringLiteral("Athlete Log")) << "an athlete without a name";

    // With 30 days to share the old one stays home; a named athlete; deleted equipment only.
    desk.stored->daysToShare = 30;
    // With daysToShare 30 set just above, the 45-day-old activity drops out of the offer; naming
    // the athlete changes the log's description, and removing the shoe adds a status entry at the
    // end.
    desk.data->athleteRef()->setName(QStringLiteral("Kim"));
    desk.data->equipmentStore()->removeEquipmentWithIds({shoe->uniqueId()});
    const QList<CodedValue> entries = desk.network->assembleExchangeableObjectsInformation();
    offered = entriesOf();
    EXPECT_EQ(offered.filter(QStringLiteral("Activity: ")).size(), 1) << offered.join('|').toStdString();
    EXPECT_TRUE(offered.contains(QStringLiteral("Athlete Log of Kim")));
    ASSERT_EQ(offered.last(), kTarvikNetworkExchangableObjectTypeStatusName);
    const CodedValue status = entries.last().valueForKey(kTarvikNetworkExchangableObjectStatusInformationKey);
    // The status entry carries only the deleted-equipment IDs, since nothing else was deleted.
    EXPECT_EQ(status.items(), QList<CodedValue>{kTarvikNetworkExchangableObjectStatusDeletedEquipmentIdsLocalKey});
    EXPECT_FALSE(offered.join('|').contains(old->uniqueId()));

    // Mode 1: the preselected activity and its equipment, nothing else.
    const auto bike = desk.data->equipmentStore()->addEquipmentNamed(QStringLiteral("Bike"));
    // The 45-day-old activity is older than the 30 days to share, yet as the preselected activity
    // it is offered together with its bike.
    old->setEquipmentIds({bike->uniqueId()});
    desk.network->setNetworkMode(1);
    desk.network->setPreselectedActivities({old});
    offered = entriesOf();
    ASSERT_EQ(offered.size(), 3) << offered.join('|').toStdString();
    EXPECT_EQ(offered[1], QStringLiteral("Equipment: Bike"));
}

TEST(TarvikNetworkSync, DaysToShareAndImportHashesLimitWhatTravels)
{
    platform::ScopedManualClock clock(kSyncNow);
    SyncEngine phone(QStringLiteral("AAAA-phone"));
    SyncEngine desk(QStringLiteral("BBBB-desk"));
    // Only the desk limits its offer to 30 days; the phone offers everything it has.
    desk.stored->daysToShare = 30;
    // Desk holds runs 5 and 31 days old plus two hashed runs (8 and 9 days old); only the 5-, 8-
    // and 9-day-old ones fall within its offer.
    const auto recentHere = desk.addActivity(5);
    desk.addActivity(31);
    const auto sameHash = desk.addActivity(8, QStringLiteral("hash-1"));
    const auto olderHash = desk.addActivity(9, QStringLiteral("hash-2"));
    // The phone shares everything: the desk does not take its activities of 30 days ago or earlier.
    const auto recentThere = phone.addActivity(12);
    // The 30-day-old activity sits exactly on the desk's cut-off of 30 days before kSyncNow, and
    // the cut-off is inclusive, so the desk ignores it like the 60-day-old one.
    phone.addActivity(30);
    phone.addActivity(60);
    const auto sameHashThere = phone.addActivity(15, QStringLiteral("hash-1"));
    // Same hash and same modification date as the desk's hash-1 run, so neither side takes the
    // other's copy.
    sameHashThere->setModifiedDate(sameHash->modifiedDate());
    const auto newerHashThere = phone.addActivity(16, QStringLiteral("hash-2"));
    // The phone's hash-2 copy is 60 seconds newer than the desk's, so the desk takes it and the
    // phone keeps its own rather than the desk's older copy.
    newerHashThere->setModifiedDate(Date(olderHash->modifiedDate()->timeIntervalSinceReferenceDate() + 60.0));
    ASSERT_TRUE(connectAll({&phone, &desk}));
    const QStringList phoneBefore = phone.activityIds();

    ASSERT_TRUE(syncAndWait(phone, desk));
    for (const auto& id : {recentThere->uniqueId(), newerHashThere->uniqueId()})
        EXPECT_TRUE(desk.activityIds().contains(id));
    // The desk's four runs plus the phone's 12-day-old run and its newer hash-2 copy.
    EXPECT_EQ(desk.activityIds().size(), 6);
    // The 30-day-old, the 60-day-old, the same hash and the desk's own run that the phone had just taken.
    EXPECT_TRUE(desk.delegate.lines.contains(QStringLiteral("Ignoring 4 activities")));
    // The desk offers the last 30 days only; the phone keeps its later copy of the second hash.
    QStringList expected = phoneBefore + QStringList{recentHere->uniqueId()};
    expected.sort();
    // The phone gains only the desk's 5-day-old run: the desk's hash-1 and hash-2 runs are ignored
    // by the hash rule.
    EXPECT_EQ(phone.activityIds(), expected);
}

TEST(TarvikNetworkSync, ReceivedDeletionsApplyOnlyWhenSwitchedOn)
{
    for (const bool applied : {false, true}) {
        SCOPED_TRACE(applied);
        // Each pass gets its own clock and engines, so the two settings never share state.
        platform::ScopedManualClock clock(kSyncNow);
        SyncEngine phone(QStringLiteral("AAAA-phone"));
        SyncEngine desk(QStringLiteral("BBBB-desk"));
        phone.stored->wiFiSyncSyncDeletions = applied;
        desk.stored->wiFiSyncSyncDeletions = applied;
        // Both have two shared activities; each deletes one of them.
        const auto first = desk.addActivity(1);
        // Each activity is copied to the phone through an object-delivery message's data and back,
        // which yields a separate object with the same unique ID, as a past sync would have left
        // it.
        const auto second = desk.addActivity(2);
        for (const auto& shared : {first, second})
            phone.data->addActivitiesNotUndoable(
                {TarvikNetworkMessage::networkMessageWithData(
                     TarvikNetworkMessage::networkMessageWithType(kPNObjectDelivery, CodedValue(shared))->data())
                     ->payload()
                     .objectAs<Activity>()});
        // Each side then deletes a different one of the two shared activities.
        desk.data->removeActivitiesWithIds({first->uniqueId()});
        phone.data->removeActivitiesWithIds({second->uniqueId()});
        ASSERT_TRUE(connectAll({&phone, &desk}));

        ASSERT_TRUE(syncAndWait(phone, desk));
        // Without the switch neither side takes back the activity it deleted itself (the "deleted
        // here" rule) but neither applies the other's deletion; with it both deletions apply on
        // both sides.
        EXPECT_EQ(desk.activityIds(), applied ? QStringList() : QStringList{second->uniqueId()});
        EXPECT_EQ(phone.activityIds(), applied ? QStringList() : QStringList{first->uniqueId()});
        EXPECT_TRUE(desk.delegate.errors.isEmpty() && phone.delegate.errors.isEmpty());
    }
}

TEST(TarvikNetworkSync, BusyAnswersDeclinesAndResponseTimeOuts)
{
    platform::ScopedManualClock clock(kSyncNow);
    SyncEngine phone(QStringLiteral("AAAA-phone"));
    SyncEngine desk(QStringLiteral("BBBB-desk"));
    SyncEngine second(QStringLiteral("CCCC-second"));
    // Accept issues no passcode, so every sync in this test asks the user.
    desk.delegate.pairing = SyncDelegate::Pairing::Accept;
    ASSERT_TRUE(connectAll({&phone, &desk, &second}));
    // Messages made by hand and fed straight into the phone's handler, as if they came from the
    // named peer.
    const auto message = [](qint32 kind) { return TarvikNetworkMessage::networkMessageWithType(kind); };

    // While its own request waits, a start is answered busy and another device's OK is its decline.
    phone.network->openConnectionTo(phone.peerOf(desk), 0.0);
    // Opened with a time-out of 0.0 just above, the request has no list of expected responses.
    EXPECT_FALSE(phone.network->expectedResponses()) << "no time-out, any reply";
    // A sync start from the second device while the phone waits on the desk is answered busy, and
    // an OK from that device counts as its decline; the request to the desk stays pending.
    phone.network->handleNetworkMessage(message(kTNSyncStartRequest), phone.peerOf(second));
    phone.network->handleNetworkMessage(message(kTNSyncStartResponseOK), phone.peerOf(second));
    EXPECT_TRUE(phone.delegate.lines.contains(
        QStringLiteral("Cannot start sync, waiting for reply from different peer (BBBB-desk) received OK from CCCC-second")));
    EXPECT_EQ(phone.delegate.declined, QStringList{QStringLiteral("CCCC-second")});
    EXPECT_EQ(phone.network->syncingPeerPending(), phone.peerOf(desk)) << "the first request still waits";
    // The busy reply reaches the second device, which reports the phone as declined.
    ASSERT_TRUE(waitForEvents([&] { return second.delegate.declined.contains(QStringLiteral("AAAA-phone")); }));

    // While a sync runs, a start is answered busy.
    ASSERT_TRUE(waitForEvents([&] { return desk.delegate.closed == 1 && phone.delegate.closed == 1; }));
    // The desk now waits at the pairing question, keeping its sync with the phone running.
    desk.delegate.pairing = SyncDelegate::Pairing::Wait;
    phone.network->openConnectionTo(phone.peerOf(desk));
    ASSERT_TRUE(waitForEvents([&] { return desk.delegate.pairingRequests == 2; }));
    // A start from the second device while that sync runs is declined, its second decline in this
    // test.
    second.network->openConnectionTo(second.peerOf(desk));
    ASSERT_TRUE(waitForEvents([&] { return second.delegate.declined.size() == 2; }));
    EXPECT_EQ(desk.network->syncingPeer(), desk.peerOf(phone));
    // Denying ends the held sync, closing both sides a second time.
    desk.network->denyPairingRequest();
    ASSERT_TRUE(waitForEvents([&] { return desk.delegate.closed == 2 && phone.delegate.closed == 2; }));

    // With a time-out an unexpected kind closes at once, without good-bye.
    const qsizetype goodByes = desk.handled(kTNGoodBye);
    // With a 5-second time-out the phone expects only an OK or a busy reply to its start.
    phone.network->openConnectionTo(phone.peerOf(desk), 5.0);
    EXPECT_EQ(phone.network->expectedResponses(), (QList<qint32>{kTNSyncStartResponseOK, kTNSyncStartResponseBusy}));
    // A reply of any other kind closes the connection at once, before this call returns: the close
    // count is already 3.
    phone.network->handleNetworkMessage(message(kTNPairingDenied), phone.peerOf(desk));
    EXPECT_EQ(phone.delegate.closed, 3);
    EXPECT_TRUE(phone.delegate.errors.contains(
        QStringLiteral("Received invalid response kTNPairingDenied: expected kTNSyncStartResponseOK; kTNSyncStartResponseBusy")));
    runEventsFor(100);
    // The desk never handled a good-bye from this failed attempt.
    EXPECT_EQ(desk.handled(kTNGoodBye), goodByes);
}

TEST(TarvikNetworkSync, ARefusedSaveEndsTheSyncAndKeepsWhatWasStored)
{
    platform::ScopedManualClock clock(kSyncNow);
    SyncEngine phone(QStringLiteral("AAAA-phone"));
    SyncEngine desk(QStringLiteral("BBBB-desk"));
    const auto first = phone.addActivity(1);
    phone.addActivity(2);
    // The desk refuses to save; saves are asked after two downloads (the types and the first
    // activity), so the sync ends there.
    desk.delegate.saveAnswer = false;
    ASSERT_TRUE(connectAll({&phone, &desk}));

    ASSERT_TRUE(syncAndWait(phone, desk));
    EXPECT_TRUE(desk.delegate.errors.contains(QStringLiteral("Error saving document")));
    // What was stored before the refused save stays in the document.
    EXPECT_EQ(desk.activityIds(), QStringList{first->uniqueId()}) << "the types and the first activity stay";
    EXPECT_EQ(desk.delegate.addedAtClose, 1);
    ASSERT_TRUE(desk.undo.canUndo());
    // One undo step removes the one activity that arrived.
    desk.undo.undo();
    EXPECT_TRUE(desk.activityIds().isEmpty());
}

TEST(TarvikNetworkSync, BadRepliesOfAPairedPeerEndTheSync)
{
    platform::ScopedManualClock clock(kSyncNow);
    // A scripted phone lets the test send wrong replies at chosen points of a sync with the real
    // desk.
    SyncEngine phone(QStringLiteral("AAAA-scripted"), true);
    SyncEngine desk(QStringLiteral("BBBB-desk"));
    const auto run = desk.addActivity(1);
    desk.delegate.pairing = SyncDelegate::Pairing::Accept;
    ASSERT_TRUE(connectAll({&phone, &desk}));
    // Waits for the desk's good-bye and checks that the desk's latest error is the expected one.
    const auto endsWith = [&](const QString& error) {
        const bool closed = waitForEvents([&] { return phone.receivedKind(kTNGoodBye); });
        return closed && desk.delegate.errors.last() == error;
    };
    // Hands control to the desk, waits until it asks for the list of objects, then answers with
    // the given offer.
    const auto handBack = [&](const CodedValue& offer) {
        phone.send(desk, kTNControlHandover);
        if (!waitForEvents([&] { return phone.receivedKind(kTNExchangableObjectsRequest); }))
            return false;
        phone.send(desk, kTNExchangableObjectsDelivery, offer);
        return true;
    };
    // A well-formed offer of one activity, which makes the desk request it with an object request.
    const CodedValue goodOffer = CodedValue::dictionary({kTarvikNetworkPairingObjectsKey, kTarvikNetworkPairingPeerInfoKey},
                                                        {CodedValue::array({activityEntry(QStringLiteral("phone-run"))}),
                                                         peerInfo(QStringLiteral("scripted-document"))});

    // A delivered object of an unexpected class.
    ASSERT_TRUE(scriptedStart(phone, desk, true));
    // Each round starts with a new sync and pairing, since the previous round was ended by the
    // desk.
    ASSERT_TRUE(handBack(goodOffer));
    ASSERT_TRUE(waitForEvents([&] { return phone.receivedKind(kPNObjectRequest); }));
    // A string instead of an activity: the desk ends the sync, naming the class it got.
    phone.send(desk, kPNObjectDelivery, CodedValue(QStringLiteral("not an activity")));
    EXPECT_TRUE(endsWith(QStringLiteral("Error received object of unexpected class: NSString")));

    // A request for something this side did not offer.
    ASSERT_TRUE(scriptedStart(phone, desk, true));
    // The desk serves only what it offered, so a request for an unknown ID ends the sync.
    phone.send(desk, kPNObjectRequest, activityEntry(QStringLiteral("never-offered")));
    EXPECT_TRUE(endsWith(QStringLiteral("Error - an object (kTarvikNetworkExchangableObjectTypeActivityName) was requested that we "
                                        "did not share: never-offered")));

    // An offer of the wrong kind, and one whose list is no list: nothing to download, control comes back.
    ASSERT_TRUE(scriptedStart(phone, desk, true));
    // An offer that is not a dictionary counts as an invalid pairing reply.
    ASSERT_TRUE(handBack(CodedValue(QStringLiteral("offer"))));
    EXPECT_TRUE(endsWith(QStringLiteral("Peer sent invalid pairing reply")));
    ASSERT_TRUE(scriptedStart(phone, desk, true));
    // A dictionary whose object list is a string: the desk requests nothing and hands control back
    // instead of failing.
    ASSERT_TRUE(handBack(CodedValue::dictionary({kTarvikNetworkPairingObjectsKey, kTarvikNetworkPairingPeerInfoKey},
                                                {QStringLiteral("list"), peerInfo(QStringLiteral("scripted-document"))})));
    ASSERT_TRUE(waitForEvents([&] { return phone.receivedKind(kTNControlHandover); }));
    EXPECT_FALSE(phone.receivedKind(kPNObjectRequest));
    phone.send(desk, kTNGoodBye);
    // The scripted good-bye ends that round; it is the desk's fourth close in this test.
    ASSERT_TRUE(waitForEvents([&] { return desk.delegate.closed == 4; }));

    // A served request: the object goes out whole.
    ASSERT_TRUE(scriptedStart(phone, desk, true));
    // Without a handover the scripted phone requests the desk's run directly; the desk sends it
    // because it was offered to a paired peer.
    phone.send(desk, kPNObjectRequest, activityEntry(run->uniqueId()));
    ASSERT_TRUE(waitForEvents([&] { return phone.receivedKind(kPNObjectDelivery); }));
    // The delivered payload decodes as an Activity with the same unique ID, and the desk's
    // document is left unchanged.
    const auto delivered = phone.received.last()->payload().objectAs<Activity>();
    ASSERT_TRUE(delivered);
    EXPECT_EQ(delivered->uniqueId(), run->uniqueId());
    EXPECT_EQ(desk.activityIds(), QStringList{run->uniqueId()});
}
