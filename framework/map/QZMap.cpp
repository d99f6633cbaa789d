/*
 * Keeps one map's bounds, zoom and tile caches, and tells the delegate about each change. Bounds
 * changes all go through setPixelBounds, which clamps the origin to the world, brackets the
 * assignment with the delegate's will and did messages, and asks the tiles to update. Preference
 * observers registered in the constructor send provider changes to makeCacheAndUpdateTiles. That
 * method remakes only the affected cache, and it moves the zoom by one level when the base tile
 * size changes. The destructor stops every animation before removing those observers, because the
 * animations call back into the map.
 */
#include "framework/map/QZMap.h"

#include "framework/common/GeometryFunctions.h"
#include "framework/map/QZMapPreferences.h"
#include "framework/map/QZMapTileCache.h"
#include "framework/map/QZMapZoom.h"

#include <cmath>

namespace {

const QString kCacheKey = QStringLiteral("cache");
const QString kOverlayCacheKey = QStringLiteral("overlayCache");
const QString kMapProviderKey = QStringLiteral("mapProvider");
const QString kMapOverlayProviderKey = QStringLiteral("mapOverlayProvider");

bool isFinitePoint(QPointF point)
{
    return std::isfinite(point.x()) && std::isfinite(point.y());
}

bool isUsableSize(QSizeF size)
{
    return std::isfinite(size.width()) && std::isfinite(size.height()) && size.width() > 0 && size.height() > 0;
}

// Exact, unlike QPointF's fuzzy comparison: a sub-pixel move is a move.
bool samePoint(QPointF a, QPointF b)
{
    return a.x() == b.x() && a.y() == b.y();
}

bool sameSize(QSizeF a, QSizeF b)
{
    return a.width() == b.width() && a.height() == b.height();
}

} // namespace

const platform::KeyTable& QZMap::staticKeyTable()
{
    // Built once and shared by every map; the zoomToNewValue setter ignores an invalid QVariant,
    // leaving the zoom as it is.
    static const platform::KeyTable table =
        platform::KeyTableBuilder<QZMap>(&Object::staticKeyTable())
            .computed(kCacheKey, [](const QZMap& map) { return QVariant::fromValue(map.cache()); })
            .computed(kOverlayCacheKey, [](const QZMap& map) { return QVariant::fromValue(map.overlayCache()); })
            .computed(QStringLiteral("zoomToNewValue"), [](const QZMap& map) { return QVariant(map.zoomToNewValue()); },
                      [](QZMap& map, const QVariant& value) {
                          if (value.isValid())
                              map.setZoomToNewValue(value.toDouble());
                      })
            .property(QStringLiteral("pixelOrigin"), &QZMap::pixelOrigin, &QZMap::setPixelOrigin)
            .property(QStringLiteral("autozoomDelta"), &QZMap::autozoomDelta, &QZMap::setAutozoomDelta)
            .build();
    return table;
}

QZMap::QZMap(std::shared_ptr<QZMapPreferences> preferences, const QRectF& initialBounds)
    : QZMapObject(std::move(preferences)),
      m_projection(std::make_unique<QZMapProjectionSphericalMercator>()),
      m_transformation(QZMapTransformation::sphericalMercatorTransformation())
{
    // Parts that are not finite or have no area keep their default-constructed values.
    if (isFinitePoint(initialBounds.topLeft()))
        m_pixelOrigin = initialBounds.topLeft();
    if (isUsableSize(initialBounds.size()))
        m_pixelSize = initialBounds.size();
    // With a null context both caches are made, and with update false no tile request is sent;
    // m_tiles does not exist yet.
    makeCacheAndUpdateTiles(false, nullptr);
    m_tiles = std::make_unique<QZMapTiles>(this);
    // Starting from 0, the covering zoom of a 1024×512 view with 256 tiles is max(log2 4, log2 2)
    // = 2.
    if (QZMapObject::preferences()->autoresizesMap())
        m_zoom = adjustZoom(0.0, m_pixelSize);
    QZMapPreferences& observed = *QZMapObject::preferences();
    observed.addObserver(this, kMapProviderKey, platform::ObservingOptionNew, kQZMapPreferencesMapProviderChangeContext);
    observed.addObserver(this, kMapOverlayProviderKey, platform::ObservingOptionNew,
                         kQZMapPreferencesMapOverlayProviderChangeContext);
}

QZMap::~QZMap()
{
    // The animations name this map as their delegate and target.
    stopAllAnimationsImmediately();
    // Removal must use the same keys and contexts as the registration in the constructor.
    QZMapPreferences& observed = *QZMapObject::preferences();
    observed.removeObserver(this, kMapProviderKey, kQZMapPreferencesMapProviderChangeContext);
    observed.removeObserver(this, kMapOverlayProviderKey, kQZMapPreferencesMapOverlayProviderChangeContext);
}

void QZMap::start()
{
    updateTiles();
}

void QZMap::observeValueForKeyPath(const QString&, platform::Object*, const platform::KeyValueChange&,
                                   const void* context)
{
    // Contexts are matched by pointer identity with the inline arrays; every other notification is
    // ignored.
    if (context == kQZMapPreferencesMapProviderChangeContext || context == kQZMapPreferencesMapOverlayProviderChangeContext)
        makeCacheAndUpdateTiles(true, context);
}

// Zoom and scale

double QZMap::minZoom() const
{
    return QZMapTileCache::minZoom();
}

double QZMap::maxZoom() const
{
    return QZMapTileCache::maxZoom();
}

double QZMap::screenTileSize() const
{
    return m_cache ? m_cache->screenTileSize() : QZMapTileCache::screenTileSize();
}

double QZMap::scaleFromZoom(double zoom) const
{
    return QZMapScaleForZoom(zoom, screenTileSize());
}

qint64 QZMap::effectiveZoom() const
{
    return QZMapEffectiveZoomForZoom(m_zoom);
}

double QZMap::effectiveTileSize() const
{
    return std::round(screenTileSize() * QZMapZoomScaleFactor(m_zoom));
}

QSizeF QZMap::mapPixelSizeWithZoom(double zoom) const
{
    const double scale = scaleFromZoom(zoom);
    return QSizeF(scale, scale);
}

double QZMap::adjustZoom(double zoom, QSizeF pixelSize) const
{
    const double tileSize = screenTileSize();
    double result = zoom;
    // Each side gives the zoom at which one world width covers it: 800/256 gives 1.64. A negative
    // side gives NaN and is skipped, and a zero side gives -inf, which never wins.
    for (double side : {pixelSize.width(), pixelSize.height()}) {
        const double covering = std::log2(side / tileSize);
        if (!std::isnan(covering) && covering > result)
            result = covering;
    }
    return result;
}

bool QZMap::mapOfZoomLevelFillsPixelSize(double zoom, QSizeF pixelSize) const
{
    const double scale = scaleFromZoom(zoom);
    // Both sides must fit inside the world square at that zoom.
    return scale >= pixelSize.width() && scale >= pixelSize.height();
}

void QZMap::setZoom(double zoom)
{
    if (!std::isfinite(zoom))
        return;
    // Snapping first means a nearly whole zoom snaps before the covering minimum is applied; the
    // limits are not enforced here.
    const double adjusted = adjustZoom(QZMapSnapToInteger(zoom), m_pixelSize);
    // An unchanged zoom sends nothing to the delegate.
    if (adjusted == m_zoom)
        return;
    m_zoom = adjusted;
    if (m_delegate)
        m_delegate->mapDidChangeZoom(*this);
}

// Pixel bounds

QPointF QZMap::adjustPixelOriginToMapSize(QPointF origin) const
{
    // The comparison is false for NaN, so NaN and negative values both become 0.
    double x = origin.x() > 0 ? origin.x() : 0.0; // NaN too
    double y = origin.y() > 0 ? origin.y() : 0.0;
    const double scale = currentScale();
    // This keeps the right and bottom edges inside the world. Scale 512, width 800 and x 0 give
    // 512 < 800, so x becomes -288.
    if (scale - x < m_pixelSize.width())
        x = scale - m_pixelSize.width();
    if (scale - y < m_pixelSize.height())
        y = scale - m_pixelSize.height();
    return QPointF(x, y);
}

void QZMap::setPixelBounds(const QRectF& bounds)
{
    // An origin that is not finite falls back to the current one, which is then clamped again.
    const QPointF requested = isFinitePoint(bounds.topLeft()) ? bounds.topLeft() : m_pixelOrigin;
    const QPointF origin = adjustPixelOriginToMapSize(requested);
    const bool originChanged = !samePoint(origin, m_pixelOrigin);
    const bool sizeChanged = isUsableSize(bounds.size()) && !sameSize(bounds.size(), m_pixelSize);
    if (!originChanged && !sizeChanged)
        return;
    // The order is will-update, assignment, tile update, then the two did messages, so the
    // delegate sees the new bounds only after the tiles were asked for.
    if (m_delegate)
        m_delegate->mapWillUpdateBounds(*this);
    if (originChanged)
        m_pixelOrigin = origin;
    if (sizeChanged)
        m_pixelSize = bounds.size();
    updateTiles();
    if (m_delegate) {
        m_delegate->mapDidChangePixelBounds(*this, originChanged, sizeChanged);
        m_delegate->mapDidUpdateBounds(*this);
    }
}

void QZMap::setPixelOrigin(QPointF origin)
{
    // These bracket the change so observers of pixelOrigin see a single change.
    willChangeValueForKey(QStringLiteral("pixelOrigin"));
    setPixelBounds(QRectF(origin, m_pixelSize));
    didChangeValueForKey(QStringLiteral("pixelOrigin"));
}

void QZMap::setPixelSize(QSizeF size, bool fillingFrame)
{
    if (!isUsableSize(size))
        return;
    QPointF origin = m_pixelOrigin;
    if (fillingFrame) {
        // The zoom is raised first, because the clamping below uses the scale at the new zoom.
        const double zoom = adjustZoom(m_zoom, size);
        if (zoom != m_zoom)
            setZoom(zoom);
        const double scale = currentScale();
        // For example, scale 1024, origin x 600 and width 500 give 500 > 424, so x becomes 524.
        if (size.width() > scale - origin.x())
            origin.setX(scale - size.width());
        if (size.height() > scale - origin.y())
            origin.setY(scale - size.height());
    }
    setPixelBounds(QRectF(origin, size));
}

// A view without area shows no tiles and asks for none.
void QZMap::updateTiles()
{
    // m_tiles is still null while the constructor runs.
    if (m_tiles && isUsableSize(m_pixelSize))
        m_tiles->update();
}

// Content layout rect

QRectF QZMap::contentLayoutRect() const
{
    // A rect without area takes its own origin but the pixel bounds size.
    if (m_contentLayoutRect.width() == 0 || m_contentLayoutRect.height() == 0)
        return QRectF(m_contentLayoutRect.topLeft(), m_pixelSize);
    return m_contentLayoutRect;
}

void QZMap::setContentLayoutRect(const QRectF& rect)
{
    // A rect with a coordinate that is not finite is dropped entirely.
    if (!isFinitePoint(rect.topLeft()) || !std::isfinite(rect.width()) || !std::isfinite(rect.height()))
        return;
    // Exact equality means an unchanged rect sends no delegate message.
    if (samePoint(rect.topLeft(), m_contentLayoutRect.topLeft()) && sameSize(rect.size(), m_contentLayoutRect.size()))
        return;
    m_contentLayoutRect = rect;
    if (m_delegate)
        m_delegate->mapDidChangeContentLayoutRect(*this);
}

// Tiles and caches

void QZMap::loadTileForZoom(qint64 z, qint64 x, qint64 y, bool priority)
{
    // Each tile request goes to both caches, whichever of them exist.
    if (m_cache)
        m_cache->loadTileForZoom(z, x, y, priority);
    if (m_overlayCache)
        m_overlayCache->loadTileForZoom(z, x, y, priority);
}

void QZMap::removeUnusedTiles()
{
    if (m_cache)
        m_cache->removeUnusedTiles();
    if (m_overlayCache)
        m_overlayCache->removeUnusedTiles();
}

void QZMap::makeCacheAndUpdateTiles(bool update, const void* context)
{
    // A null context means both caches are remade.
    const bool base = !context || context == kQZMapPreferencesMapProviderChangeContext;
    const bool overlay = !context || context == kQZMapPreferencesMapOverlayProviderChangeContext;
    if (base)
        willChangeValueForKey(kCacheKey);
    if (overlay)
        willChangeValueForKey(kOverlayCacheKey);

    const QZMapPreferences& settings = *QZMapObject::preferences();
    double oldTileSize = 0;
    Ref<QZMapCoordinate> topLeftCoordinate;
    // The old tile size and the top-left coordinate are captured before the cache is replaced;
    // they are only needed when a base cache already existed.
    if (base && m_cache) {
        oldTileSize = m_cache->screenTileSize();
        topLeftCoordinate = unproject(m_pixelOrigin, m_zoom, false);
    }
    if (base) {
        const QZMapProviderRef provider = settings.mapProvider();
        // With no provider the cache becomes null, and screenTileSize falls back to the static
        // size.
        m_cache = provider ? std::make_shared<QZMapTileCache>(QZMapObject::preferences(), provider) : nullptr;
    }
    if (overlay) {
        const QZMapProviderRef provider = settings.mapOverlayProvider();
        m_overlayCache = provider ? std::make_shared<QZMapTileCache>(QZMapObject::preferences(), provider) : nullptr;
    }

    bool boundsSet = false;
    if (base && m_cache && oldTileSize != 0 && topLeftCoordinate) {
        const double change = m_cache->screenTileSize() - oldTileSize;
        // A change of at most one pixel counts as no change; 256 to 512 gives a change of 256 and
        // a step of -1.
        const int step = change > 1 ? -1 : change < -1 ? 1 : 0;
        if (step != 0) {
            // Tiles twice as large one level lower keep the scale and the top-left coordinate.
            setZoom(m_zoom + step);
            // Reprojecting the saved top-left at the new zoom restores the same place at the
            // view's corner.
            const QPointF origin = QZRoundPoint(project(*topLeftCoordinate, m_zoom));
            if (!samePoint(origin, m_pixelOrigin)) {
                setPixelBounds(QRectF(origin, m_pixelSize));
                boundsSet = true;
            }
        }
    }
    // setPixelBounds has already asked for tiles when it moved the origin, so tiles are only
    // requested again when no bounds were set.
    if (update && !boundsSet)
        updateTiles();

    // These did messages close the will messages sent at the top, for the same keys.
    if (base)
        didChangeValueForKey(kCacheKey);
    if (overlay)
        didChangeValueForKey(kOverlayCacheKey);
}
