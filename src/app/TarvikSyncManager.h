#pragma once

#include "src/app/CloudLoginSheetController.h"
#include "src/app/TarvikImportActivity.h"
#include "src/app/TarvikSyncManagerCloudAccess.h"
#include "src/core/data/TarvikData.h"
#include "src/core/library/TarvikDocumentSyncPreferences.h"
#include "src/import/TarvikImportController.h"
#include "src/import/TarvikImportResult.h"

#include "platform/core/Error.h"

#include <QList>
#include <QSet>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class AppPreferences;
class QZFitbitAccessController;
class QZGarminConnectAccessController;
class QZMapMyFitnessAccessController;
class QZPolarAccessController;
class QZRunKeeperAccessController;
class QZStravaAccessController;
class QZSuuntoAppAccessController;
class QZSuuntoMovescountAccessController;
class QZWithingsAccessController;
class TarvikDocument;
class TarvikDocumentPreferences;
class TarvikSyncManagerSheetController;

namespace platform {
class OpenPanel;
class Window;
}

// Notifications of a run (names are their own values).
inline const QString kTarvikSyncManagerStartedDataImportNotificationName =
    QStringLiteral("kTarvikSyncManagerStartedDataImportNotificationName");
inline const QString kTarvikSyncManagerAddedNewActivitiesNotificationName =
    QStringLiteral("kTarvikSyncManagerAddedNewActivitiesNotificationName");
inline const QString kTarvikSyncManagerFinishedDataImportNotificationName =
    QStringLiteral("kTarvikSyncManagerFinishedDataImportNotificationName");
inline const QString kTarvikSyncManagerFinishedDataImportNumberOfNewActivitiesKey =
    QStringLiteral("kTarvikSyncManagerFinishedDataImportNumberOfNewActivitiesKey");
inline const QString kTarvikSyncManagerCompletedEmptySyncNotificationName =
    QStringLiteral("kTarvikSyncManagerCompletedEmptySyncNotificationName");
inline const QString kTarvikSyncManagerCompletedNoActivitiesNotificationName =
    QStringLiteral("kTarvikSyncManagerCompletedNoActivitiesNotificationName");
inline const QString kTarvikSyncManagerSheetDidCloseNotificationName =
    QStringLiteral("kTarvikSyncManagerSheetDidCloseNotificationName");

// Posted by the document, with its data as object, when a phone sync ends.
inline const QString kTarvikNetworkSyncDidFinishNotificationName =
    QStringLiteral("kTarvikNetworkSyncDidFinishNotificationName");
inline const QString kTarvikNetworkSyncDidFinishNotificationNumberOfNewActivitiesKey =
    QStringLiteral("kTarvikNetworkSyncDidFinishNotificationNumberOfNewActivitiesKey");

// The application's own error domain: its product identifier.
inline const QString kTarvikApplicationErrorDomain = QStringLiteral("com.hollin.tarvik5");

// Pages of the sync sheet.
enum TarvikSyncManagerPage : int {
    TarvikSyncManagerPageTable = 0,
    TarvikSyncManagerPageProgress = 1,
    TarvikSyncManagerPageResult = 2,
};

// Runs every import of one document: a run is a list of sync items worked off one after the
// other, each with a fresh import controller (and, for an online service, the service's
// downloader). Each finished import is merged into the document's data on the main thread
// while the importing thread waits; the whole run is one undo step "UNDO:Sync". Main thread,
// except the two callbacks that arrive on the importing or download thread.
class TarvikSyncManager : public TarvikImportControllerDelegate,
                          public QZCloudAccessControllerDownloadDelegate,
                          public QZAuthorizationAccessControllerDelegate,
                          public CloudLoginSheetControllerDelegate,
                          public TarvikImportActivity {
public:
    using Ref = std::shared_ptr<TarvikSyncManager>;
    using ItemList = QList<TarvikSyncItem::Ref>;

    // Keeps the data, the document (may be null in tests), the data's preferences, their sync
    // items and the shared application preferences.
    TarvikSyncManager(TarvikData::Ref data, TarvikDocument* document);
    ~TarvikSyncManager() override;
    TarvikSyncManager(const TarvikSyncManager&) = delete;
    TarvikSyncManager& operator=(const TarvikSyncManager&) = delete;

    const TarvikData::Ref& data() const { return m_data; }
    TarvikDocument* document() const { return m_document; }
    const platform::Ref<TarvikDocumentSyncPreferences>& syncPreferences() const { return m_syncPreferences; }

    platform::Window* hostWindow() const { return m_hostWindow; }
    void setHostWindow(platform::Window* window) { m_hostWindow = window; }
    bool resyncEverything() const { return m_resyncEverything; }
    // Also written to the application preferences, which the sheet's cells follow.
    void setResyncEverything(bool value);
    // No sync sheet at all: no progress, result, table or error presentation.
    bool suppressUI() const { return m_suppressUI; }
    void setSuppressUI(bool value) { m_suppressUI = value; }

    // True while an import controller exists; the document refuses autosave meanwhile.
    bool isCurrentlyImporting() const override { return m_currentImportController != nullptr; }
    bool syncStopped() const { return m_syncStopped; }
    bool isSingleItemSync() const { return m_isSingleItemSync; }
    qint64 nextSyncItemIndex() const { return m_nextSyncItemIndex; }
    const ItemList& currentSyncItems() const { return m_currentSyncItems; }
    // Run-wide counts; kept after a run until the next reset.
    const std::shared_ptr<TarvikImportResult>& globalImportResult() const { return m_globalImportResult; }
    TarvikImportController* currentImportController() const { return m_currentImportController.get(); }
    QZCloudAccessController* currentCloudAccessController() const { return m_currentCloudAccessController.get(); }
    TarvikSyncManagerSheetController* sheetController() const { return m_sheetController.get(); }

    // Starting runs ---------------------------------------------------------------------------
    // Every active item that is set up, in stored order; the table page when none qualifies.
    void syncAll();
    // One item; an item that still needs set-up starts nothing.
    void syncUsingItem(const TarvikSyncItem::Ref& item);
    void syncUsingItemType(int type);
    // A run of one temporary user-folder item; no extensions means every known format.
    void importFromURLs(const QList<QUrl>& urls, const std::optional<QSet<QString>>& acceptableFileExtensions);
    // The sheet's table page unless a sheet exists.
    void syncUsingManager();
    // The sheet's action button: stop a running run, else sync all.
    void executeAction();
    // The run ends after the current item; its data is not merged.
    void stopSync();

    // Callbacks -------------------------------------------------------------------------------
    TarvikData* tarvikDataForTarvikImportController(TarvikImportController& controller) override;
    // Importing thread: hands the merge to the main thread and waits for it.
    void tarvikImportControllerDidFinishImportingData(TarvikImportController& controller,
                                                      TarvikDataImport& data) override;
    void cloudAccessControllerDidStartDownload(QZCloudAccessController& controller) override;
    void cloudAccessControllerDidCompleteDownloadStep(QZCloudAccessController& controller) override;
    void cloudAccessControllerDidFinishDownload(QZCloudAccessController& controller, bool success) override;
    // Download thread: the object is read and merged before the download goes on.
    void cloudAccessControllerDidFinishDownloadOfObject(QZCloudAccessController& controller, const QVariant& object,
                                                        const QVariant& contextInfo) override;

    // The downloader of a service item: by default the service set-up below; tests put
    // doubles here. None leaves the item without a run.
    using CloudControllerFactory = std::function<std::unique_ptr<QZCloudAccessController>(const TarvikSyncItem::Ref&)>;
    void setCloudControllerFactory(CloudControllerFactory factory) { m_cloudControllerFactory = std::move(factory); }
    // Makes the item's service controller the current one (serving the item, with the run's
    // resync flag) and answers it; null for kinds without one, or when another controller is
    // still current, which is refused.
    QZCloudAccessController* makeCurrentCloudControllerForItem(const TarvikSyncItem::Ref& item);
    // The old controller is let go after the caller has returned.
    void setCurrentCloudAccessController(std::shared_ptr<QZCloudAccessController> controller);
    // A service authorisation (its login sheet or the service's own) holds the current
    // controller: no run may start meanwhile.
    bool isAuthorizingService() const;

    // How a finished import reaches the main thread while its thread waits. By default the
    // main queue; the document may route it through its data hold.
    using MergeHandOver = std::function<void(const std::function<void()>&)>;
    // Set while no run is under way.
    void setMergeHandOver(MergeHandOver handOver);

    // Steps of a run ----------------------------------------------------------------------------
    void resetSyncItems();
    void addSyncItem(const TarvikSyncItem::Ref& item);
    void startSync();
    bool nextSyncItemAvailable() const;
    void startNextSyncItem();
    // False (and nothing done) while an import controller exists.
    bool prepareImportControllerForCloudAccessController(QZCloudAccessController* controller);
    void doImportFromURLs(const QList<QUrl>& urls, bool isFileImport,
                          const std::optional<QSet<QString>>& fileExtensions, bool usingSecurityScopedURLs);
    void doSyncWithDevice();
    // The merge: main thread only.
    void finishedImportingData(TarvikDataImport& importData);
    void processCloudDownloadDataForAccessController(QZCloudAccessController& controller);
    void cleanupImportControllerAndContinueWithError(const std::optional<platform::Error>& error);
    void proceedToNextSyncItemOrEndSync();
    void endSyncAfterError(bool afterError);
    void postNotificationWithUserInfoNamed(const QString& name);
    // The service failure of the application's error domain.
    static platform::Error serviceFailureError(const QString& serviceName);

    // Sheet handling ------------------------------------------------------------------------------
    // These and the sheet messages below live with the sync sheet; without a sheet the manager
    // behaves as with suppressUI.
    void makeSyncManagerWithInitialPage(int page);
    void showSyncManagerWithPage(int page, const std::optional<QString>& initialTask);
    void showSyncManagerTable();
    void presentImportResults();
    void syncManagerSheetDidClose(TarvikSyncManagerSheetController& sheet);
    // The user dismissed a presented error: the run ends.
    void didFinishPresentingSyncError();

    // Messages to the sheet, each doing nothing without one.
    void sheetSyncStarted();
    void sheetShowProgress(const std::optional<QString>& task, const std::optional<QString>& message,
                           bool indeterminate, double progress);
    void sheetSyncStopping();
    // True when a sheet shows the error and will call didFinishPresentingSyncError.
    bool sheetPresentError(const platform::Error& error);
    void sheetShowTable();
    void sheetDismiss();
    void sheetShowResult();

private:
    class Relay;
    void runImport(std::function<void(TarvikImportController&)> work);
    void importFailed(TarvikImportController* controller, const QString& reason);
    void mergeOnMainThread(TarvikImportController* controller, TarvikDataImport& data);

    TarvikData::Ref m_data;
    TarvikDocument* m_document = nullptr;
    platform::Ref<TarvikDocumentPreferences> m_preferences;
    platform::Ref<TarvikDocumentSyncPreferences> m_syncPreferences;
    AppPreferences* m_appPreferences = nullptr;
    std::shared_ptr<TarvikSyncManagerSheetController> m_sheetController;
    std::shared_ptr<TarvikImportController> m_currentImportController;
    platform::Window* m_hostWindow = nullptr;
    bool m_resyncEverything = false;
    bool m_suppressUI = false;
    bool m_syncStopped = false;
    std::shared_ptr<TarvikImportResult> m_globalImportResult;
    std::shared_ptr<QZCloudAccessController> m_currentCloudAccessController;
    qint64 m_nextSyncItemIndex = 0;
    ItemList m_currentSyncItems;
    bool m_isSingleItemSync = false;
    bool m_runOpen = false;
    CloudControllerFactory m_cloudControllerFactory;
    std::shared_ptr<Relay> m_relay;

    // Set-up of sync items from the sync sheet, and its user-folder panel -------------------------
public:
    // The sheet's set-up request: the sheet leaves the screen (or shows its progress page for a
    // browser authorisation) while the set-up runs.
    void setupSyncItem(const TarvikSyncItem::Ref& item);
    void startAuthorizationForItem(const TarvikSyncItem::Ref& item);
    // An open panel on the host window; a confirmed folder becomes the item's one URL.
    void selectUserFolderForItem(const TarvikSyncItem::Ref& item);
    // The folder panel enables existing folders that are not document packages.
    static bool panelShouldEnableURL(const QUrl& url);
    // The running folder panel; null when none runs.
    platform::OpenPanel* userFolderPanel() const { return m_userFolderPanel.get(); }

    // Service set-up: each builds its service's controller with this build's client
    // credentials, the download limits of the application preferences, the stored download
    // state and (unless asked not to) the stored authorisation.
    std::unique_ptr<QZGarminConnectAccessController> setupGarminConnectController(bool withoutStoredAuthorization);
    std::unique_ptr<QZSuuntoMovescountAccessController> setupSuuntoMovescountController(bool withoutStoredAuthorization);
    std::unique_ptr<QZStravaAccessController> setupStravaController(bool withoutStoredAuthorization);
    std::unique_ptr<QZRunKeeperAccessController> setupRunKeeperController(bool withoutStoredAuthorization);
    std::unique_ptr<QZMapMyFitnessAccessController> setupMapMyFitnessController(bool withoutStoredAuthorization);
    std::unique_ptr<QZWithingsAccessController> setupWithingsController(bool withoutStoredAuthorization);
    std::unique_ptr<QZFitbitAccessController> setupFitbitController(bool withoutStoredAuthorization);
    std::unique_ptr<QZSuuntoAppAccessController> setupSuuntoAppController(bool withoutStoredAuthorization);
    std::unique_ptr<QZPolarAccessController> setupPolarController(bool withoutStoredAuthorization);
    // The set-up of the kind; none for kinds without a service.
    std::unique_ptr<QZCloudAccessController> setupServiceControllerForType(int type, bool withoutStoredAuthorization);
    // Everything again only for a run of one item.
    void setResyncEverythingCloudSyncFlag(QZCloudAccessController& controller);

    // Authorisation ---------------------------------------------------------------------------
    void startAuthorizationUsingLoginSheetForController(const std::shared_ptr<QZCloudAccessController>& controller);
    CloudLoginSheetController* cloudLoginSheetController() const { return m_cloudLoginSheetController.get(); }
    void cloudLoginSheetControllerDidEndWithAuthorizationInfo(CloudLoginSheetController& sheet,
                                                              const std::optional<QVariantMap>& info) override;
    void authorizationAccessControllerDidFinishAuthorization(QZAuthorizationAccessController& controller) override;
    // Any thread, also during a download: the refreshed authorisation is stored on the main queue.
    void authorizationAccessControllerDidUpdateAuthorization(QZAuthorizationAccessController& controller,
                                                             bool success) override;
    void authorizationAccessControllerDidCancelAuthorization(QZAuthorizationAccessController& controller) override;
    void authorizationAccessControllerDidLoadData(QZAuthorizationAccessController&, const QVariant&) override {}

private:
    // Ends an authorisation: no current controller, the sheet's table again.
    void endServiceAuthorization();
    bool isAuthorizationOfCurrentController(const QZAuthorizationAccessController& controller) const;
    // A start refused while a service authorisation runs (with a beep).
    bool refuseWhileAuthorizing() const;
    // Steps 2 to 4 of every set-up: sheet host (not for Garmin Connect), download state,
    // authorisation.
    void configureServiceController(QZCloudAccessController& controller, int type, bool withoutStoredAuthorization,
                                    const std::optional<platform::CodedValue>& downloadState);

    std::shared_ptr<platform::OpenPanel> m_userFolderPanel;
    std::shared_ptr<CloudLoginSheetController> m_cloudLoginSheetController;
    // The current service controller is authorising, not downloading.
    bool m_authorizingService = false;
};
