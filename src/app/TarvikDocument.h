#pragma once

#include "platform/ui/Alert.h"
#include "platform/ui/Document.h"
#include "platform/ui/PrintInfo.h"
#include "platform/ui/SavePanel.h"
#include "platform/ui/Validation.h"
#include "src/app/NetworkProgressSheetController.h"
#include "src/app/TarvikImportActivity.h"
#include "src/charts/TarvikPublishingDataSheetController.h"
#include "src/charts/TarvikPublishingGeneratorSheetController.h"
#include "src/core/data/TarvikData.h"
#include "src/network/TarvikNetworkEngine.h"

#include <QHash>
#include <QPointer>
#include <deque>
#include <memory>
#include <optional>

class TarvikDocumentPreferences;
class TarvikDocumentUpgradeWindowController;
class TarvikSummaryWindowController;
class TarvikEquipmentWindowController;
class TarvikSyncManager;
class TarvikWindowController;
namespace platform {
class Button;
class View;
}

// Posted with the document 1.0 s after its main window controller was made; the user info
// holds the document id under the key below (empty without an id).
inline const QString kTarvikDocumentWindowContollerDidFinishSetupNotificationName =
    QStringLiteral("kTarvikDocumentWindowContollerDidFinishSetupNotificationName");
inline const QString kTarvikDocumentWindowContollerDidFinishSetupNotificationDocumentIdKey =
    QStringLiteral("kTarvikDocumentWindowContollerDidFinishSetupNotificationDocumentIdKey");

// The document types the application declares; only the current one is written.
inline const QString kTarvikCurrentDocumentType = QStringLiteral("com.hollin.tarvik5.document");
inline const QString kTarvik4DocumentType = QStringLiteral("com.hollin.tarvik4.document");
inline const QString kTarvik3DocumentType = QStringLiteral("com.hollin.tarvik3.document");
inline const QString kTarvikLegacyDocumentType = QStringLiteral("com.dunmere.tarvik");

// What the upgrade of an older document hands to its operation: the version it starts from
// and the option bits (1 recalculate activities, 2 update training thresholds, 4 regions).
inline const QString kTarvikDocumentUpgradeInfoFromVersionKey = QStringLiteral("kTarvikDocumentUpgradeInfoFromVersionKey");
inline const QString kTarvikDocumentUpgradeInfoOptionsKey = QStringLiteral("kTarvikDocumentUpgradeInfoOptionsKey");

// The application's document: it owns the document data, reads it from a package (or from a
// legacy single file), writes it back only as a package of the current type, and serves the
// phone-sync engine as its delegate. Every document is read with checked classes.
class TarvikDocument : public platform::Document,
                       public TarvikNetworkDelegate,
                       public NetworkProgressSheetDelegate,
                       public TarvikPublishingDataSheetDelegate,
                       public TarvikPublishingGeneratorSheetDelegate,
                       public platform::MenuItemValidation {
    PLATFORM_ACTION_TABLE
public:
    using Ref = std::shared_ptr<TarvikDocument>;

    // New empty data whose undo goes to the document's undo manager.
    bool initWithType(const QString& type, platform::Error* error) override;

    const TarvikData::Ref& tarvikData() const { return m_tarvikData; }
    // Takes the data (null is accepted); the old data stops its timer and its undo.
    void setTarvikData(const TarvikData::Ref& data);
    // The preferences of the data, or null without data.
    platform::Ref<TarvikDocumentPreferences> documentPreferences() const;

    // False while the data's background work runs (quitting then would lose it).
    bool documentCanClose() const;

    // The main window's controller (the first one made), or null before the windows exist.
    platform::WindowController* controller() const;
    // The same as the application's main window controller; null for a stand-in or an upgrade window.
    TarvikWindowController* mainWindowController() const;

    // The main window controller; for a document of an older type only the upgrade window
    // (TarvikDocumentUpgrade.cpp).
    void makeWindowControllers() override;
    // The upgrade of an older document: started from its window, the conversion on the shared
    // queue, the main window when it is done (always, whatever the conversion did); cancelling
    // closes the document unconverted.
    void startUpgrade();
    virtual void upgradeInBackgroundWithInfo(const QVariantMap& info);
    void upgradeComplete();
    void cancelUpgrade();
    bool upgradePendingOrRunning() const;
    TarvikDocumentUpgradeWindowController* upgradeWindowController() const { return m_upgradeWindowController.get(); }
    static unsigned upgradeOptionsFromPreferences();
    // Makes the main window controller (through the factory when one is set), starts
    // the date-groups refresh, and 1.0 s later posts the ready notification and then starts the
    // data's pending upgrade tasks.
    void makeTarvikWindowController();
    using MainWindowControllerFactory = std::function<std::shared_ptr<platform::WindowController>(TarvikDocument&)>;
    // Set once by the main window; the tests hand in a double.
    static void setMainWindowControllerFactory(MainWindowControllerFactory factory);
    bool prepareSavePanel(platform::SavePanel& panel) override;
    ~TarvikDocument() override;

    // Settings --------------------------------------------------------------------------------
    bool canConcurrentlyReadDocumentsOfType(const QString&) const override { return true; }
    bool canAsynchronouslyWriteToURL(const QUrl&, const QString&, platform::SaveOperation) const override
    {
        return true;
    }
    // The application preference, asked at every call.
    bool autosavesInPlace() const override;
    bool autosavesDrafts() const override { return autosavesInPlace(); }
    bool preservesVersions() const override { return autosavesInPlace(); }
    // False while the data reads its tracks from the package on demand.
    bool isEntireFileLoaded() const { return !m_tarvikData || !m_tarvikData->hasFileWrapper(); }
    bool isCurrentFileType() const { return fileType() == kTarvikCurrentDocumentType; }
    // Set when the document was read from an older type: the data version (2, 3 or 4) an
    // upgrade starts from.
    bool documentNeedsUpgrade() const { return m_documentNeedsUpgrade; }
    qint64 currentDocumentDataVersion() const { return m_currentDocumentDataVersion; }
    // The sync manager of the main window; null while the document has no main window.
    TarvikSyncManager* syncManager() const;

    // Reading ---------------------------------------------------------------------------------
    // Reads and, until older documents can be upgraded, refuses one of an older type.
    bool readFromURL(const QUrl& url, const QString& type, platform::Error* error) override;
    // A package (never for the legacy type); any other form goes to readFromData.
    bool readFromFileWrapper(const platform::FileWrapperRef& wrapper, const QString& type,
                             platform::Error* error) override;
    // A legacy single file: the data root under "data20", "data" or "tarvikData" and its
    // "documentPreferences"; -4 when either is missing or a class is not one the model reads.
    bool readFromData(const QByteArray& data, const QString& type, platform::Error* error) override;
    // A package's own date changes only with its top-level entries: its "core" part, which
    // every save that changes the document rewrites, counts too.
    QByteArray diskStampOfURL(const QUrl& url) const override;

    // Writing ---------------------------------------------------------------------------------
    // The package tree, written incrementally; without data the save fails with a write error.
    platform::FileWrapperRef fileWrapperOfType(const QString& type, platform::Error* error) override;
    // The single-file form is never written: reaching it is a programming error.
    std::optional<QByteArray> dataOfType(const QString& type, platform::Error* error) override;
    bool longSaveOperationInProgress() const { return m_longSaveOperationInProgress; }
    void setLongSaveOperationInProgress(bool inProgress) { m_longSaveOperationInProgress = inProgress; }
    // Keeps the data's cached package tree in step with the file; after a Save As tells the
    // document controller of the move.
    void setFileURL(const QUrl& url) override;
    const QUrl& preSaveAsURL() const { return m_preSaveAsURL; }
    void setPreSaveAsURL(const QUrl& url) { m_preSaveAsURL = url; }

    // Window controllers ------------------------------------------------------------------------
    // "<URL without query and fragment>/:<kind>"; empty for an untitled document.
    static QString frameAutosaveName(const QUrl& url, const QString& kind);
    void updateWindowControllerFrameNames();
    // Adds a window controller whose frame is remembered under `kind` ("main", "summary", …).
    void addWindowControllerOfKind(std::shared_ptr<platform::WindowController> controller, const QString& kind);
    void removeWindowController(platform::WindowController* controller) override;

    // Saving and closing (TarvikDocumentSaving.cpp) ------------------------------------------
    // Save runs Save As for a document whose type cannot be written (an older one with its URL).
    using platform::Document::saveDocument;
    void saveDocument();
    // Remembers the URL it leaves, for setFileURL.
    void saveDocumentAs();
    void saveDocumentTo();
    // Every save passes here: a cancellable autosave is refused while the document is busy;
    // a long save is announced; the data learns how the save ended. Saves run one at a time.
    void saveToURL(const QUrl& url, const QString& type, platform::SaveOperation operation,
                   SaveCompletion completion) override;
    // False (with the user-cancelled error) for a cancellable autosave while a phone is
    // connected, the sync manager imports or the background processor works.
    bool isSavingDocumentPossible(platform::Error* error) const;
    // Post the starting and the finished notice of a long save on the main queue, later.
    void showDocumentSaveProgress();
    void hideDocumentSaveProgress();
    // The sync manager of the main window, when there is one (what a save asks of it).
    TarvikImportActivity* importActivity() const;
    bool canSkipSavingPreferencesOnClose() const { return m_canSkipSavingPreferencesOnClose; }
    // Refused at once while the background processor works; otherwise the platform's check,
    // during which a close writes nothing unless the document is clean.
    void canCloseDocumentWithDelegate(ShouldCloseCallback callback, void* context) override;
    void invokeShouldClose(const ShouldCloseCallback& callback, void* context, bool shouldClose);
    // Closes, then writes only the "preferences" part of a clean current-type package.
    void close() override;
    // The save items are disabled while the background processor works.
    bool validateMenuItem(platform::MenuItem& item) override;
    // As the phone-sync engine's delegate: automatic pairing is never used, and a save
    // request is answered yes at once (the document saves on its own schedule).
    bool networkShouldUseAutomaticPairing(TarvikNetworkEngine&, const QString&, bool) override { return false; }
    void networkSaveData(TarvikNetworkEngine&, std::function<void(bool)> done) override { done(true); }

    // Phone sync (TarvikDocumentNetwork.cpp) ---------------------------------------------------
    // Asks the user on the main window whether the phone may pair.
    void networkPerformPairing(TarvikNetworkEngine& network, const platform::CodedValue& peerInfo, const QString& host) override;
    void networkAcceptedPairingRequest(TarvikNetworkEngine& network, const platform::CodedValue& peerInfo,
                                       const QString& host) override;
    void networkWillDownloadNextItem(TarvikNetworkEngine&, const QString& description, qint64 index, qint64 total) override;
    void networkDidDownloadItem(TarvikNetworkEngine&, qint64 index, qint64 total) override;
    void networkPeerRequestedItem(TarvikNetworkEngine&, const QString& description, qint64 index, qint64 total) override;
    // Ends an unanswered pairing alert without answering, dismisses the progress sheet and
    // posts the finished notification, also when nothing arrived.
    void networkDidCloseConnection(TarvikNetworkEngine& network, TarvikNetworkPeer* peer) override;
    void networkPeerDeclinedSync(TarvikNetworkEngine& network, TarvikNetworkPeer* peer) override;
    // Never a second sheet over the first.
    void showNetworkProgressSheetWithPeerInfo(const platform::CodedValue& peerInfo);
    void networkProgressSheetDidClose(NetworkProgressSheetController& sheet) override;
    // A total below 1 shows the turning indicator; a null message keeps the shown one.
    void updateProgressWithMessage(const QString& message, qint64 index, qint64 total);
    platform::Alert* networkPairingAlert() const { return m_networkPairingAlert.get(); }
    bool shouldHandleNetwork() const { return m_shouldHandleNetwork; }
    NetworkProgressSheetController* networkProgressSheetController() const { return m_networkProgressSheetController.get(); }
    // Changes of the data from outside the interface (a sync run's merge, ...) go through
    // here: they run on the main thread now, or, while a save reads the data, once its
    // package tree exists, in the order they came.
    void performDataChange(std::function<void()> change);
    // From a worker thread: waits until the change has run on the main thread.
    void performDataChangeAndWait(const std::function<void()>& change);

    // The athlete's picture (TarvikDocumentAthletePicture.cpp): from one image file chosen in a
    // panel on the main window, or the user's own account picture; anything that is no image
    // leaves the picture as it was, silently.
    void selectAthletePictureFile(const platform::ActionArgument& sender = nullptr);
    void setAthletePictureToUserPicture(const platform::ActionArgument& sender = nullptr);
    platform::OpenPanel* athletePicturePanel() const { return m_athletePicturePanel.get(); }

    // Publishing as web pages (TarvikDocumentPublishing.cpp): the data sheet, and once it ends
    // with Publish the generator sheet, each at most once at a time.
    void showPublishingDataSheet(const platform::ActionArgument& sender = nullptr);
    void showPublishingGeneratorSheet(const platform::ActionArgument& sender = nullptr);
    void publishingDataSheetDidClose(TarvikPublishingDataSheetController& sheet) override;
    void publishingGeneratorSheetDidClose(TarvikPublishingGeneratorSheetController& sheet) override;
    bool canShowPublishingDataSheet() const;
    TarvikPublishingDataSheetController* publishingDataSheetController() const { return m_publishingDataSheet.get(); }
    TarvikPublishingGeneratorSheetController* publishingGeneratorSheetController() const
    {
        return m_publishingGeneratorSheet.get();
    }

    // Export (TarvikDocumentExport.cpp): a save panel on the main window with the format popup
    // and "all in the active filter"; a failed write is presented there with its reason.
    void exportActivity(const platform::ActionArgument& sender = nullptr);
    // The popup's choice is remembered and becomes the panel's only file type.
    void exportDataPanelSelectedFormatChanged(const platform::ActionArgument& sender);
    // An index outside the formats is GPX.
    static int exportFormatForIndex(qint64 index);
    static QString exportFormatExtensionForIndex(qint64 index);
    platform::SavePanel* exportPanel() const { return m_exportPanel.get(); }
    platform::Button* exportPanelAllCheckbox() const { return m_exportPanelAllCheckbox.data(); }
    bool canExportActivities() const;
    void cancelImportOrSynch(const platform::ActionArgument& = nullptr) {}

    // Join and merge (TarvikDocumentJoinMerge.cpp): a beep below two selected activities; the
    // new activity is selected a moment later, once the displays list it.
    void joinSelectedActivities(const platform::ActionArgument& sender = nullptr);
    void mergeSelectedActivities(const platform::ActionArgument& sender = nullptr);
    bool canJoinOrMergeSelectedActivities() const;
    void selectActivity(const TarvikData::ActivityRef& activity);

    // Shows the document's file selected in the desktop's file manager.
    void showInFinder(const platform::ActionArgument& sender = nullptr);

    // The training summary (TarvikDocumentSummary.cpp): one window, made on first use.
    TarvikSummaryWindowController* summaryWindowController() const;
    TarvikSummaryWindowController* showTrainingSummary();
    void toggleTarvikSummary(const platform::ActionArgument& sender = nullptr);
    // The summary, switched to its athlete log a moment later.
    void showTarvikAthleteLog(const platform::ActionArgument& sender = nullptr);
    // The equipment window (TarvikDocumentEquipment.cpp) -------------------------------------
    // The first window controller of the document that is a T; null without one.
    template <class T>
    T* findWindowControllerWithClass() const
    {
        for (const auto& controller : windowControllers())
            if (auto* found = dynamic_cast<T*>(controller.get()))
                return found;
        return nullptr;
    }
    TarvikEquipmentWindowController* equipmentController() const;
    // Brings the document's one equipment window to the front, made with the ids to select
    // when there is none yet (an open one ignores them); then, on request, its new-item sheet.
    TarvikEquipmentWindowController* showTarvikEquipment(const platform::ActionArgument& sender, bool addNewEquipment,
                                                         const QStringList& initiallySelectedEquipment);
    void toggleTarvikEquipment(const platform::ActionArgument& sender = nullptr);
    // The equipment window with its new-item sheet.
    void showTarvikEquipmentAndOpenNewEquipmentSheet(const platform::ActionArgument& sender = nullptr);
    // Selects the item in the open equipment window, or opens the window with it selected.
    void displayEquipmentWithId(const QString& equipmentId);
    // Closes the equipment and summary windows, the last made first.
    void hideDocumentFeatues(const platform::ActionArgument& sender = nullptr);
    void showTarvikDocumentFeatues(const platform::ActionArgument& = nullptr) {}

    // Printing (TarvikDocumentPrinting.cpp): one page, the current activity's map over its
    // chart or the map of the activities shown, fitted to the paper without margins. False
    // when the job failed (the error is presented).
    void printDocument(const platform::ActionArgument& sender = nullptr);
    bool printDocumentWithSettings(const QVariantMap& settings, bool showPrintPanel);
    platform::PrintInfo& printInfo() { return m_printInfo; }
    // The page in points: the imageable bounds less the margins, divided by the scaling factor.
    static QRectF printPageRect(const platform::PrintInfo& info);
    unsigned lastPrintPanelOptions() const { return m_lastPrintPanelOptions; }

protected:
    void postDocumentWindowControllerSetupNotification();
    // The data's pending segment upgrades, a second after the main window is set up.
    virtual void startUpgradeTasksDelayed();
    void updateFrameName(platform::WindowController& controller);

private:
    TarvikData::Ref m_tarvikData;
    platform::DelayedCall m_setupNotificationCall;
    platform::DelayedCall m_showAthleteLogCall;
    std::shared_ptr<TarvikDocumentUpgradeWindowController> m_upgradeWindowController;
    std::shared_ptr<TarvikPublishingDataSheetController> m_publishingDataSheet;
    std::shared_ptr<TarvikPublishingGeneratorSheetController> m_publishingGeneratorSheet;
    bool m_upgradeRunning = false;
    bool m_upgradeDone = false;
    platform::DelayedCall m_upgradeTasksCall;
    bool m_documentNeedsUpgrade = false;
    qint64 m_currentDocumentDataVersion = 0;
    bool m_longSaveOperationInProgress = false;
    QUrl m_preSaveAsURL;
    // Saving and closing.
    struct QueuedSave {
        QUrl url;
        QString type;
        platform::SaveOperation operation;
        SaveCompletion completion;
    };
    void runSaveSequence(QueuedSave save);
    void saveSequenceEnded();
    std::optional<platform::Error> missingPackageParts() const;
    // Tells the user, once, what opening the package had to do without.
    void presentReadNotice();
    bool m_readNoticePresented = false;
    std::deque<QueuedSave> m_queuedSaves;
    bool m_saveSequenceRunning = false;
    bool m_canSkipSavingPreferencesOnClose = false;
    QHash<const platform::WindowController*, QString> m_frameKinds;
    // Phone sync.
    void pairingAlertEnded(TarvikNetworkEngine& network, long returnCode);
    std::unique_ptr<platform::Alert> m_networkPairingAlert;
    bool m_shouldHandleNetwork = false;
    std::shared_ptr<NetworkProgressSheetController> m_networkProgressSheetController;
    std::shared_ptr<platform::OpenPanel> m_athletePicturePanel;
    // Export, publishing, join and merge: a current-type document without the dashboard over it.
    bool activityCommandsAvailable() const;
    // Export, join and merge.
    platform::View* makeExportFormatAccessory();
    void exportPanelEnded(long response);
    void combineSelectedActivities(TarvikData::ActivityRef (TarvikData::*combine)(const TarvikData::ActivityList&));
    std::shared_ptr<platform::SavePanel> m_exportPanel;
    QPointer<platform::Button> m_exportPanelAllCheckbox;
    platform::DelayedCall m_selectActivityCall;
    platform::PrintInfo m_printInfo = platform::PrintInfo::shared();
    unsigned m_lastPrintPanelOptions = 0;
};
