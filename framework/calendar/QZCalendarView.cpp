/*
 * Hosts a calendar controller in a platform view: the constructor creates the preferences and the
 * controller, and adopts the controller's root layer as the view's layer. Every binding, event and
 * responder change is then passed on to the controller. The view also keeps the controller's top
 * border in step with the window's content layout rectangle. It recomputes that border on frame
 * size changes, on entering a window or split area, and on each layout rectangle notification of
 * its window.
 */
#include "framework/calendar/QZCalendarView.h"

#include "platform/core/NotificationCenter.h"
#include "platform/ui/Event.h"
#include "platform/ui/TrackingArea.h"
#include "platform/ui/Window.h"

#include <algorithm>

// m_preferences is declared before m_controller, so it is already set when the controller is made
// with it; reordering the members would pass an uninitialized member.
QZCalendarView::QZCalendarView(const QRectF& frame)
    : platform::View(frame)
    , m_preferences(QZCalendarPreferences::make())
    , m_controller(std::make_unique<QZCalendarController>(m_preferences, nullptr, this))
{
    setLayer(m_controller->rootLayer());
    setWantsLayer(true);
    // A zero-sized frame is not passed on; setFrameSize hands the controller its frame once a real
    // size arrives.
    if (frame.width() > 0 && frame.height() > 0)
        m_controller->setFrame(QRectF(QPointF(0, 0), frame.size()));
}

QZCalendarView::~QZCalendarView()
{
    // The observer's block captures this, so it must be removed before the view goes; the
    // controller is then unhooked from this view before it is destroyed.
    if (m_observedLayoutWindow)
        platform::NotificationCenter::defaultCenter().removeObserver(this, platform::WindowContentLayoutRectDidChangeNotification,
                                                                     m_observedLayoutWindow);
    if (m_trackingArea)
        removeTrackingArea(m_trackingArea.get());
    m_controller->setContainerView(nullptr);
    m_controller.reset();
}

void QZCalendarView::bind(const QString& binding, const platform::ObjectRef& object, const QString& keyPath,
                          const QVariantMap& options)
{
    m_controller->bind(binding, object, keyPath, options);
}

// Top border under an overlapping title bar -----------------------------------------------------

void QZCalendarView::makeContentLayoutRectAdjustments(bool layoutFollows)
{
    // The border is how far the view's far y edge in window coordinates passes the layout
    // rectangle's far y edge. It is zero without a window or when the layout rectangle equals the
    // content view's rectangle. Example: a view ending at 600 and a layout ending at 578 give 22;
    // a view ending inside the layout gives 0 through the max.
    double border = 0;
    if (platform::Window* w = window()) {
        const QRectF layout = w->contentLayoutRect();
        platform::View* content = w->contentView();
        const QRectF contentRect = content ? content->convertRectToView(content->bounds(), nullptr) : QRectF();
        if (layout != contentRect) {
            const QRectF mine = convertRectToView(bounds(), nullptr);
            border = std::max(0.0, (mine.y() + mine.height()) - (layout.y() + layout.height()));
        }
    }
    m_controller->setTopBorder(border, layoutFollows);
}

// Events ----------------------------------------------------------------------------------------

void QZCalendarView::mouseDown(const platform::Event& event) { m_controller->mouseDown(event); }
void QZCalendarView::mouseUp(const platform::Event& event) { m_controller->mouseUp(event); }
void QZCalendarView::mouseMoved(const platform::Event& event) { m_controller->mouseMoved(event); }
void QZCalendarView::mouseEntered(const platform::Event& event) { m_controller->mouseEntered(event); }
void QZCalendarView::mouseExited(const platform::Event& event) { m_controller->mouseExited(event); }
void QZCalendarView::mouseDragged(const platform::Event& event) { m_controller->mouseDragged(event); }
void QZCalendarView::scrollWheel(const platform::Event& event) { m_controller->scrollWheel(event); }

void QZCalendarView::keyDown(const platform::Event& event)
{
    // The controller gets the key first; only keys it leaves go to tab navigation or the base
    // class.
    if (m_controller->keyDown(event))
        return;
    switch (event.tabDirection()) {
    case platform::Event::TabDirection::Forward: insertTab(); break;
    case platform::Event::TabDirection::Backward: insertBacktab(); break;
    case platform::Event::TabDirection::None: platform::View::keyDown(event); break;
    }
}

void QZCalendarView::insertTab()
{
    if (window())
        window()->selectNextKeyView();
}

void QZCalendarView::insertBacktab()
{
    if (window())
        window()->selectPreviousKeyView();
}

bool QZCalendarView::becomeFirstResponder()
{
    m_controller->setIsFirstResponder(true);
    // Focus is always accepted and given up; the controller only records the state.
    return true;
}

bool QZCalendarView::resignFirstResponder()
{
    m_controller->setIsFirstResponder(false);
    return true;
}

bool QZCalendarView::isOpaque() const { return !m_preferences->transparentBackground(); }

void QZCalendarView::updateTrackingAreas()
{
    // The old area is removed first so areas do not pile up; the new one covers the current
    // bounds.
    if (m_trackingArea)
        removeTrackingArea(m_trackingArea.get());
    m_trackingArea = platform::TrackingArea::make(bounds(),
                                                  platform::TrackingMouseEnteredAndExited | platform::TrackingMouseMoved
                                                      | platform::TrackingCursorUpdate | platform::TrackingActiveInKeyWindow,
                                                  this);
    addTrackingArea(m_trackingArea);
    platform::View::updateTrackingAreas();
}

// Geometry and the window -------------------------------------------------------------------------

void QZCalendarView::setFrameSize(QSizeF size)
{
    // Compared before the base call, which makes frame().size() equal size; an unchanged size does
    // nothing more.
    const bool changed = size != frame().size();
    platform::View::setFrameSize(size);
    if (!changed)
        return;
    // layoutFollows is true because setFrame follows at once; the frame goes over at the local
    // origin.
    makeContentLayoutRectAdjustments(true);
    m_controller->setFrame(QRectF(QPointF(0, 0), size));
}

void QZCalendarView::viewWillAppearInSplitArea(QZMultiSplitLayoutArea*) { makeContentLayoutRectAdjustments(false); }

void QZCalendarView::viewWillMoveToWindow(platform::Window* newWindow)
{
    auto& center = platform::NotificationCenter::defaultCenter();
    // Any earlier window's observer is dropped first; a null newWindow leaves the view observing
    // nothing.
    if (m_observedLayoutWindow)
        center.removeObserver(this, platform::WindowContentLayoutRectDidChangeNotification, m_observedLayoutWindow);
    m_observedLayoutWindow = nullptr;
    platform::View::viewWillMoveToWindow(newWindow);
    if (newWindow) {
        m_observedLayoutWindow = newWindow;
        center.addObserver(this, platform::WindowContentLayoutRectDidChangeNotification, newWindow,
                           [this](const platform::Notification&) { makeContentLayoutRectAdjustments(false); });
    }
}

void QZCalendarView::viewDidMoveToWindow()
{
    platform::View::viewDidMoveToWindow();
    // Recomputed once the view is in its new window, with no layout announced.
    if (window())
        makeContentLayoutRectAdjustments(false);
}
