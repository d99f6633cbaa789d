/*
 * The root view of the dashboard page turns Escape into a close request and reports size changes.
 * Key presses go through interpretKeyEvents; the action table maps cancelOperation: to a call of
 * the delegate's dashboardViewControllerRequestsClosing with the owning view controller. On
 * entering a window it makes itself first responder so keys reach it.
 */
#include "src/windows/DashboardHostView.h"

#include "platform/ui/Action.h"
#include "platform/ui/Window.h"
#include "src/windows/DashboardViewControllerDelegate.h"

using namespace platform;

const ActionTable& DashboardHostView::staticActionTable()
{
    static const ActionTable table = ActionTableBuilder<DashboardHostView>(&View::staticActionTable())
                                         .action(QStringLiteral("cancelOperation:"), &DashboardHostView::cancelOperation)
                                         .build();
    return table;
}

DashboardHostView::DashboardHostView(DashboardViewController* owner, DashboardViewControllerDelegate* delegate,
                                     const QRectF& frame)
    : View(frame), m_owner(owner), m_delegate(delegate)
{
}

void DashboardHostView::keyDown(const Event& event)
{
    interpretKeyEvents({event});
}

void DashboardHostView::cancelOperation(const ActionArgument&)
{
    if (DashboardViewControllerDelegate* delegate = m_delegate.get())
        delegate->dashboardViewControllerRequestsClosing(m_owner);
}

void DashboardHostView::setFrameSize(QSizeF size)
{
    const QSizeF old = frame().size();
    View::setFrameSize(size);
    // The callback runs only when it is set and the size really changed.
    if (frame().size() != old && m_frameChanged)
        m_frameChanged();
}

void DashboardHostView::viewDidMoveToWindow()
{
    View::viewDidMoveToWindow();
    makeFirstResponderOfWindow();
}

void DashboardHostView::makeFirstResponderOfWindow()
{
    if (platform::Window* host = window())
        host->makeFirstResponder(this);
}
