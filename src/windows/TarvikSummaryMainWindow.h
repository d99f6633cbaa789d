#pragma once

#include <QString>

// What the training summary asks of its document's main window: show an activity there. The
// main window controller answers it; dropped files go to it as TarvikDocumentWindowFileDropping.
class TarvikSummaryMainWindow {
public:
    virtual ~TarvikSummaryMainWindow() = default;
    // Selects the activity in the main window's list; false when it is not shown there.
    virtual bool selectActivityWithId(const QString& activityId) = 0;
};
