#pragma once

#include "platform/core/Ref.h"

#include <QColor>
#include <QPointF>
#include <QString>

#include <atomic>
#include <limits>
#include <memory>
#include <numbers>
#include <optional>

// Degrees to radians, for the projections and distances on the sphere.
inline constexpr double kQZMapRadiansPerDegree = std::numbers::pi / 180.0;

class QRectF;
class QZMapExtents;

// The same alias as the platform's, so that code seeing both finds one.
using platform::Ref;

// Geodesic distance in metres on the WGS-84 ellipsoid (Vincenty's inverse formula),
// rounded to the millimetre. A point at (0, 0) marks a missing position and gives 0.
double QZMapGeodesicDistance(double latitude1, double longitude1, double latitude2, double longitude2);

// Where a map placed points at its current scale. A point placed in a frame keeps its world pixel
// (the Mercator position times the scale) and reads its view point through the frame's origin, so
// a pan at an unchanged scale moves every point of the frame by moving the frame alone.
struct QZMapPlacementFrame {
    double scale = 0.0;
    double originX = 0.0; // view x = world x − originX
    double top = 0.0;     // view y = top − world y (y grows northward in the view)
    // Points placed in this frame and not moved since; any change of theirs takes them out.
    std::atomic<qint64> placedPoints{0};
};

// A geographic point in degrees (north and east positive) with an altitude in metres,
// plus the drawing state the map keeps per point. Held by identity (no value equality).
class QZMapCoordinate {
public:
    // Clamps the latitude to -90…90 (not-a-number becomes 90) and folds the longitude
    // into -180…180. `noWrap` is accepted for callers and changes nothing.
    QZMapCoordinate(double latitude, double longitude, double altitude = 0.0, bool noWrap = false);
    // A copy stands where the original stands now, in no frame.
    QZMapCoordinate(const QZMapCoordinate& other);
    QZMapCoordinate& operator=(const QZMapCoordinate& other);
    // A list may be released on another thread: only the frame's count is touched then.
    ~QZMapCoordinate()
    {
        if (m_frame)
            m_frame->placedPoints.fetch_sub(1, std::memory_order_relaxed);
    }

    static Ref<QZMapCoordinate> mapCoordinateWithLatitude(double latitude, double longitude,
                                                          double altitude = 0.0, bool noWrap = false);
    Ref<QZMapCoordinate> mapCoordinateWithOffsetLatitude(double latitude, double longitude,
                                                         double altitude) const;
    // Moves this point in place, without clamping or wrapping.
    void offsetByLatitude(double latitude, double longitude, double altitude);

    // A new point from latitude, longitude and altitude only (no drawing state).
    Ref<QZMapCoordinate> copy() const;

    double latitude() const { return m_latitude; }
    void setLatitude(double value)
    {
        leaveFrame();
        m_latitude = value;
        forgetMercatorPosition();
    }
    double longitude() const { return m_longitude; }
    void setLongitude(double value)
    {
        leaveFrame();
        m_longitude = value;
        forgetMercatorPosition();
    }
    double altitude() const { return m_altitude; }
    void setAltitude(double value) { m_altitude = value; }

    bool visible() const { return m_visible; }
    void setVisible(bool value) { m_visible = value; }
    QPointF mapPoint() const
    {
        return m_frame ? QPointF(m_mapPoint.x() - m_frame->originX, m_frame->top - m_mapPoint.y()) : m_mapPoint;
    }
    void setMapPoint(QPointF value)
    {
        leaveFrame();
        m_mapPoint = value;
    }
    // Places the point at `world` pixels in the frame: its view point then follows the frame.
    void setWorldPoint(QPointF world, const std::shared_ptr<QZMapPlacementFrame>& frame)
    {
        if (m_frame != frame) {
            leaveFrame();
            m_frame = frame;
            frame->placedPoints.fetch_add(1, std::memory_order_relaxed);
        }
        m_mapPoint = world;
    }
    const std::optional<QColor>& decorationColor() const { return m_decorationColor; }
    void setDecorationColor(std::optional<QColor> value) { m_decorationColor = value; }
    double decorationStrength() const { return m_decorationStrength; }
    void setDecorationStrength(double value) { m_decorationStrength = value; }
    const std::optional<QColor>& secondaryDecorationColor() const { return m_secondaryDecorationColor; }
    void setSecondaryDecorationColor(std::optional<QColor> value) { m_secondaryDecorationColor = value; }
    const std::shared_ptr<void>& representedObject() const { return m_representedObject; }
    void setRepresentedObject(std::shared_ptr<void> value) { m_representedObject = std::move(value); }

    // (0, 0) is the marker of a missing position.
    bool isValid() const { return !(m_latitude == 0.0 && m_longitude == 0.0); }
    bool isEqualToCoordinate(const QZMapCoordinate& other, bool excludingAltitude) const;
    bool isSouthOf(const QZMapCoordinate& other) const { return m_latitude < other.m_latitude; }
    bool isNorthOf(const QZMapCoordinate& other) const { return m_latitude > other.m_latitude; }
    bool isWestOf(const QZMapCoordinate& other) const { return m_longitude < other.m_longitude; }
    bool isEastOf(const QZMapCoordinate& other) const { return m_longitude > other.m_longitude; }
    // 1 descending, -1 ascending, 0 same.
    int compare(const QZMapCoordinate& other) const;
    double distanceTo(const QZMapCoordinate& other) const;

    Ref<QZMapExtents> pointExtentsWithApproximateLength(double metres) const;
    Ref<QZMapExtents> fiveHundretMeterPointExtents() const;
    Ref<QZMapExtents> oneKilometerPointExtents() const;

    // The spherical Mercator position with the world as the unit square, y growing southward
    // (latitudes clamped to the square's limit). Computed once per position: the map turns it
    // into a view point with one multiply-add per axis.
    QPointF normalizedMercatorPosition()
    {
        if (m_mercator.x() != m_mercator.x()) // not known yet
            m_mercator = computeNormalizedMercatorPosition();
        return m_mercator;
    }

    // Projects into a view of `scale` pixels for the whole world; y grows northward.
    QPointF fastSphericalMercatorProjectionWithScale(double scale, const QRectF& bounds,
                                                     QPointF* mappedPoint = nullptr);

    QString shortDescription() const;
    QString description() const;

private:
    QPointF computeNormalizedMercatorPosition() const;
    void forgetMercatorPosition() { m_mercator = QPointF(kUnknown, kUnknown); }
    // Keeps the view point where it stands, outside any frame.
    void leaveFrame()
    {
        if (!m_frame)
            return;
        m_mapPoint = mapPoint();
        m_frame->placedPoints.fetch_sub(1, std::memory_order_relaxed);
        m_frame.reset();
    }
    static constexpr double kUnknown = std::numeric_limits<double>::quiet_NaN();

    double m_latitude;
    double m_longitude;
    double m_altitude;
    bool m_visible = true;
    QPointF m_mapPoint; // the world pixel while in a frame
    std::shared_ptr<QZMapPlacementFrame> m_frame;
    QPointF m_mercator{kUnknown, kUnknown};
    std::optional<QColor> m_decorationColor;
    double m_decorationStrength = 1.0;
    std::optional<QColor> m_secondaryDecorationColor;
    std::shared_ptr<void> m_representedObject;
};
