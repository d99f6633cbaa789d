#pragma once

#include "framework/calendar/QZCalendarItems.h"

#include <QPainter>
#include <QPointF>
#include <QRectF>

class QZCalendarDayLayer;
class QZCalendarUnitController;
class QZCalendarView;
namespace platform { class Event; }

// What the calendar tells its client and asks of it. The first argument is always the calendar
// view that hosts the calendar; every index argument the framework sends is −1. Drawing
// messages draw into the painter of the layer being drawn (y-up, the layer's coordinates).
class QZCalendarDayDelegate {
public:
    virtual ~QZCalendarDayDelegate() = default;

    // A unit shows the item from now on (it built its content, or the item was added in its range).
    virtual void calendarViewWillDisplayItem(QZCalendarView* view, const QZCalendarItem& item, int index) = 0;
    // A unit no longer shows the item.
    virtual void calendarViewWillRemoveItem(QZCalendarView* view, const QZCalendarItem& item, int index) = 0;
    // Draws the item within `rect` of the day layer; dayIndex is its place among the day's items by date.
    virtual void calendarViewDrawItem(QZCalendarView* view, const QZCalendarItem& item, QZCalendarDayLayer& layer,
                                      QPainter& painter, const QRectF& rect, bool highlit, bool selected, int dayIndex) = 0;
    // The unit's in-range items after it built its content or they changed; its scratch area redraws next.
    virtual void calendarViewDidEnumerateUnit(QZCalendarView* view, QZCalendarUnitController& unit,
                                              const QZCalendarItems& items) = 0;
    // Draws the unit's scratch area (a summary of the items of every day of its grid).
    virtual void calendarViewDrawScratchArea(QZCalendarView* view, QPainter& painter, const QRectF& rect,
                                             QZCalendarUnitController& unit, const QZCalendarItems& unitItems) = 0;
    virtual void calendarViewMouseDown(QZCalendarView* view, const platform::Event& event, QPointF location,
                                       const QZCalendarItem& item, int index, QZCalendarDayLayer& layer, bool isSelected) = 0;
    virtual void calendarViewMouseUp(QZCalendarView* view, const platform::Event& event, QPointF location,
                                     const QZCalendarItem& item, int index, QZCalendarDayLayer& layer, bool isSelected,
                                     const QRectF& itemRect) = 0;
    virtual void calendarViewMouseMoved(QZCalendarView* view, const platform::Event& event, QPointF location,
                                        const QZCalendarItem& item, int index, QZCalendarDayLayer& layer, bool isSelected) = 0;
    virtual void calendarViewMouseDragged(QZCalendarView* view, const platform::Event& event, QPointF location,
                                          const QZCalendarItem& item, int index, QZCalendarDayLayer& layer, bool isSelected) = 0;
    virtual void calendarViewMouseMovedAway(QZCalendarView* view, const platform::Event& event, const QZCalendarItem& item,
                                            int index, QZCalendarDayLayer& layer, bool isSelected) = 0;
    // Press and release on a day's action location (the tab around its number).
    virtual void calendarViewMouseDownAtDayActionLocation(QZCalendarView* view, const platform::Event& event,
                                                          QZCalendarDayLayer& layer) = 0;
    virtual void calendarViewMouseUpAtDayActionLocation(QZCalendarView* view, const platform::Event& event,
                                                        QZCalendarDayLayer& layer) = 0;
    virtual void calendarViewDidSelectDay(QZCalendarView* view, platform::Date day, const platform::Event& event,
                                          QZCalendarDayLayer& layer) = 0;
    // Whether a drag outside the items of the pressed unit may scroll the units.
    virtual bool calendarViewShouldStartScrolling(QZCalendarView* view) = 0;
    virtual void calendarViewWillStartScrolling(QZCalendarView* view) = 0;
    virtual void calendarViewDidEndScrolling(QZCalendarView* view) = 0;
    virtual void calendarViewDidSelectItem(QZCalendarView* view, const QZCalendarItem& item, QZCalendarDayLayer& layer,
                                           const QRectF& itemRect) = 0;
};
