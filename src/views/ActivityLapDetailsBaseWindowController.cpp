/*
 * Keeps the activity a lap popover is about and the flag that tells the main window to reopen with
 * the other popover kind, and finds the lap window behind a view controller.
 */
#include "src/views/ActivityLapDetailsBaseWindowController.h"

#include "src/core/model/Activity.h"

ActivityLapDetailsBaseWindowController::ActivityLapDetailsBaseWindowController(platform::Ref<Activity> activity,
                                                                               platform::Window* parentWindow,
                                                                               const QRectF& anchorFrame)
    : QZShapeWindowController(parentWindow, anchorFrame), m_activity(std::move(activity))
{
}

// Gives null when the controller's window controller is not a lap window.
ActivityLapDetailsBaseWindowController* ActivityLapDetailsBaseWindowController::lapWindowOf(const QZShapeWindowViewController& controller)
{
    return dynamic_cast<ActivityLapDetailsBaseWindowController*>(controller.windowController());
}
