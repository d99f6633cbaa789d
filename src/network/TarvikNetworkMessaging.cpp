// Sending, receiving, the heartbeat and the end of a sync.
#include "src/network/TarvikNetwork.h"

#include "platform/core/Clock.h"

namespace {
// Seconds between receiving a ping or pong and sending its answer, so a connected pair trades
// heartbeats about once a second.
constexpr double kHeartbeatDelay = 1.0;
} // namespace

void TarvikNetwork::sendNetworkMessage(const TarvikNetworkMessage::Ref& message, const TarvikNetworkPeer::Ref& peer)
{
    // A null peer means the device of the running sync. If that is null too, or it has no session,
    // the send fails with the preset error text, which is only logged.
    const TarvikNetworkPeer::Ref target = peer ? peer : m_syncingPeer;
    QString error = QStringLiteral("no session with the device");
    if (!target || !target->session() || !target->session()->send(message->data(), &error))
        logNetworkEvent(QStringLiteral("Failed to send data; error: %1").arg(error), 10);
    // With no positive time-out, nothing is awaited for this send, and m_expectedResponses keeps
    // whatever it held before.
    if (m_responseTimeout <= 0.0)
        return;
    const QList<qint32> replies = TarvikNetworkExpectedReplies(message->type());
    // Each request kind sent replaces the awaited kinds. A kind with no expected replies clears
    // them, so the next message is not checked against an older request.
    m_expectedResponses = replies.isEmpty() ? std::nullopt : std::optional<QList<qint32>>(replies);
    if (!m_expectedResponses)
        return;
    logNetworkEvent(QString::asprintf("Starting response timeout %.0f", m_responseTimeout));
    m_responseTimer.cancel();
    // The delayed closure holds only a weak pointer to m_alive; if that has been released when the
    // timer fires, lock() fails and the closure touches no members.
    std::weak_ptr<bool> alive = m_alive;
    m_responseTimer = platform::MainQueue::after(
        m_responseTimeout,
        [this, alive] {
            // The time-out only ends a sync that is still pending or running. After a close it
            // does nothing.
            if (!alive.lock() || (!m_syncingPeer && !m_syncingPeerPending))
                return;
            logNetworkEvent(QStringLiteral("No suitable response received, closing connection"));
            closeConnectionWithoutGoodBye();
        },
        this);
}

void TarvikNetwork::cancelResponseTimeout()
{
    // Clearing the awaited kinds also stops handleNetworkMessage and handleProtocolMessage from
    // rejecting the next message as unexpected.
    m_expectedResponses.reset();
    m_responseTimer.cancel();
}

void TarvikNetwork::receivedData(const QByteArray& data, const platform::PeerSession::Ref& session)
{
    // A null message means the bytes are no valid packet. They end the connection even when the
    // sender is unknown or on another session.
    const TarvikNetworkMessage::Ref message = TarvikNetworkMessage::networkMessageWithData(data);
    const TarvikNetworkPeer::Ref sender = nearbyPeer(*session->remotePeer());
    if (!message) {
        logNetworkEvent(QStringLiteral("Received an unknown data: <%1 bytes>").arg(data.size()), 10);
        // Outside a sync the good-bye goes to the device that sent the bytes.
        if (!m_syncingPeer && sender && sender->session() == session)
            sendNetworkMessage(TarvikNetworkMessage::networkMessageWithType(kTNGoodBye), sender);
        // closeConnection says good-bye only to m_syncingPeer, and only while a sync runs; then it
        // tears everything down.
        closeConnection();
        return;
    }
    // A known device whose current session is not the one that delivered the bytes, such as a
    // session already replaced by setSession, is ignored without closing anything.
    if (!sender || sender->session() != session) {
        logNetworkEvent(QStringLiteral("Received message from unknown MCPeerID: %1").arg(session->remotePeer()->displayName()));
        return;
    }
    handleNetworkMessage(message, sender);
}

// A message takes one of three paths: heartbeat kinds are answered; with no handler installed, it
// goes to protocol dispatch; otherwise it goes to m_messageHandler once it passes the
// awaited-kinds check.
void TarvikNetwork::handleNetworkMessage(const TarvikNetworkMessage::Ref& message, const TarvikNetworkPeer::Ref& peer)
{
    const qint32 type = message->type();
    // The heartbeat passes whatever reply is awaited and leaves its time-out alone.
    if (type == kTNPing || type == kTNPong) {
        sendNetworkDelegateDebugMessage(QStringLiteral("Received %1 from %2")
                                            .arg(type == kTNPing ? QStringLiteral("ping") : QStringLiteral("pong"),
                                                 peer->peer()->displayName()));
        // Each heartbeat is answered with the other kind after kHeartbeatDelay: a ping gets a
        // pong, and a pong gets the next ping.
        scheduleHeartbeat(type == kTNPing ? kTNPong : kTNPing, peer);
        return;
    }
    if (!m_messageHandler) {
        // A change waiting for the document's data hold comes before anything the peer sent next.
        if (m_waitingForDataHold)
            m_deferredMessages.append({message, peer});
        else
            handleProtocolMessage(message, peer);
        return;
    }
    // With a handler installed, a kind outside the awaited ones ends the sync without a good-bye,
    // and the handler never sees it.
    if (m_expectedResponses && !m_expectedResponses->contains(type)) {
        logNetworkEvent(QStringLiteral("Received an unexpected message: %1").arg(message->description()), 10);
        closeConnectionWithoutGoodBye();
        return;
    }
    // The time-out is stopped before the handler runs, so a new request the handler sends starts a
    // fresh time-out.
    cancelResponseTimeout();
    m_messageHandler(*this, message, peer);
}

void TarvikNetwork::scheduleHeartbeat(qint32 type, const TarvikNetworkPeer::Ref& peer)
{
    std::weak_ptr<bool> alive = m_alive;
    // The timer is not kept and cannot be cancelled. The alive check and sendHeartbeat's own
    // checks are what stop it.
    platform::MainQueue::after(
        kHeartbeatDelay,
        [this, alive, type, peer] {
            if (alive.lock())
                sendHeartbeat(type, peer);
        },
        this);
}

void TarvikNetwork::sendHeartbeat(qint32 type, const TarvikNetworkPeer::Ref& peer)
{
    // Heartbeats pause while a sync is pending or running. Returning here ends the chain, because
    // nothing is rescheduled.
    if (m_syncingPeer || m_syncingPeerPending)
        return;
    if (!peer->sessionConnected()) {
        logNetworkEvent(QStringLiteral("Cannot Ping: Session is not connected for MCPeerID: %1").arg(peer->peer()->displayName()));
        return;
    }
    // A pong is always sent when due, but a ping only from the session's owner. The chain
    // therefore lasts only while the owner keeps answering pongs with pings.
    if (type == kTNPing && !peer->maySendPing())
        return;
    // The payload is the current clock time.
    const auto message = TarvikNetworkMessage::networkMessageWithType(type, platform::CodedValue(platform::Clock::current().now()));
    sendNetworkDelegateDebugMessage(QStringLiteral("Sending %1 to %2")
                                        .arg(type == kTNPing ? QStringLiteral("ping") : QStringLiteral("pong"),
                                             peer->peer()->displayName()));
    QString error;
    // Sent straight on the session instead of through sendNetworkMessage, so a heartbeat never
    // starts or replaces a response time-out, and a missing session is not checked here.
    if (!peer->session()->send(message->data(), &error))
        logNetworkEvent(QStringLiteral("Failed to send data; error: %1").arg(error), 10);
}

void TarvikNetwork::closeConnection()
{
    if (m_syncingPeer)
        sendNetworkMessage(TarvikNetworkMessage::networkMessageWithType(kTNGoodBye), m_syncingPeer);
    closeConnectionWithoutGoodBye();
}

void TarvikNetwork::closeConnectionWithoutGoodBye()
{
    cancelResponseTimeout();
    // The peer is captured before the state is reset, so the delegate and the log still see which
    // device the closed sync was with.
    const TarvikNetworkPeer::Ref peer = m_syncingPeer;
    logNetworkEvent(QStringLiteral("Closing connection to: %1").arg(peer ? peer->peer()->displayName() : QStringLiteral("(null)")));
    if (m_delegate)
        m_delegate->networkDidCloseConnection(*this, peer.get());
    m_currentPeerInfo = {};
    m_syncingPeer.reset();
    m_syncingPeerPending.reset();
    m_didInitiateConnection = false;
    m_didHandoverControlToPeer = false;
    clearExchange();
    ++m_syncSerial;
}
