#pragma once

#include "platform/ui/Weak.h"

class DashboardBaseController;

// Told when an overlay over the main window has finished sliding in or out; the main window
// restores its toolbar and lets the overlay go at the end of the slide-out.
class DashboardControllerDelegate : public virtual platform::Weakable {
public:
    virtual ~DashboardControllerDelegate() = default;
    virtual void dashboardControllerDidFinishOrderIn(DashboardBaseController& controller) = 0;
    virtual void dashboardControllerDidFinishOrderOut(DashboardBaseController& controller) = 0;
};
