/*
 * Lays out and paints bar charts. determineBarCoordinatesForSeries must run first: it stores one
 * rectangle per value on each point and links stacked values to their neighbours. The painting
 * methods read those rectangles and links back. drawBarsForSeries picks colours and calls
 * drawBarForPoint for each value. drawBarForPoint shifts the rectangle by an origin, builds a path
 * with a rounded top in constructRoundedBarForPoint and fills it, with an optional zone band over
 * the far end.
 */
#include "framework/chart/QZChartDataDrawer.h"

#include "framework/chart/QZChartDataDrawerValueAxis.h"
#include "framework/chart/QZChartSeries.h"
#include "framework/drawing/BezierPathAdditions.h"
#include "framework/drawing/QZColors.h"
#include "platform/graphics/Gradient.h"

#include <QPainter>

#include <cmath>

using platform::BezierPath;
using platform::Color;
using platform::Point;
using platform::Rect;

namespace {

// Gap on each side of a bar slot, by slot width.
double barSlotGap(double slotWidth)
{
    if (slotWidth > 50)
        return 4;
    if (slotWidth > 25)
        return 3;
    if (slotWidth > 13)
        return 2;
    if (slotWidth > 6)
        return 1;
    return 0;
}

// A running stack of bar values on one side of the zero line.
struct BarStack {
    // Signed sum of the bar heights stacked so far.
    double height = 0.0;
    // Index of the topmost value in this stack, or -1 while it is empty.
    qint64 last = -1;
};

} // namespace

// Walks the points left to right, advancing x by one whole slot per point (gap + inner + gap).
// Example: unitWidth 10 and maxUnits 4 give slot 40 and gap 3, so inner is 34; with 2 sub-series
// each column is 17. A point with full effective units and 2 unstacked values gets bars 8.5 wide.
// For subIndex 1 they start at x+3+17 and x+3+17+8.5.
void QZChartDataDrawer::determineBarCoordinatesForSeries(QZChartSeries& series, const QZChartSeries& masterSeries,
                                                         const QZChartDataDrawerValueAxis& axis, const Rect& rect,
                                                         qint64 subIndex, qint64 numberOfSubSeries)
{
    const QZChartDataPointsDrawData& drawData = *series.drawData();
    const double unitWidth = drawData.unitWidth;
    const qint64 valueCount = drawData.maximumNumberOfValues;
    // Returns before touching any rect when there is no positive unit width, no value, or no
    // point.
    if (!(unitWidth > 0) || valueCount < 1 || series.count() == 0)
        return;
    // Keeps a count of 0 from dividing the slot by zero.
    const qint64 subSeriesCount = std::max<qint64>(numberOfSubSeries, 1);
    const bool gaps = numberOfSubSeries > 1 || series.pointsRepresentIndividualDatasets();
    double x = rect.x() + unitWidth * (series.relativeUnitStartValue() + drawData.unitOffset);
    for (qint64 i = 0; i < series.count(); ++i) {
        QZChartPoint& point = *series.pointsData()[size_t(i)];
        const double maxUnits = masterSeries.maximumPointUnitsAtIndex(i);
        const double slot = unitWidth * maxUnits;
        // A point whose slot is zero, negative, NaN or infinite is skipped entirely, and x does
        // not advance for it.
        if (!(maxUnits > 0) || !(slot > 0) || !std::isfinite(slot))
            continue;
        const double gap = gaps ? barSlotGap(slot) : 0.0;
        const double inner = slot - 2 * gap;
        const double column = inner / double(subSeriesCount);
        const double barWidth = QZChartSeries::effectiveUnits(point) / maxUnits * column;
        const bool stacked = series.stackedDisplay();
        // Stacked values share one full-width column at the same x, while side-by-side values
        // split it and step across.
        const double width = stacked ? barWidth : barWidth / double(valueCount);
        const double step = stacked ? 0.0 : width;
        x += gap;
        BarStack positive, negative;
        const qint64 values = std::min<qint64>(valueCount, point.numberOfValues());
        for (qint64 j = 0; j < values; ++j) {
            const double value = drawnValue(point, j);
            // Links are cleared for every value so that no link from an earlier layout survives.
            point.setPreviousStackIndex(-1, j);
            point.setNextStackIndex(-1, j);
            Rect bar(x + double(j) * step + column * double(subIndex), drawData.zeroY, width, 0.0);
            // A missing value keeps a flat rectangle: no bar, nothing to hit.
            const double height = std::isnan(value)             ? 0.0
                                  : value >= 0                  ? axis.projectedHeight(value, drawData.posHeight)
                                                                : axis.projectedHeight(value, -drawData.negHeight);
            // A non-finite projected height becomes 0, so the bar stays flat.
            bar.setHeight(std::isfinite(height) ? height : 0.0);
            if (stacked && !std::isnan(value)) {
                // Positive and negative values build separate stacks, each growing away from zeroY
                // by its own running height.
                BarStack* stack = value > 0 ? &positive : value < 0 ? &negative : nullptr;
                if (stack) {
                    bar.moveTop(drawData.zeroY + stack->height);
                    stack->height += bar.height();
                    if (stack->last >= 0) {
                        point.setPreviousStackIndex(stack->last, j);
                        // These calls link the previous top and this value both ways, so a stack
                        // can be walked down through previousStackIndex.
                        point.setNextStackIndex(j, stack->last);
                    }
                    stack->last = j;
                } else {
                    // A zero value is added to the positive total but is never linked into a
                    // stack.
                    positive.height += bar.height();
                }
            }
            point.setValueRect(bar, j);
        }
        x += inner + gap;
    }
}

Rect QZChartDataDrawer::adjustBarRect(const Rect& rect, const Point& origin)
{
    return rect.translated(origin);
}

double QZChartDataDrawer::roundingRadiusForRect(const Rect& rect)
{
    // Gives 0 for any bar narrower than 6, and otherwise the smaller of 2 and the bar's absolute
    // height. Example: width 9, height 1.5 gives 1.5.
    const double radius = std::min(rect.width() / 3.0, 2.0);
    if (radius < 2.0)
        return 0.0;
    return std::min(2.0, std::fabs(rect.height()));
}

// Takes the largest radius of this value and of every value below it in its stack, so a thin top
// piece is rounded as much as the widest rounding underneath.
double QZChartDataDrawer::barRoundingRadiusForPoint(const QZChartPoint& point, qint64 valueIndex)
{
    double radius = roundingRadiusForRect(point.valueRectAtIndex(valueIndex));
    // Walk down the stack; a bound on the steps keeps a damaged link chain from looping.
    qint64 below = point.pointValues()[size_t(valueIndex)]->previousStackIndex;
    for (qint64 steps = 0; below >= 0 && below < point.numberOfValues() && steps < point.numberOfValues(); ++steps) {
        radius = std::max(radius, roundingRadiusForRect(point.valueRectAtIndex(below)));
        below = point.pointValues()[size_t(below)]->previousStackIndex;
    }
    return radius;
}

BezierPath QZChartDataDrawer::constructRoundedBarForPoint(const QZChartPoint& point, qint64 valueIndex,
                                                          const Point& origin, bool zoneBar) const
{
    Rect bar = adjustBarRect(point.valueRectAtIndex(valueIndex), origin);
    const double radius = barRoundingRadiusForPoint(point, valueIndex);
    // A zone bar keeps only the 15 units at the y+height end, for both signs of height.
    if (zoneBar && std::fabs(bar.height()) > 15) {
        if (bar.height() > 0) {
            bar.setY(bar.y() + bar.height() - 15);
            bar.setHeight(15);
        } else {
            bar.setY(bar.y() - (std::fabs(bar.height()) - 15));
            bar.setHeight(-15);
        }
    }
    if (radius <= 0)
        return bezierPathWithOpenBottomRect(bar);
    const double sign = bar.height() >= 0 ? 1.0 : -1.0;
    const double baseY = bar.y();
    // This keeps the far end fixed and pushes the base back, so the rounded top fits. Example:
    // height 1 with radius 2 moves y back by 1 and makes the height 2.
    if (std::fabs(bar.height()) < radius) {
        bar.setY(bar.y() - (radius - std::fabs(bar.height())) * sign);
        bar.setHeight(radius * sign);
    }
    BezierPath path = bezierPathWithOpenRoundRectCurve(bar, radius, 0, 0, false);
    // The base follows the rounded top of the value below in the stack.
    const qint64 below = point.pointValues()[size_t(valueIndex)]->previousStackIndex;
    const double belowRadius =
        below >= 0 && below < point.numberOfValues() ? barRoundingRadiusForPoint(point, below) : 0.0;
    // The base is drawn with arcs of the lower value's radius, so this bar meets that value's
    // rounded corners. baseY is the y from before any stretch.
    if (belowRadius > 0) {
        const double q = belowRadius;
        const double right = bar.x() + bar.width();
        const double angle = sign > 0 ? 90.0 : 270.0;
        path.lineTo(Point(right, baseY - q * sign));
        path.appendArc(Point(right - q, baseY - q * sign), q, 0.0, angle, sign < 0);
        path.lineTo(Point(bar.x() + q, baseY));
        path.appendArc(Point(bar.x() + q, baseY - q * sign), q, angle, 180.0, sign < 0);
        path.lineTo(bar.topLeft());
    }
    return path;
}

Color QZChartDataDrawer::barColorOfBaseColor(const Color& baseColor, bool applyShade, bool /*selected*/,
                                             qint64 subIndex, qint64 numberOfSubSeries, int drawMode)
{
    // Mode 1 uses the selection colour and mode 2 the highlight colour. Any other non-zero mode
    // keeps the base colour, and only mode 0 can shade.
    if (drawMode == 1)
        return QZColors::chartSelectionColorForColor(baseColor);
    if (drawMode == 2)
        return QZColors::chartBarHighlightLineColor();
    if (drawMode != 0)
        return baseColor;
    if (applyShade && subIndex > 0)
        return subSeriesColorForBaseColor(baseColor, subIndex, numberOfSubSeries);
    return baseColor;
}

void QZChartDataDrawer::drawBarsForSeries(QPainter& painter, const QZChartSeries& series,
                                          const QZChartDataDrawerValueAxis& /*axis*/, const Point& origin,
                                          const Rect& clip, int drawMode, qint64 subIndex, qint64 numberOfSubSeries)
{
    if (!series.drawData())
        return;
    const qint64 valueCount = series.drawData()->maximumNumberOfValues;
    if (valueCount < 1)
        return;
    const std::vector<Color>& colors = series.chartColors();
    const bool stacked = series.stackedDisplay();
    for (const std::shared_ptr<QZChartPoint>& pointRef : series.pointsData()) {
        const QZChartPoint& point = *pointRef;
        // In any mode other than 0, only selected points are painted.
        if (drawMode != 0 && !isPointSelected(point, series))
            continue;
        const qint64 values = std::min<qint64>(valueCount, point.numberOfValues());
        for (qint64 n = 0; n < values; ++n) {
            // A stack draws its top first.
            const qint64 j = stacked ? values - 1 - n : n;
            const double value = drawnValue(point, j);
            if (std::isnan(value))
                continue;
            const bool ownColor =
                j < qint64(colors.size()) && (subIndex == 0 || series.preventMultiValueColorShading());
            const Color base = ownColor ? colors[size_t(j)]
                               : series.chartColor() ? series.chartColor()
                                                     : QZColors::chartBarColorForIndex(0);
            const bool shade = !ownColor;
            // Sub-series are shaded by their sub-series index. Otherwise values are shaded by
            // value index. Example: subIndex 0, value 2 of 3 with no own colour gives shade index
            // 2 of 3.
            const qint64 colorIndex = subIndex > 0 ? subIndex : j;
            const qint64 colorCount = subIndex > 0 ? numberOfSubSeries : valueCount;
            const Color fill = barColorOfBaseColor(base, shade, series.selected(), colorIndex, colorCount, drawMode);
            Color zoneColor;
            if (drawMode == 0) {
                const auto zone = series.zoneOfValue(value);
                // A zone colour is used only in mode 0 and only when it is not fully transparent.
                // It is always shaded in the normal mode.
                if (zone && zone->color() && zone->color().alphaComponent() > 0)
                    zoneColor = barColorOfBaseColor(zone->color(), true, series.selected(), colorIndex, colorCount, 0);
            }
            const Color border = QZColors::borderColorForColor(fill);
            drawBarForPoint(painter, point, j, origin, fill, border, border, zoneColor, clip);
        }
    }
}

void QZChartDataDrawer::drawBarForPoint(QPainter& painter, const QZChartPoint& point, qint64 valueIndex,
                                        const Point& origin, const Color& startColor, const Color& /*endColor*/,
                                        const Color& borderColor, const Color& zoneColor, const Rect& clip)
{
    if (valueIndex < 0 || valueIndex >= point.numberOfValues())
        return;
    Rect bar = point.valueRectAtIndex(valueIndex);
    // Bars narrower than 0.01 or flatter than 0.1, or with NaN sizes, draw nothing.
    if (!(std::fabs(bar.width()) >= 0.01) || !(std::fabs(bar.height()) >= 0.1))
        return;
    bar = adjustBarRect(bar, origin);
    // Bars outside the clip are skipped before any path is made.
    if (!platform::rectEqual(clip, Rect()) && !platform::rectIntersectsRect(pointRectToViewRect(bar), clip))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    BezierPath path = constructRoundedBarForPoint(point, valueIndex, origin, false);
    path.setLineWidth(1.0);
    // The border is stroked only on bars wider than 1. The fill goes on after it and covers the
    // inner half of the stroke.
    if (bar.width() > 1)
        path.stroke(painter, borderColor);
    path.fill(painter, startColor);
    if (zoneColor && zoneColor.alphaComponent() > 0) {
        BezierPath zonePath = constructRoundedBarForPoint(point, valueIndex, origin, true);
        zonePath.setLineWidth(1.0);
        const Color zoneBorder = QZColors::borderColorForColor(zoneColor);
        // The gradient runs at 270 for bars with positive height and at 90 otherwise.
        platform::Gradient(zoneColor, zoneBorder).drawInBezierPath(painter, zonePath, bar.height() > 0 ? 270 : 90);
        zonePath.stroke(painter, zoneBorder);
    }
    painter.restore();
}

void QZChartDataDrawer::drawHighlightBarForPoint(QPainter& painter, const QZChartPoint& point, qint64 valueIndex,
                                                 const Point& origin)
{
    // Uses fixed highlight colours, no zone and an empty clip, so any bar of usable size is drawn.
    drawBarForPoint(painter, point, valueIndex, origin, QZColors::chartBarHighlightLineColor(),
                    QZColors::charBarHighlightBorderColor(), QZColors::charBarHighlightBorderColor(), Color(), Rect());
}
