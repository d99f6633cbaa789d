/*
 * Sends one synchronous GET carrying a timeout, a body-size cap, an optional cancellation and a
 * User-Agent header. The send runs while a QZMapHostSlot for the URL's host is held.
 */
#include "framework/map/QZMapRequest.h"

#include "framework/map/QZMapHostLimiter.h"

namespace QZMapRequest {

QByteArray userAgent(const QZMapTileLoadingSettings& settings)
{
    // A User-Agent set in the preferences takes precedence over the built-in one.
    if (!settings.userAgent.isEmpty())
        return settings.userAgent.toUtf8();
    return QByteArrayLiteral("Tarvik/" TARVIK_VERSION);
}

QString programVersion()
{
    return QStringLiteral(TARVIK_VERSION);
}

Result get(const QUrl& url, const QZMapTileLoadingSettings& settings, qint64 maximumBodyLength, double timeout,
           const std::shared_ptr<URLRequestCancellation>& cancellation)
{
    URLRequest request(url);
    request.timeoutInterval = timeout;
    request.maximumBodyLength = maximumBodyLength;
    request.cancellation = cancellation;
    request.setValueForHTTPHeaderField(userAgent(settings), "User-Agent");
    Result result;
    const QZMapHostSlot slot(url.host(), cancellation);
    // When no slot is obtained, the result carries a cancellation error, no body and an empty
    // response.
    if (!slot.acquired()) {
        result.error = platform::Error(URLErrorDomain, URLErrorCancelled, QStringLiteral("The request was cancelled"));
        return result;
    }
    result.body = sendSynchronousRequest(request, &result.response, &result.error, true);
    return result;
}

} // namespace QZMapRequest
