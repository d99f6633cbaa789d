/*
 * A small one-shot HTTP listener on loopback for a login redirect. start opens a QTcpServer,
 * accept wires up each connection, receive accumulates the request head in a socket property until
 * parseLoopbackRequest gives a verdict, and answer writes a single response, disconnects, and
 * passes the callback URL to the handler at most once per start. Sockets are children of the
 * server, so stop and the destructor end all connections with it.
 */
#include "platform/ui/LoopbackRedirectListener.h"

#include "platform/core/Log.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

// Asks again with the fragment as the query; an empty fragment asks with an empty query.
const QByteArray forwardingScript =
    "<script>location.replace(location.pathname + '?' + location.hash.substring(1));</script>";

QByteArray httpAnswer(int status, const QByteArray& reason, const QByteArray& body)
{
    // Content-Length comes from the body, and Connection: close matches the disconnect after every
    // answer.
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason
        + "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " + QByteArray::number(body.size())
        + "\r\nCache-Control: no-store\r\nReferrer-Policy: no-referrer\r\nConnection: close\r\n\r\n" + body;
}

bool isTargetByte(char c)
{
    // Printable ASCII without the space, which would split the request line, and without control
    // characters.
    return c > 0x20 && c < 0x7f;
}

} // namespace

namespace platform {

QByteArray LoopbackRequest::path() const
{
    const qsizetype query = target.indexOf('?');
    // "/cb?code=x" gives "/cb".
    return query < 0 ? target : target.left(query);
}

std::optional<LoopbackRequest> parseLoopbackRequest(const QByteArray& data, bool* malformed)
{
    *malformed = false;
    const qsizetype headEnd = data.indexOf("\r\n\r\n");
    // Without the blank line the head is incomplete, unless it is already past the limit: 8193
    // bytes with no terminator are malformed.
    if (headEnd < 0) {
        *malformed = data.size() > LoopbackRedirectListener::kMaximumRequestBytes;
        return std::nullopt;
    }
    // The head, with its terminator, must fit within kMaximumRequestBytes.
    if (headEnd + 4 > LoopbackRedirectListener::kMaximumRequestBytes) {
        *malformed = true;
        return std::nullopt;
    }
    // A "\r\n" is sure to exist here, because the head's end was found.
    const QByteArray requestLine = data.left(data.indexOf("\r\n"));
    const QList<QByteArray> parts = requestLine.split(' ');
    // The method is uppercase letters only, and the target must be an absolute path.
    const bool valid = parts.size() == 3 && !parts[0].isEmpty() && parts[1].startsWith('/')
        && (parts[2] == "HTTP/1.1" || parts[2] == "HTTP/1.0")
        && std::all_of(parts[0].begin(), parts[0].end(), [](char c) { return c >= 'A' && c <= 'Z'; })
        && std::all_of(parts[1].begin(), parts[1].end(), isTargetByte);
    if (!valid) {
        *malformed = true;
        return std::nullopt;
    }
    return LoopbackRequest{parts[0], parts[1]};
}

LoopbackRedirectListener::LoopbackRedirectListener() = default;

LoopbackRedirectListener::~LoopbackRedirectListener()
{
    stop();
}

bool LoopbackRedirectListener::start(quint16 port, const QByteArray& callbackPath, Pages pages, Handler handler)
{
    // Starting again first drops any previous server and its connections.
    stop();
    m_server = std::make_unique<QTcpServer>();
    if (!m_server->listen(QHostAddress::LocalHost, port)) {
        logLine(QStringLiteral("Login listener: cannot listen on 127.0.0.1:%1: %2").arg(port).arg(m_server->errorString()));
        // After a failed listen no server is kept, so isListening is false and port gives 0.
        m_server.reset();
        return false;
    }
    m_callbackPath = callbackPath;
    m_pages = std::move(pages);
    m_handler = std::move(handler);
    // Reset on each start so that each start delivers once.
    m_delivered = false;
    // With the server as context, the connection ends when the server is destroyed.
    QObject::connect(m_server.get(), &QTcpServer::newConnection, m_server.get(), [this] { accept(); });
    return true;
}

void LoopbackRedirectListener::stop()
{
    if (!m_server)
        return;
    m_server->close();
    // Open connections are the server's children and go with it.
    m_server.reset();
    // A delivery queued in answer uses the server as context, so resetting it above also drops a
    // callback not yet delivered.
    m_handler = nullptr;
}

bool LoopbackRedirectListener::isListening() const
{
    return m_server && m_server->isListening();
}

quint16 LoopbackRedirectListener::port() const
{
    return m_server ? m_server->serverPort() : 0;
}

QString LoopbackRedirectListener::baseURL() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

void LoopbackRedirectListener::accept()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        // Parenting to the server ties the socket's lifetime to it.
        socket->setParent(m_server.get());
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { receive(socket); });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Every connection is aborted after the timeout; the socket as context drops the timer if
        // the socket goes first.
        QTimer::singleShot(kConnectionTimeoutMilliseconds, socket, [socket] { socket->abort(); });
    }
}

void LoopbackRedirectListener::receive(QTcpSocket* socket)
{
    // After the answer, later bytes are read and discarded so that they do not pile up.
    if (socket->property("answered").toBool()) {
        socket->readAll();
        return;
    }
    // Reads only up to kMaximumRequestBytes + 4 in total: with 8000 bytes held, at most 196 more.
    // A head that long without a terminator is then reported as malformed.
    const QByteArray data = socket->property("head").toByteArray()
        + socket->read(kMaximumRequestBytes + 4 - socket->property("head").toByteArray().size());
    socket->setProperty("head", data);
    bool malformed = false;
    const std::optional<LoopbackRequest> request = parseLoopbackRequest(data, &malformed);
    if (malformed) {
        socket->abort();
        return;
    }
    // No request and not malformed means the head is incomplete, so more data is awaited.
    if (request)
        answer(socket, *request);
}

void LoopbackRedirectListener::answer(QTcpSocket* socket, const LoopbackRequest& request)
{
    socket->setProperty("answered", true);
    // Only a GET whose path, without the query, equals the callback path counts.
    const bool isCallback = request.method == "GET" && request.path() == m_callbackPath;
    if (!isCallback)
        socket->write(httpAnswer(404, "Not Found", "<!DOCTYPE html><title>404</title>"));
    else if (!request.hasQuery())
        socket->write(httpAnswer(200, "OK", m_pages.forwarding + forwardingScript));
    else
        socket->write(httpAnswer(200, "OK", m_pages.done));
    socket->disconnectFromHost();
    // Delivery needs a callback with a query, no earlier delivery, and a handler.
    if (!isCallback || !request.hasQuery() || m_delivered || !m_handler)
        return;
    m_delivered = true;
    // Outside the socket's signal: the handler may block while it exchanges the code.
    const QString callback = baseURL() + QString::fromLatin1(request.target);
    // The handler is copied into the lambda, so it is still there when the queued call runs.
    QTimer::singleShot(0, m_server.get(), [handler = m_handler, callback] { handler(callback); });
}

} // namespace platform
