/*
 * Draws a dimension-style measurement between two selected points: extension lines from each
 * point, a dimension line, arrowheads and anchor circles. drawInRect orders the two points left to
 * right and picks the sides for the lines. It finds the extreme values between the points with
 * extremePointsForSelection, then has drawHorizontalMeasurementLineInRect compute the line
 * positions. That method calls the six-point overload, which draws one horizontal and one vertical
 * measurement through the single-measurement overload. Every shape is stroked twice: first a wide
 * translucent border, then a thin line on top. Nothing is drawn until setSelectionStartPoint has
 * supplied both points with values.
 */
#include "framework/chart/QZChartMeasurementController.h"

#include "framework/chart/QZChartSeries.h"
#include "framework/common/ChartDataValues.h"
#include "framework/common/GeometryFunctions.h"
#include "platform/graphics/BezierPath.h"

#include <QPainter>
#include <cmath>
#include <limits>
#include <vector>

using platform::BezierPath;

namespace {

// Arrowhead length from tip to base, and half the base width.
constexpr double kArrowLength = 7.0;
constexpr double kArrowHalfWidth = 2.0;
// Diameter of the anchor circle around each start point.
constexpr double kAnchorDiameter = 6.0;
// How far an extension line starts from the centre of its anchor.
constexpr double kExtensionStartInset = 3.0;
// Gap from the extreme value, or from a point, to the measurement line.
constexpr double kLineDistance = 20.0;
// How far the dimension line is pulled back from the end of the extension lines.
constexpr double kLineInset = 5.0;
// The border pass is 3 wide under a 1-wide coloured pass, which leaves a 1-unit border on each
// side.
constexpr double kBorderWidth = 3.0;

BezierPath triangle(QPointF tip, QPointF a, QPointF b)
{
    BezierPath path;
    path.moveTo(tip);
    path.lineTo(a);
    path.lineTo(b);
    path.closePath();
    return path;
}

BezierPath segment(QPointF from, QPointF to)
{
    BezierPath path;
    path.moveTo(from);
    path.lineTo(to);
    return path;
}

// The path is taken by value, so setting its width does not change the caller's path.
void strokeWidth(QPainter& painter, BezierPath path, double width, const platform::Color& color)
{
    path.setLineWidth(width);
    path.stroke(painter, color);
}

// Zero gives 0, so an extension with no length along its axis is not inset.
double sign(double value)
{
    return value > 0.0 ? 1.0 : value < 0.0 ? -1.0 : 0.0;
}

} // namespace

QZChartMeasurementController::QZChartMeasurementController(std::shared_ptr<QZChartSeries> series,
                                                           std::shared_ptr<QZChartPreferences> preferences)
    : QZChartObject(std::move(preferences)), m_series(std::move(series))
{
}

void QZChartMeasurementController::setSelectionStartPoint(std::shared_ptr<QZChartPoint> startPoint,
                                                          std::shared_ptr<QZChartPoint> endPoint)
{
    m_selectionStartPoint = std::move(startPoint);
    m_selectionEndPoint = std::move(endPoint);
}

void QZChartMeasurementController::drawMeasurementLineWithStartA(QPainter& painter, QPointF startA, QPointF endA,
                                                                 QPointF startB, QPointF endB,
                                                                 double xMeasureLineOffset, double yMeasureLineOffset,
                                                                 bool isHorizontal, bool drawAnchors,
                                                                 const platform::Color& color,
                                                                 const platform::Color& borderColor)
{
    const QPointF offset(xMeasureLineOffset, yMeasureLineOffset);
    // u and w are the dimension line's ends. For a horizontal line each arrow's base lies inward
    // from its tip, so u must be the left end. For a vertical line u must be the upper end.
    const QPointF u = endA + offset, w = endB + offset;
    const BezierPath arrowU = isHorizontal
                                  ? triangle(u, u + QPointF(kArrowLength, kArrowHalfWidth), u + QPointF(kArrowLength, -kArrowHalfWidth))
                                  : triangle(u, u + QPointF(-kArrowHalfWidth, kArrowLength), u + QPointF(kArrowHalfWidth, kArrowLength));
    const BezierPath arrowW = isHorizontal
                                  ? triangle(w, w + QPointF(-kArrowLength, kArrowHalfWidth), w + QPointF(-kArrowLength, -kArrowHalfWidth))
                                  : triangle(w, w + QPointF(-kArrowHalfWidth, -kArrowLength), w + QPointF(kArrowHalfWidth, -kArrowLength));
    const QSizeF anchor(kAnchorDiameter, kAnchorDiameter);
    const BezierPath circleA = BezierPath::ovalInRect(QRectF(startA - QPointF(kAnchorDiameter / 2, kAnchorDiameter / 2), anchor));
    const BezierPath circleB = BezierPath::ovalInRect(QRectF(startB - QPointF(kAnchorDiameter / 2, kAnchorDiameter / 2), anchor));
    // The extension lines start at the anchor circles' rims, on the side of the line.
    const QPointF move = isHorizontal ? QPointF(0.0, kExtensionStartInset * sign(endA.y() - startA.y()))
                                      : QPointF(kExtensionStartInset * sign(endA.x() - startA.x()), 0.0);
    // The same inset direction, taken from A, is used for both extensions. For example, a
    // horizontal measurement with startA.y 100 and endA.y 60 gives sign -1, so both extensions
    // start 3 units toward the line.
    const BezierPath extensionA = segment(startA + move, endA);
    const BezierPath extensionB = segment(startB + move, endB);
    const BezierPath dimension = segment(u, w);

    // The border pass goes first because later strokes paint over earlier ones.
    for (const BezierPath* path : {&extensionA, &extensionB, &arrowU, &arrowW, &dimension})
        strokeWidth(painter, *path, kBorderWidth, borderColor);
    if (drawAnchors) {
        strokeWidth(painter, circleA, kBorderWidth, borderColor);
        strokeWidth(painter, circleB, kBorderWidth, borderColor);
    }
    for (const BezierPath* path : {&extensionA, &extensionB, &dimension})
        strokeWidth(painter, *path, 1.0, color);
    // Arrows are filled and also stroked, so their outline matches the 1-wide lines.
    for (const BezierPath* arrow : {&arrowU, &arrowW}) {
        arrow->fill(painter, color);
        strokeWidth(painter, *arrow, 1.0, color);
    }
    if (drawAnchors) {
        strokeWidth(painter, circleA, 1.0, color);
        strokeWidth(painter, circleB, 1.0, color);
    }
}

void QZChartMeasurementController::drawMeasurementLineWithStartA(
    QPainter& painter, QPointF startA, QPointF horizontalEndA, QPointF verticalEndA, QPointF startB,
    QPointF horizontalEndB, QPointF verticalEndB, double xMeasureLineOffset, double yMeasureLineOffset, QPointF offset,
    const platform::Color& color, const platform::Color& borderColor)
{
    // The same shift is applied to all six points, and a null offset skips the loop.
    if (!offset.isNull()) {
        for (QPointF* point : {&startA, &horizontalEndA, &verticalEndA, &startB, &horizontalEndB, &verticalEndB})
            *point += offset;
    }
    // The horizontal measurement uses only the y offset and draws the anchor circles. The vertical
    // one uses only the x offset and no anchors.
    drawMeasurementLineWithStartA(painter, startA, horizontalEndA, startB, horizontalEndB, 0.0, yMeasureLineOffset,
                                  true, true, color, borderColor);
    // Swapping makes A the upper end, which the vertical arrows in the single-measurement overload
    // require. The starts are swapped together with the ends so that each pair stays matched.
    if (verticalEndA.y() > verticalEndB.y()) {
        std::swap(verticalEndA, verticalEndB);
        std::swap(startA, startB);
    }
    drawMeasurementLineWithStartA(painter, startA, verticalEndA, startB, verticalEndB, xMeasureLineOffset, 0.0, false,
                                  false, color, borderColor);
}

void QZChartMeasurementController::drawHorizontalMeasurementLineInRect(
    QPainter& painter, const QRectF&, QPointF origin, const QRectF& fromRect, const QRectF& toRect,
    bool horizontalMeasureLineOnTop, bool verticalMeasureLineOnRight, const QZChartDataPointValue* highestPoint,
    const QZChartDataPointValue* smallestPoint)
{
    // A missing extreme counts as y 0 before origin is added.
    const QZChartDataPointValue* extreme = horizontalMeasureLineOnTop ? highestPoint : smallestPoint;
    const double extremeY = (extreme ? extreme->screenPoint().y() : 0.0) + origin.y();
    // Half-pixel placement. For example, extremeY 123.7 gives 142.5 when on top and 103.5 when
    // below.
    const double yLine = horizontalMeasureLineOnTop ? std::trunc(extremeY + kLineDistance) - 0.5
                                                    : std::trunc(extremeY - kLineDistance) + 0.5;
    // Display type 0 measures between the top outer corners of the two rects; other types measure
    // between their bottom centres.
    const bool bars = m_series && m_series->displayType() == 0;
    const QPointF p1 = bars ? fromRect.topLeft() : fromRect.topLeft() + QPointF(fromRect.width() / 2, fromRect.height());
    const QPointF p2 = bars ? toRect.topLeft() + QPointF(toRect.width(), 0.0)
                            : toRect.topLeft() + QPointF(toRect.width() / 2, toRect.height());
    const QPointF a = QZRoundPoint(p1) - QPointF(0.5, 0.5);
    const QPointF b = QZRoundPoint(p2) - QPointF(0.5, 0.5);
    // The vertical line sits 20 beyond the right point, or 20 before the left one.
    const double xLine = verticalMeasureLineOnRight ? std::trunc(b.x() + kLineDistance) - 0.5
                                                    : std::trunc(a.x() - kLineDistance) + 0.5;
    // The dimension lines are pulled 5 back toward the points. For example, with yLine 142.5 on
    // top, the dimension line lies at 137.5 while the extensions end at 142.5.
    const double ox = verticalMeasureLineOnRight ? -kLineInset : kLineInset;
    const double oy = horizontalMeasureLineOnTop ? -kLineInset : kLineInset;
    // The line colour is near-black and opaque, over a white border at 0.7 alpha.
    drawMeasurementLineWithStartA(painter, a, QPointF(a.x(), yLine), QPointF(xLine, a.y()), b, QPointF(b.x(), yLine),
                                  QPointF(xLine, b.y()), ox, oy, QPointF(0.0, 0.0),
                                  platform::Color::calibratedWhite(0.1, 1.0),
                                  platform::Color::calibratedWhite(1.0, 0.7));
}

// Scans pointsData from startingAt through endingAt inclusive, matched by identity, and reads the
// y of every value of each visible point. The maximum starts at 0, so highest is set only by a y
// above 0. Outputs stay untouched when nothing qualifies. If startingAt is absent nothing is
// scanned, and if endingAt is absent the scan runs to the end.
void QZChartMeasurementController::extremePointsForSelection(const QZChartDataPointValue** highest,
                                                             const QZChartDataPointValue** smallest,
                                                             const QZChartPoint& startingAt,
                                                             const QZChartPoint& endingAt) const
{
    if (!m_series)
        return;
    const QZChartPoints& points = m_series->pointsData();
    double maximum = 0.0;
    double minimum = std::numeric_limits<float>::max();
    bool started = false;
    for (const std::shared_ptr<QZChartPoint>& point : points) {
        if (!started && point.get() != &startingAt)
            continue;
        started = true;
        if (point->visible) {
            const auto values = point->pointValues();
            for (size_t index = 0; index < values.size(); ++index) {
                const double y = point->valuePointAtIndex(qint64(index)).y();
                if (y > maximum) {
                    maximum = y;
                    if (highest)
                        *highest = values[index];
                }
                if (y < minimum) {
                    minimum = y;
                    if (smallest)
                        *smallest = values[index];
                }
            }
        }
        if (point.get() == &endingAt)
            break;
    }
}

void QZChartMeasurementController::drawInRect(QPainter& painter, const QRectF& rect, QPointF origin, const QRectF&)
{
    // Only the first value of each point is used.
    if (!m_selectionStartPoint || !m_selectionEndPoint || m_selectionStartPoint->numberOfValues() == 0 ||
        m_selectionEndPoint->numberOfValues() == 0)
        return;
    const QZChartDataPointValue& a = *m_selectionStartPoint->pointValues()[0];
    const QZChartDataPointValue& b = *m_selectionEndPoint->pointValues()[0];
    QRectF ra(a.origin + origin, a.dimensions);
    QRectF rb(b.origin + origin, b.dimensions);
    const QZChartPoint* from = m_selectionStartPoint.get();
    const QZChartPoint* to = m_selectionEndPoint.get();
    bool onRight = true;
    // ra becomes the left rect. onRight records whether the original end point is the right one,
    // which puts the vertical line beyond the end point.
    if (ra.x() > rb.x()) {
        std::swap(ra, rb);
        std::swap(from, to);
        onRight = false;
    }
    const double ha = ra.height(), hb = rb.height();
    bool onTop = false;
    // Heights (0, 0) give on top. Heights (0, -1) and (-2, 0) give below, and heights (-2, 3) give
    // on top.
    if (ha <= 0.0 && hb < 0.0)
        onTop = false;
    else
        onTop = ha >= 0.0 || hb > 0.0;
    const QZChartDataPointValue* highest = nullptr;
    const QZChartDataPointValue* smallest = nullptr;
    extremePointsForSelection(&highest, &smallest, *from, *to);
    drawHorizontalMeasurementLineInRect(painter, rect, origin, ra, rb, onTop, onRight, highest, smallest);
}
