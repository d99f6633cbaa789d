/*
 * Implements the model's latitude/longitude box: building it from text, track points or
 * coordinates, growing it point by point, and testing or measuring how two boxes relate. A box
 * grows through takeNoteOfNewCoordinate, which seeds both corners from the first point while the
 * box is not valid, then widens each corner axis by axis. The altitude minimum and maximum travel
 * along in the corners' corrected altitudes. Areas are the product of two geodesic edge lengths in
 * square metres, and compare grades how closely two boxes coincide.
 */
#include "src/core/model/GeoMapExtents.h"

#include "src/core/model/TrackPoint.h"
#include "platform/core/Format.h"
#include "platform/core/NumberParsing.h"

#include <QStringList>
#include <algorithm>

namespace {

// Centres closer than this many metres make compare return 2 for boxes that neither overlap nor
// contain each other's centre.
constexpr double kSameAreaCentreDistance = 1000.0;

} // namespace

GeoMapExtents GeoMapExtents::geoMapExtentsWithText(const QString& text)
{
    GeoMapExtents extents;
    // Expects "swLat,swLon,neLat,neLon". Any other number of parts returns a default box. Each
    // part is parsed with no range check, and the altitudes stay 0.
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return extents;
    using platform::NumberParsing::doubleValue;
    extents.m_southWest.setLatitude(doubleValue(parts[0]));
    extents.m_southWest.setLongitude(doubleValue(parts[1]));
    extents.m_northEast.setLatitude(doubleValue(parts[2]));
    extents.m_northEast.setLongitude(doubleValue(parts[3]));
    return extents;
}

GeoMapExtents GeoMapExtents::geoMapExtentsWithTrack(std::span<const TrackPoint> track)
{
    GeoMapExtents extents;
    for (const TrackPoint& point : track)
        extents.takeNoteOfNewCoordinate(point.coordinate());
    return extents;
}

GeoMapExtents GeoMapExtents::geoMapExtentsWithTrack(std::span<const TrackPoint> track, qsizetype fromIndex,
                                                    qsizetype toIndex)
{
    GeoMapExtents extents;
    // Indexes are clamped to the track, so an inverted or entirely out-of-range span notes
    // nothing. For example, -5 to 99 on a 10-point track covers indexes 0 to 9.
    const qsizetype first = std::max<qsizetype>(fromIndex, 0);
    const qsizetype last = std::min<qsizetype>(toIndex, qsizetype(track.size()) - 1);
    for (qsizetype index = first; index <= last; ++index)
        extents.takeNoteOfNewCoordinate(track[size_t(index)].coordinate());
    return extents;
}

GeoMapExtents GeoMapExtents::geoMapExtentsWithCoordinates(std::span<const GeoCoordinate> coordinates)
{
    GeoMapExtents extents;
    for (const GeoCoordinate& coordinate : coordinates)
        extents.takeNoteOfNewCoordinate(coordinate);
    return extents;
}

std::optional<GeoMapExtents> GeoMapExtents::geoMapExtentsByIntersectingExtents(const GeoMapExtents& first,
                                                                               const GeoMapExtents& second)
{
    if (first.isEmpty() || second.isEmpty())
        return std::nullopt;
    const GeoCoordinate& sw1 = first.m_southWest;
    const GeoCoordinate& ne1 = first.m_northEast;
    const GeoCoordinate& sw2 = second.m_southWest;
    const GeoCoordinate& ne2 = second.m_northEast;
    // Each test uses <=, so boxes that only touch along an edge count as disjoint.
    if (ne1.longitude() <= sw2.longitude() || ne2.longitude() <= sw1.longitude()
        || ne1.latitude() <= sw2.latitude() || ne2.latitude() <= sw1.latitude())
        return std::nullopt;
    // Takes the larger south-west and the smaller north-east on each axis, with altitudes 0. For
    // example, latitudes 0–10 and 5–20 give 5–10.
    return GeoMapExtents(GeoCoordinate(std::max(sw1.latitude(), sw2.latitude()),
                                       std::max(sw1.longitude(), sw2.longitude()), 0.0, 0.0),
                         GeoCoordinate(std::min(ne1.latitude(), ne2.latitude()),
                                       std::min(ne1.longitude(), ne2.longitude()), 0.0, 0.0));
}

bool GeoMapExtents::isEmpty() const
{
    // A box with zero or negative extent on either axis is empty, so a box built from a single
    // point is empty.
    return m_southWest.latitude() >= m_northEast.latitude() || m_southWest.longitude() >= m_northEast.longitude()
           || !isValid();
}

void GeoMapExtents::makeEmpty()
{
    // Only latitude and longitude are cleared; the corners' altitudes and ignored flags remain.
    m_southWest.setLatitude(0.0);
    m_southWest.setLongitude(0.0);
    m_northEast.setLatitude(0.0);
    m_northEast.setLongitude(0.0);
}

GeoCoordinate GeoMapExtents::center() const
{
    // The centre's altitude is the mean of the corners' corrected altitudes, which
    // takeNoteOfCoordinate keeps at the lowest and highest seen.
    return GeoCoordinate::geoCoordinateWithLatitude((m_southWest.latitude() + m_northEast.latitude()) / 2.0,
                                                    (m_southWest.longitude() + m_northEast.longitude()) / 2.0,
                                                    (m_southWest.altitude() + m_northEast.altitude()) / 2.0);
}

double GeoMapExtents::area() const
{
    // Width and height are the south and east edges, measured to a shared south-east corner,
    // giving square metres. If any of the three corners involved is not valid, for example one
    // with latitude 0, distanceTo returns 0 and so does the area.
    const GeoCoordinate southEast(m_southWest.latitude(), m_northEast.longitude(), 0.0, 0.0);
    return m_southWest.distanceTo(southEast) * m_northEast.distanceTo(southEast);
}

void GeoMapExtents::expandByLatitude(double latitude, double longitude)
{
    // Both corners move outward by the given number of degrees. Negative values shrink the box,
    // and nothing is clamped.
    m_southWest.setLatitude(m_southWest.latitude() - latitude);
    m_southWest.setLongitude(m_southWest.longitude() - longitude);
    m_northEast.setLatitude(m_northEast.latitude() + latitude);
    m_northEast.setLongitude(m_northEast.longitude() + longitude);
}

GeoMapExtents GeoMapExtents::extentsByExpandingLatitude(double latitude, double longitude) const
{
    GeoMapExtents copy = *this;
    copy.expandByLatitude(latitude, longitude);
    return copy;
}

void GeoMapExtents::takeNoteOfCoordinate(const GeoCoordinate& coordinate)
{
    // A coordinate that is ignored or has no position leaves the box unchanged. Otherwise
    // latitude, longitude and altitude each widen independently.
    if (!coordinate.isValid())
        return;
    if (coordinate.latitude() < m_southWest.latitude())
        m_southWest.setLatitude(coordinate.latitude());
    if (coordinate.longitude() < m_southWest.longitude())
        m_southWest.setLongitude(coordinate.longitude());
    if (coordinate.altitude() < m_southWest.altitude())
        m_southWest.setAltitude(coordinate.altitude());
    if (coordinate.latitude() > m_northEast.latitude())
        m_northEast.setLatitude(coordinate.latitude());
    if (coordinate.longitude() > m_northEast.longitude())
        m_northEast.setLongitude(coordinate.longitude());
    if (coordinate.altitude() > m_northEast.altitude())
        m_northEast.setAltitude(coordinate.altitude());
}

void GeoMapExtents::takeNoteOfNewCoordinate(const GeoCoordinate& coordinate)
{
    // While the box is not valid, the coordinate replaces both corners instead of being compared
    // with them, so a default box never keeps 0 as a bound.
    if (isValid())
        takeNoteOfCoordinate(coordinate);
    else
        resetObservedCoordinatesWith(coordinate);
}

void GeoMapExtents::resetObservedCoordinatesWith(const GeoCoordinate& coordinate)
{
    // Raw altitudes are set to 0 and corrected altitudes take the coordinate's, while neither
    // corner takes the coordinate's ignored flag.
    for (GeoCoordinate* corner : {&m_southWest, &m_northEast}) {
        corner->setLatitude(coordinate.latitude());
        corner->setLongitude(coordinate.longitude());
        corner->setAltitudeRaw(0.0);
        corner->setAltitude(coordinate.altitude());
    }
}

bool GeoMapExtents::isCoordinateInExtents(const GeoCoordinate& coordinate) const
{
    // Inclusive on every edge, with no validity check on the coordinate.
    return coordinate.isSouthWestOf(m_northEast) && coordinate.isNorthEastOf(m_southWest);
}

bool GeoMapExtents::overlapsWith(const GeoMapExtents& other) const
{
    // Tests whether any of this box's four corners lies inside other. compare calls it in both
    // directions, because a box lying strictly inside this one contains none of this box's
    // corners.
    const GeoCoordinate northWest(m_northEast.latitude(), m_southWest.longitude(), 0.0, 0.0);
    const GeoCoordinate southEast(m_southWest.latitude(), m_northEast.longitude(), 0.0, 0.0);
    return other.isCoordinateInExtents(m_southWest) || other.isCoordinateInExtents(m_northEast)
           || other.isCoordinateInExtents(northWest) || other.isCoordinateInExtents(southEast);
}

bool GeoMapExtents::containsExtents(const GeoMapExtents& other) const
{
    // Inclusive, so a box contains itself.
    return m_southWest.isSouthWestOf(other.m_southWest) && m_northEast.isNorthEastOf(other.m_northEast);
}

int GeoMapExtents::compare(const GeoMapExtents& other) const
{
    // Grades how closely two boxes coincide, with smaller meaning closer. The result is 0 when
    // either box contains the other's centre and 1 when a corner of one lies in the other. It is 2
    // when the centres are less than kSameAreaCentreDistance metres apart, and 3 otherwise or when
    // either centre is not valid.
    const GeoCoordinate ownCenter = center();
    const GeoCoordinate otherCenter = other.center();
    if (!ownCenter.isValid() || !otherCenter.isValid())
        return 3;
    if (isCoordinateInExtents(otherCenter) || other.isCoordinateInExtents(ownCenter))
        return 0;
    if (overlapsWith(other) || other.overlapsWith(*this))
        return 1;
    if (ownCenter.distanceTo(otherCenter) < kSameAreaCentreDistance)
        return 2;
    return 3;
}

double GeoMapExtents::overlappingAreaPercentWithExtents(const GeoMapExtents& other) const
{
    // Gives the overlap as a fraction of this box's own area, from 0 to 1, and is not symmetric.
    // For example, a 10×10 km box with a 5×10 km overlap gives 0.5. No overlap, or a zero own
    // area, gives 0.
    const auto intersection = geoMapExtentsByIntersectingExtents(*this, other);
    const double ownArea = area();
    if (!intersection || ownArea == 0.0)
        return 0.0;
    return intersection->area() / ownArea;
}

QString GeoMapExtents::description() const
{
    // Each %@ takes a corner's own description, so only latitudes and longitudes appear.
    return platform::stringWithFormat(QStringLiteral("SW: %@; NE: %@"), m_southWest.description(),
                                      m_northEast.description());
}
