/*
 * Runs a sync of the document. A run is a list of sync items worked through one at a time: a
 * folder or device item starts an import on the shared operation queue, and a cloud item starts a
 * download whose objects are imported on the download thread. Finished imports reach the main
 * thread through Relay and are merged into the document data. The end of each item calls
 * proceedToNextSyncItemOrEndSync until the list is used up or the run is stopped. Each run sits
 * inside two nested undo groups with event grouping off, opened in startSync and closed in
 * endSyncAfterError or the destructor; m_runOpen refuses a second run meanwhile.
 */
#include "src/app/TarvikSyncManager.h"

#include "framework/common/AppPreferences.h"
#include "src/core/library/TarvikAthlete.h"
#include "src/core/library/TarvikDocumentPreferences.h"

#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/OperationQueue.h"
#include "platform/core/UndoManager.h"

#include <cassert>

// The import controller's delegate. It outlives the manager when an import thread still
// holds it, and then answers nothing; the manager is only read on the main thread.
class TarvikSyncManager::Relay : public TarvikImportControllerDelegate {
public:
    // Holds the manager as a raw pointer; the manager calls detach in its destructor, and later
    // callbacks find null.
    explicit Relay(TarvikSyncManager* manager) : m_manager(manager) {}
    void detach() { m_manager = nullptr; }
    TarvikSyncManager* manager() const { return m_manager; }

    TarvikData* tarvikDataForTarvikImportController(TarvikImportController& controller) override
    {
        return m_manager ? m_manager->tarvikDataForTarvikImportController(controller) : nullptr;
    }
    void tarvikImportControllerDidFinishImportingData(TarvikImportController& controller,
                                                      TarvikDataImport& data) override
    {
        // The manager may go while this thread runs; it is looked at on the main thread only.
        const auto merge = [this, &controller, &data] {
            if (m_manager)
                m_manager->mergeOnMainThread(&controller, data);
        };
        // Debug builds stop at the assert; other builds merge directly on this thread.
        if (platform::MainQueue::isMainThread()) {
            // The importing thread always hands over; a call here is a programming error.
            assert(!"merge requested on the main thread");
            merge();
            return;
        }
        // Without a hand-over hook, MainQueue::sync blocks the import thread until the merge has
        // run, so the controller and data references the lambda captures are still valid when it
        // runs.
        if (m_handOver)
            m_handOver(merge);
        else
            platform::MainQueue::sync(merge);
    }
    // Set by the manager through setMergeHandOver.
    MergeHandOver m_handOver;

private:
    TarvikSyncManager* m_manager;
};

namespace {

// A value that is not an array gives nullopt, so the caller falls back to the default extensions;
// each item is read with toString.
std::optional<QSet<QString>> stringSet(const platform::CodedValue& value)
{
    if (value.kind() != platform::CodedValue::Kind::Array)
        return std::nullopt;
    QSet<QString> strings;
    for (const platform::CodedValue& item : value.items())
        strings.insert(item.toString());
    return strings;
}

// Keeps an object alive until the caller still on its stack has returned.
template <class T>
void releaseLater(std::shared_ptr<T>& object)
{
    // Moving the pointer into a main-queue block means the object is destroyed when that block
    // runs, after the current call stack has unwound.
    if (object)
        platform::MainQueue::async([keep = std::move(object)] {});
    object.reset();
}

} // namespace

// Data, preferences and sync preferences may each be missing; syncAll then finds no items and
// shows the manager table.
TarvikSyncManager::TarvikSyncManager(TarvikData::Ref data, TarvikDocument* document)
    : m_data(std::move(data)),
      m_document(document),
      m_appPreferences(&AppPreferences::sharedPreferences()),
      m_globalImportResult(std::make_shared<TarvikImportResult>()),
      m_relay(std::make_shared<Relay>(this))
{
    if (m_data)
        m_preferences = m_data->preferencesRef();
    if (m_preferences)
        m_syncPreferences = m_preferences->syncPreferences();
}

TarvikSyncManager::~TarvikSyncManager()
{
    // Detached first, so import-thread callbacks that arrive during or after teardown reach no
    // manager.
    m_relay->detach();
    if (m_currentCloudAccessController) {
        // Delegates are cleared before stopping, so callbacks from the stop do not reach this
        // manager.
        m_currentCloudAccessController->setDelegate(nullptr);
        m_currentCloudAccessController->setDownloadDelegate(nullptr);
        m_currentCloudAccessController->stopDownload();
    }
    if (m_currentImportController)
        m_currentImportController->stopImport();
    // Never leave the document's undo manager inside a run that no one will end.
    if (m_runOpen && m_data && m_data->undoManager()) {
        // Ends both groups that startSync began, then restores per-event grouping.
        m_data->undoManager()->endUndoGrouping();
        m_data->undoManager()->endUndoGrouping();
        m_data->undoManager()->setGroupsByEvent(true);
    }
}

void TarvikSyncManager::setResyncEverything(bool value)
{
    m_resyncEverything = value;
    // The flag is also stored as a session preference.
    m_appPreferences->setSessionSyncEverythingFlag(value);
}

// Starting runs ------------------------------------------------------------------------------

namespace {
// Returns its argument, so callers can combine it with other refusal checks in one condition.
bool refuseWhileRunning(bool running)
{
    if (running)
        platform::logLine(QStringLiteral("A sync run is under way; another one is not started"));
    return running;
}
} // namespace

void TarvikSyncManager::syncAll()
{
    // Only active items that need no setup join the run. If none qualify, the manager table is
    // shown instead of starting a run.
    if (refuseWhileRunning(m_runOpen) || refuseWhileAuthorizing())
        return;
    resetSyncItems();
    if (m_syncPreferences) {
        for (const TarvikSyncItem::Ref& item : m_syncPreferences->items())
            if (item && item->active() && !item->requiresSetup())
                addSyncItem(item);
    }
    if (m_currentSyncItems.isEmpty())
        syncUsingManager();
    else
        startSync();
}

void TarvikSyncManager::syncUsingItem(const TarvikSyncItem::Ref& item)
{
    if (refuseWhileRunning(m_runOpen) || refuseWhileAuthorizing())
        return;
    resetSyncItems();
    // Set after resetSyncItems, which clears it.
    m_isSingleItemSync = true;
    // A null item or one that needs setup is not added; startSync then finds no item and opens no
    // run.
    if (item && !item->requiresSetup())
        addSyncItem(item);
    startSync();
}

void TarvikSyncManager::syncUsingItemType(int type)
{
    if (!m_syncPreferences)
        return;
    // Nothing happens when no item of that type exists.
    if (const TarvikSyncItem::Ref item = m_syncPreferences->itemForType(type))
        syncUsingItem(item);
}

void TarvikSyncManager::importFromURLs(const QList<QUrl>& urls,
                                       const std::optional<QSet<QString>>& acceptableFileExtensions)
{
    if (refuseWhileRunning(m_runOpen) || refuseWhileAuthorizing())
        return;
    resetSyncItems();
    std::optional<QStringList> extensions;
    if (acceptableFileExtensions) {
        // Sorted, so the item gets the same extension list in a fixed order.
        extensions = QStringList(acceptableFileExtensions->begin(), acceptableFileExtensions->end());
        extensions->sort();
    }
    addSyncItem(TarvikSyncItem::itemWithURLs(urls, true, extensions, true));
    startSync();
}

void TarvikSyncManager::syncUsingManager()
{
    // At most one manager sheet is made.
    if (!m_sheetController)
        showSyncManagerTable();
}

void TarvikSyncManager::executeAction()
{
    // Acts as a toggle: while items are queued or an import runs it stops the run, otherwise it
    // starts a full sync.
    if (!m_currentSyncItems.isEmpty() || m_currentImportController)
        stopSync();
    else
        syncAll();
}

void TarvikSyncManager::stopSync()
{
    // The flag stops new items from starting and stops merging. The running controllers are told
    // to stop, and their end callbacks close the run.
    m_syncStopped = true;
    sheetSyncStopping();
    if (m_currentCloudAccessController)
        m_currentCloudAccessController->stopDownload();
    if (m_currentImportController)
        m_currentImportController->stopImport();
}

// Steps of a run -------------------------------------------------------------------------------

void TarvikSyncManager::resetSyncItems()
{
    m_currentSyncItems.clear();
    m_nextSyncItemIndex = 0;
    // A fresh result object keeps earlier runs' totals out of this one; every import controller of
    // the run shares it.
    m_globalImportResult = std::make_shared<TarvikImportResult>();
    if (m_data)
        m_data->setClearLatestImportActivityIdsWithFirstNewActivity(true);
    m_isSingleItemSync = false;
}

void TarvikSyncManager::addSyncItem(const TarvikSyncItem::Ref& item)
{
    m_currentSyncItems.append(item);
}

void TarvikSyncManager::startSync()
{
    // Cleared before the check, and with no items the method returns before touching the undo
    // manager or m_runOpen.
    m_syncStopped = false;
    if (!nextSyncItemAvailable())
        return;
    // The outer group carries the "Sync" name and the inner one holds the changes.
    // endSyncAfterError and the destructor both end the two groups.
    if (platform::UndoManager* undo = m_data ? m_data->undoManager() : nullptr) {
        undo->setGroupsByEvent(false);
        undo->beginUndoGrouping();
        undo->setActionName(platform::localized(QStringLiteral("UNDO:Sync")));
        undo->beginUndoGrouping();
    }
    m_runOpen = true;
    makeSyncManagerWithInitialPage(TarvikSyncManagerPageProgress);
    sheetSyncStarted();
    // Before the first item: one that cannot start ends the run at once, which posts its end.
    platform::NotificationCenter::defaultCenter().post(kTarvikSyncManagerStartedDataImportNotificationName, this);
    startNextSyncItem();
}

bool TarvikSyncManager::nextSyncItemAvailable() const
{
    // The index is checked at both ends, so startNextSyncItem may read
    // m_currentSyncItems.at(m_nextSyncItemIndex) only after this returns true.
    return !m_syncStopped && m_nextSyncItemIndex >= 0 && m_nextSyncItemIndex < m_currentSyncItems.size();
}

void TarvikSyncManager::startNextSyncItem()
{
    const TarvikSyncItem::Ref item = m_currentSyncItems.at(m_nextSyncItemIndex);
    bool started = true;
    if (!item) {
        started = false;
    } else if (item->type() == TarvikSyncItemTypeUserFolder) {
        const std::optional<CodedDictionary>& info = item->info();
        // Without info the item is not treated as a file import and uses the default extensions.
        const bool isFileImport = info && info->value(kTarvikSyncItemIsFileImportInfoKey).toBool();
        const std::optional<QSet<QString>> extensions =
            info ? stringSet(info->value(kTarvikSyncItemAcceptableFileExtensionsInfoKey)) : std::nullopt;
        doImportFromURLs(item->urls(), isFileImport, extensions, false);
    } else if (item->type() == TarvikSyncItemTypeLocalDevice) {
        doSyncWithDevice();
    } else if (QZCloudAccessController* made = makeCurrentCloudControllerForItem(item)) {
        QZCloudAccessController& controller = *made;
        controller.setSendIndividualObjectsOnBackgroundThread(true);
        // The import controller is made before the download starts, so objects can be imported as
        // they arrive.
        prepareImportControllerForCloudAccessController(&controller);
        showSyncManagerWithPage(TarvikSyncManagerPageProgress,
                                platform::localizedFormat(QStringLiteral("UI:OSX:SyncManager:Processing:%@"),
                                                          item->name().value_or(QString())));
        // The download delegate is set last, after the import controller exists for the object
        // callbacks to use.
        controller.setDownloadDelegate(this);
        controller.startDownload();
    } else {
        started = false;
    }
    // Advanced before any skip, so the next call looks at the following item; importFailed relies
    // on index minus one being the running item.
    ++m_nextSyncItemIndex;
    // An item that starts nothing would never report back and hold the run open for good.
    if (!started) {
        platform::logLine(QStringLiteral("Sync item without a way to run it skipped"));
        proceedToNextSyncItemOrEndSync();
    }
}

bool TarvikSyncManager::prepareImportControllerForCloudAccessController(QZCloudAccessController*)
{
    // Returns false while an import is already in progress; the caller then starts nothing.
    if (m_currentImportController)
        return false;
    const QString task = platform::localized(QStringLiteral("UI:OSX:SyncManager:Importing Data"));
    showSyncManagerWithPage(TarvikSyncManagerPageProgress, task);
    // Indeterminate progress until the cloud controller reports steps.
    sheetShowProgress(task, std::nullopt, true, 0);
    m_currentImportController = std::make_shared<TarvikImportController>();
    // Every item's import adds to the run's shared result.
    m_currentImportController->setImportResult(m_globalImportResult);
    m_currentImportController->prepareImportWithDelegate(m_relay.get());
    return true;
}

void TarvikSyncManager::runImport(std::function<void(TarvikImportController&)> work)
{
    // The operation holds the controller, so releasing it during the merge leaves the import
    // thread's stack intact.
    std::shared_ptr<TarvikImportController> controller = m_currentImportController;
    std::shared_ptr<Relay> relay = m_relay;
    // The block captures the controller and relay, keeping both alive while the import runs. On
    // success the controller reports through the relay; an exception is caught and sent to the
    // main thread.
    platform::sharedOperationQueue().addOperationWithBlock([controller, relay, work = std::move(work)] {
        QString failure;
        try {
            work(*controller);
            return;
        } catch (const std::exception& exception) {
            failure = QString::fromUtf8(exception.what());
        } catch (...) {
            failure = QStringLiteral("unknown exception");
        }
        // Synchronous, so failure and controller are still valid inside the call; a manager
        // already gone is not called.
        platform::MainQueue::sync([&] {
            if (TarvikSyncManager* manager = relay->manager())
                manager->importFailed(controller.get(), failure);
        });
    });
}

void TarvikSyncManager::doImportFromURLs(const QList<QUrl>& urls, bool isFileImport,
                                         const std::optional<QSet<QString>>& fileExtensions, bool)
{
    if (!prepareImportControllerForCloudAccessController(nullptr))
        return;
    // With no extensions given, the import controller's defaults are used.
    const QSet<QString> allowed = fileExtensions.value_or(TarvikImportController::defaultFileExtensions());
    runImport([urls, isFileImport, allowed](TarvikImportController& controller) {
        controller.executeImportFiles(urls, isFileImport, allowed);
    });
}

void TarvikSyncManager::doSyncWithDevice()
{
    if (!prepareImportControllerForCloudAccessController(nullptr))
        return;
    runImport([](TarvikImportController& controller) { controller.executeSyncWithDevice(); });
}

void TarvikSyncManager::importFailed(TarvikImportController* controller, const QString& reason)
{
    platform::logLine(QStringLiteral("Import ended by exception: %1").arg(reason));
    // A failure from a controller that is no longer current is only logged.
    if (!controller || controller != m_currentImportController.get())
        return;
    // Like an item whose files could not be read: nothing of it is merged, the run goes on.
    m_globalImportResult->fileOpenErrors = true;
    // Because the index was advanced when the item started, index minus one is the failed item;
    // its URLs are recorded as unreadable.
    const qint64 index = m_nextSyncItemIndex - 1;
    if (index >= 0 && index < m_currentSyncItems.size() && m_currentSyncItems.at(index))
        for (const QUrl& url : m_currentSyncItems.at(index)->urls())
            m_globalImportResult->addOpenErrorURL(url);
    // A cloud item's download is stopped and released too, so it cannot report again after its
    // item has ended.
    if (m_currentCloudAccessController) {
        m_currentCloudAccessController->setDownloadDelegate(nullptr);
        m_currentCloudAccessController->stopDownload();
        releaseLater(m_currentCloudAccessController);
    }
    cleanupImportControllerAndContinueWithError(std::nullopt);
}

// Callbacks -------------------------------------------------------------------------------------

TarvikData* TarvikSyncManager::tarvikDataForTarvikImportController(TarvikImportController&)
{
    return m_data.get();
}

void TarvikSyncManager::tarvikImportControllerDidFinishImportingData(TarvikImportController& controller,
                                                                     TarvikDataImport& data)
{
    // Direct calls take the same route to the main thread as calls through the relay.
    m_relay->tarvikImportControllerDidFinishImportingData(controller, data);
}

void TarvikSyncManager::setMergeHandOver(MergeHandOver handOver)
{
    m_relay->m_handOver = std::move(handOver);
}

void TarvikSyncManager::mergeOnMainThread(TarvikImportController* controller, TarvikDataImport& data)
{
    // Data from an import that is no longer current is logged and dropped.
    if (controller != m_currentImportController.get()) {
        platform::logLine(QStringLiteral("Import data of a finished import ignored"));
        return;
    }
    finishedImportingData(data);
}

void TarvikSyncManager::finishedImportingData(TarvikDataImport& importData)
{
    // After a stop nothing is merged, but the item still ends below.
    if (!m_syncStopped && m_data) {
        if (QZCloudAccessController* cloud = m_currentCloudAccessController.get()) {
            TarvikDataAuxiliaryProperties& properties = *m_data->auxiliaryProperties();
            // The cloud controller's download state goes into the property for its service; any
            // other type stores nothing.
            const platform::CodedValue state = cloud->downloadState();
            switch (serviceTypeOfCloudAccessController(*cloud)) {
            case TarvikSyncItemTypeRunKeeper: properties.setRunKeeperDownloadState(state); break;
            case TarvikSyncItemTypeGarminConnect: properties.setGarminConnectDownloadState(state); break;
            case TarvikSyncItemTypeSuuntoMovescount: properties.setSuuntoMovescountDownloadState(state); break;
            case TarvikSyncItemTypeStrava: properties.setStravaDownloadState(state); break;
            case TarvikSyncItemTypeMapMyFitness: properties.setMapMyFitnessDownloadState(state); break;
            case TarvikSyncItemTypeSuuntoApp: properties.setSuuntoAppDownloadState(state); break;
            case TarvikSyncItemTypePolar: properties.setPolarDownloadState(state); break;
            default: break;
            }
        }
        const auto& importAthlete = importData.data().athleteRef();
        // Weight history is copied only when the imported athlete has some and the document has an
        // athlete.
        if (importAthlete && !importAthlete->weightHistory().isEmpty() && m_data->athleteRef())
            m_data->athleteRef()->importHistoryItemsFromAthlete(*importAthlete);
        if (!importData.data().activities().isEmpty()) {
            // Activities are added, and the notification posted, only when the import holds any.
            m_data->addTarvikData(importData.data(), m_appPreferences->addEstimatedPowerAfterImport());
            platform::NotificationCenter::defaultCenter().post(kTarvikSyncManagerAddedNewActivitiesNotificationName, this);
        }
    }
    // A cloud item does not end here, since more objects may still arrive; it ends when
    // processCloudDownloadDataForAccessController runs after the download.
    if (!m_currentCloudAccessController)
        cleanupImportControllerAndContinueWithError(std::nullopt);
}

void TarvikSyncManager::cloudAccessControllerDidStartDownload(QZCloudAccessController& controller)
{
    const TarvikSyncItem::Ref item = syncItemOfCloudAccessController(controller);
    sheetShowProgress(platform::localizedFormat(QStringLiteral("UI:OSX:SyncManager:Processing:%@"),
                                                item ? item->name().value_or(QString()) : QString()),
                      std::nullopt, true, 0);
}

void TarvikSyncManager::cloudAccessControllerDidCompleteDownloadStep(QZCloudAccessController& controller)
{
    // With no known total the progress is indeterminate; otherwise it is a fraction, for example
    // step 3 of 12 gives 0.25.
    const qint64 total = controller.totalSteps();
    if (total < 1)
        sheetShowProgress(std::nullopt, controller.currentTaskName(), true, 0);
    else
        sheetShowProgress(std::nullopt, controller.currentTaskName(), false,
                          double(controller.progressStep()) / double(total));
}

void TarvikSyncManager::cloudAccessControllerDidFinishDownloadOfObject(QZCloudAccessController&,
                                                                       const QVariant& object, const QVariant&)
{
    // Download thread. The controller stays while its download runs: it is only let go after
    // the download's end, on the main thread.
    const std::shared_ptr<TarvikImportController> importer = m_currentImportController;
    // An object that arrives after the import controller is released is ignored.
    if (!importer)
        return;
    // A list is imported as its elements; any other value is imported as a one-element list.
    const QList<QVariant> objects = object.typeId() == QMetaType::QVariantList ? object.toList() : QList<QVariant>{object};
    try {
        importer->resetData();
        importer->importData(objects, true);
    } catch (const std::exception& exception) {
        platform::logLine(QStringLiteral("Downloaded object not imported: %1").arg(QString::fromUtf8(exception.what())));
    } catch (...) {
        platform::logLine(QStringLiteral("Downloaded object not imported: unknown exception"));
    }
}

void TarvikSyncManager::cloudAccessControllerDidFinishDownload(QZCloudAccessController& controller, bool)
{
    // Cleared first, so no further download callbacks reach the manager for this controller.
    controller.setDownloadDelegate(nullptr);
    processCloudDownloadDataForAccessController(controller);
}

platform::Error TarvikSyncManager::serviceFailureError(const QString& serviceName)
{
    // Both texts carry the service name; the code is 0.
    return platform::Error(
        kTarvikApplicationErrorDomain, 0,
        QVariantMap{{platform::LocalizedDescriptionKey,
                     platform::localizedFormat(QStringLiteral("CLOUD:ImportFailed:Title: %@"), serviceName)},
                    {platform::LocalizedFailureReasonKey,
                     platform::localizedFormat(QStringLiteral("CLOUD:ImportFailed:Description:%@"), serviceName)}});
}

void TarvikSyncManager::processCloudDownloadDataForAccessController(QZCloudAccessController& controller)
{
    // A controller that is not current is logged but still ends the current item below; only the
    // current one is released.
    const bool isCurrent = &controller == m_currentCloudAccessController.get();
    if (!isCurrent)
        platform::logLine(QStringLiteral("Error in %1: Cloud controller %2 is not the current controller %3")
                              .arg(QStringLiteral("processCloudDownloadDataForAccessController"),
                                   QString::number(quintptr(&controller), 16),
                                   QString::number(quintptr(m_currentCloudAccessController.get()), 16)));
    std::optional<platform::Error> error;
    if (!m_syncStopped) {
        const int type = serviceTypeOfCloudAccessController(controller);
        // A Garmin Connect login failure becomes an error that the sheet presents.
        if (type == TarvikSyncItemTypeGarminConnect && controller.loginFailed()) {
            error = serviceFailureError(controller.serviceName());
        } else if (type == TarvikSyncItemTypeWithings || type == TarvikSyncItemTypeFitbit) {
            const QVariantList objects = controller.outputDataObjects();
            if (!objects.isEmpty() && m_data && m_data->athleteRef()) {
                QList<QVariantMap> measures;
                for (const QVariant& object : objects)
                    if (object.typeId() == QMetaType::QVariantMap)
                        measures.append(object.toMap());
                const qint64 added =
                    m_data->athleteRef()->importWithingsHistory(measures, !controller.resyncEverything());
                m_globalImportResult->increaseNumberOfImportedAthleteLogEntriesBy(added);
            }
        }
    }
    if (isCurrent)
        releaseLater(m_currentCloudAccessController);
    cleanupImportControllerAndContinueWithError(error);
}

void TarvikSyncManager::cleanupImportControllerAndContinueWithError(const std::optional<platform::Error>& error)
{
    // Released on the main queue in every case, so the next item can make a new import controller.
    releaseLater(m_currentImportController);
    if (!error) {
        proceedToNextSyncItemOrEndSync();
        return;
    }
    platform::logLine(QStringLiteral("Sync error: %1").arg(error->localizedDescription()));
    // Without a sheet to dismiss it the run would stay open for good: it ends as after a
    // dismissed error.
    if (!sheetPresentError(*error))
        endSyncAfterError(true);
}

void TarvikSyncManager::proceedToNextSyncItemOrEndSync()
{
    if (nextSyncItemAvailable())
        startNextSyncItem();
    else
        endSyncAfterError(false);
}

void TarvikSyncManager::endSyncAfterError(bool afterError)
{
    // Returns at once when no run is open, so a second call does nothing.
    if (!m_runOpen)
        return;
    m_runOpen = false;
    if (platform::UndoManager* undo = m_data ? m_data->undoManager() : nullptr) {
        undo->endUndoGrouping();
        undo->endUndoGrouping();
        undo->setGroupsByEvent(true);
    }
    postNotificationWithUserInfoNamed(kTarvikSyncManagerFinishedDataImportNotificationName);
    // An error with nothing imported resets the items and returns to the table, without showing
    // results.
    if (afterError && m_globalImportResult->isEmpty()) {
        resetSyncItems();
        sheetShowTable();
        return;
    }
    std::optional<QString> notice;
    // A result empty even when errors are counted gets the empty-sync notice, and one with no
    // activities gets the no-activities notice. Either is posted after the results are presented,
    // with the document data as sender.
    if (m_globalImportResult->isEmptyRegardlessOfErrors())
        notice = kTarvikSyncManagerCompletedEmptySyncNotificationName;
    else if (m_globalImportResult->numberOfImportedActivities() == 0)
        notice = kTarvikSyncManagerCompletedNoActivitiesNotificationName;
    m_currentSyncItems.clear();
    presentImportResults();
    if (notice)
        platform::NotificationCenter::defaultCenter().post(*notice, m_data.get());
}

void TarvikSyncManager::postNotificationWithUserInfoNamed(const QString& name)
{
    // The user info carries the run's number of imported activities.
    platform::NotificationCenter::defaultCenter().post(
        name, this,
        QVariantMap{{kTarvikSyncManagerFinishedDataImportNumberOfNewActivitiesKey,
                     m_globalImportResult->numberOfImportedActivities()}});
}
