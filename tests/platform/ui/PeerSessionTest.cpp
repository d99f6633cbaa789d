#include "platform/ui/NearbyService.h"
#include "platform/ui/PeerSession.h"

#include "platform/core/Clock.h"
#include "support/LogCapture.h"
#include "support/WaitForEvents.h"

#include <QSslSocket>
#include <QTcpSocket>
#include <gtest/gtest.h>

using namespace platform;
using tarvik::test::runEventsFor;
using tarvik::test::waitForEvents;

namespace {

// Two credentials are made once, on the first call, and shared by every test, so a fingerprint
// read here equals the one a session reports; which may only be 0 or 1.
const PeerCredentials& credentials(int which)
{
    static const PeerCredentials made[] = {makePeerCredentials(QStringLiteral("first")),
                                           makePeerCredentials(QStringLiteral("second"))};
    return made[which];
}

// A listening side and an inviting side on 127.0.0.1.
struct SessionPair {
    PeerID inviterPeer{QStringLiteral("AAAA-inviter")};
    PeerID inviteePeer{QStringLiteral("BBBB-invitee")};
    PeerSessionListener listener;
    PeerSession::Ref inviter;
    PeerSession::Ref invitee;
    std::vector<PeerSession::State> inviterStates;
    std::vector<PeerSession::State> inviteeStates;
    QList<QByteArray> receivedByInvitee;
    QList<QByteArray> receivedByInviter;
    bool answer = true;

    // The listener always holds credentials(1) and gets these options, while invite takes options
    // of its own. The callbacks capture this, so a SessionPair must stay where it was made while
    // its sessions run.
    explicit SessionPair(PeerSessionOptions options = {}) : listener(credentials(1), options)
    {
        listener.invitationReceived = [this](const PeerSession::Ref& session) {
            invitee = session;
            invitee->stateChanged = [this](PeerSession::State state) { inviteeStates.push_back(state); };
            invitee->dataReceived = [this](const QByteArray& data) { receivedByInvitee.append(data); };
        };
        QString error;
        // EXPECT rather than ASSERT, because a constructor cannot return early; if listening
        // fails, the later waits fail instead.
        EXPECT_TRUE(listener.listen(QHostAddress::LocalHost, &error)) << error.toStdString();
    }

    NearbyServiceRecord inviteeRecord(QByteArray fingerprint = {}) const
    {
        // An empty fingerprint stands for the listener's real one; any other fingerprint announces
        // a certificate the listener does not hold.
        return {std::make_shared<PeerID>(inviteePeer), fingerprint.isEmpty() ? credentials(1).fingerprint() : fingerprint,
                QStringLiteral("127.0.0.1"), listener.port()};
    }

    void invite(const NearbyServiceRecord& record, const PeerSessionOptions& options = {})
    {
        inviter = PeerSession::invite(credentials(0), inviterPeer, record, options);
        inviter->stateChanged = [this](PeerSession::State state) { inviterStates.push_back(state); };
        inviter->dataReceived = [this](const QByteArray& data) { receivedByInviter.append(data); };
    }

    bool connect()
    {
        invite(inviteeRecord());
        // Fails if no invitation reaches the listener in time.
        if (!waitForEvents([this] { return invitee != nullptr; }))
            return false;
        invitee->acceptInvitation();
        // Waits only for the inviter; a test that needs the invitee Connected waits for that
        // itself.
        return waitForEvents([this] { return inviter->state() == PeerSession::State::Connected; });
    }
};

} // namespace

// The same three-frame stream is fed in pieces of 1, 4, 5 and 4096 bytes and finally as one piece,
// so boundaries fall inside headers, inside bodies and between frames; every split must yield the
// same three frames.
TEST(PeerFrameReader, CutsFramesFromPiecesOfAnySize)
{
    const QByteArray stream = encodePeerFrame(PeerFrameKind::Invitation, "who") + encodePeerFrame(PeerFrameKind::Data, {})
                              + encodePeerFrame(PeerFrameKind::Data, QByteArray(70000, 'x'));
    for (qsizetype piece : {qsizetype(1), qsizetype(4), qsizetype(5), qsizetype(4096), stream.size()}) {
        SCOPED_TRACE(piece);
        PeerFrameReader reader;
        for (qsizetype at = 0; at < stream.size(); at += piece)
            ASSERT_TRUE(reader.append(QByteArrayView(stream).sliced(at, std::min(piece, stream.size() - at))));
        std::vector<PeerFrame> frames;
        while (reader.hasFrame())
            frames.push_back(reader.takeFrame());
        ASSERT_EQ(frames.size(), 3u);
        EXPECT_EQ(frames[0].kind, PeerFrameKind::Invitation);
        EXPECT_EQ(frames[0].body, "who");
        EXPECT_TRUE(frames[1].body.isEmpty());
        EXPECT_EQ(frames[2].body.size(), 70000);
    }

    const struct {
        const char* name;
        QByteArray bytes;
    } refused[] = {
        {"above the cap", encodePeerFrame(PeerFrameKind::Data, QByteArray(101, 'x'))},
        {"length of 4 GiB", QByteArray::fromHex("ffffffff04")},
        {"unknown kind", QByteArray::fromHex("0000000009")},
        {"kind zero", QByteArray::fromHex("0000000000")},
        {"TLS or plain text instead of frames", QByteArray("GET / HTTP/1.1\r\n")},
    };
    for (const auto& r : refused) {
        // A cap of 100 makes the 101-byte body the smallest size over the limit; each refused
        // input must fail on its first append and leave no frame behind.
        PeerFrameReader reader(100);
        EXPECT_FALSE(reader.append(r.bytes)) << r.name;
        EXPECT_FALSE(reader.hasFrame()) << r.name;
    }
}

TEST(PeerCredentials, MakesAKeyAndItsSelfSignedCertificate)
{
    EXPECT_TRUE(credentials(0).isUsable());
    // A fingerprint is 32 bytes, and the two credentials' fingerprints differ.
    EXPECT_EQ(credentials(0).fingerprint().size(), 32);
    EXPECT_NE(credentials(0).fingerprint(), credentials(1).fingerprint());
    // A key paired with the other side's certificate is not usable, and neither are empty
    // credentials.
    const PeerCredentials mixed{credentials(0).privateKeyPem, credentials(1).certificatePem};
    EXPECT_FALSE(mixed.isUsable());
    EXPECT_FALSE(PeerCredentials{}.isUsable());
}

TEST(PeerSession, InvitedSessionsCarryPacketsWholeAndInOrder)
{
    SessionPair pair;
    ASSERT_TRUE(pair.connect());
    ASSERT_TRUE(waitForEvents([&] { return pair.invitee->state() == PeerSession::State::Connected; }));
    EXPECT_EQ(*pair.invitee->remotePeer(), pair.inviterPeer);
    EXPECT_EQ(pair.invitee->peerFingerprint(), credentials(0).fingerprint());
    EXPECT_EQ(pair.inviter->peerFingerprint(), credentials(1).fingerprint());

    // An empty packet and one of 3 MiB sit among small ones, so order and wholeness are checked at
    // both ends of the size range.
    const QList<QByteArray> packets = {"one", QByteArray(), QByteArray(3 * 1024 * 1024, 'z'), "last"};
    for (const QByteArray& packet : packets)
        EXPECT_TRUE(pair.inviter->send(packet));
    // The invitee answers, so data also flows the other way.
    EXPECT_TRUE(pair.invitee->send("answer"));
    ASSERT_TRUE(waitForEvents([&] { return pair.receivedByInvitee.size() == packets.size() && !pair.receivedByInviter.isEmpty(); }));
    EXPECT_EQ(pair.receivedByInvitee, packets);
    EXPECT_EQ(pair.receivedByInviter, QList<QByteArray>{"answer"});

    pair.inviter->disconnect();
    // The inviter's own state is NotConnected as soon as disconnect returns; the invitee learns of
    // it only once events run.
    EXPECT_EQ(pair.inviterStates.back(), PeerSession::State::NotConnected);
    ASSERT_TRUE(waitForEvents([&] { return pair.invitee->state() == PeerSession::State::NotConnected; }));
    QString error;
    // Sending on a closed session fails and fills in the error text.
    EXPECT_FALSE(pair.invitee->send("late", &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(PeerSession, DeclinedOrUnansweredInvitationsLeaveBothSidesNotConnected)
{
    {
        SessionPair pair;
        pair.invite(pair.inviteeRecord());
        ASSERT_TRUE(waitForEvents([&] { return pair.invitee != nullptr; }));
        // A decline ends both sides.
        pair.invitee->declineInvitation();
        ASSERT_TRUE(waitForEvents([&] { return pair.inviter->state() == PeerSession::State::NotConnected; }));
        EXPECT_EQ(pair.invitee->state(), PeerSession::State::NotConnected);
    }
    {
        ScopedManualClock clock;
        SessionPair pair;
        pair.invite(pair.inviteeRecord());
        ASSERT_TRUE(waitForEvents([&] { return pair.invitee != nullptr; }));
        // At 4.9 the invitation is still pending; another 0.2 takes the clock past the limit, and
        // both sides are NotConnected at once, without waiting for events.
        clock.advance(4.9);
        EXPECT_EQ(pair.inviter->state(), PeerSession::State::Connecting);
        clock.advance(0.2);
        EXPECT_EQ(pair.invitee->state(), PeerSession::State::NotConnected);
        EXPECT_EQ(pair.inviter->state(), PeerSession::State::NotConnected);
    }
}

TEST(PeerSession, DropsWhatIsNotTheAnnouncedDeviceSpeakingFrames)
{
    tarvik::test::LogCapture log;
    // A certificate other than the announced one.
    {
        SessionPair pair;
        // The announced fingerprint is the inviter's own, so the listener's certificate does not
        // match it and the inviter gives up before inviting.
        pair.invite(pair.inviteeRecord(credentials(0).fingerprint()));
        ASSERT_TRUE(waitForEvents([&] { return pair.inviter->state() == PeerSession::State::NotConnected; }));
        EXPECT_FALSE(pair.invitee) << "no invitation goes to a device that is not the announced one";
        // Exactly one log line names the mismatch.
        EXPECT_TRUE(log.lines.filter(QStringLiteral("not the one it announced")).size() == 1) << log.lines.join('\n').toStdString();
    }
    // Plain TCP instead of TLS, and silence.
    {
        ScopedManualClock clock;
        SessionPair pair;
        QTcpSocket plain;
        plain.connectToHost(QHostAddress::LocalHost, pair.listener.port());
        ASSERT_TRUE(waitForEvents([&] { return plain.state() == QAbstractSocket::ConnectedState; }));
        // Bytes that are not TLS make the listener close the connection.
        plain.write("GET / HTTP/1.1\r\nHost: x\r\n\r\n");
        EXPECT_TRUE(waitForEvents([&] { return plain.state() == QAbstractSocket::UnconnectedState; }));
        QTcpSocket silent;
        silent.connectToHost(QHostAddress::LocalHost, pair.listener.port());
        ASSERT_TRUE(waitForEvents([&] { return silent.state() == QAbstractSocket::ConnectedState; }));
        // Lets the listener take the silent connection before time moves; 5.1 on the manual clock
        // is then past the limit, and the connection is closed.
        runEventsFor(50);
        clock.advance(5.1);
        EXPECT_TRUE(waitForEvents([&] { return silent.state() == QAbstractSocket::UnconnectedState; }));
        // Neither stranger became an invitee.
        EXPECT_FALSE(pair.invitee);
    }
    // A frame above the cap closes the session.
    {
        PeerSessionOptions small;
        // The cap goes only to the listener. The inviter, with default options, sends the 5000
        // bytes without error; the invitee closes on the oversized frame without delivering it,
        // and the inviter then sees the close.
        small.maximumFrameLength = 1000;
        SessionPair pair(small);
        ASSERT_TRUE(pair.connect());
        ASSERT_TRUE(pair.inviter->send(QByteArray(5000, 'x')));
        EXPECT_TRUE(waitForEvents([&] { return pair.invitee->state() == PeerSession::State::NotConnected; }));
        EXPECT_TRUE(pair.receivedByInvitee.isEmpty());
        EXPECT_TRUE(waitForEvents([&] { return pair.inviter->state() == PeerSession::State::NotConnected; }));
    }
}

// Four advertisers share one type: the browser's own record, a good one, one whose peer name is 65
// characters long and one without a fingerprint. Only the good one may be found; the two bad ones
// are each logged as malformed, and the browser's own record is ignored.
TEST(NearbyService, LoopbackDirectoryTellsFoundAndLostPeers)
{
    const QString type = QStringLiteral("test-loopback");
    const PeerID me(QStringLiteral("AAAA-me"));
    const NearbyServiceRecord mine{std::make_shared<PeerID>(me), credentials(0).fingerprint(), QStringLiteral("127.0.0.1"), 1000};
    const NearbyServiceRecord other{std::make_shared<PeerID>(QStringLiteral("BBBB-other")), credentials(1).fingerprint(),
                                    QStringLiteral("127.0.0.1"), 1001};
    NearbyServiceRecord malformed = other;
    malformed.peer = std::make_shared<PeerID>(QStringLiteral("CCCC-") + QString(60, QLatin1Char('x')));
    NearbyServiceRecord noFingerprint = other;
    noFingerprint.peer = std::make_shared<PeerID>(QStringLiteral("DDDD-nofp"));
    noFingerprint.fingerprint.clear();

    NearbyServiceBrowser browser(NearbyServiceBackend::LoopbackDirectory, type, me);
    QStringList events;
    browser.foundPeer = [&](const NearbyServiceRecord& r) { events << "found " + r.peer->displayName(); };
    browser.lostPeer = [&](const PeerID& p) { events << "lost " + p.displayName(); };
    NearbyServiceAdvertiser own(NearbyServiceBackend::LoopbackDirectory, type, mine);
    auto advertiser = std::make_unique<NearbyServiceAdvertiser>(NearbyServiceBackend::LoopbackDirectory, type, other);
    NearbyServiceAdvertiser bad(NearbyServiceBackend::LoopbackDirectory, type, malformed);
    NearbyServiceAdvertiser bad2(NearbyServiceBackend::LoopbackDirectory, type, noFingerprint);
    // Made after the records but before anything starts, so it catches what starting and browsing
    // log.
    tarvik::test::LogCapture log;
    ASSERT_TRUE(own.startAdvertising(nullptr) && advertiser->startAdvertising(nullptr) && bad.startAdvertising(nullptr)
                && bad2.startAdvertising(nullptr));
    ASSERT_TRUE(browser.startBrowsing(nullptr));
    ASSERT_TRUE(waitForEvents([&] { return !events.isEmpty(); }));
    // Gives any further found events a chance to arrive before the list is checked.
    runEventsFor(20);
    EXPECT_EQ(events, QStringList{"found BBBB-other"});
    EXPECT_EQ(log.lines.filter(QStringLiteral("malformed")).size(), 2);
    ASSERT_TRUE(browser.recordForPeer(*other.peer));
    EXPECT_EQ(browser.recordForPeer(*other.peer)->port, 1001);

    // Destroying the advertiser withdraws it; the browser reports the loss and forgets the record.
    advertiser.reset();
    ASSERT_TRUE(waitForEvents([&] { return events.size() == 2; }));
    EXPECT_EQ(events.last(), QStringLiteral("lost BBBB-other"));
    EXPECT_FALSE(browser.recordForPeer(*other.peer));
}

TEST(NearbyService, DnsServiceDiscoveryWithoutADaemonFailsToStart)
{
    // Runs only where no Avahi daemon socket exists; there both start calls must fail and give a
    // reason.
    if (QFile::exists(QStringLiteral("/run/avahi-daemon/socket")))
        GTEST_SKIP() << "an Avahi daemon runs here; the test would announce on the network";
    NearbyServiceAdvertiser advertiser(NearbyServiceBackend::DnsServiceDiscovery, QStringLiteral("qz-pvsync-501"),
                                       {std::make_shared<PeerID>(QStringLiteral("AAAA-me")), credentials(0).fingerprint(),
                                        QStringLiteral("127.0.0.1"), 1000});
    NearbyServiceBrowser browser(NearbyServiceBackend::DnsServiceDiscovery, QStringLiteral("qz-pvsync-501"),
                                 PeerID(QStringLiteral("AAAA-me")));
    QString advertisingError;
    QString browsingError;
    EXPECT_FALSE(advertiser.startAdvertising(&advertisingError));
    EXPECT_FALSE(browser.startBrowsing(&browsingError));
    EXPECT_FALSE(advertisingError.isEmpty());
    EXPECT_FALSE(browsingError.isEmpty());
}
