/*
 * Lays out and paints one range's divider handle on the owner's layer. Its frame is 20 points wide
 * (two 6-point margins around the 8-point knob) and as tall as the bar plus both extensions and
 * both margins. The owner's offset for the range centres it, and twice the nudge shifts it
 * sideways. Highlight and drag changes resize and move it inside a 0.15 s transaction and are
 * passed on to its value marker, whose hanging side decides which end the knob is drawn at.
 */
#include "framework/controls/QZValueRangeDivider.h"

#include "framework/controls/QZValueRangeValueMarker.h"
#include "framework/controls/QZValueRangesView.h"
#include "platform/graphics/FocusRing.h"
#include "platform/graphics/Shadow.h"
#include "platform/graphics/Transaction.h"

#include <QPainter>
#include <cmath>

using platform::BezierPath;
using platform::Color;

namespace {

// Knob width; with the two 6-point margins it gives the 20-point layer width.
constexpr double kKnobWidth = 8.0;
// Width of the line drawn from the knob's centre to the far end of the handle.
constexpr double kLineWidth = 6.0;

} // namespace

QZValueRangeDivider::QZValueRangeDivider(QZValueRangesView* owner, QZValueRangeRef range,
                                         std::shared_ptr<QZValueRangesViewPreferences> preferences,
                                         platform::Layer* parentLayer)
    : QZMarker(preferences, parentLayer, kZPosition), m_owner(owner), m_range(std::move(range)),
      m_rangePreferences(std::move(preferences))
{
    // The layer grows and shrinks with highlighting, so each new bounds must be repainted.
    if (layer())
        layer()->setNeedsDisplayOnBoundsChange(true);
}

QZValueRangeDivider::~QZValueRangeDivider()
{
    // Stops any animation still running on the layer once the divider goes away.
    if (layer())
        layer()->removeAllAnimations();
}

void QZValueRangeDivider::changeState(bool& state, bool value)
{
    // The transaction gives the resize, the move and the marker's change the 0.15 s highlight
    // duration.
    platform::ScopedTransaction transaction;
    platform::Transaction::setAnimationDuration(kHighlightDuration);
    if (state != value) {
        state = value;
        setNeedsUpdate();
        moveIntoPlaceWithAnimation(true);
    }
    // The marker is told even when this state did not change; its own setter returns early on an
    // equal value.
    if (m_marker)
        m_marker->setHighlit(value);
}

void QZValueRangeDivider::setHighlit(bool highlit)
{
    changeState(m_highlit, highlit);
}

void QZValueRangeDivider::setDragging(bool dragging)
{
    changeState(m_dragging, dragging);
}

void QZValueRangeDivider::setFocused(bool focused)
{
    if (focused == m_focused)
        return;
    m_focused = focused;
    // Focus only changes the ring drawn in drawInRect, so the layer is repainted without being
    // moved.
    setLayerNeedsDisplay();
}

void QZValueRangeDivider::setNudge(double nudge)
{
    if (nudge == m_nudge)
        return;
    m_nudge = nudge;
    setNeedsUpdate();
    moveIntoPlaceWithAnimation(true);
    // Keeps the bubble shifted by the same nudge as the handle.
    if (m_marker)
        m_marker->setNudge(nudge);
}

bool QZValueRangeDivider::markerHangsBelow() const
{
    return m_marker && m_marker->bottom();
}

double QZValueRangeDivider::largeExtension() const
{
    // Each extension grows by 4 points (8 to 12, 0 to 4) while hovered or dragged.
    return m_highlit || m_dragging ? 12.0 : 8.0;
}

double QZValueRangeDivider::smallExtension() const
{
    return m_highlit || m_dragging ? 4.0 : 0.0;
}

QSizeF QZValueRangeDivider::sizeOfContent()
{
    const double contentHeight = m_owner ? m_owner->contentRect().height() : 0.0;
    // Example: a 14-point bar at rest gives 14 + 8 + 0 + 12 = 34 points of height; highlighted, 14
    // + 12 + 4 + 12 = 42.
    return QSizeF(2 * margin() + kKnobWidth, contentHeight + largeExtension() + smallExtension() + 2 * margin());
}

void QZValueRangeDivider::positionLayerFrameWithContentSize(QSizeF contentSize)
{
    QZMarker::positionLayerFrameWithContentSize(contentSize);
    if (!m_owner)
        return;
    const QRectF content = m_owner->contentRect();
    const double offset = m_owner->offsetForRange(m_range.get());
    const bool below = markerHangsBelow();
    // Centres the frame on the range's offset: offset 100.5 with width 20 rounds 90.5 up to 91,
    // then the content rect's x and twice the nudge are added.
    const double x = std::round(offset - contentSize.width() / 2.0) + content.x() + 2.0 * m_nudge;
    // The frame starts margin plus one extension before the bar's y: the small one when the bubble
    // hangs below, which leaves the large one on the knob's side.
    const double y = content.y() - margin() - (below ? smallExtension() : largeExtension());
    setLayerFrame(QRectF(QPointF(x, y), contentSize));
    // The knob stands on the side away from the bubble.
    setAnchorLocation(below ? 0 : 1);
}

Color QZValueRangeDivider::magnifyingGlassFillColor() const
{
    // A flat light grey while dragged; otherwise the base colour at 85 % alpha.
    return m_dragging ? Color::calibratedWhite(0.8) : QZMarker::magnifyingGlassFillColor().withAlpha(0.85);
}

BezierPath QZValueRangeDivider::dividerLinePathInRect(const QRectF& rect, double radius) const
{
    return BezierPath::roundedRect(rect, radius, radius);
}

void QZValueRangeDivider::drawDividerLineInRect(QPainter& painter, const QRectF& rect)
{
    // The half-point inset puts the 1-point strokes on pixel centres.
    const QRectF outerRect = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    BezierPath inner = dividerLinePathInRect(outerRect.adjusted(1, 1, -1, -1), 1.0);
    inner.setLineWidth(1.0);
    inner.stroke(painter, bubbleFillEndColor());
    BezierPath outer = dividerLinePathInRect(outerRect, 2.0);
    outer.setLineWidth(1.0);
    // Only the outer stroke gets the white glow; the scope's rect is grown by 8 points, more than
    // the 6-point blur.
    platform::Shadow glow;
    glow.setShadowBlurRadius(6.0);
    glow.setShadowColor(Color::white());
    platform::ShadowScope shadowed(painter, glow, rect.adjusted(-8, -8, 8, 8));
    outer.stroke(shadowed.painter(), bubbleBorderColor());
}

void QZValueRangeDivider::drawInRect(QPainter& painter, const QRectF& rect)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect.adjusted(margin(), margin(), -margin(), -margin());
    const double w = r.width();
    const bool knobOnTop = markerHangsBelow();
    // The knob is a w-by-w square at one end of the inset rect, at its far y end when the bubble
    // hangs below; the line runs from the knob's centre to the other end.
    const QRectF knob(r.x(), knobOnTop ? r.y() + r.height() - w : r.y(), w, w);
    const double centre = knob.center().x();
    const QRectF line = knobOnTop ? QRectF(centre - kLineWidth / 2, r.y(), kLineWidth, knob.center().y() - r.y())
                                  : QRectF(centre - kLineWidth / 2, knob.center().y(), kLineWidth,
                                           r.y() + r.height() - knob.center().y());
    // End dividers, or all of them when the preferences say so, show a tip and a square focus ring
    // instead of the round knob and oval ring.
    const bool tip = m_isFixed || (m_rangePreferences && m_rangePreferences->allDividersFixed());
    if (m_focused)
        platform::drawFocusRing(painter, tip ? BezierPath::rect(knob) : BezierPath::ovalInRect(knob));
    // The line is drawn first so the knob or tip covers its end.
    drawDividerLineInRect(painter, line);
    // The tip points away from the bar from the knob's inner edge.
    if (tip)
        drawBubbleTipAtBase(painter, QPointF(centre, knobOnTop ? knob.y() : knob.y() + knob.height()), true);
    else
        drawBubbleSphereInRect(painter, knob);
}
