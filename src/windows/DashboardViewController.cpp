#include "src/windows/DashboardViewController.h"

#include "src/core/data/TarvikData.h"
#include "src/windows/DashboardHostView.h"

DashboardViewController::DashboardViewController(std::shared_ptr<TarvikData> data,
                                                 DashboardViewControllerDelegate* delegate)
    : m_data(std::move(data)), m_delegate(delegate)
{
}

DashboardViewController::~DashboardViewController() = default;

DashboardHostView* DashboardViewController::hostView() const
{
    return isViewLoaded() ? static_cast<DashboardHostView*>(const_cast<DashboardViewController*>(this)->view()) : nullptr;
}

void DashboardViewController::loadView()
{
    setView(new DashboardHostView(this, m_delegate.get()));
}
