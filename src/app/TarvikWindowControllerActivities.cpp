// Deleting activities from the main window (the displays' keys, their context menus and the
// Edit menu all send "delete:").
#include "src/app/TarvikWindowController.h"

#include "src/charts/TrackViewController.h"
#include "src/core/data/TarvikData.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/model/Activity.h"

#include "platform/core/Localization.h"
#include "platform/core/UndoManager.h"
#include "platform/ui/MenuItem.h"

namespace {

const QString kDeleteAction = QStringLiteral("delete:");

} // namespace

void TarvikWindowController::addActivityEditingActions(platform::ActionTableBuilder<TarvikWindowController>& builder)
{
    builder.action(kDeleteAction, &TarvikWindowController::deleteSelectedActivities);
}

void TarvikWindowController::deleteSelectedActivities(const platform::ActionArgument&)
{
    deleteActivities(currentActivitySelection());
}

void TarvikWindowController::deleteActivities(const QList<ActivityRef>& activities)
{
    if (activities.isEmpty() || !m_tarvikData)
        return;
    TarvikData::ActivityList removed;
    for (const ActivityRef& activity : activities)
        if (activity && !removed.contains(activity))
            removed.append(activity);
    // Its own group, so that the removal is one step with its name whether or not an event
    // group is open.
    platform::UndoManager* undo = m_tarvikData->undoManager();
    if (undo)
        undo->beginUndoGrouping();
    m_tarvikData->removeActivities(removed);
    if (undo) {
        undo->setActionName(platform::localized(QStringLiteral("UNDO:Delete Activity")));
        undo->endUndoGrouping();
    }
}
