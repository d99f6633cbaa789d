#pragma once

#include "platform/ui/Weak.h"

class DashboardViewController;

// Told when the dashboard page asks to be closed (Escape on the page); closing is the
// delegate's decision.
class DashboardViewControllerDelegate : public virtual platform::Weakable {
public:
    virtual ~DashboardViewControllerDelegate() = default;
    virtual void dashboardViewControllerRequestsClosing(DashboardViewController* controller) = 0;
};
