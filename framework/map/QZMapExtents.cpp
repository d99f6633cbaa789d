/*
 * Builds and queries latitude/longitude boxes. Every builder starts from two null corners, feeds
 * coordinates through QZMapExtentsAddCoordinate and ends in boxOrNull, so input with no usable
 * coordinate yields a null box rather than one with null corners. Growing in place builds fresh
 * corners too, so corner objects shared with other boxes are never changed. The mapping methods
 * convert linearly between degrees and a rectangle, with the south-west corner at the rectangle's
 * origin and latitude increasing along y.
 */
#include "framework/map/QZMapExtents.h"

#include "platform/core/Log.h"
#include "platform/core/NumberParsing.h"

#include <QStringList>

#include <cmath>

void QZMapExtentsAddCoordinate(const QZMapCoordinate* coordinate, Ref<QZMapCoordinate>& southWest,
                               Ref<QZMapCoordinate>& northEast)
{
    if (!coordinate)
        return;
    // The first coordinate becomes both corners as new objects, so the caller's coordinate is
    // never changed later; each corner keeps that first altitude.
    if (!southWest) {
        southWest = std::make_shared<QZMapCoordinate>(coordinate->latitude(), coordinate->longitude(),
                                                      coordinate->altitude());
    } else {
        // For example, after (10, 20) and then (5, 30) the box runs from (5, 20) to (10, 30).
        if (coordinate->isSouthOf(*southWest))
            southWest->setLatitude(coordinate->latitude());
        if (coordinate->isWestOf(*southWest))
            southWest->setLongitude(coordinate->longitude());
    }
    if (!northEast) {
        northEast = std::make_shared<QZMapCoordinate>(coordinate->latitude(), coordinate->longitude(),
                                                      coordinate->altitude());
    } else {
        if (coordinate->isNorthOf(*northEast))
            northEast->setLatitude(coordinate->latitude());
        if (coordinate->isEastOf(*northEast))
            northEast->setLongitude(coordinate->longitude());
    }
}

namespace {

Ref<QZMapExtents> boxOrNull(Ref<QZMapCoordinate> southWest, Ref<QZMapCoordinate> northEast)
{
    if (!southWest || !northEast)
        return nullptr;
    return QZMapExtents::mapExtentsWithSouthWest(std::move(southWest), std::move(northEast));
}

void addCorners(const QZMapExtents& extents, Ref<QZMapCoordinate>& southWest, Ref<QZMapCoordinate>& northEast)
{
    // A box with null corners adds nothing, because null coordinates are ignored.
    QZMapExtentsAddCoordinate(extents.southWest().get(), southWest, northEast);
    QZMapExtentsAddCoordinate(extents.northEast().get(), southWest, northEast);
}

} // namespace

QZMapExtents::QZMapExtents(Ref<QZMapCoordinate> southWest, Ref<QZMapCoordinate> northEast)
    : m_southWest(std::move(southWest))
    , m_northEast(std::move(northEast))
{
}

Ref<QZMapExtents> QZMapExtents::mapExtentsWithSouthWest(Ref<QZMapCoordinate> southWest,
                                                        Ref<QZMapCoordinate> northEast)
{
    return std::make_shared<QZMapExtents>(std::move(southWest), std::move(northEast));
}

Ref<QZMapExtents> QZMapExtents::mapExtentsWithTrack(const Track& track)
{
    if (track.empty())
        return nullptr;
    // The whole track, first to last index inclusive.
    return mapExtentsWithTrack(track, 0, qsizetype(track.size()) - 1);
}

Ref<QZMapExtents> QZMapExtents::mapExtentsWithTrack(const Track& track, qsizetype fromIndex, qsizetype toIndex)
{
    if (toIndex < fromIndex)
        return nullptr;
    Ref<QZMapCoordinate> southWest, northEast;
    // Indexes go through at(), so a negative or past-the-end index throws std::out_of_range; null
    // coordinates are skipped, and a range made only of nulls gives null.
    for (qsizetype i = fromIndex; i <= toIndex; ++i)
        QZMapExtentsAddCoordinate(track.at(size_t(i)).get(), southWest, northEast);
    return boxOrNull(std::move(southWest), std::move(northEast));
}

Ref<QZMapExtents> QZMapExtents::mapExtentsWithTracks(const std::vector<Track>& tracks)
{
    Ref<QZMapCoordinate> southWest, northEast;
    for (const auto& track : tracks)
        for (const auto& coordinate : track)
            QZMapExtentsAddCoordinate(coordinate.get(), southWest, northEast);
    return boxOrNull(std::move(southWest), std::move(northEast));
}

Ref<QZMapExtents> QZMapExtents::mapExtentsWithExtents(const std::vector<Ref<QZMapExtents>>& extents)
{
    Ref<QZMapCoordinate> southWest, northEast;
    for (const auto& box : extents)
        if (box)
            addCorners(*box, southWest, northEast);
    return boxOrNull(std::move(southWest), std::move(northEast));
}

Ref<QZMapExtents> QZMapExtents::mapExtentsWithText(const QString& text)
{
    // "1,2,3" or "1,2,3,4,5" give null; "1,2,3," has four parts and its empty last part is read as
    // 0.
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return nullptr;
    // A decimal prefix after leading spaces, "." whatever the locale; unreadable text counts as 0.
    using platform::NumberParsing::doubleValue;
    return mapExtentsWithValues(doubleValue(parts[0]), doubleValue(parts[1]), doubleValue(parts[2]),
                                doubleValue(parts[3]));
}

Ref<QZMapExtents> QZMapExtents::mapExtentsWithValues(double southWestLatitude, double southWestLongitude,
                                                     double northEastLatitude, double northEastLongitude)
{
    return mapExtentsWithSouthWest(QZMapCoordinate::mapCoordinateWithLatitude(southWestLatitude, southWestLongitude),
                                   QZMapCoordinate::mapCoordinateWithLatitude(northEastLatitude, northEastLongitude));
}

Ref<QZMapExtents> QZMapExtents::copy() const
{
    // Copies the corners themselves; the centre map point of the copy starts at its default.
    return mapExtentsWithSouthWest(m_southWest ? m_southWest->copy() : nullptr,
                                   m_northEast ? m_northEast->copy() : nullptr);
}

Ref<QZMapExtents> QZMapExtents::mapExtentsByAddingExtents(const QZMapExtents& other) const
{
    Ref<QZMapCoordinate> southWest, northEast;
    addCorners(*this, southWest, northEast);
    addCorners(other, southWest, northEast);
    return boxOrNull(std::move(southWest), std::move(northEast));
}

void QZMapExtents::expandByAddingExtents(const QZMapExtents& other)
{
    Ref<QZMapCoordinate> southWest, northEast;
    // Reads this box's corners into fresh locals instead of growing them in place; if both boxes
    // are empty the corners stay null.
    addCorners(*this, southWest, northEast);
    addCorners(other, southWest, northEast);
    m_southWest = std::move(southWest);
    m_northEast = std::move(northEast);
}

void QZMapExtents::expandByAddingCoordinate(const QZMapCoordinate& coordinate)
{
    Ref<QZMapCoordinate> southWest, northEast;
    addCorners(*this, southWest, northEast);
    QZMapExtentsAddCoordinate(&coordinate, southWest, northEast);
    m_southWest = std::move(southWest);
    m_northEast = std::move(northEast);
}

Ref<QZMapExtents> QZMapExtents::mapExtentsByApplyingOffsetLatitude(double latitude, double longitude,
                                                                   double altitude) const
{
    const QZMapCoordinate origin(0.0, 0.0);
    // A missing corner is offset from (0, 0).
    const QZMapCoordinate& southWest = m_southWest ? *m_southWest : origin;
    const QZMapCoordinate& northEast = m_northEast ? *m_northEast : origin;
    return mapExtentsWithSouthWest(southWest.mapCoordinateWithOffsetLatitude(latitude, longitude, altitude),
                                   northEast.mapCoordinateWithOffsetLatitude(latitude, longitude, altitude));
}

Ref<QZMapExtents> QZMapExtents::mapExtentsByApplyingScalingSpan(double factor) const
{
    // Moves each edge out by half the growth in span: a 2° latitude span scaled by 1.5 moves each
    // edge 0.5°, giving 3°; factors below 1 move the edges inward.
    const double d = (factor * latitudeSpan() - latitudeSpan()) / 2.0;
    const double e = (factor * longitudeSpan() - longitudeSpan()) / 2.0;
    const QZMapCoordinate origin(0.0, 0.0);
    const QZMapCoordinate& southWest = m_southWest ? *m_southWest : origin;
    const QZMapCoordinate& northEast = m_northEast ? *m_northEast : origin;
    auto scaled = mapExtentsWithSouthWest(southWest.mapCoordinateWithOffsetLatitude(-d, -e, 0.0),
                                          northEast.mapCoordinateWithOffsetLatitude(d, e, 0.0));
    // Writes the old and new box to the log on every call.
    platform::logLine(QStringLiteral("Old: %1\nNew: %2").arg(description(), scaled->description()));
    return scaled;
}

double QZMapExtents::longitudeSpanMeters() const
{
    // East-west distance depends on latitude, so it is measured along the middle latitude: a box
    // from 10° to 20° is measured at 15°.
    const double middle = southWestLatitude() + latitudeSpan() / 2.0;
    const QZMapCoordinate west(middle, southWestLongitude(), m_southWest ? m_southWest->altitude() : 0.0);
    const QZMapCoordinate east(middle, northEastLongitude(), m_northEast ? m_northEast->altitude() : 0.0);
    return west.distanceTo(east);
}

Ref<QZMapCoordinate> QZMapExtents::center() const
{
    const double southWestAltitude = m_southWest ? m_southWest->altitude() : 0.0;
    const double northEastAltitude = m_northEast ? m_northEast->altitude() : 0.0;
    // A plain mean of the corners, in keeping with boxes that never wrap the 180° meridian.
    return QZMapCoordinate::mapCoordinateWithLatitude((southWestLatitude() + northEastLatitude()) / 2.0,
                                                      (southWestLongitude() + northEastLongitude()) / 2.0,
                                                      (southWestAltitude + northEastAltitude) / 2.0);
}

double QZMapExtents::diameterDegress() const
{
    // Treats degrees as flat: spans of 3° and 4° give 5.
    return std::sqrt(latitudeSpan() * latitudeSpan() + longitudeSpan() * longitudeSpan());
}

bool QZMapExtents::intersectsExtents(const QZMapExtents& other) const
{
    // Edges are inclusive, so boxes that only touch count as intersecting.
    return northEastLatitude() >= other.southWestLatitude() && southWestLatitude() <= other.northEastLatitude()
           && southWestLongitude() <= other.northEastLongitude()
           && northEastLongitude() >= other.southWestLongitude();
}

QPointF QZMapExtents::mappingOfCoordinate(const QZMapCoordinate& coordinate, const QRectF& bounds) const
{
    // A box with no height or no width would divide by zero, so every coordinate then maps to the
    // top-left corner.
    if (latitudeSpan() == 0.0 || longitudeSpan() == 0.0)
        return bounds.topLeft();
    // For example, a box 0–10° both ways in bounds (0, 0, 100, 100) puts latitude 5, longitude 2
    // at (20, 50).
    return QPointF(bounds.x() + bounds.width() / longitudeSpan() * (coordinate.longitude() - southWestLongitude()),
                   bounds.y() + bounds.height() / latitudeSpan() * (coordinate.latitude() - southWestLatitude()));
}

QRectF QZMapExtents::mappingOfExtents(const QZMapExtents& other, const QRectF& bounds) const
{
    const QZMapCoordinate origin(0.0, 0.0);
    const QPointF southWest = mappingOfCoordinate(other.southWest() ? *other.southWest() : origin, bounds);
    const QPointF northEast = mappingOfCoordinate(other.northEast() ? *other.northEast() : origin, bounds);
    // The size is the difference of the mapped corners.
    return QRectF(southWest, QSizeF(northEast.x() - southWest.x(), northEast.y() - southWest.y()));
}

Ref<QZMapCoordinate> QZMapExtents::mappingOfPoint(QPointF point, const QRectF& bounds) const
{
    // The inverse of mappingOfCoordinate; the altitude is taken from the south-west corner.
    return QZMapCoordinate::mapCoordinateWithLatitude(
        southWestLatitude() + (point.y() - bounds.y()) / bounds.height() * latitudeSpan(),
        southWestLongitude() + (point.x() - bounds.x()) / bounds.width() * longitudeSpan(),
        m_southWest ? m_southWest->altitude() : 0.0);
}

QRectF QZMapExtents::projectedExtentsRectFromExtents(const QZMapExtents& shown, const QRectF& frame) const
{
    // Places this box within a frame that shows `shown`: shown spanning 0–10° across a 100-point
    // frame and this box starting at longitude 2 puts its left edge 20 points in.
    const double sx = frame.width() / shown.longitudeSpan();
    const double sy = frame.height() / shown.latitudeSpan();
    return QRectF(frame.x() + (southWestLongitude() - shown.southWestLongitude()) * sx,
                  frame.y() + (southWestLatitude() - shown.southWestLatitude()) * sy,
                  longitudeSpan() * sx, latitudeSpan() * sy);
}

QString QZMapExtents::description() const
{
    const QZMapCoordinate origin(0.0, 0.0);
    // The output has the form used in the scaling log.
    return QString::asprintf("SW: %s\nNE: %s\ndLon: %.6f\ndLat: %.6f",
                             qUtf8Printable((m_southWest ? *m_southWest : origin).description()),
                             qUtf8Printable((m_northEast ? *m_northEast : origin).description()),
                             longitudeSpan(), latitudeSpan());
}
