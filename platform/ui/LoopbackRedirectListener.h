#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace platform {

// The request line of one browser request to the listener; nothing else of it is kept.
struct LoopbackRequest {
    QByteArray method;
    QByteArray target; // path and query, as sent
    QByteArray path() const;
    bool hasQuery() const { return target.contains('?'); }
};

// Reads the head of a request: no value while it is incomplete (`malformed` stays false),
// no value with `malformed` set when it can never become a valid GET-style request (too
// long, not HTTP/1.x, a target that is not an absolute path or holds control characters).
std::optional<LoopbackRequest> parseLoopbackRequest(const QByteArray& data, bool* malformed);

// Receives the browser's redirect at the end of a login: a small HTTP server on 127.0.0.1
// that answers the callback path with a fixed page and hands the address it was called with
// to the handler (once). The callback path without a query gets a page whose script asks
// again with the fragment as the query, so that fragment answers arrive too. Other paths get
// 404; malformed or oversized requests are dropped. Main thread only.
class LoopbackRedirectListener {
public:
    struct Pages {
        QByteArray done;       // HTML shown once the callback arrived
        QByteArray forwarding; // HTML shown while the script asks again (the script is added)
    };
    using Handler = std::function<void(const QString& callbackURL)>;

    LoopbackRedirectListener();
    ~LoopbackRedirectListener();
    LoopbackRedirectListener(const LoopbackRedirectListener&) = delete;
    LoopbackRedirectListener& operator=(const LoopbackRedirectListener&) = delete;

    // Listens at `port` (0: any free port) for `callbackPath` ("/strava/callback"); false when
    // the port cannot be had (logged).
    bool start(quint16 port, const QByteArray& callbackPath, Pages pages, Handler handler);
    void stop();
    bool isListening() const;
    quint16 port() const;
    // "http://127.0.0.1:PORT"
    QString baseURL() const;
    QString callbackURL() const { return baseURL() + QString::fromLatin1(m_callbackPath); }

    static constexpr int kMaximumRequestBytes = 8192;
    static constexpr int kConnectionTimeoutMilliseconds = 5000;

private:
    void accept();
    void receive(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const LoopbackRequest& request);

    std::unique_ptr<QTcpServer> m_server;
    QByteArray m_callbackPath;
    Pages m_pages;
    Handler m_handler;
    bool m_delivered = false;
};

} // namespace platform
