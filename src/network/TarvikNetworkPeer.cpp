/*
 * Implements the device wrapper. The name shown to the user is the identity's name with its unique
 * prefix stripped. A session is only ever replaced through cleanupSession, which detaches the
 * callbacks before disconnecting, so an old session reports nothing back.
 */
#include "src/network/TarvikNetworkPeer.h"

#include "src/network/TarvikNetworkMessage.h"

QString TarvikNetworkPeer::displayName() const
{
    return TarvikNetworkStrippedPeerName(m_peer->displayName());
}

void TarvikNetworkPeer::setSession(platform::PeerSession::Ref session, bool owner)
{
    cleanupSession();
    m_session = std::move(session);
    // A new session counts as unconnected until setSessionConnected(true) is called.
    m_sessionConnected = false;
    m_sessionOwner = owner;
}

void TarvikNetworkPeer::cleanupSession()
{
    if (!m_session)
        return;
    // Taken first: disconnecting reports the state change, which must reach no one.
    const platform::PeerSession::Ref session = std::move(m_session);
    session->stateChanged = nullptr;
    session->dataReceived = nullptr;
    session->disconnect();
    m_sessionConnected = false;
    m_sessionOwner = false;
}

QString TarvikNetworkPeer::debugDescription() const
{
    // The object's address in hex keeps two wrappers with the same name apart in logs.
    return QStringLiteral("<TarvikNetworkPeer: %1> { %2; MCPeer: %3 }")
        .arg(quintptr(this), 0, 16)
        .arg(displayName(), m_peer->displayName());
}
