#pragma once

#include "framework/map/QZMapLandSeaAtlas.h"
#include "framework/map/QZMapObject.h"
#include "framework/map/QZMapProvider.h"
#include "framework/map/QZMapTile.h"
#include "framework/map/QZMapTileRetriever.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <memory>

namespace platform {
class OperationQueue;
}

// The tiles of one provider: an index of every tile made, a waiting list, and retrievals on the
// "QZMapTileCache Operation Queue" (at most four at once) that read the disk cache or ask the tile
// server. Results come back to the main thread (finish, then content); tiles without content show
// placeholders cut from loaded tiles of the neighbouring levels. Index, waiting list and tile
// states belong to the main thread (the calling thread in synchronous mode). Made with
// std::make_shared: deliveries find it through a weak reference.
class QZMapTileCache : public QZMapObject, public std::enable_shared_from_this<QZMapTileCache> {
public:
    static constexpr int kMaximumConcurrentRetrievals = 4;
    // Beyond this many tiles in the index, tiles no view uses are let go (they come back from disk).
    static constexpr qsizetype kPruneThreshold = 4096;
    // A tile the server failed waits this long before it is asked for again, doubling each time.
    static constexpr double kFirstRetryDelay = 30.0;
    static constexpr double kMaximumRetryDelay = 600.0;

    QZMapTileCache(std::shared_ptr<QZMapPreferences> preferences, QZMapProviderRef provider);
    ~QZMapTileCache() override;

    const QZMapProviderRef& mapProvider() const { return m_mapProvider; }
    // 2 on a high-resolution main screen for a provider with retina tiles, else 1.
    double tileResolution() const { return m_tileResolution; }
    static int screenTileSize() { return 256; }
    static int minZoom() { return 0; }
    static int maxZoom() { return 19; }
    QString baseCachePath() const { return m_retriever->diskCache().baseCachePath(); }
    QZMapURLService& urlService() { return m_retriever->urlService(); }
    // Seconds of silence after which a request fails; 15 unless tests shorten it.
    void setRequestTimeout(double seconds) { m_retriever->setRequestTimeout(seconds); }

    // The most retrievals that ran at once so far.
    int retrievalHighWaterMark() const { return m_retriever->retrievalHighWaterMark(); }

    QZMapTileRef tileForZoom(qint64 z, qint64 x, qint64 y) const;
    // The existing tile, or a new one added to the index.
    QZMapTileRef tileWithZoom(qint64 z, qint64 x, qint64 y);
    void removeTileAtZoom(qint64 z, qint64 x, qint64 y);
    void removeTile(const QZMapTileRef& tile);
    // Drops every tile no view uses (and none waits for); answers how many.
    qsizetype removeUnusedTiles();
    const QList<QZMapTileRef>& tileList() const { return m_tileList; }
    const QList<QZMapTileRef>& loadingQueue() const { return m_loadingQueue; }
    bool tileRetrievalInProgress() const { return m_tileRetrievalInProgress; }

    // The entry point for every tile of the visible range.
    void loadTileForZoom(qint64 z, qint64 x, qint64 y, bool priority);
    void loadTile(const QZMapTileRef& tile, bool priority);
    void loadNextTiles();
    void setImagePlaceholderForTile(const QZMapTile& tile);
    void setTilePlaceholderMode(quint64 mode);
    // Where tiles without any picture get their land-and-sea placeholder; null for none.
    void setLandSeaAtlas(std::shared_ptr<QZMapLandSeaAtlas> atlas) { m_landSeaAtlas = std::move(atlas); }

private:
    struct TileKey {
        qint64 z, x, y;
        bool operator==(const TileKey&) const = default;
    };
    friend size_t qHash(const TileKey& key, size_t seed) { return qHashMulti(seed, key.z, key.x, key.y); }

    void addTileToLoadingQueue(const QZMapTileRef& tile, bool priority);
    void startTileRetrieval(const QZMapTileRef& tile);
    void deliver(QZMapTileLoadResult result);
    void tileLoadFinished(const QZMapTileRef& tile);
    void tileRetrievalSucceeded(const QZMapTileLoadResult& result);
    void tileRetrievalFailed(const QZMapTileLoadResult& result);
    void sendUsageReportIfDue();
    void logRequestSendWithResult(bool sent);
    bool waitsForRetry(const QZMapTile& tile) const;
    platform::Image childrenComposite(const QZMapTile& tile) const;
    platform::Image parentQuarter(const QZMapTile& tile) const;
    void requestLandSeaPlaceholder(const QZMapTileRef& tile);
    void setLandSeaPlaceholder(const QZMapTileRef& tile, const QImage& picture);

    QZMapProviderRef m_mapProvider;
    double m_tileResolution = 1.0;
    std::shared_ptr<QZMapTileRetriever> m_retriever;
    std::shared_ptr<platform::OperationQueue> m_queue;
    bool m_tileRetrievalInProgress = false;
    // Operations handed to the queue whose result the main thread has not taken yet: the queue's
    // own count still holds an operation that is posting its result, which would stall the list.
    int m_operationsUnderWay = 0;
    QHash<TileKey, QZMapTileRef> m_tileIndex;
    QList<QZMapTileRef> m_tileList;
    QList<QZMapTileRef> m_loadingQueue;
    bool m_didSendLogRequest = false;
    bool m_sendingUsageLogRequest = false;
    struct RetryState {
        double notBefore = 0.0;
        double delay = 0.0;
    };
    QHash<const QZMapTile*, RetryState> m_retries;
    std::shared_ptr<QZMapLandSeaAtlas> m_landSeaAtlas = QZMapLandSeaAtlas::sharedAtlas();
    QSet<TileKey> m_landSeaRequests;
};
