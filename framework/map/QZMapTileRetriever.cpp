/*
 * Fetches one tile for the tile cache on a background thread. It tries the disk cache first, then
 * the tile server, and falls back to an expired disk copy; fresh server bytes are decoded and
 * saved back to disk. retrieveTile wraps retrieve with a running counter that records the most
 * retrievals seen at once. Each retrieval takes one copy of the loading settings at the start and
 * uses it for every step. Failures are reported in the result, not thrown: cacheError for the
 * disk, loadError for the server, and askedServer tells whether a request went out.
 */
#include "framework/map/QZMapTileRetriever.h"

#include "framework/map/QZMapLog.h"
#include "framework/map/QZMapPreferences.h"
#include "framework/map/QZMapRequest.h"
#include "framework/map/QZMapTileImage.h"

QZMapTileRetriever::QZMapTileRetriever(std::shared_ptr<QZMapPreferences> preferences, QZMapProviderRef provider,
                                       double tileResolution)
    : m_preferences(preferences), m_provider(provider), m_urlService(preferences, provider, tileResolution),
      m_diskCache(provider, QZMapTileDiskCache::baseCachePathFor(*provider, tileResolution,
                                                                 preferences->fixedAppBundleId()))
{
}

QZMapTileLoadResult QZMapTileRetriever::retrieveTile(const QZMapTileRef& tile)
{
    // The high-water mark is raised without a lock: on failure compare_exchange_weak reloads
    // `mark`, and the loop ends once the mark is at least `running` or the swap succeeds. Take two
    // threads that read mark 3 while running 4 and 5. If the 5 swaps first, the 4 then sees 5 and
    // stops; if the 4 swaps first, the 5 retries against 4 and swaps.
    const int running = ++m_running;
    for (int mark = m_highWaterMark.load(); running > mark && !m_highWaterMark.compare_exchange_weak(mark, running);) {
    }
    QZMapTileLoadResult result = retrieve(tile);
    --m_running;
    return result;
}

QZMapTileLoadResult QZMapTileRetriever::retrieve(const QZMapTileRef& tile)
{
    const QZMapTileLoadingSettings settings = m_preferences->tileLoadingSettings();
    QZMapTileLoadResult result;
    result.tile = tile;
    if (!settings.diskCacheDisabled) {
        platform::Error cacheError;
        // A cached copy that decodes ends the retrieval here. One that does not decode falls
        // through to the server. A miss whose error has an empty domain is a plain miss and is not
        // recorded as a cache error.
        if (std::optional<QByteArray> bytes = m_diskCache.load(tile->z(), tile->x(), tile->y(), &cacheError)) {
            result.image = QZMapTileImage::decode(*bytes);
            if (!result.image.isNull()) {
                result.imageData = std::move(*bytes);
                return result;
            }
        } else if (!cacheError.domain().isEmpty()) {
            result.cacheError = cacheError;
        }
    }

    // The URL is built from the template only when the tile has none yet, and it is kept on the
    // tile for later attempts.
    if (tile->URLString().isEmpty())
        tile->setURLString(m_urlService.replaceTileVariablesInURLString(tile->z(), tile->x(), tile->y()));
    const std::optional<QByteArray> bytes = loadTileFromServer(tile, settings, result);
    // Without server bytes, loadError stays as set, if it was set. With the disk cache enabled, an
    // expired copy may still supply the image.
    if (!bytes) {
        if (!settings.diskCacheDisabled)
            useStaleCopy(tile, result);
        return result;
    }
    result.image = QZMapTileImage::decode(*bytes);
    // Bytes that do not decode are reported with code 2 and are neither saved nor handed back.
    if (result.image.isNull()) {
        result.loadError = platform::Error(QStringLiteral("QZMapTileCacheErrorDomain"), 2,
                                           QStringLiteral("The server sent no PNG or JPEG tile of at most 1024 × 1024 pixels"));
        return result;
    }
    // An empty base path means there is no cache directory. A failed save is only logged, and the
    // tile is still returned.
    if (!settings.diskCacheDisabled && !m_diskCache.baseCachePath().isEmpty()) {
        platform::Error saveError;
        if (!m_diskCache.save(tile->z(), tile->x(), tile->y(), *bytes, &saveError))
            QZMapLog::line(QStringLiteral("Failed to save tile to cache: %1\nError: %2")
                               .arg(QZMapLog::redactedURL(tile->URLString()), saveError.localizedDescription()));
    }
    // `bytes` is const here, so the data is copied instead of moved as on the disk paths.
    result.imageData = *bytes;
    return result;
}

void QZMapTileRetriever::useStaleCopy(const QZMapTileRef& tile, QZMapTileLoadResult& result) const
{
    std::optional<QByteArray> bytes = m_diskCache.loadStale(tile->z(), tile->x(), tile->y());
    if (!bytes)
        return;
    result.image = QZMapTileImage::decode(*bytes);
    // A stale copy that does not decode leaves the result failed.
    if (!result.image.isNull())
        result.imageData = std::move(*bytes);
}

std::optional<QByteArray> QZMapTileRetriever::loadTileFromServer(const QZMapTileRef& tile,
                                                                 const QZMapTileLoadingSettings& settings,
                                                                 QZMapTileLoadResult& result)
{
    const QString urlString = tile->URLString();
    if (urlString.isEmpty())
        return std::nullopt;
    const QUrl url(urlString);
    // Checked again here: templates may also come from a local answer.
    const QString scheme = url.scheme().toLower();
    // Anything other than an http or https URL with a host ends the load without a request and
    // without setting loadError.
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return std::nullopt;
    // When logTileServerAccess answers false, nothing is sent and askedServer stays false, so the
    // tile is not charged with a failure.
    if (!m_urlService.logTileServerAccess())
        return std::nullopt;
    // Set before the request, so a request that then fails still counts against the tile.
    result.askedServer = true;
    const QZMapRequest::Result answer =
        QZMapRequest::get(url, settings, QZMapTileImage::kMaximumTileBytes, m_urlService.requestTimeout(),
                          m_urlService.cancellation());
    if (!answer.succeeded()) {
        // An empty error domain means the transport worked but the status did not. The status
        // becomes the error code: a 404 answer gives code 404 with the text "HTTP status 404".
        result.loadError = answer.error.domain().isEmpty()
                               ? platform::Error(QStringLiteral("QZMapTileCacheErrorDomain"), answer.response.statusCode,
                                                 QStringLiteral("HTTP status %1").arg(answer.response.statusCode))
                               : answer.error;
        return std::nullopt;
    }
    return answer.body;
}
