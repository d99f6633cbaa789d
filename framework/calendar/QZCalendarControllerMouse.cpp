/*
 * Turns pointer events into hit tests and calendar behaviour. Each handler converts the window
 * location into view coordinates, and layerForPoint picks the target: the layer captured at mouse
 * down (m_dragLayer), else the scope bar, else a visible unit. Mouse down sets that capture
 * according to the selection mode. Drags go to the scope bar or the delegate, or scroll the units.
 * Mouse up acts on the captured target and releases it. mouseMovedToUnit tracks hover, keeping the
 * last unit, item and day layer so the delegate gets matching moved and moved-away calls.
 */
#include "framework/calendar/QZCalendarController.h"

#include "framework/calendar/QZCalendarView.h"
#include "platform/ui/Event.h"

#include <cmath>

namespace {

QZCalendarDayLayerRef dayLayerRef(QZCalendarDayLayer* layer)
{
    // Turns a raw day layer pointer into a shared reference that keeps the layer alive through
    // delegate calls. For shared_from_this to work, the layer must already be owned by a shared
    // pointer.
    return layer ? std::static_pointer_cast<QZCalendarDayLayer>(layer->shared_from_this()) : nullptr;
}

} // namespace

QPointF QZCalendarController::pointInViewFromEvent(const platform::Event& event) const
{
    const QPointF location = event.locationInWindow();
    // Passing nullptr converts from window coordinates; without a container view, the window
    // location is used as it is.
    return m_containerView ? m_containerView->convertPointFromView(location, nullptr) : location;
}

platform::Layer* QZCalendarController::layerForPoint(QPointF point, QZCalendarUnitController** unit, QPointF* convertedPoint) const
{
    *unit = nullptr;
    // While a press holds a capture, every point maps to that layer, even outside it. *unit is set
    // only if the captured layer belongs to a live unit. convertedPoint is left untouched when
    // nothing is hit.
    if (m_dragLayer) {
        for (const UnitRef& candidate : m_units)
            if (candidate->layer().get() == m_dragLayer)
                *unit = candidate.get();
        *convertedPoint = m_rootLayer->convertPointTo(point, m_dragLayer);
        return m_dragLayer;
    }
    if (m_scopeLayer->superlayer() && m_scopeLayer->frame().contains(point)) {
        *convertedPoint = m_rootLayer->convertPointTo(point, m_scopeLayer.get());
        return m_scopeLayer.get();
    }
    for (const UnitRef& candidate : m_units) {
        // Hidden units never take the hit, and the first matching unit in m_units wins.
        if (!candidate->layer()->isHidden() && candidate->frame().contains(point)) {
            *unit = candidate.get();
            *convertedPoint = m_rootLayer->convertPointTo(point, candidate->layer().get());
            return candidate->layer().get();
        }
    }
    return nullptr;
}

bool QZCalendarController::mouseDown(const platform::Event& event)
{
    const QPointF point = pointInViewFromEvent(event);
    respondToClickOrTapAtPoint(point, event);
    // Recorded after handling so that drags measure their distance from the press.
    m_lastMouseDownPoint = point;
    return false;
}

bool QZCalendarController::mouseUp(const platform::Event& event)
{
    respondToClickOrTapEndAtPoint(pointInViewFromEvent(event), event.timestamp(), event);
    // The click end is handled before the drag is finalized, and the drag flag is reset either
    // way.
    if (m_dragInProgress)
        finalizeUnitDrag();
    m_dragInProgress = false;
    return false;
}

bool QZCalendarController::mouseMoved(const platform::Event& event)
{
    respondToMoveAtPoint(pointInViewFromEvent(event), event);
    return false;
}

bool QZCalendarController::mouseEntered(const platform::Event&) { return false; }

bool QZCalendarController::mouseExited(const platform::Event& event)
{
    respondToMouseExit(&event, true);
    return false;
}

bool QZCalendarController::mouseDragged(const platform::Event& event)
{
    const QPointF point = pointInViewFromEvent(event);
    if (!m_dragInProgress) {
        // On the first drag event the previous point is the press point, so the first scroll step
        // covers the whole move since mouse down.
        m_lastDragPoint = m_lastMouseDownPoint;
        m_dragInProgress = true;
    }
    // This is the total straight-line distance from the press, not the step since the last event.
    const double distance = std::hypot(point.x() - m_lastMouseDownPoint.x(), point.y() - m_lastMouseDownPoint.y());
    if (respondToMouseDragToPoint(point, distance, event.timestamp(), event)) {
        // Scrolls by the y step since the last drag event. Example: a press at y 100 followed by
        // drag events at 112 and 115 scrolls by 12, then by 3.
        addToScrollOffset(point.y() - m_lastDragPoint.y());
        m_draggingUnits = true;
    }
    m_lastDragPoint = point;
    return false;
}

void QZCalendarController::respondToClickOrTapAtPoint(QPointF point, const platform::Event& event)
{
    // Every new press starts without unit dragging.
    m_draggingUnits = false;
    QZCalendarUnitController* unit = nullptr;
    QPointF converted;
    platform::Layer* target = layerForPoint(point, &unit, &converted);
    if (target == m_scopeLayer.get()) {
        m_scopeBar->respondToClickOrTapAtPoint(converted);
        // A press on the scope bar captures it for the drag, unless the press opened a popup.
        if (!m_scopeBar->didDisplayPopup())
            m_dragLayer = m_scopeLayer.get();
        return;
    }
    // A press outside every unit and the scope bar sets no capture here.
    if (!unit)
        return;
    const int mode = preferences()->selectionMode();
    // Day mode only captures the unit; the day itself is chosen on mouse up.
    if (mode == QZCalendarSelectionModeDay) {
        m_dragLayer = unit->layer().get();
        return;
    }
    if (mode != QZCalendarSelectionModeItems)
        return;
    QZCalendarItem item;
    QZCalendarDayLayer* dayLayer = nullptr;
    QPointF inDay;
    QRectF itemRect;
    if (unit->locateItem(&item, &dayLayer, &inDay, &itemRect, converted) && item && dayLayer) {
        const QZCalendarDayLayerRef keepDay = dayLayerRef(dayLayer);
        // Passes the command key state to setSelectedObject. The delegate is then told whether the
        // item ended up selected, and the unit is scrolled fully into view.
        setSelectedObject(item, event.modifierFlags() & platform::CommandKeyMask);
        if (m_delegate)
            m_delegate->calendarViewMouseDown(m_containerView, event, inDay, item, -1, *dayLayer,
                                              m_currentSelectedObjects.contains(item));
        m_dragLayer = unit->layer().get();
        makeUnitFullyVisible(*unit);
        return;
    }
    // With no item hit, a day layer's action spot may take the press; in that case the delegate is
    // told and nothing is captured.
    if (dayLayer) {
        const QPointF inDayLayer = unit->layer()->convertPointTo(converted, dayLayer);
        if (unit->respondToClickOrTapAtPoint(inDayLayer, dayLayer)) {
            if (m_delegate)
                m_delegate->calendarViewMouseDownAtDayActionLocation(m_containerView, event, *dayLayer);
            return;
        }
    }
    // Any other press in items mode captures the root, and a release with no unit dragging then
    // clears the selection.
    m_dragLayer = m_rootLayer.get();
}

void QZCalendarController::respondToClickOrTapEndAtPoint(QPointF point, double timestamp, const platform::Event& event)
{
    QZCalendarUnitController* unit = nullptr;
    QPointF converted;
    // The capture from the press still applies, so the release goes to the layer where the press
    // began.
    platform::Layer* target = layerForPoint(point, &unit, &converted);
    if (target == m_scopeLayer.get()) {
        m_scopeBar->respondToClickOrTapEndAtPoint(converted, timestamp);
    } else if (unit && preferences()->selectionMode() == QZCalendarSelectionModeItems) {
        QZCalendarItem item;
        QZCalendarDayLayer* dayLayer = nullptr;
        QPointF inDay;
        QRectF itemRect;
        if (unit->locateItem(&item, &dayLayer, &inDay, &itemRect, converted) && item && dayLayer) {
            if (m_delegate)
                m_delegate->calendarViewMouseUp(m_containerView, event, inDay, item, -1, *dayLayer,
                                                m_currentSelectedObjects.contains(item), itemRect);
        } else if (dayLayer) {
            const QPointF inDayLayer = unit->layer()->convertPointTo(converted, dayLayer);
            if (unit->respondToClickOrTapEndAtPoint(inDayLayer, dayLayer) && m_delegate)
                m_delegate->calendarViewMouseUpAtDayActionLocation(m_containerView, event, *dayLayer);
        }
    } else if (unit && preferences()->selectionMode() == QZCalendarSelectionModeDay && !m_draggingUnits) {
        // Day mode selects the day under the release unless the units were dragged. No day, or a
        // day outside the unit's range, clears the marker.
        QZCalendarDayLayer* dayLayer = unit->dayLayerAtPoint(converted, nullptr);
        if (!dayLayer || dayLayer->dateOutsideUnitRange())
            clearDayLayerMarker();
        else
            setSelectedDayLayer(dayLayer, unit, &event, true);
    }
    if (m_dragLayer == m_rootLayer.get() && !m_draggingUnits)
        clearSelection();
    // Every release ends the capture.
    m_dragLayer = nullptr;
}

void QZCalendarController::respondToMoveAtPoint(QPointF point, const platform::Event& event)
{
    QZCalendarUnitController* unit = nullptr;
    QPointF converted;
    platform::Layer* target = layerForPoint(point, &unit, &converted);
    QZCalendarItem item;
    QZCalendarDayLayer* dayLayer = nullptr;
    QPointF inDay;
    if (target == m_scopeLayer.get()) {
        m_scopeBar->respondToMoveAtPoint(converted);
    } else {
        m_scopeBar->clearHighlights();
        // A unit with an active scratch layer gets no item hover calls.
        if (unit && !unit->scratchLayerActive()) {
            QRectF itemRect;
            if (unit->locateItem(&item, &dayLayer, &inDay, &itemRect, converted) && item && dayLayer && m_delegate)
                m_delegate->calendarViewMouseMoved(m_containerView, event, inDay, item, -1, *dayLayer,
                                                   m_currentSelectedObjects.contains(item));
        }
    }
    // Without an item, hover still needs the day under the pointer for highlighting.
    if (unit && !dayLayer)
        dayLayer = unit->dayLayerAtPoint(converted, nullptr);
    // Held so the day layer outlives anything that mouseMovedToUnit or the delegate does.
    const QZCalendarDayLayerRef keepDay = dayLayerRef(dayLayer);
    // Over the scope bar the hovered unit is null. When there is a day layer, the point is given
    // in its coordinates.
    mouseMovedToUnit(target == m_scopeLayer.get() ? nullptr : unit, item, dayLayer, &event,
                     dayLayer && unit ? unit->layer()->convertPointTo(converted, dayLayer) : converted);
    // Only a unit hover with no item can keep a scratch layer. If the unit takes the move outside
    // any day, the other units' scratch layers are deactivated; otherwise all of them are.
    if (unit && target != m_scopeLayer.get() && !item) {
        if (dayLayer) {
            unit->respondToMouseMoveAtPoint(unit->layer()->convertPointTo(converted, dayLayer), dayLayer);
            deactivateAllScratchLayers(true);
        } else if (unit->respondToMouseMoveAtPoint(converted)) {
            deactivateScratchLayersExceptInUnit(unit, true);
        } else {
            deactivateAllScratchLayers(true);
        }
    } else {
        deactivateAllScratchLayers(true);
    }
}

void QZCalendarController::mouseMovedToUnit(QZCalendarUnitController* unit, const QZCalendarItem& item,
                                             QZCalendarDayLayer* itemLayer, const platform::Event* event, QPointF convertedPoint)
{
    // Moved-away is sent only when the item changes while a day layer was hovered, and only if
    // there was a previous item.
    if (item != m_mouseMovedItem && m_mouseMovedItemLayer) {
        // A layout ends the hover without an event: the delegate gets an empty one.
        static const platform::Event noEvent;
        if (m_mouseMovedItem && m_delegate)
            m_delegate->calendarViewMouseMovedAway(m_containerView, event ? *event : noEvent, m_mouseMovedItem, -1,
                                                   *m_mouseMovedItemLayer, m_currentSelectedObjects.contains(m_mouseMovedItem));
        m_mouseMovedItem = nullptr;
        m_mouseMovedItemLayer = nullptr;
    }
    // Leaving a unit removes its action highlight.
    if (unit != m_mouseMovedUnit && m_mouseMovedUnit)
        m_mouseMovedUnit->removeActionHighlight();
    if (unit != m_mouseMovedUnit || itemLayer != m_mouseMovedItemLayer.get()) {
        m_mouseMovedUnit = unit;
        // The highlight appears only over a day with no item; hovering an item, or no day, removes
        // it.
        if (unit && !item && itemLayer)
            unit->setActionHighlightAtPoint(convertedPoint, itemLayer);
        else if (unit)
            unit->removeActionHighlight();
    }
    m_mouseMovedItem = item;
    // The shared reference keeps the hovered day layer alive until the next hover change.
    m_mouseMovedItemLayer = dayLayerRef(itemLayer);
}

void QZCalendarController::respondToMouseExit(const platform::Event* event, bool animated)
{
    // Passing null for the unit, item and layer ends any hover; the event may be null, as it is
    // from updateComponentsWithBounds.
    mouseMovedToUnit(nullptr, nullptr, nullptr, event, QPointF());
    m_scopeBar->clearHighlights();
    m_dragLayer = nullptr;
    deactivateAllScratchLayers(animated);
}

bool QZCalendarController::respondToMouseDragToPoint(QPointF point, double distance, double timestamp,
                                                     const platform::Event& event)
{
    // Once units scroll, the rest of the gesture keeps scrolling without hit tests; the flag
    // resets at the next press.
    if (m_draggingUnits)
        return true;
    QZCalendarUnitController* unit = nullptr;
    QPointF converted;
    platform::Layer* target = layerForPoint(point, &unit, &converted);
    if (target == m_scopeLayer.get()) {
        m_scopeBar->respondToMouseDragToPoint(converted, distance, timestamp);
        return false;
    }
    // A drag on a unit, including a captured one, goes to the delegate for items and never
    // scrolls.
    if (unit) {
        QZCalendarItem item;
        QZCalendarDayLayer* dayLayer = nullptr;
        QPointF inDay;
        QRectF itemRect;
        if (unit->locateItem(&item, &dayLayer, &inDay, &itemRect, converted) && item && dayLayer && m_delegate)
            m_delegate->calendarViewMouseDragged(m_containerView, event, inDay, item, -1, *dayLayer,
                                                 m_currentSelectedObjects.contains(item));
        return false;
    }
    // Anywhere else, scrolling starts only if a delegate agrees.
    return m_delegate && m_delegate->calendarViewShouldStartScrolling(m_containerView);
}

void QZCalendarController::selectItemAtPoint(QPointF point, const platform::Event&)
{
    QZCalendarUnitController* unit = nullptr;
    QPointF converted;
    layerForPoint(point, &unit, &converted);
    if (unit && preferences()->selectionMode() == QZCalendarSelectionModeItems) {
        QZCalendarItem item;
        QZCalendarDayLayer* dayLayer = nullptr;
        QPointF inDay;
        QRectF itemRect;
        if (unit->locateItem(&item, &dayLayer, &inDay, &itemRect, converted) && item && dayLayer) {
            // An item that is already selected is left as it is, so a multiple selection survives;
            // the delegate is told in either case.
            if (!m_currentSelectedObjects.contains(item))
                setSelectedObject(item, false);
            if (m_delegate)
                m_delegate->calendarViewDidSelectItem(m_containerView, item, *dayLayer, itemRect);
        }
    }
    // A drag still in progress is finalized here too.
    if (m_dragInProgress)
        finalizeUnitDrag();
}
