// Joining and merging the selected activities into a new one, which is then selected.

#include "src/app/TarvikDocument.h"

#include "src/app/TarvikWindowController.h"
#include "src/core/library/TarvikDocumentPreferences.h"

#include "platform/core/Beep.h"
#include "platform/core/MainQueue.h"

namespace {
// The displays list the new activity only after they saw the data change.
constexpr double kSelectNewActivityDelay = 0.15;
} // namespace

bool TarvikDocument::canJoinOrMergeSelectedActivities() const
{
    const TarvikWindowController* main = mainWindowController();
    const auto preferences = documentPreferences();
    return main && activityCommandsAvailable() && !preferences->editingTrackData() &&
           main->currentActivitySelection().size() > 1;
}

void TarvikDocument::joinSelectedActivities(const platform::ActionArgument&)
{
    combineSelectedActivities(&TarvikData::createActivityByJoiningActivities);
}

void TarvikDocument::mergeSelectedActivities(const platform::ActionArgument&)
{
    combineSelectedActivities(&TarvikData::createActivityByMergingActivities);
}

void TarvikDocument::combineSelectedActivities(
    TarvikData::ActivityRef (TarvikData::*combine)(const TarvikData::ActivityList&))
{
    const TarvikWindowController* main = mainWindowController();
    const TarvikData::ActivityList selection = main ? main->currentActivitySelection() : TarvikData::ActivityList();
    if (selection.size() < 2 || !m_tarvikData) {
        platform::beep();
        return;
    }
    const TarvikData::ActivityRef made = ((*m_tarvikData).*combine)(selection);
    // Recordings that give no merged track add nothing: refused like too small a selection.
    if (!made) {
        platform::beep();
        return;
    }
    const std::weak_ptr<platform::Document> weakSelf = weak_from_this();
    m_selectActivityCall = platform::MainQueue::after(kSelectNewActivityDelay, [weakSelf, made] {
        if (auto self = std::static_pointer_cast<TarvikDocument>(weakSelf.lock()))
            self->selectActivity(made);
    });
}

void TarvikDocument::selectActivity(const TarvikData::ActivityRef& activity)
{
    if (TarvikWindowController* main = mainWindowController())
        main->setCurrentActivitySelection({activity});
}
