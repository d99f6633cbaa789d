#pragma once

#include "src/windows/DashboardControllerDelegate.h"
#include "src/windows/DashboardBackgroundView.h"

#include "platform/ui/Weak.h"

#include <QPointer>
#include <memory>

namespace platform {
class View;
class ViewController;
} // namespace platform

// An overlay that slides down over the whole content of the main window on a translucent
// backdrop and slides up again when closed: the dashboard and the achievements celebration.
// Subclasses choose the content, the material and whether the backdrop drags the window,
// and hook into the four steps of a slide. The content stays on the backdrop after the
// slide-out, so the same controller can slide in again.
class DashboardBaseController : public virtual platform::Weakable {
public:
    static constexpr double kSlideDuration = 0.55;
    static constexpr double kFadeInDuration = 1.0;

    DashboardBaseController(std::shared_ptr<platform::ViewController> viewController, platform::View* parentView,
                            platform::VisualEffectView::Material material, bool dragsWindow);
    virtual ~DashboardBaseController();
    DashboardBaseController(const DashboardBaseController&) = delete;
    DashboardBaseController& operator=(const DashboardBaseController&) = delete;

    platform::View* parentView() const { return m_parentView; }
    platform::ViewController* contentViewController() const { return m_contentViewController.get(); }
    DashboardBackgroundView* backgroundView() const { return m_backgroundView; }
    DashboardControllerDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(DashboardControllerDelegate* delegate) { m_delegate = delegate; }

    // Always animated, whatever the flag says: the slide is what shows where the overlay went.
    void orderInDashboard(bool animated);
    // A second request while the overlay slides out is ignored.
    void orderOutDashboard();
    bool isOrderingOut() const { return m_orderingOut; }

    // Hooks, in the order a slide-in and a slide-out call them.
    virtual void willOrderIn() {}
    virtual void didFinishOrderIn() {}
    virtual void willOrderOut() {}
    virtual void didFinishOrderOut() {}
    // Whether the main window hides its toolbar while the overlay is shown.
    virtual bool shouldHideToolbar() const { return false; }
    // Whether the backdrop also fades in (over 1.0 s) while it slides down.
    virtual bool wantsFadeInAnimation() const { return false; }

protected:
    // For subclasses whose content needs the finished controller (as its delegate).
    void setContentViewController(std::shared_ptr<platform::ViewController> viewController);

private:
    std::shared_ptr<platform::ViewController> m_contentViewController;
    QPointer<platform::View> m_parentView;
    // Owned: while shown its superview holds it as well, so it is deleted through the QPointer.
    QPointer<DashboardBackgroundView> m_backgroundView;
    platform::WeakPtr<DashboardControllerDelegate> m_delegate;
    bool m_orderingOut = false;
};
