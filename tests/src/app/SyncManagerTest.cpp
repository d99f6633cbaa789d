/*
 * Tests of TarvikSyncManager runs against a fixture that supplies the manager, the document data,
 * an undo manager and the recorded notices. A run starts through importFromURLs, syncUsingItem,
 * syncAll, or startSync after the items are added; each test waits for the run to end and checks
 * the activities, notices and undo state. The merge hand-over hook lets a test watch the import
 * thread pass each item's merge to the main thread, stop the run mid-item, or throw.
 * FakeServiceController stands in for a service downloader and feeds prepared files through the
 * manager's controller factory.
 */
#include "SyncManagerTestSupport.h"

#include "src/core/data/TarvikDataAuxiliaryProperties.h"

#include "platform/core/Localization.h"
#include "platform/core/OperationQueue.h"

#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <stdexcept>

using namespace tarvik::test;

namespace {

// Paths to sample files, relative to the sample folder that samplePath and sample resolve.
const QString kFenixRun = QStringLiteral("fit/garmin-fenix-5-run.fit");
const QString kFenixBike = QStringLiteral("fit/garmin-fenix-5-bike.fit");
const QString kFenixWalk = QStringLiteral("fit/garmin-fenix-5-walk.fit");

// A sample that fails to open records a test failure but still returns, and an unopened QFile
// yields empty bytes.
QByteArray sampleBytes(const QString& relative)
{
    QFile file(samplePath(relative));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << relative.toStdString();
    return file.readAll();
}

// A service downloader that hands out the given objects on a background thread, reporting
// start and end on the main thread as the services do.
class FakeServiceController : public QZCloudAccessController {
public:
    // The download state set here is what the service test later expects to find copied into the
    // document's auxiliary properties.
    explicit FakeServiceController(QList<QVariant> objects)
        : QZCloudAccessController(QStringLiteral("Fake Service"), 0, 0), m_objects(std::move(objects))
    {
        setDownloadState(platform::CodedValue(QStringLiteral("after-download")));
    }
    bool loginFailed() const override { return failLogin; }
    void startDownload() override
    {
        // The whole download runs as one block on the shared operation queue. The start is
        // reported synchronously on the main thread, so the manager learns of it before any object
        // arrives.
        platform::sharedOperationQueue().addOperationWithBlock([this] {
            platform::MainQueue::sync([this] { downloadDelegate()->cloudAccessControllerDidStartDownload(*this); });
            for (const QVariant& object : m_objects) {
                // The stop flag is checked before each object, so stopping ends the loop at the
                // next object and not partway through one.
                if (stopped)
                    break;
                // Records whether any object report ran on the main thread; the service test
                // expects this never to happen.
                objectThreadWasMain = objectThreadWasMain || platform::MainQueue::isMainThread();
                downloadDelegate()->cloudAccessControllerDidFinishDownloadOfObject(*this, object, {});
            }
            // The finish is posted to the main thread, and the delegate is fetched again there
            // because it may have gone away since. The success flag passed is the opposite of
            // failLogin.
            platform::MainQueue::async([this] {
                if (QZCloudAccessControllerDownloadDelegate* delegate = downloadDelegate())
                    delegate->cloudAccessControllerDidFinishDownload(*this, !failLogin);
            });
        });
    }
    void stopDownload() override { stopped = true; }

    bool failLogin = false;
    // Both flags are atomic because one thread writes them and another reads them: the stop flag
    // is set on the main thread and read on the queue thread, and the other flag is written on the
    // queue thread and read by the test.
    std::atomic<bool> stopped = false;
    std::atomic<bool> objectThreadWasMain = false;

private:
    QList<QVariant> m_objects;
};

} // namespace

TEST_F(SyncManagerTest, OneFitFileIsOneUndoStepNamedSyncThatOneUndoRemoves)
{
    TARVIK_REQUIRE_SAMPLES();
    manager->importFromURLs({sample(kFenixRun)}, std::nullopt);
    // Importing is already reported as under way right after the call, before the run ends.
    EXPECT_TRUE(manager->isCurrentlyImporting());
    ASSERT_TRUE(waitForRunEnd());

    EXPECT_EQ(data->activities().size(), 1);
    EXPECT_EQ(finishedCount(), 1);
    EXPECT_EQ(noticeNames(), (QStringList{kTarvikSyncManagerStartedDataImportNotificationName,
                                          kTarvikSyncManagerAddedNewActivitiesNotificationName,
                                          kTarvikSyncManagerFinishedDataImportNotificationName}));
    EXPECT_EQ(lastNotice(kTarvikSyncManagerFinishedDataImportNotificationName)->object, manager.get());
    EXPECT_EQ(undo.undoActionName(), platform::localized(QStringLiteral("UNDO:Sync")));
    expectRunClosed();

    undo.undo();
    EXPECT_TRUE(data->activities().isEmpty());
    // A grouping level of zero shows that no undo group was left open.
    EXPECT_EQ(undo.groupingLevel(), 0);
}

TEST_F(SyncManagerTest, ThreeItemsMergeInItemOrderOnTheMainThreadWhileTheImportThreadWaits)
{
    TARVIK_REQUIRE_SAMPLES();
    struct Merge {
        qint64 item;
        bool handOverOnMain;
        bool mergeOnMain;
    };
    QList<Merge> merges;
    std::atomic<int> waitingImports = 0;
    // The hand-over runs on the import thread. It passes the merge to the main thread
    // synchronously and blocks until the merge returns.
    manager->setMergeHandOver([&](const std::function<void()>& merge) {
        const bool handOverOnMain = platform::MainQueue::isMainThread();
        ++waitingImports;
        platform::MainQueue::sync([&] {
            // The import thread is inside this hand-over until the merge has returned. It is counted
            // out here: the merge starts the next item, whose thread may reach the hand-over before
            // this one wakes from the wait.
            EXPECT_EQ(waitingImports, 1);
            // The next index has already moved past the item being merged, so one is subtracted;
            // for example, while the first item merges the index reads 1 and 0 is recorded.
            merges.append({manager->nextSyncItemIndex() - 1, handOverOnMain, platform::MainQueue::isMainThread()});
            merge();
            --waitingImports;
        });
    });
    manager->resetSyncItems();
    for (const QString& file : {kFenixRun, kFenixBike, kFenixWalk})
        manager->addSyncItem(TarvikSyncItem::itemWithURLs({sample(file)}, true, std::nullopt, true));
    manager->startSync();
    ASSERT_TRUE(waitForRunEnd());

    ASSERT_EQ(merges.size(), 3);
    for (qsizetype index = 0; index < merges.size(); ++index) {
        EXPECT_EQ(merges[index].item, index);
        EXPECT_FALSE(merges[index].handOverOnMain);
        EXPECT_TRUE(merges[index].mergeOnMain);
    }
    EXPECT_EQ(data->activities().size(), 3);
    EXPECT_EQ(finishedCount(), 3);
    EXPECT_EQ(count(kTarvikSyncManagerAddedNewActivitiesNotificationName), 3);
    expectRunClosed();

    undo.undo();
    EXPECT_TRUE(data->activities().isEmpty());
    // A single undo removes all three activities, so the whole run was one undo step.
    EXPECT_FALSE(undo.canUndo());
}

TEST_F(SyncManagerTest, AStopDuringTheSecondItemLeavesItUnmergedAndTheThirdUnstarted)
{
    TARVIK_REQUIRE_SAMPLES();
    int merges = 0;
    manager->setMergeHandOver([&](const std::function<void()>& merge) {
        platform::MainQueue::sync([&] {
            merge();
            // The first merge has started the second item: the user stops now.
            if (++merges == 1) {
                EXPECT_EQ(manager->nextSyncItemIndex(), 2);
                manager->stopSync();
            }
        });
    });
    manager->resetSyncItems();
    for (const QString& file : {kFenixRun, kFenixBike, kFenixWalk})
        manager->addSyncItem(TarvikSyncItem::itemWithURLs({sample(file)}, true, std::nullopt, true));
    manager->startSync();
    ASSERT_TRUE(waitForRunEnd());

    // Stopping after the first merge leaves the index at 2. The second item imported but was never
    // merged, and the third never started, so one activity remains.
    EXPECT_EQ(manager->nextSyncItemIndex(), 2);
    EXPECT_EQ(data->activities().size(), 1);
    EXPECT_EQ(finishedCount(), 1);
    EXPECT_EQ(count(kTarvikSyncManagerAddedNewActivitiesNotificationName), 1);
    expectRunClosed();
}

TEST_F(SyncManagerTest, CompletionNoticesCarryTheDataAndAppearWithoutSheet)
{
    TARVIK_REQUIRE_SAMPLES();
    QTemporaryDir emptyFolder;
    struct Case {
        QString name;
        QList<QUrl> urls;
        std::optional<QString> notice;
        qsizetype activitiesAfter;
    };
    // The cases run in order against the same document. The second case finds the file the first
    // one imported, so every case ends with exactly one activity.
    const QList<Case> cases = {
        {QStringLiteral("new file"), {sample(kFenixRun)}, std::nullopt, 1},
        {QStringLiteral("file already in the document"), {sample(kFenixRun)}, kTarvikSyncManagerCompletedNoActivitiesNotificationName, 1},
        {QStringLiteral("empty folder"), {QUrl::fromLocalFile(emptyFolder.path())}, kTarvikSyncManagerCompletedEmptySyncNotificationName, 1},
        {QStringLiteral("damaged header"), {sample(QStringLiteral("fit/activity-settings-corruptheader.fit"))}, kTarvikSyncManagerCompletedEmptySyncNotificationName, 1},
        {QStringLiteral("cut-off file"), {sample(QStringLiteral("fit/activity-unexpected-eof.fit"))}, kTarvikSyncManagerCompletedEmptySyncNotificationName, 1},
    };
    for (const Case& run : cases) {
        SCOPED_TRACE(run.name.toStdString());
        const int emptyBefore = count(kTarvikSyncManagerCompletedEmptySyncNotificationName);
        const int noneBefore = count(kTarvikSyncManagerCompletedNoActivitiesNotificationName);
        manager->importFromURLs(run.urls, std::nullopt);
        ASSERT_TRUE(waitForRunEnd());
        expectRunClosed();
        const int emptyAfter = count(kTarvikSyncManagerCompletedEmptySyncNotificationName);
        const int noneAfter = count(kTarvikSyncManagerCompletedNoActivitiesNotificationName);
        // Damaged files count as unreadable; what the document held stays.
        EXPECT_EQ(data->activities().size(), run.activitiesAfter);
        // The bool comparison counts as 1 or 0, so exactly one notice of the expected kind must
        // appear, and none when the case expects no notice.
        EXPECT_EQ(emptyAfter - emptyBefore, run.notice == kTarvikSyncManagerCompletedEmptySyncNotificationName);
        EXPECT_EQ(noneAfter - noneBefore, run.notice == kTarvikSyncManagerCompletedNoActivitiesNotificationName);
        if (run.notice)
            EXPECT_EQ(lastNotice(*run.notice)->object, data.get());
    }
}

TEST_F(SyncManagerTest, ServiceObjectsMergeOneByOneAndKeepTheDownloadState)
{
    TARVIK_REQUIRE_SAMPLES();
    FakeServiceController* made = nullptr;
    // The manager takes ownership of the controller, and made keeps a plain pointer so the test
    // can read the controller's flags after the run.
    manager->setCloudControllerFactory([&](const TarvikSyncItem::Ref&) {
        auto controller = std::make_unique<FakeServiceController>(
            QList<QVariant>{sampleBytes(kFenixRun), sampleBytes(kFenixBike)});
        made = controller.get();
        return controller;
    });
    // Non-null settings mean the item needs no setup, unlike the item with std::nullopt in the
    // test of items that cannot run.
    manager->syncUsingItem(TarvikSyncItem::itemWithType(TarvikSyncItemTypeStrava, true, CodedDictionary{}));
    EXPECT_TRUE(manager->isSingleItemSync());
    ASSERT_TRUE(waitForRunEnd());

    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(made->objectThreadWasMain);
    EXPECT_EQ(data->activities().size(), 2);
    EXPECT_EQ(count(kTarvikSyncManagerAddedNewActivitiesNotificationName), 2);
    EXPECT_EQ(finishedCount(), 2);
    EXPECT_EQ(data->auxiliaryProperties()->stravaDownloadState().toString(), QStringLiteral("after-download"));
    // The downloader is released once the run ends.
    EXPECT_EQ(manager->currentCloudAccessController(), nullptr);
    expectRunClosed();
    undo.undo();
    EXPECT_TRUE(data->activities().isEmpty());
}

TEST_F(SyncManagerTest, AFailedServiceLoginWithoutSheetStillEndsTheRun)
{
    TARVIK_REQUIRE_SAMPLES();
    manager->setCloudControllerFactory([&](const TarvikSyncItem::Ref&) {
        auto controller = std::make_unique<FakeServiceController>(QList<QVariant>{});
        controller->failLogin = true;
        return controller;
    });
    manager->resetSyncItems();
    // The service item comes first and its login fails, so the file item after it is never
    // started.
    manager->addSyncItem(TarvikSyncItem::itemWithType(TarvikSyncItemTypeGarminConnect, true, CodedDictionary{}));
    manager->addSyncItem(TarvikSyncItem::itemWithURLs({sample(kFenixRun)}, true, std::nullopt, true));
    manager->startSync();
    ASSERT_TRUE(waitForRunEnd());

    // The remaining item is not started; with nothing imported the items are reset and no
    // completion notice follows.
    expectRunClosed();
    EXPECT_TRUE(data->activities().isEmpty());
    EXPECT_EQ(finishedCount(), 0);
    EXPECT_TRUE(manager->currentSyncItems().isEmpty());
    EXPECT_EQ(count(kTarvikSyncManagerCompletedEmptySyncNotificationName), 0);

    // The error carries the service's name in both its description and its failure reason.
    const platform::Error error = TarvikSyncManager::serviceFailureError(QStringLiteral("Garmin Connect"));
    EXPECT_EQ(error.domain(), kTarvikApplicationErrorDomain);
    EXPECT_EQ(error.code(), 0);
    EXPECT_TRUE(error.localizedDescription().contains(QStringLiteral("Garmin Connect")));
    EXPECT_TRUE(error.localizedFailureReason().contains(QStringLiteral("Garmin Connect")));
}

TEST_F(SyncManagerTest, AnImportThatThrowsEndsItsItemLikeAFailedOneAndTheRunGoesOn)
{
    TARVIK_REQUIRE_SAMPLES();
    int handOvers = 0;
    manager->setMergeHandOver([&](const std::function<void()>& merge) {
        // Only the first hand-over throws, on the import thread; the manager records the bike file
        // as an open error and goes on to merge the run file.
        if (++handOvers == 1)
            throw std::runtime_error("reader failure");
        platform::MainQueue::sync(merge);
    });
    manager->resetSyncItems();
    manager->addSyncItem(TarvikSyncItem::itemWithURLs({sample(kFenixBike)}, true, std::nullopt, true));
    manager->addSyncItem(TarvikSyncItem::itemWithURLs({sample(kFenixRun)}, true, std::nullopt, true));
    manager->startSync();
    ASSERT_TRUE(waitForRunEnd());

    expectRunClosed();
    EXPECT_EQ(data->activities().size(), 1);
    EXPECT_TRUE(manager->globalImportResult()->fileOpenErrors);
    ASSERT_TRUE(manager->globalImportResult()->urlsWithOpenErrors());
    EXPECT_EQ(*manager->globalImportResult()->urlsWithOpenErrors(), QList<QUrl>{sample(kFenixBike)});
}

TEST_F(SyncManagerTest, ItemsThatCannotRunStartNothingOrEndTheRun)
{
    // With std::nullopt settings the item needs setup, so syncUsingItem starts nothing: no
    // notices, no undo group, and no import under way.
    auto needsSetup = TarvikSyncItem::itemWithType(TarvikSyncItemTypeStrava, true, std::nullopt);
    ASSERT_TRUE(needsSetup->requiresSetup());
    manager->syncUsingItem(needsSetup);
    EXPECT_TRUE(noticeNames().isEmpty());
    EXPECT_EQ(undo.groupingLevel(), 0);
    EXPECT_FALSE(manager->isCurrentlyImporting());

    // Sync of all items with none active starts nothing either (the sheet's table would show).
    for (const TarvikSyncItem::Ref& item : manager->syncPreferences()->items())
        item->setActive(false);
    manager->syncAll();
    EXPECT_TRUE(noticeNames().isEmpty());
    EXPECT_EQ(undo.groupingLevel(), 0);

    // A service item for which no downloader can be made (no factory) is skipped.
    manager->syncUsingItem(TarvikSyncItem::itemWithType(TarvikSyncItemTypeStrava, true, CodedDictionary{}));
    ASSERT_TRUE(waitForRunEnd());
    expectRunClosed();
    EXPECT_EQ(count(kTarvikSyncManagerCompletedEmptySyncNotificationName), 1);
    // The run that ends with its skipped only item still starts before it finishes.
    EXPECT_EQ(noticeNames(), (QStringList{kTarvikSyncManagerStartedDataImportNotificationName,
                                          kTarvikSyncManagerFinishedDataImportNotificationName,
                                          kTarvikSyncManagerCompletedEmptySyncNotificationName}));
}

TEST_F(SyncManagerTest, ANewRunIsRefusedWhileOneIsUnderWay)
{
    TARVIK_REQUIRE_SAMPLES();
    // The second call comes while the first run is under way, so it is refused: one start notice
    // and one activity.
    manager->importFromURLs({sample(kFenixRun)}, std::nullopt);
    manager->importFromURLs({sample(kFenixBike)}, std::nullopt);
    ASSERT_TRUE(waitForRunEnd());
    // Draining lets any notices still posted to the main queue arrive before they are counted.
    platform::MainQueue::drain();
    EXPECT_EQ(count(kTarvikSyncManagerStartedDataImportNotificationName), 1);
    EXPECT_EQ(data->activities().size(), 1);
    expectRunClosed();
}

TEST_F(SyncManagerTest, AMergeAskedForOnTheMainThreadIsAProgrammingErrorNotADeadlock)
{
    TarvikImportController controller;
    // The call is made from the main thread. In a debug build it must die with a message
    // containing "main thread"; in a release build it returns at once.
    EXPECT_DEBUG_DEATH(manager->tarvikImportControllerDidFinishImportingData(controller, controller.importData()),
                       "main thread");
    // In a release build the call returns at once, merging nothing of an import it did not start.
    EXPECT_TRUE(data->activities().isEmpty());
}
