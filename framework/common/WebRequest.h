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
    URLErrorHTTPTooManyRedirects = -1007,
    URLErrorDataLengthExceedsMaximum = -1103,
    URLErrorAppTransportSecurityRequiresSecureConnection = -1022,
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
    // Send and keep cookies through the process-wide store; otherwise a request keeps none.
    bool usesSharedCookieStore = false;
    // Only https (or plain http to a loopback host) may be fetched, redirects included.
    bool requiresSecureConnection = false;
    // Answers one HTTP Basic challenge, only from the request's own origin over https (or a
    // loopback host) and never after a redirect.
    std::optional<QPair<QString, QString>> basicChallengeCredentials;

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

// Sends the request and blocks the calling thread until it ends. The transfer runs on the
// network thread; the caller waits in a nested event loop that keeps delivering events other
// than user input. Each call uses a fresh session without cache or stored credentials.
// Redirects are followed (never from https to http; "Authorization" stays with its origin).
// Returns the body (also for HTTP error statuses), or no value with `error` set when the
// transfer failed. `indicateNetworkUse` has no effect.
std::optional<QByteArray> sendSynchronousRequest(const URLRequest& request, URLResponse* response,
                                                 platform::Error* error, bool indicateNetworkUse = false);

// True for "localhost" and loopback addresses.
bool isLoopbackHost(const QString& host);
// https, or http to a loopback host.
bool isSecureOrLoopbackURL(const QUrl& url);

// The body as text in the charset the response's "Content-Type" names (any IANA name the
// platform or ICU knows), else UTF-8; no value when the bytes do not decode.
std::optional<QString> decodedResponseText(const QByteArray& body, const URLResponse& response);
