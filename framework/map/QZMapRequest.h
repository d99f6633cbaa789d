#pragma once

#include "framework/common/WebRequest.h"
#include "framework/map/QZMapTileLoadingSettings.h"

#include <memory>
#include <optional>

// One GET of the map's tile loading: the identifying User-Agent, a cap on the body, and one of
// the host's two connection slots while it runs.
namespace QZMapRequest {

inline constexpr double kDefaultTimeout = 15.0;

// "Tarvik/" and the application version, unless the preferences name their own.
QByteArray userAgent(const QZMapTileLoadingSettings& settings);
// This build's version, as servers are told it.
QString programVersion();

struct Result {
    std::optional<QByteArray> body;
    URLResponse response;
    platform::Error error;
    // A body arrived with a status below 400 and no transport error.
    bool succeeded() const { return body && response.statusCode > 0 && response.statusCode < 400 && error.domain().isEmpty(); }
};

// The policy value is kept for callers: requests never use a shared HTTP cache. A fired
// cancellation ends the wait for a host slot and the transfer (URLErrorCancelled).
Result get(const QUrl& url, const QZMapTileLoadingSettings& settings, qint64 maximumBodyLength, double timeout,
           const std::shared_ptr<URLRequestCancellation>& cancellation = nullptr);

} // namespace QZMapRequest
