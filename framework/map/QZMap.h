#pragma once

#include "framework/controls/QZValueAnimation.h"
#include "framework/map/QZMapExtents.h"
#include "framework/map/QZMapObject.h"
#include "framework/map/QZMapProjection.h"
#include "framework/map/QZMapTiles.h"
#include "framework/map/QZMapUpdateDelegate.h"
#include "framework/map/QZMapZoomContext.h"
#include "platform/core/Object.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <memory>

class QZMapTileCache;

inline const char kQZMapPreferencesMapProviderChangeContext[] = "kQZMapPreferencesMapProviderChangeContext";
inline const char kQZMapPreferencesMapOverlayProviderChangeContext[] =
    "kQZMapPreferencesMapOverlayProviderChangeContext";

// The state of one map: the shown rectangle of the projected world (the pixel bounds) at a
// fractional zoom, the part of the view no panel covers (the content layout rect), and the tile
// caches of the base and overlay providers. Converts between coordinates, map pixels (the world
// as the square 0…scale, y growing southward) and view points (y growing upward), computes
// fitting zooms, and runs the animated zooms, fits and pans. Every change reaches the delegate
// through the same setters, animated or not. Main thread only; made with std::make_shared.
//
// Keys: "cache" and "overlayCache" (observable), "zoomToNewValue", "pixelOrigin" and
// "autozoomDelta" (what the animations set).
class QZMap : public platform::Object,
              public QZMapObject,
              public QZMapTilesMap,
              public QZValueAnimationDelegate,
              public platform::AnimationDelegate,
              private platform::KeyValueObserver {
    PLATFORM_KEY_TABLE
public:
    static constexpr double kDefaultAnimationDuration = 0.35;

    // The zoom starts at the lowest one that fills the bounds when the preferences autoresize
    // the map, else at 0. Bounds that are not finite start empty.
    QZMap(std::shared_ptr<QZMapPreferences> preferences, const QRectF& initialBounds);
    ~QZMap() override;

    // Asks for the tiles of the current bounds.
    void start();

    // Not owned. A running pan or pinned zoom holds the map until it ends: a delegate that goes
    // away first clears itself here (or stops the animations).
    QZMapUpdateDelegate* delegate() const { return m_delegate; }
    void setDelegate(QZMapUpdateDelegate* delegate) { m_delegate = delegate; }

    const QZMapProjection& projection() const { return *m_projection; }
    const QZMapTransformation& transformation() const { return m_transformation; }
    // Null while the preferences name no base provider.
    const std::shared_ptr<QZMapTileCache>& cache() const { return m_cache; }
    // Null without an overlay provider.
    const std::shared_ptr<QZMapTileCache>& overlayCache() const { return m_overlayCache; }
    QZMapTiles& tiles() { return *m_tiles; }
    const QZMapTiles& tiles() const { return *m_tiles; }
    const Ref<QZMapCoordinate>& zoomFitTargetCenter() const { return m_zoomFitTargetCenter; }
    void setZoomFitTargetCenter(Ref<QZMapCoordinate> center) { m_zoomFitTargetCenter = std::move(center); }

    // Zoom and scale.
    double zoom() const override { return m_zoom; }
    double minZoom() const override;
    double maxZoom() const override;
    // The tile size on screen (256).
    double screenTileSize() const;
    double scaleFromZoom(double zoom) const;
    double currentScale() const { return scaleFromZoom(m_zoom); }
    qint64 effectiveZoom() const override;
    double effectiveTileSize() const override;
    QSizeF mapPixelSizeWithZoom(double zoom) const;
    // The smallest zoom not below `zoom` at which the world covers the size.
    double adjustZoom(double zoom, QSizeF pixelSize) const;
    bool mapOfZoomLevelFillsPixelSize(double zoom, QSizeF pixelSize) const;
    // Snaps to a whole level within 0.01 and raises to the covering zoom; neither clamps to the
    // limits nor moves the origin. A zoom that is not finite is ignored.
    void setZoom(double zoom);

    // Coordinates and map pixels.
    QPointF latLngToPoint(const QZMapCoordinate& coordinate, double scale) const;
    Ref<QZMapCoordinate> pointToLatLng(QPointF point, double scale, bool noWrap) const;
    QPointF project(const QZMapCoordinate& coordinate, double zoom) const;
    QPointF projectWithScale(const QZMapCoordinate& coordinate, double scale) const;
    Ref<QZMapCoordinate> unproject(QPointF point, double zoom, bool noWrap) const;

    // View points.
    QPointF devicePointForCoordinate(const QZMapCoordinate& coordinate) const;
    QPointF limitDevicePointToContentLayoutRect(QPointF point) const;
    // The coordinate's view point at the scale, also stored as its mapPoint. Both forms read
    // the coordinate's cached Mercator position: one multiply-add per axis once it is known.
    QPointF setMapPointToDevicePointForCoordinate(QZMapCoordinate& coordinate, double scale) const;
    QPointF fastMapPointToDevicePointForCoordinate(QZMapCoordinate& coordinate, double scale) const;
    // The same view point, kept as the coordinate's world pixel in `frame` (which the map moves
    // with moveFrameToPixelOrigin): the view point follows later pans without a visit.
    void placeCoordinateInFrame(QZMapCoordinate& coordinate, const std::shared_ptr<QZMapPlacementFrame>& frame) const
    {
        const QPointF normalized = coordinate.normalizedMercatorPosition();
        coordinate.setWorldPoint(QPointF(normalized.x() * frame->scale, normalized.y() * frame->scale), frame);
    }
    // The frame at the scale with the current pixel origin.
    void moveFrameToPixelOrigin(QZMapPlacementFrame& frame, double scale) const
    {
        frame.scale = scale;
        frame.originX = m_pixelOrigin.x();
        frame.top = m_pixelSize.height() + m_pixelOrigin.y();
    }
    Ref<QZMapCoordinate> coordinateAtPoint(QPointF point) const;

    // Pixel bounds: the shown rectangle in map pixels at the current zoom.
    QRectF pixelBounds() const override { return QRectF(m_pixelOrigin, m_pixelSize); }
    QPointF pixelOrigin() const { return m_pixelOrigin; }
    QSizeF pixelSize() const { return m_pixelSize; }
    // Sizes with a dimension that is not positive and finite keep the current size; an origin
    // that is not finite keeps the current origin. Nothing is sent when nothing changed.
    void setPixelBounds(const QRectF& bounds);
    void setPixelOrigin(QPointF origin);
    // With `fillingFrame` the zoom is raised until the world covers the size.
    void setPixelSize(QSizeF size, bool fillingFrame);
    // Keeps the view on the world; a world smaller than the view gives a negative origin.
    QPointF adjustPixelOriginToMapSize(QPointF origin) const;

    // The content layout rect, in view points; the pixel bounds size while it has no area.
    QRectF contentLayoutRect() const override;
    void setContentLayoutRect(const QRectF& rect);

    // Extents and centring.
    Ref<QZMapExtents> extentsWithPixelBounds(const QRectF& bounds) const;
    Ref<QZMapExtents> extents() const { return extentsWithPixelBounds(pixelBounds()); }
    Ref<QZMapExtents> contentLayoutRectExtents() const;
    Ref<QZMapCoordinate> center(bool noWrap, bool inContentLayoutRect) const;
    Ref<QZMapCoordinate> topLeft(bool noWrap) const;
    QPointF pixelOriginForCenter(const QZMapCoordinate& coordinate) const;
    QPointF pixelOriginForTopLeft(const QZMapCoordinate& coordinate) const;
    void centerTo(const QZMapCoordinate& coordinate);
    void centerContentLayoutRectTo(const QZMapCoordinate& coordinate);
    void topLeftTo(const QZMapCoordinate& coordinate);
    void resetViewToCenter(const QZMapCoordinate& coordinate, double zoom, bool preserveMapOffset);

    // Fits. The whole level at which the extents first cover the content area (inside), or the
    // last one at which they fit; -1 when none covers or the extents have no finite corners.
    double zoomForExtentsInside(const QZMapExtents& extents, bool inside) const;
    // The fractional zoom that fits the extents into the content area, less 100 points on a side
    // above 150 when bordered; not clamped; NaN for extents without finite corners.
    double zoomForExtentsBordered(const QZMapExtents& extents, bool bordered) const;

    // Tiles and caches.
    void loadTileForZoom(qint64 z, qint64 x, qint64 y, bool priority) override;
    void removeUnusedTiles();
    void emptyCurrentTileCacheAndReload() {}
    // Remakes the caches named by the context (null for both) for the current providers; a base
    // provider with another tile size keeps the scale and the top-left coordinate.
    void makeCacheAndUpdateTiles(bool update, const void* context);

    // Animated operations. Only one zoom, fit or pan animation runs at a time.
    void zoomToCenter(const QZMapCoordinate& center, double zoom, bool animated);
    void zoomToCenter(const QZMapCoordinate& center, double zoom, bool animated, bool centerInContentLayoutRect,
                      double duration, unsigned animationCurve, Ref<QZMapExtents> zoomingToExtents);
    void animatedZoomToCenter(const QZMapCoordinate& center, double zoom, bool centerInContentLayoutRect,
                              double duration, unsigned animationCurve, bool isAnimationContinuation,
                              Ref<QZMapExtents> zoomingToExtents);
    bool shouldUseAnimatedZoomFit(const QZMapCoordinate& fromCenter, const QZMapCoordinate& toCenter,
                                  double newZoom) const;
    // Whether a fit passes through a lower zoom: the centres are 20 km or more apart.
    bool shouldUseAnimatedZoomFitPulloutZoom(const QZMapCoordinate& fromCenter, const QZMapCoordinate& toCenter) const;
    void fitExtents(const QZMapExtents& extents, bool animated, double duration = kDefaultAnimationDuration);

    // Zoom keeping a view point fixed; an animated one is dropped while another animation runs.
    void zoomTo(double zoom, QPointF pinningDevicePoint, bool animated);
    double zoomToNewValue() const { return m_zoom; }
    void setZoomToNewValue(double zoom);
    double newZoomFromZoom(double zoom, int direction) const;
    double newZoomWithDirection(int direction) const { return newZoomFromZoom(m_zoom, direction); }
    void zoomWithDirection(int direction, QPointF pinningDevicePoint, bool animated);
    void zoomWithDirection(int direction, bool animated);
    void zoomWithLevels(double levels, bool animated);
    void zoomToNonAnimatedly(double zoom);
    void zoomIn() { zoomWithDirection(1, true); }
    void zoomOut() { zoomWithDirection(-1, true); }
    Ref<QZMapZoomContext> zoomContext() const;
    void zoomToContext(const QZMapZoomContext& context, bool animated);

    // Autozoom: steps of `autozoomDelta` about a held centre while the zoom control's knob is held.
    void setAutozoomCenterCoordinate(Ref<QZMapCoordinate> center) { m_autozoomCenterCoordinate = std::move(center); }
    const Ref<QZMapCoordinate>& autozoomCenterCoordinate() const { return m_autozoomCenterCoordinate; }
    void setupAutozoomCenterCoordinate();
    void startAutozoomWithDelta(double delta);
    void stopAutozoom();
    void animateAutozoomDeltaTo(double delta);
    double autozoomDelta() const { return m_autozoomDelta; }
    void setAutozoomDelta(double delta);
    bool isAutozooming() const { return m_isAutozooming; }
    bool autozoomStopPending() const { return m_autozoomStopPending; }

    // Panning.
    void offsetByPixel(double dx, double dy);
    // Moves of at most 2 pixels either way are instant.
    void offsetByPixel(double dx, double dy, bool animated);
    // The least move that shows the extents inside the content area with a margin of 20.
    void panToExtents(const QZMapExtents& extents);
    void ensureCoordinateVisible(const QZMapCoordinate& coordinate);

    // State and stopping; stopping sends no end message.
    bool isAnimating() const { return m_valueAnimation != nullptr; }
    const std::shared_ptr<QZValueAnimation>& currentValueAnimation() const { return m_valueAnimation; }
    const std::shared_ptr<QZValueAnimation>& autozoomDeltaAnimation() const { return m_autozoomDeltaAnimation; }
    QPointF pinnedZoomPoint() const { return m_pinnedZoomPoint; }
    double currentZoomProgress() const { return m_currentZoomProgress; }
    void stopZoomFitAnimation();
    void stopAutozoomAnimation();
    void stopAllAnimationsImmediately();

    void valueAnimation(QZValueAnimation& animation, double progress, const QVariant& context) override;
    void animationDidEnd(platform::TimedAnimation& animation) override;

private:
    void observeValueForKeyPath(const QString& keyPath, platform::Object* object, const platform::KeyValueChange& change,
                                const void* context) override;
    void updateTiles();
    QRectF contentLayoutRectInMapPixels() const;
    void startValueAnimation(std::shared_ptr<QZValueAnimation> animation, int performanceMode);
    void chainAutozoomStep();
    // The pinned view point's offset from the pixel origin, in map pixels.
    QPointF pinnedPointOffset() const;
    void endAutozoomSequence();

    QZMapUpdateDelegate* m_delegate = nullptr;
    QPointF m_pixelOrigin;
    QSizeF m_pixelSize;
    QRectF m_contentLayoutRect;
    double m_zoom = 0.0;
    std::unique_ptr<QZMapProjection> m_projection;
    QZMapTransformation m_transformation;
    std::shared_ptr<QZMapTileCache> m_cache;
    std::shared_ptr<QZMapTileCache> m_overlayCache;
    std::unique_ptr<QZMapTiles> m_tiles;
    Ref<QZMapCoordinate> m_zoomFitTargetCenter;

    std::shared_ptr<QZValueAnimation> m_valueAnimation;
    QPointF m_pinnedZoomPoint;
    Ref<QZMapCoordinate> m_pinnedZoomCoordinate;
    double m_currentZoomProgress = 0.0;
    std::shared_ptr<QZValueAnimation> m_autozoomDeltaAnimation;
    bool m_isAutozooming = false;
    bool m_autozoomStopPending = false;
    Ref<QZMapCoordinate> m_autozoomCenterCoordinate;
    double m_autozoomDelta = 0.0;
};

Q_DECLARE_METATYPE(std::shared_ptr<QZMapTileCache>)
