// The main window's part in a sync run and in the document's background work: it creates the
// sync manager, follows its notices (progress of the empty document, the newest activity
// selected after a run, the achievements check), shows the status line's progress indicator
// while the background processor works and queues the zones distribution update after the
// zones changed.
#include "src/app/TarvikWindowController.h"


#include "src/app/TarvikDocument.h"
#include "src/app/TarvikEmptyDocumentOverlayController.h"
#include "src/app/TarvikSyncManager.h"
#include "src/core/calc/TarvikBackgroundProcessor.h"
#include "src/core/calc/TarvikDataZonesDistributionIndex.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/library/TarvikDocumentBaseChartPreferences.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/library/TarvikDocumentVariableConfiguration.h"
#include "src/core/library/TarvikDocumentZones.h"
#include "src/views/ActivityCollectionBaseViewController.h"
#include "src/views/ActivityGroupsViewController.h"

#include "framework/common/AppPreferences.h"
#include "framework/controls/QZStatusViewController.h"
#include "platform/core/DataHold.h"
#include "platform/core/KeyValueCoding.h"
#include "platform/core/MainQueue.h"
#include "platform/core/NotificationCenter.h"

// Creates the manager, routes its merges through the document's data hold, then subscribes this
// controller to its notices. The processor and zones notices are subscribed only if the data and
// variable configuration exist at this moment. Later changes to them are not picked up.
void TarvikWindowController::setupSyncManager()
{
    m_syncManager = std::make_shared<TarvikSyncManager>(m_tarvikData, tarvikDocument());
    // An empty document shows its own progress instead of the sync sheet.
    m_syncManager->setSuppressUI(startedCollapsed());
    handMergesOverThroughTheDocumentsHold();
    auto& center = platform::NotificationCenter::defaultCenter();
    using Handler = void (TarvikWindowController::*)(const platform::Notification&);
    // Wraps a member-function pointer in a notice handler. Each observation is kept in
    // m_syncNotificationObservations, and teardownSyncManager ends them all by clearing that list.
    const auto observe = [&](const QString& name, const void* object, Handler handler) {
        m_syncNotificationObservations.push_back(
            center.observe(name, object, [this, handler](const platform::Notification& notice) { (this->*handler)(notice); }));
    };
    const TarvikSyncManager* manager = m_syncManager.get();
    observe(kTarvikSyncManagerStartedDataImportNotificationName, manager,
            &TarvikWindowController::syncManagerStartedDataImportNotification);
    observe(kTarvikSyncManagerFinishedDataImportNotificationName, manager,
            &TarvikWindowController::syncManagerFinishedDataImportNotification);
    observe(kTarvikSyncManagerAddedNewActivitiesNotificationName, manager,
            &TarvikWindowController::syncManagerAddedNewActivitiesNotification);
    observe(kTarvikSyncManagerSheetDidCloseNotificationName, manager,
            &TarvikWindowController::syncManagerSheetDidCloseNotification);
    observe(kTarvikNetworkSyncDidFinishNotificationName, m_tarvikData.get(),
            &TarvikWindowController::networkSyncDidFinishNotification);
    if (m_tarvikData) {
        const TarvikBackgroundProcessor* processor = &m_tarvikData->backgroundProcessor();
        observe(kTarvikBackgroundProcessorTaskStartedNotificationName, processor,
                &TarvikWindowController::backgroundProcessorDidStartTaskNotification);
        observe(kTarvikBackgroundProcessorTaskCompletedNotificationName, processor,
                &TarvikWindowController::backgroundProcessorDidCompleteTaskNotification);
    }
    const TarvikDocumentVariableConfiguration* configuration =
        m_documentPreferences ? m_documentPreferences->variableConfiguration().get() : nullptr;
    if (configuration) {
        observe(kTarvikDocumentZonesWillStartEditingZonesNotificationName, configuration,
                &TarvikWindowController::variableConfigurationZonesConfigurationWillStartNotification);
        observe(kTarvikDocumentZonesDidFinishEditingZonesNotificationName, configuration,
                &TarvikWindowController::variableConfigurationZonesConfigurationDidFinishNotification);
        observe(kTarvikDocumentZonesDidChangeZonesNotificationName, configuration,
                &TarvikWindowController::variableConfigurationZonesConfigurationDidChangeNotification);
        observe(kTarvikDocumentVariableConfigurationDidApplyChangesWithSideEffectsNotificationName, configuration,
                &TarvikWindowController::variableConfigurationZonesConfigurationDidApplyChangesWithSideEffectsNotification);
    }
}

void TarvikWindowController::setSyncManagerSuppressesUI(bool suppress)
{
    if (m_syncManager)
        m_syncManager->setSuppressUI(suppress);
}

// A merge waits while a long save builds its package from the data. The owner is only a key:
// a document gone by then holds nothing and the merge runs at once.
void TarvikWindowController::handMergesOverThroughTheDocumentsHold()
{
    if (!m_syncManager)
        return;
    // The owner key is read once, here. That is why setDocument calls this again once the document
    // is attached.
    const void* holdOwner = tarvikDocument() ? tarvikDocument()->dataHoldOwner() : nullptr;
    m_syncManager->setMergeHandOver([holdOwner](const std::function<void()>& merge) { platform::DataHold::sync(holdOwner, merge); });
}

void TarvikWindowController::setDocument(platform::Document* document)
{
    TarvikBaseWindowController::setDocument(document);
    // The window may have loaded (and made its sync manager) before the document took it.
    handMergesOverThroughTheDocumentsHold();
}

// Returns null before setupSyncManager and after teardownSyncManager.
TarvikImportActivity* TarvikWindowController::importActivity() const
{
    return m_syncManager.get();
}

void TarvikWindowController::setupSyncManagerHostWindow()
{
    if (m_syncManager)
        m_syncManager->setHostWindow(window());
}

// Observers go first so no notice reaches a half-torn controller. Then queued main-queue work
// owned by this, the pending newest-activity selection and the pending celebration are cancelled
// before the manager is dropped.
void TarvikWindowController::teardownSyncManager()
{
    m_syncNotificationObservations.clear();
    platform::MainQueue::cancelAll(this);
    m_newestActivitySelection.cancel();
    m_celebrationCall.cancel();
    m_syncManager.reset();
}

// Sync manager ------------------------------------------------------------------------------------

void TarvikWindowController::setProgressHidden(bool hidden)
{
    // Only showing matters: the panel shows its closing step itself when the activities arrive.
    if (hidden)
        return;
    // Records whether the empty document is showing at the start of the import. The animation
    // starts only if the overlay controller exists and m_showingEmptyDocument is set.
    m_emptyDocumentProgressShown = isShowingEmptyDocument();
    if (m_emptyDocumentOverlayController && m_showingEmptyDocument)
        m_emptyDocumentOverlayController->showProgressAnimation();
}

void TarvikWindowController::syncManagerStartedDataImportNotification(const platform::Notification&)
{
    setProgressHidden(false);
}

void TarvikWindowController::syncManagerFinishedDataImportNotification(const platform::Notification& notification)
{
    setProgressHidden(true);
    // A missing key reads as 0, so nothing is selected.
    const qint64 added = notification.userInfo.value(kTarvikSyncManagerFinishedDataImportNumberOfNewActivitiesKey).toLongLong();
    if (added < 1 || !m_appPreferences->selectMostRecentActivityAfterImport())
        return;
    // A pending selection is replaced, so two imports close together produce one selection, 1.1 s
    // after the last. Passing this as the owner lets teardownSyncManager's cancelAll drop it.
    m_newestActivitySelection.cancel();
    m_newestActivitySelection = platform::MainQueue::after(1.1, [this] {
        if (ActivityCollectionBaseViewController* list = currentActivityDisplayController())
            list->selectMostRecentActivity();
    }, this);
}

void TarvikWindowController::syncManagerAddedNewActivitiesNotification(const platform::Notification&)
{
    showLastImported();
}

void TarvikWindowController::showLastImported()
{
    if (ActivityGroupsViewController* groups = groupsViewController())
        groups->selectLastImported();
}

// Skipped while the empty document, the dashboard or the track editor shows. Otherwise the toolbar
// is re-enabled and the import-finished count decides the achievements check.
void TarvikWindowController::syncManagerSheetDidCloseNotification(const platform::Notification& notification)
{
    const bool editingTrack = m_documentPreferences && m_documentPreferences->editingTrackData();
    const bool dashboard = m_documentPreferences && m_documentPreferences->dashboardVisible();
    if (isShowingEmptyDocument() || dashboard || editingTrack)
        return;
    setToolbarItemsEnabled(true, false, false);
    checkAchievementsAfterSyncCompleteNotification(notification, kTarvikSyncManagerFinishedDataImportNumberOfNewActivitiesKey);
}

void TarvikWindowController::networkSyncDidFinishNotification(const platform::Notification& notification)
{
    checkAchievementsAfterSyncCompleteNotification(notification, kTarvikNetworkSyncDidFinishNotificationNumberOfNewActivitiesKey);
}

void TarvikWindowController::checkAchievementsAfterSyncCompleteNotification(const platform::Notification& notification,
                                                                            const QString& addedActivityCountKey)
{
    // Only a positive count of new activities triggers the check; a missing key reads as 0.
    if (notification.userInfo.value(addedActivityCountKey).toLongLong() > 0)
        doCheckAchievementsAndShowCelebration();
}

// Does nothing unless achievements are shown and some activity types have pending achievements.
// The dashboard opens 1.0 s later, replacing any pending call. The weak self guard skips it if the
// controller is gone, and the type list is copied into the call.
void TarvikWindowController::doCheckAchievementsAndShowCelebration()
{
    if (!m_appPreferences->showAchievements() || !m_tarvikData || !m_tarvikData->activityTypeStore())
        return;
    const std::optional<TarvikActivityTypes::TypeList> types =
        m_tarvikData->activityTypeStore()->activityTypesWithPendingAchievements();
    if (!types || types->isEmpty())
        return;
    m_celebrationCall.cancel();
    platform::WeakPtr<platform::ActionTarget> self(this);
    m_celebrationCall = platform::MainQueue::after(1.0, [this, self, types = *types] {
        if (self)
            makeDashboardVisible(true, true, types);
    }, this);
}

// Background processor ------------------------------------------------------------------------------

void TarvikWindowController::backgroundProcessorDidStartTaskNotification(const platform::Notification&)
{
    // Shows the status line's progress while a processor task runs.
    // backgroundProcessorDidCompleteTaskNotification hides it again.
    if (QZStatusViewController* status = statusViewController())
        status->showProgress();
}

void TarvikWindowController::backgroundProcessorDidCompleteTaskNotification(const platform::Notification&)
{
    if (QZStatusViewController* status = statusViewController())
        status->hideProgress();
}

// Zones ------------------------------------------------------------------------------------------------

namespace {
std::shared_ptr<TarvikDocumentZones> zonesOf(const platform::Notification& notification)
{
    // Reads the zones object from userInfo. The handlers below compare it by pointer identity, not
    // by content.
    return platform::kvc::fromVariant<std::shared_ptr<TarvikDocumentZones>>(
        notification.userInfo.value(kTarvikDocumentZonesChangedZonesNotificationUserinfoKey));
}
} // namespace

// Starts an editing session: remembers which zones object is edited and clears the changed flag.
void TarvikWindowController::variableConfigurationZonesConfigurationWillStartNotification(
    const platform::Notification& notification)
{
    m_editingZones = zonesOf(notification);
    m_editingZonesChanged = false;
}

void TarvikWindowController::variableConfigurationZonesConfigurationDidChangeNotification(
    const platform::Notification& notification)
{
    // A change counts only for the zones object whose session is open; changes to other objects
    // are ignored.
    const auto zones = zonesOf(notification);
    if (zones && zones == m_editingZones)
        m_editingZonesChanged = true;
}

void TarvikWindowController::variableConfigurationZonesConfigurationDidFinishNotification(
    const platform::Notification& notification)
{
    // A task is scheduled only if the same object changed during its session. Example: start A,
    // change B, finish A schedules nothing. The session is cleared in every case.
    const auto zones = zonesOf(notification);
    if (zones && zones == m_editingZones && m_editingZonesChanged)
        scheduleZonesDistributionTaskWithChangesInZonesOrNil(zones.get());
    m_editingZones.reset();
    m_editingZonesChanged = false;
}

void TarvikWindowController::variableConfigurationZonesConfigurationDidApplyChangesWithSideEffectsNotification(
    const platform::Notification&)
{
    // A null zones pointer makes the scheduler cancel queued tasks of type 1 before adding a new
    // task.
    scheduleZonesDistributionTaskWithChangesInZonesOrNil(nullptr);
}

void TarvikWindowController::scheduleZonesDistributionTaskWithChangesInZonesOrNil(const TarvikDocumentZones* zones)
{
    // Does nothing without data, preferences, a zones distribution index or a variable
    // configuration.
    if (!m_tarvikData || !m_documentPreferences || !m_tarvikData->zonesDistributionIndex()
        || !m_documentPreferences->variableConfiguration())
        return;
    TarvikBackgroundProcessor& processor = m_tarvikData->backgroundProcessor();
    if (!zones)
        processor.cancelTasksOfType(1);
    // Without summary preferences the task gets an empty chart-type list.
    const QList<int> chartTypes = m_documentPreferences->summaryPreferences()
                                      ? m_documentPreferences->summaryPreferences()->distributionChartTypesConstants()
                                      : QList<int>();
    // The task is queued only when the index returns a non-null task.
    if (TarvikBackgroundTask::Ref task = m_tarvikData->zonesDistributionIndex()->makeBackgroundTaskForActivities(
            m_tarvikData->activities(), *m_documentPreferences->variableConfiguration(), chartTypes, zones))
        processor.addTask(std::move(task));
}
