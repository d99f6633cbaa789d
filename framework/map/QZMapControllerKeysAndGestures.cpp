/*
 * Handles the map controller's scroll wheel, keys, modifier changes and pinch gestures, and
 * manages its performance modes. Precise scrolling pans in batches, or zooms when Shift and
 * Control are held; a wheel without precise deltas zooms one step. Keys pan by fractions of the
 * content, and Home, Command +/- and Escape are handled too. A pinch either zooms continuously
 * from begin to end in performance mode 2, or zooms one step each time the summed magnification
 * passes a threshold. The mode is stored in preferences; prepareForPerformanceMode changes the
 * track point density and notifies the tracks before storing it, so they see both the old and the
 * new mode.
 */
#include "framework/map/QZMapController.h"

#include "framework/common/GeometryFunctions.h"
#include "framework/map/QZMap.h"
#include "framework/map/QZMapLog.h"
#include "framework/map/QZMapPreferences.h"
#include "framework/map/QZMapTrackController.h"
#include "platform/ui/Event.h"

#include <cmath>

// Scroll wheel.

void QZMapController::scrollWheel(const platform::Event& event)
{
    double dx = 0.0, dy = 0.0;
    if (QZPreciseScrollingDeltas(&event, &dx, &dy)) {
        const platform::EventModifierFlags zoomKeys = platform::ShiftKeyMask | platform::ControlKeyMask;
        // Example: dy 50 at zoom 10 asks instantlyZoomToLevel for 10.5.
        if ((event.modifierFlags() & zoomKeys) == zoomKeys && dy != 0.0) {
            instantlyZoomToLevel(m_map->zoom() + dy / 100.0, event);
            return;
        }
        if (!std::isfinite(dx) || !std::isfinite(dy))
            return;
        // Each map sums its own events, so two maps never pan by each other's deltas.
        m_scrollAccumulatedX = qint64(std::trunc(double(m_scrollAccumulatedX) + dx));
        m_scrollAccumulatedY = qint64(std::trunc(double(m_scrollAccumulatedY) + dy));
        // The map pans only once every kScrollEventsPerPan events, by the summed amount, after
        // which the counter and the sums start again from 0.
        if (++m_scrollStepCounter < kScrollEventsPerPan)
            return;
        m_map->offsetByPixel(-double(m_scrollAccumulatedX), -double(m_scrollAccumulatedY));
        m_scrollStepCounter = 0;
        m_scrollAccumulatedX = 0;
        m_scrollAccumulatedY = 0;
        return;
    }
    int direction = 0;
    // scrollingDeltaY takes precedence and deltaY is only a fallback; when both are 0 the event is
    // logged and ignored.
    if (event.scrollingDeltaY() < 0)
        direction = -1;
    else if (event.scrollingDeltaY() > 0)
        direction = 1;
    else if (event.deltaY() < 0)
        direction = -1;
    else if (event.deltaY() > 0)
        direction = 1;
    if (direction == 0) {
        QZMapLog::line(QStringLiteral("-scrollWheel: no direction"));
        return;
    }
    animatedZoomWithDirection(direction, event);
}

// Keys.

bool QZMapController::keyDown(const platform::Event& event)
{
    // A track holding a press sees keys first and can consume them.
    if (m_clickedTrackController && m_clickedTrackController->keyDown(event))
        return true;
    const QString characters = event.charactersIgnoringModifiers();
    const platform::EventModifierFlags flags = event.modifierFlags();
    if (characters.size() == 1) {
        const char16_t key = characters.at(0).unicode();
        const QSizeF content = m_map->contentLayoutRect().size();
        const bool option = flags & platform::OptionKeyMask;
        const bool shift = flags & platform::ShiftKeyMask;
        double stepWidth = 1.0, stepHeight = 1.0;
        // The step is 10% of the content with no modifiers, 90% with Option (which wins over
        // Shift) and 1 pixel with Shift alone. For example, 800×600 content gives steps of 80/60,
        // or 720/540 with Option.
        if (option || !shift) {
            const double factor = option ? 0.9 : 0.1;
            stepWidth = std::trunc(content.width() * factor);
            stepHeight = std::trunc(content.height() * factor);
        }
        double panX = 0.0, panY = 0.0;
        bool handled = true;
        switch (key) {
        case platform::FunctionKey::UpArrow: panY = -stepHeight; break;
        case platform::FunctionKey::DownArrow: panY = stepHeight; break;
        case platform::FunctionKey::LeftArrow: panX = -stepWidth; break;
        case platform::FunctionKey::RightArrow: panX = stepWidth; break;
        case platform::FunctionKey::Home: handled = zoomAllWithOption(ZoomAllAnimated, nullptr); break;
        default: handled = false; break;
        }
        // Arrow keys count as handled even when canZoom is false and no pan happens.
        if ((panX != 0.0 || panY != 0.0) && canZoom())
            m_map->offsetByPixel(panX, panY, true);
        if (handled)
            return true;
    }
    // A single-character "+" or "-" falls through from the switch as unhandled and is treated here
    // only when Command is held.
    if (flags & platform::CommandKeyMask) {
        if (characters == QLatin1String("+")) {
            zoomIn();
            return true;
        }
        if (characters == QLatin1String("-")) {
            zoomOut();
            return true;
        }
    }
    // Escape clears coordinate selections while editing and track selections otherwise; the result
    // of that call decides whether the key was handled.
    if (characters == QString(QChar(platform::KeyCharacter::Escape)))
        return m_editing ? removeAllTrackControllerCoordinateSelections() : removeAllTrackControllerSelections();
    return false;
}

bool QZMapController::flagsChanged(const platform::Event& event)
{
    // A track holding a press gets modifier changes exclusively; otherwise every track is told and
    // any one of them can take the change.
    if (m_clickedTrackController)
        return m_clickedTrackController->flagsChanged(event);
    bool taken = false;
    for (const auto& trackController : m_trackControllers)
        if (trackController->flagsChanged(event))
            taken = true;
    return taken;
}

// Pinch.

void QZMapController::beginGestureWithEvent(const platform::Event&)
{
    // Stepped zooming restarts from a sum of 0; continuous zooming records the base zoom and
    // enters mode 2.
    m_magnification = 0.0;
    if (!preferences()->continousZoom())
        return;
    m_magnification = 1.0;
    m_magnificationBaseZoom = m_map->zoom();
    m_magnificationTimestamp = 0.0;
    prepareForPerformanceMode(2);
}

void QZMapController::magnifyWithEvent(const platform::Event& event)
{
    if (preferences()->continousZoom()) {
        processMagnificationEvent(event);
        return;
    }
    const double change = event.magnification();
    if (!std::isfinite(change))
        return;
    // The changes of one gesture add up, a short turn back included, until they reach a level.
    m_magnification += change;
    // Example: changes of +0.3 and -0.1 sum to 0.2. One step goes each time the magnitude of the
    // sum exceeds kPinchThreshold, in the sign of the sum, and the sum then restarts at 0.
    if (std::abs(m_magnification) > kPinchThreshold) {
        animatedZoomWithDirection(m_magnification < 0 ? -1 : 1, event);
        m_magnification = 0.0;
    }
}

void QZMapController::processMagnificationEvent(const platform::Event& event)
{
    const double change = event.magnification();
    // The change is added directly to the current zoom, so 0.05 at zoom 12 gives 12.05; non-finite
    // changes are dropped.
    if (std::isfinite(change))
        instantlyZoomToLevel(m_map->zoom() + change, event);
}

void QZMapController::endGestureWithEvent(const platform::Event&)
{
    // Only continuous zooming entered a performance mode at begin, so only it returns to mode 0
    // here.
    if (preferences()->continousZoom())
        returnToNormalPerformanceModeAndUpdatePlaces(true);
}

// Performance mode.

bool QZMapController::inPerformanceMode() const
{
    // Drags use mode 1 and continuous pinches mode 2; any nonzero mode counts.
    return preferences()->performanceMode() != 0;
}

void QZMapController::prepareForPerformanceMode(int mode)
{
    const int current = preferences()->performanceMode();
    // The order matters: notifyTrackControllers reads the old mode from preferences, so it must
    // run before setPerformanceMode; reversed, every track would see equal from and to modes.
    if (mode == current)
        return;
    switchTrackPointDensityToPerformanceMode(mode);
    notifyTrackControllersOfPerformanceModeSwitchTo(mode);
    preferences()->setPerformanceMode(mode);
}

void QZMapController::switchTrackPointDensityToPerformanceMode(int mode)
{
    const QZMapPreferences& prefs = *preferences();
    // Modes 1 and 2 use the high-performance maximum, and any other value, 0 included, uses the
    // normal one; the preference is written only when it changes.
    const double density = (mode == 1 || mode == 2) ? prefs.maximumTrackPointDensityInHighPerformanceMode()
                                                    : prefs.maximumTrackPointDensity();
    if (density != prefs.effectiveTrackPointDensity())
        preferences()->setEffectiveTrackPointDensity(density);
}

void QZMapController::notifyTrackControllersOfPerformanceModeSwitchTo(int mode)
{
    const int from = preferences()->performanceMode();
    for (const auto& trackController : m_trackControllers)
        trackController->willSwitchToPerformanceMode(mode, from);
}

void QZMapController::returnToNormalPerformanceModeAndUpdatePlaces(bool updatePlaces)
{
    prepareForPerformanceMode(0);
    if (updatePlaces)
        revealOrUpdatePlaces();
}
