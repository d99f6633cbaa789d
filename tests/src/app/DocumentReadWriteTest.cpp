// The document read from and written to real packages and legacy files through the document
// controller, with the application's own document types.

#include "tests/src/app/DocumentFixture.h"

#include "platform/archive/KeyedArchiver.h"
#include "platform/core/Clock.h"
#include "platform/ui/TimedAnimation.h"
#include "platform/ui/Window.h"
#include "src/app/TarvikDocument.h"
#include "src/app/TarvikDocumentController.h"
#include "src/app/TarvikDocumentLoadStoreProgressWindowController.h"
#include "src/core/calc/TarvikBackgroundProcessor.h"
#include "src/core/calc/TarvikSegments.h"

#include <thread>
#include "src/core/library/LibraryRegistration.h"
#include "src/core/library/TarvikAthlete.h"
#include "src/core/library/TarvikEquipment.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/model/ModelRegistration.h"

#include <gtest/gtest.h>

namespace tarvik::test {
namespace {

// Writes a three-activity package and opens it through the fixture. It checks the current type and
// that tracks load on demand, then changes the first distance to 1500. It saves in place and then
// as a copy. The final loop reopens both written paths and expects 1500, 2000 and 3000 in each.
TEST_F(DocumentReadWrite, APackageOpensOffTheMainThreadAndSavesBackEqual)
{
    // writePackage's second argument is the activity count; as the expectation below shows, three
    // activities read back as 1000, 2000 and 3000.
    const QString file = writePackage(QStringLiteral("Log.tarvik5"), 3);
    Opened opened = open(file);
    // The streamed text is the open error's description when no document came back, and an empty
    // string when there is no error either.
    ASSERT_TRUE(opened.document) << (opened.error ? opened.error->localizedDescription().toStdString() : "");
    TarvikDocument& document = *opened.document;
    EXPECT_EQ(document.fileType(), kTarvikCurrentDocumentType);
    EXPECT_FALSE(document.documentNeedsUpgrade());
    // The test expects the current type to allow concurrent reads, which the test name ties to
    // opening off the main thread.
    EXPECT_TRUE(document.canConcurrentlyReadDocumentsOfType(document.fileType()));
    EXPECT_FALSE(document.isEntireFileLoaded()); // tracks come from the package on demand
    EXPECT_EQ(distances(*document.tarvikData()), (QList<double>{1000, 2000, 3000}));

    // A change, the platform's Save, and a Save As elsewhere: both reopen equal.
    document.tarvikData()->activities().front()->setDistance(1500.0);
    // Counts the distance change as done, so the document is edited before the in-place Save.
    document.updateChangeCount(platform::DocumentChange::Done);
    // save returns an error result, so EXPECT_FALSE here means the save reported no error.
    EXPECT_FALSE(save(document, QUrl::fromLocalFile(file), platform::SaveOperation::Save));
    const QUrl copy = QUrl::fromLocalFile(path(QStringLiteral("Copy.tarvik5")));
    EXPECT_FALSE(save(document, copy, platform::SaveOperation::SaveAs));
    // Save As moves the document to the copy's URL; the in-place Save before it did not change the
    // URL.
    EXPECT_EQ(document.fileURL(), copy);
    // The controller records each URL a document moved away from; the single entry is the original
    // file, left by the Save As.
    EXPECT_EQ(controller->moves, (QList<QUrl>{QUrl::fromLocalFile(file)}));
    // Closed before the loop, so each path below is opened as a new document.
    document.close();

    // Both the package saved in place and the Save As copy must hold the edited 1500 followed by
    // the untouched 2000 and 3000.
    for (const QString& written : {file, copy.toLocalFile()}) {
        Opened again = open(written);
        ASSERT_TRUE(again.document);
        EXPECT_EQ(distances(*again.document->tarvikData()), (QList<double>{1500, 2000, 3000}));
        again.document->close();
    }
}

// Opens a package from the source tree's test data. It expects three activities, each with at
// least 360 track points and one equipment id. It also expects three equipment items and three
// weight history entries.
TEST_F(DocumentReadWrite, TheThreeRunsFixtureOpensWhole)
{
    // A copy: the fixture must stay as the tool wrote it.
    const QString copy = path(QStringLiteral("three-runs.tarvik5"));
    const QString source = QStringLiteral(TARVIK_SOURCE_DIR "/tests/data/documents/three-runs.tarvik5");
    // The copy goes to the test's own path, so anything written on open or close lands there and
    // not in the source tree.
    ASSERT_TRUE(platform::FileWrapper::fromPath(source)->writeToPath(copy, nullptr, true));
    Opened opened = open(copy);
    ASSERT_TRUE(opened.document);
    const TarvikData& data = *opened.document->tarvikData();
    // ASSERT rather than EXPECT, so the loop below never runs over a wrong number of activities.
    ASSERT_EQ(data.activities().size(), 3);
    for (const auto& activity : data.activities()) {
        EXPECT_GE(activity->numberOfTrackPoints(), 360);
        EXPECT_EQ(activity->equipmentIds().size(), 1);
    }
    EXPECT_EQ(data.equipmentStore()->items().size(), 3);
    EXPECT_EQ(data.athleteRef()->countOfWeightHistory(), 3);
}

// Creates an untitled document of the controller's default type and adds one 800 m activity. Save
// As must offer only the current type and must write a folder, which is the package form. The
// folder then reopens with the single 800.
TEST_F(DocumentReadWrite, AnUntitledDocumentIsSavedAsAPackageOfTheCurrentType)
{
    platform::Error error;
    auto created = controller->makeUntitledDocumentOfType(controller->defaultType(), &error);
    // The controller returns a base document; the cast gives null, and the ASSERT stops the test,
    // if the default type is not made as a TarvikDocument.
    auto document = std::dynamic_pointer_cast<TarvikDocument>(created);
    ASSERT_TRUE(document);
    // Added to the controller so it is tracked like an opened document.
    controller->addDocument(document);
    EXPECT_EQ(document->writableTypesForSaveOperation(platform::SaveOperation::SaveAs),
              QStringList{kTarvikCurrentDocumentType});
    auto activity = std::make_shared<Activity>();
    activity->setDistance(800.0);
    document->tarvikData()->addActivity(activity);
    const QUrl url = QUrl::fromLocalFile(path(QStringLiteral("New.tarvik5")));
    EXPECT_FALSE(save(*document, url, platform::SaveOperation::SaveAs));
    // A package is a folder, so isDir tells the package form from a flat file.
    EXPECT_TRUE(QFileInfo(url.toLocalFile()).isDir());
    // An untitled document had no URL to move from.
    EXPECT_TRUE(controller->moves.isEmpty());
    // Closed before the reopen, so the check below reads what Save As wrote.
    document->close();
    Opened again = open(url.toLocalFile());
    ASSERT_TRUE(again.document);
    EXPECT_EQ(distances(*again.document->tarvikData()), QList<double>{800});
}

// Clears the data of an opened document, then saves it to a new URL. The save must fail with
// FileWriteUnknownError and leave no file or folder at the target.
TEST_F(DocumentReadWrite, ASaveWithoutDataFailsWithAWriteErrorAndWritesNothing)
{
    const QString file = writePackage(QStringLiteral("Log.tarvik5"), 1);
    Opened opened = open(file);
    ASSERT_TRUE(opened.document);
    // With null data the writer has nothing to put into a package.
    opened.document->setTarvikData(nullptr);
    const QUrl elsewhere = QUrl::fromLocalFile(path(QStringLiteral("Elsewhere.tarvik5")));
    // SaveTo writes to the other URL; the document's own package is not the target.
    const platform::DocumentResult result = save(*opened.document, elsewhere, platform::SaveOperation::SaveTo);
    // A non-empty result means failure; the ASSERT also keeps the code() call below from reading a
    // null result.
    ASSERT_TRUE(result);
    EXPECT_EQ(result->code(), platform::FileWriteUnknownError);
    EXPECT_FALSE(QFileInfo::exists(elsewhere.toLocalFile()));
}

// Setting the URL the document already has records no move and clears preSaveAsURL. Setting an
// empty URL then drops the data's file wrappers. After that the document counts as entirely
// loaded.
TEST_F(DocumentReadWrite, ANilURLDropsTheCachedWrappersAndASameURLChangeForgetsTheSaveAsURL)
{
    Opened opened = open(writePackage(QStringLiteral("Log.tarvik5"), 2));
    ASSERT_TRUE(opened.document);
    TarvikDocument& document = *opened.document;
    const QUrl url = document.fileURL();
    // preSaveAsURL is set first, so the same-URL call below can show it being cleared.
    document.setPreSaveAsURL(url);
    document.setFileURL(url);
    EXPECT_TRUE(controller->moves.isEmpty());
    EXPECT_TRUE(document.preSaveAsURL().isEmpty());
    EXPECT_TRUE(document.tarvikData()->hasFileWrapper());
    // With no URL the data loses its wrappers, and the lazily loaded document turns into one that
    // counts as entirely loaded.
    document.setFileURL(QUrl());
    EXPECT_FALSE(document.tarvikData()->hasFileWrapper());
    EXPECT_TRUE(document.isEntireFileLoaded());
}

// Three broken files must be refused with the OSStatus domain and code -4, and a package without
// its core part must give some error. None of them may leave a document with the controller. An
// older package and a legacy file must still open, marked as needing an upgrade.
TEST_F(DocumentReadWrite, BrokenDocumentsAreRefusedWithTheirErrorsAndOlderOnesOpen)
{
    // A damaged package: "core" missing.
    const QString damaged = writePackage(QStringLiteral("Damaged.tarvik5"), 1);
    // Removing the core part of a valid package makes the damaged case.
    ASSERT_TRUE(QFile::remove(damaged + QStringLiteral("/core")));
    // A flat file with a package extension goes to the legacy reader, which finds no archive in it.
    writeFile(path(QStringLiteral("Flat.tarvik5")), QByteArray("not a package"));
    // An older package and a legacy file open, to wait for their upgrade.
    const QString older = writePackage(QStringLiteral("Older.tarvik4"), 1);
    // The legacy file is written with the root key data20, the key also used for the refused
    // legacy cases below.
    const QString legacy = writeLegacy(QStringLiteral("Data20.tarvik"), QStringLiteral("data20"), true);

    // One refused file, with the error domain and code its open must report.
    struct Case {
        QString file;
        QString domain;
        qint64 code;
    };
    // All three refused files expect the same domain and code, whatever makes each one fail.
    const std::vector<Case> cases = {
        {writeLegacy(QStringLiteral("NoPrefs.tarvik"), QStringLiteral("data20"), false), platform::OSStatusErrorDomain, -4},
        {writeLegacy(QStringLiteral("Foreign.tarvik"), QStringLiteral("data20"), true, true), platform::OSStatusErrorDomain, -4},
        {path(QStringLiteral("Flat.tarvik5")), platform::OSStatusErrorDomain, -4},
    };
    for (const Case& each : cases) {
        Opened opened = open(each.file);
        // Each check streams the file path, so a failure names its case.
        EXPECT_FALSE(opened.document) << each.file.toStdString();
        ASSERT_TRUE(opened.error) << each.file.toStdString();
        EXPECT_EQ(opened.error->domain(), each.domain) << each.file.toStdString();
        EXPECT_EQ(opened.error->code(), each.code) << each.file.toStdString();
    }
    // The damaged package is checked apart from the table, only for having some error.
    Opened broken = open(damaged);
    EXPECT_FALSE(broken.document);
    EXPECT_TRUE(broken.error);
    // No refused open may leave a document registered with the controller.
    EXPECT_TRUE(controller->documents().empty());
    // These files open, but each must report that it needs an upgrade before it is closed again.
    for (const QString& file : {older, legacy}) {
        Opened opened = open(file);
        ASSERT_TRUE(opened.document) << file.toStdString();
        EXPECT_TRUE(opened.document->documentNeedsUpgrade());
        opened.document->close();
    }
}

// Reads six files with readFromFileWrapper directly, not through the controller. The versions
// expected are 0 for the current package, 4 and 3 for the older packages, and 2 for each legacy
// file. A current package read as the legacy type must then fail with code -4 and leave no data.
TEST_F(DocumentReadWrite, ReadingGivesTheVersionAnUpgradeStartsFrom)
{
    // One file to read, the type it is read as, and the data version the read must report.
    struct Case {
        QString file;
        QString type;
        qint64 version;
    };
    // The three legacy cases differ only in the archive key of the data root, and all three report
    // version 2.
    const std::vector<Case> cases = {
        {writePackage(QStringLiteral("A.tarvik5"), 1), kTarvikCurrentDocumentType, 0},
        {writePackage(QStringLiteral("B.tarvik4"), 1), kTarvik4DocumentType, 4},
        {writePackage(QStringLiteral("C.tarvik3"), 1), kTarvik3DocumentType, 3},
        {writeLegacy(QStringLiteral("D.tarvik"), QStringLiteral("data20"), true), kTarvikLegacyDocumentType, 2},
        {writeLegacy(QStringLiteral("E.tarvik"), QStringLiteral("data"), true), kTarvikLegacyDocumentType, 2},
        {writeLegacy(QStringLiteral("F.tarvik"), QStringLiteral("tarvikData"), true), kTarvikLegacyDocumentType, 2},
    };
    for (const Case& each : cases) {
        auto document = std::make_shared<TarvikDocument>();
        platform::Error error;
        const platform::FileWrapperRef wrapper = platform::FileWrapper::fromPath(each.file, &error);
        // ASSERT, since reading through a null wrapper would not test the reader.
        ASSERT_TRUE(wrapper);
        EXPECT_TRUE(document->readFromFileWrapper(wrapper, each.type, &error)) << each.file.toStdString();
        ASSERT_TRUE(document->tarvikData());
        // The legacy fixtures hold the data root in its package form, without activities.
        if (each.type != kTarvikLegacyDocumentType) {
            EXPECT_EQ(document->tarvikData()->activities().size(), 1);
        }
        // Version 0 marks the current format; it is the only version that means no upgrade is
        // needed.
        EXPECT_EQ(document->documentNeedsUpgrade(), each.version != 0);
        EXPECT_EQ(document->currentDocumentDataVersion(), each.version);
    }
    // A folder of the legacy type never reaches the package reader.
    auto document = std::make_shared<TarvikDocument>();
    platform::Error error;
    // cases[0].file is the current package folder A.tarvik5, read here with the legacy type.
    EXPECT_FALSE(document->readFromFileWrapper(platform::FileWrapper::fromPath(cases[0].file), kTarvikLegacyDocumentType, &error));
    EXPECT_EQ(error.code(), -4);
    EXPECT_FALSE(document->tarvikData());
}

// Records when the data's upgrade tasks would start.
class RecordingDocument : public TarvikDocument {
public:
    // Must point at the test's list before startUpgradeTasksDelayed runs, because the override
    // dereferences it without a check.
    QStringList* events = nullptr;

protected:
    // Replaces the real start of the upgrade tasks with an entry in events, so the test sees when
    // they would start without running them.
    void startUpgradeTasksDelayed() override { *events << QStringLiteral("upgrade tasks"); }
};

// Runs on a manual clock. Opening with a window makes the main window at once. The ready notice
// and then the upgrade tasks come only once a second of clock time has passed: nothing at 0.9 s,
// both at 1.1 s. A document closed and released before that second posts neither.
TEST_F(DocumentReadWrite, TheMainWindowStartsTheDateGroupsAndASecondLaterTheReadyNotificationThenTheUpgradeTasks)
{
    // With a manual clock, timed work runs only inside advance, so the 0.9 s and 0.2 s steps below
    // decide exactly what has fired.
    platform::ScopedManualClock clock{platform::Date(800000000.0)};
    QStringList events;
    // The fixture's document factory now makes RecordingDocuments that share events.
    makeDocument = [&] {
        auto document = std::make_shared<RecordingDocument>();
        document->events = &events;
        return document;
    };
    // Every main window controller made logs "main window" and gets a 400 by 300 window.
    TarvikDocument::setMainWindowControllerFactory([&](TarvikDocument&) {
        events << QStringLiteral("main window");
        auto made = std::make_shared<platform::WindowController>();
        made->setWindow(std::make_unique<platform::Window>(QRectF(0, 0, 400, 300)));
        return made;
    });
    // The ready notice carries the document id in its user info, and the observer logs it after
    // "ready ".
    platform::NotificationCenter::defaultCenter().addObserver(
        this, kTarvikDocumentWindowContollerDidFinishSetupNotificationName, nullptr, [&](const platform::Notification& note) {
            events << QStringLiteral("ready ") +
                          note.userInfo.value(kTarvikDocumentWindowContollerDidFinishSetupNotificationDocumentIdKey).toString();
        });

    // The events check right after shows that opening with true here makes the main window.
    Opened opened = open(writePackage(QStringLiteral("Log.tarvik5"), 1), true);
    ASSERT_TRUE(opened.document);
    TarvikDocument& document = *opened.document;
    EXPECT_EQ(events, QStringList{QStringLiteral("main window")});
    EXPECT_TRUE(document.tarvikData()->hasRegularDateGroupsUpdates());
    // The frame autosave name is the file URL followed by "/:main", the form the frame name cases
    // at the end check in full.
    EXPECT_EQ(document.windowControllers().front()->windowFrameAutosaveName(),
              document.fileURL().toString() + QStringLiteral("/:main"));
    // 0.9 s is still short of the second, so only the window event is there.
    clock.advance(0.9);
    EXPECT_EQ(events.size(), 1);
    // Another 0.2 s makes 1.1 s in all; the ready notice and the upgrade tasks follow the window,
    // in that order.
    clock.advance(0.2);
    // value_or gives an empty id when the preferences hold none, which the expected "ready " entry
    // then ends with.
    const QString id = document.documentPreferences()->documentID().value_or(QString());
    EXPECT_EQ(events, (QStringList{QStringLiteral("main window"), QStringLiteral("ready ") + id, QStringLiteral("upgrade tasks")}));

    // Closing the last window stops the refresh.
    const TarvikData::Ref data = document.tarvikData();
    // Removing the only window controller is what stops the regular date group updates.
    document.removeWindowController(document.windowControllers().front().get());
    EXPECT_FALSE(data->hasRegularDateGroupsUpdates());

    // A document that goes before the second is up posts nothing.
    events.clear();
    // The second document's window is made at open, so the only event expected later is its "main
    // window".
    Opened second = open(writePackage(QStringLiteral("Second.tarvik5"), 1), true);
    ASSERT_TRUE(second.document);
    second.document->close();
    // Drops the test's references to both documents before the queued work gets its turn; after
    // that, nothing but the second window's event may appear.
    second = {};
    opened = {};
    // Runs the main-queue work posted so far; the 2.0 s advance then passes the one-second mark
    // for the second document.
    platform::MainQueue::drain();
    clock.advance(2.0);
    EXPECT_EQ(events, QStringList{QStringLiteral("main window")});
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// The segments part as a version before the current matching wrote it.
class SegmentsBeforeRecalculation : public platform::Coding {
public:
    // Archived under the class name TarvikSegments, so the reader decodes this part as the real
    // segments class.
    QString codingClassName() const override { return QStringLiteral("TarvikSegments"); }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override
    {
        // Writes only an empty "items" array; the test expects a segments part in this form to
        // need a recalculation.
        coder.encodeObject(platform::CodedValue::array({}, true), QStringLiteral("items"));
    }
};

// Writes a 60-point activity to two packages. In one of them the segments part is replaced by the
// older form. After a second of clock time, exactly one background task of type 0 must start for
// that package and none for the current one. Both must end up with requiresSegmentRecalculationV50
// false.
TEST_F(DocumentReadWrite, ASecondAfterTheMainWindowASegmentsRecalculationIsQueuedOnlyWhenTheDocumentNeedsOne)
{
    platform::ScopedManualClock clock{platform::Date(800000000.0)};
    TarvikDocument::setMainWindowControllerFactory([](TarvikDocument&) {
        auto made = std::make_shared<platform::WindowController>();
        made->setWindow(std::make_unique<platform::Window>(QRectF(0, 0, 400, 300)));
        return made;
    });
    QList<qint32> started;
    // The observation stays alive for the whole test; each task-started notice appends the
    // processor's current task type, when it has one.
    const auto observation = platform::NotificationCenter::defaultCenter().observe(
        kTarvikBackgroundProcessorTaskStartedNotificationName, nullptr, [&](const platform::Notification& note) {
            if (const auto& task = note.objectAs<TarvikBackgroundProcessor>()->currentTask())
                started << task->type();
        });
    // true gives the package with the older segments part, false gives a current package.
    for (const bool needsRecalculation : {true, false}) {
        TarvikData::Ref written = TarvikData::makeNew();
        Track track;
        for (int i = 0; i < 60; ++i)
            track.emplace_back(platform::Date(700000000.0 + i), double(i), 47.0 + i * 0.0001, 8.0, 400.0,
                               TrackPointNumber(i * 3.0), TrackPointNumber(3.0), TrackPointNumber(),
                               TrackPointNumber(qint64(130)), TrackPointNumber(), TrackPointNumber());
        auto ride = Activity::activityWithTrack(track);
        // The track flags are computed before the activity is added to the data that gets written.
        ride->updateTrackFlags();
        written->addActivity(ride);
        const QString file = path(needsRecalculation ? QStringLiteral("Older.tarvik5") : QStringLiteral("Current.tarvik5"));
        // Written straight from a fresh data object's package wrapper, without a document.
        ASSERT_TRUE(written->documentFileWrapper(false, false)->writeToPath(file));
        // Overwrites the package's segments file with the older archive, keyed "segments".
        if (needsRecalculation)
            writeFile(file + QStringLiteral("/segments"),
                      platform::KeyedArchiver::archivedData(
                          platform::CodedValue(std::make_shared<SegmentsBeforeRecalculation>()), QStringLiteral("segments")));

        started.clear();
        Opened opened = open(file, true);
        ASSERT_TRUE(opened.document);
        clock.advance(0.9);
        // 0.9 s is before the one-second delay, so no task has started yet.
        EXPECT_TRUE(started.isEmpty());
        clock.advance(0.2);
        // At 1.1 s the older package has started one task of type 0 and the current one none; the
        // bool streamed names the case.
        EXPECT_EQ(started, needsRecalculation ? QList<qint32>{0} : QList<qint32>{}) << needsRecalculation;
        EXPECT_EQ(opened.document->tarvikData()->segments()->requiresSegmentRecalculationV50(), false);
        opened.document->close();
    }
}

// Drives the open progress panel by hand. URLs keep their first-seen order without duplicates, and
// the label names the first one. Progress comes only from notices about the first URL that have a
// nonzero total, and only after the main queue runs. Finishing URLs moves the label on, until
// nothing is shown.
TEST_F(DocumentReadWrite, TheOpenProgressPanelFollowsTheFirstDocumentWithProgressPostedOnTheReadingThread)
{
    TarvikDocumentLoadStoreProgressWindowController panel;
    const QUrl first = QUrl::fromLocalFile(path(QStringLiteral("First.tarvik5")));
    const QUrl second = QUrl::fromLocalFile(path(QStringLiteral("Second.tarvik5")));
    // first is started twice, yet urls holds it once, ahead of second.
    panel.startingToOpenURL(first);
    panel.startingToOpenURL(second);
    panel.startingToOpenURL(first);
    EXPECT_EQ(panel.urls(), (QList<QUrl>{first, second}));
    EXPECT_EQ(panel.progressLabelText(), QStringLiteral("First.tarvik5"));
    EXPECT_TRUE(panel.isProgressShown());
    EXPECT_EQ(panel.windowIfLoaded()->level(), platform::WindowLevel::Floating);

    // Posts the loading progress notice with URL, total and counter keys, which the panel is
    // expected to react to.
    const auto post = [](const QUrl& url, qint64 counter, qint64 total) {
        platform::NotificationCenter::defaultCenter().post(
            kTarvikDataActivityDocumentLoadingProgressNotificationName, nullptr,
            {{kTarvikDataActivityDocumentLoadingProgressURLKeyName, url},
             {kTarvikDataActivityDocumentLoadingProgressTotalActivitiesKeyName, total},
             {kTarvikDataActivityDocumentLoadingProgressCounterKeyName, counter}});
    };
    // The notices come from another thread, as they do from a document read away from the main
    // thread.
    std::thread reader([&] {
        // 5 of 10 for the first URL gives the 0.5 checked after the drain.
        post(first, 5, 10);
        post(second, 9, 10); // not the first document
        post(first, 7, 0);   // no total
    });
    reader.join();
    EXPECT_DOUBLE_EQ(panel.progress(), 0.0); // nothing before the main thread's turn
    // Draining the main queue delivers the three notices; only the first counts, since the others
    // name the second URL or give a total of 0.
    platform::MainQueue::drain();
    EXPECT_DOUBLE_EQ(panel.progress(), 0.5);
    {
        // Lets the bar's animation reach its value, then renders the panel as shown.
        for (int frame = 0; frame < 25; ++frame) {
            QThread::msleep(20);
            platform::TimedAnimation::runFrame();
        }
        const QImage image = panel.windowIfLoaded()->widget()->grab().toImage();
        QDir().mkpath(QStringLiteral(TARVIK_SCREENSHOT_DIR));
        // TARVIK_SCREENSHOT_DIR is made first, because QImage::save fails in a missing folder.
        EXPECT_TRUE(image.save(QDir(QStringLiteral(TARVIK_SCREENSHOT_DIR)).filePath(QStringLiteral("app-open-progress.png"))));
    }

    // Finishing the first URL moves the label to the second; progress keeps its 0.5.
    panel.finishedOpeningURL(first);
    EXPECT_EQ(panel.progressLabelText(), QStringLiteral("Second.tarvik5"));
    EXPECT_DOUBLE_EQ(panel.progress(), 0.5);
    panel.finishedOpeningURL(first); // unknown by now
    panel.finishedOpeningURL(second);
    // With every known URL finished, the panel shows no progress.
    EXPECT_FALSE(panel.isProgressShown());
}

// No panel exists before an open. Opening with a window makes one. Afterwards the panel holds
// progress above 0 from the reader, no URLs, and no progress shown.
TEST_F(DocumentReadWrite, OpeningToShowRunsTheProgressPanelAroundTheRead)
{
    EXPECT_FALSE(controller->loadingProgressController());
    Opened opened = open(writePackage(QStringLiteral("Log.tarvik5"), 3), true);
    ASSERT_TRUE(opened.document);
    TarvikDocumentLoadStoreProgressWindowController* panel = controller->loadingProgressController();
    ASSERT_TRUE(panel);
    EXPECT_GT(panel->progress(), 0.0); // the reader's notifications named this document
    EXPECT_TRUE(panel->urls().isEmpty());
    EXPECT_FALSE(panel->isProgressShown());
}

// frameAutosaveName drops a trailing slash, a query and a fragment, then appends "/:" and the
// kind. An empty URL gives an empty name.
TEST(DocumentFrameNames, NameTheURLWithoutQueryAndTheWindowKind)
{
    struct Case {
        QString url;
        QString kind;
        QString name;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("file:///home/a/Log.tarvik5"), QStringLiteral("main"), QStringLiteral("file:///home/a/Log.tarvik5/:main")},
        {QStringLiteral("file:///home/a/Log.tarvik5/"), QStringLiteral("summary"), QStringLiteral("file:///home/a/Log.tarvik5/:summary")},
        {QStringLiteral("file:///home/a/Log.tarvik5?x=1#top"), QStringLiteral("equipment"),
         QStringLiteral("file:///home/a/Log.tarvik5/:equipment")},
        {QString(), QStringLiteral("main"), QString()},
    };
    for (const Case& each : cases)
        EXPECT_EQ(TarvikDocument::frameAutosaveName(QUrl(each.url), each.kind), each.name) << each.url.toStdString();
}

} // namespace
} // namespace tarvik::test
