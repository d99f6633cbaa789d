// Publishing activities as web pages: the data sheet (folder and options), then the generator
// sheet that writes them.

#include "src/app/TarvikDocument.h"

#include "src/app/TarvikWindowController.h"
#include "src/charts/TarvikPublishingDataSheetController.h"
#include "src/charts/TarvikPublishingGeneratorSheetController.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/library/TarvikDocumentPublishingPreferences.h"

#include "platform/core/MainQueue.h"

// One options sheet at a time. It works on the document's publishing preferences, the current
// activity and the filtered collection.
void TarvikDocument::showPublishingDataSheet(const platform::ActionArgument&)
{
    TarvikWindowController* main = mainWindowController();
    const auto preferences = documentPreferences();
    if (m_publishingDataSheet || !main || !preferences)
        return;
    m_publishingDataSheet = std::make_shared<TarvikPublishingDataSheetController>(
        preferences->publishingPreferences(), this, main->currentActivity(), main->currentActivityCollection());
    m_publishingDataSheet->setDelegate(this);
    m_publishingDataSheet->displaySheetForWindow(windowForSheet());
}

void TarvikDocument::publishingDataSheetDidClose(TarvikPublishingDataSheetController& sheet)
{
    // Only the publish return opens the generator sheet. The generator's own guard does not depend
    // on the data sheet still being held.
    if (sheet.returnCode() == TarvikPublishingDataSheetController::kReturnCodePublish)
        showPublishingGeneratorSheet(platform::ActionArgument(this));
    // Released after the current event: the sheet is still on the stack.
    platform::MainQueue::async([ended = std::move(m_publishingDataSheet)] {});
}

void TarvikDocument::showPublishingGeneratorSheet(const platform::ActionArgument&)
{
    TarvikWindowController* main = mainWindowController();
    const auto preferences = documentPreferences();
    if (m_publishingGeneratorSheet || !main || !preferences || !m_tarvikData)
        return;
    // Without a current activity, the whole filtered collection is published even when publishAll
    // is off.
    const bool publishAll = preferences->publishingPreferences()->publishAll() || !main->currentActivity();
    const QList<TarvikWindowController::ActivityRef> activities =
        publishAll ? main->currentActivityCollection() : main->currentActivitySelection();
    m_publishingGeneratorSheet = std::make_shared<TarvikPublishingGeneratorSheetController>(
        this, preferences, activities, m_tarvikData->athleteRef(), m_tarvikData->activityTypeStore());
    m_publishingGeneratorSheet->setDelegate(this);
    m_publishingGeneratorSheet->displaySheetForWindow(windowForSheet());
}

void TarvikDocument::publishingGeneratorSheetDidClose(TarvikPublishingGeneratorSheetController&)
{
    // Released on a later turn of the main queue, so the sheet is not destroyed while it is still
    // reporting its own close.
    platform::MainQueue::async([ended = std::move(m_publishingGeneratorSheet)] {});
}

bool TarvikDocument::canShowPublishingDataSheet() const
{
    const TarvikWindowController* main = mainWindowController();
    // Needs at least one selected activity in the main window.
    return main && !main->currentActivitySelection().isEmpty() && activityCommandsAvailable();
}
