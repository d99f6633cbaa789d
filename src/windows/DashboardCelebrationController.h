#pragma once

#include "src/windows/DashboardBaseController.h"
#include "src/windows/DashboardCelebrationViewController.h"

#include "framework/controls/QZFireworksView.h"

#include <memory>

// The achievements celebration overlay: fireworks on an ultra-dark backdrop that fades in
// while it slides down, hides the main window's toolbar and drags the window. Its close
// button or Escape slides it out.
class DashboardCelebrationController : public DashboardBaseController, public QZFireworksViewDelegate {
public:
    DashboardCelebrationController(std::shared_ptr<TarvikData> data, DashboardCelebrationViewController::TypeList activityTypes,
                                   platform::View* parentView);
    ~DashboardCelebrationController() override;

    DashboardCelebrationViewController* celebrationViewController() const { return m_celebrationViewController.get(); }

    bool shouldHideToolbar() const override { return true; }
    bool wantsFadeInAnimation() const override { return m_celebrationViewController->wantsFadeInAnimation(); }
    void willOrderIn() override;
    void didFinishOrderIn() override;
    void willOrderOut() override;
    void didFinishOrderOut() override;

    void QZFireworksViewRequestsClosing(QZFireworksView& view) override;

private:
    std::shared_ptr<DashboardCelebrationViewController> m_celebrationViewController;
};
