/*
 * Builds BezierPath shapes such as lines, open and rounded rectangles, stars, pentagons, arrows
 * and wrenches, and converts a BezierPath to a QPainterPath. The open rounded curves all go
 * through appendOpenShape, with an OpenShape holding the heights and arc directions of each
 * variant. The star builder also makes the pentagon when given an inner ratio of 1. The wrench
 * scales fixed design-grid points into the target rect with QZPointInRectFromDesignSize.
 */
#include "framework/drawing/BezierPathAdditions.h"

#include <algorithm>
#include <array>
#include <cmath>

using platform::BezierPath;

namespace {

constexpr double kSqrt2 = 1.4142135623730951;

// Turns that the open rounded shapes take: the heights and arc directions of one build.
struct OpenShape {
    double startY, endY, edgeY, centerY;
    double middleAngle;
    bool clockwise;
};

// Draws the left side from startY to centerY, then an arc to the edge, then along edgeY, then a
// second arc, then down the right side to endY. The arcs meet the edge line only when centerY lies
// one radius from edgeY.
void appendOpenShape(BezierPath& path, const QRectF& rect, double radius, const OpenShape& shape)
{
    const double x = rect.x(), w = rect.width();
    path.moveTo(QPointF(x, shape.startY));
    path.lineTo(QPointF(x, shape.centerY));
    path.appendArc(QPointF(x + radius, shape.centerY), radius, 180, shape.middleAngle, shape.clockwise);
    path.lineTo(QPointF(x + w - radius, shape.edgeY));
    path.appendArc(QPointF(x + w - radius, shape.centerY), radius, shape.middleAngle, 0, shape.clockwise);
    path.lineTo(QPointF(x + w, shape.endY));
}

// For a rect with negative height the radius is negated, so the arc centres still move inward from
// the edge.
double signedRadius(const QRectF& rect, double radius)
{
    return rect.height() < 0 ? -radius : radius;
}

} // namespace

BezierPath bezierPathWithLineFrom(QPointF from, QPointF to)
{
    BezierPath path;
    path.moveTo(from);
    path.lineTo(to);
    return path;
}

// Draws three sides as an open path. The side along r.y() is left out and no close is added.
BezierPath bezierPathWithOpenBottomRect(const QRectF& r)
{
    BezierPath path;
    path.moveTo(QPointF(r.x(), r.y()));
    path.lineTo(QPointF(r.x(), r.y() + r.height()));
    path.lineTo(QPointF(r.x() + r.width(), r.y() + r.height()));
    path.lineTo(QPointF(r.x() + r.width(), r.y()));
    return path;
}

// s and e are offsets of the start and end points from y. In the unflipped form the rounded edge
// is at y + h, and arcs turn clockwise only when the height is non-negative. The flipped form
// mirrors this: offsets are measured down from y + h and the rounded edge sits at y.
void appendOpenRoundRectCurve(BezierPath& path, const QRectF& rect, double radius, double s, double e, bool flipped)
{
    const double y = rect.y(), h = rect.height(), r = signedRadius(rect, radius);
    if (flipped)
        return appendOpenShape(path, rect, radius, {y + h - s, y + h - e, y, y + r, 270, false});
    appendOpenShape(path, rect, radius, {y + s, y + e, y + h, y + h - r, h >= 0 ? 90.0 : 270.0, h >= 0});
}

BezierPath bezierPathWithOpenRoundRectCurve(const QRectF& rect, double radius, double s, double e, bool flipped)
{
    BezierPath path;
    appendOpenRoundRectCurve(path, rect, radius, s, e, flipped);
    return path;
}

BezierPath bezierPathWithOpenRoundRectReversedCurve(const QRectF& rect, double radius, double s, double e)
{
    const double y = rect.y(), h = rect.height(), r = signedRadius(rect, radius);
    BezierPath path;
    // The rounded edge sits at y, like the flipped form, but the ends are measured from y as in
    // the unflipped form.
    appendOpenShape(path, rect, radius, {y + s, y + e, y, y + r, h >= 0 ? 270.0 : 90.0, h < 0});
    return path;
}

BezierPath bezierPathWithPlasticEffectRoundRect(const QRectF& rect, double radius, double s, double e, bool flipped)
{
    BezierPath path = bezierPathWithOpenRoundRectCurve(rect, radius, s, e, flipped);
    const double w = rect.width(), d = flipped ? e - s : s - e;
    // The curve ends at (-w, d) relative to the current point, which lands exactly on the start.
    // Unflipped, the path ends at y + e and d = s - e, so it returns to y + s. The control points
    // bow the closing edge.
    path.relativeCurveTo(QPointF(-w, d), QPointF(0, 0), QPointF(-w, 0));
    path.closePath();
    return path;
}

BezierPath bezierPathWithFivePointStarCenteredAt(QPointF center, double R, double k, bool alignY)
{
    constexpr double a = 0.3090169943749474, b = 0.9510565162951535, c = 0.5877852522924732, d = 0.8090169943749473;
    double cx = center.x(), cy = center.y();
    if (alignY) {
        const double t = cy + a * R, g = std::round(t);
        // Shifts cy so the outer points' shared height t lands on a half pixel. For example, t =
        // 10.2 rounds to 10 and moves by +0.3; t = 10.7 rounds to 11 and moves by -0.2. Both end
        // at 10.5.
        cy += g > t ? g - 0.5 - t : g + 0.5 - t;
    }
    const std::array<QPointF, 5> outer{QPointF(cx, cy + R), QPointF(cx + b * R, cy + a * R), QPointF(cx + c * R, cy - d * R),
                                       QPointF(cx - c * R, cy - d * R), QPointF(cx - b * R, cy + a * R)};
    BezierPath path;
    // An inner ratio in [0, 1) gives a ten-point star, alternating outer and inner points. Any
    // other value, including 1 or a negative, traces only the five outer points.
    if (k >= 0.0 && k < 1.0) {
        const double i = k * R;
        const std::array<QPointF, 5> inner{QPointF(cx, cy - i), QPointF(cx + b * i, cy - a * i), QPointF(cx + c * i, cy + d * i),
                                           QPointF(cx - c * i, cy + d * i), QPointF(cx - b * i, cy - a * i)};
        const QPointF order[] = {outer[0], inner[2], outer[1], inner[1], outer[2], inner[0], outer[3], inner[4], outer[4], inner[3]};
        path.moveTo(order[0]);
        for (size_t j = 1; j < std::size(order); ++j)
            path.lineTo(order[j]);
    } else {
        path.moveTo(outer[0]);
        for (size_t j = 1; j < outer.size(); ++j)
            path.lineTo(outer[j]);
    }
    path.closePath();
    return path;
}

BezierPath bezierPathWithFivePointStarCenteredAt(QPointF center, double radius)
{
    return bezierPathWithFivePointStarCenteredAt(center, radius, 0.3819660113, true);
}

BezierPath bezierPathWithPentagonCenteredAt(QPointF center, double radius)
{
    return bezierPathWithFivePointStarCenteredAt(center, radius, 1.0, false);
}

BezierPath bezierPathWithArrowStartPoint(QPointF start, QPointF end)
{
    const QPointF d = end - start;
    BezierPath path;
    path.moveTo(end);
    // The head is as wide as half the arrow's length and has a notch an eighth of the way in. For
    // example, from (0,0) to (8,0) the points are (0,2), (1,0) and (0,-2).
    path.lineTo(start + QPointF(-0.25 * d.y(), 0.25 * d.x()));
    path.lineTo(start + 0.125 * d);
    path.lineTo(start + QPointF(0.25 * d.y(), -0.25 * d.x()));
    path.lineTo(end);
    path.closePath();
    return path;
}

BezierPath bezierPathWithWrenchInRect(const QRectF& rect)
{
    // Outline on the design grid, y-up: the jaw at the left, the handle running to the lower right.
    // The handle's lower edge is the one straight line; every other stretch is a curve.
    static const QPointF curvePoints[] = {
        {4.27, 108}, {20, 72}, {55, 50}, {95, 58}, // start, lower side of the head
        {187.27, 0}, {212, 4}, {223, 22}, {214, 42}, {200, 50}, // the handle's rounded end
        {160, 76}, {125, 100}, {122, 130}, {110, 170}, {80, 200}, {45, 210}, {15, 195}, {4, 172}, // top of the head
        {30, 160}, {52, 150}, {56, 130}, {40, 115}, // inside the jaw
    };
    const QSizeF grid(223, 223);
    const int count = static_cast<int>(std::size(curvePoints));
    // Indices wrap around, so the loop's last step (i == count) returns to point 0. The tangents
    // at each end use points from the other end.
    auto at = [&](int i) { return curvePoints[(i + count) % count]; };
    BezierPath path;
    path.moveTo(QZPointInRectFromDesignSize(at(0), rect, grid));
    for (int i = 1; i <= count; ++i) {
        const QPointF end = at(i);
        // This is the step from {95, 58} to {187.27, 0}.
        if (i == 4) { // the straight lower edge of the handle
            path.lineTo(QZPointInRectFromDesignSize(end, rect, grid));
            continue;
        }
        // Smooth curves through the outline points (Catmull-Rom tangents).
        const QPointF c1 = at(i - 1) + (at(i) - at(i - 2)) / 6.0;
        const QPointF c2 = at(i) - (at(i + 1) - at(i - 1)) / 6.0;
        path.curveTo(QZPointInRectFromDesignSize(end, rect, grid), QZPointInRectFromDesignSize(c1, rect, grid),
                     QZPointInRectFromDesignSize(c2, rect, grid));
    }
    path.closePath();
    return path;
}

BezierPath bezierPathWithWrenchInRect__(const QRectF& rect)
{
    const double x = rect.x(), y = rect.y(), w = rect.width();
    // Every measure is derived from the width alone, so the rect's height plays no part.
    const double X = x + w, e = 0.125 * w / kSqrt2, f = 0.5 * w / kSqrt2;
    const QPointF g(X - e - f, y + f), l(X - f, y + e + f);
    const QPointF c = g + QPointF(e / 2, e / 2) + QPointF(-0.25 * w, 0.25 * w);
    const double u = std::hypot(c.x() - g.x(), c.y() - g.y());
    const double a = std::acos(std::clamp(0.25 * w * kSqrt2 / u, -1.0, 1.0)) * 180.0 / M_PI;
    BezierPath path;
    path.moveTo(QPointF(X - e, y));
    path.lineTo(g);
    path.appendArc(c, u, 315 - a, 180, true);
    path.lineTo(QPointF(c.x() - u + u / kSqrt2, c.y() - u / kSqrt2));
    path.lineTo(QPointF(c.x() + u / kSqrt2, c.y() + u - u / kSqrt2));
    path.lineTo(QPointF(c.x(), c.y() + u));
    path.appendArc(c, u, 90, 315 + a, true);
    path.lineTo(l);
    path.lineTo(QPointF(X, y + e));
    return path;
}

BezierPath bezierPathWithRoundedRect(const QRectF& rect, double tl, double tr, double bl, double br)
{
    const double x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    const double m = std::min(w, h);
    // NaN and negative radii become 0.
    auto valid = [](double r) { return std::isnan(r) || r < 0.0 ? 0.0 : r; };
    tl = valid(tl), tr = valid(tr), bl = valid(bl), br = valid(br);
    // Each against its two neighbours, in this order, using the values limited so far.
    tl = std::min({tl, m - bl, m - tr});
    bl = std::min({bl, m - tl, m - br});
    br = std::min({br, m - tr, m - bl});
    tr = std::min({tr, m - tl, m - br});
    BezierPath path;
    path.moveTo(QPointF(x + tl, y + h));
    // A zero radius skips its arc, leaving a square corner.
    if (tl > 0)
        path.appendArc(QPointF(x + tl, y + h - tl), tl, 90, 180);
    path.lineTo(QPointF(x, y + bl));
    if (bl > 0)
        path.appendArc(QPointF(x + bl, y + bl), bl, 180, 270);
    path.lineTo(QPointF(x + w - br, y));
    if (br > 0)
        path.appendArc(QPointF(x + w - br, y + br), br, 270, 0);
    path.lineTo(QPointF(x + w, y + h - tr));
    if (tr > 0)
        path.appendArc(QPointF(x + w - tr, y + h - tr), tr, 0, 90);
    path.lineTo(QPointF(x + tl, y + h));
    path.closePath();
    return path;
}

std::optional<QPainterPath> CGPath_QZFramework(const BezierPath& path)
{
    if (path.isEmpty())
        return std::nullopt;
    QPainterPath result;
    result.setFillRule(path.windingRule() == BezierPath::WindingRule::EvenOdd ? Qt::OddEvenFill : Qt::WindingFill);
    // If the last subpath is still open, it is closed after the loop. The resulting QPainterPath
    // is always closed at its end.
    bool closed = true; // set at the start and by each close, cleared by lines and curves
    for (const BezierPath::Element& element : path.elements()) {
        switch (element.type) {
        case BezierPath::ElementType::MoveTo: result.moveTo(element.points[0]); break;
        case BezierPath::ElementType::LineTo:
            result.lineTo(element.points[0]);
            closed = false;
            break;
        case BezierPath::ElementType::CurveTo:
            result.cubicTo(element.points[0], element.points[1], element.points[2]);
            closed = false;
            break;
        case BezierPath::ElementType::ClosePath:
            result.closeSubpath();
            closed = true;
            break;
        }
    }
    if (!closed)
        result.closeSubpath();
    return result;
}

QPointF QZPointInRectFromDesignSize(QPointF p, const QRectF& rect, QSizeF d)
{
    // Scales by the ratio of rect to design size and offsets by the rect's origin. A zero design
    // dimension gives a division by zero.
    return QPointF(p.x() / d.width() * rect.width() + rect.x(), p.y() / d.height() * rect.height() + rect.y());
}
