#pragma once

#include "platform/core/Date.h"
#include "platform/graphics/Layer.h"

#include <QRectF>

// States of a day's action highlight (the tab around its number).
enum QZCalendarDayHighlightState : int {
    QZCalendarDayHighlightNone = 0,
    QZCalendarDayHighlightShown = 1, // the pointer rests in the day
    QZCalendarDayHighlightHot = 2,   // the pointer is over the tab
    QZCalendarDayHighlightPressed = 3,
};

// The layer of one day cell of a unit's grid: the day it shows, whether it only fills the month
// grid, the action highlight's state and the rectangles its last draw computed for hit tests.
// A redraw caused by a highlight change fades in (animateContent); any other redraw replaces
// the content at once.
class QZCalendarDayLayer : public platform::Layer {
public:
    static std::shared_ptr<QZCalendarDayLayer> make() { return std::make_shared<QZCalendarDayLayer>(); }

    platform::Date date() const { return m_date; }
    void setDate(platform::Date date) { m_date = date; }
    bool dateOutsideUnitRange() const { return m_dateOutsideUnitRange; }
    void setDateOutsideUnitRange(bool outside) { m_dateOutsideUnitRange = outside; }
    qint64 drawCounter() const { return m_drawCounter; }
    void setDrawCounter(qint64 count) { m_drawCounter = count; }
    int highlightState() const { return m_highlightState; }
    // Redraws only when the state changes, and that redraw fades.
    void setHighlightState(int state);
    QRectF highlightBounds() const { return m_highlightBounds; }
    void setHighlightBounds(const QRectF& bounds) { m_highlightBounds = bounds; }
    bool animateContent() const { return m_animateContent; }
    QRectF visibleContentsRect() const { return m_visibleContentsRect; }
    void setVisibleContentsRect(const QRectF& rect) { m_visibleContentsRect = rect; }

    // Any other request for display cancels the fade of the next redraw.
    void setNeedsDisplay();
    // Highlight off and its bounds cleared, without a redraw.
    void resetStateNotNeedingDisplay();

private:
    platform::Date m_date;
    bool m_dateOutsideUnitRange = false;
    qint64 m_drawCounter = 0;
    int m_highlightState = QZCalendarDayHighlightNone;
    QRectF m_highlightBounds;
    bool m_animateContent = false;
    QRectF m_visibleContentsRect;
};

using QZCalendarDayLayerRef = std::shared_ptr<QZCalendarDayLayer>;
