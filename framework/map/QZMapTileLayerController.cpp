/*
 * Keeps a pool of hidden spare layers and an index from tile address to the layer showing it.
 * updateTiles first runs updateTilePool, which compares the visible range with the index, returns
 * the layers of departed tiles to the pool and hands pool layers to newly cached tiles.
 * positionTiles then places and shows every indexed layer and hides pooled ones. A change of the
 * map's cache key and renderInContext both lead to updateTiles. All layers share the controller's
 * image cache and delegate, so the destructor detaches them first.
 */
#include "framework/map/QZMapTileLayerController.h"

#include "framework/map/QZMapTileCache.h"
#include "platform/graphics/Transaction.h"

#include <QPainter>
#include <cmath>

namespace {

// Identifies the observation of the map's cache.
const char kCacheChangeContext[] = "kQZMapLayerControllerCacheChangeContext";

} // namespace

QZMapTileLayerController::QZMapTileLayerController(std::shared_ptr<QZMapPreferences> preferences,
                                                   std::shared_ptr<QZMapTilesMap> map, CacheSource cache,
                                                   platform::LayerRef parentLayer, bool isOverlay)
    : QZMapObject(std::move(preferences)), m_map(std::move(map)), m_cache(std::move(cache)),
      m_parentLayer(std::move(parentLayer)), m_isOverlay(isOverlay)
{
    // Only such a map is observed; with any other map, no cache change triggers an update from
    // here.
    m_observedMap = dynamic_cast<platform::Object*>(m_map.get());
    if (m_observedMap)
        m_observedMap->addObserver(this, observedCacheKey(), 0, kCacheChangeContext);
}

QZMapTileLayerController::~QZMapTileLayerController()
{
    // Same key and context as at construction, since m_isOverlay never changes.
    if (m_observedMap)
        m_observedMap->removeObserver(this, observedCacheKey(), kCacheChangeContext);
    // Pooled and shown layers both point at m_imageCache and this delegate, so each is detached
    // before they go.
    for (const QZMapTileLayerRef& layer : m_tileLayerPool)
        prepareTileLayerForRelease(*layer);
    for (const QZMapTileLayerRef& layer : std::as_const(m_tileLayerIndex))
        prepareTileLayerForRelease(*layer);
}

QString QZMapTileLayerController::observedCacheKey() const
{
    return m_isOverlay ? QStringLiteral("overlayCache") : QStringLiteral("cache");
}

void QZMapTileLayerController::observeValueForKeyPath(const QString&, platform::Object*, const platform::KeyValueChange&,
                                                      const void* context)
{
    if (context != kCacheChangeContext)
        return;
    // A new cache replaces every tile at once, so the update runs without animation.
    platform::ScopedTransaction noAnimation(true);
    updateTiles();
}

std::vector<QZMapTileLayerRef> QZMapTileLayerController::shownLayers() const
{
    // A copy in the hash's order, not in screen order.
    return std::vector<QZMapTileLayerRef>(m_tileLayerIndex.cbegin(), m_tileLayerIndex.cend());
}

QZMapTileLayerRef QZMapTileLayerController::tileLayer()
{
    const double t = m_map->effectiveTileSize();
    const QZMapTileLayerRef layer = QZMapTileLayer::make();
    // Made in place: none of its first values may animate in from nothing.
    platform::ScopedTransaction noAnimation(true);
    layer->setDelegate(this);
    layer->setImageCache(&m_imageCache);
    layer->setBounds(QRectF(0, 0, t, t));
    layer->setZPosition(m_isOverlay ? kOverlayTileZPosition : kBaseTileZPosition);
    layer->setAnchorPoint(QPointF(0, 0));
    // Tiles jump to their places while the map moves.
    layer->setActions({{QStringLiteral("position"), nullptr}});
    layer->setContentsGravity(platform::ContentsGravity::Resize);
    // Hidden until positionTiles gives it a place.
    layer->setHidden(true);
    if (m_parentLayer) {
        // The parent's scale is taken at once, so the first scaling already matches the screen.
        layer->setContentsScale(m_parentLayer->contentsScale());
        m_parentLayer->addSublayer(layer);
    }
    return layer;
}

bool QZMapTileLayerController::shouldInheritContentsScale(platform::Layer& layer, double scale)
{
    // Scaled anew for the screen's pixels, before the host applies the same scale.
    if (auto* tileLayer = dynamic_cast<QZMapTileLayer*>(&layer))
        tileLayer->setTileContentsScale(scale);
    // True lets the host still apply the scale to the layer itself.
    return true;
}

void QZMapTileLayerController::upsizeLayerPoolForNewTiles(qsizetype count)
{
    // The pool only grows: with 2 spare layers and a count of 5, three are made.
    while (qsizetype(m_tileLayerPool.size()) < count)
        m_tileLayerPool.push_back(tileLayer());
}

void QZMapTileLayerController::moveLayerToPool(const QZMapTileLayerRef& layer)
{
    if (!layer || !layer->tile())
        return;
    const auto entry = m_tileLayerIndex.constFind(keyForTile(*layer->tile()));
    // A layer whose index entry holds another layer is left alone, so a stale layer cannot evict a
    // live one.
    if (entry == m_tileLayerIndex.cend() || *entry != layer)
        return;
    m_tileLayerIndex.erase(entry);
    // The tile is no longer used, so the cache drops it from its waiting list.
    layer->setTile(nullptr);
    m_tileLayerPool.push_back(layer);
}

void QZMapTileLayerController::moveLayersToPool(const std::vector<QZMapTileLayerRef>& layers)
{
    for (const QZMapTileLayerRef& layer : layers)
        moveLayerToPool(layer);
}

void QZMapTileLayerController::addTileToMap(const QZMapTileRef& tile)
{
    if (!tile)
        return;
    upsizeLayerPoolForNewTiles(1);
    const QZMapTileLayerRef layer = m_tileLayerPool.front();
    // The layer leaves the pool before entering the index, so it is never in both.
    m_tileLayerPool.erase(m_tileLayerPool.begin());
    // updateTilePool passes only tiles missing from the index, so this key is new there.
    m_tileLayerIndex.insert(keyForTile(*tile), layer);
    // At the current tile size first, so that the image is scaled once.
    const double t = m_map->effectiveTileSize();
    if (std::isfinite(t) && t >= 1.0)
        layer->setTileBounds(QRectF(0, 0, t, t));
    layer->setTile(tile);
}

void QZMapTileLayerController::updateTilePoolWithNewTiles(const std::vector<QZMapTileRef>& tiles)
{
    // Grown once for the whole batch, so addTileToMap finds a spare layer for each tile.
    upsizeLayerPoolForNewTiles(qsizetype(tiles.size()));
    for (const QZMapTileRef& tile : tiles)
        addTileToMap(tile);
}

void QZMapTileLayerController::updateTilePool()
{
    // Starts with every shown entry; tiles still in range are struck out, leaving those that
    // departed. With A and B shown and B and C in range, A leaves and C is new.
    QHash<const QZMapTile*, QZMapTileLayerRef> leaving = m_tileLayerIndex;
    std::vector<QZMapTileRef> newTiles;
    const std::shared_ptr<QZMapTileCache> cache = m_cache ? m_cache() : nullptr;
    const QRectF bounds = m_map->pixelBounds();
    const double t = m_map->effectiveTileSize();
    // A view without area, or a map without a usable tile size, shows no tiles.
    const bool showsTiles = cache && bounds.width() > 0 && bounds.height() > 0 && std::isfinite(bounds.x())
                            && std::isfinite(bounds.y()) && std::isfinite(bounds.width())
                            && std::isfinite(bounds.height()) && std::isfinite(t) && t >= 1.0;
    // When no tiles are shown, every entry stays in leaving, so all layers return to the pool.
    if (showsTiles) {
        QZMapTileExtents range;
        QZMapTiles(m_map.get()).tileExtents(&range, nullptr);
        const qint64 z = m_map->effectiveZoom();
        // Only tiles the cache already holds, looked up with the range's own column numbers.
        for (qint64 x = range.left; x <= range.right; ++x)
            for (qint64 y = range.top; y <= range.bottom; ++y) {
                QZMapTileRef tile = cache->tileForZoom(z, x, y);
                if (!tile)
                    continue;
                if (!leaving.remove(keyForTile(*tile)))
                    newTiles.push_back(std::move(tile));
            }
    }
    // Departed layers join the pool first, so they serve the new tiles before any layer is made.
    moveLayersToPool(std::vector<QZMapTileLayerRef>(leaving.cbegin(), leaving.cend()));
    updateTilePoolWithNewTiles(newTiles);
}

void QZMapTileLayerController::positionTiles()
{
    const QRectF bounds = m_map->pixelBounds();
    const double t = m_map->effectiveTileSize();
    for (const QZMapTileLayerRef& layer : std::as_const(m_tileLayerIndex)) {
        positionTileLayer(*layer, *layer->tile(), bounds, t);
        // Visibility is set only when it changes.
        if (layer->isHidden())
            layer->setHidden(false);
    }
    for (const QZMapTileLayerRef& layer : m_tileLayerPool)
        if (!layer->isHidden())
            layer->setHidden(true);
}

void QZMapTileLayerController::positionTileLayer(QZMapTileLayer& layer, const QZMapTile& tile, const QRectF& bounds,
                                                 double tileSize)
{
    // With tile size 256 and bounds x 300, column 2 gives 512 − 300 = 212.
    const double px = std::trunc(double(tile.x()) * tileSize - bounds.x());
    // The parent's y axis points upward: row 0 is at the top.
    const double py = std::trunc(bounds.height() - std::trunc(double(tile.y()) * tileSize - bounds.y()) - tileSize);
    layer.setTileBounds(QRectF(0, 0, tileSize, tileSize));
    layer.setPosition(QPointF(px, py));
}

void QZMapTileLayerController::updateTiles()
{
    updateTilePool();
    positionTiles();
}

void QZMapTileLayerController::renderInContext(QPainter& painter)
{
    updateTiles();
    // Base tiles are opaque and replace what lies beneath; overlay tiles are drawn over it.
    const platform::CompositeOperation operation =
        m_isOverlay ? platform::CompositeOperation::SourceOver : platform::CompositeOperation::Copy;
    painter.save();
    // Drawn at full opacity whatever the painter held; restore brings its state back.
    painter.setOpacity(1.0);
    for (const QZMapTileLayerRef& layer : std::as_const(m_tileLayerIndex))
        layer->theTileImage().drawInRect(painter, layer->frame(), {}, operation);
    painter.restore();
}

void QZMapTileLayerController::prepareTileLayerForRelease(QZMapTileLayer& layer)
{
    layer.setImageCache(nullptr); // the cache goes with this controller
    layer.setDelegate(nullptr);
    // Taken out of the parent so that it no longer draws once the controller is gone.
    layer.removeFromSuperlayer();
}
