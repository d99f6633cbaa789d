#pragma once

#include "src/core/model/GeoCoordinate.h"

#include <QList>
#include <optional>
#include <span>

class TrackPoint;

// The bounding box of model coordinates: a south-west and a north-east corner
// holding the smallest and largest latitude, longitude and corrected altitude
// seen. A fresh box has two all-zero corners and is invalid and empty.
class GeoMapExtents {
public:
    GeoMapExtents() = default;
    GeoMapExtents(const GeoCoordinate& southWest, const GeoCoordinate& northEast)
        : m_southWest(southWest), m_northEast(northEast)
    {
    }

    // "swLat,swLon,neLat,neLon"; any other number of parts gives an empty box.
    static GeoMapExtents geoMapExtentsWithText(const QString& text);
    static GeoMapExtents geoMapExtentsWithTrack(std::span<const TrackPoint> track);
    // Points fromIndex…toIndex inclusive, clipped to the track; none when toIndex < fromIndex.
    static GeoMapExtents geoMapExtentsWithTrack(std::span<const TrackPoint> track, qsizetype fromIndex,
                                                qsizetype toIndex);
    static GeoMapExtents geoMapExtentsWithCoordinates(std::span<const GeoCoordinate> coordinates);
    // The overlap of two boxes with positive width and height, or none.
    static std::optional<GeoMapExtents> geoMapExtentsByIntersectingExtents(const GeoMapExtents& first,
                                                                           const GeoMapExtents& second);

    const GeoCoordinate& southWest() const { return m_southWest; }
    GeoCoordinate& southWest() { return m_southWest; }
    const GeoCoordinate& northEast() const { return m_northEast; }
    GeoCoordinate& northEast() { return m_northEast; }

    // One valid corner suffices.
    bool isValid() const { return m_southWest.isValid() || m_northEast.isValid(); }
    bool isEmpty() const;
    void makeEmpty();

    GeoCoordinate center() const;
    double deltaLatitude() const { return m_northEast.latitude() - m_southWest.latitude(); }
    double deltaLongitude() const { return m_northEast.longitude() - m_southWest.longitude(); }
    // Square metres: southern edge times eastern edge.
    double area() const;

    void expandByLatitude(double latitude, double longitude);
    GeoMapExtents extentsByExpandingLatitude(double latitude, double longitude) const;

    // Widens the box by a valid coordinate.
    void takeNoteOfCoordinate(const GeoCoordinate& coordinate);
    // The first coordinate of an invalid box becomes both corners, valid or not.
    void takeNoteOfNewCoordinate(const GeoCoordinate& coordinate);
    void resetObservedCoordinatesWith(const GeoCoordinate& coordinate);

    // Edges included; the coordinate's validity is not tested.
    bool isCoordinateInExtents(const GeoCoordinate& coordinate) const;
    // Whether `other` holds one of this box's four corners.
    bool overlapsWith(const GeoMapExtents& other) const;
    bool containsExtents(const GeoMapExtents& other) const;
    // Between the centres, in metres.
    double distanceTo(const GeoMapExtents& other) const { return center().distanceTo(other.center()); }
    // Area relation, not an order: 0 one holds the other's centre, 1 overlapping,
    // 2 centres within 1 km, 3 apart (or a centre invalid).
    int compare(const GeoMapExtents& other) const;
    // Intersection area over this area, 0…1.
    double overlappingAreaPercentWithExtents(const GeoMapExtents& other) const;

    QString description() const;

    bool operator==(const GeoMapExtents& other) const = default;

private:
    GeoCoordinate m_southWest;
    GeoCoordinate m_northEast;
};

Q_DECLARE_METATYPE(GeoMapExtents)
