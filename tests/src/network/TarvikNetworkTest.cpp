/*
 * Checks the nearby-peer network engine by running several engines in one process over a loopback
 * discovery backend. Each TestEngine pairs a TarvikNetwork with settings it can seed and read
 * back, a delegate that records every event line, and lists of debug lines and handed-out
 * messages. The tests start engines and wait until each one sees the other as its only connected
 * peer. They then step a manual clock to fire the heartbeat, response time-out and reconnect
 * timers, and check the recorded text and counters. The network is always built after the settings
 * and destroyed before the members it reports to.
 */
#include "src/network/TarvikNetwork.h"

#include "NetworkTestSupport.h"

#include "platform/core/Clock.h"
#include "platform/secrets/SecretStore.h"
#include "support/LogCapture.h"
#include "support/TestData.h"
#include "support/WaitForEvents.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using tarvik::test::runEventsFor;
using tarvik::test::StoredNetworkSettings;
using tarvik::test::TestNetworkSettings;
using tarvik::test::waitForEvents;

namespace {

// Keeps every event line for exact-text assertions, copies lines of level 10 or above into errors,
// and counts closed connections.
class RecordingDelegate : public TarvikNetworkDelegate {
public:
    void networkDidProcessEvent(TarvikNetworkEngine&, const QString& message, int level) override
    {
        lines << message;
        if (level >= 10)
            errors << message;
    }
    void networkDidCloseConnection(TarvikNetworkEngine&, TarvikNetworkPeer*) override { ++closed; }

    QStringList lines;
    QStringList errors;
    int closed = 0;
};

// One engine of a test with its own identity, settings, delegate and received messages.
struct TestEngine {
    // Shared with the TestNetworkSettings of every network this engine makes. A test can seed the
    // peer ID, backend or packet cap before startup, read back what the engine saved, and keep
    // both across a rebuild in make().
    std::shared_ptr<StoredNetworkSettings> stored = std::make_shared<StoredNetworkSettings>();
    std::unique_ptr<TarvikNetwork> network;
    RecordingDelegate delegate;
    QStringList debug;
    QList<TarvikNetworkMessage::Ref> handled;

    explicit TestEngine(const QString& name = {})
    {
        // Without a name no peer ID is seeded, and the engine generates and stores one of its own
        // at startup.
        if (!name.isEmpty())
            stored->peerID = std::make_shared<platform::PeerID>(name);
        make();
    }

    // The engine goes first: it reports to the members below while it shuts down.
    ~TestEngine() { network.reset(); }

    // Builds a fresh network on the same stored settings, so calling it again after a reset stands
    // for a relaunch. The sink and handler capture this, so the network must not outlive the
    // TestEngine.
    void make()
    {
        network = std::make_unique<TarvikNetwork>(std::make_unique<TestNetworkSettings>(stored));
        network->setDelegate(&delegate);
        network->setDebugMessageSink([this](const QString& line) { debug << line; });
        network->setMessageHandler([this](TarvikNetwork&, const TarvikNetworkMessage::Ref& m, const TarvikNetworkPeer::Ref&) {
            handled << m;
        });
    }

    // True only with exactly one available peer, of the other's identity, whose session is
    // connected; any extra peer makes it false.
    bool connectedTo(const TestEngine& other) const
    {
        const auto& peers = network->availablePeers();
        return peers.size() == 1 && *peers.first()->peer() == *other.stored->peerID && peers.first()->sessionConnected();
    }
    // Null once the other engine is no longer nearby, which the reconnect test relies on.
    TarvikNetworkPeer::Ref peerOf(const TestEngine& other) const { return network->nearbyPeer(*other.stored->peerID); }
    bool handledKind(qint32 type) const
    {
        return std::any_of(handled.begin(), handled.end(), [type](const auto& m) { return m->type() == type; });
    }
};

// Startup order does not choose the session owner: the first test starts beta first, yet alpha
// invites. Returns false if waitForEvents gives up before both sides see each other.
bool connectPair(TestEngine& first, TestEngine& second)
{
    first.network->startup();
    second.network->startup();
    return waitForEvents([&] { return first.connectedTo(second) && second.connectedTo(first); });
}

QByteArray readPacketFixture(const QString& name)
{
    QFile file(tarvik::test::fixturePath(QStringLiteral("network/") + name));
    // An unreadable fixture yields an empty array, not a failure.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(TarvikNetwork, TwoEnginesFindEachOtherAndOnlyTheFirstNameInvitesAndPings)
{
    platform::ScopedManualClock clock;
    TestEngine beta(QStringLiteral("BBBB-beta"));
    TestEngine alpha(QStringLiteral("AAAA-alpha"));
    ASSERT_TRUE(connectPair(beta, alpha)) << alpha.delegate.lines.join('\n').toStdString();

    EXPECT_TRUE(alpha.peerOf(beta)->sessionOwner());
    EXPECT_FALSE(beta.peerOf(alpha)->sessionOwner());
    EXPECT_TRUE(alpha.debug.contains(QStringLiteral("Inviting peer BBBB-beta")));
    EXPECT_FALSE(beta.debug.filter(QStringLiteral("Inviting")).size());
    EXPECT_TRUE(beta.delegate.lines.contains(QStringLiteral("Invitation received from peer AAAA-alpha")));
    EXPECT_TRUE(alpha.delegate.lines.contains(QStringLiteral("MCPeerID BBBB-beta changed state: connected")));
    EXPECT_TRUE(beta.delegate.lines.contains(QStringLiteral("Adding to available peers: AAAA-alpha")));

    // The owner pings at once; the other answers a second later, and so on.
    ASSERT_TRUE(waitForEvents([&] { return beta.debug.contains(QStringLiteral("Received ping from AAAA-alpha")); }));
    EXPECT_EQ(alpha.debug.filter(QStringLiteral("Sending ping")).size(), 1);
    // Time moves only when advanced. runEventsFor lets queued events run while the clock stands at
    // 0.9 s, so a pong due at 1.0 s cannot appear early.
    clock.advance(0.9);
    runEventsFor(30);
    EXPECT_FALSE(beta.debug.contains(QStringLiteral("Sending pong to AAAA-alpha")));
    clock.advance(0.1);
    // Checked without waiting: the pong timer fires inside advance once the full second has
    // passed.
    EXPECT_TRUE(beta.debug.contains(QStringLiteral("Sending pong to AAAA-alpha")));
    ASSERT_TRUE(waitForEvents([&] { return alpha.debug.contains(QStringLiteral("Received pong from BBBB-beta")); }));
    clock.advance(1.0);
    EXPECT_EQ(alpha.debug.filter(QStringLiteral("Sending ping")).size(), 2);
    ASSERT_TRUE(waitForEvents([&] { return beta.debug.filter(QStringLiteral("Received ping")).size() == 2; }));
    EXPECT_TRUE(beta.debug.filter(QStringLiteral("Sending ping")).isEmpty()) << "only the session's owner pings";
    EXPECT_TRUE(alpha.handled.isEmpty() && beta.handled.isEmpty()) << "the heartbeat stays inside the engine";

    // During a sync the heartbeat stops.
    alpha.network->setSyncingPeer(alpha.peerOf(beta));
    clock.advance(1.0);
    ASSERT_TRUE(waitForEvents([&] { return alpha.debug.filter(QStringLiteral("Received pong")).size() == 2; }));
    clock.advance(1.0);
    EXPECT_EQ(alpha.debug.filter(QStringLiteral("Sending ping")).size(), 2);
    EXPECT_TRUE(beta.delegate.errors.isEmpty() && alpha.delegate.errors.isEmpty())
        << (beta.delegate.errors + alpha.delegate.errors).join('\n').toStdString();
}

TEST(TarvikNetwork, SendsRequestsWithTheirResponseTimeOut)
{
    platform::ScopedManualClock clock;
    TestEngine alpha(QStringLiteral("AAAA-alpha"));
    TestEngine beta(QStringLiteral("BBBB-beta"));
    ASSERT_TRUE(connectPair(alpha, beta));
    const TarvikNetworkPeer::Ref toBeta = alpha.peerOf(beta);
    const TarvikData::Ref data = TarvikData::makeNew();
    alpha.network->setData(data);
    alpha.network->setSyncingPeer(toBeta);
    EXPECT_TRUE(alpha.network->isConnected());
    EXPECT_EQ(alpha.network->networkHostName(), QStringLiteral("alpha"));
    alpha.network->setData(TarvikData::makeNew());
    // setData is ignored while a syncing peer is set.
    EXPECT_EQ(alpha.network->data(), data) << "the data of a running sync stay";

    // An answer of an expected kind reaches the handler and ends the time-out.
    alpha.network->setResponseTimeout(3.0);
    alpha.network->sendNetworkMessage(TarvikNetworkMessage::networkMessageWithType(kTNSyncStartRequest));
    // Sending a request sets the list of message types the engine now waits for, derived from the
    // request's type.
    EXPECT_EQ(alpha.network->expectedResponses(), (QList<qint32>{1, 2}));
    ASSERT_TRUE(waitForEvents([&] { return beta.handledKind(kTNSyncStartRequest); }));
    beta.network->sendNetworkMessage(TarvikNetworkMessage::networkMessageWithType(kTNSyncStartResponseOK), beta.peerOf(alpha));
    ASSERT_TRUE(waitForEvents([&] { return alpha.handledKind(kTNSyncStartResponseOK); }));
    EXPECT_FALSE(alpha.network->expectedResponses());
    // After a fitting answer the time-out is gone, so 5 s pass with no closure.
    clock.advance(5.0);
    EXPECT_EQ(alpha.delegate.closed, 0);

    // No answer: the sync ends when the time-out fires, without good-bye.
    alpha.network->sendNetworkMessage(TarvikNetworkMessage::networkMessageWithType(kTNExchangableObjectsRequest));
    // The 3 s time-out counts from the send: nothing closes at 2.9 s, and the sync closes at 3.1
    // s.
    clock.advance(2.9);
    EXPECT_EQ(alpha.delegate.closed, 0);
    clock.advance(0.2);
    EXPECT_EQ(alpha.delegate.closed, 1);
    EXPECT_TRUE(alpha.delegate.lines.contains(QStringLiteral("No suitable response received, closing connection")));
    EXPECT_FALSE(alpha.network->syncingPeer());
    runEventsFor(30);
    // A time-out sends no good-bye, so beta's handler never sees one.
    EXPECT_FALSE(beta.handledKind(kTNGoodBye));

    // An answer of another kind ends the sync too.
    alpha.network->setSyncingPeer(toBeta);
    alpha.network->sendNetworkMessage(TarvikNetworkMessage::networkMessageWithType(kTNPairingDocumentIdRequest));
    beta.network->sendNetworkMessage(TarvikNetworkMessage::networkMessageWithType(kTNPairingDenied), beta.peerOf(alpha));
    ASSERT_TRUE(waitForEvents([&] { return alpha.delegate.closed == 2; }));
    EXPECT_FALSE(alpha.handledKind(kTNPairingDenied));
    EXPECT_TRUE(alpha.connectedTo(beta)) << "the session stays open";
}

TEST(TarvikNetwork, BadBytesEndTheConnectionWithGoodBye)
{
    TestEngine alpha(QStringLiteral("AAAA-alpha"));
    TestEngine beta(QStringLiteral("BBBB-beta"));
    // The cap is raised so the 16-byte and fixture packets are read, while the 200000-byte packet
    // below exceeds it.
    beta.stored->maximumPacketLength = 100000;
    ASSERT_TRUE(connectPair(alpha, beta));
    const auto data = TarvikData::makeNew();
    beta.network->setData(data);

    // The explicit length of 16 keeps the embedded zero byte, which would otherwise end the C
    // string after "mangled ".
    const QByteArray packets[] = {QByteArray("mangled \x00\x01 bytes", 16), readPacketFixture(QStringLiteral("foreign-class.packet"))};
    for (const QByteArray& packet : packets) {
        // Counts are taken before each packet, so every round expects exactly one more closure and
        // one more good-bye.
        const int closedBefore = beta.delegate.closed;
        const qsizetype goodbyes = alpha.handled.size();
        // Raw bytes go straight over the session, skipping message encoding, so beta must reject
        // them while decoding.
        ASSERT_TRUE(alpha.peerOf(beta)->session()->send(packet));
        ASSERT_TRUE(waitForEvents([&] { return alpha.handled.size() > goodbyes; }));
        // Beta answers unreadable data with a good-bye that reaches alpha's handler. Beta's own
        // handler gets nothing, and its data stay as set.
        EXPECT_EQ(alpha.handled.last()->type(), kTNGoodBye);
        EXPECT_EQ(beta.delegate.closed, closedBefore + 1);
        EXPECT_TRUE(beta.handled.isEmpty());
    }
    EXPECT_EQ(beta.delegate.errors.filter(QStringLiteral("Received an unknown data")).size(), 2);
    EXPECT_EQ(beta.network->data(), data);

    // A packet above the cap closes the session before it is read.
    ASSERT_TRUE(alpha.peerOf(beta)->session()->send(QByteArray(200000, 'x')));
    // Both sides drop the peer entirely, and beta's handler still sees nothing.
    ASSERT_TRUE(waitForEvents([&] { return beta.network->availablePeers().isEmpty() && alpha.network->availablePeers().isEmpty(); }));
    EXPECT_TRUE(beta.handled.size() == 0);
}

TEST(TarvikNetwork, AnInvitationUnderAnotherCertificateIsDeclined)
{
    TestEngine beta(QStringLiteral("BBBB-beta"));
    beta.network->startup();
    // A bare browser under a third identity, used only to capture beta's service record for the
    // impostor below.
    platform::NearbyServiceBrowser browser(platform::NearbyServiceBackend::LoopbackDirectory, TarvikNetwork::ServiceType,
                                           platform::PeerID(QStringLiteral("ZZZZ-spy")));
    std::optional<platform::NearbyServiceRecord> betaRecord;
    browser.foundPeer = [&](const platform::NearbyServiceRecord& record) {
        if (record.peer->displayName() == QStringLiteral("BBBB-beta"))
            betaRecord = record;
    };
    ASSERT_TRUE(browser.startBrowsing(nullptr));
    // A real engine announces the identity; an impostor with a certificate of its own uses it.
    TestEngine alpha(QStringLiteral("AAAA-alpha"));
    alpha.stored->backend = platform::NearbyServiceBackend::LoopbackDirectory;
    // The record is captured before alpha starts, so the impostor can later reach beta with it.
    ASSERT_TRUE(waitForEvents([&] { return betaRecord.has_value(); }));
    alpha.network->startup();
    ASSERT_TRUE(waitForEvents([&] { return alpha.connectedTo(beta); }));

    tarvik::test::LogCapture log;
    const auto impostor = platform::PeerSession::invite(platform::makePeerCredentials(QStringLiteral("x")),
                                                        *alpha.stored->peerID, *betaRecord);
    // The impostor ends NotConnected. Beta logs exactly one decline naming the borrowed identity,
    // and the real session survives.
    ASSERT_TRUE(waitForEvents([&] { return impostor->state() == platform::PeerSession::State::NotConnected; }));
    EXPECT_EQ(beta.delegate.errors.filter(QStringLiteral("Declined the invitation of AAAA-alpha")).size(), 1);
    EXPECT_TRUE(beta.connectedTo(alpha)) << "the real session stays";
}

TEST(TarvikNetwork, ReconnectsWhileThePeerIsKnownAndForgetsLostPeers)
{
    platform::ScopedManualClock clock;
    TestEngine alpha(QStringLiteral("AAAA-alpha"));
    TestEngine beta(QStringLiteral("BBBB-beta"));
    ASSERT_TRUE(connectPair(alpha, beta));

    // Dropping the session from beta's side removes the peer on both engines.
    beta.peerOf(alpha)->session()->disconnect();
    ASSERT_TRUE(waitForEvents([&] { return alpha.network->availablePeers().isEmpty(); }));
    EXPECT_TRUE(beta.network->availablePeers().isEmpty());
    // Reconnect comes 2 s after the loss: nothing at 1.9 s, and alpha's attempt at 2.0 s. Only the
    // alphabetically first name retries.
    clock.advance(1.9);
    runEventsFor(30);
    EXPECT_FALSE(alpha.connectedTo(beta));
    clock.advance(0.1);
    EXPECT_TRUE(alpha.delegate.lines.contains(QStringLiteral("Trying to reconnect a session with MCPeerID: BBBB-beta")));
    EXPECT_FALSE(beta.delegate.lines.filter(QStringLiteral("Trying to reconnect")).size()) << "only the first name invites";
    ASSERT_TRUE(waitForEvents([&] { return alpha.connectedTo(beta) && beta.connectedTo(alpha); }));

    // After a shutdown alpha forgets beta. Three more seconds bring no attempt beyond the one made
    // earlier.
    beta.network->shutdown();
    EXPECT_FALSE(beta.network->isStarted());
    ASSERT_TRUE(waitForEvents([&] { return !alpha.peerOf(beta); }));
    EXPECT_TRUE(alpha.network->availablePeers().isEmpty());
    clock.advance(3.0);
    runEventsFor(30);
    EXPECT_FALSE(alpha.delegate.lines.filter(QStringLiteral("Trying to reconnect")).size() > 1);
}

TEST(TarvikNetwork, KeepsItsIdentityAndCertificateAcrossStarts)
{
    TestEngine engine;
    engine.network->startup();
    ASSERT_TRUE(engine.network->isStarted());
    // The first startup writes a generated identity and a certificate into the stored settings.
    const auto identity = engine.stored->peerID;
    ASSERT_TRUE(identity);
    EXPECT_TRUE(identity->displayName().endsWith(QStringLiteral("-test-desk")));
    const QByteArray certificate = engine.stored->certificate;
    ASSERT_FALSE(certificate.isEmpty());
    EXPECT_FALSE(certificate.contains("PRIVATE KEY")) << "the key stays in the secret store";
    engine.network->startup(); // does nothing when started
    engine.network->shutdown();
    // Resetting and calling make() on the same stored settings stands for a relaunch. Identity and
    // certificate must come back unchanged.
    engine.network.reset();

    engine.make();
    engine.network->startup();
    EXPECT_EQ(*engine.network->myPeerId(), *identity);
    EXPECT_EQ(engine.stored->certificate, certificate);
}

TEST(TarvikNetwork, RunsWithoutDiscoveryWhenNoDaemonAnswers)
{
    // With a running daemon the DNS-SD backend would really announce, so the test runs only where
    // none answers.
    if (QFile::exists(QStringLiteral("/run/avahi-daemon/socket")))
        GTEST_SKIP() << "an Avahi daemon runs here; the test would announce on the network";
    TestEngine engine(QStringLiteral("AAAA-alone"));
    engine.stored->backend = platform::NearbyServiceBackend::DnsServiceDiscovery;
    engine.network->startup();
    EXPECT_TRUE(engine.network->isStarted());
    // Startup still counts as started, with exactly two errors: advertising is reported first,
    // then browsing.
    ASSERT_EQ(engine.delegate.errors.size(), 2) << engine.delegate.errors.join('\n').toStdString();
    EXPECT_TRUE(engine.delegate.errors[0].startsWith(QStringLiteral("Could not start advertising with error: ")));
    EXPECT_TRUE(engine.delegate.errors[1].startsWith(QStringLiteral("Could not start browsing with error: ")));
    engine.network->shutdown();
    EXPECT_FALSE(engine.network->isStarted());
}
