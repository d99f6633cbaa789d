/*
 * Runs one TLS link with one device, either as the inviter (invite) or as the invitee (a session
 * accepted by PeerSessionListener). Socket signals drive the session: encrypted checks the peer
 * certificate and sends or awaits the invitation, readFrames feeds the frame reader, and
 * handleFrame moves the state machine forward, with setState reporting each change through
 * stateChanged. A single DelayedCall limits how long each phase may take. Sessions live in
 * shared_ptrs, and the socket connections hold only weak references, so a session that nobody
 * keeps ends in its destructor. The listener holds each accepted session until its invitation
 * arrives and then hands it over.
 */
#include "platform/ui/PeerSession.h"

#include "platform/core/Log.h"

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>

namespace platform {
namespace {

// Passes raw descriptors to the listener, so that each connection is wrapped in a QSslSocket
// before any byte is read. accept must be set before listening.
class PeerTcpServer : public QTcpServer {
public:
    std::function<void(qintptr)> accept;

protected:
    void incomingConnection(qintptr descriptor) override { accept(descriptor); }
};

QSslConfiguration sessionConfiguration(const PeerCredentials& own)
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setProtocol(QSsl::TlsV1_3OrLater);
    configuration.setLocalCertificate(QSslCertificate(own.certificatePem, QSsl::Pem));
    // The key is read as an EC key, matching the P-256 key that makePeerCredentials produces.
    // Because QueryPeer does not fail a handshake that lacks a peer certificate, encrypted()
    // checks for that case itself.
    configuration.setPrivateKey(QSslKey(own.privateKeyPem, QSsl::Ec, QSsl::Pem, QSsl::PrivateKey));
    // Certificates are self-signed: each side asks for the other's and checks its fingerprint.
    configuration.setPeerVerifyMode(QSslSocket::QueryPeer);
    return configuration;
}

} // namespace

QString PeerSession::stateName(State state)
{
    switch (state) {
    case State::NotConnected:
        return QStringLiteral("not connected");
    case State::Connecting:
        return QStringLiteral("connecting");
    case State::Connected:
        return QStringLiteral("connected");
    }
    // This is reached only for a value outside the enum.
    return {};
}

// The Private tag lets make_shared call this public constructor while only PeerSession and its
// friend can name the tag. The session owns the socket and releases it in the destructor.
PeerSession::PeerSession(Private, QSslSocket* socket, bool inviter, const PeerSessionOptions& options)
    : m_socket(socket), m_inviter(inviter), m_options(options), m_reader(options.maximumFrameLength)
{
}

PeerSession::~PeerSession()
{
    // The timeout is cancelled and the socket's connections are cut before abort, so neither can
    // call back into a session that is being destroyed.
    m_timeout.cancel();
    m_socket->disconnect();
    m_socket->abort();
    // The socket may be the sender of the signal that dropped the last reference.
    m_socket->deleteLater();
}

// Every field, the TLS configuration, the signals and the timeout are set up before connecting, so
// the first signal finds the session complete. The caller must keep the returned Ref; otherwise
// the session and its socket end.
PeerSession::Ref PeerSession::invite(const PeerCredentials& own, const PeerID& ownPeer, const NearbyServiceRecord& remote,
                                     const PeerSessionOptions& options)
{
    auto session = std::make_shared<PeerSession>(Private{}, new QSslSocket, true, options);
    session->m_remotePeer = remote.peer;
    session->m_expectedFingerprint = remote.fingerprint;
    session->m_ownPeerArchive = ownPeer.archivedData();
    session->m_socket->setSslConfiguration(sessionConfiguration(own));
    session->connectSignals();
    session->startTimeout(options.handshakeTimeout, "handshake");
    session->m_socket->connectToHostEncrypted(remote.host, remote.port);
    return session;
}

void PeerSession::connectSignals()
{
    // weak_from_this works only once a shared_ptr owns the session, which is why both creators
    // call this after make_shared.
    std::weak_ptr<PeerSession> weak = weak_from_this();
    // This wraps a member function in a slot that does nothing once the session is gone.
    auto call = [weak](void (PeerSession::*member)()) {
        return [weak, member] {
            if (const Ref self = weak.lock())
                (self.get()->*member)();
        };
    };
    // Using the socket as the context object removes these connections when the socket is deleted.
    QObject::connect(m_socket, &QSslSocket::encrypted, m_socket, call(&PeerSession::encrypted));
    QObject::connect(m_socket, &QSslSocket::readyRead, m_socket, call(&PeerSession::readFrames));
    QObject::connect(m_socket, &QSslSocket::sslErrors, m_socket, [this](const QList<QSslError>&) {
        // Self-signed certificates are expected; their fingerprints are checked once encrypted.
        m_socket->ignoreSslErrors();
    });
    QObject::connect(m_socket, &QSslSocket::errorOccurred, m_socket, [weak](QAbstractSocket::SocketError) {
        if (const Ref self = weak.lock())
            self->fail(self->m_socket->errorString());
    });
    // After disconnect() or fail(), m_closing is set, so this later fail is ignored.
    QObject::connect(m_socket, &QSslSocket::disconnected, m_socket, [weak] {
        if (const Ref self = weak.lock())
            self->fail(QStringLiteral("the device closed the connection"));
    });
}

void PeerSession::startTimeout(double seconds, const char* what)
{
    // There is only ever one pending timeout; starting a phase replaces the previous one.
    m_timeout.cancel();
    std::weak_ptr<PeerSession> weak = weak_from_this();
    m_timeout = MainQueue::after(seconds, [weak, what = QString::fromLatin1(what)] {
        if (const Ref self = weak.lock())
            self->fail(QStringLiteral("no %1 within the time-out").arg(what));
    });
}

void PeerSession::encrypted()
{
    // The fingerprint is also kept for the invitee, which has nothing to compare it against and
    // leaves the check to whoever answers the invitation.
    m_peerFingerprint = certificateFingerprint(m_socket->peerCertificate());
    if (m_peerFingerprint.isEmpty())
        return fail(QStringLiteral("the device presented no certificate"));
    if (m_inviter) {
        if (m_peerFingerprint != m_expectedFingerprint)
            return fail(QStringLiteral("its certificate is not the one it announced"));
        // The invitation body is the inviter's archived PeerID, which the invitee reads at
        // handleFrame.
        m_socket->write(encodePeerFrame(PeerFrameKind::Invitation, m_ownPeerArchive));
        startTimeout(m_options.invitationTimeout, "answer to the invitation");
    } else {
        startTimeout(m_options.invitationTimeout, "invitation");
    }
    // Bytes that arrived before encryption finished were skipped by the check in readFrames, so
    // they are read now.
    readFrames();
}

void PeerSession::readFrames()
{
    if (!m_socket->isEncrypted())
        return;
    // This keeps the session alive while callbacks run that may drop its last outside reference.
    const Ref self = shared_from_this();
    if (!m_reader.append(m_socket->readAll()))
        return fail(QStringLiteral("it sent a frame that is damaged or longer than %1 bytes").arg(m_options.maximumFrameLength));
    // Once the session fails or ends, the frames still queued are dropped.
    while (m_reader.hasFrame() && m_state != State::NotConnected)
        handleFrame(m_reader.takeFrame());
}

// The accepted sequence is as follows. The inviter waits in Connecting for Accept, which connects
// it, or Decline, which fails it. The invitee waits in Connecting for exactly one Invitation.
// After that, only Data frames are accepted, and only in Connected. Anything else fails the
// session; for example, Data arriving before Accept, or a second Invitation.
void PeerSession::handleFrame(const PeerFrame& frame)
{
    if (m_state == State::Connected && frame.kind == PeerFrameKind::Data) {
        if (dataReceived)
            dataReceived(frame.body);
        return;
    }
    if (m_state == State::Connecting && m_inviter && frame.kind == PeerFrameKind::Accept) {
        m_timeout.cancel();
        return setState(State::Connected);
    }
    if (m_state == State::Connecting && m_inviter && frame.kind == PeerFrameKind::Decline)
        return fail(QStringLiteral("the device declined the invitation"));
    if (m_state == State::Connecting && !m_inviter && !m_invitationReceived && frame.kind == PeerFrameKind::Invitation) {
        m_remotePeer = PeerID::fromArchivedData(frame.body);
        // The remote identity stays null when the body does not unarchive.
        if (!m_remotePeer)
            return fail(QStringLiteral("its invitation names no identity"));
        m_invitationReceived = true;
        // From here, the timeout limits how long the local side takes to answer.
        startTimeout(m_options.invitationTimeout, "answer to the invitation");
        if (m_invitationHandler)
            m_invitationHandler(shared_from_this());
        return;
    }
    fail(QStringLiteral("it sent a frame out of turn"));
}

void PeerSession::acceptInvitation()
{
    // Only an invitee that holds an unanswered invitation and is still connecting may answer.
    // Repeated calls do nothing.
    if (m_inviter || !m_invitationReceived || m_answered || m_state != State::Connecting)
        return;
    m_answered = true;
    m_timeout.cancel();
    m_socket->write(encodePeerFrame(PeerFrameKind::Accept, {}));
    setState(State::Connected);
}

void PeerSession::declineInvitation()
{
    if (m_inviter || !m_invitationReceived || m_answered || m_state != State::Connecting)
        return;
    m_answered = true;
    m_socket->write(encodePeerFrame(PeerFrameKind::Decline, {}));
    // The Decline frame is flushed before the close, so it is handed to the socket ahead of
    // disconnectFromHost.
    m_socket->flush();
    disconnect();
}

bool PeerSession::send(const QByteArray& packet, QString* error)
{
    const auto refuse = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (m_state != State::Connected)
        return refuse(QStringLiteral("The session is not connected"));
    // Packets are held to this session's own cap, measured as the body length.
    if (packet.size() > m_options.maximumFrameLength)
        return refuse(QStringLiteral("The packet of %1 bytes is longer than a session carries").arg(packet.size()));
    m_socket->write(encodePeerFrame(PeerFrameKind::Data, packet));
    return true;
}

void PeerSession::disconnect()
{
    // m_closing is set first, so the disconnected signal that follows does not log a failure.
    m_closing = true;
    m_timeout.cancel();
    m_socket->disconnectFromHost();
    setState(State::NotConnected);
}

void PeerSession::fail(const QString& reason)
{
    // Aborting the socket reports its own disconnection, which must not count twice.
    if (m_state == State::NotConnected || m_closing)
        return;
    m_closing = true;
    // The log names the device's identity when it is known, and otherwise its address.
    const QString who = m_remotePeer ? m_remotePeer->displayName() : m_socket->peerAddress().toString();
    logLine(QStringLiteral("Dropped the phone-sync session with %1: %2").arg(who, reason));
    m_timeout.cancel();
    m_socket->abort();
    setState(State::NotConnected);
}

void PeerSession::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    // stateChanged may drop the last reference; for example, the listener removes a failed pending
    // session from m_pending.
    const Ref self = shared_from_this();
    if (stateChanged)
        stateChanged(state);
}

PeerSessionListener::PeerSessionListener(PeerCredentials own, PeerSessionOptions options)
    : m_own(std::move(own)), m_options(options)
{
}

PeerSessionListener::~PeerSessionListener()
{
    close();
}

// No port is given, so QTcpServer picks any free one. A failed listen leaves any earlier server in
// place.
bool PeerSessionListener::listen(const QHostAddress& address, QString* error)
{
    auto server = std::make_unique<PeerTcpServer>();
    server->accept = [this](qintptr descriptor) { accept(descriptor); };
    if (!server->listen(address)) {
        if (error)
            *error = server->errorString();
        return false;
    }
    m_server = std::move(server);
    return true;
}

quint16 PeerSessionListener::port() const
{
    // The result is 0 when the listener is not listening.
    return m_server ? m_server->serverPort() : 0;
}

void PeerSessionListener::close()
{
    m_server.reset();
    // Releasing the pending sessions ends each one that nothing else holds.
    m_pending.clear();
}

void PeerSessionListener::accept(qintptr descriptor)
{
    auto* socket = new QSslSocket;
    // A descriptor that cannot be adopted is dropped with its socket.
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    auto session = std::make_shared<PeerSession>(PeerSession::Private{}, socket, false, m_options);
    socket->setSslConfiguration(sessionConfiguration(m_own));
    session->connectSignals();
    // Pending sessions are matched by raw pointer, because the callbacks below cannot capture a
    // Ref. A session holding a Ref to itself in its own callback would never be freed.
    const auto forget = [this](const PeerSession* which) {
        std::erase_if(m_pending, [which](const PeerSession::Ref& pending) { return pending.get() == which; });
    };
    PeerSession* raw = session.get();
    // A session that fails before its invitation leaves the pending list this way.
    session->stateChanged = [forget, raw](PeerSession::State state) {
        if (state == PeerSession::State::NotConnected)
            forget(raw);
    };
    session->m_invitationHandler = [this, forget](const PeerSession::Ref& invited) {
        // The listener's removal callback is cleared before handing the session over. keep holds
        // the session while forget drops the listener's reference.
        invited->stateChanged = nullptr;
        const PeerSession::Ref keep = invited;
        forget(invited.get());
        if (invitationReceived)
            invitationReceived(keep);
    };
    m_pending.push_back(session);
    // The handshake timeout is started before encryption begins, so a client that never completes
    // TLS is still dropped.
    session->startTimeout(m_options.handshakeTimeout, "handshake");
    socket->startServerEncryption();
}

} // namespace platform
