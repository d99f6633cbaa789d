/*
 * Runs the discovery and session side of phone sync. startup settles this computer's peer identity
 * and credentials, then opens a listener, an advertiser and a browser whose callbacks feed
 * foundPeer, lostPeer and invitationReceived. A session either starts as an invitation from the
 * side whose identity sorts first, or is accepted from the other side once its certificate
 * fingerprint matches the record it announced. Session state changes then move peers between
 * m_nearbyPeers (every discovered peer) and m_availablePeers (only those with connected sessions).
 * Session callbacks and delayed calls hold a weak copy of m_alive, so once the engine is destroyed
 * they do nothing.
 */
#include "src/network/TarvikNetwork.h"

#include "platform/core/DateFormatter.h"
#include "platform/core/Log.h"
#include "platform/secrets/SecretStore.h"
#include "src/network/TarvikNetworkPeerName.h"

using platform::PeerSession;

namespace {
// The private key lives in the secret store only, never beside its certificate.
const QString kPrivateKeySecret = QStringLiteral("TarvikNetwork:PrivateKey");
// Seconds between a session dropping and the next attempt to invite that peer again.
constexpr double kReconnectDelay = 2.0;
} // namespace

TarvikNetwork::TarvikNetwork(std::unique_ptr<TarvikNetworkSettings> settings) : m_settings(std::move(settings)) {}

// The flag is cleared first so that callbacks still held by sessions or timers find it dead.
// Queued calls and the response timer are dropped before shutdown tears the sessions down.
TarvikNetwork::~TarvikNetwork()
{
    *m_alive = false;
    platform::MainQueue::cancelAll(this);
    m_responseTimer.cancel();
    shutdown();
}

TarvikNetwork& TarvikNetwork::sharedNetwork()
{
    // Lives for the whole process: sessions may call back until the very end.
    static TarvikNetwork* network = new TarvikNetwork(std::make_unique<TarvikNetworkAppSettings>());
    return *network;
}

QString TarvikNetwork::makeMyPeerName() const
{
    return TarvikNetworkPeerNameForComputer(m_settings->computerName());
}

// Level 10 and above also goes to the process log; every level goes to the delegate when one is
// set.
void TarvikNetwork::logNetworkEvent(const QString& message, int level)
{
    if (level >= 10)
        platform::logLine(message);
    if (m_delegate)
        m_delegate->networkDidProcessEvent(*this, message, level);
}

void TarvikNetwork::sendNetworkDelegateDebugMessage(const QString& message) const
{
    if (m_debugSink)
        m_debugSink(message);
}

// The identity is taken from memory, else from settings, else made from the computer name. A new
// identity is stored back, so later starts announce the same one. When no credentials can be had,
// discovery never starts and isStarted stays false, so a later startup tries the whole sequence
// again.
void TarvikNetwork::startup()
{
    if (isStarted())
        return;
    if (!m_myPeerId) {
        m_myPeerId = m_settings->peerID();
        if (!m_myPeerId) {
            m_myPeerId = std::make_shared<platform::PeerID>(makeMyPeerName());
            m_settings->setPeerID(m_myPeerId);
        }
    }
    m_nearbyPeers.clear();
    if (!prepareCredentials())
        return;
    startDiscovery();
}

// Uses the stored key and certificate when together they are usable; otherwise makes a new pair
// under the display name. Failing to store the new key is only logged: this start still goes on,
// and the new certificate is still written to settings.
bool TarvikNetwork::prepareCredentials()
{
    platform::SecretStore& store = m_settings->secretStore();
    const platform::PeerCredentials stored{store.secret(kPrivateKeySecret).value_or(QByteArray()), m_settings->certificate()};
    if (stored.isUsable()) {
        m_credentials = stored;
        return true;
    }
    m_credentials = platform::makePeerCredentials(m_myPeerId->displayName());
    if (m_credentials.isEmpty()) {
        logNetworkEvent(QStringLiteral("Could not make the certificate of this computer; phone sync stays off"), 10);
        return false;
    }
    if (!store.storeSecret(kPrivateKeySecret, m_credentials.privateKeyPem))
        logNetworkEvent(QStringLiteral("Could not keep the phone-sync key; a new one is made at the next start"), 10);
    m_settings->setCertificate(m_credentials.certificatePem);
    return true;
}

// The listener comes first because its port goes into the advertised record. The loopback backend
// binds to the local host only; the others bind to any address. A failed listen is logged, but
// advertising and browsing still start.
void TarvikNetwork::startDiscovery()
{
    const platform::NearbyServiceBackend backend = m_settings->discoveryBackend();
    const bool loopback = backend == platform::NearbyServiceBackend::LoopbackDirectory;
    std::weak_ptr<bool> alive = m_alive;
    m_listener = std::make_unique<platform::PeerSessionListener>(m_credentials, sessionOptions());
    // Checks the weak flag before touching the engine.
    m_listener->invitationReceived = [this, alive](const PeerSession::Ref& session) {
        if (alive.lock())
            invitationReceived(session);
    };
    QString error;
    if (!m_listener->listen(loopback ? QHostAddress(QHostAddress::LocalHost) : QHostAddress(QHostAddress::Any), &error))
        logNetworkEvent(QStringLiteral("Could not accept sessions: %1").arg(error), 10);

    const platform::NearbyServiceRecord own{m_myPeerId, m_credentials.fingerprint(), QStringLiteral("127.0.0.1"),
                                            m_listener->port()};
    m_serviceBrowser = std::make_unique<platform::NearbyServiceBrowser>(backend, ServiceType, *m_myPeerId);
    m_serviceBrowser->foundPeer = [this](const platform::NearbyServiceRecord& record) { foundPeer(record); };
    m_serviceBrowser->lostPeer = [this](const platform::PeerID& peer) { lostPeer(peer); };
    m_serviceAdvertiser = std::make_unique<platform::NearbyServiceAdvertiser>(backend, ServiceType, own);
    sendNetworkDelegateDebugMessage(QStringLiteral("** Started MultipeerConnection with name: %1").arg(m_myPeerId->displayName()));
    if (!m_serviceAdvertiser->startAdvertising(&error))
        logNetworkEvent(QStringLiteral("Could not start advertising with error: %1").arg(error), 10);
    if (!m_serviceBrowser->startBrowsing(&error))
        logNetworkEvent(QStringLiteral("Could not start browsing with error: %1").arg(error), 10);
}

// Advertising and browsing stop first, then every nearby peer's session is cleaned up before the
// discovery objects are destroyed. clearExchange and the mode reset leave no sync state behind.
// The identity and credentials are kept, so a later startup reuses them.
void TarvikNetwork::shutdown()
{
    if (m_serviceAdvertiser)
        m_serviceAdvertiser->stopAdvertising();
    if (m_serviceBrowser)
        m_serviceBrowser->stopBrowsing();
    m_availablePeers.clear();
    for (const TarvikNetworkPeer::Ref& peer : std::as_const(m_nearbyPeers))
        peer->cleanupSession();
    m_serviceAdvertiser.reset();
    m_serviceBrowser.reset();
    m_listener.reset();
    m_nearbyPeers.clear();
    clearExchange();
    m_networkMode = 0;
    sendNetworkDelegateDebugMessage(QStringLiteral("** Stopped MultipeerConnection"));
}

bool TarvikNetwork::isConnected() const
{
    return m_syncingPeer && m_syncingPeer->sessionConnected();
}

// Setting the same value again is also ignored.
void TarvikNetwork::setData(const TarvikData::Ref& data)
{
    // The data of a running sync must not change underneath it.
    if (isConnected() || data == m_data)
        return;
    m_data = data;
}

std::optional<QString> TarvikNetwork::networkHostName() const
{
    if (!m_syncingPeer || !m_myPeerId)
        return std::nullopt;
    return TarvikNetworkStrippedPeerName(m_myPeerId->displayName());
}

platform::PeerSessionOptions TarvikNetwork::sessionOptions() const
{
    platform::PeerSessionOptions options;
    options.maximumFrameLength = m_settings->maximumPacketLength();
    return options;
}

// Linear search that compares identities by value, not by pointer.
TarvikNetworkPeer::Ref TarvikNetwork::nearbyPeer(const platform::PeerID& peer) const
{
    for (const TarvikNetworkPeer::Ref& nearby : m_nearbyPeers)
        if (*nearby->peer() == peer)
            return nearby;
    return nullptr;
}

// A repeated identity gets the existing peer back. Peers added this way therefore hold at most one
// entry per identity.
TarvikNetworkPeer::Ref TarvikNetwork::addNearbyPeer(const std::shared_ptr<platform::PeerID>& peer)
{
    if (TarvikNetworkPeer::Ref known = nearbyPeer(*peer)) {
        logNetworkEvent(QStringLiteral("Attempting to add peer twice: %1").arg(peer->displayName()));
        return known;
    }
    auto created = TarvikNetworkPeer::peerWithPeer(peer);
    m_nearbyPeers.append(created);
    return created;
}

// This computer's own record is skipped. A peer already known is reused, and a session is sought
// only when it is not connected; openSessionConditionally then decides whether this side is the
// one to invite.
void TarvikNetwork::foundPeer(const platform::NearbyServiceRecord& record)
{
    if (*record.peer == *m_myPeerId)
        return;
    sendNetworkDelegateDebugMessage(QStringLiteral("+++ Found peer %1").arg(record.peer->displayName()));
    TarvikNetworkPeer::Ref peer = nearbyPeer(*record.peer);
    if (!peer)
        peer = addNearbyPeer(record.peer);
    if (!peer->sessionConnected())
        openSessionConditionally(peer);
}

// The peer leaves both lists before any sync is ended. If it was the syncing peer, the sync closes
// without a good-bye, since nothing is left to receive one; a pending peer is simply forgotten.
void TarvikNetwork::lostPeer(const platform::PeerID& lost)
{
    if (lost == *m_myPeerId)
        return;
    sendNetworkDelegateDebugMessage(QStringLiteral("--- Lost peer %1").arg(lost.displayName()));
    const TarvikNetworkPeer::Ref peer = nearbyPeer(lost);
    if (!peer) {
        logNetworkEvent(QStringLiteral("Attempting to remove non-existing peer: %1").arg(lost.displayName()));
        return;
    }
    removeAvailablePeer(peer);
    m_nearbyPeers.removeAll(peer);
    if (peer == m_syncingPeer) {
        logNetworkEvent(QStringLiteral("Removing peer we are syncing with right now: %1").arg(lost.displayName()));
        closeConnectionWithoutGoodBye();
    } else if (peer == m_syncingPeerPending) {
        m_syncingPeerPending.reset();
    }
}

// An identity equal to the peer's does not sort first either, so it never invites; false then
// means the other side is expected to invite.
bool TarvikNetwork::openSessionConditionally(const TarvikNetworkPeer::Ref& peer)
{
    // Of two devices that find each other only one invites: the one whose name sorts first.
    if (!(*m_myPeerId < *peer->peer()))
        return false;
    return openSession(peer, true);
}

// Returns true whenever the peer already has a session, in any state. A new one is made only by
// invitation, while browsing runs, and when the browser holds a record for the peer; it is
// attached with owner set.
bool TarvikNetwork::openSession(const TarvikNetworkPeer::Ref& peer, bool invite)
{
    if (peer->session())
        return true;
    // An invited session comes with its invitation.
    if (!invite || !m_serviceBrowser)
        return false;
    const std::optional<platform::NearbyServiceRecord> record = m_serviceBrowser->recordForPeer(*peer->peer());
    if (!record)
        return false;
    attachSession(peer, PeerSession::invite(m_credentials, *m_myPeerId, *record, sessionOptions()), true);
    sendNetworkDelegateDebugMessage(QStringLiteral("Inviting peer %1").arg(peer->peer()->displayName()));
    return true;
}

// Both callbacks hold the session only weakly and check the engine flag, so they do nothing once
// either is gone.
void TarvikNetwork::attachSession(const TarvikNetworkPeer::Ref& peer, const PeerSession::Ref& session, bool owner)
{
    peer->setSession(session, owner);
    std::weak_ptr<bool> alive = m_alive;
    std::weak_ptr<PeerSession> weakSession = session;
    session->stateChanged = [this, alive, weakSession](PeerSession::State state) {
        if (const auto s = weakSession.lock(); s && alive.lock())
            sessionChangedState(s, state);
    };
    session->dataReceived = [this, alive, weakSession](const QByteArray& data) {
        if (const auto s = weakSession.lock(); s && alive.lock())
            receivedData(data, s);
    };
}

// Declines an invitation that claims this computer's own identity, one with no browsed record, or
// one whose session fingerprint differs from the record's. Only after these checks is the session
// attached (owner false) and accepted.
void TarvikNetwork::invitationReceived(const PeerSession::Ref& session)
{
    const std::shared_ptr<platform::PeerID>& remote = session->remotePeer();
    logNetworkEvent(QStringLiteral("Invitation received from peer %1").arg(remote->displayName()));
    // The invitation names an identity; only the certificate that identity announced may speak for it.
    const std::optional<platform::NearbyServiceRecord> record =
        m_serviceBrowser ? m_serviceBrowser->recordForPeer(*remote) : std::nullopt;
    if (*remote == *m_myPeerId || !record || record->fingerprint != session->peerFingerprint()) {
        logNetworkEvent(QStringLiteral("Declined the invitation of %1: its certificate is not the one it announced")
                            .arg(remote->displayName()),
                        10);
        session->declineInvitation();
        return;
    }
    TarvikNetworkPeer::Ref peer = nearbyPeer(*remote);
    if (!peer)
        peer = addNearbyPeer(remote);
    attachSession(peer, session, false);
    session->acceptInvitation();
}

// Any other state is only logged.
void TarvikNetwork::sessionChangedState(const PeerSession::Ref& session, PeerSession::State state)
{
    logNetworkEvent(QStringLiteral("MCPeerID %1 changed state: %2")
                        .arg(session->remotePeer()->displayName(), PeerSession::stateName(state)));
    if (state == PeerSession::State::Connected)
        sessionConnected(session);
    else if (state == PeerSession::State::NotConnected)
        sessionDisconnected(session);
}

// A connected session from either path is attached to its peer if it is not already. The peer is
// marked connected and made available, and a ping goes out at once.
void TarvikNetwork::sessionConnected(const PeerSession::Ref& session)
{
    TarvikNetworkPeer::Ref peer = nearbyPeer(*session->remotePeer());
    if (!peer)
        peer = addNearbyPeer(session->remotePeer());
    if (peer->session() != session)
        attachSession(peer, session, false);
    peer->setSessionConnected(true);
    addAvailablePeer(peer);
    sendHeartbeat(kTNPing, peer);
}

// When the syncing peer drops, its flags are reset and closeConnection ends the sync. After
// kReconnectDelay (2 seconds) a new invitation is tried only if the engine still lives and the
// peer is still nearby, so a peer lost in the meantime is not invited again. The call is queued
// with this as its context, so the destructor's cancelAll drops it.
void TarvikNetwork::sessionDisconnected(const PeerSession::Ref& session)
{
    const TarvikNetworkPeer::Ref peer = nearbyPeer(*session->remotePeer());
    // A session that another one replaced reports its end to no one.
    if (!peer || peer->session() != session)
        return;
    peer->setSessionConnected(false);
    if (peer == m_syncingPeer) {
        m_didInitiateConnection = false;
        m_didHandoverControlToPeer = false;
        closeConnection();
    }
    peer->cleanupSession();
    logNetworkEvent(QStringLiteral("Removing network peer %1").arg(peer->peer()->displayName()));
    removeAvailablePeer(peer);
    std::weak_ptr<bool> alive = m_alive;
    platform::MainQueue::after(
        kReconnectDelay,
        [this, alive, peer] {
            if (alive.lock() && m_nearbyPeers.contains(peer) && openSessionConditionally(peer))
                logNetworkEvent(QStringLiteral("Trying to reconnect a session with MCPeerID: %1").arg(peer->peer()->displayName()));
        },
        this);
}

// Keeps at most one entry per peer.
void TarvikNetwork::addAvailablePeer(const TarvikNetworkPeer::Ref& peer)
{
    if (m_availablePeers.contains(peer))
        return;
    logNetworkEvent(QStringLiteral("Adding to available peers: %1").arg(peer->peer()->displayName()));
    m_availablePeers.append(peer);
}

// Logs only when something was actually removed.
void TarvikNetwork::removeAvailablePeer(const TarvikNetworkPeer::Ref& peer)
{
    if (!m_availablePeers.removeAll(peer))
        return;
    logNetworkEvent(QStringLiteral("Removing from available peers: %1").arg(peer->peer()->displayName()));
}
