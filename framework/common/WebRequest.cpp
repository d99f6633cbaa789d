#include "framework/common/WebRequest.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <algorithm>

namespace {

qint64 urlErrorCode(QNetworkReply::NetworkError error, bool timedOut)
{
    if (timedOut)
        return URLErrorTimedOut;
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return URLErrorCannotConnectToHost;
    case QNetworkReply::HostNotFoundError:
        return URLErrorCannotFindHost;
    case QNetworkReply::TimeoutError:
        return URLErrorTimedOut;
    case QNetworkReply::RemoteHostClosedError:
        return URLErrorNetworkConnectionLost;
    case QNetworkReply::OperationCanceledError:
        return URLErrorCancelled;
    case QNetworkReply::SslHandshakeFailedError:
        return URLErrorSecureConnectionFailed;
    case QNetworkReply::ProtocolUnknownError:
        return URLErrorUnsupportedURL;
    default:
        return URLErrorUnknown;
    }
}

QNetworkRequest networkRequest(const URLRequest& request)
{
    QNetworkRequest result(request.url);
    for (const auto& [field, value] : request.headerFields)
        result.setRawHeader(field, value);
    result.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    result.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    result.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    return result;
}

URLResponse responseOf(QNetworkReply* reply)
{
    URLResponse response;
    response.url = reply->url();
    response.statusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    for (const auto& pair : reply->rawHeaderPairs())
        response.headerFields.append(pair);
    return response;
}

} // namespace

void URLRequest::setValueForHTTPHeaderField(const QByteArray& value, const QByteArray& field)
{
    for (auto& entry : headerFields) {
        if (entry.first.compare(field, Qt::CaseInsensitive) == 0) {
            entry.second = value;
            return;
        }
    }
    headerFields.append({field, value});
}

QByteArray URLResponse::valueForHTTPHeaderField(const QByteArray& field) const
{
    for (const auto& entry : headerFields) {
        if (entry.first.compare(field, Qt::CaseInsensitive) == 0)
            return entry.second;
    }
    return QByteArray();
}

std::optional<QByteArray> sendSynchronousRequest(const URLRequest& request, URLResponse* response,
                                                 platform::Error* error, bool /*indicateNetworkUse*/)
{
    // A manager of its own per call: nothing (cookies, cache, credentials) outlives the request.
    QNetworkAccessManager manager;
    QNetworkReply* reply = manager.sendCustomRequest(networkRequest(request), request.httpMethod, request.httpBody);

    QEventLoop loop;
    QTimer idleTimer;
    idleTimer.setSingleShot(true);
    idleTimer.setInterval(int(std::clamp(request.timeoutInterval, 0.001, 2.0e6) * 1000.0));
    bool timedOut = false;
    bool tooLong = false;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::downloadProgress, &idleTimer, qOverload<>(&QTimer::start));
    QObject::connect(reply, &QNetworkReply::uploadProgress, &idleTimer, qOverload<>(&QTimer::start));
    QObject::connect(&idleTimer, &QTimer::timeout, reply, [&timedOut, reply] {
        timedOut = true;
        reply->abort();
    });
    if (request.maximumBodyLength >= 0) {
        // The announced length or what arrived so far: stop before reading a body whole.
        const qint64 cap = request.maximumBodyLength;
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                         [&tooLong, reply, cap](qint64 received, qint64 total) {
                             if (received > cap || total > cap) {
                                 tooLong = true;
                                 reply->abort();
                             }
                         });
    }
    idleTimer.start();
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    idleTimer.stop();

    const URLResponse received = responseOf(reply);
    if (request.maximumBodyLength >= 0 && reply->bytesAvailable() > request.maximumBodyLength)
        tooLong = true;
    // An HTTP answer of any status is a response; only transport failures are errors.
    const bool failed =
        timedOut || tooLong || (reply->error() != QNetworkReply::NoError && received.statusCode == 0);
    std::optional<QByteArray> body;
    if (failed) {
        if (error && tooLong)
            *error = platform::Error(URLErrorDomain, URLErrorDataLengthExceedsMaximum,
                                     QStringLiteral("The response is longer than %1 bytes").arg(request.maximumBodyLength));
        else if (error)
            *error = platform::Error(URLErrorDomain, urlErrorCode(reply->error(), timedOut), reply->errorString());
    } else {
        body = reply->readAll();
        if (error)
            *error = platform::Error();
    }
    if (response)
        *response = received;
    delete reply;
    return body;
}
