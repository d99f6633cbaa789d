/*
 * Holds colour stops, sorted by location and clamped to [0, 1], and paints them through Qt's
 * linear and radial gradients. Sorting in the constructor lets setStops and
 * interpolatedColorAtLocation rely on ascending order. Linear fills run along an angle across an
 * area. drawFromPoint and drawFromCenter paint a band or disc, which beyondDevice extends past the
 * visible device when the options ask for colour before the start or after the end.
 */
#include "platform/graphics/Gradient.h"

#include "platform/graphics/BezierPath.h"

#include <QLinearGradient>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace platform {
namespace {

// 0 degrees points along +x and 90 along +y.
QPointF direction(double degrees)
{
    const double radians = degrees * std::numbers::pi / 180.0;
    return QPointF(std::cos(radians), std::sin(radians));
}

double length(QPointF v)
{
    return std::hypot(v.x(), v.y());
}

// A distance that reaches past everything the painter can show from `from`.
double beyondDevice(const QPainter& painter, QPointF from)
{
    const QPaintDevice* device = painter.device();
    // Maps the device rectangle back into user space; with no device, a 1×1 rectangle at `from` is
    // used.
    const QRectF visible = device ? painter.combinedTransform().inverted().mapRect(QRectF(0, 0, device->width(), device->height()))
                                  : QRectF(from, QSizeF(1, 1));
    // The diagonal plus the distance from `from` to the visible centre, plus 1, is more than the
    // distance from `from` to any visible point.
    return length(visible.bottomRight() - visible.topLeft()) + length(visible.center() - from) + 1.0;
}

} // namespace

Gradient::Gradient(const Color& start, const Color& end) : m_colors{start, end}, m_locations{0.0, 1.0} {}

Gradient::Gradient(std::vector<Color> colors, std::vector<double> locations) : m_colors(std::move(colors))
{
    const size_t n = m_colors.size();
    if (locations.size() != n) {
        // When the counts differ, the given locations are replaced by even spacing: three colours
        // get 0, 0.5 and 1, and a single colour gets 0.
        locations.resize(n);
        for (size_t i = 0; i < n; ++i)
            locations[i] = n > 1 ? static_cast<double>(i) / static_cast<double>(n - 1) : 0.0;
    }
    // Stops in ascending order, as drawing needs them.
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t{0});
    // Stable, so stops with equal locations keep the order they were given in.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return locations[a] < locations[b]; });
    std::vector<Color> sorted;
    for (size_t i : order) {
        sorted.push_back(m_colors[i]);
        m_locations.push_back(std::clamp(locations[i], 0.0, 1.0));
    }
    m_colors = std::move(sorted);
}

Color Gradient::colorAt(int index, double* location) const
{
    // An index out of range returns a default Color and leaves *location untouched.
    if (index < 0 || index >= numberOfColorStops())
        return {};
    if (location)
        *location = m_locations[static_cast<size_t>(index)];
    return m_colors[static_cast<size_t>(index)];
}

Color Gradient::interpolatedColorAtLocation(double location) const
{
    if (m_colors.empty())
        return {};
    if (location <= m_locations.front())
        return m_colors.front();
    for (size_t i = 1; i < m_colors.size(); ++i) {
        if (location <= m_locations[i]) {
            const double span = m_locations[i] - m_locations[i - 1];
            // With stops at 0.2 and 0.6 and a location of 0.5, the blend is (0.5 − 0.2) / 0.4 =
            // 0.75 towards the later colour; coincident stops give the later colour.
            return m_colors[i - 1].blended(span > 0.0 ? (location - m_locations[i - 1]) / span : 1.0, m_colors[i]);
        }
    }
    return m_colors.back();
}

void Gradient::setStops(QGradient& gradient) const
{
    QGradientStops stops;
    for (size_t i = 0; i < m_colors.size(); ++i)
        stops.append({m_locations[i], m_colors[i].toQColor()});
    gradient.setStops(stops);
}

void Gradient::fillLinear(QPainter& painter, const QRectF& area, double angle) const
{
    const QPointF d = direction(angle);
    // Half the area projected onto d, so the ends meet the extreme corners: a 100×50 rectangle at
    // 90° gives 25, and the gradient runs from 25 below the centre to 25 above.
    const double half = (area.width() * std::abs(d.x()) + area.height() * std::abs(d.y())) / 2.0;
    QLinearGradient gradient(area.center() - d * half, area.center() + d * half);
    setStops(gradient);
    painter.fillRect(area, gradient);
}

void Gradient::drawInRect(QPainter& painter, const QRectF& rect, double angle) const
{
    if (rect.isEmpty() || m_colors.empty())
        return;
    fillLinear(painter, rect, angle);
}

void Gradient::drawInBezierPath(QPainter& painter, const BezierPath& path, double angle) const
{
    if (path.isEmpty() || m_colors.empty())
        return;
    painter.save();
    path.addClip(painter);
    fillLinear(painter, path.bounds(), angle);
    painter.restore();
}

void Gradient::drawFromPoint(QPainter& painter, QPointF start, QPointF end, unsigned options) const
{
    const double span = length(end - start);
    if (span <= 0.0 || m_colors.empty())
        return;
    const QPointF along = (end - start) / span, across(-along.y(), along.x());
    // Adding span lets the band reach past the device both across it and beyond either end.
    const double far = beyondDevice(painter, start) + span;
    // Without a flag, the band stops at that end, and nothing is painted past it.
    const QPointF from = options & GradientDrawsBeforeStartingLocation ? start - along * far : start;
    const QPointF to = options & GradientDrawsAfterEndingLocation ? end + along * far : end;
    QLinearGradient gradient(start, end);
    setStops(gradient);
    QPainterPath band;
    band.moveTo(from + across * far);
    band.lineTo(to + across * far);
    band.lineTo(to - across * far);
    band.lineTo(from - across * far);
    band.closeSubpath();
    painter.fillPath(band, gradient);
}

void Gradient::drawFromCenter(QPainter& painter, QPointF startCenter, double startRadius, QPointF endCenter, double endRadius,
                              unsigned options) const
{
    if (m_colors.empty() || endRadius < 0.0 || startRadius < 0.0)
        return;
    // Qt's two-circle gradient runs from its focal circle (our start) to its centre circle.
    QRadialGradient gradient(endCenter, endRadius, startCenter, startRadius);
    setStops(gradient);
    QPainterPath area;
    if (options & GradientDrawsAfterEndingLocation) {
        const double far = beyondDevice(painter, endCenter);
        // The disc reaches past the device, and Qt's default pad spread paints the last colour
        // beyond the end circle.
        area.addEllipse(endCenter, far, far);
    } else {
        area.addEllipse(endCenter, endRadius, endRadius);
    }
    if (!(options & GradientDrawsBeforeStartingLocation) && startRadius > 0.0) {
        QPainterPath inner;
        inner.addEllipse(startCenter, startRadius, startRadius);
        // Without the before-start option, the start circle's interior is left unpainted.
        area = area.subtracted(inner);
    }
    painter.fillPath(area, gradient);
}

void Gradient::drawInRect(QPainter& painter, const QRectF& rect, QPointF relativeCenter) const
{
    if (rect.isEmpty() || m_colors.empty())
        return;
    // relativeCenter counts half-extents from the rectangle's centre: (1, −1) on a 200×100
    // rectangle moves the centre 100 along x and −50 along y.
    const QPointF center(rect.center().x() + relativeCenter.x() * rect.width() / 2.0,
                         rect.center().y() + relativeCenter.y() * rect.height() / 2.0);
    double radius = 0.0;
    for (QPointF corner : {rect.topLeft(), rect.topRight(), rect.bottomLeft(), rect.bottomRight()})
        radius = std::max(radius, length(corner - center));
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    // A zero start radius and the after-end option cover the whole clip, with the last stop at the
    // farthest corner.
    drawFromCenter(painter, center, 0.0, center, radius, GradientDrawsAfterEndingLocation);
    painter.restore();
}

} // namespace platform
