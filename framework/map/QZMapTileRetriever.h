#pragma once

#include "framework/map/QZMapTile.h"
#include "framework/map/QZMapTileDiskCache.h"
#include "framework/map/QZMapTileLoadingSettings.h"
#include "framework/map/QZMapURLService.h"
#include "platform/core/Error.h"

#include <atomic>
#include <memory>
#include <optional>

class QZMapPreferences;

// What one retrieval hands back to the main thread.
struct QZMapTileLoadResult {
    QZMapTileRef tile;
    QByteArray imageData;
    // Decoded on the retrieval thread; null when the retrieval failed.
    platform::Image image;
    std::optional<platform::Error> cacheError;
    std::optional<platform::Error> loadError;
    // A request went to the tile server (and a failure counts against the tile).
    bool askedServer = false;
    bool succeeded() const { return !image.isNull(); }
};

// The background half of a tile cache: reads the disk cache, asks the tile server, saves what it
// got. Shared by the cache and its running operations, so that it outlives neither.
class QZMapTileRetriever {
public:
    QZMapTileRetriever(std::shared_ptr<QZMapPreferences> preferences, QZMapProviderRef provider, double tileResolution);

    QZMapURLService& urlService() { return m_urlService; }
    const QZMapTileDiskCache& diskCache() const { return m_diskCache; }
    void setRequestTimeout(double seconds) { m_urlService.setRequestTimeout(seconds); }

    QZMapTileLoadResult retrieveTile(const QZMapTileRef& tile);
    // Ends running requests and host-slot waits at once; later retrievals send nothing.
    void cancelRequests() { m_urlService.cancellation()->cancel(); }
    // The most retrievals that ran at once so far.
    int retrievalHighWaterMark() const { return m_highWaterMark.load(); }

private:
    QZMapTileLoadResult retrieve(const QZMapTileRef& tile);
    // An expired disk copy, when the server gave no tile (offline, refused, no source).
    void useStaleCopy(const QZMapTileRef& tile, QZMapTileLoadResult& result) const;
    std::optional<QByteArray> loadTileFromServer(const QZMapTileRef& tile, const QZMapTileLoadingSettings& settings,
                                                 QZMapTileLoadResult& result);

    std::shared_ptr<QZMapPreferences> m_preferences;
    QZMapProviderRef m_provider;
    QZMapURLService m_urlService;
    QZMapTileDiskCache m_diskCache;
    std::atomic<int> m_running{0};
    std::atomic<int> m_highWaterMark{0};
};
