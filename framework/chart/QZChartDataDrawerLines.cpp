/*
 * Lays out and draws a chart's line and dot series with QPainter.
 * determineLinePointCoordinatesForSeries stores each point's value rects. For a series of display
 * type 1, the same sweep also reduces the vertices of every value to pixel columns.
 * vertexListsForFrame reuses those lists while the frame's column grid aligns with theirs, and
 * rebuilds them otherwise. drawLinesForSeries picks colours and widths, then drawLinesForPoints
 * sends mode 0 to drawContentLines, mode 1 to drawSelectedLines and dots to drawDots. Reduced
 * lists are kept in m_vertexLists, keyed by series address; their buffers go to m_spareVertexLists
 * for reuse.
 */
#include "framework/chart/QZChartDataDrawer.h"

#include "framework/chart/QZChartDataDrawerSpans.h"
#include "framework/chart/QZChartDataDrawerValueAxis.h"
#include "framework/chart/QZChartPointPrefetch.h"
#include "framework/chart/QZChartPreferences.h"
#include "framework/chart/QZChartSeries.h"
#include "framework/chart/QZChartSeriesSelection.h"
#include "framework/drawing/QZColors.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

using platform::BezierPath;
using platform::Color;
using platform::Point;
using platform::Rect;

namespace {

// Radius of the circle outline that stands for a line with a single vertex.
constexpr double kLoneVertexRadius = 2.0;
// Radius of each dot drawn by drawDots, used for both x and y.
constexpr double kDotRadius = 2.4;
// Stroke width of the lines from the base to the two ends of a selected run.
constexpr double kSelectionEndLineWidth = 2.0;
// Distance between the line point and the start of a highlight line: the start's y is the line
// point's y minus this.
constexpr double kHighlightLineGap = 3.0;
// Up to this many vertices a wide line is stroked as one path, with its joins.
constexpr size_t kFewVertices = 8;

// Sums the drawn values of indexes 0 to valueIndex, skipping NaN and stopping at the point's own
// value count. Values 2, NaN, 3 give 5 at index 2. A point whose values are all missing gives 0,
// never NaN.
double stackedSum(const QZChartPoint& point, qint64 valueIndex)
{
    double sum = 0.0;
    for (qint64 i = 0; i <= valueIndex && i < point.numberOfValues(); ++i) {
        const double value = QZChartDataDrawer::drawnValue(point, i);
        if (!std::isnan(value))
            sum += value;
    }
    return sum;
}

// The base line heights under vertices of positive and of negative values.
struct LineBase {
    double positive = 0.0;
    double negative = 0.0;
    // NaN fails the `>= 0` test, so a missing value takes the negative base; vertexOf and the fast
    // vertex path in determineLinePointCoordinatesForSeries both rely on that same choice.
    double under(double value) const { return value >= 0 ? positive : negative; }
};

// Projects the axis value offset once with the positive height and once with the negated negative
// height; both y values include zeroY through makeLinePointFromValue. The series must have draw
// data.
LineBase lineBaseOf(const QZChartSeries& series, const QZChartDataDrawerValueAxis& axis)
{
    const QZChartDataPointsDrawData& drawData = *series.drawData();
    return {QZChartDataDrawer::makeLinePointFromValue(axis.valueOffset(), series, &axis, drawData.posHeight, 0).y(),
            QZChartDataDrawer::makeLinePointFromValue(axis.valueOffset(), series, &axis, -drawData.negHeight, 0).y()};
}

// Which points of a value a line or dot series draws, and where.
struct VertexRule {
    const QZChartSeries& series;
    qint64 valueIndex;
    // True for lines, which run through missing stacked values; false for dots, which leave them
    // out.
    bool drawAsLine;
    // Overlapping multi-value lines keep a vertex for a missing value, placed at the base, so the
    // line is not broken there.
    bool multi;
    LineBase base;

    // For a stacked series the sum of the values up to valueIndex replaces the value. A dot rule
    // keeps a missing value as NaN, so no dot is drawn for it.
    double valueOf(const QZChartPoint& point) const
    {
        const double value = QZChartDataDrawer::drawnValue(point, valueIndex);
        // Stacked lines run through missing values.
        if (series.stackedDisplay() && (!std::isnan(value) || drawAsLine))
            return stackedSum(point, valueIndex);
        return value;
    }
    // The vertex of the point in content coordinates; false when it draws none.
    bool vertexOf(const QZChartPoint& point, bool forced, QZChartLineVertex& vertex) const
    {
        if (!point.visible && !forced)
            return false;
        vertex.value = valueOf(point);
        if (std::isnan(vertex.value) && !multi)
            return false;
        if (point.numberOfValues() == 0)
            return false;
        // The return above guarantees at least one value, so index is never negative.
        const qint64 index = std::min<qint64>(valueIndex, point.numberOfValues() - 1);
        vertex.point = point.valuePointAtIndex(index);
        // A missing value of overlapping lines drops to the base.
        if (std::isnan(vertex.value) || index != valueIndex)
            vertex.point.setY(base.under(vertex.value));
        return true;
    }
};

// Points without values count as minus infinity, so the binary searches below treat them as left
// of every bound. Those searches need the points in ascending x order.
double vertexX(const QZChartPoint& point)
{
    return point.numberOfValues() > 0 ? point.valueRectAtIndex(0).x() : -std::numeric_limits<double>::infinity();
}

// Indexes of the points from the last one at or left of `left` to the first at or right of `right`.
std::pair<qint64, qint64> pointStretch(const QZChartSeries& series, double left, double right)
{
    // Includes the point before the first one past left, and the first one at or past right, so
    // segments crossing the clip edges are drawn. With x at 0, 10, 20, 30, left 12 and right 25
    // give first 1 and last 3. An empty series gives first 0 and last -1, an empty range.
    const QZChartPoints& points = series.pointsData();
    const auto firstRight = std::partition_point(points.begin(), points.end(),
                                                 [&](const auto& point) { return vertexX(*point) <= left; });
    const auto atOrRight = std::partition_point(points.begin(), points.end(),
                                                [&](const auto& point) { return vertexX(*point) < right; });
    const qint64 count = static_cast<qint64>(points.size());
    const qint64 first = std::max<qint64>(firstRight - points.begin() - 1, 0);
    const qint64 last = std::min<qint64>(atOrRight - points.begin(), count - 1);
    return {first, last};
}

// Returns a copy of the same stretch taken from an already built vertex list. With x at 0, 10, 20,
// 30, left 12 and right 25 it keeps 10, 20, 30. An empty list or a crossed range yields an empty
// list.
QZChartLineVertices listStretch(const QZChartLineVertices& list, double left, double right)
{
    const auto firstRight =
        std::partition_point(list.begin(), list.end(), [&](const auto& vertex) { return vertex.point.x() <= left; });
    const auto atOrRight =
        std::partition_point(list.begin(), list.end(), [&](const auto& vertex) { return vertex.point.x() < right; });
    if (list.empty())
        return {};
    const auto first = firstRight == list.begin() ? list.begin() : firstRight - 1;
    const auto last = atOrRight == list.end() ? list.end() - 1 : atOrRight;
    return first <= last ? QZChartLineVertices(first, last + 1) : QZChartLineVertices();
}

// Moves content coordinates into painter coordinates by adding the origin to each vertex.
std::vector<QPointF> movedBy(const QZChartLineVertices& vertices, const Point& origin)
{
    std::vector<QPointF> points;
    points.reserve(vertices.size());
    for (const QZChartLineVertex& vertex : vertices)
        points.push_back(vertex.point + origin);
    return points;
}

// Content x maps to device x as (x + origin.x) × scale + offset. Adding scale × origin.x to the
// offset therefore gives the device's columns indexed by content x. With scale 2, offset 0 and
// origin.x 10, content x 3 falls in column 26.
QZChartColumnGrid contentGrid(const QPainter& painter, const Point& origin)
{
    QZChartColumnGrid grid = QZChartSpans::deviceColumnGrid(painter);
    grid.offset += grid.scale * origin.x();
    return grid;
}

// Butt, and any cap other than round or square, becomes Qt's flat cap.
Qt::PenCapStyle penCap(BezierPath::LineCap cap)
{
    return cap == BezierPath::LineCap::Round ? Qt::RoundCap : cap == BezierPath::LineCap::Square ? Qt::SquareCap
                                                                                               : Qt::FlatCap;
}

// A line of one colour, without relief.
void strokeLineShape(QPainter& painter, const QZChartLineShape& line, const Color& color, double lineWidth,
                     BezierPath::LineCap capStyle, BezierPath::LineJoin joinStyle)
{
    // A lone vertex is drawn as a circle outline of radius kLoneVertexRadius around it, with the
    // line's width and colour.
    if (line.circleCenter) {
        const QPointF c = *line.circleCenter;
        QZChartDataDrawer::strokePath(painter,
                                      BezierPath::ovalInRect(QRectF(c.x() - kLoneVertexRadius, c.y() - kLoneVertexRadius,
                                                                    2 * kLoneVertexRadius, 2 * kLoneVertexRadius)),
                                      lineWidth, color, capStyle, joinStyle);
        return;
    }
    const std::vector<QPointF>& vertices = line.vertices;
    // Fewer than two vertices and no circle leaves nothing to draw.
    if (vertices.size() < 2)
        return;
    // Short lines go through strokePath as one path, so the join style applies at every inner
    // vertex.
    if (vertices.size() <= kFewVertices) {
        BezierPath path;
        path.moveTo(vertices.front());
        for (size_t i = 1; i < vertices.size(); ++i)
            path.lineTo(vertices[i]);
        QZChartDataDrawer::strokePath(painter, path, lineWidth, color, capStyle, joinStyle);
        return;
    }
    // When QZChartSpans::isDense accepts the vertices for this painter, the span stroker of
    // QZChartSpans draws them instead of a path.
    if (QZChartSpans::isDense(painter, vertices)) {
        QZChartSpans::strokeDenseLine(painter, vertices, lineWidth, color.toQColor());
        return;
    }
    // Few segments far apart: each stroked on its own (one long wide outline would cost far
    // more); round caps close the joins.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color.toQColor(), lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
    for (size_t i = 1; i < vertices.size(); ++i)
        painter.drawLine(QLineF(vertices[i - 1], vertices[i]));
    painter.restore();
}

// Copies the shape and shifts it in y by dy, both its vertices and its circle centre; drawLine
// uses it for the relief.
QZChartLineShape translatedShape(const QZChartLineShape& line, double dy)
{
    QZChartLineShape moved = line;
    for (QPointF& vertex : moved.vertices)
        vertex.ry() += dy;
    if (moved.circleCenter)
        moved.circleCenter->ry() += dy;
    return moved;
}

// Only y matters: the start colour sits at y = top and the end colour at y = bottom, constant
// along x.
QLinearGradient verticalGradient(double top, double bottom, const Color& topColor, const Color& bottomColor)
{
    QLinearGradient gradient(QPointF(0, top), QPointF(0, bottom));
    gradient.setColorAt(0, topColor.toQColor());
    gradient.setColorAt(1, bottomColor.toQColor());
    return gradient;
}

// The area between a line and a base height, one span per pixel column, in one colour or in
// a vertical gradient between two heights.
struct AreaPaint {
    QColor top;
    QColor bottom;
    // The heights where the gradient reaches its two colours. They are unused when top equals
    // bottom, as in the selection fill.
    double gradientTop = 0.0;
    double gradientBottom = 0.0;
};

// Builds per-column extents of the line over its x range on the painter's device grid, then widens
// each column to include baseY. Each span thus runs from the line to the base, whether the line is
// above or below it. Columns the line never reaches are skipped. Equal colours take one flat
// brush, otherwise the vertical gradient. The brush index argument is left untouched because only
// one brush is given.
void fillUnderLine(QPainter& painter, const std::vector<QPointF>& vertices, double baseY, const AreaPaint& paint)
{
    if (vertices.size() < 2)
        return;
    const QZChartColumnGrid grid = QZChartSpans::deviceColumnGrid(painter);
    QZChartColumnExtents extents =
        QZChartSpans::extentsForRange(painter, grid, vertices.front().x(), vertices.back().x());
    extents.addPolyline(vertices.data(), vertices.size());
    const auto span = [&](long long k, double& low, double& high, size_t&) {
        if (!extents.covers(k))
            return false;
        low = std::min(extents.low(k), baseY);
        high = std::max(extents.high(k), baseY);
        return true;
    };
    if (paint.top == paint.bottom)
        QZChartSpans::fillSpans(painter, extents, vertices.front().x(), vertices.back().x(), {paint.top}, span);
    else
        QZChartSpans::fillSpansWithVerticalGradient(painter, extents, vertices.front().x(), vertices.back().x(),
                                                    paint.gradientTop, paint.gradientBottom, paint.top, paint.bottom,
                                                    span);
}

// A stretch of the line in x and the zone colour it takes.
struct ZoneItem {
    double fromX;
    double toX;
    Color color;
};

// Zone runs along the line: each closes where the line crosses the zone's boundary. At the
// last point a run of another zone still gets its piece from the crossing on, so the end of
// the line is not coloured by the zone it left.
std::vector<ZoneItem> zoneItemsAlong(const QZChartSeries& series, const std::vector<QPointF>& points,
                                     const QZChartLineVertices& vertices)
{
    std::vector<ZoneItem> items;
    std::shared_ptr<QZChartDataPointsZone> running;
    double runStart = 0.0;
    // With mirrored zones a negative value is placed by its magnitude, so crossings compare
    // absolute values.
    const auto magnitude = [&](double value) { return series.zonesMirrorNegative() ? std::fabs(value) : value; };
    // Only zones with a colour and non-empty ranges become items; a point in no zone (null)
    // colours nothing.
    const auto add = [&](double from, double to, const std::shared_ptr<QZChartDataPointsZone>& zone) {
        if (zone && zone->color() && to > from)
            items.push_back({from, to, zone->color()});
    };
    for (size_t i = 0; i < points.size(); ++i) {
        const double value = vertices[i].value;
        const std::shared_ptr<QZChartDataPointsZone> zone = series.zoneOfValue(value);
        const bool last = i + 1 == points.size();
        // While the zone stays the same the run goes on; only a change of zone or the last point
        // ends a piece.
        if (i > 0 && zone == running && !last)
            continue;
        const double x = points[i].x();
        // No run is open yet, at the first point or after points in no zone, so one starts here.
        // When the zone is null, running stays null and the next point tries again.
        if (!running) {
            runStart = x;
            running = zone;
            continue;
        }
        // Reached only at the last point with an unchanged zone: the run closes at that point.
        if (zone == running) {
            add(runStart, x, running);
            continue;
        }
        double at = x;
        const double previous = magnitude(vertices[i - 1].value), current = magnitude(value);
        const double previousX = points[i - 1].x();
        // Rising magnitude leaves the running zone through its top. Falling magnitude enters the
        // new zone through its top. Falling into no zone has no boundary.
        const double boundary = current > previous ? running->maxValue()
                                : zone             ? zone->maxValue()
                                                   : std::numeric_limits<double>::quiet_NaN();
        // The part of the segment before the crossing. Previous 5, current 15 and running max 10
        // give fraction 0.5, so the crossing is halfway between the two x. Equal magnitudes divide
        // by zero and a NaN boundary gives NaN; neither is finite, so the crossing stays at the
        // current point.
        const double fraction = std::fabs(boundary - previous) / std::fabs(current - previous);
        if (std::isfinite(fraction))
            at = previousX + (x - previousX) * std::clamp(fraction, 0.0, 1.0);
        add(runStart, at, running);
        // At the last point the new zone also gets its piece, from the crossing to the end.
        if (last)
            add(at, x, zone);
        runStart = at;
        running = zone;
    }
    return items;
}

// One run of selected points: the area under it, its line, and lines up from the base at
// its two ends.
void drawSelectionRun(QPainter& painter, const QZChartLineVertices& run, const LineBase& base,
                      const QZChartLineLook& look, const Point& origin, const QZChartColumnGrid& grid)
{
    const QPointF first = run.front().point + origin;
    const QPointF firstBase(first.x(), base.under(run.front().value) + origin.y());
    const auto endLine = [&](QPointF from, QPointF to) {
        BezierPath line;
        line.moveTo(from);
        line.lineTo(to);
        QZChartDataDrawer::strokePath(painter, line, kSelectionEndLineWidth, look.selectionBorderColor,
                                      look.lineCapStyle, look.lineJoinStyle);
    };
    // A single selected vertex gets only the line up from its base, and only when there is a
    // selection colour.
    if (run.size() == 1) {
        if (look.selectionColor)
            endLine(firstBase, first);
        return;
    }
    QZChartLineVertices reduced;
    // Long runs are reduced on the content grid because the run's vertices are still in content
    // coordinates, before the origin is added.
    if (run.size() > kFewVertices) {
        QZChartColumnReducer reducer(grid, reduced);
        for (const QZChartLineVertex& vertex : run)
            reducer.add(vertex);
        reducer.finish();
    } else {
        reduced = run;
    }
    const std::vector<QPointF> points = movedBy(reduced, origin);
    const QPointF last = points.back();
    // Each end line starts at the base for the sign of its own value, so the two ends can rise
    // from different bases.
    const QPointF lastBase(last.x(), base.under(run.back().value) + origin.y());
    if (look.selectionColor)
        fillUnderLine(painter, points, firstBase.y(), {look.selectionColor.toQColor(), look.selectionColor.toQColor()});
    if (look.selectionBorderColor) {
        QZChartLineShape line;
        line.vertices = points;
        strokeLineShape(painter, line, look.selectionBorderColor, look.lineWidth, look.lineCapStyle,
                        look.lineJoinStyle);
    }
    // The start line needs a selection colour; the end line is drawn whenever the last vertex
    // differs from the first.
    if (look.selectionColor)
        endLine(firstBase, first);
    if (last != first)
        endLine(lastBase, last);
}

} // namespace

// With an axis, the axis projects the value. Without one, the value maps linearly from the series
// min..max to 0..maxHeight: min 10, max 30, value 20 and maxHeight 100 give 50. A zero range puts
// every value at half height. zeroY of the draw data is added when present, and x passes through
// unchanged.
Point QZChartDataDrawer::makeLinePointFromValue(double value, const QZChartSeries& series,
                                                const QZChartDataDrawerValueAxis* axis, double maxHeight,
                                                double xCoordinate)
{
    double y = 0.0;
    if (axis) {
        y = axis->projectedHeight(value, maxHeight);
    } else {
        const double range = series.maxPointValue() - series.minPointValue();
        y = range == 0 ? maxHeight / 2 : (value - series.minPointValue()) / range * maxHeight;
    }
    const double zeroY = series.drawData() ? series.drawData()->zeroY : 0.0;
    return Point(xCoordinate, y + zeroY);
}

// For each value index this walks all points once, advancing x by each point's width. It stores a
// value rect whose x is the vertex x, whose y is the positive base and whose height is the
// distance to the line point. For line series the reduced vertex lists are built in the same walk.
void QZChartDataDrawer::determineLinePointCoordinatesForSeries(QZChartSeries& series,
                                                               const QZChartDataDrawerValueAxis& axis, const Rect& rect)
{
    const QZChartDataPointsDrawData& drawData = *series.drawData();
    const double unitWidth = drawData.unitWidth;
    const qint64 valueCount = drawData.maximumNumberOfValues;
    // A series with no values gets no rects and no lists.
    if (valueCount < 1)
        return;
    const int origin = series.linePointOrigin();
    const qint64 count = series.count();
    const double startX = (series.relativeUnitStartValue() + drawData.unitOffset) * unitWidth + rect.x();
    // A line series' vertex lists are built in the same sweep: long series are read once.
    const bool buildsVertexLists = series.displayType() == 1;
    SeriesVertexLists lists;
    // Lists are reduced on the grid of the last frame seen by vertexListsForFrame; if a later
    // frame's grid does not align, they are rebuilt there.
    lists.grid = m_lastGrid;
    if (buildsVertexLists)
        for (qint64 j = 0; j < valueCount; ++j)
            lists.values.push_back(spareVertexList());
    const LineBase base = lineBaseOf(series, axis);
    const double baseY = base.positive;
    // Values are the outer loop because a point with fewer values than j reads its vertex back
    // from a lower index's rect, and an earlier pass of this loop has already set that rect.
    for (qint64 j = 0; j < valueCount; ++j) {
        // multi holds when there are several values that are not stacked.
        const VertexRule rule{series, j, true, valueCount > 1 && !series.stackedDisplay(), base};
        std::optional<QZChartColumnReducer> reducer;
        if (buildsVertexLists)
            reducer.emplace(m_lastGrid, lists.values[size_t(j)]);
        QZChartLineVertex vertex;
        double x = startX;
        const QZChartPoints& points = series.pointsData();
        for (size_t i = 0; i < points.size(); ++i) {
            QZPrefetchChartPoint(points, i);
            QZChartPoint& point = *points[i];
            const double width = QZChartSeries::effectiveUnits(point) * unitWidth;
            // Origin 2 puts the vertex at the unit's right edge, origin 1 at its left edge (its
            // centre when the series has one point), and anything else at its centre. With x 100
            // and width 20 these give 120, 100 (or 110) and 110.
            const double vertexX = origin == 2 ? x + width : origin == 1 ? (count == 1 ? x + width / 2 : x)
                                                                          : x + width / 2;
            x += width;
            if (j < point.numberOfValues()) {
                const double value = series.stackedDisplay() ? stackedSum(point, j) : drawnValue(point, j);
                // A missing value gets a zero-height rect at the base. Otherwise the height is the
                // projected y plus zeroY minus the positive base, which is negative for a point
                // that lies lower.
                const double rectHeight =
                    std::isnan(value)
                        ? 0.0
                        : axis.projectedHeight(value, value >= 0 ? drawData.posHeight : -drawData.negHeight) +
                              drawData.zeroY - baseY;
                point.setValueRect(Rect(vertexX, baseY, 0, rectHeight), j);
                // The vertex from what was just set, as the rule would read it back.
                if (reducer && point.visible && (!std::isnan(value) || rule.multi)) {
                    vertex.value = value;
                    // A missing value lies at base.under(NaN), the negative base, as in vertexOf.
                    vertex.point = QPointF(vertexX, std::isnan(value) ? base.under(value) : baseY + rectHeight);
                    reducer->add(vertex);
                }
                continue;
            }
            // Points without value j go through the rule, which reads an index set in an earlier
            // pass.
            if (reducer && rule.vertexOf(point, false, vertex))
                reducer->add(vertex);
        }
        if (reducer)
            reducer->finish();
    }
    // Replaces any earlier lists for this series. Only line series get an entry; drawing other
    // series falls back to drawableVertices.
    if (buildsVertexLists)
        m_vertexLists[&series] = std::move(lists);
}

// Rebuilds one series' reduced lists on a new grid from the points' stored value rects, using
// VertexRule. Old lists are recycled first, so their buffers can serve the new ones.
void QZChartDataDrawer::buildColumnVertexLists(const QZChartSeries& series, const QZChartDataDrawerValueAxis& axis,
                                               const QZChartColumnGrid& grid)
{
    // Without draw data the series gets an entry with no lists.
    const qint64 valueCount = series.drawData() ? series.drawData()->maximumNumberOfValues : 0;
    SeriesVertexLists lists;
    lists.grid = grid;
    if (auto old = m_vertexLists.find(&series); old != m_vertexLists.end())
        recycleVertexLists(old->second);
    for (qint64 j = 0; j < valueCount; ++j)
        lists.values.push_back(spareVertexList());
    const LineBase base = lineBaseOf(series, axis);
    for (qint64 j = 0; j < valueCount; ++j) {
        const VertexRule rule{series, j, true, valueCount > 1 && !series.stackedDisplay(), base};
        QZChartColumnReducer reducer(grid, lists.values[size_t(j)]);
        QZChartLineVertex vertex;
        for (const std::shared_ptr<QZChartPoint>& point : series.pointsData())
            if (rule.vertexOf(*point, false, vertex))
                reducer.add(vertex);
        reducer.finish();
    }
    m_vertexLists[&series] = std::move(lists);
}

// Moves every list that owns memory into the spare pool and drops lists without capacity, leaving
// lists.values empty.
void QZChartDataDrawer::recycleVertexLists(SeriesVertexLists& lists)
{
    for (QZChartLineVertices& list : lists.values)
        if (list.capacity() > 0)
            m_spareVertexLists.push_back(std::move(list));
    lists.values.clear();
}

// Recycles the lists of every series and forgets all entries.
void QZChartDataDrawer::recycleAllVertexLists()
{
    for (auto& [series, lists] : m_vertexLists)
        recycleVertexLists(lists);
    m_vertexLists.clear();
}

// Returns a cleared list that keeps its capacity, or a fresh empty one when the pool is empty.
QZChartLineVertices QZChartDataDrawer::spareVertexList()
{
    if (m_spareVertexLists.empty())
        return {};
    QZChartLineVertices list = std::move(m_spareVertexLists.back());
    m_spareVertexLists.pop_back();
    list.clear();
    return list;
}

// Records the frame's grid for the next determine pass. Returns null for a series without lists;
// lists on a grid that does not align with this one are rebuilt first.
const QZChartDataDrawer::SeriesVertexLists*
QZChartDataDrawer::vertexListsForFrame(const QZChartSeries& series, const QZChartDataDrawerValueAxis& axis,
                                       const QZChartColumnGrid& grid)
{
    m_lastGrid = grid;
    auto found = m_vertexLists.find(&series);
    if (found == m_vertexLists.end())
        return nullptr;
    if (!found->second.grid.alignsWith(grid))
        buildColumnVertexLists(series, axis, grid);
    return &m_vertexLists[&series];
}

// Returns an empty static list for an unknown series or an index outside the lists, so callers
// always get a reference.
const QZChartLineVertices& QZChartDataDrawer::columnVertexList(const QZChartSeries& series, qint64 valueIndex) const
{
    static const QZChartLineVertices none;
    const auto found = m_vertexLists.find(&series);
    if (found == m_vertexLists.end() || valueIndex < 0 || valueIndex >= qint64(found->second.values.size()))
        return none;
    return found->second.values[size_t(valueIndex)];
}

// Slow path: walks the points over the clip stretch and collects every vertex that VertexRule
// draws. The series must have draw data.
QZChartLineVertices QZChartDataDrawer::drawableVertices(const QZChartSeries& series,
                                                        const QZChartDataDrawerValueAxis& axis, qint64 valueIndex,
                                                        double left, double right) const
{
    const qint64 valueCount = series.drawData()->maximumNumberOfValues;
    const VertexRule rule{series, valueIndex, true, valueCount > 1 && !series.stackedDisplay(),
                          lineBaseOf(series, axis)};
    const QZChartPoints& points = series.pointsData();
    if (points.empty())
        return {};
    auto [first, last] = pointStretch(series, left, right);
    QZChartLineVertex vertex;
    // The stretch reaches out to the nearest drawn vertex on either side.
    while (first > 0 && !rule.vertexOf(*points[size_t(first)], false, vertex))
        --first;
    const qint64 count = static_cast<qint64>(points.size());
    while (last < count - 1 && !rule.vertexOf(*points[size_t(last)], false, vertex))
        ++last;
    QZChartLineVertices vertices;
    // Points between the ends that draw no vertex are skipped, so the line joins their neighbours
    // directly.
    for (qint64 i = first; i <= last; ++i)
        if (rule.vertexOf(*points[size_t(i)], false, vertex))
            vertices.push_back(vertex);
    return vertices;
}

// Choosing the look

void QZChartDataDrawer::drawLinesForSeries(QPainter& painter, QZChartSeries& series,
                                           const QZChartDataDrawerValueAxis& axis, const Point& origin,
                                           const Rect& clip, bool fillCurve, bool drawZones, int drawMode,
                                           bool drawAsDots, qint64 subIndex, qint64 numberOfSubSeries,
                                           QZChartLinePaths* linePaths)
{
    const QZChartPreferences* prefs = preferences().get();
    QZChartLineLook look;
    // A series without a chart colour takes the first bar colour.
    Color lineColor = series.chartColor() ? series.chartColor() : QZColors::chartBarColorForIndex(0);
    if (!series.preventMultiValueColorShading())
        lineColor = subSeriesColorForBaseColor(lineColor, subIndex, numberOfSubSeries);
    look.drawAsLine = !drawAsDots;
    look.drawAsDots = drawAsDots;
    look.lineColor = lineColor;
    look.fillDotColor = lineColor;
    look.reliefColor = QZColors::chartLineReliefColor();
    // Dots are outlined with a thinner pen than lines.
    look.lineWidth = drawAsDots ? 1.4 : 2.0;
    look.drawZones = drawZones;
    bool thick = false;
    // With no preferences, or the fill preference, a filled curve gets area fill colours.
    // Otherwise the thick preference doubles the width, 2 to 4 for a line, and rounds the caps.
    if (fillCurve) {
        if (!prefs || prefs->fillSelectedLine()) {
            look.fillStartColor = QZColors::chartAreaFillStartColorForColor(lineColor);
            look.fillEndColor = QZColors::chartAreaFillEndColorForColor(lineColor);
        } else if (prefs->thickSelectedLine()) {
            thick = true;
            look.lineWidth *= 2;
        }
    }
    look.lineCapStyle = thick ? BezierPath::LineCap::Round : BezierPath::LineCap::Butt;
    look.lineJoinStyle = BezierPath::LineJoin::Bevel;
    // Selection colours are set only for mode 1: the single-point preference is checked first,
    // then lighter colours apply when there are two or more sub-series.
    if (drawMode == 1) {
        if (prefs && prefs->singlePointSelection()) {
            look.selectionColor = QZColors::chartLightSelectionColorForColor(lineColor);
            look.selectionBorderColor = QZColors::chartSinglePointSelectionBorderColor();
        } else if (numberOfSubSeries >= 2) {
            look.selectionColor = QZColors::chartLightSelectionColorForColor(lineColor);
            look.selectionBorderColor = QZColors::chartLightSelectionBorderColor();
        } else {
            look.selectionColor = QZColors::chartSelectionColorForColor(lineColor);
            look.selectionBorderColor = QZColors::chartSelectionBorderColor();
        }
    }
    drawLinesForPoints(painter, series, axis, look, origin, clip, drawMode, subIndex, numberOfSubSeries, linePaths);
}

// The renderer

void QZChartDataDrawer::drawLinesForPoints(QPainter& painter, QZChartSeries& series,
                                           const QZChartDataDrawerValueAxis& axis, const QZChartLineLook& look,
                                           const Point& origin, const Rect& clip, int drawMode, qint64 subIndex,
                                           qint64 numberOfSubSeries, QZChartLinePaths* linePaths)
{
    // Nothing is drawn without draw data, values or points.
    if (!series.drawData() || series.drawData()->maximumNumberOfValues < 1 || series.count() == 0)
        return;
    // Mode 0 draws lines and mode 1 selections. Other modes draw no lines, and dots are drawn only
    // in modes 0 and 1.
    if (look.drawAsLine && drawMode == 0)
        drawContentLines(painter, series, axis, look, origin, clip, subIndex, numberOfSubSeries, linePaths);
    else if (look.drawAsLine && drawMode == 1)
        drawSelectedLines(painter, series, axis, look, origin, clip);
    if (look.drawAsDots && (drawMode == 0 || drawMode == 1))
        drawDots(painter, series, axis, look, origin, clip, drawMode, subIndex, numberOfSubSeries);
}

// When shading is allowed and the series has a colour for this index, that colour, shaded for the
// sub-series, replaces the line colour. Fill colours follow it if the look already had fill and
// the preferences allow. Otherwise the look is returned unchanged.
QZChartLineLook QZChartDataDrawer::valueLook(const QZChartSeries& series, const QZChartLineLook& look, qint64 valueIndex,
                                             qint64 subIndex, qint64 numberOfSubSeries) const
{
    QZChartLineLook value = look;
    const std::vector<Color>& colors = series.chartColors();
    if (!series.preventMultiValueColorShading() && valueIndex < qint64(colors.size())) {
        value.lineColor = subSeriesColorForBaseColor(colors[size_t(valueIndex)], subIndex, numberOfSubSeries);
        if (look.fillStartColor && (!preferences() || preferences()->fillSelectedLine())) {
            value.fillStartColor = QZColors::chartAreaFillStartColorForColor(value.lineColor);
            value.fillEndColor = QZColors::chartAreaFillEndColorForColor(value.lineColor);
        }
    }
    return value;
}

void QZChartDataDrawer::drawContentLines(QPainter& painter, QZChartSeries& series,
                                         const QZChartDataDrawerValueAxis& axis, const QZChartLineLook& look,
                                         const Point& origin, const Rect& clip, qint64 subIndex,
                                         qint64 numberOfSubSeries, QZChartLinePaths* linePaths)
{
    const QZChartDataPointsDrawData& drawData = *series.drawData();
    const qint64 valueCount = drawData.maximumNumberOfValues;
    const bool stacked = series.stackedDisplay();
    QZChartLinePaths ownLinePaths;
    // Stacked lines with two or more values are collected and drawn at the end in reverse, after
    // every fill, so value 0 is drawn last and on top. Lines collected into a caller's list are
    // left for the caller to draw.
    const bool ownList = valueCount >= 2 && stacked && !linePaths;
    if (ownList)
        linePaths = &ownLinePaths;
    const QZChartSeries* seriesKey = &series;
    const SeriesVertexLists* lists =
        m_usesColumnVertexLists ? vertexListsForFrame(*seriesKey, axis, contentGrid(painter, origin)) : nullptr;
    // The stretch reaches two units past the clip on each side, in content coordinates.
    const double left = clip.x() - 2 - origin.x();
    const double right = clip.x() + clip.width() + 2 - origin.x();
    // The positive base, in painter coordinates.
    const double baseY = makeLinePointFromValue(axis.valueOffset(), series, &axis, drawData.posHeight, 0).y() + origin.y();
    QZChartLineShape previousLine;
    for (qint64 j = 0; j < valueCount; ++j) {
        const QZChartLineLook valueLook = this->valueLook(series, look, j, subIndex, numberOfSubSeries);
        const QZChartLineVertices vertices = lists && size_t(j) < lists->values.size()
                                                 ? listStretch(lists->values[size_t(j)], left, right)
                                                 : drawableVertices(series, axis, j, left, right);
        const std::vector<QPointF> points = movedBy(vertices, origin);
        QZChartLineShape line;
        // A single vertex, or the vertex of a one-point series, is drawn as a circle.
        if (points.size() == 1 || (series.count() == 1 && !points.empty()))
            line.circleCenter = points.front();
        else
            line.vertices = points;

        if (points.size() >= 2 && valueLook.fillStartColor && !series.doNotFill()) {
            // In a stacked series with overlapping values, each value from the second on fills the
            // band between its line and the previous one. The previous line needs at least two
            // vertices, so after a circle the area under the line is filled instead.
            const bool betweenLines = stacked && !series.assumeMultiValuesAreNonOverlapping() && j >= 1 &&
                                      previousLine.vertices.size() >= 2;
            if (betweenLines) {
                QPolygonF band(points.begin(), points.end());
                // The previous line, reversed, closes the polygon: along this line, then back
                // along the one below.
                band.append(QPolygonF(previousLine.vertices.rbegin(), previousLine.vertices.rend()));
                const QRectF bounds = band.boundingRect();
                painter.save();
                painter.setRenderHint(QPainter::Antialiasing, false);
                painter.setPen(Qt::NoPen);
                // The start colour sits at the band's largest y and the end colour at its
                // smallest. The other branch places them the same way, with top as the largest y
                // and bottom as the smallest, both counting baseY.
                painter.setBrush(verticalGradient(bounds.bottom(), bounds.top(), valueLook.fillStartColor,
                                                  valueLook.fillEndColor));
                painter.drawPolygon(band, Qt::WindingFill);
                painter.restore();
            } else {
                double top = baseY, bottom = baseY;
                for (const QPointF& point : points) {
                    top = std::max(top, point.y());
                    bottom = std::min(bottom, point.y());
                }
                fillUnderLine(painter, points, baseY,
                              {valueLook.fillStartColor.toQColor(), valueLook.fillEndColor.toQColor(), top, bottom});
            }
        }
        // Zone bands need zones and two vertices. smallZones is chosen when the value has no fill
        // colour, which gives a shallower band.
        if (look.drawZones && !series.zones().empty() && points.size() >= 2)
            drawZoneBand(painter, series, points, vertices, baseY, !valueLook.fillStartColor, clip);

        // Collected lines are drawn later, either by the caller or at the end of this method.
        if (linePaths)
            addToLinePaths(*linePaths, line, valueLook.lineColor, valueLook.lineWidth, valueLook.reliefColor,
                           valueLook.lineCapStyle, valueLook.lineJoinStyle);
        else
            drawLine(painter, line, valueLook.lineColor, valueLook.lineWidth, valueLook.reliefColor,
                     valueLook.lineCapStyle, valueLook.lineJoinStyle);
        previousLine = std::move(line);
    }
    if (ownList)
        drawLinePaths(painter, ownLinePaths, true);
}

// Colours a band between the line and a copy pulled toward baseY by zoneAreaClipPointForPoint, one
// device column at a time. Each column takes the colour of the zone run over its middle, and is
// clipped in y to the clip rect.
void QZChartDataDrawer::drawZoneBand(QPainter& painter, const QZChartSeries& series, const std::vector<QPointF>& points,
                                     const QZChartLineVertices& vertices, double baseY, bool smallZones,
                                     const Rect& clip) const
{
    const std::vector<ZoneItem> items = zoneItemsAlong(series, points, vertices);
    if (items.empty())
        return;
    std::vector<QPointF> bandPoints;
    bandPoints.reserve(points.size());
    for (const QPointF& point : points)
        bandPoints.push_back(zoneAreaClipPointForPoint(point, baseY, smallZones));
    const QZChartColumnGrid grid = QZChartSpans::deviceColumnGrid(painter);
    QZChartColumnExtents band = QZChartSpans::extentsForRange(painter, grid, points.front().x(), points.back().x());
    band.addPolyline(points.data(), points.size());
    // Adding both polylines makes each column span from the line to its pulled copy.
    band.addPolyline(bandPoints.data(), bandPoints.size());
    // The clip's y is taken as its low edge, and y plus height as its high edge.
    const double clipBottom = clip.y(), clipTop = clip.y() + clip.height();
    // One brush per zone colour; each column takes the colour of the run over its middle.
    std::vector<QColor> brushes;
    std::vector<size_t> itemBrush;
    // Equal colours share one brush index; itemBrush maps each item to its brush.
    for (const ZoneItem& item : items) {
        const QColor colour = item.color.toQColor();
        const auto found = std::find(brushes.begin(), brushes.end(), colour);
        itemBrush.push_back(size_t(found - brushes.begin()));
        if (found == brushes.end())
            brushes.push_back(colour);
    }
    size_t item = 0;
    // Half a device column in painter x: with scale 2 it is 0.25.
    const double halfColumn = 0.5 / grid.scale;
    QZChartSpans::fillSpans(painter, band, items.front().fromX, items.back().toX, brushes,
                            [&](long long k, double& low, double& high, size_t& brush) {
                                const double middle = grid.columnLeft(k) + halfColumn;
                                // item only moves forward, so it finds the right run only while
                                // columns come in ascending order; it stops at the first run that
                                // ends past the middle.
                                while (item + 1 < items.size() && items[item].toX <= middle)
                                    ++item;
                                // Columns without band, or whose middle falls in a gap between
                                // runs, are skipped.
                                if (!band.covers(k) || middle < items[item].fromX || middle >= items[item].toX)
                                    return false;
                                brush = itemBrush[item];
                                low = std::max(band.low(k), clipBottom);
                                high = std::min(band.high(k), clipTop);
                                return true;
                            });
}

// For each value, draws each merged selected stretch within the clip as one run.
void QZChartDataDrawer::drawSelectedLines(QPainter& painter, const QZChartSeries& series,
                                          const QZChartDataDrawerValueAxis& axis, const QZChartLineLook& look,
                                          const Point& origin, const Rect& clip)
{
    const qint64 valueCount = series.drawData()->maximumNumberOfValues;
    const QZChartPoints& points = series.pointsData();
    const LineBase base = lineBaseOf(series, axis);
    const auto [first, last] =
        pointStretch(series, clip.x() - 2 - origin.x(), clip.x() + clip.width() + 2 - origin.x());
    // Content-coordinate grid, to match the run's vertices before the origin is added.
    const QZChartColumnGrid grid = contentGrid(painter, origin);
    // Only the selected stretches are walked: a zoomed frame shows far more points than are selected.
    const std::vector<std::pair<qint64, qint64>> stretches = selectedStretches(series, first, last);
    for (qint64 j = 0; j < valueCount; ++j) {
        const VertexRule rule{series, j, true, valueCount > 1 && !series.stackedDisplay(), base};
        QZChartLineVertices run;
        for (const auto& [from, to] : stretches) {
            run.clear();
            for (qint64 i = from; i <= to; ++i) {
                // A selection always ends on its real end points, thinned or not.
                QZChartLineVertex vertex;
                if (rule.vertexOf(*points[size_t(i)], i == from || i == to, vertex))
                    run.push_back(vertex);
            }
            // A stretch where no point draws a vertex draws nothing.
            if (!run.empty())
                drawSelectionRun(painter, run, rule.base, look, origin, grid);
        }
    }
}

// Keeps only selections of this series that have both end points. Their indexes may come in either
// order and are clamped to first..last.
std::vector<std::pair<qint64, qint64>> QZChartDataDrawer::selectedStretches(const QZChartSeries& series, qint64 first,
                                                                             qint64 last) const
{
    std::vector<std::pair<qint64, qint64>> stretches;
    for (const std::shared_ptr<QZChartSeriesSelection>& selection : *m_selections) {
        if (!selection || selection->series().get() != &series || !selection->startPoint() || !selection->endPoint())
            continue;
        const qint64 a = selection->startPoint()->pointIndex(), b = selection->endPoint()->pointIndex();
        const qint64 from = std::max(std::min(a, b), first), to = std::min(std::max(a, b), last);
        if (from <= to)
            stretches.emplace_back(from, to);
    }
    // Overlapping or touching selections make one run, as one stretch of selected points.
    std::sort(stretches.begin(), stretches.end());
    std::vector<std::pair<qint64, qint64>> merged;
    for (const auto& stretch : stretches) {
        // Touching stretches merge: (3,5) and (6,9) become (3,9) because 6 ≤ 5 + 1, while (3,5)
        // and (8,9) stay apart.
        if (!merged.empty() && stretch.first <= merged.back().second + 1)
            merged.back().second = std::max(merged.back().second, stretch.second);
        else
            merged.push_back(stretch);
    }
    return merged;
}

// The dot rule is neither a line nor multi, so a missing value draws no dot, stacked or not.
void QZChartDataDrawer::drawDots(QPainter& painter, const QZChartSeries& series, const QZChartDataDrawerValueAxis& axis,
                                 const QZChartLineLook& look, const Point& origin, const Rect& clip, int drawMode,
                                 qint64 subIndex, qint64 numberOfSubSeries)
{
    const qint64 valueCount = series.drawData()->maximumNumberOfValues;
    const QZChartPoints& points = series.pointsData();
    const LineBase base = lineBaseOf(series, axis);
    const auto [first, last] =
        pointStretch(series, clip.x() - 2 - origin.x(), clip.x() + clip.width() + 2 - origin.x());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (qint64 j = 0; j < valueCount; ++j) {
        const QZChartLineLook valueLook = this->valueLook(series, look, j, subIndex, numberOfSubSeries);
        // In selection mode the outline uses the selection border colour; otherwise it uses a
        // shadow of the line colour.
        const Color stroke = drawMode == 1 ? look.selectionBorderColor : valueLook.lineColor.shadow(0.3);
        const VertexRule rule{series, j, false, false, base};
        QPen pen(stroke.toQColor(), valueLook.lineWidth, Qt::SolidLine, penCap(valueLook.lineCapStyle), Qt::BevelJoin);
        // A false stroke colour means the dots have no outline.
        painter.setPen(stroke ? pen : QPen(Qt::NoPen));
        // Dots are filled only in mode 0, and only when there is a fill colour.
        painter.setBrush(drawMode == 0 && valueLook.fillStartColor ? QBrush(valueLook.fillStartColor.toQColor())
                                                                   : QBrush(Qt::NoBrush));
        QZChartLineVertex vertex;
        for (qint64 i = first; i <= last; ++i) {
            const QZChartPoint& point = *points[size_t(i)];
            // Mode 1 draws dots for selected points only.
            if (drawMode == 1 && !isPointSelected(point, series))
                continue;
            if (!rule.vertexOf(point, false, vertex))
                continue;
            painter.drawEllipse(vertex.point + origin, kDotRadius, kDotRadius);
        }
    }
    painter.restore();
}

// Line primitives

Point QZChartDataDrawer::zoneAreaClipPointForPoint(const Point& point, double zeroValueY, bool smallZones)
{
    // Pulls a point toward the base by 7 (small) or 40, but never past it. With base 80 and small
    // zones, point 100 gives 93, point 85 gives 80 and point 60 gives 67.
    const double depth = smallZones ? 7.0 : 40.0;
    if (point.y() >= zeroValueY)
        return Point(point.x(), std::max(point.y() - depth, zeroValueY));
    return Point(point.x(), std::min(point.y() + depth, zeroValueY));
}

// Strokes a copy, so the caller's path keeps its own width and styles. Antialiasing is on only
// between save and restore.
void QZChartDataDrawer::strokePath(QPainter& painter, const BezierPath& path, double lineWidth, const Color& color,
                                   BezierPath::LineCap capStyle, BezierPath::LineJoin joinStyle)
{
    BezierPath stroked = path;
    stroked.setLineWidth(lineWidth);
    stroked.setLineCapStyle(capStyle);
    stroked.setLineJoinStyle(joinStyle);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    stroked.stroke(painter, color);
    painter.restore();
}

void QZChartDataDrawer::drawLine(QPainter& painter, const QZChartLineShape& line, const Color& color, double lineWidth,
                                 const Color& reliefColor, BezierPath::LineCap capStyle, BezierPath::LineJoin joinStyle)
{
    // A false colour or an empty shape draws nothing, not even the relief.
    if (!color || line.isEmpty())
        return;
    // The relief is the line once more, moved down as a shadow would fall.
    if (reliefColor)
        strokeLineShape(painter, translatedShape(line, 1.0 - lineWidth), reliefColor, lineWidth, capStyle, joinStyle);
    // Drawn after the relief so it covers it. The relief shift is 1 − width: width 2 gives −1 and
    // width 4 gives −3.
    strokeLineShape(painter, line, color, lineWidth, capStyle, joinStyle);
}

void QZChartDataDrawer::addToLinePaths(QZChartLinePaths& linePaths, const QZChartLineShape& line, const Color& color,
                                       double lineWidth, const Color& reliefColor, BezierPath::LineCap capStyle,
                                       BezierPath::LineJoin joinStyle)
{
    // Stores the line for drawLinePaths, which later draws it with drawLine.
    linePaths.push_back(QZChartLinePath{line, color, lineWidth, reliefColor, capStyle, joinStyle});
}

// inReverseOrder draws the last added line first, so the first added ends on top.
void QZChartDataDrawer::drawLinePaths(QPainter& painter, const QZChartLinePaths& linePaths, bool inReverseOrder)
{
    const auto draw = [&](const QZChartLinePath& path) {
        drawLine(painter, path.line, path.lineColor, path.lineWidth, path.reliefColor, path.lineCapStyle,
                 path.lineJoinStyle);
    };
    if (inReverseOrder)
        std::for_each(linePaths.rbegin(), linePaths.rend(), draw);
    else
        std::for_each(linePaths.begin(), linePaths.end(), draw);
}

// Reads the value rect as determineLinePointCoordinatesForSeries stores it: y is the base and y +
// height is the line point. An index outside the point's values draws nothing, and the dots flag
// is ignored.
void QZChartDataDrawer::drawHighlightLineForPoint(QPainter& painter, const QZChartPoint& point, qint64 valueIndex,
                                                  const Point& origin, bool /*drawAsDots*/)
{
    if (valueIndex < 0 || valueIndex >= point.numberOfValues())
        return;
    const Rect rect = point.valueRectAtIndex(valueIndex);
    drawHighlightLineAtLinePoint(painter, Point(rect.x(), rect.y() + rect.height()) + origin,
                                 Point(rect.x(), rect.y()) + origin);
}

// Draws a one-unit vertical line at linePoint.x, from linePoint.y − kHighlightLineGap to
// zeroPoint.y, antialiased through strokePath.
void QZChartDataDrawer::drawHighlightLineAtLinePoint(QPainter& painter, const Point& linePoint, const Point& zeroPoint)
{
    BezierPath line;
    line.moveTo(Point(linePoint.x(), linePoint.y() - kHighlightLineGap));
    line.lineTo(Point(linePoint.x(), zeroPoint.y()));
    strokePath(painter, line, 1.0, QZColors::chartAreaHighlightLineColor(), BezierPath::LineCap::Butt,
               BezierPath::LineJoin::Bevel);
}
