#include "framework/calendar/QZCalendarDayLayer.h"

void QZCalendarDayLayer::setHighlightState(int state)
{
    if (state == m_highlightState)
        return;
    m_highlightState = state;
    // Marked first and flagged after, so that only this redraw fades.
    platform::Layer::setNeedsDisplay();
    m_animateContent = true;
}

void QZCalendarDayLayer::setNeedsDisplay()
{
    m_animateContent = false;
    platform::Layer::setNeedsDisplay();
}

void QZCalendarDayLayer::resetStateNotNeedingDisplay()
{
    m_highlightState = QZCalendarDayHighlightNone;
    m_highlightBounds = QRectF();
}
