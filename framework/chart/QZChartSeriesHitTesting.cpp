/*
 * Finds which chart point and which of its values lie under a screen point, choosing a strategy by
 * display type: value-rect distance for type 0, slice angles for type 3, and neighbour vertices
 * plus the filled area between them for types 1 and 2. A series with sub-series searches each
 * child (or only the one named on entry) and keeps the hit whose value has the smallest magnitude.
 * For line types a reference point gives the drag direction, which decides between the two
 * neighbours when the point falls in the area between vertices. Line searches need the data
 * ordered by ascending vertex x.
 */
#include "framework/chart/QZChartSeries.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 kNotFound = platform::IndexSet::NotFound;
// Line-type value rects are widened by this many pixels on each side for hit tests.
constexpr double kLineRectWidening = 5.0;
// 180/π, converting the asin result to degrees.
constexpr double kDegreesPerRadian = 57.29577951308232;

// The x of a point's line vertex (its first value); NaN for a point without values.
double vertexX(const QZChartPoint& point)
{
    return point.numberOfValues() > 0 ? point.valuePointAtIndex(0).x() : std::numeric_limits<double>::quiet_NaN();
}

bool isLineType(int displayType)
{
    return displayType == 1 || displayType == 2;
}

} // namespace

// series is in/out: if non-null on entry, only that child is searched; on return it names the
// child that produced the hit. With no hit the result is null and valueIndex and series keep their
// entry values.
std::shared_ptr<QZChartPoint> QZChartSeries::findChartDataPointByPoint(const platform::Point& point,
                                                                       const platform::Point& movementReferencePoint,
                                                                       qint64& valueIndex, bool findingSelectionStart,
                                                                       bool findByXValueOnly, QZChartSeries*& series)
{
    if (!hasSubSeries()) {
        series = this;
        return subFindChartDataPointByPoint(point, movementReferencePoint, valueIndex, findingSelectionStart,
                                            findByXValueOnly);
    }
    QZChartSeries* const named = series;
    std::shared_ptr<QZChartPoint> result;
    double best = std::numeric_limits<double>::max();
    for (const std::shared_ptr<QZChartSeries>& child : m_subSeries) {
        if (named && named != child.get())
            continue;
        qint64 hitValueIndex = kNotFound;
        std::shared_ptr<QZChartPoint> hit = child->subFindChartDataPointByPoint(
            point, movementReferencePoint, hitValueIndex, findingSelectionStart, findByXValueOnly);
        if (!hit)
            continue;
        // Smallest absolute value wins; NaN values are skipped and ties keep the earlier child.
        // Example: hits with values −3 and 5 pick the −3 child.
        const double rating = std::fabs(hit->valueAtIndex(hitValueIndex));
        if (std::isnan(rating) || !(rating < best))
            continue;
        best = rating;
        result = hit;
        series = child.get();
        valueIndex = hitValueIndex;
    }
    return result;
}

std::shared_ptr<QZChartPoint> QZChartSeries::subFindChartDataPointByPoint(const platform::Point& point,
                                                                          const platform::Point& movementReferencePoint,
                                                                          qint64& valueIndex, bool findingSelectionStart,
                                                                          bool findByXValueOnly) const
{
    switch (m_displayType) {
    case 1:
    case 2:
        return findLineChartDataPointByPoint(point, movementReferencePoint, valueIndex, findingSelectionStart,
                                             findByXValueOnly);
    case 3:
        return findPieChartDataPointByPoint(point, valueIndex);
    case 0:
        // Movement is the truncated x distance from the reference point.
        return findBarChartDataPointByPoint(point, static_cast<qint64>(point.x() - movementReferencePoint.x()),
                                            valueIndex, findByXValueOnly);
    default:
        return nullptr;
    }
}

// With ignoreYCoordinate both x edges are inclusive; otherwise the right and bottom edges are
// exclusive. Example: a line rect at x 100, width 0 accepts x from 95 to 105.
bool QZChartSeries::isPointInValueRect(const platform::Point& point, const platform::Rect& rect,
                                       bool ignoreYCoordinate) const
{
    platform::Rect r = rect;
    if (isLineType(m_displayType))
        r = platform::Rect(r.x() - kLineRectWidening, r.y(), r.width() + 2 * kLineRectWidening, r.height());
    const bool inX = r.x() <= point.x() && point.x() <= r.x() + r.width();
    if (ignoreYCoordinate)
        return inX;
    return point.x() >= r.x() && point.x() < r.x() + r.width() && point.y() >= r.y() && point.y() < r.y() + r.height();
}

// Right-half angles come from asin in −90…90; left-half points map to −180 − angle, giving
// −270…−90. A slice matches when endAngle ≤ angle ≤ startAngle. Example: a point straight left of
// the centre (dx −10, dy 0) gets −180.
bool QZChartSeries::isPointInPieSlice(const platform::Point& point, const platform::Point& center, double radius,
                                      double startAngle, double endAngle)
{
    const double dx = point.x() - center.x();
    const double dy = point.y() - center.y();
    const double distance = std::sqrt(dx * dx + dy * dy);
    if (distance > radius)
        return false;
    double angle = std::asin(dy / distance) * kDegreesPerRadian;
    if (dx < 0)
        angle = -180.0 - angle;
    return startAngle >= angle && angle >= endAngle;
}

// Each value's dimensions carry its start (width) and end (height) angles; the first visible slice
// containing the point wins, in data order.
std::shared_ptr<QZChartPoint> QZChartSeries::findPieChartDataPointByPoint(const platform::Point& point,
                                                                          qint64& valueIndex) const
{
    for (const std::shared_ptr<QZChartPoint>& chartPoint : m_data) {
        if (!chartPoint->visible)
            continue;
        qint64 v = 0;
        for (const QZChartDataPointValue& value : chartPoint->pointValues()) {
            if (isPointInPieSlice(point, value.origin, value.radius, value.dimensions.width(),
                                  value.dimensions.height())) {
                valueIndex = v;
                return chartPoint;
            }
            ++v;
        }
    }
    return nullptr;
}

// Inside a value rect the distance is to the nearer horizontal edge; outside it, a nonzero
// movement still accepts points within the rect's x span, measured to the rect centre. The
// smallest distance wins, ties keep the first.
std::shared_ptr<QZChartPoint> QZChartSeries::findBarChartDataPointByPoint(const platform::Point& point, qint64 movement,
                                                                          qint64& valueIndex,
                                                                          bool ignoreYCoordinate) const
{
    std::shared_ptr<QZChartPoint> result;
    double best = std::numeric_limits<double>::max();
    for (const std::shared_ptr<QZChartPoint>& chartPoint : m_data) {
        if (!chartPoint->visible)
            continue;
        for (qint64 v = 0; v < chartPoint->numberOfValues(); ++v) {
            const platform::Rect r = chartPoint->normalizedValueRectAtIndex(v);
            double distance;
            if (isPointInValueRect(point, r, ignoreYCoordinate)) {
                // Example: a rect at y 100, height 50, and point y 110 gives min(10, 40) = 10.
                distance = std::min(std::fabs(r.y() - point.y()), std::fabs(r.y() + r.height() - point.y()));
            } else if (movement != 0 && r.x() <= point.x() && point.x() <= r.x() + r.width()) {
                const double cx = r.x() + r.width() / 2, cy = r.y() + r.height() / 2;
                distance = std::hypot(point.x() - cx, point.y() - cy);
            } else {
                continue;
            }
            if (distance < best) {
                best = distance;
                result = chartPoint;
                valueIndex = v;
            }
        }
    }
    return result;
}

// The first point whose vertex x is at or after x: vertices grow with the index, so the
// neighbours come from a binary search instead of a walk from the first point.
qint64 QZChartSeries::vertexIndexAtOrAfter(double x) const
{
    // partition_point yields the first index whose vertex x is not below x; points without values
    // give NaN, which never compares below.
    const auto it = std::partition_point(m_data.begin(), m_data.end(),
                                         [x](const std::shared_ptr<QZChartPoint>& p) { return vertexX(*p) < x; });
    return qint64(it - m_data.begin());
}

// Finds the nearest visible point at or left of x and at or right of x. The out pointers are only
// assigned when a neighbour is found. Example: vertices 10, 20, 20, 30 and x 20 give atOrAfter 1
// and beyond 3, so the left scan starts at index 2 and the right scan at 1.
bool QZChartSeries::findLineNeighborPointsForPoint(const platform::Point& point,
                                                   std::shared_ptr<QZChartPoint>& leftNeighbor,
                                                   std::shared_ptr<QZChartPoint>& rightNeighbor) const
{
    const double x = point.x();
    const qint64 n = count();
    const qint64 atOrAfter = vertexIndexAtOrAfter(x);
    // The last visible point with x <= mouse x lies before the first vertex beyond x.
    qint64 beyond = atOrAfter;
    while (beyond < n && vertexX(*m_data[size_t(beyond)]) <= x)
        ++beyond;
    for (qint64 i = beyond - 1; i >= 0; --i) {
        const QZChartPoint& candidate = *m_data[size_t(i)];
        if (candidate.visible && vertexX(candidate) <= x) {
            leftNeighbor = m_data[size_t(i)];
            break;
        }
    }
    for (qint64 i = atOrAfter; i < n; ++i) {
        const QZChartPoint& candidate = *m_data[size_t(i)];
        if (candidate.visible && vertexX(candidate) >= x) {
            rightNeighbor = m_data[size_t(i)];
            break;
        }
    }
    return leftNeighbor || rightNeighbor;
}

// Among values whose rect holds the point, picks the one whose value point's y is nearest the
// point's y; returns whether any matched.
bool QZChartSeries::determineIfChartDataPointIsExactMatch(const QZChartPoint& chartPoint, const platform::Point& point,
                                                          qint64& valueIndex, bool ignoreYCoordinate) const
{
    bool found = false;
    double best = std::numeric_limits<double>::max();
    for (qint64 v = 0; v < chartPoint.numberOfValues(); ++v) {
        if (!isPointInValueRect(point, chartPoint.normalizedValueRectAtIndex(v), ignoreYCoordinate))
            continue;
        const double rating = std::fabs(point.y() - chartPoint.valuePointAtIndex(v).y());
        if (!found || rating < best) {
            found = true;
            best = rating;
            valueIndex = v;
        }
    }
    return found;
}

// Both points need the same nonzero number of values. For each value the line y at the point's x
// is interpolated between the two vertices and compared with the top y of the left value rect; the
// last value with the point strictly between them wins. Example: vertices (0,100) and (10,50) at x
// 4 give line y 80; base 120 and point y 100 match.
bool QZChartSeries::lineAreaBetweenChartDataPoint(const QZChartPoint& left, const QZChartPoint& right,
                                                  const platform::Point& point, qint64& valueIndex) const
{
    if (left.numberOfValues() == 0 || left.numberOfValues() != right.numberOfValues())
        return false;
    bool found = false;
    for (qint64 v = 0; v < left.numberOfValues(); ++v) {
        const platform::Point a = left.valuePointAtIndex(v);
        const platform::Point b = right.valuePointAtIndex(v);
        const double lineY = a.y() + (b.y() - a.y()) * (point.x() - a.x()) / (b.x() - a.x());
        const double base = left.valueRectAtIndex(v).y();
        if ((point.y() > base && point.y() < lineY) || (point.y() < base && point.y() > lineY)) {
            valueIndex = v;
            found = true;
        }
    }
    return found;
}

// Exact matches on the left neighbour, then the right, come first. Otherwise a hit needs nonzero
// movement, both neighbours and a point in the filled area; the drag direction then picks left
// when moving right and right when moving left.
std::shared_ptr<QZChartPoint> QZChartSeries::findLineChartDataPointByPoint(const platform::Point& point,
                                                                           const platform::Point& referencePoint,
                                                                           qint64& valueIndex,
                                                                           bool findingSelectionStart,
                                                                           bool ignoreYCoordinate) const
{
    std::shared_ptr<QZChartPoint> left, right;
    if (!findLineNeighborPointsForPoint(point, left, right))
        return nullptr;
    if (left && determineIfChartDataPointIsExactMatch(*left, point, valueIndex, ignoreYCoordinate))
        return left;
    if (right && determineIfChartDataPointIsExactMatch(*right, point, valueIndex, ignoreYCoordinate))
        return right;
    const auto movement = static_cast<qint64>(point.x() - referencePoint.x());
    qint64 areaIndex = kNotFound;
    if (movement == 0 || !left || !right || !lineAreaBetweenChartDataPoint(*left, *right, point, areaIndex))
        return nullptr;
    if (!findingSelectionStart)
        return movement >= 0 ? left : right;
    // When a selection is starting, the reference point's neighbours must border the same segment:
    // moving right, the left neighbour must be the reference's right neighbour, and vice versa.
    std::shared_ptr<QZChartPoint> referenceLeft, referenceRight;
    if (!findLineNeighborPointsForPoint(referencePoint, referenceLeft, referenceRight))
        return nullptr;
    std::shared_ptr<QZChartPoint> result;
    if (movement >= 0)
        result = left == referenceRight ? left : nullptr;
    else
        result = right == referenceLeft ? right : nullptr;
    if (result)
        valueIndex = areaIndex;
    return result;
}
