#include "src/windows/DashboardCelebrationController.h"

#include "src/core/data/TarvikData.h"

DashboardCelebrationController::DashboardCelebrationController(std::shared_ptr<TarvikData> data,
                                                               DashboardCelebrationViewController::TypeList activityTypes,
                                                               platform::View* parentView)
    : DashboardBaseController(nullptr, parentView, platform::VisualEffectView::Material::UltraDark, true)
{
    m_celebrationViewController =
        std::make_shared<DashboardCelebrationViewController>(std::move(data), std::move(activityTypes), this);
    setContentViewController(m_celebrationViewController);
}

DashboardCelebrationController::~DashboardCelebrationController() = default;

// The platform's view controllers are told nothing about appearing, so the overlay's own
// steps stand in: the view is in the window from the start of the slide-in until the end
// of the slide-out.
void DashboardCelebrationController::willOrderIn()
{
    m_celebrationViewController->viewDidAppear();
}

void DashboardCelebrationController::didFinishOrderIn()
{
    m_celebrationViewController->didFinishOrderIn();
}

void DashboardCelebrationController::willOrderOut()
{
    m_celebrationViewController->willOrderOut();
}

void DashboardCelebrationController::didFinishOrderOut()
{
    m_celebrationViewController->viewDidDisappear();
}

void DashboardCelebrationController::QZFireworksViewRequestsClosing(QZFireworksView&)
{
    orderOutDashboard();
}
