#pragma once

#include "framework/map/QZMapObject.h"
#include "framework/map/QZMapTileLayer.h"
#include "framework/map/QZMapTiles.h"
#include "platform/core/Object.h"
#include "platform/graphics/Layer.h"

#include <QHash>
#include <functional>
#include <vector>

class QPainter;
class QZMapTileCache;

// Keeps one tile layer for every tile of the visible range that the cache already holds, in the
// parent layer: layers of tiles that leave the range go back to a pool of hidden spare layers,
// which only grows. A base controller shows the map's base cache, an overlay controller its
// overlay cache; each follows the map replacing that cache (key "cache" or "overlayCache").
// Main thread only.
class QZMapTileLayerController : public QZMapObject, public platform::LayerDelegate, public platform::KeyValueObserver {
public:
    // The map's current cache of this controller's kind (null: none).
    using CacheSource = std::function<std::shared_ptr<QZMapTileCache>()>;

    static constexpr double kBaseTileZPosition = 55.0;
    static constexpr double kOverlayTileZPosition = 60.0;

    // `map` is observed for the cache's replacement when it is a platform::Object.
    QZMapTileLayerController(std::shared_ptr<QZMapPreferences> preferences, std::shared_ptr<QZMapTilesMap> map,
                             CacheSource cache, platform::LayerRef parentLayer, bool isOverlay);
    ~QZMapTileLayerController() override;
    QZMapTileLayerController(const QZMapTileLayerController&) = delete;
    QZMapTileLayerController& operator=(const QZMapTileLayerController&) = delete;

    bool isOverlay() const { return m_isOverlay; }
    const platform::LayerRef& parentLayer() const { return m_parentLayer; }
    const std::vector<QZMapTileLayerRef>& tileLayerPool() const { return m_tileLayerPool; }
    const QZMapTileLayerImageCache& imageCache() const { return m_imageCache; }
    // The layer showing the tile, or null.
    QZMapTileLayerRef layerForTile(const QZMapTile& tile) const { return m_tileLayerIndex.value(keyForTile(tile)); }
    qsizetype shownLayerCount() const { return m_tileLayerIndex.size(); }
    std::vector<QZMapTileLayerRef> shownLayers() const;

    // A new spare layer, set up to show a tile in the parent layer.
    QZMapTileLayerRef tileLayer();
    void upsizeLayerPoolForNewTiles(qsizetype count);
    static const QZMapTile* keyForTile(const QZMapTile& tile) { return &tile; }
    void moveLayerToPool(const QZMapTileLayerRef& layer);
    void moveLayersToPool(const std::vector<QZMapTileLayerRef>& layers);
    void addTileToMap(const QZMapTileRef& tile);
    void updateTilePoolWithNewTiles(const std::vector<QZMapTileRef>& tiles);

    // Gives layers to the cached tiles of the visible range and takes them from tiles that left it.
    void updateTilePool();
    void positionTiles();
    static void positionTileLayer(QZMapTileLayer& layer, const QZMapTile& tile, const QRectF& bounds, double tileSize);
    void updateTiles();

    // For map images: brings the layers up to date and draws the shown tiles into the painter,
    // which works in the parent layer's coordinates (y up).
    void renderInContext(QPainter& painter);

    // platform::LayerDelegate
    bool shouldInheritContentsScale(platform::Layer& layer, double scale) override;

    // platform::KeyValueObserver
    void observeValueForKeyPath(const QString& keyPath, platform::Object* object, const platform::KeyValueChange& change,
                                const void* context) override;

private:
    void prepareTileLayerForRelease(QZMapTileLayer& layer);
    QString observedCacheKey() const;

    std::shared_ptr<QZMapTilesMap> m_map;
    CacheSource m_cache;
    platform::Object* m_observedMap = nullptr;
    platform::LayerRef m_parentLayer;
    std::vector<QZMapTileLayerRef> m_tileLayerPool;
    QHash<const QZMapTile*, QZMapTileLayerRef> m_tileLayerIndex;
    QZMapTileLayerImageCache m_imageCache;
    bool m_isOverlay = false;
};
