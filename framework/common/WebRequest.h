#pragma once

#include "framework/common/URLRequestCancellation.h"
#include "platform/core/Error.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QUrl>
#include <functional>
#include <memory>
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
    URLErrorBadServerResponse = -1011,
    URLErrorCannotParseResponse = -1017,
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
    // When it is cancelled the request fails with URLErrorCancelled and its transfer ends.
    std::shared_ptr<URLRequestCancellation> cancellation;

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

// Runs on the main thread when an asynchronous request ends: the body (also for HTTP error
// statuses) or no value with the transport error.
using AsynchronousCompletion
    = std::function<void(const std::optional<QByteArray>& body, const URLResponse& response, const platform::Error& error)>;
// Starts the request on the network thread and returns at once; the completion runs on the
// main thread, one at a time. Requests may overlap.
void sendAsynchronousRequest(const URLRequest& request, AsynchronousCompletion completion);

// An asynchronous JSON client below one base URL. Requests use the shared cookie store, may
// only go over https (or to a loopback host) and fail beyond the body cap. An HTTP error
// status or a body that is not JSON fails too.
class WebJSONSession {
public:
    using Success = std::function<void(const QJsonValue& answer)>;
    using Failure = std::function<void(const platform::Error& error, const URLResponse& response)>;

    explicit WebJSONSession(QUrl baseURL, qint64 maximumBodyLength = -1)
        : m_baseURL(std::move(baseURL)), m_maximumBodyLength(maximumBodyLength)
    {
    }
    const QUrl& baseURL() const { return m_baseURL; }
    // The URL of a path (with its query) relative to the base URL.
    QUrl urlForPath(const QString& relativePath) const;
    // Returns at once; one of the handlers runs later on the main thread.
    void GET(const QString& relativePath, Success success, Failure failure) const;

private:
    QUrl m_baseURL;
    qint64 m_maximumBodyLength;
};

// Fetches the URL past every cache (60 s without data times it out). The completion runs on
// the main thread with the HTTP status (-1 when the response is not HTTP), the body and the
// transport error, if any.
using FetchCompletion = std::function<void(int statusCode, const QByteArray& data, const platform::Error& error)>;
void fetchIgnoringCaches(const QUrl& url, FetchCompletion completion, qint64 maximumBodyLength = -1);

// True for "localhost" and loopback addresses.
bool isLoopbackHost(const QString& host);
// https, or http to a loopback host.
bool isSecureOrLoopbackURL(const QUrl& url);

// The body as text in the charset the response's "Content-Type" names (any IANA name the
// platform or ICU knows), else UTF-8; no value when the bytes do not decode.
std::optional<QString> decodedResponseText(const QByteArray& body, const URLResponse& response);
