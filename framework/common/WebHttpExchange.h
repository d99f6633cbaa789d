#pragma once

#include "framework/common/WebRequest.h"

#include <QObject>
#include <functional>
#include <memory>

class QTcpSocket;

// One HTTP/1.1 request and its response over a connection of its own (TLS for https), on the
// thread that made it. Bodies come with a length, chunked or up to the close, gzip or deflate
// coding undone when this side offered it. The bytes go from the socket straight into one
// buffer: a large body is read with a single copy.
class WebHttpExchange : public QObject {
public:
    struct Outcome {
        // A URLErrorCode; 0 once a whole HTTP response arrived (of any status).
        qint64 error = 0;
        QString errorDescription;
        int statusCode = 0;
        HTTPHeaderFields headerFields;
        QByteArray body;
    };
    using Finished = std::function<void(Outcome)>;

    // `maximumBodyLength` below 0: no cap.
    WebHttpExchange(const URLRequest& request, qint64 maximumBodyLength, QObject* parent);
    ~WebHttpExchange() override;

    // `finished` runs once, possibly before start returns; `progress` whenever bytes move.
    void start(Finished finished, std::function<void()> progress);
    // Ends the exchange at once with the error (nothing more is reported afterwards).
    void abort(qint64 error, const QString& description);

private:
    enum class Phase { Head, LengthBody, ChunkSize, ChunkData, ChunkDataEnd, Trailers, BodyToClose, Done };

    QByteArray requestBytes() const;
    void readArrived();
    bool parseHead();
    bool startBody();
    bool readBody();
    bool readChunked();
    bool takeBodyBytes(qint64 count);
    void connectionEnded();
    void socketFailed();
    void complete();
    void fail(qint64 error, const QString& description);
    void finish(Outcome outcome);

    URLRequest m_request;
    qint64 m_cap;
    QTcpSocket* m_socket = nullptr;
    Finished m_finished;
    std::function<void()> m_progress;
    Phase m_phase = Phase::Head;
    QByteArray m_pending;
    qint64 m_remaining = 0;
    bool m_offeredCoding = false;
    Outcome m_outcome;
};
