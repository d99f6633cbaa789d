#pragma once

#include "platform/ui/Action.h"
#include "platform/ui/View.h"
#include "platform/ui/Weak.h"
#include "src/windows/DashboardViewControllerDelegate.h"

#include <functional>

class DashboardViewController;


// The root view of the dashboard page: takes the keyboard as soon as it is in a window, so
// that Escape reaches it, and turns Escape into a close request to the page's delegate.
// Tells a resize handler when its frame changes, which is what lays the page out.
class DashboardHostView : public platform::View {
    PLATFORM_ACTION_TABLE
public:
    DashboardHostView(DashboardViewController* owner, DashboardViewControllerDelegate* delegate,
                      const QRectF& frame = QRectF());

    DashboardViewController* owner() const { return m_owner; }
    DashboardViewControllerDelegate* delegate() const { return m_delegate.get(); }
    void setFrameChangeHandler(std::function<void()> handler) { m_frameChanged = std::move(handler); }

    bool acceptsFirstResponder() const override { return true; }
    bool becomeFirstResponder() override { return true; }
    bool resignFirstResponder() override { return true; }
    void keyDown(const platform::Event& event) override;
    void cancelOperation(const platform::ActionArgument& sender = nullptr);
    void setFrameSize(QSizeF size) override;
    void viewDidMoveToWindow() override;
    void makeFirstResponderOfWindow();

private:
    DashboardViewController* m_owner = nullptr;
    platform::WeakPtr<DashboardViewControllerDelegate> m_delegate;
    std::function<void()> m_frameChanged;
};
