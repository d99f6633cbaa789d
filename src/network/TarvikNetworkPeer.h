#pragma once

#include "platform/archive/PeerID.h"
#include "platform/ui/PeerSession.h"

#include <memory>

// One nearby device: its identity and, while there is one, the session with it.
class TarvikNetworkPeer {
public:
    using Ref = std::shared_ptr<TarvikNetworkPeer>;

    explicit TarvikNetworkPeer(std::shared_ptr<platform::PeerID> peer) : m_peer(std::move(peer)) {}
    static Ref peerWithPeer(std::shared_ptr<platform::PeerID> peer) { return std::make_shared<TarvikNetworkPeer>(std::move(peer)); }

    const std::shared_ptr<platform::PeerID>& peer() const { return m_peer; }
    // The computer or phone name behind the identity's unique prefix.
    QString displayName() const;

    const platform::PeerSession::Ref& session() const { return m_session; }
    // Cleans up the session there was, then keeps this one, not yet connected.
    void setSession(platform::PeerSession::Ref session, bool owner);
    // Lets go of the session: no more callbacks, disconnected, flags cleared.
    void cleanupSession();

    // True when this side invited the device into the session.
    bool sessionOwner() const { return m_sessionOwner; }
    bool sessionConnected() const { return m_session && m_sessionConnected; }
    void setSessionConnected(bool connected) { m_sessionConnected = connected; }
    // Only the session's owner pings.
    bool maySendPing() const { return m_sessionOwner; }

    double lastAutoSyncAttempt() const { return m_lastAutoSyncAttempt; }
    void setLastAutoSyncAttempt(double seconds) { m_lastAutoSyncAttempt = seconds; }
    double excludeFromAutoSyncUntil() const { return m_excludeFromAutoSyncUntil; }
    void setExcludeFromAutoSyncUntil(double seconds) { m_excludeFromAutoSyncUntil = seconds; }

    QString debugDescription() const;

private:
    std::shared_ptr<platform::PeerID> m_peer;
    platform::PeerSession::Ref m_session;
    bool m_sessionOwner = false;
    bool m_sessionConnected = false;
    double m_lastAutoSyncAttempt = 0.0;
    double m_excludeFromAutoSyncUntil = 0.0;
};
