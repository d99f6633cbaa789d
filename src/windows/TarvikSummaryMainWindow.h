#pragma once

#include <QString>

// What the training summary asks of its document's main window: show an activity there. The
// main window controller answers it; dropped files go to it as TarvikDocumentWindowFileDropping.
class TarvikSummaryMainWindow {
public:
    virtual ~TarvikSummaryMainWindow() = default;
    // Selects the activity and brings the main window to the front.
    virtual void selectActivityWithId(const QString& activityId) = 0;
};
