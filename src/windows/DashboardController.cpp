/*
 * Builds the dashboard overlay on a light backdrop that does not drag the window; its content is a
 * DashboardViewController with this controller as its delegate, and a close request from it slides
 * the overlay out.
 */
#include "src/windows/DashboardController.h"

#include "src/core/data/TarvikData.h"
#include "src/windows/DashboardViewController.h"

DashboardController::DashboardController(std::shared_ptr<TarvikData> data, platform::View* parentView)
    : DashboardBaseController(nullptr, parentView, platform::VisualEffectView::Material::Light, false),
      m_data(std::move(data))
{
    m_dashboardViewController = std::make_shared<DashboardViewController>(m_data, this);
    setContentViewController(m_dashboardViewController);
}

DashboardController::~DashboardController() = default;

void DashboardController::dashboardViewControllerRequestsClosing(DashboardViewController*)
{
    orderOutDashboard();
}
