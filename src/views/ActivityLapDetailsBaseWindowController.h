#pragma once

#include "framework/controls/QZShapeWindowController.h"
#include "platform/core/Ref.h"

class Activity;

// The popover of one activity's laps, as a list or one lap at a time. The main window opens
// the other kind after a close when `reopenWithAlternateWindowController` is set.
class ActivityLapDetailsBaseWindowController : public QZShapeWindowController {
public:
    ActivityLapDetailsBaseWindowController(platform::Ref<Activity> activity, platform::Window* parentWindow,
                                           const QRectF& anchorFrame);

    const platform::Ref<Activity>& activity() const { return m_activity; }
    bool reopenWithAlternateWindowController() const { return m_reopenWithAlternateWindowController; }
    void setReopenWithAlternateWindowController(bool on) { m_reopenWithAlternateWindowController = on; }

    // The lap window that shows `controller`, if any.
    static ActivityLapDetailsBaseWindowController* lapWindowOf(const QZShapeWindowViewController& controller);

private:
    platform::Ref<Activity> m_activity;
    bool m_reopenWithAlternateWindowController = false;
};
