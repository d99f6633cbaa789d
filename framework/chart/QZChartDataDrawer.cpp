/*
 * Prepares series geometry for a rectangle, then draws the series, zero and average lines,
 * highlights, and a dimmed background around a highlighted range. Preparation first fills the
 * series' draw data: the unit width, the zero line position, and the heights above and below zero.
 * It then dispatches by display type to the bar, line or pie coordinate code, and the drawing
 * calls later read what that code stored. Drawing dispatches the same way; types 1 and 2 share the
 * line renderer, and type 2 is drawn as dots. The selection list is shared with the caller and is
 * only read here.
 */
#include "framework/chart/QZChartDataDrawer.h"

#include "framework/chart/QZChartDataDrawerValueAxis.h"
#include "framework/chart/QZChartPreferences.h"
#include "framework/chart/QZChartSeries.h"
#include "framework/chart/QZChartSeriesSelection.h"
#include "framework/drawing/QZColors.h"

#include <QLinearGradient>
#include <QPainter>

#include <cmath>

using platform::BezierPath;
using platform::Color;
using platform::Point;
using platform::Rect;

namespace {

// Rejects NaN or infinite coordinates and any width or height of zero or less.
bool isUsableRect(const Rect& rect)
{
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width()) &&
           std::isfinite(rect.height()) && rect.width() > 0 && rect.height() > 0;
}

} // namespace

// A null selection list is replaced by an empty one, so isPointSelected can walk m_selections
// without checking it.
QZChartDataDrawer::QZChartDataDrawer(std::shared_ptr<QZChartPreferences> preferences,
                                     std::shared_ptr<QZChartSeriesSelections> selections)
    : QZChartObject(std::move(preferences)),
      m_selections(selections ? std::move(selections) : std::make_shared<QZChartSeriesSelections>())
{
}

QZChartDataDrawer::~QZChartDataDrawer() = default;

// Preparation

void QZChartDataDrawer::prepareDrawSeriesForAxis(QZChartDataDrawerValueAxis& axis,
                                                 const QZChartSeries& horizontalAxisSeries, const Rect& rect,
                                                 const Rect& clip)
{
    QZChartSeries* series = axis.series();
    if (!series)
        return;
    // Coordinates are rebuilt only when preparation succeeds, but the zero line is placed on every
    // call.
    if (prepareForSeries(*series, axis, horizontalAxisSeries, rect, clip))
        determineCoordinatesForSeries(*series, axis, rect);
    determineZeroLinesForSeries(*series, axis, rect);
}

bool QZChartDataDrawer::prepareForSeries(QZChartSeries& series, const QZChartDataDrawerValueAxis& axis,
                                         const QZChartSeries& horizontalAxisSeries, const Rect& rect,
                                         const Rect& /*clip*/)
{
    // The draw data is created on first use and kept across frames, so a failed preparation leaves
    // the previous values in place.
    if (!series.drawData())
        series.setDrawData(std::make_shared<QZChartDataPointsDrawData>());
    QZChartDataPointsDrawData& drawData = *series.drawData();
    const double total = horizontalAxisSeries.totalUnits();
    // The negated comparison also rejects a NaN total. It returns before any field is written.
    if (!(total > 0) || !std::isfinite(total))
        return false;
    drawData.maximumNumberOfValues = series.maximumNumberOfValuesInPoints();
    if (!isUsableRect(rect)) {
        // A frame with no room to draw in: nothing is drawn until a usable one comes.
        drawData.maximumNumberOfValues = 0;
        drawData.unitWidth = 0.0;
        // Drops the kept column vertex lists of every series, not just this one.
        m_vertexLists.clear();
        return false;
    }
    // Example: a rect 600 wide and 120 total units give 5 per unit.
    drawData.unitWidth = rect.width() / total;
    double zeroOffset = axis.zeroOffset();
    if (!std::isfinite(zeroOffset))
        zeroOffset = 0.0;
    // Example: height 200 and zero offset 0.25 give zeroYOffset 50, posHeight 150 and negHeight
    // 50. A non-finite offset puts zero at the rect's edge.
    drawData.zeroYOffset = zeroOffset * rect.height();
    drawData.posHeight = rect.height() - drawData.zeroYOffset;
    drawData.negHeight = drawData.zeroYOffset;
    drawData.zeroY = drawData.zeroYOffset + rect.y();
    // The shift, in units, of this series' start against the horizontal axis series. For example,
    // start values 10 and 4 give 6, and the axis series itself gets 0.
    drawData.unitOffset =
        &series == &horizontalAxisSeries ? 0.0 : series.unitStartValue() - horizontalAxisSeries.unitStartValue();
    return true;
}

void QZChartDataDrawer::determineCoordinatesForSeries(QZChartSeries& series, const QZChartDataDrawerValueAxis& axis,
                                                      const Rect& rect)
{
    // Earlier lists are recycled first, so the rebuild can reuse their capacity.
    recycleAllVertexLists();
    if (!series.hasSubSeries()) {
        // A series without sub-series acts as its own master, at index 0 of 1.
        subDetermineCoordinatesForSeries(series, series, axis, rect, 0, 1);
        return;
    }
    const qint64 count = static_cast<qint64>(series.subSeries().size());
    // Each sub-series gets its index and the count, so bars and pies can share out the slot
    // between them.
    for (qint64 k = 0; k < count; ++k)
        subDetermineCoordinatesForSeries(*series.subSeries()[size_t(k)], series, axis, rect, k, count);
}

void QZChartDataDrawer::subDetermineCoordinatesForSeries(QZChartSeries& series, const QZChartSeries& masterSeries,
                                                         const QZChartDataDrawerValueAxis& axis, const Rect& rect,
                                                         qint64 subIndex, qint64 numberOfSubSeries)
{
    switch (series.displayType()) {
    case 0:
        determineBarCoordinatesForSeries(series, masterSeries, axis, rect, subIndex, numberOfSubSeries);
        break;
    // Lines and dots use the same coordinate code.
    case 1:
    case 2:
        determineLinePointCoordinatesForSeries(series, axis, rect);
        break;
    case 3:
        determinePiePointCoordinatesForSeries(series, rect, subIndex, numberOfSubSeries);
        break;
    default:
        break;
    }
}

void QZChartDataDrawer::determineZeroLinesForSeries(const QZChartSeries& /*series*/, QZChartDataDrawerValueAxis& axis,
                                                    const Rect& rect)
{
    // The zero line's y is rounded to a whole unit so the one-unit stroke stays crisp.
    axis.setZeroLineStartPoint(Point(rect.x(), std::round(axis.zeroOffset() * rect.height()) + rect.y()));
    axis.setZeroLineWidth(rect.width());
}

void QZChartDataDrawer::prepareAndDrawSeries(QPainter& painter, QZChartSeries& series,
                                             QZChartDataDrawerValueAxis& axis,
                                             const QZChartSeries& horizontalAxisSeries, const Rect& rect,
                                             const Rect& clip)
{
    if (prepareForSeries(series, axis, horizontalAxisSeries, rect, clip))
        determineCoordinatesForSeries(series, axis, rect);
    // Draws even when preparation fails, using the draw data kept from an earlier frame, in
    // content mode and without fills or zones.
    drawSeries(painter, series, axis, rect.topLeft(), clip, false, false, 0);
}

// Drawing

void QZChartDataDrawer::drawSeries(QPainter& painter, QZChartSeries& series, const QZChartDataDrawerValueAxis& axis,
                                   const Point& origin, const Rect& clip, bool fillCurve, bool drawZones, int drawMode)
{
    if (!series.hasSubSeries()) {
        subDrawSeries(painter, series, axis, origin, clip, fillCurve, drawZones, drawMode, 0, 1, nullptr);
        return;
    }
    // Every sub-series line lies above every sub-series fill.
    QZChartLinePaths linePaths;
    // Sub-series are drawn without fills. Only type 1 lines are collected into linePaths, and type
    // 2 gets nullptr.
    const qint64 count = static_cast<qint64>(series.subSeries().size());
    for (qint64 k = 0; k < count; ++k)
        subDrawSeries(painter, *series.subSeries()[size_t(k)], axis, origin, clip, false, drawZones, drawMode, k,
                      count, &linePaths);
    // The collected lines are stroked only after every sub-series has been drawn.
    drawLinePaths(painter, linePaths);
}

void QZChartDataDrawer::subDrawSeries(QPainter& painter, QZChartSeries& series, const QZChartDataDrawerValueAxis& axis,
                                      const Point& origin, const Rect& clip, bool fillCurve, bool drawZones,
                                      int drawMode, qint64 subIndex, qint64 numberOfSubSeries,
                                      QZChartLinePaths* linePaths)
{
    switch (series.displayType()) {
    case 0:
        drawBarsForSeries(painter, series, axis, origin, clip, drawMode, subIndex, numberOfSubSeries);
        break;
    case 1:
        drawLinesForSeries(painter, series, axis, origin, clip, fillCurve, drawZones, drawMode, false, subIndex,
                           numberOfSubSeries, linePaths);
        break;
    case 2:
        drawLinesForSeries(painter, series, axis, origin, clip, fillCurve, drawZones, drawMode, true, subIndex,
                           numberOfSubSeries, nullptr);
        break;
    case 3:
        drawPieForSeries(painter, series, origin, clip, drawMode, subIndex, numberOfSubSeries);
        break;
    default:
        break;
    }
}

void QZChartDataDrawer::drawZeroLineForAxis(QPainter& painter, const QZChartDataDrawerValueAxis& axis,
                                            const Point& origin, const Rect& clip, bool mainAxis)
{
    // Fresh flags, so a single call always draws when the offset qualifies.
    bool drewMinValue = false, drewMaxValue = false, drewZeroY = false;
    drawZeroLineForAxis(painter, axis, origin, clip, mainAxis, drewMinValue, drewMaxValue, drewZeroY);
}

void QZChartDataDrawer::drawZeroLineForAxis(QPainter& painter, const QZChartDataDrawerValueAxis& axis,
                                            const Point& origin, const Rect& clip, bool mainAxis, bool& drewMinValue,
                                            bool& drewMaxValue, bool& drewZeroY)
{
    const double zeroOffset = axis.zeroOffset();
    bool* drew = nullptr;
    // An offset of 0 uses the min-value flag and 1 the max-value flag. An offset strictly between
    // them counts only for the main axis. Any other value, NaN included, draws nothing. Axes
    // sharing one set of flags therefore draw each of these lines once.
    if (zeroOffset == 0.0)
        drew = &drewMinValue;
    else if (zeroOffset == 1.0)
        drew = &drewMaxValue;
    else if (zeroOffset > 0.0 && zeroOffset < 1.0 && mainAxis)
        drew = &drewZeroY;
    if (!drew || *drew)
        return;
    drawZeroLine(painter, axis, origin, clip, mainAxis);
    *drew = true;
}

void QZChartDataDrawer::drawZeroLine(QPainter& painter, const QZChartDataDrawerValueAxis& axis, const Point& origin,
                                     const Rect& /*clip*/, bool mainAxis)
{
    const Point start = axis.zeroLineStartPoint() + origin;
    double width = axis.zeroLineWidth();
    // Only the main axis gets the overhang, and without preferences there is none.
    if (mainAxis)
        width += preferences() ? preferences()->horizontalAxisOverhang() : 0.0;
    BezierPath line;
    line.moveTo(start);
    line.lineTo(start + Point(width, 0));
    line.setLineWidth(1.0);
    // Saving and restoring the painter keeps the antialiasing hint from leaking to later drawing.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    line.stroke(painter, QZColors::chartAxisColor());
    painter.restore();
}

void QZChartDataDrawer::drawAverageLineForAxis(QPainter& painter, const QZChartDataDrawerValueAxis& axis,
                                               const Point& origin, const Rect& /*clip*/)
{
    const QZChartSeries* series = axis.series();
    // The average line needs the draw data written by a prior preparation.
    if (!series || !series->drawData())
        return;
    const QZChartDataPointsDrawData& drawData = *series->drawData();
    const double average = series->averageValue();
    if (!std::isfinite(average))
        return;
    // The positive extent is passed for an average of zero or more, and the negated negative
    // extent below zero.
    const double height = axis.projectedHeight(average, average >= 0 ? drawData.posHeight : -drawData.negHeight);
    const Point zeroStart = axis.zeroLineStartPoint();
    // The truncated x plus 0.5 centres the one-unit line on a pixel column, and ceil snaps y
    // upward.
    const Point start = Point(std::trunc(zeroStart.x()) + 0.5, std::ceil(height + zeroStart.y())) + origin;
    const Point end = start + Point(axis.zeroLineWidth(), 0);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The relief pass (relief 1) draws one unit lower in the relief colour, and the main dashed
    // line goes over it. The dash is 2 on, 3 off.
    for (int relief = 1; relief >= 0; --relief) {
        BezierPath line;
        line.moveTo(start - Point(0, relief));
        line.lineTo(end - Point(0, relief));
        line.setLineWidth(1.0);
        line.setLineDash({2, 3}, 0);
        line.stroke(painter, relief ? QZColors::chartAxisAverageReliefColor() : QZColors::chartAxisAverageColor());
    }
    painter.restore();
}

void QZChartDataDrawer::drawHighlightForSeries(QPainter& painter, const QZChartSeries& series,
                                               const std::vector<std::shared_ptr<QZChartPoint>>& highlitPoints,
                                               qint64 valueIndex, const Point& origin)
{
    for (const std::shared_ptr<QZChartPoint>& point : highlitPoints) {
        // Null points and points without this value index are skipped rather than drawn.
        if (!point || valueIndex < 0 || valueIndex >= point->numberOfValues())
            continue;
        switch (series.displayType()) {
        case 0:
            drawHighlightBarForPoint(painter, *point, valueIndex, origin);
            break;
        case 1:
        case 2:
            drawHighlightLineForPoint(painter, *point, valueIndex, origin, series.displayType() == 2);
            break;
        case 3:
            drawHighlightPieForPoint(painter, *point, valueIndex, origin);
            break;
        default:
            break;
        }
    }
}

// Other operations

bool QZChartDataDrawer::isPointSelected(const QZChartPoint& point, const QZChartSeries& series) const
{
    for (const std::shared_ptr<QZChartSeriesSelection>& selection : *m_selections)
        if (selection && selection->series().get() == &series && selection->isPointInside(point))
            return true;
    return false;
}

Rect QZChartDataDrawer::pointRectToViewRect(const Rect& rect)
{
    // Flips a negative height, as for a bar below zero. For example, (0, 10, 5, -4) becomes (0, 6,
    // 5, 4).
    if (rect.height() >= 0)
        return rect;
    return Rect(rect.x(), rect.y() + rect.height(), rect.width(), -rect.height());
}

Color QZChartDataDrawer::subSeriesColorForBaseColor(const Color& color, qint64 subIndex, qint64 /*numberOfSubSeries*/)
{
    if (subIndex < 1)
        return color;
    // A sub-series k is shaded by 1 - 0.75^k: 0.25 for 1, 0.4375 for 2, about 0.58 for 3. Index 0
    // or below keeps the colour.
    return color.shadow(1.0 - std::pow(0.75, double(subIndex)));
}

void QZChartDataDrawer::drawHighlightBackgroundInRect(QPainter& painter, const Rect& rect, double highlightStartX,
                                                      double highlightEndX)
{
    constexpr double kFade = 50.0;
    const QColor dark = Color::calibratedWhite(0.0, 0.2).toQColor();
    const QColor light = Color::calibratedWhite(1.0, 0.3).toQColor();
    // The dimmed parts fade from dark at the outside to light next to the highlighted range.
    const auto dim = [&](double from, double to, bool leftOfRange) {
        if (to <= from)
            return;
        // The fade covers at most 50 units, and the gradient's padding keeps everything beyond it
        // at the dark end. For example, with a rect from 0 to 400 and a highlight from 100 to 250,
        // 0 to 50 is dark and 50 to 100 fades to light. On the right, 250 fades from light to dark
        // at 300.
        const double fade = std::min(kFade, to - from);
        const double inner = leftOfRange ? to : from;
        const double outer = leftOfRange ? to - fade : from + fade;
        QLinearGradient gradient(QPointF(outer, 0), QPointF(inner, 0));
        gradient.setColorAt(0, dark);
        gradient.setColorAt(1, light);
        painter.fillRect(QRectF(from, rect.y(), to - from, rect.height()), gradient);
    };
    painter.save();
    // The bounds are clamped into the rect, and a part that ends up empty is skipped by the check
    // in dim.
    dim(rect.x(), std::min(highlightStartX, rect.x() + rect.width()), true);
    dim(std::max(highlightEndX, rect.x()), rect.x() + rect.width(), false);
    painter.restore();
}

bool QZChartDataDrawer::isPointInsideClipArea(const Point& point, const Rect& rect)
{
    // Only x is tested, with inclusive edges, and y is ignored.
    return point.x() >= rect.x() && point.x() <= rect.x() + rect.width();
}
