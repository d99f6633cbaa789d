#pragma once

#include "platform/archive/PeerID.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/NearbyService.h"
#include "platform/ui/PeerCredentials.h"
#include "platform/ui/PeerFrame.h"

#include <QHostAddress>
#include <functional>
#include <memory>

class QSslSocket;
class QTcpServer;

namespace platform {

struct PeerSessionOptions {
    // A frame whose body is longer closes the session before it is read.
    qint64 maximumFrameLength = kDefaultMaximumPeerFrameLength;
    // Seconds for the TLS handshake and, after it, for the invitation to be answered.
    double handshakeTimeout = 5.0;
    double invitationTimeout = 5.0;
};

// An encrypted, reliable and ordered link with one device: TCP with TLS 1.3, both sides
// presenting their certificates. The inviter checks the invitee's certificate against the
// fingerprint its announcement gave; the invitee learns the inviter's identity from the
// invitation and leaves the same check to whoever answers it. One send arrives as exactly
// one received packet. Main thread; callbacks may drop the last reference to the session.
class PeerSession : public std::enable_shared_from_this<PeerSession> {
public:
    enum class State { NotConnected, Connecting, Connected };
    using Ref = std::shared_ptr<PeerSession>;

    // Connects to the device and invites it, presenting `ownPeer` and `own` certificate.
    static Ref invite(const PeerCredentials& own, const PeerID& ownPeer, const NearbyServiceRecord& remote,
                      const PeerSessionOptions& options = {});
    ~PeerSession();
    PeerSession(const PeerSession&) = delete;
    PeerSession& operator=(const PeerSession&) = delete;

    State state() const { return m_state; }
    bool isInviter() const { return m_inviter; }
    // The device's identity: the announced one when inviting, the invitation's when invited.
    const std::shared_ptr<PeerID>& remotePeer() const { return m_remotePeer; }
    // The SHA-256 fingerprint of the certificate the device presented; empty before the handshake.
    const QByteArray& peerFingerprint() const { return m_peerFingerprint; }

    // The answers to an invitation received (while connecting, once).
    void acceptInvitation();
    void declineInvitation();

    // One packet to the device; false with a reason when the session is not connected.
    bool send(const QByteArray& packet, QString* error = nullptr);
    // Ends the link; reports the state change when it was not already not connected.
    void disconnect();

    std::function<void(State)> stateChanged;
    std::function<void(const QByteArray&)> dataReceived;

    static QString stateName(State state);

private:
    friend class PeerSessionListener;
    struct Private {};

public:
    PeerSession(Private, QSslSocket* socket, bool inviter, const PeerSessionOptions& options);

private:
    void configure(const PeerCredentials& own);
    void connectSignals();
    void encrypted();
    void readFrames();
    void handleFrame(const PeerFrame& frame);
    void startTimeout(double seconds, const char* what);
    void fail(const QString& reason);
    void setState(State state);

    QSslSocket* m_socket;
    bool m_inviter;
    PeerSessionOptions m_options;
    PeerFrameReader m_reader;
    State m_state = State::Connecting;
    bool m_invitationReceived = false;
    bool m_answered = false;
    bool m_closing = false;
    std::shared_ptr<PeerID> m_remotePeer;
    QByteArray m_expectedFingerprint;
    QByteArray m_peerFingerprint;
    QByteArray m_ownPeerArchive;
    DelayedCall m_timeout;
    std::function<void(const Ref&)> m_invitationHandler;
};

// Accepts sessions on a TCP port; each one whose handshake and invitation arrive in time is
// handed over, connecting, to be answered.
class PeerSessionListener {
public:
    PeerSessionListener(PeerCredentials own, PeerSessionOptions options = {});
    ~PeerSessionListener();

    // Any free port on `address`; false with a reason when it cannot listen.
    bool listen(const QHostAddress& address, QString* error);
    quint16 port() const;
    void close();

    std::function<void(const PeerSession::Ref&)> invitationReceived;

private:
    void accept(qintptr descriptor);

    PeerCredentials m_own;
    PeerSessionOptions m_options;
    std::unique_ptr<QTcpServer> m_server;
    // Sessions between their first byte and their invitation.
    std::vector<PeerSession::Ref> m_pending;
};

} // namespace platform
