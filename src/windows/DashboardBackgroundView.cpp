/*
 * Implements the overlay backdrop. It is a within-window visual effect view that sizes its content
 * controller's view to fill it, minus the strip under the title bar, and recomputes this on
 * resize, on a window change and when the window's content layout rectangle changes. Mouse
 * handlers either start a window drag or do nothing, and an empty menu stands in for context
 * menus. Tracking areas are rebuilt over the bounds, so an open-hand cursor shows when dragging is
 * enabled.
 */
#include "src/windows/DashboardBackgroundView.h"

#include "platform/ui/Cursor.h"
#include "platform/ui/Menu.h"
#include "platform/ui/TrackingArea.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <algorithm>

using namespace platform;

DashboardBackgroundView::DashboardBackgroundView(const QRectF& frame, Material material, bool dragsWindow)
    : VisualEffectView(frame), m_dragsWindow(dragsWindow), m_emptyMenu(Menu::make(QString()))
{
    setBlendingMode(BlendingMode::WithinWindow);
    setState(State::Active);
    setMaterial(material);
}

DashboardBackgroundView::~DashboardBackgroundView() = default;

// Example: content bounds at y 0 with height 600 and a layout rectangle at y 0 with height 572
// give an inset of 28. Equal rectangles give 0, and a negative difference is clamped to 0.
double DashboardBackgroundView::topInset(const QRectF& contentLayoutRect, const QRectF& contentBounds)
{
    if (contentLayoutRect == contentBounds)
        return 0.0;
    // Window coordinates run y up: the top edges are the rectangles' maximum y.
    return std::max(0.0, (contentBounds.y() + contentBounds.height()) - (contentLayoutRect.y() + contentLayoutRect.height()));
}

void DashboardBackgroundView::setupDashboardViewFrame()
{
    Window* window = this->window();
    View* contentView = window ? window->contentView() : nullptr;
    if (!contentView || !m_contentViewController)
        return;
    // The content view's bounds are converted to window coordinates, the same space as
    // contentLayoutRect, before the two are compared.
    const double inset = topInset(window->contentLayoutRect(), contentView->convertRectToView(contentView->bounds(), nullptr));
    const QRectF b = bounds();
    // In y-up coordinates, cutting the inset from the height takes it off the top. Bounds 600 tall
    // with an inset of 28 give a 572-point content view at y 0.
    m_contentViewController->view()->setFrame(QRectF(b.x(), b.y(), b.width(), std::max(0.0, b.height() - inset)));
}

void DashboardBackgroundView::setFrameSize(QSizeF size)
{
    VisualEffectView::setFrameSize(size);
    setupDashboardViewFrame();
}

void DashboardBackgroundView::viewWillMoveToWindow(Window* window)
{
    VisualEffectView::viewWillMoveToWindow(window);
    // The previous window's observation is dropped first, so only the current window is watched,
    // and none at all once the view leaves its window.
    m_contentLayoutRectObservation.reset();
    if (!window)
        return;
    // The lambda captures this; the view owns the observation and resets it on every window
    // change.
    m_contentLayoutRectObservation = NotificationCenter::defaultCenter().observe(
        WindowContentLayoutRectDidChangeNotification, window, [this](const Notification&) { setupDashboardViewFrame(); });
}

void DashboardBackgroundView::viewDidMoveToWindow()
{
    VisualEffectView::viewDidMoveToWindow();
    setupDashboardViewFrame();
}

void DashboardBackgroundView::mouseDown(const Event& event)
{
    if (!m_dragsWindow)
        return; // swallowed: the views underneath never see it
    // The drag is handed to the window, which moves itself for as long as the mouse is held.
    if (Window* window = this->window())
        window->performWindowDragWithEvent(event);
}

void DashboardBackgroundView::cursorUpdate(const Event&)
{
    if (m_dragsWindow)
        Cursor::openHand().set();
}

Menu* DashboardBackgroundView::menuForEvent(const Event&)
{
    // An empty menu ends the search for one, so the views underneath show none either.
    return m_emptyMenu.get();
}

void DashboardBackgroundView::updateTrackingAreas()
{
    // Removes every existing area before adding a fresh one, so repeated calls never pile areas
    // up.
    while (!trackingAreas().empty())
        removeTrackingArea(trackingAreas().back().get());
    // With empty bounds no tracking area is added.
    if (bounds() == QRectF())
        return;
    TrackingAreaOptions options =
        TrackingInVisibleRect | TrackingActiveInActiveApp | TrackingMouseMoved | TrackingMouseEnteredAndExited;
    if (m_dragsWindow)
        options |= TrackingCursorUpdate;
    addTrackingArea(TrackingArea::make(bounds(), options, this));
}
