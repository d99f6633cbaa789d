// The main window's sheets that add an activity by hand and copy the current one onto a
// new date.
#include "src/app/TarvikWindowController.h"

#include "src/app/DuplicateActivitySheetController.h"
#include "src/app/NewActivitySheetController.h"
#include "src/app/TarvikDocument.h"
#include "src/core/data/TarvikData.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/model/Activity.h"

#include "platform/core/MainQueue.h"
#include "platform/ui/MenuItem.h"

namespace {

// Selector strings shared by the action table below.
const QString kShowNewActivityWindowAction = QStringLiteral("showNewActivityWindow:");
const QString kDuplicateActivityAction = QStringLiteral("duplicateActivity:");

} // namespace

void TarvikWindowController::addNewActivityActions(platform::ActionTableBuilder<TarvikWindowController>& builder)
{
    builder.action(kShowNewActivityWindowAction, &TarvikWindowController::showNewActivityWindow)
        .action(kDuplicateActivityAction, &TarvikWindowController::duplicateActivity);
}

// At most one new-activity sheet at a time: a request while one is open, or with no document, does
// nothing. The controller lives in the member until newActivitySheetDidClose releases it.
void TarvikWindowController::showNewActivityWindow(const platform::ActionArgument&)
{
    TarvikDocument* document = tarvikDocument();
    if (m_newActivitySheetController || !document)
        return;
    m_newActivitySheetController = std::make_shared<NewActivitySheetController>(document);
    m_newActivitySheetController->setDelegate(this);
    m_newActivitySheetController->displaySheetForWindow(document->windowForSheet());
}

void TarvikWindowController::newActivitySheetDidClose(NewActivitySheetController&)
{
    // Released after the current event: the sheet is still on the stack.
    platform::MainQueue::async([ended = std::move(m_newActivitySheetController)] {});
}

// Besides the single-sheet and document guards, this needs a current activity to copy.
void TarvikWindowController::duplicateActivity(const platform::ActionArgument&)
{
    TarvikDocument* document = tarvikDocument();
    const ActivityRef activity = currentActivity();
    if (m_duplicateActivitySheetController || !document || !activity)
        return;
    m_duplicateActivitySheetController = std::make_shared<DuplicateActivitySheetController>(activity, document);
    m_duplicateActivitySheetController->setDelegate(this);
    m_duplicateActivitySheetController->displaySheetForWindow(document->windowForSheet());
}

// An absent newDate means the sheet was cancelled. Otherwise the current activity is read again at
// close time and copied to the new date, and the achievements check runs. The sheet controller is
// released the same deferred way in both cases.
void TarvikWindowController::duplicateActivitySheetDidClose(DuplicateActivitySheetController&,
                                                            std::optional<platform::Date> newDate)
{
    const ActivityRef activity = currentActivity();
    if (newDate && activity && m_tarvikData) {
        m_tarvikData->createActivityByDuplicatingActivity(*activity, *newDate);
        doCheckAchievementsAndShowCelebration();
    }
    platform::MainQueue::async([ended = std::move(m_duplicateActivitySheetController)] {});
}
