#pragma once

#include "platform/core/Error.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>
#include <optional>

// Transport failures of web requests; HTTP status codes are not errors.
inline const QString URLErrorDomain = QStringLiteral("URLErrorDomain");

enum URLErrorCode : qint64 {
    URLErrorUnknown = -1,
    URLErrorCancelled = -999,
    URLErrorBadURL = -1000,
    URLErrorTimedOut = -1001,
    URLErrorUnsupportedURL = -1002,
    URLErrorCannotFindHost = -1003,
    URLErrorCannotConnectToHost = -1004,
    URLErrorNetworkConnectionLost = -1005,
    URLErrorDataLengthExceedsMaximum = -1103,
    URLErrorSecureConnectionFailed = -1200,
};

using HTTPHeaderFields = QList<QPair<QByteArray, QByteArray>>;

struct URLRequest {
    QUrl url;
    QByteArray httpMethod = "GET";
    HTTPHeaderFields headerFields;
    QByteArray httpBody;
    // Seconds without any data moving after which the transfer fails as timed out.
    double timeoutInterval = 60.0;
    // Bodies longer than this many bytes fail the transfer (as too long); negative: no cap.
    qint64 maximumBodyLength = -1;

    URLRequest() = default;
    explicit URLRequest(QUrl requestUrl) : url(std::move(requestUrl)) {}
    void setValueForHTTPHeaderField(const QByteArray& value, const QByteArray& field);
};

struct URLResponse {
    QUrl url;
    int statusCode = 0; // 0 when no HTTP response arrived
    HTTPHeaderFields headerFields;
    // Case-insensitive; empty when absent.
    QByteArray valueForHTTPHeaderField(const QByteArray& field) const;
};

// Sends the request and blocks the calling thread until it ends. Each call uses a
// fresh session that keeps no cookies, caches or credentials. Returns the body (also
// for HTTP error statuses), or no value with `error` set when the transfer failed.
// `indicateNetworkUse` has no effect. Meant for background work and short requests;
// on the main thread, events other than user input keep being delivered while it waits.
std::optional<QByteArray> sendSynchronousRequest(const URLRequest& request, URLResponse* response,
                                                 platform::Error* error, bool indicateNetworkUse = false);
