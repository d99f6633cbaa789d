/*
 * Keeps the tile index and drives loading. loadTileForZoom finds or makes the tile, gives it a
 * placeholder, and either queues it or retrieves it at once; it asks for a land-and-sea
 * placeholder when the tile still has no image. loadNextTiles starts retrievals on the operation
 * queue, and each one posts its result back to the main thread. There deliver marks the tile
 * finished, starts the next retrievals, and stores either the content or a retry delay.
 * m_operationsUnderWay counts queued work, including the one-off usage report, until its result
 * arrives.
 */
#include "framework/map/QZMapTileCache.h"

#include "framework/map/QZMapLog.h"
#include "framework/map/QZMapPreferences.h"
#include "platform/core/Clock.h"
#include "platform/core/MainQueue.h"
#include "platform/core/OperationQueue.h"
#include "platform/ui/Screen.h"

#include <algorithm>

namespace {

double tileResolutionFor(const QZMapProvider& provider)
{
    const std::optional<platform::Screen> screen = platform::Screen::mainScreen();
    // Example: a main screen with a backing scale of 2 and a provider that supports retina give 2;
    // with no main screen the resolution is 1.
    return screen && screen->backingScaleFactor() > 1.0 && provider.supportsRetina() ? 2.0 : 1.0;
}

double now()
{
    return platform::Clock::current().now().timeIntervalSinceReferenceDate();
}

} // namespace

QZMapTileCache::QZMapTileCache(std::shared_ptr<QZMapPreferences> preferences, QZMapProviderRef provider)
    : QZMapObject(preferences), m_mapProvider(provider), m_tileResolution(tileResolutionFor(*provider)),
      m_retriever(std::make_shared<QZMapTileRetriever>(preferences, provider, m_tileResolution)),
      m_queue(std::make_shared<platform::OperationQueue>(QStringLiteral("QZMapTileCache Operation Queue"),
                                                          kMaximumConcurrentRetrievals))
{
}

QZMapTileCache::~QZMapTileCache()
{
    // Running retrievals end at once, so their threads are joined here rather than left running
    // into the process's exit (offline, a request would otherwise wait out its time-out).
    m_retriever->cancelRequests();
    m_queue->cancelAllOperations();
    m_queue.reset();
}

QZMapTileRef QZMapTileCache::tileForZoom(qint64 z, qint64 x, qint64 y) const
{
    return m_tileIndex.value(TileKey{z, x, y});
}

QZMapTileRef QZMapTileCache::tileWithZoom(qint64 z, qint64 x, qint64 y)
{
    if (QZMapTileRef existing = tileForZoom(z, x, y))
        return existing;
    // Pruning runs before a tile is added, once the list holds kPruneThreshold tiles. Used or
    // loading tiles stay, so the list can still grow past the threshold.
    if (m_tileList.size() >= kPruneThreshold)
        removeUnusedTiles();
    // The tile takes x, y, z, while the key is z, x, y.
    auto tile = std::make_shared<QZMapTile>(x, y, z);
    m_tileIndex.insert(TileKey{z, x, y}, tile);
    m_tileList.append(tile);
    return tile;
}

void QZMapTileCache::removeTileAtZoom(qint64 z, qint64 x, qint64 y)
{
    if (QZMapTileRef tile = tileForZoom(z, x, y))
        removeTile(tile);
}

void QZMapTileCache::removeTile(const QZMapTileRef& tile)
{
    m_tileIndex.remove(TileKey{tile->z(), tile->x(), tile->y()});
    m_tileList.removeOne(tile);
    // Dropping the retry entry keeps a later tile that happens to get the same address from
    // inheriting this delay.
    m_retries.remove(tile.get());
}

qsizetype QZMapTileCache::removeUnusedTiles()
{
    // Iterates over a copy, because removeTile changes m_tileList.
    const QList<QZMapTileRef> tiles = m_tileList;
    qsizetype removed = 0;
    for (const QZMapTileRef& tile : tiles) {
        if (!tile->isUsed() && !tile->loading()) {
            removeTile(tile);
            ++removed;
        }
    }
    if (removed > 0)
        QZMapLog::line(QStringLiteral("Removed %1 unused map tiles").arg(removed));
    return removed;
}

void QZMapTileCache::loadTileForZoom(qint64 z, qint64 x, qint64 y, bool priority)
{
    const QZMapTileRef tile = tileWithZoom(z, x, y);
    // A tile with real bytes needs nothing more; a tile that shows a placeholder is still loaded.
    if (tile->hasImageData())
        return;
    setImagePlaceholderForTile(*tile);
    // A tile that is already loading is only marked used again, so loadNextTiles retrieves it
    // instead of dropping it.
    if (!tile->loading())
        loadTile(tile, priority);
    else if (!tile->isUsed())
        tile->setIsUsed(true);
    if (!tile->hasContent())
        requestLandSeaPlaceholder(tile);
}

bool QZMapTileCache::waitsForRetry(const QZMapTile& tile) const
{
    const auto retry = m_retries.constFind(&tile);
    // A tile with no entry may load; a tile with an entry waits until notBefore has passed.
    return retry != m_retries.constEnd() && now() < retry->notBefore;
}

void QZMapTileCache::loadTile(const QZMapTileRef& tile, bool priority)
{
    const QZMapTileLoadingSettings settings = preferences()->tileLoadingSettings();
    // The tile stays marked used but not loading, so it keeps its placeholder and pruning leaves
    // it in place.
    if (settings.tileLoadingDisabled || waitsForRetry(*tile)) {
        tile->setLoading(false);
        tile->setIsUsed(true);
        return;
    }
    // In synchronous mode the tile is retrieved on the calling thread and delivered at once,
    // without the queue.
    if (settings.synchronousTileLoading) {
        tile->setIsUsed(true);
        deliver(m_retriever->retrieveTile(tile));
        return;
    }
    tile->setLoading(true);
    tile->setIsUsed(true);
    addTileToLoadingQueue(tile, priority);
    // Retrievals start here only when none is in progress; otherwise tileLoadFinished goes on with
    // the list.
    if (!m_tileRetrievalInProgress)
        loadNextTiles();
}

void QZMapTileCache::addTileToLoadingQueue(const QZMapTileRef& tile, bool priority)
{
    // Putting a tile at the front of an empty list and at its end are the same, so the empty case
    // simply appends.
    if (priority && !m_loadingQueue.isEmpty())
        m_loadingQueue.prepend(tile);
    else
        m_loadingQueue.append(tile);
    tile->setUsesPriorityLoading(priority);
}

void QZMapTileCache::loadNextTiles()
{
    // Example: with 4 slots, 3 operations under way and 5 tiles waiting, one slot is free.
    qsizetype freeSlots =
        std::min<qsizetype>(kMaximumConcurrentRetrievals - m_operationsUnderWay, m_loadingQueue.size());
    while (freeSlots > 0 && !m_loadingQueue.isEmpty()) {
        // Priority tiles first, then the most recently requested.
        const QZMapTileRef tile =
            m_loadingQueue.first()->usesPriorityLoading() ? m_loadingQueue.takeFirst() : m_loadingQueue.takeLast();
        if (tile->isUsed()) {
            startTileRetrieval(tile);
            --freeSlots;
        } else {
            // A tile no view uses any more leaves the list without a retrieval and takes no slot.
            tile->setLoading(false);
        }
    }
}

void QZMapTileCache::startTileRetrieval(const QZMapTileRef& tile)
{
    m_tileRetrievalInProgress = true;
    sendUsageReportIfDue();
    // If the cache is gone by the time the result arrives, the weak reference fails and the result
    // is dropped.
    const std::weak_ptr<QZMapTileCache> cache = weak_from_this();
    ++m_operationsUnderWay;
    m_queue->addOperationWithBlock([retriever = m_retriever, tile, cache] {
        QZMapTileLoadResult result = retriever->retrieveTile(tile);
        platform::MainQueue::async([cache, result = std::move(result)]() mutable {
            if (const std::shared_ptr<QZMapTileCache> owner = cache.lock()) {
                // The count drops here on the main thread, before deliver calls loadNextTiles, so
                // the slot is free for the next tile.
                --owner->m_operationsUnderWay;
                owner->deliver(std::move(result));
            }
        });
    });
}

void QZMapTileCache::deliver(QZMapTileLoadResult result)
{
    if (result.succeeded())
        tileRetrievalSucceeded(result);
    else
        tileRetrievalFailed(result);
}

void QZMapTileCache::tileLoadFinished(const QZMapTileRef& tile)
{
    m_tileRetrievalInProgress = false;
    tile->setLoading(false);
    if (!preferences()->synchronousTileLoading())
        loadNextTiles();
}

void QZMapTileCache::tileRetrievalSucceeded(const QZMapTileLoadResult& result)
{
    // The tile is no longer loading by the time observers of its new content run.
    tileLoadFinished(result.tile);
    m_retries.remove(result.tile.get());
    result.tile->setImageData(result.imageData, result.image);
}

void QZMapTileCache::tileRetrievalFailed(const QZMapTileLoadResult& result)
{
    tileLoadFinished(result.tile);
    if (result.askedServer) {
        RetryState& retry = m_retries[result.tile.get()];
        // Example: repeated failures wait 30, 60, 120, 240 and 480 seconds, then 600 from then on.
        // Only failures that reached the server set a delay.
        retry.delay = retry.delay <= 0 ? kFirstRetryDelay : std::min(retry.delay * 2, kMaximumRetryDelay);
        retry.notBefore = now() + retry.delay;
    }
    const QString url = QZMapLog::redactedURL(result.tile->URLString());
    const auto text = [](const std::optional<platform::Error>& error) {
        return error ? error->localizedDescription() : QStringLiteral("(null)");
    };
    // When both the cache and the server failed, both errors are logged; otherwise whichever error
    // exists is logged.
    if (result.cacheError && result.loadError)
        QZMapLog::line(QStringLiteral("Failed to use cached tile and load tile: %1\nCache Error: %2\nLoad Error: %3")
                           .arg(url, text(result.cacheError), text(result.loadError)));
    else
        QZMapLog::line(QStringLiteral("Failed to load tile: %1\nError: %2")
                           .arg(url, text(result.loadError ? result.loadError : result.cacheError)));
}

void QZMapTileCache::sendUsageReportIfDue()
{
    // The report goes out once successfully. A failed send is tried again at the next retrieval
    // start, and an empty URL format turns reporting off.
    if (m_didSendLogRequest || m_sendingUsageLogRequest || preferences()->logRequestURLFormat().isEmpty())
        return;
    m_sendingUsageLogRequest = true;
    // The report holds one of the retrieval slots until its result comes back.
    ++m_operationsUnderWay;
    const std::weak_ptr<QZMapTileCache> cache = weak_from_this();
    m_queue->addOperationWithBlock([retriever = m_retriever, cache] {
        const bool sent = retriever->urlService().sendUsageLogRequest();
        platform::MainQueue::async([cache, sent] {
            if (const std::shared_ptr<QZMapTileCache> owner = cache.lock())
                owner->logRequestSendWithResult(sent);
        });
    });
}

void QZMapTileCache::logRequestSendWithResult(bool sent)
{
    --m_operationsUnderWay;
    if (sent)
        m_didSendLogRequest = true;
    m_sendingUsageLogRequest = false;
    // The freed slot may let a waiting tile start.
    loadNextTiles();
}

void QZMapTileCache::setTilePlaceholderMode(quint64 mode)
{
    // Each tile keeps its image under the new mode but loses its bytes, because setPlaceholder
    // stores an empty byte array.
    for (const QZMapTileRef& tile : std::as_const(m_tileList))
        tile->setPlaceholder(tile->image(), mode);
}
