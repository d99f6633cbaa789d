/*
 * Exercises the sync manager's sheet on a real host window. It covers the table of sync items, the
 * progress and result pages, the auto-close countdown, folder and service set-up, and file
 * imports. The fixture turns the UI back on and gives the manager a titled key window as host. It
 * installs fake prompts and puts shared preferences and credential overrides back to known values.
 * Tests act through the sheet controller and its buttons, then drain the main queue so queued work
 * runs before they check. Those that time the countdown or the page slide use ScopedManualClock
 * and advance it by hand.
 */
#include "SyncManagerTestSupport.h"

#include "src/app/PVGImportResultView.h"
#include "src/app/TarvikSyncManagerSheetController.h"

#include "framework/common/AppPreferences.h"
#include "framework/drawing/QZColors.h"
#include "framework/services/QZServiceConfiguration.h"
#include "platform/core/Beep.h"
#include "platform/core/Clock.h"
#include "platform/core/Localization.h"
#include "platform/ui/DocumentTestSupport.h"
#include "platform/ui/Application.h"
#include "platform/ui/Event.h"
#include "platform/ui/SavePanel.h"
#include "platform/ui/Window.h"

#include <QDir>
#include <QTemporaryDir>

using namespace tarvik::test;
using namespace platform;

namespace {

// A sheet on a main window, driven by the real manager over a document's data.
class SyncSheetTest : public SyncManagerTest {
protected:
    void SetUp() override
    {
        SyncManagerTest::SetUp();
        // Clears key and main windows so window state left by an earlier test does not carry over
        // before the host is made key.
        Application::shared().setKeyWindow(nullptr);
        Application::shared().setMainWindow(nullptr);
        // Prompts go to the fake, so error presentations and alerts never block the test.
        DocumentPrompts::install(&prompts);
        AppPreferences& preferences = AppPreferences::sharedPreferences();
        // These preferences are shared across tests, so each test starts from the same countdown
        // and sync-everything settings; TearDown resets the session flag again.
        preferences.setAutoDismissSyncManagerSheet(true);
        preferences.setSessionSyncEverythingFlag(false);
        host = std::make_unique<Window>(QRectF(100, 100, 900, 700));
        host->setStyleMask(WindowStyleTitled);
        host->makeKeyAndOrderFront();
        // The base fixture suppressed the UI; these tests need the sheet presented on `host`.
        manager->setSuppressUI(false);
        manager->setHostWindow(host.get());
    }
    void TearDown() override
    {
        // The manager is released and its queued work drained before the host window goes, since
        // the sheet hangs from that window.
        manager.reset();
        MainQueue::drain();
        host.reset();
        DocumentPrompts::install(nullptr);
        AppPreferences::sharedPreferences().setSessionSyncEverythingFlag(false);
        // Undoes any credential overrides a test made, such as configureStrava or the empty client
        // id.
        QZServiceConfiguration::clearCredentialOverrides();
        SyncManagerTest::TearDown();
    }

    TarvikSyncManagerSheetController* sheet() const { return manager->sheetController(); }
    bool sheetOnScreen() const
    {
        const Window* window = sheet() ? sheet()->windowIfLoaded() : nullptr;
        // On screen means a loaded, visible window attached as a sheet to this fixture's host, not
        // merely an existing controller.
        return window && window->isVisible() && window->sheetParent() == host.get();
    }
    TarvikDocumentSyncPreferences& syncItems() const { return *manager->syncPreferences(); }
    TarvikSyncManagerTableCellView* cellOfType(int type) const
    {
        // Linear scan returning the first row of that item type, or nullptr if none; a sheet must
        // already exist.
        TarvikSyncManagerTableView* table = sheet()->tableViewController()->tableView();
        for (int row = 0; row < table->numberOfRows(); ++row)
            if (table->viewAtRow(row)->item()->type() == type)
                return table->viewAtRow(row);
        return nullptr;
    }
    void openTable()
    {
        // Presentation is queued, hence the drain. An ASSERT here returns only from this helper,
        // and the calling test carries on.
        manager->syncUsingManager();
        MainQueue::drain();
        ASSERT_TRUE(sheetOnScreen());
    }
    static TarvikImportResult resultOf(qint64 imported)
    {
        // A result with only the imported-activity count set, enough to open the result page.
        TarvikImportResult result;
        result.increaseNumberOfImportedActivitiesBy(imported);
        return result;
    }
    // As a build with Strava's client credentials has them.
    static void configureStrava()
    {
        // Any non-empty id and secret make the Strava item count as configured.
        QZServiceConfiguration::overrideCredentialForTesting(QZServiceCredential::StravaClientId, QStringLiteral("1"));
        QZServiceConfiguration::overrideCredentialForTesting(QZServiceCredential::StravaClientSecret, QStringLiteral("s"));
    }
    QString countdownText() const { return sheet()->autoCloseButton()->title(); }
    static QString countdown(qint64 seconds)
    {
        // Picks the plural key above 1 second and the singular one otherwise, so 5 gives the
        // plural text and 1 the singular.
        return localizedFormat(seconds > 1 ? QStringLiteral("UI:OSX:SyncManager:AutoCloseIn:Plural:%ld")
                                           : QStringLiteral("UI:OSX:SyncManager:AutoCloseIn:Singular:%ld"),
                               seconds);
    }

    FakePrompts prompts;
    std::unique_ptr<Window> host;
};

// Garmin Connect refusing the stored login, reported on the main thread as the services do.
class RefusingLogin : public QZCloudAccessController {
public:
    // The service name given here is what the presented error is expected to contain.
    RefusingLogin() : QZCloudAccessController(QStringLiteral("Garmin Connect"), 0, 0) {}
    bool loginFailed() const override { return true; }
    void startDownload() override
    {
        // Reporting from a later main-queue turn, not inside startDownload, mirrors a real
        // download. The delegate is looked up at that moment, so a cleared delegate gets nothing.
        MainQueue::async([this] {
            if (QZCloudAccessControllerDownloadDelegate* delegate = downloadDelegate())
                delegate->cloudAccessControllerDidFinishDownload(*this, false);
        });
    }
    void stopDownload() override {}
};

// Holds a presented error until the test dismisses it.
class HeldErrorPrompts : public FakePrompts {
public:
    // Records the error and its window but keeps the completion uncalled, so the run stays open
    // until the test calls dismiss.
    void presentError(const Error& error, const QString&, Window* window, std::function<void()> completion) override
    {
        presented.push_back(error);
        presentedOn = window;
        dismiss = std::move(completion);
    }
    Window* presentedOn = nullptr;
    std::function<void()> dismiss;
};

} // namespace

TEST_F(SyncSheetTest, AnErrorIsPresentedOnTheSheetAndTheRunEndsWhenTheUserDismissesIt)
{
    HeldErrorPrompts held;
    DocumentPrompts::install(&held);
    // Every item the manager syncs gets a controller whose login is refused.
    manager->setCloudControllerFactory([](const TarvikSyncItem::Ref&) { return std::make_unique<RefusingLogin>(); });
    // Only one active item is left, so the run has exactly one source to fail.
    manager->resetSyncItems();
    manager->addSyncItem(TarvikSyncItem::itemWithType(TarvikSyncItemTypeGarminConnect, true, CodedDictionary{}));
    manager->startSync();
    // The completion being stored shows the error reached presentError.
    ASSERT_TRUE(waitUntil([&] { return bool(held.dismiss); }));
    ASSERT_EQ(held.presented.size(), 1u);
    EXPECT_EQ(held.presentedOn, sheet()->window());
    EXPECT_TRUE(held.presented.front().localizedDescription().contains(QStringLiteral("Garmin Connect")));
    // The run waits for the user.
    EXPECT_EQ(count(kTarvikSyncManagerFinishedDataImportNotificationName), 0);
    // While the error waits, the run keeps two undo groups open; ending the run must close both.
    EXPECT_EQ(undo.groupingLevel(), 2);

    // Calling the stored completion is the user's dismissal; the run then finishes and both undo
    // groups close.
    held.dismiss();
    MainQueue::drain();
    EXPECT_EQ(count(kTarvikSyncManagerFinishedDataImportNotificationName), 1);
    EXPECT_EQ(undo.groupingLevel(), 0);
    // Nothing imported: back to the table, ready to sync again.
    ASSERT_TRUE(sheetOnScreen());
    EXPECT_EQ(sheet()->currentViewController(), sheet()->tableViewController());
    EXPECT_FALSE(sheet()->closeButton()->isHidden());
    EXPECT_TRUE(sheet()->actionButton()->isEnabled());
    // Reinstalls the fixture prompts so no pointer to the local `held` stays installed after the
    // test body ends.
    DocumentPrompts::install(&prompts);
}

TEST_F(SyncSheetTest, CountdownClosesTheSheetWithCodeZeroAndRestartsFromWhatIsLeft)
{
    // With a manual clock the countdown ticks only on clock.advance, one step per second.
    ScopedManualClock clock;
    openTable();
    sheet()->showResult(resultOf(2));
    EXPECT_EQ(sheet()->actionButton()->title(), localized(QStringLiteral("UI:OSX:SyncManager:Button:Close")));
    // On the result page the action button takes the close button's key equivalent.
    EXPECT_EQ(sheet()->actionButton()->keyEquivalent(), sheet()->closeButton()->keyEquivalent());
    EXPECT_FALSE(sheet()->autoCloseButton()->isHidden());

    // Plural from 5 to 2, singular at 1.
    QStringList shown{countdownText()};
    // Three one-second ticks take the counter from 5 down to 2.
    for (int tick = 0; tick < 3; ++tick) {
        clock.advance(1.0);
        shown << countdownText();
    }
    EXPECT_EQ(shown, (QStringList{countdown(5), countdown(4), countdown(3), countdown(2)}));
    // Checks the actual English text as well as the localized format.
    EXPECT_TRUE(countdownText().startsWith(QStringLiteral("Closing in 2 seconds")));

    // Stopped at 2 it stays there however long it waits, and the choice is remembered.
    sheet()->autoCloseButton()->performClick();
    EXPECT_FALSE(sheet()->isAutoCloseRunning());
    EXPECT_FALSE(AppPreferences::sharedPreferences().autoDismissSyncManagerSheet());
    // Ten seconds pass with no ticks while the countdown is off.
    clock.advance(10.0);
    EXPECT_EQ(sheet()->autoCloseCounter(), 2);

    // Restarted, it goes on from 2.
    sheet()->autoCloseButton()->performClick();
    EXPECT_TRUE(AppPreferences::sharedPreferences().autoDismissSyncManagerSheet());
    clock.advance(1.0);
    EXPECT_EQ(countdownText(), countdown(1));
    EXPECT_EQ(countdownText(), QStringLiteral("Closing in 1 second"));
    EXPECT_TRUE(sheetOnScreen());
    // The tick from 1 to 0 closes the sheet; the drain lets the queued close release the
    // controller and post one did-close notice.
    clock.advance(1.0);
    MainQueue::drain();
    EXPECT_EQ(sheet(), nullptr);
    ASSERT_EQ(count(kTarvikSyncManagerSheetDidCloseNotificationName), 1);
}

TEST_F(SyncSheetTest, EveryResultPageStartsAtFiveAndASwitchedOffCountdownWaits)
{
    ScopedManualClock clock;
    openTable();
    sheet()->showResult(resultOf(1));
    // Three seconds take this page's countdown from 5 to 2.
    clock.advance(3.0);
    EXPECT_EQ(sheet()->autoCloseCounter(), 2);
    // A new result page resets the counter to 5, whatever the previous page reached.
    sheet()->showResult(resultOf(4));
    EXPECT_EQ(sheet()->autoCloseCounter(), 5);
    EXPECT_EQ(countdownText(), countdown(5));
    const auto* view = dynamic_cast<PVGImportResultView*>(sheet()->importResultViewController()->view());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->importResult().numberOfImportedActivities(), 4);

    // Switched off by the user, the next result page shows 5 and stays.
    sheet()->autoCloseButton()->performClick();
    sheet()->showResult(resultOf(5));
    EXPECT_EQ(countdownText(), countdown(5));
    EXPECT_FALSE(sheet()->isAutoCloseRunning());
    clock.advance(30.0);
    EXPECT_TRUE(sheetOnScreen());

    // The action button on the result page closes with code 1, for good.
    sheet()->actionButton()->performClick();
    MainQueue::drain();
    EXPECT_EQ(sheet(), nullptr);
    EXPECT_EQ(count(kTarvikSyncManagerSheetDidCloseNotificationName), 1);
}

TEST_F(SyncSheetTest, ActionButtonCountsActiveItemsThatASyncOfAllWouldRun)
{
    // Everything is made inactive before the sheet opens, so the table starts with nothing to
    // sync.
    for (const TarvikSyncItem::Ref& item : syncItems().items())
        item->setActive(false);
    openTable();
    EXPECT_EQ(sheet()->actionButton()->title(), localized(QStringLiteral("UI:OSX:SyncManager:SyncNothing")));

    // Clicking the cell's active button changes the stored item, and the action title counts it.
    cellOfType(TarvikSyncItemTypeLocalDevice)->activeButton()->performClick();
    EXPECT_TRUE(syncItems().itemForType(TarvikSyncItemTypeLocalDevice)->active());
    EXPECT_EQ(sheet()->actionButton()->title(), localizedFormat(QStringLiteral("UI:OSX:SyncManager:SyncAll"), 1));

    // A service that is switched on but not set up would not run, so it does not count.
    syncItems().itemForType(TarvikSyncItemTypeStrava)->setActive(true);
    EXPECT_EQ(sheet()->actionButton()->title(), localizedFormat(QStringLiteral("UI:OSX:SyncManager:SyncAll"), 1));
    syncItems().setInfoForType(CodedDictionary{{QStringLiteral("token"), CodedValue(QStringLiteral("t"))}},
                               TarvikSyncItemTypeStrava);
    cellOfType(TarvikSyncItemTypeStrava)->authRevokeButton()->performClick();
    EXPECT_EQ(sheet()->actionButton()->title(), localizedFormat(QStringLiteral("UI:OSX:SyncManager:SyncAll"), 1));

    // Running, stopping and back to the table.
    sheet()->syncStarted();
    EXPECT_TRUE(sheet()->closeButton()->isHidden());
    EXPECT_EQ(sheet()->actionButton()->title(), localized(QStringLiteral("BTN:Stop")));
    // Stopping disables the action button until showTable restores the table state.
    sheet()->syncStopping();
    EXPECT_FALSE(sheet()->actionButton()->isEnabled());
    EXPECT_EQ(sheet()->actionButton()->title(), localized(QStringLiteral("BTN:Stopping")));
    sheet()->showTable();
    EXPECT_TRUE(sheet()->actionButton()->isEnabled());
    EXPECT_FALSE(sheet()->closeButton()->isHidden());
    EXPECT_EQ(sheet()->actionButton()->title(), localizedFormat(QStringLiteral("UI:OSX:SyncManager:SyncAll"), 1));
}

TEST_F(SyncSheetTest, ASourceAddedWhileTheSheetIsOpenGetsARowAndCounts)
{
    openTable();
    const int rows = sheet()->tableViewController()->tableView()->numberOfRows();
    ASSERT_EQ(syncItems().itemForType(TarvikSyncItemTypeMapMyFitness), nullptr);
    // The table follows the preferences while open: one more row, and the test expects it at index
    // 3.
    syncItems().addItemsWithType(TarvikSyncItemTypeMapMyFitness, 3);
    EXPECT_EQ(sheet()->tableViewController()->tableView()->numberOfRows(), rows + 1);
    ASSERT_NE(cellOfType(TarvikSyncItemTypeMapMyFitness), nullptr);
    EXPECT_EQ(sheet()->tableViewController()->tableView()->viewAtRow(3)->item()->type(), TarvikSyncItemTypeMapMyFitness);

    const int before = sheet()->numberOfActiveItems();
    // A token is set first, since an unauthorised service does not count when activated.
    syncItems().setInfoForType(CodedDictionary{{QStringLiteral("token"), CodedValue(QStringLiteral("t"))}},
                               TarvikSyncItemTypeMapMyFitness);
    cellOfType(TarvikSyncItemTypeMapMyFitness)->activeButton()->performClick();
    EXPECT_EQ(sheet()->numberOfActiveItems(), before + 1);
    EXPECT_EQ(sheet()->actionButton()->title(), localizedFormat(QStringLiteral("UI:OSX:SyncManager:SyncAll"), before + 1));
}

TEST_F(SyncSheetTest, APageChangeRemovesTheOldPageAfterHalfASecondAndStopsTheProgress)
{
    ScopedManualClock clock;
    // The progress page opens with its task text and an indeterminate, animating indicator.
    manager->showSyncManagerWithPage(TarvikSyncManagerPageProgress, QStringLiteral("Importing"));
    MainQueue::drain();
    ASSERT_TRUE(sheetOnScreen());
    TarvikSyncManagerProgressViewController* progress = sheet()->progressViewController();
    EXPECT_EQ(progress->taskField()->stringValue(), QStringLiteral("Importing"));
    EXPECT_TRUE(progress->progressView()->isIndeterminate());
    EXPECT_TRUE(progress->progressView()->isAnimating());

    // An empty task leaves the task field as it was; a fraction of 0.25 switches the indicator to
    // determinate.
    sheet()->showProgressWithTask(QString(), QStringLiteral("file 1 of 3"), false, 0.25);
    EXPECT_EQ(progress->taskField()->stringValue(), QStringLiteral("Importing"));
    EXPECT_EQ(progress->messageField()->stringValue(), QStringLiteral("file 1 of 3"));
    EXPECT_FALSE(progress->progressView()->isIndeterminate());

    // The result page starts just off to the right, its x equal to the container width, and slides
    // in.
    sheet()->showResult(resultOf(1));
    View* container = sheet()->containerView();
    View* resultView = sheet()->importResultViewController()->view();
    EXPECT_EQ(resultView->frame().x(), container->bounds().width());
    // At 0.45 s the old page is still in the container; by 0.55 s it has been removed, and the
    // slide and the progress animation have stopped.
    clock.advance(0.45);
    EXPECT_EQ(progress->view()->superview(), container);
    clock.advance(0.1);
    EXPECT_EQ(progress->view()->superview(), nullptr);
    EXPECT_EQ(resultView->frame(), container->bounds());
    EXPECT_FALSE(progress->progressView()->isAnimating());
    EXPECT_EQ(sheet()->currentViewController(), sheet()->importResultViewController());

    // A page that comes back before the slide ended stays.
    sheet()->showPage(TarvikSyncManagerPageTable);
    sheet()->showPage(TarvikSyncManagerPageResult);
    clock.advance(1.0);
    EXPECT_EQ(resultView->superview(), container);
    EXPECT_EQ(resultView->frame(), container->bounds());
}

TEST_F(SyncSheetTest, ServiceCellsShowTheirAuthorisationAndARevocationStoresNone)
{
    // With credentials and a token, the Strava cell shows as authorised.
    configureStrava();
    syncItems().setInfoForType(CodedDictionary{{QStringLiteral("token"), CodedValue(QStringLiteral("t"))}},
                               TarvikSyncItemTypeStrava);
    syncItems().itemForType(TarvikSyncItemTypeStrava)->setActive(true);
    openTable();
    TarvikSyncManagerTableCellView* strava = cellOfType(TarvikSyncItemTypeStrava);
    EXPECT_EQ(strava->authStatusField()->stringValue(), localized(QStringLiteral("UI:OSX:SyncManager:SyncItem:Authorized")));
    EXPECT_EQ(strava->authStatusField()->textColor(), QZColors::greenColor().toQColor());
    EXPECT_FALSE(strava->authRevokeButton()->isHidden());
    EXPECT_FALSE(strava->syncButton()->isHidden());
    EXPECT_TRUE(strava->setupButton()->isHidden());
    EXPECT_TRUE(strava->activeButton()->isEnabled());
    const auto rightOf = [](const View* view) { return view->frame().x() + view->frame().width(); };
    // The revoke and sync buttons share a right edge, and the status field ends where the revoke
    // button begins.
    EXPECT_DOUBLE_EQ(rightOf(strava->authRevokeButton()), rightOf(strava->syncButton()));
    EXPECT_DOUBLE_EQ(rightOf(strava->authStatusField()), strava->authRevokeButton()->frame().x());

    // Revoking leaves the item with no info at all, not an empty dictionary.
    strava->authRevokeButton()->performClick();
    EXPECT_FALSE(syncItems().itemForType(TarvikSyncItemTypeStrava)->info().has_value());
    EXPECT_EQ(strava->authStatusField()->stringValue(), localized(QStringLiteral("UI:OSX:SyncManager:SyncItem:NotAuthorized")));
    EXPECT_EQ(strava->authStatusField()->backgroundColor(), QZColors::redColor().toQColor());
    EXPECT_TRUE(strava->authStatusField()->drawsBackground());
    EXPECT_TRUE(strava->authRevokeButton()->isHidden());
    EXPECT_TRUE(strava->syncButton()->isHidden());
    EXPECT_FALSE(strava->setupButton()->isHidden());
    EXPECT_FALSE(strava->activeButton()->isEnabled());
    // With both buttons hidden, the status field reaches the sync button's right edge.
    EXPECT_DOUBLE_EQ(rightOf(strava->authStatusField()), rightOf(strava->syncButton()));

    // Cells of sources without authorisation show no status.
    EXPECT_TRUE(cellOfType(TarvikSyncItemTypeLocalDevice)->authStatusField()->isHidden());
    EXPECT_TRUE(cellOfType(TarvikSyncItemTypeUserFolder)->authStatusField()->isHidden());
}

TEST_F(SyncSheetTest, OptionKeyAsksForEverythingAndServiceCellsSwitchTheirImage)
{
    openTable();
    const QString plain = QStringLiteral("tb_SyncTemplate");
    const QString everything = QStringLiteral("tb_SyncEverythingTemplate");
    EXPECT_EQ(cellOfType(TarvikSyncItemTypeStrava)->syncImageName(), plain);

    // An option-key flags change asks for sync-everything. Only service cells switch to the
    // everything image; the local device and user folder cells keep the plain one.
    Event option(EventType::FlagsChanged);
    option.setModifierFlags(OptionKeyMask);
    sheet()->flagsChanged(option);
    EXPECT_TRUE(manager->resyncEverything());
    EXPECT_EQ(cellOfType(TarvikSyncItemTypeStrava)->syncImageName(), everything);
    EXPECT_EQ(cellOfType(TarvikSyncItemTypeGarminConnect)->syncImageName(), everything);
    EXPECT_EQ(cellOfType(TarvikSyncItemTypeLocalDevice)->syncImageName(), plain);
    EXPECT_EQ(cellOfType(TarvikSyncItemTypeUserFolder)->syncImageName(), plain);

    // A flags event without the option key switches sync-everything off again.
    sheet()->flagsChanged(Event(EventType::FlagsChanged));
    EXPECT_FALSE(manager->resyncEverything());
    EXPECT_EQ(cellOfType(TarvikSyncItemTypeStrava)->syncImageName(), plain);
}

TEST_F(SyncSheetTest, FolderPanelEnablesPlainExistingFoldersOnly)
{
    QTemporaryDir folder;
    const QDir root(folder.path());
    root.mkpath(QStringLiteral("Runs"));
    root.mkpath(QStringLiteral("Log.tarvik5"));
    root.mkpath(QStringLiteral("Old.TARVIK4"));
    writeFile(root.filePath(QStringLiteral("run.fit")), "x");
    const auto enabled = [&](const QString& name) {
        // Only existing plain directories are enabled. Folders with the .tarvik5 or .TARVIK4
        // suffix, in either case shown, are refused, and so are files, missing paths and non-file
        // URLs.
        return TarvikSyncManager::panelShouldEnableURL(QUrl::fromLocalFile(root.filePath(name)));
    };
    EXPECT_TRUE(enabled(QStringLiteral("Runs")));
    EXPECT_FALSE(enabled(QStringLiteral("Log.tarvik5")));
    EXPECT_FALSE(enabled(QStringLiteral("Old.TARVIK4")));
    EXPECT_FALSE(enabled(QStringLiteral("run.fit")));
    EXPECT_FALSE(enabled(QStringLiteral("Gone")));
    EXPECT_FALSE(TarvikSyncManager::panelShouldEnableURL(QUrl(QStringLiteral("https://example.org/Runs"))));
}

TEST_F(SyncSheetTest, AChosenFolderBecomesTheItemsOneURLAndTheTableComesBack)
{
    QTemporaryDir folder;
    const QString runs = QDir(folder.path()).filePath(QStringLiteral("Runs"));
    QDir().mkpath(runs);
    openTable();
    TarvikSyncManagerTableCellView* cell = cellOfType(TarvikSyncItemTypeUserFolder);
    EXPECT_TRUE(cell->syncButton()->isHidden());
    EXPECT_FALSE(cell->setupButton()->isHidden());
    EXPECT_TRUE(cell->infoDescriptionField()->isHidden());

    // Set-up hides the sheet while the open panel is up; the panel allows folders only.
    cell->setupButton()->performClick();
    MainQueue::drain();
    EXPECT_TRUE(sheet()->isHiding());
    EXPECT_FALSE(sheetOnScreen());
    OpenPanel* panel = manager->userFolderPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->canChooseFiles());
    // Choosing a folder stores it as the item's single info entry, records it as a security-scoped
    // URL, releases the panel and brings the table back.
    panel->choose({QUrl::fromLocalFile(runs)});
    MainQueue::drain();

    const TarvikSyncItem::Ref item = syncItems().itemForType(TarvikSyncItemTypeUserFolder);
    ASSERT_TRUE(item->info().has_value());
    EXPECT_EQ(item->info()->size(), 1);
    EXPECT_EQ(item->urls(), QList<QUrl>{QUrl::fromLocalFile(runs)});
    EXPECT_EQ(AppPreferences::sharedPreferences().securityScopedSyncItemURLForURL(QUrl::fromLocalFile(runs)),
              QUrl::fromLocalFile(runs));
    EXPECT_EQ(manager->userFolderPanel(), nullptr);
    EXPECT_TRUE(sheetOnScreen());
    EXPECT_FALSE(sheet()->isHiding());
    EXPECT_EQ(sheet()->currentViewController(), sheet()->tableViewController());
    // The cell follows: sync enabled, the path under the purpose.
    EXPECT_TRUE(cell->syncButton()->isEnabled());
    EXPECT_FALSE(cell->syncButton()->isHidden());
    EXPECT_FALSE(cell->setupButton()->isHidden());
    EXPECT_FALSE(cell->infoDescriptionField()->isHidden());
    EXPECT_EQ(cell->infoDescriptionField()->stringValue(), item->infoDescription().value_or(QString()));
    // The purpose field sits at least 4 points below the info description, and the setup button
    // ends 8 points left of the sync button.
    EXPECT_GE(cell->purposeField()->frame().y(),
              cell->infoDescriptionField()->frame().y() + cell->infoDescriptionField()->frame().height() + 4.0);
    EXPECT_DOUBLE_EQ(cell->setupButton()->frame().x() + cell->setupButton()->frame().width(),
                     cell->syncButton()->frame().x() - 8.0);
}

TEST_F(SyncSheetTest, AFolderThatVanishedOrACancelStoresNothing)
{
    QTemporaryDir folder;
    const QString runs = QDir(folder.path()).filePath(QStringLiteral("Runs"));
    QDir().mkpath(runs);
    openTable();
    const TarvikSyncItem::Ref item = syncItems().itemForType(TarvikSyncItemTypeUserFolder);

    // Confirmed, then gone before the choice is taken.
    manager->setupSyncItem(item);
    manager->userFolderPanel()->choose({QUrl::fromLocalFile(runs)});
    // The folder is removed after the choice but before the queue drains, so the queued handling
    // finds it gone and stores nothing.
    QDir(runs).removeRecursively();
    MainQueue::drain();
    EXPECT_FALSE(item->info().has_value());
    EXPECT_TRUE(sheetOnScreen());

    manager->setupSyncItem(item);
    manager->userFolderPanel()->cancel();
    MainQueue::drain();
    EXPECT_FALSE(item->info().has_value());
    EXPECT_TRUE(sheetOnScreen());
    EXPECT_EQ(sheet()->currentViewController(), sheet()->tableViewController());

    // A service this build has no credentials for beeps at set-up and the sheet stays.
    QZServiceConfiguration::overrideCredentialForTesting(QZServiceCredential::StravaClientId, QString());
    const int beeps = beepCount();
    manager->setupSyncItem(syncItems().itemForType(TarvikSyncItemTypeStrava));
    EXPECT_EQ(beepCount(), beeps + 1);
    EXPECT_TRUE(sheetOnScreen());
}

TEST_F(SyncSheetTest, ASheetDismissedWhileHiddenForASetUpIsReleasedOnce)
{
    openTable();
    // Hiding keeps the controller alive and posts no did-close notice.
    sheet()->hideSheet();
    MainQueue::drain();
    ASSERT_NE(sheet(), nullptr);
    EXPECT_EQ(count(kTarvikSyncManagerSheetDidCloseNotificationName), 0);
    // Dismissing while hidden releases the controller and posts exactly one did-close notice.
    sheet()->dismissSheet();
    MainQueue::drain();
    EXPECT_EQ(sheet(), nullptr);
    EXPECT_EQ(count(kTarvikSyncManagerSheetDidCloseNotificationName), 1);
}

TEST_F(SyncSheetTest, ASheetShownAgainRightAfterHidingStaysWithItsManager)
{
    openTable();
    sheet()->hideSheet();
    // Shown again before the queue drains, so the work queued by hiding must not release the
    // sheet.
    manager->showSyncManagerTable();
    MainQueue::drain();
    ASSERT_NE(sheet(), nullptr);
    EXPECT_TRUE(sheetOnScreen());
    EXPECT_EQ(count(kTarvikSyncManagerSheetDidCloseNotificationName), 0);
}

TEST_F(SyncSheetTest, AFileImportShowsProgressThenItsCountsAndTheSameFileAgainNothingNew)
{
    TARVIK_REQUIRE_SAMPLES();
    // The progress page is on screen right away, before any drain, with the close button hidden.
    manager->importFromURLs({sample(QStringLiteral("fit/garmin-fenix-5-run.fit"))}, std::nullopt);
    ASSERT_TRUE(sheetOnScreen());
    EXPECT_EQ(sheet()->currentViewController(), sheet()->progressViewController());
    EXPECT_TRUE(sheet()->closeButton()->isHidden());
    ASSERT_TRUE(waitForRunEnd());
    MainQueue::drain();
    ASSERT_EQ(sheet()->currentViewController(), sheet()->importResultViewController());
    const auto* view = dynamic_cast<PVGImportResultView*>(sheet()->importResultViewController()->view());
    ASSERT_NE(view, nullptr);
    // The first item view holds the new-activity count, 1 for this file.
    EXPECT_EQ(view->itemViews().front()->numberView()->stringValue(), QStringLiteral("1"));
    EXPECT_TRUE(sheet()->isAutoCloseRunning());
    EXPECT_EQ(sheet()->actionButton()->title(), localized(QStringLiteral("UI:OSX:SyncManager:Button:Close")));

    // The same file again: known, nothing new.
    sheet()->closeButtonClicked(ActionArgument());
    MainQueue::drain();
    EXPECT_EQ(sheet(), nullptr);
    manager->importFromURLs({sample(QStringLiteral("fit/garmin-fenix-5-run.fit"))}, std::nullopt);
    ASSERT_TRUE(waitForRunEnd());
    MainQueue::drain();
    const auto* again = dynamic_cast<PVGImportResultView*>(sheet()->importResultViewController()->view());
    ASSERT_NE(again, nullptr);
    // The second import finds nothing new: the first item view shows the no-value marker, and the
    // item at index 2 counts one file matched by its hash.
    EXPECT_EQ(again->itemViews().front()->numberView()->stringValue(), localized(QStringLiteral("UI:IMPORT:FEEDBACK:NOVALUE:--")));
    // Known by its file's hash before it is read.
    EXPECT_EQ(again->itemViews().at(2)->numberView()->stringValue(), QStringLiteral("1"));
    EXPECT_EQ(again->itemViews().at(2)->labelView()->stringValue(),
              localized(QStringLiteral("UI:IMPORT:FEEDBACK:FileHash:Singular")));
}

TEST_F(SyncSheetTest, ScreenshotsOfTheTableAndTheResultPage)
{
    // The manual clock keeps the countdown from moving between the two captures.
    ScopedManualClock clock;
    // Strava authorised; the services this build has no credentials for say so.
    configureStrava();
    QTemporaryDir folder;
    const QString runs = QDir(folder.path()).filePath(QStringLiteral("Runs"));
    QDir().mkpath(runs);
    syncItems().setInfoForType(CodedDictionary{{QStringLiteral("token"), CodedValue(QStringLiteral("t"))}},
                               TarvikSyncItemTypeStrava);
    syncItems().itemForType(TarvikSyncItemTypeStrava)->setActive(true);
    // The folder item is given a URL directly, so its cell shows a configured folder in the
    // capture.
    syncItems().itemForType(TarvikSyncItemTypeUserFolder)
        ->setInfo(CodedDictionary{{kTarvikSyncItemURLsInfoKey, CodedValue::array({CodedValue(QUrl::fromLocalFile(runs))})}});
    openTable();
    EXPECT_EQ(cellOfType(TarvikSyncItemTypeStrava)->authStatusField()->stringValue(),
              localized(QStringLiteral("UI:OSX:SyncManager:SyncItem:Authorized")));
    // No credentials are given for this service, so its cell shows not configured.
    EXPECT_EQ(cellOfType(TarvikSyncItemTypeSuuntoMovescount)->authStatusField()->stringValue(),
              localized(QStringLiteral("UI:OSX:SyncManager:SyncItem:NotConfigured")));
    const QDir shots(QStringLiteral(TARVIK_SCREENSHOT_DIR));
    QDir().mkpath(shots.path());
    ASSERT_TRUE(sheet()->window()->widget()->grab().toImage().save(shots.filePath(QStringLiteral("app-sync-sheet-table.png"))));

    TarvikImportResult result;
    result.increaseNumberOfImportedActivitiesBy(1234);
    result.increaseNumberOfImportedAthleteLogEntriesBy(1);
    result.increaseNumberOfUpdatedActivitiesBy(2);
    result.increaseNumberOfExistingActivitiesBy(17);
    sheet()->showResult(result);
    // 0.6 s passes the half-second removal of the old page; one more second moves the countdown on
    // once before the capture.
    clock.advance(0.6);
    clock.advance(1.0);
    ASSERT_TRUE(sheet()->window()->widget()->grab().toImage().save(shots.filePath(QStringLiteral("app-sync-sheet-result.png"))));
}
