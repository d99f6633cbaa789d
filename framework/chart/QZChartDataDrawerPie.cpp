/*
 * Lays out and draws pie charts, with one pie per sub-series placed in a grid cell of the chart
 * rect. determinePiePointCoordinatesForSeries must run before drawing: it stores each point's
 * centre, radius and start and end angles in the point's first value. drawPieForSeries and
 * drawHighlightPieForPoint then read these back, adding the drawing origin. drawPieWithCenter
 * fills and outlines one slice, and can hatch it with diagonal lines through drawPatternAtCenter.
 */
#include "framework/chart/QZChartDataDrawer.h"

#include "framework/chart/QZChartPreferences.h"
#include "framework/chart/QZChartSeries.h"
#include "framework/drawing/QZColors.h"

#include <QPainter>

#include <cmath>

using platform::BezierPath;
using platform::Color;
using platform::Point;
using platform::Rect;

namespace {

// Gap kept free on every side of a pie's cell.
constexpr double kPieCellInset = 5.0;
// Distance between neighbouring hatch lines, in drawing units.
constexpr double kHatchSpacing = 10.0;

} // namespace

Rect QZChartDataDrawer::layoutRectForRect(const Rect& rect, qint64 subIndex, qint64 numberOfSubSeries)
{
    // A single pie gets the whole rect, with no inset.
    if (numberOfSubSeries < 2)
        return rect;
    // Sub-series are split over two rows, with ceil(n/2) columns. For n = 3 there are 2 columns:
    // indices 0 and 1 fill the first row and index 2 is column 0 of the second.
    const qint64 columns = (numberOfSubSeries + 1) / 2;
    const double cellWidth = std::trunc(rect.width() / double(columns));
    const double cellHeight = std::trunc(rect.height() / 2);
    const bool topRow = subIndex < columns;
    const qint64 column = topRow ? subIndex : subIndex - columns;
    // The first row sits at the high-y end of the rect, and the second row sits one cell height
    // lower in y.
    const double y = rect.y() + rect.height() - cellHeight - (topRow ? 0.0 : cellHeight);
    const Rect cell(rect.x() + double(column) * cellWidth, y, cellWidth, cellHeight);
    return cell.adjusted(kPieCellInset, kPieCellInset, -kPieCellInset, -kPieCellInset);
}

void QZChartDataDrawer::determinePiePointCoordinatesForSeries(QZChartSeries& series, const Rect& rect,
                                                              qint64 subIndex, qint64 numberOfSubSeries)
{
    const Rect cell = layoutRectForRect(rect, subIndex, numberOfSubSeries);
    const bool legend = preferences() ? preferences()->showPieLegend() : true;
    // With no preferences the legend counts as shown.
    const Point center(cell.x() + std::trunc(cell.width() / (legend ? 2 : 4)), cell.y() + std::trunc(cell.height() / 2));
    // The one-unit margin keeps the outline inside the cell.
    const double radius = std::trunc(std::min(cell.width(), cell.height()) / 2) - 1;
    if (!(radius >= 1) || !std::isfinite(center.x()) || !std::isfinite(center.y()))
        return;
    const double total = series.totalValueSumAtValueIndex(0);
    if (!(total > 0) || !std::isfinite(total) || series.count() == 0)
        return;
    double sum = 0.0;
    // Each slice starts where the previous one ended. Points without a value are skipped and do
    // not move the running sum.
    for (const std::shared_ptr<QZChartPoint>& point : series.pointsData()) {
        if (point->numberOfValues() < 1)
            continue;
        const double value = point->valueAtIndex(0);
        determinePieCoordinatesForPoint(*point, sum, sum + value, total, center, radius);
        sum += value;
    }
}

void QZChartDataDrawer::determinePieCoordinatesForPoint(QZChartPoint& point, double startValue, double sliceEnd,
                                                        double total, const Point& center, double radius)
{
    if (point.numberOfValues() < 1)
        return;
    QZChartDataPointValue& value = *point.pointValues()[0];
    value.origin = center;
    value.radius = radius;
    // Fractions of the total become degrees, counting down from 90, and are stored as width =
    // start and height = end. For example, with total 4 and a slice from 1 to 2, the angles are 0
    // and -90.
    value.dimensions = platform::Size(90.0 - startValue * 360.0 / total, 90.0 - sliceEnd * 360.0 / total);
}

void QZChartDataDrawer::drawPieForSeries(QPainter& painter, const QZChartSeries& series, const Point& origin,
                                         const Rect& /*clip*/, int drawMode, qint64 /*subIndex*/,
                                         qint64 /*numberOfSubSeries*/)
{
    // Mode 0 draws every point and mode 1 draws only selected points in their selection colour;
    // any other mode draws nothing.
    if (drawMode != 0 && drawMode != 1)
        return;
    for (const std::shared_ptr<QZChartPoint>& point : series.pointsData()) {
        if (point->numberOfValues() < 1 || (drawMode == 1 && !isPointSelected(*point, series)))
            continue;
        const QZChartDataPointValue& value = *point->pointValues()[0];
        if (!(value.radius >= 1))
            continue;
        // The colour falls back from the point, to the series, to the first bar colour.
        Color color = point->color() ? point->color() : series.chartColor();
        if (!color)
            color = QZColors::chartBarColorForIndex(0);
        if (drawMode == 1)
            color = QZColors::chartSelectionColorForColor(color);
        drawPieWithCenter(painter, value.origin + origin, value.radius, value.dimensions.width(),
                          value.dimensions.height(), color, QZColors::borderColorForColor(color), point->useFillPattern);
    }
}

void QZChartDataDrawer::drawPieWithCenter(QPainter& painter, const Point& center, double radius, double startAngle,
                                          double endAngle, const Color& color, const Color& borderColor,
                                          bool fillPattern)
{
    if (!std::isfinite(startAngle) || !std::isfinite(endAngle) || !(radius > 0))
        return;
    BezierPath slice;
    slice.moveTo(center);
    slice.appendArc(center, radius, startAngle, endAngle, true);
    slice.lineTo(center);
    slice.setLineWidth(1.0);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    slice.fill(painter, color);
    if (fillPattern) {
        // The clip gets its own save, so it is dropped before the outline is stroked.
        painter.save();
        slice.addClip(painter);
        drawPatternAtCenter(painter, center, radius, color.shadow(0.2));
        painter.restore();
    }
    slice.stroke(painter, borderColor);
    painter.restore();
}

void QZChartDataDrawer::drawPatternAtCenter(QPainter& painter, const Point& center, double radius, const Color& color)
{
    // The hatch covers a square of 2·half spacings per side around the circle. For radius 25, half
    // is 3, giving a 60-unit square and 6 steps per pass.
    const int half = static_cast<int>(std::ceil(radius / kHatchSpacing));
    if (half <= 0 || half > 100000)
        return;
    const Point corner = center - Point(kHatchSpacing * half, kHatchSpacing * half);
    Point from = corner, to = corner;
    painter.save();
    painter.setPen(QPen(color.toQColor(), 1.0));
    // Both ends start at the top-left corner. The first pass draws the diagonals of one half of
    // the square, and the second continues from where the first stopped to cover the other half.
    drawPatternSteps(painter, 2 * half, from, to, Point(0, kHatchSpacing), Point(kHatchSpacing, 0));
    drawPatternSteps(painter, 2 * half, from, to, Point(kHatchSpacing, 0), Point(0, kHatchSpacing));
    painter.restore();
}

void QZChartDataDrawer::drawPatternSteps(QPainter& painter, int steps, Point& fromPoint, Point& toPoint,
                                         const Point& fromIncrease, const Point& toIncrease)
{
    // Both ends move before each line, so no zero-length line is drawn at the start. Since they
    // are passed by reference, the next call resumes from where this one ended.
    for (int i = 0; i < steps; ++i) {
        fromPoint += fromIncrease;
        toPoint += toIncrease;
        painter.drawLine(QLineF(fromPoint, toPoint));
    }
}

void QZChartDataDrawer::drawHighlightPieForPoint(QPainter& painter, const QZChartPoint& point, qint64 valueIndex,
                                                 const Point& origin)
{
    if (valueIndex < 0 || valueIndex >= point.numberOfValues())
        return;
    const QZChartDataPointValue& value = *point.pointValues()[size_t(valueIndex)];
    drawPieWithCenter(painter, value.origin + origin, value.radius, value.dimensions.width(), value.dimensions.height(),
                      QZColors::chartBarHighlightLineColor(), QZColors::charBarHighlightBorderColor(), false);
}
