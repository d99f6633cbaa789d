/*
 * Builds the controller at construction and passes resizes, tracking-area updates, key-window
 * changes and mouse events on to it.
 */
#include "framework/controls/QZValueRangesView.h"

#include "platform/ui/Window.h"

using namespace platform;

const ActionTable& QZValueRangesView::staticActionTable()
{
    // Built once and chained to View's table, so only the two tab selectors are added here.
    static const ActionTable table = ActionTableBuilder<QZValueRangesView>(&View::staticActionTable())
                                         .action(QStringLiteral("insertTab:"), &QZValueRangesView::insertTab)
                                         .action(QStringLiteral("insertBacktab:"), &QZValueRangesView::insertBacktab)
                                         .build();
    return table;
}

QZValueRangesView::QZValueRangesView(const QRectF& frame, const ControllerFactory& controllerFactory) : View(frame)
{
    // An empty factory gives the default controller with no container layer, so its initialize
    // creates one.
    m_controller = controllerFactory ? controllerFactory(this)
                                     : std::make_unique<QZValueRangesViewController>(this, nullptr);
    m_controller->initialize();
    // The layer is set before layer backing is turned on, so the view hosts it.
    setLayer(m_controller->containerLayer());
    setWantsLayer(true);
    m_controller->setFrame(frame);
}

QZValueRangesView::~QZValueRangesView()
{
    // The observations are dropped first: their callbacks call into the controller, which is
    // destroyed below.
    m_becomeKeyObservation.reset();
    m_resignKeyObservation.reset();
    m_controller->removeTrackingAreas();
    m_controller.reset();
}

void QZValueRangesView::setFrameSize(QSizeF size)
{
    View::setFrameSize(size);
    // Passes frame() after the base class has applied the new size; the controller recomputes its
    // layout from the view's bounds.
    m_controller->setFrame(frame());
}

void QZValueRangesView::updateTrackingAreas()
{
    // The controller's areas are refreshed before the base class handles its own.
    m_controller->updateTrackingAreas();
    View::updateTrackingAreas();
}

void QZValueRangesView::viewDidMoveToWindow()
{
    View::viewDidMoveToWindow();
    // The old window's observations end here, so moving to another window, or out of any window,
    // leaves none behind.
    m_becomeKeyObservation.reset();
    m_resignKeyObservation.reset();
    Window* owner = window();
    if (!owner)
        return;
    NotificationCenter& center = NotificationCenter::defaultCenter();
    m_becomeKeyObservation = center.observe(WindowDidBecomeKeyNotification, owner,
                                            [this](const Notification&) { m_controller->windowDidBecomeKey(true); });
    m_resignKeyObservation = center.observe(WindowDidResignKeyNotification, owner,
                                            [this](const Notification&) { m_controller->windowDidBecomeKey(false); });
}

void QZValueRangesView::mouseDown(const Event& event)
{
    // With ignoreMouseEvents on, the event goes to View's own handling and the controller never
    // sees it; the same holds for the four methods below.
    m_ignoreMouseEvents ? View::mouseDown(event) : m_controller->mouseDown(event);
}

void QZValueRangesView::mouseUp(const Event& event)
{
    m_ignoreMouseEvents ? View::mouseUp(event) : m_controller->mouseUp(event);
}

void QZValueRangesView::mouseMoved(const Event& event)
{
    m_ignoreMouseEvents ? View::mouseMoved(event) : m_controller->mouseMoved(event);
}

void QZValueRangesView::mouseDragged(const Event& event)
{
    m_ignoreMouseEvents ? View::mouseDragged(event) : m_controller->mouseDragged(event);
}

void QZValueRangesView::mouseExited(const Event& event)
{
    m_ignoreMouseEvents ? View::mouseExited(event) : m_controller->mouseExited(event);
}
