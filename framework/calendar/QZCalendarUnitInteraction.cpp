// The unit's responses to the pointer: the delayed action highlight, the scratch area that slides
// over the days, dimming around a chosen day and the wobble that points at a day.
#include "framework/calendar/QZCalendarUnitController.h"

#include "framework/drawing/Wobble.h"
#include "platform/graphics/Transaction.h"

namespace {

// Drives how the unit's day layers and scratch layer react to the pointer. A hovered day is
// highlighted only after a delay: setActionHighlightAtPoint queues the change, and
// setActionHighlightLayerDelayed applies it if the day is still in m_dayLayers. The move, click
// and click-end handlers then act only on the day held in m_actionHighlight. The auto-hiding
// scratch layer slides to x zero when the pointer enters it and back to the x its layout frame
// gives when it leaves. Dimming, undimming and the flash are one-shot animations over m_dayLayers.
constexpr double kActionHighlightDelay = 1.0;
constexpr double kScratchSlideDuration = 0.2;
constexpr double kDimmingDuration = 0.2;
constexpr double kDimmedOpacity = 0.75;
constexpr double kFlashStepDuration = 0.1;
constexpr double kFlashPixelsUp = 14;
constexpr double kFlashPixelsDown = 8;

} // namespace

// Action highlight -----------------------------------------------------------------------------

void QZCalendarUnitController::setActionHighlightAtPoint(QPointF point, QZCalendarDayLayer* dayLayer)
{
    // m_actionHighlight is set only when the queued call runs, so calling again with the same day
    // before then cancels and requeues it, and the delay starts over.
    if (!preferences()->supportsDayHighlight() || dayLayer == m_actionHighlight)
        return;
    removeActionHighlight();
    if (!dayLayer || dayLayer->dateOutsideUnitRange())
        return;
    // Hot when the point is already inside the day's highlight bounds, otherwise just shown; the
    // state is fixed now, not when the delay ends.
    const int state = dayLayer->highlightBounds().contains(point) ? QZCalendarDayHighlightHot : QZCalendarDayHighlightShown;
    // The day layer belongs to this unit, whose pending calls die with it (cancelAll(this)).
    platform::MainQueue::after(kActionHighlightDelay, [this, dayLayer, state] { setActionHighlightLayerDelayed(dayLayer, state); },
                               this);
}

void QZCalendarUnitController::setActionHighlightLayerDelayed(QZCalendarDayLayer* dayLayer, int state)
{
    // The layout may have removed this layer while the call waited, so the pointer is matched
    // against the current day list before it is touched.
    const bool stillShown = std::any_of(m_dayLayers.begin(), m_dayLayers.end(),
                                        [&](const QZCalendarDayLayerRef& day) { return day.get() == dayLayer; });
    if (!stillShown)
        return;
    dayLayer->setHighlightState(state);
    m_actionHighlight = dayLayer;
}

void QZCalendarUnitController::removeActionHighlight()
{
    // Cancels every call queued with this unit as owner, which here is the pending delayed
    // highlight, so a removed highlight cannot reappear later.
    platform::MainQueue::cancelAll(this);
    if (m_actionHighlight)
        m_actionHighlight->setHighlightState(QZCalendarDayHighlightNone);
    m_actionHighlight = nullptr;
}

void QZCalendarUnitController::respondToMouseMoveAtPoint(QPointF point, QZCalendarDayLayer* dayLayer)
{
    // Only the day whose highlight has already appeared follows the pointer; a day still waiting
    // out the delay is ignored.
    if (!preferences()->supportsDayHighlight() || !dayLayer || dayLayer != m_actionHighlight
        || dayLayer->highlightState() == QZCalendarDayHighlightNone)
        return;
    dayLayer->setHighlightState(dayLayer->highlightBounds().contains(point) ? QZCalendarDayHighlightHot : QZCalendarDayHighlightShown);
}

bool QZCalendarUnitController::respondToClickOrTapAtPoint(QPointF point, QZCalendarDayLayer* dayLayer)
{
    // A press counts only inside the highlight bounds of the shown day; the true result tells the
    // caller the click was taken here.
    if (!preferences()->supportsDayHighlight() || !dayLayer || dayLayer != m_actionHighlight
        || dayLayer->highlightState() == QZCalendarDayHighlightNone || !dayLayer->highlightBounds().contains(point))
        return false;
    dayLayer->setHighlightState(QZCalendarDayHighlightPressed);
    return true;
}

bool QZCalendarUnitController::respondToClickOrTapEndAtPoint(QPointF point, QZCalendarDayLayer* dayLayer)
{
    if (!preferences()->supportsDayHighlight() || !dayLayer || dayLayer != m_actionHighlight)
        return false;
    // Releasing inside the bounds returns true and leaves the day hot; outside, the press drops
    // back to shown and false is returned.
    const bool inTab = dayLayer->highlightBounds().contains(point);
    dayLayer->setHighlightState(inTab ? QZCalendarDayHighlightHot : QZCalendarDayHighlightShown);
    return inTab;
}

// Scratch area -----------------------------------------------------------------------------------

void QZCalendarUnitController::activateScratchLayer(bool activate, bool animated)
{
    if (!m_scratchLayer || !preferences()->showScratchLayer())
        return;
    // Active means x zero; inactive means the x the layout stored in m_scratchLayerFrame.
    const QPointF target(activate ? 0 : m_scratchLayerFrame.x(), m_scratchLayerFrame.y());
    // An unchanged position returns before any transaction is opened.
    if (platform::pointEqual(m_scratchLayer->position(), target))
        return;
    platform::ScopedTransaction transaction;
    // Without animation, implicit actions are turned off so the layer moves to the target at once.
    if (animated)
        platform::Transaction::setAnimationDuration(kScratchSlideDuration);
    else
        platform::Transaction::setDisableActions(true);
    m_scratchLayer->setPosition(target);
}

bool QZCalendarUnitController::scratchLayerActive() const
{
    // Any x at or right of zero counts as active, so a layer whose inactive frame x is not
    // negative still reads as active.
    return m_scratchLayer && m_scratchLayer->position().x() >= 0;
}

bool QZCalendarUnitController::respondToMouseMoveAtPoint(QPointF point)
{
    if (!preferences()->showScratchLayer() || !preferences()->autoHideScratchLayer() || !m_scratchLayer)
        return false;
    // The point arrives in the unit layer's coordinates and is converted into the scratch layer's
    // own before the hit test.
    const bool inside = m_scratchLayer->containsPoint(m_scratchLayer->convertPointFrom(point, m_layer.get()));
    activateScratchLayer(inside, true);
    return inside;
}

void QZCalendarUnitController::makeScratchLayerVisible(bool visible, bool animated)
{
    // The animated flag is accepted but not used; visibility changes at once.
    Q_UNUSED(animated);
    if (m_scratchLayer)
        m_scratchLayer->setHidden(!visible);
    // The days are laid out again with frames, and only days whose date, range flag or frame
    // changed are redrawn.
    makeDaysAndLayout(true, false);
    m_layer->setNeedsDisplay();
    if (visible && m_scratchLayer)
        m_scratchLayer->setNeedsDisplay();
}

// Dimming and flash -------------------------------------------------------------------------------

void QZCalendarUnitController::activateLayer(QZCalendarDayLayer* dayLayer)
{
    platform::ScopedTransaction transaction;
    platform::Transaction::setAnimationDuration(kDimmingDuration);
    for (const QZCalendarDayLayerRef& day : m_dayLayers) {
        // Every day but the chosen one goes to kDimmedOpacity; the single transaction makes all
        // the changes animate together over kDimmingDuration.
        const double opacity = day.get() == dayLayer ? 1.0 : kDimmedOpacity;
        // Only differing opacities are set, so repeating the call with the same day sets nothing.
        if (day->opacity() != opacity)
            day->setOpacity(opacity);
    }
}

void QZCalendarUnitController::deactivateLayer(QZCalendarDayLayer* dayLayer)
{
    // The argument is ignored: every day returns to full opacity.
    Q_UNUSED(dayLayer);
    platform::ScopedTransaction transaction;
    platform::Transaction::setAnimationDuration(kDimmingDuration);
    for (const QZCalendarDayLayerRef& day : m_dayLayers)
        if (day->opacity() != 1.0)
            day->setOpacity(1.0);
}

void QZCalendarUnitController::flashDayForDate(Date date)
{
    QZCalendarDayLayerRef flashed;
    // Walks in-range days in list order and stops at the first one dated after date, so flashed
    // ends as the last one passed; if the first in-range day is already after date, nothing
    // flashes.
    for (const QZCalendarDayLayerRef& day : m_dayLayers) {
        if (day->dateOutsideUnitRange())
            continue;
        if (day->date() > date)
            break;
        flashed = day;
    }
    if (!flashed)
        return;
    QZWobbleAnimateLayer(flashed, {1, -1, 2, -2, 3, -3, 5, -5, 10, -10}, {}, {}, kFlashStepDuration, kFlashPixelsUp,
                         kFlashPixelsDown, QTransform());
}
