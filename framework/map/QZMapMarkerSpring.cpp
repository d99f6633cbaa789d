/*
 * Draws a line from a metric bubble's track point to the corner where the bubble's layer sits,
 * with a lens at each end. sizeOfContent and positionLayerFrameWithContentSize build a box
 * spanning both points plus the margin on each side. drawInRect draws a glowing white outline, the
 * two lenses, then the coloured line on top. Each method asks for the track point anew; a target
 * that is not a bubble on a coordinate gives zero size and draws nothing.
 */
#include "framework/map/QZMapMarkerSpring.h"

#include "framework/common/GeometryFunctions.h"
#include "framework/map/QZMapMultilineMetricMarker.h"
#include "platform/graphics/Animation.h"
#include "platform/graphics/Shadow.h"

#include <QPainter>
#include <cmath>

using platform::BezierPath;
using platform::Color;

namespace {

struct SpringStyle {
    double knobRadiusInset; // the knob radius is the margin less this
    Color lineColor;
    double shadowBlur;
    double outlineWidth;
    double lineWidth;
};

void strokeLine(QPainter& painter, QPointF from, QPointF to, double width, const Color& color)
{
    // The path is stroked with the given width and colour, with no fill.
    BezierPath line;
    line.moveTo(from);
    line.lineTo(to);
    line.setLineWidth(width);
    line.stroke(painter, color);
}

} // namespace

QZMapMarkerSpring::QZMapMarkerSpring(QZMarker* targetMarker, std::shared_ptr<QZMapPreferences> preferences,
                                     platform::Layer* parentLayer)
    : QZMarker(std::move(preferences), parentLayer, kZPosition), m_targetMarker(targetMarker)
{
    setUpContentsChangeTransition();
}

// A redrawn spring fades into its new shape.
void QZMapMarkerSpring::setUpContentsChangeTransition()
{
    // Without a layer no transition is set, and redraws change the contents without a fade.
    if (layer())
        layer()->setActions({{platform::Layer::kContentsKey,
                              platform::ContentsFadeTransition::make(kContentsFadeDuration,
                                                                     platform::TimingFunction::easeInEaseOut())}});
}

std::optional<QPointF> QZMapMarkerSpring::targetTrackPoint() const
{
    // Only a QZMapMultilineMetricMarker target gives a track point.
    const auto* bubble = dynamic_cast<const QZMapMultilineMetricMarker*>(m_targetMarker);
    if (!bubble || !bubble->coordinate())
        return std::nullopt;
    return bubble->coordinate()->mapPoint();
}

QPointF QZMapMarkerSpring::targetLayerAnchor() const
{
    if (!m_targetMarker)
        return {};
    const QZMarkerRef master = m_targetMarker->groupMaster();
    // Grouped bubbles are reached through their master's layer frame.
    return master ? master->layerFrame().topLeft() : m_targetMarker->layerFrame().topLeft();
}

QSizeF QZMapMarkerSpring::sizeOfContent()
{
    const std::optional<QPointF> point = targetTrackPoint();
    if (!point)
        return QSizeF(0.0, 0.0);
    const QPointF anchor = targetLayerAnchor();
    const double m = margin();
    // Example: anchor (100, 50), point (130, 80) and margin 6 give a 42 × 42 box.
    return QSizeF(std::round(std::abs(anchor.x() - point->x())) + 2 * m,
                  std::round(std::abs(anchor.y() - point->y())) + 2 * m);
}

void QZMapMarkerSpring::positionLayerFrameWithContentSize(QSizeF contentSize)
{
    const std::optional<QPointF> point = targetTrackPoint();
    if (!point)
        return;
    const QPointF anchor = targetLayerAnchor();
    const double m = margin();
    QPointF origin = QZRoundPoint(*point) - QPointF(m, m);
    // The box grows from the point toward the anchor. In the example, x 130 > 100, so origin x is
    // 130 - 6 - 30 = 94, which is the anchor's x less the margin.
    if (point->x() > anchor.x())
        origin.rx() -= contentSize.width() - 2 * m;
    if (point->y() > anchor.y())
        origin.ry() -= contentSize.height() - 2 * m;
    setLayerFrame(QRectF(origin, contentSize));
}

void QZMapMarkerSpring::drawInRect(QPainter& painter, const QRectF& rect)
{
    const std::optional<QPointF> point = targetTrackPoint();
    if (!point)
        return;
    const QPointF anchor = targetLayerAnchor();
    const double m = margin();
    const QRectF inner = rect.adjusted(m, m, -m, -m);
    const double left = inner.x(), right = inner.x() + inner.width();
    const double bottom = inner.y(), top = inner.y() + inner.height();
    // E1 on the track point's side, E2 on the bubble's.
    const QPointF e1(point->x() > anchor.x() ? right : left, point->y() > anchor.y() ? top : bottom);
    const QPointF e2(point->x() > anchor.x() ? left : right, point->y() > anchor.y() ? bottom : top);

    const bool active = m_targetMarker && m_targetMarker->isActive();
    const SpringStyle style = active ? SpringStyle{2.0, Color::calibratedWhite(0.05, 0.5), 6.0, 4.7, 3.0}
                                     : SpringStyle{3.0, magnifyingGlassRimColor(), 3.0, 3.2, 2.0};
    // Example: with margin 6 the lens radius is 4 while active and 3 otherwise.
    const double r = m - style.knobRadiusInset;

    QPointF from = e1, to = e2;
    // The line is shortened by one lens radius at each end, about its midpoint; coinciding ends
    // give it no direction, so it stays a point.
    if (!platform::pointEqual(e1, e2))
        QZPointsAlongLineAtPoint(e2, e1, QPointF((e1 + e2) / 2.0), QZPointDistance(e1, e2) - 2 * r, &from, &to);

    {
        // The outline and its glow are drawn first, so the lenses and the coloured line lie over
        // them.
        platform::Shadow glow;
        glow.setShadowColor(Color::calibratedWhite(0.3));
        glow.setShadowBlurRadius(style.shadowBlur);
        glow.setShadowOffset(QSizeF(0.0, 0.0));
        platform::ShadowScope shadowed(painter, glow, rect);
        strokeLine(shadowed.painter(), from, to, style.outlineWidth, Color::white());
    }
    for (const QPointF& end : {e1, e2})
        drawMagnifyingLensInRect(painter, QRectF(end.x() - r, end.y() - r, 2 * r, 2 * r), Color());
    strokeLine(painter, from, to, style.lineWidth, style.lineColor);
}
