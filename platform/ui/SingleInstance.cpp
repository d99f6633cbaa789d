/*
 * Implements the one-instance-per-user handshake over a QLocalSocket. A starting process tries
 * forwardToRunningInstance: it encodes its launch items as an InstanceMessage, writes it, and
 * waits for a one-byte acknowledgement. If no acknowledgement comes, it removes the socket and
 * listens. The listening side's accept() gives each connection its own InstanceMessageReader and a
 * lifetime timer, and caps how many connections are live. Once a message decodes, accept()
 * acknowledges it and queues the handler on the main queue.
 */
#include "platform/ui/SingleInstance.h"

#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/Application.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

namespace platform {
namespace {

// The receiver writes this byte only after a message decodes; the sender treats any other byte, or
// none within the timeout, as no instance.
constexpr char kAcknowledgement = 'K';
// A sender that neither finishes nor leaves is cut off, so it holds nothing for long.
constexpr int kConnectionLifetimeMilliseconds = 5000;
// Serves both as the server's pending-connection limit and as the cap on live sockets checked in
// accept.
constexpr int kMaximumConnections = 16;

QString runtimeFolder()
{
    // $XDG_RUNTIME_DIR, or a folder of the user's own that Qt makes with mode 0700.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Falls back to the temporary folder when no runtime location is known.
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder;
}

} // namespace

SingleInstance::SingleInstance(QString name)
{
    // Falls back to the lowercased application name, then to a fixed name; the socket file is that
    // name plus ".instance" in the runtime folder.
    if (name.isEmpty())
        name = QCoreApplication::applicationName().toLower();
    if (name.isEmpty())
        name = QStringLiteral("tarvik");
    m_socketPath = QDir(runtimeFolder()).filePath(name + QStringLiteral(".instance"));
    m_handler = [](const InstanceMessage& message) { Application::shared().handleInstanceMessage(message); };
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close(); // removes the socket file
}

bool SingleInstance::forwardToRunningInstance(const QStringList& arguments, const QString& workingDirectory)
{
    InstanceMessage message;
    for (const QString& argument : arguments) {
        QString reason;
        // Arguments that give no launch item are logged and left out; the others keep their order.
        if (const auto item = launchItemForArgument(argument, workingDirectory, &reason))
            message.arguments.append(item->value);
        else
            logLine(QStringLiteral("Single instance: not forwarded: %1").arg(reason));
    }
    // With nothing to open, the running instance is asked to reopen instead.
    message.kind = message.arguments.isEmpty() ? InstanceMessage::Kind::Reopen : InstanceMessage::Kind::Open;

    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    // Each stage waits up to kAnswerTimeoutMilliseconds, and any stage that times out counts as no
    // instance answering.
    if (!socket.waitForConnected(kAnswerTimeoutMilliseconds))
        return false;
    socket.write(encodeInstanceMessage(message));
    if (!socket.waitForBytesWritten(kAnswerTimeoutMilliseconds))
        return false;
    while (socket.bytesAvailable() < 1)
        if (!socket.waitForReadyRead(kAnswerTimeoutMilliseconds))
            return false;
    char answer = 0;
    return socket.getChar(&answer) && answer == kAcknowledgement;
}

bool SingleInstance::listen()
{
    // A second call makes no new server; it only reports the state of the existing one.
    if (m_server)
        return m_server->isListening();
    m_server = std::make_unique<QLocalServer>();
    // UserAccessOption limits the socket to the same user.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    m_server->setMaxPendingConnections(kMaximumConnections);
    if (!m_server->listen(m_socketPath)) {
        logLine(QStringLiteral("Single instance: cannot listen on %1: %2").arg(m_socketPath, m_server->errorString()));
        // Dropping the failed server lets a later listen() try again from scratch.
        m_server.reset();
        return false;
    }
    QObject::connect(m_server.get(), &QLocalServer::newConnection, m_server.get(), [this] { accept(); });
    return true;
}

bool SingleInstance::isListening() const
{
    return m_server && m_server->isListening();
}

bool SingleInstance::forwardOrListen(const QStringList& arguments, const QString& workingDirectory)
{
    // Two tries: another start may take the socket between our look and our listen.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // First pass: a forward succeeds (true), or the stale socket is removed and listen()
        // succeeds (false). If another start took the socket in between, listen() fails and the
        // second pass forwards to that instance. If both passes fail, the result is false without
        // listening.
        if (forwardToRunningInstance(arguments, workingDirectory))
            return true;
        // Nobody answered: the socket is stale (a crashed instance) or hung.
        QLocalServer::removeServer(m_socketPath);
        if (listen())
            return false;
    }
    return false;
}

void SingleInstance::accept()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        // Counts the sockets still parented to the server, including the one just taken, so with
        // 16 live connections the 17th is dropped.
        if (m_server->findChildren<QLocalSocket*>().size() > kMaximumConnections) {
            logLine(QStringLiteral("Single instance: too many connections; one dropped"));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto reader = std::make_shared<InstanceMessageReader>();
        // The timer is tied to the socket, so it never fires after the socket is gone. It aborts
        // the socket after 5 s whatever the state, and logs only when the message was still
        // incomplete.
        QTimer::singleShot(kConnectionLifetimeMilliseconds, socket, [socket, reader] {
            if (reader->state() == InstanceMessageReader::State::NeedMore)
                logLine(QStringLiteral("Single instance: a sender took too long; dropped"));
            socket->abort();
        });
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket, reader] {
            // Once the message is complete or invalid, later bytes are read and thrown away.
            if (reader->state() != InstanceMessageReader::State::NeedMore) {
                socket->readAll(); // past the message: ignored until the sender leaves
                return;
            }
            const InstanceMessageReader::State state = reader->append(socket->readAll());
            if (state == InstanceMessageReader::State::Invalid) {
                logLine(QStringLiteral("Single instance: message dropped: %1").arg(reader->reason()));
                socket->abort();
                return;
            }
            if (state != InstanceMessageReader::State::Complete)
                return;
            QString reason;
            const auto message = decodeInstanceMessage(reader->body(), &reason);
            if (!message) {
                logLine(QStringLiteral("Single instance: message dropped: %1").arg(reason));
                socket->abort();
                return;
            }
            // Acknowledges only a message that decoded, which is what forwardToRunningInstance
            // waits for.
            socket->putChar(kAcknowledgement);
            socket->flush();
            // Later, so that what the handler does (a dialog) never holds the sender.
            MainQueue::async([handler = m_handler, message = *message] { handler(message); });
        });
    }
}

} // namespace platform
