/*
 * Drives the main window controller's import paths against the sync manager it creates. The tests
 * cover dropped files and documents, the import sheet, entry points that refuse while the manager
 * is busy, selection and achievements after a run, and zone updates through the background
 * processor. WindowImportTest extends the shared sync-manager fixture. SetUp points user places at
 * a temporary folder and turns post-import selection off. openWindow then builds the controller
 * over the fixture's data. Tests that need activities beforehand call importBeforeTheWindow, which
 * uses the fixture's own manager; later calls go through sync(), the window's manager. Delays are
 * tested by advancing the fixture's clock and then draining the main queue, so scheduled work
 * fires.
 */
#include "SyncManagerTestSupport.h"

#include "src/app/TarvikDocument.h"
#include "src/app/TarvikWindowController.h"
#include "src/core/calc/TarvikBackgroundProcessor.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/library/TarvikDocumentVariableConfiguration.h"
#include "src/core/library/TarvikDocumentVariableConfigurationItem.h"
#include "src/core/library/TarvikDocumentZonesPreferences.h"
#include "src/core/library/TarvikDocumentZones.h"
#include "src/windows/DashboardCelebrationController.h"

#include "framework/common/AppPreferences.h"
#include "framework/common/ChartTypes.h"
#include "framework/controls/QZUIProgressView.h"
#include "src/app/CloudLoginSheetController.h"
#include "platform/ui/Button.h"
#include "platform/core/Beep.h"
#include "platform/core/KeyValueCoding.h"
#include "platform/core/UserPlaces.h"
#include "platform/ui/DocumentController.h"
#include "platform/ui/SavePanel.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace tarvik::test;

namespace {

// Two distinct samples, so importing both yields two activities and re-importing one yields
// nothing new.
const QString kRunSample = QStringLiteral("fit/garmin-fenix-5-run.fit");
const QString kRideSample = QStringLiteral("fit/garmin-fenix-5-bike.fit");

// Records the documents the window asks to open.
class RecordingDocumentController : public platform::DocumentController {
public:
    // Notes each URL and the display flag, then completes at once with no document, so the window
    // sees the open finish without anything being loaded.
    void openDocumentWithContentsOfURL(const QUrl& url, bool display, OpenCompletion completion) override
    {
        opened.append(url);
        displayed = display;
        if (completion)
            completion(nullptr, false, {});
    }
    QList<QUrl> opened;
    bool displayed = false;
};

class WindowImportTest : public SyncManagerTest {
protected:
    void SetUp() override
    {
        SyncManagerTest::SetUp();
        // No device of this machine takes part.
        platform::UserPlaces::overrideMountedLocalVolumePaths(QStringList());
        // Home and application support both point at the empty temporary folder, so nothing the
        // window looks up there comes from the machine running the test.
        platform::UserPlaces::overrideHomePath(places.path());
        platform::UserPlaces::overrideApplicationSupportPath(places.path());
        // Kept off by default; the selection test turns it on and back off itself, because it is a
        // shared preference that outlives each test.
        AppPreferences::sharedPreferences().setSelectMostRecentActivityAfterImport(false);
    }
    void TearDown() override
    {
        // The controller is released before the drain, so its queued work runs while the fixture's
        // data still exists; the path overrides are then reset to nullopt.
        controller.reset();
        platform::MainQueue::drain();
        platform::UserPlaces::overrideMountedLocalVolumePaths(std::nullopt);
        platform::UserPlaces::overrideHomePath(std::nullopt);
        platform::UserPlaces::overrideApplicationSupportPath(std::nullopt);
        SyncManagerTest::TearDown();
    }
    // The main window of the document as it stands now.
    void openWindow()
    {
        // An ASSERT failing here leaves only this helper, so callers carry on and must not assume
        // the window exists after a failure.
        controller = std::make_shared<TarvikWindowController>(data, data->preferencesRef());
        ASSERT_NE(controller->window(), nullptr);
        ASSERT_NE(controller->syncManager(), nullptr);
    }
    TarvikSyncManager& sync() { return *controller->syncManager(); }
    // Imports into the document before the window exists.
    void importBeforeTheWindow(const QString& file)
    {
        // Uses the fixture's manager, because the window's manager does not exist until
        // openWindow.
        manager->importFromURLs({sample(file)}, std::nullopt);
        ASSERT_TRUE(waitForRunEnd());
    }
    void expectWindowRunClosed()
    {
        // A grouping level of 0 shows that every undo group the run opened was closed again.
        EXPECT_EQ(undo.groupingLevel(), 0);
        EXPECT_FALSE(sync().isCurrentlyImporting());
    }

    QTemporaryDir places;
    std::shared_ptr<TarvikWindowController> controller;
};

} // namespace

TEST_F(WindowImportTest, AwakeCreatesTheManagerSilentForAnEmptyDocumentAndGivesItTheWindow)
{
    openWindow();
    // A window over an empty document starts its manager silent, hosted in the controller's window
    // and working on the same data.
    EXPECT_TRUE(sync().suppressUI());
    EXPECT_EQ(sync().hostWindow(), controller->window());
    EXPECT_EQ(sync().data(), data);

    // A run into the empty document shows the empty document's progress.
    TARVIK_REQUIRE_SAMPLES();
    EXPECT_FALSE(controller->emptyDocumentProgressShown());
    // The empty document's progress is shown as soon as the drop starts the run, before the run
    // ends.
    controller->fileURLsDropped({sample(kRunSample)});
    EXPECT_TRUE(controller->emptyDocumentProgressShown());
    ASSERT_TRUE(waitForRunEnd());
    EXPECT_EQ(data->activities().size(), 1);
}

TEST_F(WindowImportTest, EntryPointsBeepWhileImportingOrEditingTrackDataAndCallTheManagerOtherwise)
{
    TARVIK_REQUIRE_SAMPLES();
    openWindow();
    enum class State { Idle, Importing, EditingTrack };
    struct Entry {
        const char* name;
        std::function<void()> call;
        bool beepsWhenBusy;
        bool startsRun;
    };
    // Each row says whether the entry beeps when busy and whether it starts an import run.
    // syncUsingManager starts no run: in Idle it switches the manager's UI on instead. The demo
    // import never beeps.
    const QList<Entry> entries = {
        {"syncWithDevice", [&] { controller->syncWithDevice(); }, true, true},
        {"syncAll", [&] { controller->syncAll(); }, true, true},
        {"syncUsingManager", [&] { controller->syncUsingManager(); }, true, false},
        {"makeAndImportDemoActivities", [&] { controller->makeAndImportDemoActivities(); }, false, true},
        {"dropped data files", [&] { controller->fileURLsDropped({sample(kRunSample)}); }, true, true},
    };
    for (const State state : {State::Idle, State::Importing, State::EditingTrack}) {
        for (const Entry& entry : entries) {
            SCOPED_TRACE(std::string(entry.name) + " in state " + std::to_string(int(state)));
            // Reset each round, because syncUsingManager in Idle leaves the UI unsuppressed.
            sync().setSuppressUI(true);
            if (state == State::Importing) {
                // The import's merge waits for this thread, so the run stays busy meanwhile.
                sync().importFromURLs({sample(kRideSample)}, std::nullopt);
                ASSERT_TRUE(sync().isCurrentlyImporting());
            }
            // The track-editing flag alone makes the EditingTrack state; it is cleared again
            // before the wait at the end of the round.
            data->preferencesRef()->setEditingTrackData(state == State::EditingTrack);
            const int beeps = platform::beepCount();
            const int starts = count(kTarvikSyncManagerStartedDataImportNotificationName);
            entry.call();
            const bool busy = state != State::Idle;
            // For example, syncAll while Importing is busy and beeps when busy, so it gives 1 beep
            // and 0 starts; in Idle it gives 0 beeps and 1 start.
            EXPECT_EQ(platform::beepCount() - beeps, busy && entry.beepsWhenBusy ? 1 : 0);
            EXPECT_EQ(count(kTarvikSyncManagerStartedDataImportNotificationName) - starts, !busy && entry.startsRun ? 1 : 0);
            if (!busy && !entry.startsRun)
                EXPECT_FALSE(sync().suppressUI());
            data->preferencesRef()->setEditingTrackData(false);
            // Waits when a run is still active or the entry started one, so every round begins
            // with an idle manager.
            if (sync().isCurrentlyImporting() || count(kTarvikSyncManagerStartedDataImportNotificationName) > starts)
                ASSERT_TRUE(waitForRunEnd());
            expectWindowRunClosed();
        }
    }
}

TEST_F(WindowImportTest, DroppedFilesImportAndDroppedDocumentsOpenWhateverTheTrackEditorSays)
{
    TARVIK_REQUIRE_SAMPLES();
    openWindow();
    RecordingDocumentController documents;
    // The upper-case extension still counts as a document in the split below.
    const QUrl document = QUrl::fromLocalFile(places.filePath(QStringLiteral("X.TARVIK5")));
    const QList<QUrl> dropped = {sample(kRunSample), document, sample(kRideSample)};

    std::optional<QList<QUrl>> files;
    std::optional<QList<QUrl>> documentURLs;
    // Data files and documents are separated, keeping their order within each group.
    TarvikWindowController::splitFileURLs(dropped, files, documentURLs);
    EXPECT_EQ(files, (QList<QUrl>{sample(kRunSample), sample(kRideSample)}));
    EXPECT_EQ(documentURLs, QList<QUrl>{document});
    std::optional<QList<QUrl>> none;
    // With no data files among the URLs, the files output stays unset rather than becoming an
    // empty list.
    TarvikWindowController::splitFileURLs({document}, none, documentURLs);
    EXPECT_FALSE(none);

    // While track data is being edited, the data files are refused with one beep, yet the document
    // is still opened and displayed.
    data->preferencesRef()->setEditingTrackData(true);
    int beeps = platform::beepCount();
    controller->fileURLsDropped(dropped);
    EXPECT_EQ(platform::beepCount() - beeps, 1);
    EXPECT_FALSE(sync().isCurrentlyImporting());
    EXPECT_EQ(documents.opened, QList<QUrl>{document});
    EXPECT_TRUE(documents.displayed);

    data->preferencesRef()->setEditingTrackData(false);
    beeps = platform::beepCount();
    controller->fileURLsDropped(dropped);
    ASSERT_TRUE(waitForRunEnd());
    EXPECT_EQ(platform::beepCount(), beeps);
    EXPECT_EQ(data->activities().size(), 2);
    // The second drop imports both samples and opens the document a second time.
    EXPECT_EQ(documents.opened.size(), 2);

    // Anything but a list of URLs is refused.
    beeps = platform::beepCount();
    // A plain string and a list holding a number are refused, one beep each, two in total.
    controller->fileURLsDroppedObject(QVariant(QStringLiteral("/tmp/a.fit")));
    controller->fileURLsDroppedObject(QVariantList{QVariant(42)});
    EXPECT_EQ(platform::beepCount() - beeps, 2);
}

TEST_F(WindowImportTest, TheImportSheetRemembersItsFolderAndRefusesTheDocumentsOwnFile)
{
    TARVIK_REQUIRE_SAMPLES();
    openWindow();
    AppPreferences& preferences = AppPreferences::sharedPreferences();
    // With no remembered folder, the sheet starts in the first Documents location, or at an empty
    // URL when there is none.
    preferences.setLastImportDirectory(QString());
    const QStringList documentsFolders = QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation);
    EXPECT_EQ(controller->importSheetStartFolder(),
              documentsFolders.isEmpty() ? QUrl() : QUrl::fromLocalFile(documentsFolders.front()));
    // Upper-case extensions separated by ", ", fifteen of them, matching the panel's allowed types
    // checked below.
    EXPECT_EQ(TarvikWindowController::importSheetFormatList(),
              QStringLiteral("CSV, FIT, FITLOG, GPX, HRM, JSON, LOG, LOGBOOK, LOGBOOK3, NMEA, PWX, SDF, SML, TCX, XML"));

    controller->doImportFileURLs({sample(kRunSample)}, TarvikWindowController::importableFileExtensions(), false);
    ASSERT_TRUE(waitForRunEnd());
    EXPECT_EQ(data->activities().size(), 1);
    // A successful import remembers the sample's folder, and the sheet's start folder follows it.
    EXPECT_EQ(preferences.lastImportDirectory(), QFileInfo(samplePath(kRunSample)).absolutePath());
    EXPECT_EQ(controller->importSheetStartFolder(), QUrl::fromLocalFile(QFileInfo(samplePath(kRunSample)).absolutePath()));

    // The sheet itself: its folder, types and selection, and Cancel does nothing.
    controller->importDataFromFile();
    ASSERT_NE(controller->importPanel(), nullptr);
    EXPECT_TRUE(controller->importPanel()->allowsMultipleSelection());
    EXPECT_EQ(controller->importPanel()->allowedFileTypes().size(), 15);
    EXPECT_EQ(controller->importPanel()->directoryURL(), controller->importSheetStartFolder());
    // Cancelling closes the panel; importPanel only reads null after the main queue is drained.
    controller->importPanel()->cancel();
    platform::MainQueue::drain();
    EXPECT_EQ(controller->importPanel(), nullptr);

    // The document's own file (in any spelling of its path) imports nothing and changes nothing.
    auto document = std::make_shared<TarvikDocument>();
    const QString ownPath = places.filePath(QStringLiteral("Own.tarvik5"));
    // The base class's setFileURL is called directly to give the document a file path without
    // loading anything.
    document->platform::Document::setFileURL(QUrl::fromLocalFile(ownPath));
    controller->setDocument(document.get());
    const int beeps = platform::beepCount();
    const int starts = count(kTarvikSyncManagerStartedDataImportNotificationName);
    // The same file spelled with "./" is still recognised as the document's own: one beep, no run,
    // and the remembered folder unchanged.
    controller->doImportFileURLs({QUrl::fromLocalFile(QDir(places.path()).filePath(QStringLiteral("./Own.tarvik5")))},
                                 {QStringLiteral("tarvik5")}, true);
    EXPECT_EQ(platform::beepCount() - beeps, 1);
    EXPECT_EQ(count(kTarvikSyncManagerStartedDataImportNotificationName), starts);
    EXPECT_EQ(preferences.lastImportDirectory(), QFileInfo(samplePath(kRunSample)).absolutePath());
    // Detached so the controller no longer refers to the local document.
    controller->setDocument(nullptr);

    // Integrating from a document opens a single-selection panel limited to the tarvik5 type.
    controller->integrateDataFromDocument();
    ASSERT_NE(controller->importPanel(), nullptr);
    EXPECT_FALSE(controller->importPanel()->allowsMultipleSelection());
    EXPECT_EQ(controller->importPanel()->allowedFileTypes(), QStringList{QStringLiteral("tarvik5")});
    controller->importPanel()->cancel();
    platform::MainQueue::drain();
    // Cleared so the shared preference does not carry this folder into other tests.
    preferences.setLastImportDirectory(QString());
}

// The sheet says "files or folders": its accept button takes a selected folder, which is walked
// for activities; its types are named, and its message keeps off the panel's edges.
TEST_F(WindowImportTest, TheImportSheetChoosesAFolderNamesItsFormatsAndGivesItsMessageAMargin)
{
    TARVIK_REQUIRE_SAMPLES();
    openWindow();
    const QString season = places.filePath(QStringLiteral("Season"));
    ASSERT_TRUE(QDir().mkpath(season));
    // Both samples are copied into one folder, so walking it yields two activities.
    ASSERT_TRUE(QFile::copy(samplePath(kRunSample), QDir(season).filePath(QStringLiteral("run.fit"))));
    ASSERT_TRUE(QFile::copy(samplePath(kRideSample), QDir(season).filePath(QStringLiteral("ride.fit"))));
    // The panel opens in the temporary folder, where the Season folder can be selected.
    AppPreferences::sharedPreferences().setLastImportDirectory(places.path());

    controller->importDataFromFile();
    platform::OpenPanel* panel = controller->importPanel();
    ASSERT_NE(panel, nullptr);
    QFileDialog* dialog = panel->dialog();
    ASSERT_NE(dialog, nullptr);
    // The file type combo is found by its object name in the dialog's own widgets.
    const auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(types, nullptr);
    EXPECT_TRUE(types->currentText().startsWith(QStringLiteral("CSV, FIT, FITLOG, GPX"))) << types->currentText().toStdString();
    const auto* message = qobject_cast<QLabel*>(panel->accessoryView());
    ASSERT_NE(message, nullptr);
    // The label's top-left must sit at least 6 pixels from the window's left edge, and its bottom
    // at least 6 pixels above the window's bottom.
    const QPoint messageCorner = message->mapTo(panel->window()->widget(), QPoint(0, 0));
    EXPECT_GE(messageCorner.x(), 6);
    EXPECT_LE(message->mapTo(panel->window()->widget(), QPoint(message->width(), message->height())).y(),
              panel->window()->widget()->height() - 6);

    dialog->selectFile(season);
    // Accepting with the folder selected starts a folder import and closes the panel.
    static_cast<QDialog*>(dialog)->accept(); // as the accept button does
    ASSERT_TRUE(waitForRunEnd());
    EXPECT_EQ(data->activities().size(), 2);
    EXPECT_EQ(controller->importPanel(), nullptr);
    AppPreferences::sharedPreferences().setLastImportDirectory(QString());
}

TEST_F(WindowImportTest, TheNewestActivityIsSelectedOnlyAfterARunThatBroughtNewOnes)
{
    TARVIK_REQUIRE_SAMPLES();
    importBeforeTheWindow(kRunSample);
    openWindow();
    AppPreferences::sharedPreferences().setSelectMostRecentActivityAfterImport(true);
    const auto selected = [&] { return controller->currentActivitySelection(); };
    const auto initial = selected();

    // Nothing new: the selection never moves.
    sync().importFromURLs({sample(kRunSample)}, std::nullopt);
    ASSERT_TRUE(waitForRunEnd());
    EXPECT_EQ(finishedCount(), 0);
    clock.advance(2.0);
    platform::MainQueue::drain();
    EXPECT_EQ(selected(), initial);

    sync().importFromURLs({sample(kRideSample)}, std::nullopt);
    ASSERT_TRUE(waitForRunEnd());
    ASSERT_EQ(data->activities().size(), 2);
    // The newest activity is found by scanning the dates, because the list order is not relied on.
    TarvikData::ActivityRef newest = data->activities().front();
    for (const auto& activity : data->activities())
        if (activity->date() > newest->date())
            newest = activity;
    // The sidebar shows the latest import at once and the lists follow it (the older activity
    // is filtered out); the newest is selected 1.1 s after the run, whatever happened meanwhile.
    const TarvikData::ActivityRef older =
        data->activities().front() == newest ? data->activities().back() : data->activities().front();
    // At 1.0 s the user's choice of the older activity holds; at 1.11 s, past the 1.1 s mark, the
    // newest replaces it.
    clock.advance(1.0);
    platform::MainQueue::drain();
    controller->setCurrentActivitySelection({older});
    EXPECT_NE(selected(), QList<TarvikData::ActivityRef>{newest});
    clock.advance(0.11);
    platform::MainQueue::drain();
    EXPECT_EQ(selected(), QList<TarvikData::ActivityRef>{newest});
    AppPreferences::sharedPreferences().setSelectMostRecentActivityAfterImport(false);
}

TEST_F(WindowImportTest, ZonesEditedWithoutChangeScheduleNothingAndTheStatusLineFollowsTheProcessor)
{
    openWindow();
    const auto configuration = data->preferencesRef()->variableConfiguration();
    ASSERT_TRUE(configuration);
    // Edit start and finish with no change in between queue nothing for the processor.
    const auto zones = std::make_shared<TarvikDocumentZones>(0);
    configuration->postStartEditingNotification(zones);
    configuration->postFinishedEditingNotification(zones);
    EXPECT_FALSE(data->backgroundProcessor().isBusy());

    // A change between the two marks the edit; a finish for other zones forgets it.
    configuration->postStartEditingNotification(zones);
    configuration->postDidChangeZonesNotificationWithZones(zones);
    // A finish for another zones object clears the pending change, so the finish for the original
    // zones that follows queues nothing.
    configuration->postFinishedEditingNotification(std::make_shared<TarvikDocumentZones>(0));
    configuration->postFinishedEditingNotification(zones);
    EXPECT_FALSE(data->backgroundProcessor().isBusy());

    QZStatusViewController* status = controller->statusViewController();
    ASSERT_NE(status, nullptr);
    ASSERT_NE(status->progressView(), nullptr);
    // The processor's start notification shows the status line's progress, and its completed
    // notification hides it.
    platform::NotificationCenter::defaultCenter().post(kTarvikBackgroundProcessorTaskStartedNotificationName,
                                                       &data->backgroundProcessor());
    EXPECT_FALSE(status->progressView()->isHidden());
    platform::NotificationCenter::defaultCenter().post(kTarvikBackgroundProcessorTaskCompletedNotificationName,
                                                       &data->backgroundProcessor());
    EXPECT_TRUE(status->progressView()->isHidden());
}

TEST_F(WindowImportTest, ZonesChangedDuringAnEditQueueOneUpdateForTheActivitiesUsingThem)
{
    TARVIK_REQUIRE_SAMPLES();
    importBeforeTheWindow(kRunSample);
    openWindow();
    TarvikBackgroundProcessor& processor = data->backgroundProcessor();
    ASSERT_FALSE(processor.isBusy());
    int started = 0;
    // Counts the started notifications from this processor; the observer is removed at the end
    // because the lambda captures a local by reference.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, kTarvikBackgroundProcessorTaskStartedNotificationName, &processor,
        [&](const platform::Notification&) { ++started; });
    const auto configuration = data->preferencesRef()->variableConfiguration();
    const TarvikData::ActivityRef run = data->activities().front();
    const auto item = configuration->configurationForActivity(run.get());
    ASSERT_TRUE(item && item->zonesConfiguration());
    // The heart-rate zones the fenix run is counted in.
    const auto zones = item->zonesConfiguration()->zonesForChartType(PVChartTypeHeartRate);
    ASSERT_TRUE(zones);

    configuration->postStartEditingNotification(zones);
    // Two changes within one edit still give one task of type 1 for the run alone: nothing is
    // pending and started reaches 1.
    configuration->postDidChangeZonesNotificationWithZones(zones);
    configuration->postDidChangeZonesNotificationWithZones(zones);
    configuration->postFinishedEditingNotification(zones);
    ASSERT_TRUE(processor.isBusy());
    ASSERT_TRUE(processor.currentTask());
    EXPECT_EQ(processor.currentTask()->type(), 1);
    EXPECT_EQ(processor.currentTask()->activityIds(), QStringList{run->uniqueId()});
    EXPECT_TRUE(processor.pendingTasks().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return !processor.isBusy(); }));
    platform::MainQueue::drain();
    EXPECT_EQ(started, 1);
    // The finished edit is forgotten: a second finish queues nothing.
    configuration->postFinishedEditingNotification(zones);
    EXPECT_FALSE(processor.isBusy());
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(WindowImportTest, TheAchievementsCheckWaitsASecondAndOnlyAfterNewActivities)
{
    openWindow();
    AppPreferences::sharedPreferences().setShowAchievements(true);
    // Builds the sheet-closed notification from the window's manager, carrying the given number of
    // new activities.
    const auto notice = [&](qint64 added) {
        return platform::Notification{kTarvikSyncManagerSheetDidCloseNotificationName, controller->syncManager(),
                                      {{kTarvikSyncManagerFinishedDataImportNumberOfNewActivitiesKey, added}}};
    };
    // Nothing new, or no pending achievement: no celebration is due.
    controller->checkAchievementsAfterSyncCompleteNotification(
        notice(0), kTarvikSyncManagerFinishedDataImportNumberOfNewActivitiesKey);
    controller->checkAchievementsAfterSyncCompleteNotification(
        notice(3), kTarvikSyncManagerFinishedDataImportNumberOfNewActivitiesKey);
    clock.advance(1.5);
    platform::MainQueue::drain();
    EXPECT_EQ(controller->dashboardController(), nullptr);

    // A type with a pending achievement: due 1.0 s after a sheet closed on new activities, and
    // never when the sheet closes over the empty document or with achievements switched off.
    const auto type = data->activityTypeStore()->items().front();
    // The first activity type gets a counter and one pending achievement, which makes a
    // celebration possible.
    type->setTotalsCounter(std::make_shared<TarvikActivityTypeAchievementCounter>());
    type->setPendingAchievements({kTarvikActivityTypeAchievementNumberOfActivitiesKey});
    // The sheet closes while track data is edited, and the network sync finishes with achievements
    // off; neither shows anything after 1.5 s.
    data->preferencesRef()->setEditingTrackData(true);
    controller->syncManagerSheetDidCloseNotification(notice(3));
    data->preferencesRef()->setEditingTrackData(false);
    AppPreferences::sharedPreferences().setShowAchievements(false);
    controller->networkSyncDidFinishNotification(
        {kTarvikNetworkSyncDidFinishNotificationName, data.get(), {{kTarvikNetworkSyncDidFinishNotificationNumberOfNewActivitiesKey, 2}}});
    clock.advance(1.5);
    platform::MainQueue::drain();
    EXPECT_EQ(controller->dashboardController(), nullptr);

    AppPreferences::sharedPreferences().setShowAchievements(true);
    controller->checkAchievementsAfterSyncCompleteNotification(
        notice(3), kTarvikSyncManagerFinishedDataImportNumberOfNewActivitiesKey);
    // Scheduled 1.0 s ahead: at 0.9 s nothing is shown, and at 1.01 s the celebration appears,
    // listing exactly that type.
    clock.advance(0.9);
    platform::MainQueue::drain();
    EXPECT_EQ(controller->dashboardController(), nullptr);
    clock.advance(0.11);
    platform::MainQueue::drain();
    auto* celebration = dynamic_cast<DashboardCelebrationController*>(controller->dashboardController());
    ASSERT_NE(celebration, nullptr);
    EXPECT_EQ(celebration->celebrationViewController()->activityTypes(), QList<std::shared_ptr<TarvikActivityType>>{type});
}

TEST_F(WindowImportTest, ChangesWithSideEffectsQueueTheZonesUpdateWhichTheStatusLineShowsUntilItEnds)
{
    TARVIK_REQUIRE_SAMPLES();
    importBeforeTheWindow(kRunSample);
    openWindow();
    TarvikBackgroundProcessor& processor = data->backgroundProcessor();
    QZUIProgressView* progress = controller->statusViewController()->progressView();
    ASSERT_NE(progress, nullptr);
    ASSERT_FALSE(processor.isBusy());

    // A change with side effects queues a task of type 1 at once; the progress stays visible until
    // the processor is idle.
    platform::NotificationCenter::defaultCenter().post(
        kTarvikDocumentVariableConfigurationDidApplyChangesWithSideEffectsNotificationName,
        data->preferencesRef()->variableConfiguration().get());
    ASSERT_TRUE(processor.isBusy());
    ASSERT_TRUE(processor.currentTask());
    EXPECT_EQ(processor.currentTask()->type(), 1);
    EXPECT_FALSE(progress->isHidden());
    ASSERT_TRUE(waitUntil([&] { return !processor.isBusy(); }));
    EXPECT_TRUE(progress->isHidden());
}

TEST_F(WindowImportTest, EntryPointsBeepWhileAServiceLoginHoldsTheManager)
{
    openWindow();
    sync().setSuppressUI(false);
    // With the UI on, setting up a cloud sync item opens a login sheet, and that sheet holds the
    // manager.
    sync().setupSyncItem(data->preferencesRef()->syncPreferences()->itemForType(TarvikSyncItemTypeGarminConnect));
    platform::MainQueue::drain();
    ASSERT_NE(sync().cloudLoginSheetController(), nullptr);
    const int beeps = platform::beepCount();
    const int starts = count(kTarvikSyncManagerStartedDataImportNotificationName);
    controller->syncAll();
    controller->syncWithDevice();
    controller->syncUsingManager();
    // Each of the three calls beeps once, and none of them starts a run.
    EXPECT_EQ(platform::beepCount(), beeps + 3);
    EXPECT_EQ(count(kTarvikSyncManagerStartedDataImportNotificationName), starts);
    EXPECT_FALSE(sync().isCurrentlyImporting());

    // Once the login has ended the entry points work again.
    sync().cloudLoginSheetController()->cancelButton()->performClick();
    platform::MainQueue::drain();
    EXPECT_FALSE(sync().isAuthorizingService());
    controller->syncUsingManager();
    // After the cancel, syncUsingManager works without a beep, so the count stays at three.
    EXPECT_EQ(platform::beepCount(), beeps + 3);
}
