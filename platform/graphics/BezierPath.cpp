/*
 * Builds a path as a list of move, line, curve and close elements. It tracks the current point and
 * the start of the current subpath, so a line or curve with no current point begins a subpath, and
 * closing returns to that subpath's start. The rect, oval, rounded-rect and arc helpers are built
 * from these calls. Bounds, hit testing, filling, stroking and clipping all convert through
 * toPainterPath, which applies the winding rule, while pen maps the width, cap, join, miter limit
 * and dash to a QPen. parallelOffsetPath rebuilds the path from its end points shifted sideways.
 */
#include "platform/graphics/BezierPath.h"

#include <optional>
#include <vector>

#include <QPainter>
#include <QPen>
#include <QTransform>
#include <algorithm>
#include <cmath>

namespace platform {
namespace {

constexpr double kPi = 3.14159265358979323846;

QPointF onCircle(QPointF center, double radius, double radians)
{
    return {center.x() + radius * std::cos(radians), center.y() + radius * std::sin(radians)};
}

// Sweep in degrees along the arc's direction, within (0, 360]; zero when the angles coincide.
double arcSweep(double startAngle, double endAngle, bool clockwise)
{
    // Example: start 0 to end 90 clockwise gives -90, wrapped to 270. Counterclockwise 0 to 450
    // gives 90. Exactly 360 stays a full circle, and 720 wraps to 0 and becomes 360.
    double delta = clockwise ? startAngle - endAngle : endAngle - startAngle;
    if (delta == 0.0)
        return 0.0;
    if (delta < 0.0 || delta > 360.0) {
        delta = std::fmod(delta, 360.0);
        if (delta <= 0.0)
            delta += 360.0;
    }
    return delta;
}

} // namespace

BezierPath BezierPath::rect(const QRectF& rect)
{
    BezierPath path;
    path.appendRect(rect);
    return path;
}

BezierPath BezierPath::ovalInRect(const QRectF& rect)
{
    BezierPath path;
    path.appendOvalInRect(rect);
    return path;
}

BezierPath BezierPath::roundedRect(const QRectF& rect, double xRadius, double yRadius)
{
    BezierPath path;
    path.appendRoundedRect(rect, xRadius, yRadius);
    return path;
}

void BezierPath::append(ElementType type, QPointF a, QPointF b, QPointF c)
{
    m_elements.push_back(Element{type, {a, b, c}});
}

void BezierPath::moveTo(QPointF point)
{
    append(ElementType::MoveTo, point);
    m_current = m_subpathStart = point;
}

void BezierPath::lineTo(QPointF point)
{
    // Without a current point the point starts a new subpath instead of drawing a line.
    if (!hasCurrentPoint())
        return moveTo(point);
    append(ElementType::LineTo, point);
    m_current = point;
}

void BezierPath::curveTo(QPointF end, QPointF control1, QPointF control2)
{
    // Without a current point the subpath starts at the first control point, and the curve is
    // still appended.
    if (!hasCurrentPoint())
        moveTo(control1);
    append(ElementType::CurveTo, control1, control2, end);
    m_current = end;
}

void BezierPath::relativeMoveTo(QPointF delta) { moveTo(m_current + delta); }
void BezierPath::relativeLineTo(QPointF delta) { lineTo(m_current + delta); }

void BezierPath::relativeCurveTo(QPointF end, QPointF control1, QPointF control2)
{
    // All three points are offsets from the current point as it was before the call.
    const QPointF origin = m_current;
    curveTo(origin + end, origin + control1, origin + control2);
}

void BezierPath::closePath()
{
    // A close with no current point is ignored, and so is a second close in a row.
    if (!hasCurrentPoint() || m_elements.back().type == ElementType::ClosePath)
        return;
    append(ElementType::ClosePath, m_subpathStart);
    m_current = m_subpathStart;
}

void BezierPath::appendRect(const QRectF& r)
{
    moveTo(QPointF(r.left(), r.top()));
    lineTo(QPointF(r.right(), r.top()));
    lineTo(QPointF(r.right(), r.bottom()));
    lineTo(QPointF(r.left(), r.bottom()));
    closePath();
}

void BezierPath::appendOvalInRect(const QRectF& r)
{
    const QPointF c = r.center();
    // k is the usual cubic approximation of a quarter circle: each control point lies k times the
    // radius from its end along the tangent.
    const double rx = r.width() / 2, ry = r.height() / 2, k = 0.5522847498307936;
    // Starts at the middle of the right edge and adds four quarter curves in order, through larger
    // y, the left edge, smaller y, and back.
    moveTo(QPointF(r.right(), c.y()));
    curveTo(QPointF(c.x(), c.y() + ry), QPointF(r.right(), c.y() + k * ry), QPointF(c.x() + k * rx, c.y() + ry));
    curveTo(QPointF(r.left(), c.y()), QPointF(c.x() - k * rx, c.y() + ry), QPointF(r.left(), c.y() + k * ry));
    curveTo(QPointF(c.x(), c.y() - ry), QPointF(r.left(), c.y() - k * ry), QPointF(c.x() - k * rx, c.y() - ry));
    curveTo(QPointF(r.right(), c.y()), QPointF(c.x() + k * rx, c.y() - ry), QPointF(r.right(), c.y() - k * ry));
    closePath();
}

void BezierPath::appendRoundedRect(const QRectF& rect, double xRadius, double yRadius)
{
    const QRectF r = rect.normalized();
    // Radii are clamped to half the sides: a 10 × 4 rect with radii 5, 5 gets rx 5 and ry 2. If
    // either radius is 0, the result is a plain rect.
    const double rx = std::clamp(xRadius, 0.0, r.width() / 2), ry = std::clamp(yRadius, 0.0, r.height() / 2);
    if (rx <= 0.0 || ry <= 0.0)
        return appendRect(r);
    const double k = 0.5522847498307936;
    // b takes the smaller y (r.top()) and t the larger, as they read in y-up coordinates.
    const double l = r.left(), b = r.top(), rt = r.right(), t = r.bottom();
    moveTo(QPointF(l + rx, b));
    lineTo(QPointF(rt - rx, b));
    curveTo(QPointF(rt, b + ry), QPointF(rt - rx + k * rx, b), QPointF(rt, b + ry - k * ry));
    lineTo(QPointF(rt, t - ry));
    curveTo(QPointF(rt - rx, t), QPointF(rt, t - ry + k * ry), QPointF(rt - rx + k * rx, t));
    lineTo(QPointF(l + rx, t));
    curveTo(QPointF(l, t - ry), QPointF(l + rx - k * rx, t), QPointF(l, t - ry + k * ry));
    lineTo(QPointF(l, b + ry));
    curveTo(QPointF(l + rx, b), QPointF(l, b + ry - k * ry), QPointF(l + rx - k * rx, b));
    closePath();
}

void BezierPath::appendArc(QPointF center, double radius, double startAngle, double endAngle, bool clockwise)
{
    const double startRad = startAngle * kPi / 180.0;
    const QPointF start = onCircle(center, radius, startRad);
    // An arc that continues a subpath is joined to the current point by a straight line.
    if (hasCurrentPoint())
        lineTo(start);
    else
        moveTo(start);
    const double sweep = arcSweep(startAngle, endAngle, clockwise);
    // With zero sweep or zero radius, only the start point is added.
    if (sweep == 0.0 || radius == 0.0)
        return;
    // Splits the arc into pieces of at most 90°: a 270° sweep gives 3 pieces and 100° gives 2 of
    // 50°. The epsilon stops an exact 180° from rounding up to 3 pieces.
    const int pieces = std::max(1, static_cast<int>(std::ceil(sweep / 90.0 - 1e-9)));
    const double step = (clockwise ? -sweep : sweep) / pieces * kPi / 180.0;
    // The control distance for a circular piece of angle `step` is 4/3·tan(step/4) times the
    // radius, about 0.5523 for 90°. A clockwise step is negative, so k is negative and the
    // controls point the other way along the tangent.
    const double k = 4.0 / 3.0 * std::tan(step / 4.0);
    double a = startRad;
    for (int i = 0; i < pieces; ++i) {
        const double b = a + step;
        const QPointF p0 = onCircle(center, radius, a), p3 = onCircle(center, radius, b);
        // (-sin a, cos a) is the tangent of the circle at angle a.
        const QPointF c1 = p0 + QPointF(-std::sin(a), std::cos(a)) * (k * radius);
        const QPointF c2 = p3 - QPointF(-std::sin(b), std::cos(b)) * (k * radius);
        curveTo(p3, c1, c2);
        a = b;
    }
}

void BezierPath::appendPath(const BezierPath& other)
{
    for (const Element& e : other.m_elements) {
        switch (e.type) {
        case ElementType::MoveTo: moveTo(e.points[0]); break;
        case ElementType::LineTo: lineTo(e.points[0]); break;
        // Elements store the two controls first and the end last, while curveTo takes the end
        // first.
        case ElementType::CurveTo: curveTo(e.points[2], e.points[0], e.points[1]); break;
        case ElementType::ClosePath: closePath(); break;
        }
    }
}

void BezierPath::removeAllPoints()
{
    m_elements.clear();
    m_current = m_subpathStart = QPointF();
}

QRectF BezierPath::bounds() const
{
    return toPainterPath().boundingRect();
}

bool BezierPath::containsPoint(QPointF point) const
{
    return toPainterPath().contains(point);
}

// The current point and the subpath start are mapped too, so later relative and close calls
// continue from the moved points. Width and dash lengths are not scaled.
void BezierPath::transform(const QTransform& t)
{
    for (Element& e : m_elements)
        for (QPointF& p : e.points)
            p = t.map(p);
    m_current = t.map(m_current);
    m_subpathStart = t.map(m_subpathStart);
}

namespace {

// The unit left-hand normal (direction turned by +90 degrees) from a to b; none when they coincide.
std::optional<QPointF> leftNormal(QPointF a, QPointF b)
{
    const QPointF d = b - a;
    const double length = std::hypot(d.x(), d.y());
    // Written as a negated test so that a NaN length also counts as no direction.
    if (!(length > 0.0))
        return std::nullopt;
    return QPointF(-d.y() / length, d.x() / length);
}

// Offsets one subpath's points in place.
void offsetSubpath(QVector<QPointF>& points, double distance)
{
    const qsizetype count = points.size();
    std::vector<std::optional<QPointF>> normals(static_cast<size_t>(count));
    std::optional<QPointF> leaving;
    std::optional<QPointF> lastSegment;
    // Backwards: each point takes the normal of the first real segment that follows it.
    for (qsizetype i = count - 2; i >= 0; --i) {
        if (const auto n = leftNormal(points[i], points[i + 1])) {
            leaving = n;
            if (!lastSegment)
                lastSegment = n;
        }
        normals[static_cast<size_t>(i)] = leaving;
    }
    if (!lastSegment)
        return; // every point coincides: there is no direction to offset along
    // Each point shifts by `distance` along the normal of one segment only; the neighbouring
    // segments are not combined at corners.
    for (qsizetype i = 0; i < count; ++i)
        points[i] += normals[static_cast<size_t>(i)].value_or(*lastSegment) * distance;
}

} // namespace

BezierPath BezierPath::parallelOffsetPath(double distance) const
{
    // Copying keeps the width, dash and winding settings; only the elements are rebuilt.
    BezierPath result = *this;
    result.m_elements.clear();
    QVector<QPointF> subpath;
    bool closed = false;
    const auto flush = [&] {
        if (subpath.isEmpty())
            return;
        offsetSubpath(subpath, distance);
        result.moveTo(subpath.front());
        for (qsizetype i = 1; i < subpath.size(); ++i)
            result.lineTo(subpath[i]);
        if (closed)
            result.closePath();
        subpath.clear();
        closed = false;
    };
    for (const Element& e : m_elements) {
        switch (e.type) {
        case ElementType::MoveTo:
            flush();
            subpath.push_back(e.points[0]);
            break;
        case ElementType::LineTo: subpath.push_back(e.points[0]); break;
        // Only a curve's end point is kept, so the offset path runs in straight lines through the
        // curve ends.
        case ElementType::CurveTo: subpath.push_back(e.points[2]); break;
        // The close mark applies to the subpath being collected and takes effect when that subpath
        // is flushed at the next move or at the end.
        case ElementType::ClosePath: closed = true; break;
        }
    }
    flush();
    return result;
}

void BezierPath::setLineDash(const QVector<double>& pattern, double phase)
{
    m_dash = pattern;
    m_dashPhase = phase;
}

QPainterPath BezierPath::toPainterPath() const
{
    QPainterPath path;
    // EvenOdd maps to Qt's odd-even fill; any other rule maps to winding.
    path.setFillRule(m_winding == WindingRule::EvenOdd ? Qt::OddEvenFill : Qt::WindingFill);
    for (const Element& e : m_elements) {
        switch (e.type) {
        case ElementType::MoveTo: path.moveTo(e.points[0]); break;
        case ElementType::LineTo: path.lineTo(e.points[0]); break;
        case ElementType::CurveTo: path.cubicTo(e.points[0], e.points[1], e.points[2]); break;
        case ElementType::ClosePath: path.closeSubpath(); break;
        }
    }
    return path;
}

QPen BezierPath::pen(const QColor& color) const
{
    QPen pen(color, m_lineWidth);
    pen.setCapStyle(m_cap == LineCap::Round ? Qt::RoundCap : m_cap == LineCap::Square ? Qt::SquareCap : Qt::FlatCap);
    pen.setJoinStyle(m_join == LineJoin::Round ? Qt::RoundJoin : m_join == LineJoin::Bevel ? Qt::BevelJoin : Qt::MiterJoin);
    pen.setMiterLimit(m_miterLimit / 2.0); // Qt measures the miter from the line's centre
    if (!m_dash.isEmpty() && m_lineWidth > 0.0) {
        // Qt's dash units are line widths.
        QVector<qreal> units;
        // Qt measures dashes in line widths: with width 2, [6, 2] becomes [3, 1]. Negative lengths
        // become 0.
        for (double d : m_dash)
            units.push_back(std::max(d, 0.0) / m_lineWidth);
        // Example: [4] with width 2 becomes [2, 2].
        if (units.size() % 2)
            units += units; // an odd pattern repeats with on and off swapped
        pen.setDashPattern(units);
        pen.setDashOffset(m_dashPhase / m_lineWidth);
    }
    // A width of 0 or less gives Qt's zero-width hairline pen; the dash pattern was already
    // skipped for such widths.
    if (m_lineWidth <= 0.0)
        pen.setWidthF(0.0); // hairline
    return pen;
}

void BezierPath::fill(QPainter& painter, const QColor& color) const
{
    painter.fillPath(toPainterPath(), color);
}

void BezierPath::stroke(QPainter& painter, const QColor& color) const
{
    painter.strokePath(toPainterPath(), pen(color));
}

void BezierPath::fill(QPainter& painter, const Color& color) const
{
    fill(painter, color.toQColor());
}

void BezierPath::stroke(QPainter& painter, const Color& color) const
{
    stroke(painter, color.toQColor());
}

void BezierPath::addClip(QPainter& painter) const
{
    // An existing clip is intersected, so successive clips narrow the area; with no clip set, the
    // path becomes the clip.
    painter.setClipPath(toPainterPath(), painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

} // namespace platform
