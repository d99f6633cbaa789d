/*
 * Turns a track of geographic points into a bordered line drawn on a map rectangle, and into small
 * track thumbnails. drawActivity works out the ground proportions of the extents, fits them into
 * the given rectangle and hands over to drawActivityInAdjustedRect. That builds a one-off drawer
 * holding the rectangle, extents and granularity, which builds a QPainterPath of the chosen index
 * range and strokes it twice. Points without a valid coordinate are skipped throughout, either by
 * index checks or by searching with validIndexFrom. TrackThumbnailRenderer uses the same path to
 * draw into a bitmap at twice the point size.
 */
#include "src/views/ActivityTrackDrawer.h"

#include "framework/common/GeometryFunctions.h"
#include "framework/drawing/QZColors.h"
#include "src/core/model/LapMetrics.h"
#include "src/core/model/TrackPoint.h"

#include <QPainter>
#include <QPen>
#include <cmath>
#include <limits>

namespace {

// False both for an index outside the track and for a point whose coordinate is invalid, so
// callers need no separate bounds check.
bool hasValidCoordinate(std::span<const TrackPoint> track, qint64 index)
{
    return index >= 0 && index < qint64(track.size()) && track[size_t(index)].coordinate().isValid();
}

// Steps by direction (+1 or -1 in every caller here) starting at index itself, and returns the
// first index with a valid coordinate, or -1 once it runs off either end of the track.
qint64 validIndexFrom(std::span<const TrackPoint> track, qint64 index, int direction)
{
    for (; index >= 0 && index < qint64(track.size()); index += direction) {
        if (hasValidCoordinate(track, index))
            return index;
    }
    return -1;
}

} // namespace

namespace ActivityTrackGeometry {

// Linear in both axes: the south-west corner lands on rect's origin and each full delta spans the
// width or height. Example: south-west longitude 10, deltaLongitude 2, longitude 11 gives x =
// rect.x() + 0.5 * width. Larger latitudes give larger y, so north is up only on a y-up painter.
QPointF mapCoordinateToMap(double latitude, double longitude, const QRectF& rect, const GeoMapExtents& extents)
{
    const GeoCoordinate& sw = extents.southWest();
    const double x = rect.x() + (longitude - sw.longitude()) / extents.deltaLongitude() * rect.width();
    const double y = rect.y() + (latitude - sw.latitude()) / extents.deltaLatitude() * rect.height();
    return {x, y};
}

QPointF mapTrackPointToMap(const TrackPoint& point, const QRectF& rect, const GeoMapExtents& extents)
{
    return mapCoordinateToMap(point.coordinate().latitude(), point.coordinate().longitude(), rect, extents);
}

QPointF mapTrackPointIndexToMap(std::span<const TrackPoint> track, qint64 index, const QRectF& rect,
                                const GeoMapExtents& extents)
{
    if (index < 0 || index >= qint64(track.size()))
        return {};
    return mapTrackPointToMap(track[size_t(index)], rect, extents);
}

// The search starts one step past index, so index itself is never the result, even when its
// coordinate is valid.
QPointF mapNextTrackPointIndexToMap(std::span<const TrackPoint> track, qint64 index, int direction,
                                    const QRectF& rect, const GeoMapExtents& extents)
{
    const qint64 found = validIndexFrom(track, index + direction, direction);
    return found < 0 ? QPointF() : mapTrackPointToMap(track[size_t(found)], rect, extents);
}

// a is the point at index; b is its nearest valid neighbour, used only for the direction of the
// perpendicular of length vectorLength through a.
bool crossSectionPointsAtIndex(std::span<const TrackPoint> track, qint64 index, const QRectF& rect,
                               const GeoMapExtents& extents, double vectorLength, QPointF* normalStart,
                               QPointF* normalCenter, QPointF* normalEnd)
{
    const qint64 count = qint64(track.size());
    if (index < 0 || index >= count || count < 3)
        return false;
    const QPointF a = mapTrackPointToMap(track[size_t(index)], rect, extents);
    // Before the index first (after it at the start), then the other side.
    const int direction = index == 0 ? 1 : -1;
    qint64 neighbour = validIndexFrom(track, index + direction, direction);
    bool neighbourAfter = direction > 0;
    if (neighbour < 0) {
        neighbour = validIndexFrom(track, index - direction, -direction);
        neighbourAfter = direction < 0;
    }
    QPointF b = neighbour < 0 ? a : mapTrackPointToMap(track[size_t(neighbour)], rect, extents);
    // With no neighbour, or a neighbour on the same spot, b is moved vectorLength to the left so
    // the perpendicular still has a direction to work from.
    if (b == a)
        b.setX(b.x() - vectorLength);
    QPointF first;
    QPointF second;
    QZPerpendicularPoints(a, b, vectorLength, &first, &second);
    // A neighbour after index points a to b the other way from one before it, so the pair is
    // swapped to keep the same side as normalStart. With no neighbour, the pair is swapped only
    // when index is not 0.
    if ((neighbour >= 0 && neighbourAfter) || (neighbour < 0 && index != 0))
        std::swap(first, second);
    if (normalStart)
        *normalStart = first;
    if (normalCenter)
        *normalCenter = a;
    if (normalEnd)
        *normalEnd = second;
    return true;
}

} // namespace ActivityTrackGeometry

// Scales the longitude span by the ground length of a degree of longitude at the centre latitude,
// taken relative to its length at the equator, so both sides are in latitude degrees. Example: at
// 60° the factor is about 0.501, so a 1°×1° box gives about 0.5 × 1.
QSizeF ActivityTrackDrawer::projectedRectSizeForExtents(const GeoMapExtents& extents)
{
    const double longitudeSpan = extents.deltaLongitude();
    const double latitudeSpan = extents.deltaLatitude();
    // Written as negated comparisons so that NaN spans are also treated as empty.
    if (!(longitudeSpan > 0.0) || !(latitudeSpan > 0.0))
        return {};
    const double phi = extents.center().latitude() * M_PI / 180.0;
    const double factor =
        (111.41288 * std::cos(phi) - 0.0935 * std::cos(3 * phi) + 0.00012 * std::cos(5 * phi)) / 111.3195;
    return {longitudeSpan * factor, latitudeSpan};
}

void ActivityTrackDrawer::drawActivity(QPainter& painter, const LapMetrics* lap, std::span<const TrackPoint> track,
                                       const QRectF& rect, const GeoMapExtents& extents,
                                       const platform::Color& color, qint64 granularity, double scale)
{
    // An empty projected size means a zero or invalid span, and nothing is drawn.
    const QSizeF projected = projectedRectSizeForExtents(extents);
    if (projected.isEmpty())
        return;
    const QRectF fitted = QZAspectFitRect(rect, QRectF(QPointF(), projected));
    drawActivityInAdjustedRect(painter, lap, track, fitted, extents, color, granularity, scale);
}

void ActivityTrackDrawer::drawActivityInAdjustedRect(QPainter& painter, const LapMetrics* lap,
                                                     std::span<const TrackPoint> track, const QRectF& rect,
                                                     const GeoMapExtents& extents, const platform::Color& color,
                                                     qint64 granularity, double scale)
{
    ActivityTrackDrawer drawer;
    drawer.rect = rect;
    drawer.extents = extents;
    drawer.suggestedGranularity = granularity;
    // A lap limits drawing to its inclusive index range; without a lap the whole track is drawn.
    // An empty track gives to = -1, and drawActivityTrack then returns at once.
    const qint64 from = lap ? lap->trackStartIndex() : 0;
    const qint64 to = lap ? lap->trackEndIndex() : qint64(track.size()) - 1;
    drawer.drawActivityTrack(painter, track, from, to, color, scale);
}

bool ActivityTrackDrawer::distanceIsDrawable(QPointF from, QPointF to, double scale)
{
    // Squared, to spare a square root per track point.
    const double dx = to.x() - from.x();
    const double dy = to.y() - from.y();
    // Example: at scale 2 the limit is 8, so a point exactly 8 units away is dropped and one 8.1
    // away is kept.
    const double limit = 4.0 * scale;
    return dx * dx + dy * dy > limit * limit;
}

// Returns whether point went into the path. Only then may the caller treat it as the last drawn
// point.
bool ActivityTrackDrawer::addTrackPoint(QPointF point, QPointF lastDrawnPoint, QPainterPath& path, bool lastPoint,
                                        double scale)
{
    // A final point joins a path holding only its start, so a short stretch still shows.
    const bool onlyStart = path.elementCount() == 1;
    if (!(lastPoint && onlyStart) && !distanceIsDrawable(lastDrawnPoint, point, scale))
        return false;
    // The first accepted point starts the path; each later one adds a straight segment.
    if (path.elementCount() == 0)
        path.moveTo(point);
    else
        path.lineTo(point);
    return true;
}

qint64 ActivityTrackDrawer::lastValidPointIndexFromIndex(qint64 index, std::span<const TrackPoint> track)
{
    // Clamps index to the last element before searching backwards. The result is -1 for an empty
    // track or when no valid point lies at or before index.
    index = std::min(index, qint64(track.size()) - 1);
    return validIndexFrom(track, index, -1);
}

QPainterPath ActivityTrackDrawer::pathForTrack(std::span<const TrackPoint> track, qint64 fromIndex, qint64 toIndex,
                                               double scale) const
{
    QPainterPath path;
    if (track.empty() || !extents.isValid())
        return path;
    // A granularity below 1 becomes 1. A track shorter than the step is walked point by point, so
    // it is not reduced to its first point.
    qint64 step = std::max<qint64>(1, suggestedGranularity);
    if (qint64(track.size()) < step)
        step = 1;
    const qint64 last = std::min(toIndex, qint64(track.size()) - 1);
    // The first last-drawn point lies so far away that the first valid point always passes the
    // distance check.
    constexpr double far = std::numeric_limits<float>::max();
    QPointF lastDrawn(far, far);
    qint64 lastDrawnIndex = -1;
    // Visits fromIndex, fromIndex + step, and so on. Each visited point is added unless its
    // coordinate is invalid or it lies within 4 * scale of the last point drawn.
    for (qint64 index = std::max<qint64>(0, fromIndex); index <= last; index += step) {
        if (!hasValidCoordinate(track, index))
            continue;
        const QPointF point = ActivityTrackGeometry::mapTrackPointToMap(track[size_t(index)], rect, extents);
        if (addTrackPoint(point, lastDrawn, path, false, scale)) {
            lastDrawn = point;
            lastDrawnIndex = index;
        }
    }
    // Stepping and thinning can leave out the range's last valid point, so it is tried once more
    // here. Example: 25 points with step 10 visit 0, 10 and 20, and point 24 is then added if it
    // is far enough from 20, or always if the path holds only its start.
    const qint64 lastValid = lastValidPointIndexFromIndex(last, track);
    if (lastValid >= std::max<qint64>(0, fromIndex) && lastValid != lastDrawnIndex) {
        const QPointF point = ActivityTrackGeometry::mapTrackPointToMap(track[size_t(lastValid)], rect, extents);
        addTrackPoint(point, lastDrawn, path, true, scale);
    }
    return path;
}

void ActivityTrackDrawer::drawActivityTrack(QPainter& painter, std::span<const TrackPoint> track, qint64 fromIndex,
                                            qint64 toIndex, const platform::Color& color, double scale) const
{
    // Same guard as pathForTrack, so an empty path is never stroked.
    if (track.empty() || !extents.isValid())
        return;
    drawActivityPath(painter, pathForTrack(track, fromIndex, toIndex, scale), color, scale);
}

void ActivityTrackDrawer::drawActivityPath(QPainter& painter, const QPainterPath& path, const platform::Color& color,
                                           double scale)
{
    // save and restore keep the caller's brush, pen and hints unchanged.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    QPen pen(QZColors::borderColorForColor(color).toQColor());
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::SquareCap);
    pen.setMiterLimit(std::trunc(2.0 * scale));
    // The border pass is twice as wide as the colour pass stroked over it, which leaves half a
    // colour width of border on each side. Example: scale 2 gives widths 8 and 4, so 2 units of
    // border show on each side.
    pen.setWidthF(std::trunc(4.0 * scale));
    painter.strokePath(path, pen);
    pen.setColor(color.toQColor());
    pen.setWidthF(std::trunc(2.0 * scale));
    painter.strokePath(path, pen);
    painter.restore();
}

platform::Image TrackThumbnailRenderer::thumbnailWithTrack(const Track& track, QSizeF size)
{
    // Forwards to the span overload, so both entry points produce the same image.
    return thumbnail(track, size);
}

platform::Image TrackThumbnailRenderer::thumbnail(std::span<const TrackPoint> track, QSizeF size)
{
    // The extents cover exactly the track, so the whole track fills the thumbnail.
    const GeoMapExtents extents = GeoMapExtents::geoMapExtentsWithTrack(track);
    const QSizeF projected = ActivityTrackDrawer::projectedRectSizeForExtents(extents);
    if (projected.isEmpty())
        return {};
    // Fit the whole projected box into the space inside the margins, whatever the size's shape.
    const double availableWidth = size.width() - 6.0;
    const double availableHeight = size.height() - 6.0;
    if (!(availableWidth > 0.0) || !(availableHeight > 0.0))
        return {};
    // The smaller ratio lets the box fit both ways. Only one side reaches its available length, so
    // the image can be narrower or shorter than the size asked for.
    const double ratio = std::min(availableWidth / projected.width(), availableHeight / projected.height());
    // The tiny addition keeps a product such as 93.9999999 from truncating to 93. min keeps
    // rounding from passing the available space.
    const double w = std::trunc(std::min(availableWidth, projected.width() * ratio + 1e-9));
    const double h = std::trunc(std::min(availableHeight, projected.height() * ratio + 1e-9));
    if (w <= 0.0 || h <= 0.0)
        return {};
    // The bitmap has two pixels per point. Example: size 100×60 and a projected 1×0.5 give w 94
    // and h 47, so the bitmap is 200×106 and the track rectangle is (6, 6, 188, 94).
    QImage bitmap(int(2 * (w + 6)), int(2 * (h + 6)), QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(Qt::transparent);
    {
        QPainter painter(&bitmap);
        // Flips the painter so that larger y is up, which puts north at the top for
        // mapCoordinateToMap.
        platform::flipToYUp(painter, bitmap.height());
        // The painter is closed at the end of the block, before the bitmap is wrapped. Granularity
        // 1 draws every point, and scale 2 matches the pixel density.
        ActivityTrackDrawer::drawActivityInAdjustedRect(painter, nullptr, track, QRectF(6, 6, 2 * w, 2 * h), extents,
                                                        QZColors::thumbnailTrackColor(), 1, 2.0);
    }
    return platform::Image::fromBitmap(bitmap, 2.0);
}
