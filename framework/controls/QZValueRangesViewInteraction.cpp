// The mouse, keyboard, automatic scale shifting and colour-panel side of the value-range editor.
#include "framework/controls/QZValueRangesView.h"
#include "framework/controls/QZValueRangesViewController.h"
#include "platform/graphics/Transaction.h"
#include "platform/ui/Application.h"
#include "platform/ui/ColorPanel.h"
#include "platform/ui/Event.h"
#include "platform/ui/TrackingArea.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

using namespace platform;

namespace {

// Action name the shared colour panel sends to its target. The action table maps it to
// colorPanelUpdatedColor, mouseDown hands it to the panel, and releaseColorPanel clears it again.
const QString kColorPanelAction = QStringLiteral("colorPanelUpdatedColor:");

// True when any bit of the mask is set among the event's modifier flags, so a mask of several keys
// means any one of them.
bool held(const Event& event, unsigned mask)
{
    return (event.modifierFlags() & mask) != 0;
}

} // namespace

const ActionTable& QZValueRangesViewController::staticActionTable()
{
    // Built once on first call and chained to ActionTarget's table as parent, so names not listed
    // here are looked up there. The one entry routes the colour panel's action to
    // colorPanelUpdatedColor.
    static const ActionTable table = ActionTableBuilder<QZValueRangesViewController>(&ActionTarget::staticActionTable())
                                         .action(kColorPanelAction, &QZValueRangesViewController::colorPanelUpdatedColor)
                                         .build();
    return table;
}

// Hit testing --------------------------------------------------------------------------------

QZValueRangeDivider* QZValueRangesViewController::dividerForPoint(QPointF point) const
{
    // Walks dividers from last to first and keeps the one whose frame centre is horizontally
    // nearest the point. With "<=", a tie goes to the divider met later in the walk, which is the
    // lower index. Returns null when no visible divider contains the point.
    double best = FLT_MAX;
    QZValueRangeDivider* candidate = nullptr;
    // Holds each hit that was at least as near as every hit before it, in walk order (higher index
    // first). Example: dividers 4 and 5 share a frame 3 points from the click, so the walk takes 5
    // then 4 and the candidate is 4; if 4 cannot move but 5 can, 5 is returned.
    std::vector<QZValueRangeDivider*> collected;
    bool hit = false;
    for (auto it = m_dividers.rbegin(); it != m_dividers.rend(); ++it) {
        QZValueRangeDivider* divider = it->get();
        if (divider->isHidden() || !divider->layerFrame().contains(point)) {
            if (hit)
                break; // dividers are ordered: no later one can be under the point
            continue;
        }
        hit = true;
        const double distance = std::abs(divider->layerFrame().center().x() - point.x());
        if (distance <= best) {
            collected.push_back(divider);
            best = distance;
            candidate = divider;
        }
    }
    // Of dividers standing on one another, prefer one that can move.
    if (collected.size() > 1 && !isDividerMovable(*candidate))
        for (QZValueRangeDivider* divider : collected)
            if (isDividerMovable(*divider))
                return divider;
    return candidate;
}

// Movable means the range's max lies strictly above the previous range's max or strictly below a
// defined next max, so there is room on at least one side. A NaN max fails both comparisons and is
// never movable. Neighbours at 10 around a max of 10 give false.
bool QZValueRangesViewController::isDividerMovable(const QZValueRangeDivider& divider) const
{
    const QZValueRange& range = *divider.range();
    const QZValueRange* previous = range.previousRange();
    const QZValueRange* next = range.nextRange();
    return (previous && range.maxValue() > previous->maxValue())
           || (next && !std::isnan(next->maxValue()) && range.maxValue() < next->maxValue());
}

// Null for no ranges or a point outside the content rect. Otherwise x is measured from the content
// rect's left edge, and the highest range i below the last whose offset is at or left of x yields
// range i+1; when none qualifies, the first range is returned.
QZValueRange* QZValueRangesViewController::rangeForPoint(QPointF point) const
{
    if (m_ranges.empty() || !m_currentContentRect.contains(point))
        return nullptr;
    const double x = point.x() - m_currentContentRect.x();
    // The post-decrement starts i at size−2 and ends after 0, and with one range the loop is
    // skipped. Example: with offsets 40 and 90 for ranges 0 and 1, x 95 gives range 2, x 50 gives
    // range 1, and x 10 falls through to range 0.
    for (size_t i = m_ranges.size() - 1; i-- > 0;)
        if (offsetForRange(m_ranges[i].get()) <= x)
            return m_ranges[i + 1].get();
    return m_ranges.front().get();
}

QPointF QZValueRangesViewController::pointOfEventLocation(const Event& event) const
{
    // Without a view the window location is returned unconverted.
    return m_view ? m_view->convertPointFromView(event.locationInWindow(), nullptr) : event.locationInWindow();
}

// Hover and drag states ----------------------------------------------------------------------

void QZValueRangesViewController::mouseMovedOverDivider(QZValueRangeDivider* divider)
{
    // The previous hover divider loses its highlight unless it is also the keyboard divider, whose
    // highlight belongs to the focus. A null divider only clears the hover.
    if (divider != m_mouseDivider && m_mouseDivider && m_mouseDivider != m_keyboardDivider)
        m_mouseDivider->setHighlit(false);
    m_mouseDivider = divider;
    if (divider)
        divider->setHighlit(true);
}

void QZValueRangesViewController::mouseMovedOverRange(QZValueRange* range)
{
    // Same range as before: skipped, so moves inside one range do not redraw the overlay.
    if (range == m_highlitRange)
        return;
    m_highlitRange = range;
    m_rangesLayerOverlay->setNeedsDisplay();
}

void QZValueRangesViewController::mouseMovedAway()
{
    // A divider being dragged stays highlit and stays the mouse divider, so a drag can carry on
    // after the pointer leaves the view.
    if (m_mouseDivider && !m_mouseDivider->dragging())
        m_mouseDivider->setHighlit(false);
    if (!m_mouseDivider || !m_mouseDivider->dragging())
        m_mouseDivider = nullptr;
}

void QZValueRangesViewController::dividerDraggingBeganOnDivider(QZValueRangeDivider* divider)
{
    // A press away from every divider leaves the current mouse divider in place while focused;
    // unfocused, it clears it.
    if (!divider && m_focused)
        return;
    m_mouseDivider = divider;
    if (!divider)
        return;
    // The highlight gives way to the dragging look. With focus, the grabbed divider also becomes
    // the keyboard divider, so arrow keys continue from it.
    divider->setHighlit(false);
    divider->setDragging(true);
    if (m_focused)
        setKeyboardDivider(divider);
}

void QZValueRangesViewController::dividerDraggingEndedOnDivider(QZValueRangeDivider* divider)
{
    // The delegate may replace the ranges (and so the dividers) while it is told.
    DividerRef keep;
    // Takes an owning reference to the divider under the pointer, so it outlives the delegate call
    // even if the delegate drops it from the dividers.
    for (const DividerRef& each : m_dividers)
        if (each.get() == divider)
            keep = each;
    if (QZValueRangeDivider* old = m_mouseDivider) {
        m_mouseDivider = nullptr;
        // While focused, the dragging state is left on, matching the state setKeyboardDivider
        // keeps for the keyboard divider.
        if (!m_focused)
            old->setDragging(false);
        old->setNudge(0.0);
        // The range is held by its own ref across the delegate call, which is told once per ended
        // drag.
        QZValueRangeRef range = old->range();
        if (QZValueRangesViewDelegate* receiver = delegate(); receiver && m_view)
            receiver->QZValueRangesViewDidCompleteDragOfRange(*m_view, *range);
    }
    // Only if the divider under the pointer is still one of the dividers after the delegate
    // returns does it become the highlit mouse divider; otherwise the mouse divider stays null.
    if (keep && std::find(m_dividers.begin(), m_dividers.end(), keep) != m_dividers.end()) {
        m_mouseDivider = divider;
        divider->setHighlit(true);
    }
}

void QZValueRangesViewController::setKeyboardDivider(QZValueRangeDivider* divider)
{
    // The previous keyboard divider drops highlight, focus and dragging unless it is the one being
    // set again, so re-setting the same divider leaves it untouched.
    if (QZValueRangeDivider* old = m_keyboardDivider; old && old != divider) {
        old->setHighlit(false);
        old->setFocused(false);
        old->setDragging(false);
    }
    m_keyboardDivider = divider;
    // The keyboard divider carries focus and dragging for as long as it holds the keyboard. Null
    // just clears it.
    if (divider) {
        divider->setFocused(true);
        divider->setDragging(true);
    }
}

// Moves --------------------------------------------------------------------------------------

double QZValueRangesViewController::adjustRangeMaxValue(double value, const QZValueRangeDivider& divider,
                                                        int* requiredAdjustmentDirection) const
{
    // The lower limit is the previous range's max plus the gap, or minimumValue minus the gap for
    // the first range. The upper limit is the next max minus the gap, or maximumValue plus the
    // gap. Example: with neighbours 10 and 20 and gap 1, 25 becomes 19 with direction 1, and 5
    // becomes 11 with direction −1.
    const double gap = effectiveMinimumDifferenceBetweenValues();
    const QZValueRange& range = *divider.range();
    double lower = range.previousRange() ? range.previousRange()->maxValue() + gap : minimumValue() - gap;
    // With positive values only, the first range's lower limit is raised to 0 when it is negative
    // or NaN.
    if (!range.previousRange() && m_positiveValues && (lower < 0.0 || std::isnan(lower)))
        lower = 0.0;
    // An open neighbour (NaN) sets no limit.
    const double upper = range.nextRange() ? range.nextRange()->maxValue() - gap : maximumValue() + gap;
    // Rounding happens before clamping, so the limits still hold after rounding.
    if (m_integerValues)
        value = std::round(value);
    int direction = 0;
    if (value > upper) {
        direction = 1;
        value = upper;
    }
    // Checked after the upper limit, so when the limits cross the lower one wins and the direction
    // is −1.
    if (value < lower) {
        direction = -1;
        value = lower;
    }
    // +1 when the value was pulled down to the upper limit, −1 when raised to the lower one, 0
    // when it passed unchanged.
    if (requiredAdjustmentDirection)
        *requiredAdjustmentDirection = direction;
    return value;
}

double QZValueRangesViewController::movePositionOfDivider(QZValueRangeDivider& divider, double delta, bool adjustDelta,
                                                          bool recursive, bool precisionMovement,
                                                          int* requiredAdjustmentDirection, bool isKeyboardMovement)
{
    const QZValueRangeRef range = divider.range();
    // In integer mode the delta rounds away from zero: 0.3 becomes 1 and −0.3 becomes −1, so any
    // nonzero nudge moves a whole unit.
    if (adjustDelta && m_integerValues)
        delta = delta >= 0.0 ? std::ceil(delta) : std::floor(delta);
    // Precision movement caps the step's size at m_minimumDifference, keeping its sign.
    if (precisionMovement && std::abs(delta) > m_minimumDifference)
        delta = std::copysign(m_minimumDifference, delta);
    double suggested = range->maxValue() + delta;
    // A delegate implementing value correction may replace the suggested max before it is clamped.
    if (auto* correction = dynamic_cast<QZValueRangesViewValueCorrection*>(delegate()); correction && m_view)
        suggested = correction->QZValueRangesViewValueForSuggestedValue(*m_view, suggested, *range);
    double value = adjustRangeMaxValue(suggested, divider, requiredAdjustmentDirection);
    // Runs only when clamping refused part of the move in its own direction. Example: previous max
    // 10, gap 1, this max 15, delta −8. The suggested 7 clamps to 11, the previous divider is
    // pushed by −4 to 6, and the retried clamp then allows 7.
    if (recursive && ((delta < 0.0 && suggested < value) || (delta > 0.0 && suggested > value))) {
        // Push the neighbour on that side by what this divider was refused, then try again.
        const auto it = std::find_if(m_dividers.begin(), m_dividers.end(),
                                     [&](const DividerRef& each) { return each.get() == &divider; });
        if (it != m_dividers.end()) {
            // A move down pushes the divider before this one in the list; a move up pushes the one
            // after. The nested move neither rounds nor caps its delta, and it reports no
            // direction.
            const DividerRef neighbour = delta < 0.0 ? (it == m_dividers.begin() ? nullptr : *(it - 1))
                                                     : (it + 1 == m_dividers.end() ? nullptr : *(it + 1));
            if (neighbour) {
                movePositionOfDivider(*neighbour, suggested - value, false, true, false, nullptr, isKeyboardMovement);
                // Re-clamps the original suggestion against the neighbour's new position; if the
                // neighbour could not move, the earlier clamp stands.
                value = adjustRangeMaxValue(suggested, divider, nullptr);
            }
        }
    }
    // Only a changed value is written.
    if (value != range->maxValue())
        range->setMaxValue(value, isKeyboardMovement);
    // Keyboard moves return the value computed here; other moves read the range's max back after
    // the write.
    return isKeyboardMovement ? value : range->maxValue();
}

double QZValueRangesViewController::movePositionOfDividerByDeltaX(QZValueRangeDivider& divider, double deltaX,
                                                                  bool adjustDelta, bool recursive,
                                                                  bool precisionMovement,
                                                                  int* requiredAdjustmentDirection,
                                                                  bool isKeyboardMovement)
{
    // Zero width or fewer than two ranges moves nothing and reports 0 with direction 0.
    const double width = usableWidth();
    if (requiredAdjustmentDirection)
        *requiredAdjustmentDirection = 0;
    if (width <= 0.0 || m_ranges.size() < 2)
        return 0.0;
    const QZValueRangeRef range = divider.range();
    // Pixels become value by the scale: a span of 100 across 200 points turns a 10-point drag into
    // a delta of 5.
    double delta = (maximumValue() - minimumValue()) * deltaX / width;
    // Only keyboard moves pass through the delegate's keyboard correction.
    if (auto* correction = dynamic_cast<QZValueRangesViewKeyboardMovementCorrection*>(delegate());
        correction && isKeyboardMovement && m_view)
        delta = correction->QZValueRangesViewValueForSuggestedKeyboardMovementValue(*m_view, delta, *range);
    const double old = range->maxValue();
    const double value = movePositionOfDivider(divider, delta, adjustDelta, recursive, precisionMovement,
                                               requiredAdjustmentDirection, isKeyboardMovement);
    // No change, counting NaN before and after as unchanged, reports 0 pixels moved.
    if (value == old || (std::isnan(value) && std::isnan(old)))
        return 0.0;
    // An end divider that moves outward stretches the scale under the pointer.
    if ((!m_dividers.empty() && &divider == m_dividers.front().get() && deltaX < 0.0)
        || (!m_dividers.empty() && &divider == m_dividers.back().get() && deltaX > 0.0))
        return deltaX;
    // The span is read again after the move. The pixels used are the value change scaled back:
    // with span 100 and width 200, a change of 2.5 reports 5 points.
    const double span = maximumValue() - minimumValue();
    return span > 0.0 ? width * (value - old) / span : 0.0;
}

// Keyboard -----------------------------------------------------------------------------------

bool QZValueRangesViewController::acceptsFirstResponder() const
{
    if (!m_preferences->isInteractive())
        return false;
    // Keyboard navigation only: a click never takes the focus.
    const Event* current = Application::shared().currentEvent();
    // No current event refuses as well.
    return current && (current->type() == EventType::KeyDown || current->type() == EventType::KeyUp);
}

bool QZValueRangesViewController::becomeFirstResponder()
{
    if (!m_preferences->isInteractive())
        return false;
    const Event* current = Application::shared().currentEvent();
    // A back-tab key entering the view selects the last divider; any other way in selects the
    // first, when there are dividers.
    const bool backwards = current && current->isKey() && current->charactersIgnoringModifiers().size() == 1
                           && current->charactersIgnoringModifiers()[0] == QChar(KeyCharacter::BackTab);
    if (!m_dividers.empty())
        setKeyboardDivider(backwards ? m_dividers.back().get() : m_dividers.front().get());
    // Focus is taken even with no dividers, and the container redraws to show it.
    m_focused = true;
    m_containerLayer->setNeedsDisplay();
    return true;
}

bool QZValueRangesViewController::resignFirstResponder()
{
    // The keyboard divider loses focus and dragging. The editor always agrees to give up the
    // focus.
    if (m_keyboardDivider) {
        m_keyboardDivider->setFocused(false);
        m_keyboardDivider->setDragging(false);
        m_keyboardDivider = nullptr;
    }
    m_focused = false;
    m_containerLayer->setNeedsDisplay();
    return true;
}

bool QZValueRangesViewController::moveToNextKeyboardDividerWithDirection(int direction)
{
    QZValueRangeDivider* next = nullptr;
    if (!m_dividers.empty()) {
        if (!m_keyboardDivider) {
            // With no keyboard divider, forward starts at the first divider and backward at the
            // last.
            next = direction > 0 ? m_dividers.front().get() : m_dividers.back().get();
        } else {
            const auto it = std::find_if(m_dividers.begin(), m_dividers.end(),
                                         [&](const DividerRef& each) { return each.get() == m_keyboardDivider; });
            // Stepping past either end, or not finding the current divider, yields null. That
            // clears the keyboard divider and returns false, so tabbing can leave the view.
            // Example: with three dividers and the current one at index 2, direction 1 gives index
            // 3 and null.
            const auto index = static_cast<long long>(it - m_dividers.begin()) + direction;
            if (it != m_dividers.end() && index >= 0 && index < static_cast<long long>(m_dividers.size()))
                next = m_dividers[static_cast<size_t>(index)].get();
        }
    }
    setKeyboardDivider(next);
    return next != nullptr;
}

void QZValueRangesViewController::keyDown(const Event& event)
{
    const QString characters = event.charactersIgnoringModifiers();
    if (characters.size() == 1 && m_preferences->isInteractive()) {
        const char16_t c = characters[0].unicode();
        // Only a single left or right arrow character moves the keyboard divider.
        const int direction = c == FunctionKey::LeftArrow ? -1 : c == FunctionKey::RightArrow ? 1 : 0;
        if (direction != 0 && moveKeyboardDeviderWithDirection(direction, event))
            return;
    }
    // Keys that moved nothing, other keys, and keys in a non-interactive editor all go to the
    // view's key interpretation.
    if (m_view)
        m_view->interpretKeyEvents({event});
}

bool QZValueRangesViewController::moveKeyboardDeviderWithDirection(int direction, const Event& event)
{
    QZValueRangeDivider* divider = m_keyboardDivider;
    if (!divider)
        return false;
    // Moves by one point's worth of value in the given direction. adjustDelta makes integer ranges
    // step a whole unit, Control pushes neighbours, and Shift limits the step to the minimum
    // difference.
    const double moved = movePositionOfDividerByDeltaX(*divider, direction, true, held(event, ControlKeyMask),
                                                       held(event, ShiftKeyMask), nullptr, true);
    // Nothing moved: false lets keyDown pass the key on.
    if (moved == 0.0)
        return false;
    // A fixed divider that moved also plays the nudge animation.
    if (divider->isFixed())
        startNudge(*divider, direction);
    return true;
}

void QZValueRangesViewController::startNudge(QZValueRangeDivider& divider, int direction)
{
    // The divider is held weakly, so the completion does nothing once it is destroyed. The locked
    // marker is cast to QZValueRangeDivider without a check.
    std::weak_ptr<QZMarker> weak = divider.weak_from_this();
    Transaction::begin();
    Transaction::setAnimationDuration(kNudgeDuration);
    // After the outward animation of kNudgeDuration, a second transaction of the same duration
    // animates the nudge back to 0.
    Transaction::setCompletionBlock([weak] {
        if (auto marker = std::static_pointer_cast<QZValueRangeDivider>(weak.lock())) {
            ScopedTransaction back;
            Transaction::setAnimationDuration(kNudgeDuration);
            marker->setNudge(0.0);
        }
    });
    divider.setNudge(direction);
    Transaction::commit();
}

void QZValueRangesViewController::insertTab()
{
    // Past the last divider, focus goes to the window's next key view.
    if (!moveToNextKeyboardDividerWithDirection(1) && m_view && m_view->window())
        m_view->window()->selectNextKeyView();
}

void QZValueRangesViewController::insertBacktab()
{
    // Before the first divider, focus goes to the window's previous key view.
    if (!moveToNextKeyboardDividerWithDirection(-1) && m_view && m_view->window())
        m_view->window()->selectPreviousKeyView();
}

void QZValueRangesViewController::windowDidBecomeKey(bool key)
{
    // Always redraws. Becoming key while unfocused changes nothing else; otherwise the keyboard
    // divider's focus and dragging are set to the window's key state.
    m_containerLayer->setNeedsDisplay();
    if (key && !m_focused)
        return;
    if (m_keyboardDivider) {
        m_keyboardDivider->setFocused(key);
        m_keyboardDivider->setDragging(key);
    }
}

// Mouse --------------------------------------------------------------------------------------

void QZValueRangesViewController::mouseDown(const Event& event)
{
    if (!m_preferences->isInteractive())
        return;
    // A press ends any automatic shift. Option ignores dividers, so the press lands on the range
    // beneath.
    stopAutoAdjustingMinMax();
    const QPointF point = pointOfEventLocation(event);
    QZValueRangeDivider* divider = held(event, OptionKeyMask) ? nullptr : dividerForPoint(point);
    // Both reference points start at the press, and mouseDragged measures from them.
    m_mousePoint = m_mouseMovementPoint = point;
    // Drag bookkeeping starts even when ranges are not clickable.
    dividerDraggingBeganOnDivider(divider);
    if (!m_preferences->interactiveRanges())
        return;
    QZValueRangesViewDelegate* receiver = delegate();
    if (divider) {
        // Clicking a divider drops a permanent range highlight and tells the delegate with a null
        // range.
        if (m_preferences->permanentlyHighlightClickedRange() && m_highlitRange)
            mouseMovedOverRange(nullptr);
        if (receiver && m_view)
            receiver->QZValueRangesViewDidClickRange(*m_view, nullptr);
        return;
    }
    // A click on a range opens the shared colour panel on that range's colour, continuous and with
    // alpha, aimed at this controller. A click outside every range does nothing more.
    m_colorPanelRange = rangeForPoint(point);
    if (!m_colorPanelRange)
        return;
    ColorPanel& panel = ColorPanel::shared();
    panel.setColor(m_colorPanelRange->color());
    panel.setContinuous(true);
    panel.setShowsAlpha(true);
    panel.setTarget(this);
    panel.setAction(kColorPanelAction);
    panel.orderFront();
    // Tells releaseColorPanel there is a panel to detach.
    m_usedColorPanel = true;
    if (receiver && m_view)
        receiver->QZValueRangesViewDidClickRange(*m_view, m_colorPanelRange);
}

void QZValueRangesViewController::mouseDragged(const Event& event)
{
    if (!m_preferences->isInteractive())
        return;
    QZValueRangeDivider* divider = m_mouseDivider;
    // Dragging with no grabbed divider only ends any automatic shift.
    if (!divider) {
        stopAutoAdjustingMinMax();
        return;
    }
    const QPointF point = pointOfEventLocation(event);
    const double x = point.x();
    // dx is measured from m_mousePoint, which carries the pixels earlier drags could not use.
    double dx = x - m_mousePoint.x();
    const double centre = divider->layerFrame().center().x();
    // Only a pointer moving away from the divider's centre drags it, so it never jumps.
    if (x < centre && x < m_mouseMovementPoint.x())
        dx = std::min(dx, 0.0);
    else if (x > centre && x > m_mouseMovementPoint.x())
        dx = std::max(dx, 0.0);
    else
        dx = 0.0;
    // With no usable movement, both points follow the pointer and any owed pixels are dropped.
    if (dx == 0.0 || std::isnan(dx)) {
        m_mousePoint = m_mouseMovementPoint = point;
        return;
    }
    // A fixed divider shows a nudge toward the drag.
    if (divider->isFixed())
        divider->setNudge(dx > 0.0 ? 1.0 : -1.0);
    int blocked = 0;
    // Control pushes neighbours and Shift moves by the minimum difference; blocked receives the
    // side on which a limit stopped the value.
    const double moved = movePositionOfDividerByDeltaX(*divider, dx, false, held(event, ControlKeyMask),
                                                       held(event, ShiftKeyMask), &blocked, false);
    // Example: for a drag from 100 to 110 with 4 points used, the reference becomes 104, so a next
    // pointer at 112 offers 8.
    m_mousePoint.setX(x - (dx - moved)); // what was refused stays owed
    // A blocked move starts the automatic shift when the preference allows, which does nothing if
    // one is already running. An unblocked move stops it.
    if (blocked != 0 && m_preferences->autoAdjustBoundaryValues())
        startAutoAdjustingDivider(divider, blocked);
    else
        stopAutoAdjustingMinMax();
    // The last pointer position, used only for the direction test above.
    m_mouseMovementPoint = point;
}

void QZValueRangesViewController::mouseUp(const Event& event)
{
    if (!m_preferences->isInteractive())
        return;
    // Releasing ends any automatic shift. The divider under the pointer, unless Option is held, is
    // highlit once the drag ends.
    stopAutoAdjustingMinMax();
    const QPointF point = pointOfEventLocation(event);
    dividerDraggingEndedOnDivider(held(event, OptionKeyMask) ? nullptr : dividerForPoint(point));
}

void QZValueRangesViewController::mouseMoved(const Event& event)
{
    if (!m_preferences->isInteractive())
        return;
    const QPointF point = pointOfEventLocation(event);
    QZValueRangeDivider* divider = held(event, OptionKeyMask) ? nullptr : dividerForPoint(point);
    bool tookRange = false;
    if (divider) {
        mouseMovedOverDivider(divider);
    } else {
        // Leaving all dividers drops the hover highlight, except on the keyboard divider.
        if (m_mouseDivider && m_mouseDivider != m_keyboardDivider)
            m_mouseDivider->setHighlit(false);
        m_mouseDivider = nullptr;
        if (QZValueRange* range = rangeForPoint(point)) {
            mouseMovedOverRange(range);
            tookRange = true;
        }
    }
    // Without a permanent highlight, the range highlight clears whenever the pointer is not over a
    // range, including over a divider. With it, the last range stays highlit.
    if (!tookRange && !m_preferences->permanentlyHighlightClickedRange())
        mouseMovedOverRange(nullptr);
}

void QZValueRangesViewController::mouseExited(const Event&)
{
    if (!m_preferences->isInteractive())
        return;
    // Leaving the view ends any automatic shift. A divider being dragged stays the mouse divider.
    stopAutoAdjustingMinMax();
    mouseMovedAway();
}

void QZValueRangesViewController::updateTrackingAreas()
{
    // Replaces the single tracking area with one over the current bounds. It reports enter, exit,
    // moves and cursor updates, only while the window is key.
    removeTrackingAreas();
    if (!m_view)
        return;
    m_trackingArea = TrackingArea::make(m_view->bounds(),
                                        TrackingMouseEnteredAndExited | TrackingMouseMoved | TrackingCursorUpdate
                                            | TrackingActiveInKeyWindow,
                                        m_view);
    m_view->addTrackingArea(m_trackingArea);
}

void QZValueRangesViewController::removeTrackingAreas()
{
    // The area is forgotten even when there is no view to remove it from.
    if (m_trackingArea && m_view)
        m_view->removeTrackingArea(m_trackingArea.get());
    m_trackingArea.reset();
}

// Automatic adjustment -----------------------------------------------------------------------

void QZValueRangesViewController::startAutoAdjustingDivider(QZValueRangeDivider* divider, int direction)
{
    // Does nothing while a timer runs, for a null divider, or when canAdjustWithDirection refuses.
    // The first tick comes from a one-shot timer after kAutoAdjustmentFirstDelay.
    if (m_autoMinMaxAdjustmentTimer || !divider || !canAdjustWithDirection(direction))
        return;
    m_autoAdjustmentDivider = divider;
    m_autoMinMaxAdjustmentDirection = direction;
    m_autoMinMaxAdjustmentAccelerationIndex = 0;
    m_autoMinMaxAdjustmentRepeating = false;
    m_autoMinMaxAdjustmentTimer = Timer::scheduled(kAutoAdjustmentFirstDelay, false,
                                                   [this](Timer& timer) { autoMinMaxAdjustmentTimerExpired(timer); });
}

void QZValueRangesViewController::autoMinMaxAdjustmentTimerExpired(Timer& timer)
{
    // Ticks from a timer that is no longer current, or after the state was cleared, are ignored.
    if (&timer != m_autoMinMaxAdjustmentTimer.get() || m_autoMinMaxAdjustmentDirection == 0 || !m_autoAdjustmentDivider)
        return;
    if (!m_autoMinMaxAdjustmentRepeating) {
        // The one-shot timer is still running its callback: it is dropped at the next turn.
        m_autoMinMaxAdjustmentRepeating = true;
        // The empty block's capture becomes the last owner of the one-shot timer, so it is freed
        // only after this callback returns. Ticks from then on come from a repeating timer every
        // kAutoAdjustmentInterval.
        std::shared_ptr<Timer> firstTimer(std::move(m_autoMinMaxAdjustmentTimer));
        MainQueue::async([firstTimer] {});
        m_autoMinMaxAdjustmentTimer = Timer::scheduled(kAutoAdjustmentInterval, true,
                                                       [this](Timer& each) { autoMinMaxAdjustmentTimerExpired(each); });
    }
    double factor = 1.0;
    // The factor is the entry at the acceleration index, clamped to the last entry. Each tenth
    // tick of the counter advances the index until it reaches the last. With no factors, the
    // factor stays 1.
    if (const auto& factors = m_preferences->autoAdjustmentAccelerationFactors(); factors && !factors->empty()) {
        const auto last = static_cast<long long>(factors->size()) - 1;
        factor = (*factors)[static_cast<size_t>(std::min(m_autoMinMaxAdjustmentAccelerationIndex, last))];
        if (++m_autoMinMaxAdjustmentAccelerationIndexIncreaseCounter % 10 == 0
            && m_autoMinMaxAdjustmentAccelerationIndex < last)
            ++m_autoMinMaxAdjustmentAccelerationIndex;
    }
    const int direction = m_autoMinMaxAdjustmentDirection;
    // Signed step: direction −1, factor 2 and minimum difference 0.5 give −1.
    double step = autoAdjustmentWithAcceleration(factor);
    // A hard limit further out in the direction stops the shift there.
    QZValueRange* range = m_autoAdjustmentDivider->range().get();
    // Walks outward from the dragged range, with before trailing one range behind. Only the first
    // range whose boundary side equals the direction limits the step.
    QZValueRange* before = range;
    for (QZValueRange* next = direction < 0 ? range->previousRange() : range->nextRange(); next;
         before = next, next = direction < 0 ? next->previousRange() : next->nextRange()) {
        if (next->hasAbsoluteBoundary() != direction)
            continue;
        // The step may reach at most that boundary minus the max of the range before it. Example:
        // with direction 1, step 2, max before 9 and boundary 10, the step becomes 1; with max
        // before 11 the limit is −1 and the step becomes 0.
        const double limit = next->absoluteBoundary() - before->maxValue();
        if ((direction < 0 && step < limit) || (direction > 0 && step > limit))
            step = limit;
        if (step * direction < 0.0)
            step = 0.0; // already past the limit: never move back
        break;
    }
    // Zero or NaN step: nothing to shift.
    if (step == 0.0 || std::isnan(step))
        return;
    // Holds the dragged range alive through the writes below.
    const QZValueRangeRef keep = m_autoAdjustmentDivider->range();
    // Shifts this range and each further one in the direction by the same step, stopping at an
    // open (NaN) max, so their spacing is kept.
    for (QZValueRange* each = range; each && !std::isnan(each->maxValue());
         each = direction < 0 ? each->previousRange() : each->nextRange())
        each->setMaxValue(each->maxValue() + step);
}

double QZValueRangesViewController::autoAdjustmentWithAcceleration(double factor) const
{
    // Signed by direction; a direction of 0 gives 0.
    return m_autoMinMaxAdjustmentDirection * factor * m_minimumDifference;
}

void QZValueRangesViewController::stopAutoAdjustingMinMax()
{
    // Drops the timer and clears the state, so the next start begins again at the first factor
    // with a one-shot timer.
    if (m_autoMinMaxAdjustmentTimer)
        m_autoMinMaxAdjustmentTimer->invalidate();
    m_autoMinMaxAdjustmentTimer.reset();
    m_autoAdjustmentDivider = nullptr;
    m_autoMinMaxAdjustmentDirection = 0;
    m_autoMinMaxAdjustmentAccelerationIndex = 0;
    m_autoMinMaxAdjustmentRepeating = false;
}

// Colour panel -------------------------------------------------------------------------------

void QZValueRangesViewController::colorPanelUpdatedColor(const ActionArgument&)
{
    // Only a range chosen by a click receives the colour. The panel's current colour is copied
    // into it and the overlay redrawn.
    if (!m_colorPanelRange)
        return;
    m_colorPanelRange->setColor(ColorPanel::shared().color());
    m_rangesLayerOverlay->setNeedsDisplay();
}

void QZValueRangesViewController::releaseColorPanel()
{
    // Nothing to do unless this controller opened the panel; existence is checked before shared()
    // is called.
    if (!m_usedColorPanel || !ColorPanel::sharedColorPanelExists())
        return;
    ColorPanel& panel = ColorPanel::shared();
    // Detached and closed only while the panel still targets this controller, so a panel another
    // owner took over stays open. The flag is cleared either way.
    if (panel.target() == this) {
        panel.setTarget(nullptr);
        panel.setAction(QString());
        panel.close();
    }
    m_usedColorPanel = false;
}
