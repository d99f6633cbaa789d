/*
 * Connects a window's map view to its map controller. Geometry and window changes recompute the
 * map's content layout rect minus any covered title bar. A debounced rebuild keeps one tracking
 * area over that rect. Input events pass through, while a main-queue timer turns an undisturbed
 * press into a long press. Every delayed call is queued with the view as owner, so the destructor
 * can cancel them all.
 */
#include "framework/map/QZMapView.h"

#include "framework/controls/QZTitlebarCover.h"
#include "framework/map/QZMap.h"
#include "framework/map/QZMapController.h"
#include "framework/map/QZMapPreferences.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/graphics/Transaction.h"
#include "platform/ui/Event.h"
#include "platform/ui/TrackingArea.h"
#include "platform/ui/Window.h"

namespace {

// Seconds a press must go without any further mouse, scroll or pinch event before it counts as a
// long press.
constexpr double kMapViewLongPressDelay = 1.5;
// A burst of content-rect changes rebuilds the tracking area once, this long after the last.
constexpr double kMapViewTrackingAreaRebuildDelay = 0.25;
constexpr platform::TrackingAreaOptions kMapViewTrackingOptions =
    platform::TrackingMouseEnteredAndExited | platform::TrackingMouseMoved | platform::TrackingCursorUpdate |
    platform::TrackingActiveInKeyWindow;

} // namespace

QZMapView::QZMapView(const QRectF& frame)
    : platform::View(frame), m_preferences(QZMapPreferences::sharedPreferences(false)),
      m_originalContentLayoutRect(QPointF(), frame.size())
{
    // With no shared preferences available, the view works with a private instance that no other
    // map sees.
    if (!m_preferences)
        m_preferences = std::make_shared<QZMapPreferences>();
    m_controller = std::make_shared<QZMapController>(m_preferences, this, nullptr);
    {
        // The hosted layer follows the view from here on through the controller's setFrame.
        platform::ScopedTransaction noActions(true);
        m_controller->rootLayer()->setFrame(QRectF(QPointF(), frame.size()));
    }
    setLayer(m_controller->rootLayerRef());
    setWantsLayer(true);
}

QZMapView::~QZMapView()
{
    // Pending long presses and all other calls queued for this view are cancelled first, so none
    // can fire on a half-destroyed view. The controller's back pointer is cleared before this
    // reference is dropped, because the shared controller may be held elsewhere.
    cancelLongPressTimer();
    platform::MainQueue::cancelAll(this);
    stopObservingWindow();
    if (m_trackingArea)
        removeTrackingArea(m_trackingArea.get());
    m_trackingArea.reset();
    m_controller->setOwnerView(nullptr);
    m_controller.reset();
}

// Pass-through -----------------------------------------------------------------------------------

bool QZMapView::editing() const { return m_controller->editing(); }
void QZMapView::setEditing(bool editing) { m_controller->setEditing(editing); }
QZMapButtonDelegate* QZMapView::buttonDelegate() const { return m_controller->buttonDelegate(); }
void QZMapView::setButtonDelegate(QZMapButtonDelegate* delegate) { m_controller->setButtonDelegate(delegate); }

void QZMapView::awakeFromNib()
{
    platform::View::awakeFromNib();
    m_controller->startup();
}

// Geometry and the content layout rect ------------------------------------------------------------

void QZMapView::setFrameSize(QSizeF size)
{
    // The size is compared before the base call changes the frame. An unchanged size returns
    // without touching the controller; otherwise the controller frame and the content layout rect
    // are both reset to the whole view.
    const bool changed = size != frame().size();
    platform::View::setFrameSize(size);
    if (!changed)
        return;
    const QRectF whole(QPointF(), frame().size());
    m_controller->setFrame(whole);
    setContentLayoutRect(whole, false);
}

void QZMapView::setFrameOrigin(QPointF origin)
{
    const bool changed = origin != frame().topLeft();
    platform::View::setFrameOrigin(origin);
    // A move changes how much of the view the title bar covers.
    if (changed)
        setContentLayoutRect(QRectF(QPointF(), frame().size()), true);
}

void QZMapView::setContentLayoutRect(const QRectF& rect, bool forceUpdate)
{
    // Written as negations so NaN sizes are rejected too. A zero-sized rect is ignored and the
    // previous layout stays.
    if (!(rect.width() > 0.0) || !(rect.height() > 0.0))
        return;
    if (!forceUpdate && rect == m_originalContentLayoutRect)
        return;
    // The unadjusted rect is kept so that later forced calls can recompute the covered height from
    // it. Example: 800x600 with 28 points covered gives the map 800x572, and the height never goes
    // below zero.
    m_originalContentLayoutRect = rect;
    QRectF adjusted = rect;
    const double covered = coveredTitlebarHeight(*this);
    if (covered > 0.0)
        adjusted.setHeight(std::max(0.0, adjusted.height() - covered));
    m_controller->map().setContentLayoutRect(adjusted);

    // Each call bumps the generation and schedules a rebuild, and only a callback whose generation
    // is still current rebuilds. Calls at 0, 0.1 and 0.2 s make generations 1 to 3; the callbacks
    // at 0.25 and 0.35 s see 3 and skip, and the one at 0.45 s rebuilds.
    const quint64 generation = ++m_delayedUpdateTrackingAreasCounter;
    platform::MainQueue::after(
        kMapViewTrackingAreaRebuildDelay, [this, generation] { delayedUpdateTrackingAreas(generation); }, this);
}

void QZMapView::viewWillAppearInSplitArea(QZMultiSplitLayoutArea*)
{
    setContentLayoutRect(m_originalContentLayoutRect, true);
}

void QZMapView::viewWillMoveToWindow(platform::Window* newWindow)
{
    // The old window's observer is removed before the base call, and with no new window nothing is
    // observed. Otherwise each content-layout change of the new window reapplies the stored rect
    // with force.
    stopObservingWindow();
    platform::View::viewWillMoveToWindow(newWindow);
    if (!newWindow)
        return;
    m_observedLayoutWindow = newWindow;
    platform::NotificationCenter::defaultCenter().addObserver(
        this, platform::WindowContentLayoutRectDidChangeNotification, newWindow,
        [this](const platform::Notification&) { setContentLayoutRect(m_originalContentLayoutRect, true); });
}

void QZMapView::viewDidMoveToWindow()
{
    platform::View::viewDidMoveToWindow();
    if (window())
        setContentLayoutRect(m_originalContentLayoutRect, true);
}

void QZMapView::stopObservingWindow()
{
    if (!m_observedLayoutWindow)
        return;
    platform::NotificationCenter::defaultCenter().removeObserver(
        this, platform::WindowContentLayoutRectDidChangeNotification, m_observedLayoutWindow);
    m_observedLayoutWindow = nullptr;
}

// Tracking area ---------------------------------------------------------------------------------------

void QZMapView::delayedUpdateTrackingAreas(quint64 generation)
{
    if (generation == m_delayedUpdateTrackingAreasCounter)
        updateTrackingAreas();
}

void QZMapView::updateTrackingAreas()
{
    // The previous area is replaced by one over the map's adjusted content layout rect, so enter,
    // exit, move and cursor events come only from the part the map lays out in.
    platform::View::updateTrackingAreas();
    if (m_trackingArea)
        removeTrackingArea(m_trackingArea.get());
    m_trackingArea =
        platform::TrackingArea::make(m_controller->map().contentLayoutRect(), kMapViewTrackingOptions, this);
    addTrackingArea(m_trackingArea);
}

// Responder ------------------------------------------------------------------------------------------

bool QZMapView::becomeFirstResponder()
{
    m_controller->setIsFirstResponder(true);
    return true;
}

bool QZMapView::resignFirstResponder()
{
    m_controller->setIsFirstResponder(false);
    return true;
}

platform::View* QZMapView::hitTest(QPointF point)
{
    // Incoming points are in the superview's coordinates, or used as they are without a superview.
    // Points outside the content layout rect return null, so the view is not hit.
    const QPointF local = superview() ? convertPointFromView(point, superview()) : point;
    if (!m_controller->map().contentLayoutRect().contains(local))
        return nullptr;
    return platform::View::hitTest(point);
}

// Events -----------------------------------------------------------------------------------------------

void QZMapView::mouseDown(const platform::Event& event)
{
    // Any earlier timer is cancelled first, so each press starts a fresh 1.5 s wait. Every handler
    // below except the key and modifier handlers cancels it.
    cancelLongPressTimer();
    m_controller->mouseDown(event);
    startLongPressTimer();
}

void QZMapView::mouseUp(const platform::Event& event)
{
    cancelLongPressTimer();
    m_controller->mouseUp(event);
}

void QZMapView::mouseMoved(const platform::Event& event)
{
    cancelLongPressTimer();
    m_controller->mouseMoved(event);
}

void QZMapView::mouseEntered(const platform::Event& event)
{
    cancelLongPressTimer();
    m_controller->mouseEntered(event);
}

void QZMapView::mouseExited(const platform::Event& event)
{
    cancelLongPressTimer();
    m_controller->mouseExited(&event);
}

void QZMapView::mouseDragged(const platform::Event& event)
{
    cancelLongPressTimer();
    m_controller->mouseDragged(event);
}

void QZMapView::scrollWheel(const platform::Event& event)
{
    cancelLongPressTimer();
    m_controller->scrollWheel(event);
}

void QZMapView::magnify(const platform::Event& event)
{
    cancelLongPressTimer();
    switch (event.phase()) {
    case platform::EventPhaseBegan: m_controller->beginGestureWithEvent(event); break;
    case platform::EventPhaseEnded:
    case platform::EventPhaseCancelled: m_controller->endGestureWithEvent(event); break;
    default: m_controller->magnifyWithEvent(event); break;
    }
}

void QZMapView::keyDown(const platform::Event& event)
{
    if (!m_controller->keyDown(event))
        platform::View::keyDown(event);
}

void QZMapView::flagsChanged(const platform::Event& event) { m_controller->flagsChanged(event); }

// Long press ----------------------------------------------------------------------------------------

void QZMapView::startLongPressTimer()
{
    m_longPressStart = platform::Date::now();
    m_longPressCall = platform::MainQueue::after(kMapViewLongPressDelay, [this] { longPressTimerExpired(); }, this);
}

void QZMapView::cancelLongPressTimer()
{
    m_longPressCall.cancel();
    m_longPressCall = {};
}

void QZMapView::longPressTimerExpired()
{
    // Cleared first so isLongPressPending reads false while the press is handled. The log shows
    // the real delay, about 1500ms for the 1.5 s timer.
    m_longPressCall = {};
    const double elapsed = platform::Date::now().timeIntervalSinceReferenceDate() -
                           m_longPressStart.timeIntervalSinceReferenceDate();
    platform::logLine(QString::asprintf("Long Press Timer: %.0fms", elapsed * 1000.0));
    m_controller->mouseExited(nullptr);
    platform::Window* w = window();
    if (!w)
        return;
    // The current mouse location in window coordinates is converted to view coordinates. A view
    // without a window gets only the mouse-exited call.
    m_controller->respondToLongPressAtPoint(convertPointFromView(w->mouseLocationOutsideOfEventStream(), nullptr));
}
