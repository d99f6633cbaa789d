/*
 * Draws a slim scroller whose track and knob are rounded bars narrower than the scroller itself,
 * over the system control colour. rectForPart widens each part to the full thickness,
 * drawRectForKnobRect narrows it back for drawing, and fillBar paints the narrowed rectangle as a
 * rounded bar. The knob's colours follow its pressed state, so presses and releases trigger a
 * redraw.
 */
#include "framework/controls/QZScroller.h"

#include "framework/drawing/QZColors.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Gradient.h"
#include "platform/graphics/SystemColors.h"

#include <QPainter>

double QZScroller::scrollerWidthForControlSizeAndStyle(platform::ControlSize size)
{
    // Mini scrollers are 6 points thick; every other size is 10.
    return size == platform::ControlSize::Mini ? 6.0 : 10.0;
}

QRectF QZScroller::rectForPart(platform::ScrollerPart part) const
{
    QRectF rect = Scroller::rectForPart(part);
    // A null part rectangle is returned unchanged.
    if (rect.isNull())
        return rect;
    const QRectF whole = bounds();
    // Only the cross axis is changed: a vertical part takes the full width, a horizontal part the
    // full height.
    if (isVertical()) {
        rect.setLeft(whole.left());
        rect.setWidth(whole.width());
    } else {
        rect.setTop(whole.top());
        rect.setHeight(whole.height());
    }
    return rect;
}

QRectF QZScroller::drawRectForKnobRect(const QRectF& rect) const
{
    const double thickness = isVertical() ? rect.width() : rect.height();
    // The inset is clamped between 0 and 3: thickness 10 gives (10-2)/2 = 4, clamped to 3, leaving
    // a 4-point bar; thickness 6 gives 2, leaving a 2-point bar.
    const double inset = std::max(0.0, std::min(3.0, (thickness - 2.0) / 2.0));
    return isVertical() ? rect.adjusted(inset, 0, -inset, 0) : rect.adjusted(0, inset, 0, -inset);
}

void QZScroller::drawBackgroundInRect(QPainter& painter, const QRectF& rect)
{
    painter.fillRect(rect, platform::SystemColors::control().toQColor());
}

namespace {

void fillBar(QPainter& painter, const QRectF& bar, const platform::Color& start, const platform::Color& end, bool vertical)
{
    // Empty or inverted rectangles draw nothing.
    if (bar.width() <= 0 || bar.height() <= 0)
        return;
    // A radius of half the thickness rounds both ends fully.
    const double radius = (vertical ? bar.width() : bar.height()) / 2;
    const platform::BezierPath path = platform::BezierPath::roundedRect(bar, radius, radius);
    platform::Gradient(start, end).drawInBezierPath(painter, path, 0);
}

} // namespace

void QZScroller::drawKnobSlotInRect(QPainter& painter, const QRectF& slotRect, bool)
{
    // The track uses one colour at both ends of the gradient, so it is a flat fill.
    const platform::Color track = QZColors::chartScrollbarBackgroundColor();
    fillBar(painter, drawRectForKnobRect(slotRect), track, track, isVertical());
}

void QZScroller::drawKnob(QPainter& painter)
{
    const QRectF knob = drawRectForKnobRect(rectForPart(platform::ScrollerPart::Knob));
    if (isKnobPressed())
        fillBar(painter, knob, QZColors::chartScrollbarThumbGradientActiveStartColor(),
                QZColors::chartScrollbarThumbGradientActiveEndColor(), isVertical());
    else
        fillBar(painter, knob, QZColors::chartScrollbarThumbGradientStartColor(),
                QZColors::chartScrollbarThumbGradientEndColor(), isVertical());
}

void QZScroller::drawRect(QPainter& painter, const QRectF& dirtyRect)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    drawBackgroundInRect(painter, dirtyRect);
    if (knobProportion() < 1.0) { // every part usable
        drawKnobSlotInRect(painter, rectForPart(platform::ScrollerPart::KnobSlot),
                           hitPart() == platform::ScrollerPart::KnobSlot);
        drawKnob(painter);
    }
    painter.restore();
}

void QZScroller::mouseDown(const platform::Event& event)
{
    Scroller::mouseDown(event);
    // Redrawn so the knob switches to its pressed colours.
    setNeedsDisplay();
}

void QZScroller::mouseUp(const platform::Event& event)
{
    Scroller::mouseUp(event);
    // Redrawn so the knob returns to its normal colours.
    setNeedsDisplay();
}
