#pragma once

#include "src/windows/DashboardBaseController.h"
#include "src/windows/DashboardViewControllerDelegate.h"

#include <memory>

class DashboardViewController;
class TarvikData;

// The dashboard overlay: the dashboard page on a light backdrop that leaves the toolbar
// alone. Escape on the page slides it out.
class DashboardController : public DashboardBaseController, public DashboardViewControllerDelegate {
public:
    DashboardController(std::shared_ptr<TarvikData> data, platform::View* parentView);
    ~DashboardController() override;

    const std::shared_ptr<TarvikData>& tarvikData() const { return m_data; }
    DashboardViewController* dashboardViewController() const { return m_dashboardViewController.get(); }

    void dashboardViewControllerRequestsClosing(DashboardViewController* controller) override;

private:
    std::shared_ptr<TarvikData> m_data;
    std::shared_ptr<DashboardViewController> m_dashboardViewController;
};
