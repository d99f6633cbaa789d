#pragma once

#include "framework/map/QZMapCoordinate.h"

#include "platform/archive/Coding.h"

#include <QList>
#include <QPointF>
#include <QRectF>

#include <vector>

// A latitude/longitude box given by its south-west and north-east corners. It never
// wraps across the 180° meridian. A box made empty has no corners; queries then read
// a missing corner as (0, 0, 0). Archived as "QZMapExtents" (GeoCoderAdditions.h reads it).
class QZMapExtents : public platform::Coding {
public:
    QZMapExtents() = default;
    QZMapExtents(Ref<QZMapCoordinate> southWest, Ref<QZMapCoordinate> northEast);

    static Ref<QZMapExtents> mapExtentsWithSouthWest(Ref<QZMapCoordinate> southWest,
                                                     Ref<QZMapCoordinate> northEast);
    using Track = std::vector<Ref<QZMapCoordinate>>;
    // Null for an empty track or an end index below the start index.
    static Ref<QZMapExtents> mapExtentsWithTrack(const Track& track);
    static Ref<QZMapExtents> mapExtentsWithTrack(const Track& track, qsizetype fromIndex, qsizetype toIndex);
    static Ref<QZMapExtents> mapExtentsWithTracks(const std::vector<Track>& tracks);
    static Ref<QZMapExtents> mapExtentsWithExtents(const std::vector<Ref<QZMapExtents>>& extents);
    // "swLat,swLon,neLat,neLon"; null unless there are exactly four parts.
    static Ref<QZMapExtents> mapExtentsWithText(const QString& text);
    // A box from raw values, corners made by the clamping and wrapping constructor.
    static Ref<QZMapExtents> mapExtentsWithValues(double southWestLatitude, double southWestLongitude,
                                                  double northEastLatitude, double northEastLongitude);

    Ref<QZMapExtents> copy() const;

    const Ref<QZMapCoordinate>& southWest() const { return m_southWest; }
    const Ref<QZMapCoordinate>& northEast() const { return m_northEast; }
    QPointF centerMapPoint() const { return m_centerMapPoint; }
    void setCenterMapPoint(QPointF value) { m_centerMapPoint = value; }

    double southWestLatitude() const { return m_southWest ? m_southWest->latitude() : 0.0; }
    double southWestLongitude() const { return m_southWest ? m_southWest->longitude() : 0.0; }
    double northEastLatitude() const { return m_northEast ? m_northEast->latitude() : 0.0; }
    double northEastLongitude() const { return m_northEast ? m_northEast->longitude() : 0.0; }

    Ref<QZMapExtents> mapExtentsByAddingExtents(const QZMapExtents& other) const;
    void expandByAddingExtents(const QZMapExtents& other);
    void expandByAddingCoordinate(const QZMapCoordinate& coordinate);
    Ref<QZMapExtents> mapExtentsByApplyingOffsetLatitude(double latitude, double longitude, double altitude) const;
    Ref<QZMapExtents> mapExtentsByApplyingScalingSpan(double factor) const;

    double latitudeSpan() const { return northEastLatitude() - southWestLatitude(); }
    double longitudeSpan() const { return northEastLongitude() - southWestLongitude(); }
    double longitudeSpanMeters() const;
    Ref<QZMapCoordinate> center() const;
    double diameterDegress() const;
    bool containsCoordinate(const QZMapCoordinate& coordinate) const
    {
        return containsLatitude(coordinate.latitude(), coordinate.longitude());
    }
    // Edges inclusive.
    bool containsLatitude(double latitude, double longitude) const
    {
        return southWestLatitude() <= latitude && latitude <= northEastLatitude()
               && southWestLongitude() <= longitude && longitude <= northEastLongitude();
    }
    bool intersectsExtents(const QZMapExtents& other) const;

    QPointF mappingOfCoordinate(const QZMapCoordinate& coordinate, const QRectF& bounds) const;
    QRectF mappingOfExtents(const QZMapExtents& other, const QRectF& bounds) const;
    Ref<QZMapCoordinate> mappingOfPoint(QPointF point, const QRectF& bounds) const;
    QRectF projectedExtentsRectFromExtents(const QZMapExtents& shown, const QRectF& frame) const;

    QString description() const;

    QString codingClassName() const override;
    // Corner latitudes and longitudes only; altitudes and the centre point are not archived.
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;

private:
    Ref<QZMapCoordinate> m_southWest;
    Ref<QZMapCoordinate> m_northEast;
    QPointF m_centerMapPoint;
};

// Grows the corners (either possibly null) by one coordinate; the shared step of every
// box builder. A null coordinate changes nothing; (0, 0) is taken like any other point.
void QZMapExtentsAddCoordinate(const QZMapCoordinate* coordinate, Ref<QZMapCoordinate>& southWest,
                               Ref<QZMapCoordinate>& northEast);
