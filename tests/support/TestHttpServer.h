/*
 * Runs a loopback HTTP/1.1 server for tests on a thread of its own; the constructor starts the
 * thread and blocks until run() is listening and the port is known. Each connection's bytes gather
 * in a socket property until the head and the Content-Length body are complete. The request is
 * then logged and handed to the handler, whose HttpResponse decides whether, when and what is
 * written before the connection closes. HttpRoutes is one such handler, dispatching by method and
 * path. The request log and the open and high-water counters are shared between the server thread
 * and the test thread under one mutex.
 */
#pragma once

// A small HTTP/1.1 server on 127.0.0.1 (a free port) in a thread of its own, so that blocking
// calls can wait on the test's thread. Every request is answered by a handler (on the server's
// thread, directly or through HttpRoutes) and closes its connection. The server keeps a log of the requests and the high-water
// marks of concurrent requests and connections.

#include <QHostAddress>
#include <QMutex>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <functional>

namespace tarvik::test {

// One parsed request; header names and values are trimmed of surrounding spaces and kept in
// arrival order.
struct HttpRequest {
    QByteArray method;
    QByteArray target; // path with query
    QList<QPair<QByteArray, QByteArray>> headerFields;
    QByteArray body;

    // The target up to its first '?': "/a?b=1" gives "/a", and a target without '?' is returned
    // whole.
    QByteArray path() const { return target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?')); }
    // Returns the first field whose name matches ignoring case, or an empty array, so a missing
    // header and an empty one look the same.
    QByteArray header(const QByteArray& name) const
    {
        for (const auto& [field, value] : headerFields)
            if (field.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        return QByteArray();
    }
};

// Unless closeWithoutAnswer is set, answer() writes Content-Type, a Content-Length taken from body
// and Connection: close before headerFields.
struct HttpResponse {
    int status = 200;
    QByteArray contentType = "text/plain";
    QByteArray body;
    // Further header fields ("Location", "Set-Cookie", "WWW-Authenticate", ...).
    QList<QPair<QByteArray, QByteArray>> headerFields;
    // Milliseconds before the answer is written.
    int delayMs = 0;
    // Never answer (the client times out), or close the connection without an answer.
    bool noAnswer = false;
    bool closeWithoutAnswer = false;

    static HttpResponse text(QByteArray body, int status = 200)
    {
        HttpResponse response;
        response.status = status;
        response.body = std::move(body);
        return response;
    }
    static HttpResponse redirect(const QByteArray& location, int status = 302)
    {
        HttpResponse response = text(QByteArray(), status);
        response.headerFields.append({"Location", location});
        return response;
    }
    static HttpResponse basicChallenge(const QByteArray& realm = "test")
    {
        HttpResponse response = text("authorization required", 401);
        response.headerFields.append({"WWW-Authenticate", "Basic realm=\"" + realm + '"'});
        return response;
    }
    HttpResponse& withHeader(const QByteArray& field, const QByteArray& value)
    {
        headerFields.append({field, value});
        return *this;
    }
};

// Handlers by method and path (the target without its query); other requests get 404.
class HttpRoutes {
public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;

    // Routes are appended and lookup stops at the first match, so a later route for the same
    // method and path never runs.
    HttpRoutes& on(const QByteArray& method, const QByteArray& path, Handler handler)
    {
        m_routes.append({method, path, std::move(handler)});
        return *this;
    }
    HttpResponse operator()(const HttpRequest& request) const
    {
        for (const Route& route : m_routes)
            if (route.method == request.method && route.path == request.path())
                return route.handler(request);
        return HttpResponse::text("no route", 404);
    }

private:
    struct Route {
        QByteArray method;
        QByteArray path;
        Handler handler;
    };
    QList<Route> m_routes;
};

class TestHttpServer : public QThread {
public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;

    // The basic routes: "/slow" never answers, "/missing" is 404, "/echo" answers the method, the
    // X-Tag header and the body; anything else answers "hello body".
    static HttpResponse basicRoutes(const HttpRequest& request)
    {
        HttpResponse response;
        response.body = "hello body";
        if (request.path() == "/slow") {
            response.noAnswer = true;
        } else if (request.path() == "/missing") {
            response.status = 404;
            response.body = "nothing here";
        } else if (request.path() == "/echo") {
            // The parts are joined by single spaces: a POST with X-Tag t and body b gives "POST t
            // b", and a missing header leaves two spaces in a row.
            response.body = request.method + ' ' + request.header("X-Tag") + ' ' + request.body;
        }
        return response;
    }

    // start() runs run() on the new thread; acquiring m_ready waits until run() has stored the
    // port, so port() and url() are valid once the constructor returns.
    explicit TestHttpServer(Handler handler = basicRoutes) : m_handler(std::move(handler))
    {
        start();
        m_ready.acquire();
    }
    ~TestHttpServer() override
    {
        quit();
        wait();
    }

    quint16 port() const { return m_port; }
    QUrl url(const QString& path) const { return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path)); }
    QString baseURL() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

    QList<HttpRequest> requests() const
    {
        QMutexLocker lock(&m_mutex);
        return m_requests;
    }
    // Counts the logged requests whose target, query included, begins with pathPrefix; the default
    // empty prefix counts them all.
    int requestCount(const QByteArray& pathPrefix = QByteArray()) const
    {
        QMutexLocker lock(&m_mutex);
        return int(std::count_if(m_requests.begin(), m_requests.end(),
                                 [&](const HttpRequest& r) { return r.target.startsWith(pathPrefix); }));
    }
    // Resets the log and both high-water marks, but not the current counts, so requests still in
    // progress go on being tracked.
    void clearLog()
    {
        QMutexLocker lock(&m_mutex);
        m_requests.clear();
        m_maxRequests = m_maxConnections = 0;
    }
    int maxConcurrentRequests() const
    {
        QMutexLocker lock(&m_mutex);
        return m_maxRequests;
    }
    // Connections the clients have not closed yet.
    int openConnections() const
    {
        QMutexLocker lock(&m_mutex);
        return m_connections;
    }
    int maxConcurrentConnections() const
    {
        QMutexLocker lock(&m_mutex);
        return m_maxConnections;
    }

protected:
    void run() override
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        m_port = server.serverPort();
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                {
                    QMutexLocker lock(&m_mutex);
                    // The count is incremented before the high-water mark is taken: a second
                    // simultaneous connection makes both 2.
                    m_maxConnections = std::max(m_maxConnections, ++m_connections);
                }
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { receive(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                    {
                        QMutexLocker lock(&m_mutex);
                        --m_connections;
                        // A socket still marked open holds a request that was never answered
                        // (noAnswer, or a delay not yet run out), so its open request is released
                        // here instead of in answer().
                        if (socket->property("open").toBool())
                            --m_openRequests;
                    }
                    // deleteLater, because the socket is still emitting disconnected and must not
                    // be freed inside its own signal.
                    socket->deleteLater();
                });
            }
        });
        m_ready.release();
        exec();
    }

private:
    void receive(QTcpSocket* socket)
    {
        // Data can arrive over several readyRead calls; the bytes so far live in the socket's
        // "request" property until head and body are whole.
        QByteArray data = socket->property("request").toByteArray() + socket->readAll();
        socket->setProperty("request", data);
        const qsizetype headerEnd = data.indexOf("\r\n\r\n");
        // Nothing is parsed before the blank line that ends the head, and once a request on this
        // socket is open or answered, further bytes are kept but never handled, so each connection
        // serves one request.
        if (headerEnd < 0 || socket->property("open").toBool() || socket->property("answered").toBool())
            return;
        HttpRequest request;
        const QList<QByteArray> lines = data.left(headerEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.target = requestLine.value(1);
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0) {
                request.headerFields.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
                if (request.headerFields.last().first.compare("Content-Length", Qt::CaseInsensitive) == 0)
                    length = request.headerFields.last().second.toLongLong();
            }
        }
        // Waits for the whole body: with the head ending at offset 100 and Content-Length 10, at
        // least 114 bytes must have arrived.
        if (data.size() < headerEnd + 4 + length)
            return;
        request.body = data.mid(headerEnd + 4, length);
        socket->setProperty("open", true);
        {
            QMutexLocker lock(&m_mutex);
            m_requests.append(request);
            m_maxRequests = std::max(m_maxRequests, ++m_openRequests);
        }
        const HttpResponse response = m_handler(request);
        if (response.noAnswer)
            return;
        // The timer's context is the socket: a delay of 0 still answers on a later pass of the
        // event loop, and if the socket is deleted first the answer never runs.
        QTimer::singleShot(response.delayMs, socket, [this, socket, response] { answer(socket, response); });
    }

    void answer(QTcpSocket* socket, const HttpResponse& response)
    {
        {
            QMutexLocker lock(&m_mutex);
            --m_openRequests;
        }
        socket->setProperty("open", false);
        socket->setProperty("answered", true);
        if (!response.closeWithoutAnswer) {
            QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " Status\r\nContent-Type: "
                + response.contentType + "\r\nContent-Length: " + QByteArray::number(response.body.size())
                + "\r\nConnection: close\r\n";
            for (const auto& [field, value] : response.headerFields)
                head += field + ": " + value + "\r\n";
            socket->write(head + "\r\n");
            socket->write(response.body);
        }
        socket->disconnectFromHost();
    }

    Handler m_handler;
    QSemaphore m_ready;
    quint16 m_port = 0;
    // mutable so that the const readers can lock it; it guards m_requests and the four counters.
    mutable QMutex m_mutex;
    QList<HttpRequest> m_requests;
    int m_openRequests = 0, m_maxRequests = 0, m_connections = 0, m_maxConnections = 0;
};

} // namespace tarvik::test
