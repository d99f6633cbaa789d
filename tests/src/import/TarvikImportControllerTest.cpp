/*
 * Exercises TarvikImportController from file and folder URLs to the document. The fixture writes
 * inputs into a temporary folder and collects log lines through a mutex-guarded sink. Its run()
 * helper builds a controller, points it at the shared runResult, starts importURLs and turns the
 * main event loop until the MergingDelegate has been called once. That delegate gives the document
 * out on the main thread and merges the finished import there with MainQueue::sync, holding the
 * import thread until the merge ends. The tests cover one worker against many, folder walks,
 * stops, read errors, document integration, filtering against the document, athlete logs and
 * weather lookups.
 */
#include "src/import/TarvikImportController.h"

#include "TestTrackReader.h"
#include "src/core/data/DataTestSupport.h"
#include "src/core/data/TarvikWeatherLookup.h"
#include "src/core/library/TarvikAthlete.h"
#include "src/core/library/TarvikActivityType.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/library/TarvikAthleteWeightHistoryItem.h"
#include "src/core/library/TarvikDocumentPreferences.h"

#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/UserPlaces.h"
#include "support/TestData.h"
#include "src/core/model/ActivityTestDoubles.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>

namespace {

// Merges on the main thread while the import thread waits, as the sync manager does.
class MergingDelegate : public TarvikImportControllerDelegate {
public:
    // Holds references only: the document and undo manager must outlive the delegate.
    explicit MergingDelegate(TarvikData& document, platform::UndoManager& undo) : m_document(document), m_undo(undo) {}
    TarvikData* tarvikDataForTarvikImportController(TarvikImportController&) override
    {
        // A request for the document from any other thread fails the test.
        EXPECT_TRUE(platform::MainQueue::isMainThread());
        return &m_document;
    }
    void tarvikImportControllerDidFinishImportingData(TarvikImportController&, TarvikDataImport& data) override
    {
        // The finish call comes on the import thread; sync runs the merge on the main thread and
        // returns only afterwards, so the import thread cannot go on while the document changes.
        // run() and waitFor() keep the main loop turning so that this block gets executed.
        EXPECT_FALSE(platform::MainQueue::isMainThread());
        platform::MainQueue::sync([&] {
            // Grouped so that the whole merge is one undo step.
            m_undo.beginUndoGrouping();
            m_document.addTarvikData(data.data(), false);
            m_undo.endUndoGrouping();
        });
        // Counted only after the merge has returned, so a waiter that sees the count rise knows
        // the document is updated; atomic because the import thread writes it and the main thread
        // reads it.
        ++calls;
    }
    std::atomic<int> calls = 0;

private:
    TarvikData& m_document;
    platform::UndoManager& m_undo;
};

class ImportControllerTest : public tarvik::test::DataTest {
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        // Log lines may come from worker threads, so appends and reads share logMutex.
        platform::setLogSink([this](const QString& line) {
            std::lock_guard lock(logMutex);
            logLines.append(line);
        });
    }
    void TearDown() override
    {
        // Removed before the fixture is torn down, so no later log line reaches this fixture's
        // lambda.
        platform::setLogSink(nullptr);
        DataTest::TearDown();
    }

    QString write(const QString& relative, const QByteArray& contents)
    {
        const QString path = dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
        return path;
    }

    // Runs one import through the shared queue with the main thread's event loop turning.
    std::unique_ptr<TarvikImportController> run(const QList<QUrl>& urls,
                                                std::optional<QSet<QString>> extensions = std::nullopt,
                                                int parallelReads = 0, bool stopAtOnce = false,
                                                std::optional<ImportReaders> readers = std::nullopt)
    {
        // Without explicit readers the run uses testReaders().
        auto controller = std::make_unique<TarvikImportController>(readers ? *readers : testReaders());
        // Every run reports into the same runResult, which is how tests read a run's totals after
        // run() returns.
        controller->setImportResult(runResult);
        controller->setMaximumParallelReads(parallelReads);
        if (adjustOptions)
            adjustOptions(controller->options());
        // The delegate lives in this frame, so run() must not return before its finish call; the
        // loop below waits for it.
        MergingDelegate delegate(*data, undo);
        controller->prepareImportWithDelegate(&delegate);
        // A stop requested before importURLs, for the test that expects a run to read nothing.
        if (stopAtOnce)
            controller->stopImport();
        controller->importURLs(urls, true, extensions, false);
        // Turns the main event loop in 10 ms slices so main-thread work queued by the import, such
        // as the delegate's sync block, gets run; after 30 s it gives up, and the call-count check
        // fails instead of the test hanging.
        QDeadlineTimer deadline(30000);
        while (delegate.calls == 0 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Runs main-queue work still pending after the callback, before the test looks at the
        // document.
        platform::MainQueue::drain();
        // Each run must report exactly once, also for an empty URL list or a stopped run.
        EXPECT_EQ(delegate.calls, 1);
        return controller;
    }

    // Same wait for tests that drive a controller themselves; calls is the delegate's running
    // total, so a delegate reused by a second controller is waited for with 2.
    static void waitFor(MergingDelegate& delegate, int calls)
    {
        QDeadlineTimer deadline(30000);
        while (delegate.calls < calls && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_EQ(delegate.calls, calls);
    }

    // Returns a copy taken under the lock, so callers may search it while workers still log.
    QStringList log()
    {
        std::lock_guard lock(logMutex);
        return logLines;
    }

    QTemporaryDir dir;
    // Applied to each run's options after the preferences.
    std::function<void(TarvikImportController::Options&)> adjustOptions;
    // Shared with each controller through setImportResult; a test can reset it in place between
    // runs.
    std::shared_ptr<TarvikImportResult> runResult = std::make_shared<TarvikImportResult>();
    std::mutex logMutex;
    QStringList logLines;
};

} // namespace

TEST_F(ImportControllerTest, AnEmptyListStillCallsTheDelegateOnce)
{
    // An empty URL list still ends in one delegate call, checked inside run(), and leaves the
    // result empty.
    run({});
    EXPECT_TRUE(runResult->isEmpty());
    EXPECT_EQ(data->countOfActivities(), 0);
}

TEST_F(ImportControllerTest, FolderWalkFiltersHiddenAndNotAllowedEntriesButReadsNamedFiles)
{
    write(QStringLiteral("in/a.csv"), testTrackText(kTestTrackStart, 3, false));
    write(QStringLiteral("in/sub/b.csv"), testTrackText(kTestTrackStart + 1000, 3, false));
    write(QStringLiteral("in/.hidden.csv"), testTrackText(kTestTrackStart + 2000, 3, false));
    // The one unknown-format URL is d.csv, so this .txt file, skipped with an "Ignoring URL" line,
    // is not counted there.
    const QString other = write(QStringLiteral("in/c.txt"), testTrackText(kTestTrackStart + 3000, 3, false));
    // A .csv name with no readable track: read, then counted as unknown format.
    write(QStringLiteral("in/d.csv"), "nothing to read");
    run({QUrl::fromLocalFile(dir.filePath(QStringLiteral("in")))});
    // Only a.csv and sub/b.csv give activities: the walk enters subfolders but skips the hidden
    // file and c.txt.
    EXPECT_EQ(data->countOfActivities(), 2);
    EXPECT_EQ(runResult->numberOfImportedActivities(), 2);
    ASSERT_TRUE(runResult->urlsWithUnknownFormat());
    EXPECT_EQ(runResult->urlsWithUnknownFormat()->size(), 1);
    EXPECT_TRUE(log().contains(QStringLiteral("Ignoring URL: %1").arg(QUrl::fromLocalFile(other).toString())));
    // The count is 4 (a.csv, sub, c.txt, d.csv): the hidden file is not listed.
    EXPECT_TRUE(log().contains(
        QStringLiteral("Processing Folder at %1 (4 files and folders)").arg(dir.filePath(QStringLiteral("in")))));

    // Named directly, the not-allowed file is read.
    adopt(TarvikData::makeNew());
    run({QUrl::fromLocalFile(other)});
    EXPECT_EQ(data->countOfActivities(), 1);
}

TEST_F(ImportControllerTest, FolderEntriesAreReadInQDirNameOrderFollowingLinks)
{
    // Case, digits, non-ASCII and punctuation order differently in other sorts; a link to a file
    // is a file, a link to a folder is walked, a dangling link and a hidden file give nothing.
    QHash<QString, double> dateOfFile;
    // Each file's track starts index × 1000 s after kTestTrackStart, so an activity's date tells
    // which file it came from; the last name lands in dir/elsewhere, outside the walked folder.
    const QStringList names = {QStringLiteral("b.csv"),        QStringLiteral("B.csv"),  QStringLiteral("a10.csv"),
                               QStringLiteral("a2.csv"),       QStringLiteral("\u00e4.csv"), QStringLiteral("_z.CSV"),
                               QStringLiteral("Z-1.csv"),      QStringLiteral("sub/c.csv"),
                               QStringLiteral("../elsewhere/linked.csv")};
    for (qsizetype index = 0; index < names.size(); ++index) {
        const QString path = write(QStringLiteral("order/") + names.at(index), testTrackText(kTestTrackStart + double(index) * 1000, 3, false));
        // Keyed by canonical path, so a link resolves to the date of the file it points to.
        dateOfFile.insert(QFileInfo(path).canonicalFilePath(), kTestTrackStart + double(index) * 1000);
    }
    write(QStringLiteral("order/.hidden.csv"), testTrackText(kTestTrackStart + 60000, 3, false));
    const QString folder = dir.filePath(QStringLiteral("order"));
    // k.csv links to the outside file, m to its folder and n.csv to nothing.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("elsewhere/linked.csv")), folder + QStringLiteral("/k.csv")));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("elsewhere")), folder + QStringLiteral("/m")));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("nothing")), folder + QStringLiteral("/n.csv")));

    // One worker, so activities come out in read order.
    auto controller = run({QUrl::fromLocalFile(folder)}, std::nullopt, 1);
    // What QDir's own walk gives, in its order; the second read of the linked file is a duplicate.
    QList<double> expected;
    // Rebuilds the expected order with QDir's name sort, entering each folder where it sorts, and
    // checks each folder's logged entry count; the hidden file is absent because the filter has no
    // QDir::Hidden.
    const std::function<void(const QString&)> walk = [&](const QString& path) {
        const QFileInfoList entries =
            QDir(path).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
        EXPECT_TRUE(log().contains(
            QStringLiteral("Processing Folder at %1 (%2 files and folders)").arg(path).arg(entries.size())));
        for (const QFileInfo& entry : entries)
            if (entry.isDir())
                walk(entry.filePath());
            else if (const double date = dateOfFile.value(entry.canonicalFilePath()); entry.isFile() && !expected.contains(date))
                expected.append(date);
    };
    walk(folder);
    QList<double> dates;
    // Dates come from the import's own data, in read order, not from the merged document.
    for (const auto& activity : controller->importData().data().activities())
        dates.append(activity->date()->timeIntervalSinceReferenceDate());
    EXPECT_EQ(dates, expected);
    // Nine dates, one per written file, so every file, the linked one included, was reached in the
    // walk.
    EXPECT_EQ(expected.size(), names.size());
}

TEST_F(ImportControllerTest, DocumentsAreIntegratedOnlyWhenAllowed)
{
    write(QStringLiteral("doc.tarvik5/x.csv"), testTrackText(kTestTrackStart, 3, false));
    const QString legacy = write(QStringLiteral("old.tarvik"), testTrackText(kTestTrackStart + 500, 3, false));
    // With the default set the package is a folder and the legacy file goes to the readers.
    auto controller = run({QUrl::fromLocalFile(dir.filePath(QStringLiteral("doc.tarvik5"))), QUrl::fromLocalFile(legacy)});
    EXPECT_FALSE(controller->importingFromTarvikDocument());
    EXPECT_EQ(data->countOfActivities(), 2);

    // Allowed, a legacy file that is no document adds nothing.
    controller = run({QUrl::fromLocalFile(legacy)}, QSet<QString>{QStringLiteral("tarvik")});
    EXPECT_FALSE(controller->importingFromTarvikDocument());
}

TEST_F(ImportControllerTest, AStopReadsNothingAndAddsNothingToTheRunResult)
{
    for (int index = 0; index < 20; ++index)
        write(QStringLiteral("many/%1.csv").arg(index, 3, 10, QLatin1Char('0')), testTrackText(kTestTrackStart + index * 1000, 2, false));
    // The stop comes before importURLs; run() still expects the one delegate call.
    run({QUrl::fromLocalFile(dir.filePath(QStringLiteral("many")))}, std::nullopt, 0, true);
    EXPECT_TRUE(runResult->isEmpty());
    EXPECT_EQ(data->countOfActivities(), 0);
}

TEST_F(ImportControllerTest, SymbolicLinkLoopsAndUnreadableEntriesAreHarmless)
{
    write(QStringLiteral("loop/a.csv"), testTrackText(kTestTrackStart, 3, false));
    // again points back at loop itself, so following links without a limit would never end.
    QFile::link(dir.filePath(QStringLiteral("loop")), dir.filePath(QStringLiteral("loop/again")));
    QFile::link(dir.filePath(QStringLiteral("nowhere")), dir.filePath(QStringLiteral("loop/broken.csv")));
    const QString locked = write(QStringLiteral("loop/locked.csv"), testTrackText(kTestTrackStart + 100, 3, false));
    // No permissions at all; a privileged user can still open it, which the expectations below
    // allow for.
    QFile::setPermissions(locked, QFileDevice::Permissions());
    run({QUrl::fromLocalFile(dir.filePath(QStringLiteral("loop"))),
         QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing.csv")))});
    // a.csv always gives one activity, and locked.csv adds a second only where it can be opened;
    // the broken link and missing.csv add none.
    EXPECT_EQ(data->countOfActivities(), QFile(locked).open(QIODevice::ReadOnly) ? 2 : 1);
    if (!QFile(locked).open(QIODevice::ReadOnly)) {
        EXPECT_TRUE(runResult->fileOpenErrors);
    }
}

// A folder that cannot be listed, named or met on the walk, is no silent nothing: the run
// reports it as a file it could not open. (Root lists any folder: run the test unprivileged.)
TEST_F(ImportControllerTest, AFolderThatCannotBeListedIsAnOpenError)
{
    write(QStringLiteral("season/a.csv"), testTrackText(kTestTrackStart, 3, false));
    write(QStringLiteral("season/locked/b.csv"), testTrackText(kTestTrackStart + 1000, 3, false));
    write(QStringLiteral("closed/c.csv"), testTrackText(kTestTrackStart + 2000, 3, false));
    const QString inner = dir.filePath(QStringLiteral("season/locked"));
    const QString named = dir.filePath(QStringLiteral("closed"));
    // Both folders lose every permission: one is met on the walk of season, the other is named
    // directly.
    for (const QString& folder : {inner, named})
        QFile::setPermissions(folder, QFileDevice::Permissions());
    // If the folder can still be listed, as for a privileged user, the error path cannot be
    // reached and the test skips.
    const bool listable = QDir(inner).isReadable() && !QDir(inner).entryList(QDir::Files).isEmpty();
    if (!listable) {
        run({QUrl::fromLocalFile(dir.filePath(QStringLiteral("season"))), QUrl::fromLocalFile(named)});
        // Only season/a.csv is read.
        EXPECT_EQ(data->countOfActivities(), 1);
        EXPECT_TRUE(runResult->fileOpenErrors);
        // The inner folder comes first because season, the first URL, is walked before closed.
        EXPECT_EQ(runResult->urlsWithOpenErrors().value_or(QList<QUrl>{}),
                  (QList<QUrl>{QUrl::fromLocalFile(inner), QUrl::fromLocalFile(named)}));
    }
    // Permissions come back before the skip and before the temporary folder is removed, which
    // needs access to these folders to delete their contents.
    for (const QString& folder : {inner, named})
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (listable)
        GTEST_SKIP() << "a privileged user lists any folder";
}

TEST_F(ImportControllerTest, ParallelReadingGivesTheSameDataSetAsOneWorker)
{
    // Duplicates across files and files no reader takes, mixed in, and a document to integrate
    // between them, whose turn comes while files after it are read.
    for (int index = 0; index < 300; ++index) {
        // Index 3, 10, 17, … start at kTestTrackStart, making duplicates across files; index 3 has
        // 5 points and index 10 has 2, so the duplicates differ in length.
        const double start = kTestTrackStart + (index % 7 == 3 ? 0 : index * 1000);
        write(QStringLiteral("bulk/%1.csv").arg(index, 4, 10, QLatin1Char('0')),
              index % 11 == 5 ? QByteArray("garbage") : testTrackText(start, 2 + index % 5, false));
    }
    // The legacy document sits among the CSV files as 0150.tarvik, after 0150.csv in name order.
    ASSERT_TRUE(QFile::copy(tarvik::test::fixturePath(QStringLiteral("import/legacy.tarvik")),
                            dir.filePath(QStringLiteral("bulk/0150.tarvik"))));
    QSet<QString> allowed = TarvikImportController::defaultFileExtensions();
    // tarvik is allowed so that 0150.tarvik is integrated as a document, which
    // importingFromTarvikDocument confirms below.
    allowed.insert(QStringLiteral("tarvik"));
    const QUrl folder = QUrl::fromLocalFile(dir.filePath(QStringLiteral("bulk")));
    // Types by name: the document's own type gets a new id each time it is integrated.
    auto describe = [](TarvikDataImport& importData) {
        QStringList lines;
        for (const auto& activity : importData.data().activities()) {
            // Types are looked up in the import's own type store, where the document's Underwater
            // Hockey type is found too.
            const auto type = importData.activityTypes()->activityTypeForId(activity->activityTypeId().value_or(QString()));
            lines.append(QStringLiteral("%1 %2 %3")
                             .arg(activity->date()->timeIntervalSinceReferenceDate())
                             .arg(activity->numberOfTrackPoints())
                             .arg(type ? type->name() : QString()));
        }
        return lines;
    };
    // One worker first, then eight into a fresh document, both over the same folder and allowed
    // set.
    auto one = run({folder}, allowed, 1);
    const TarvikImportResult oneResult = one->importData().importResult();
    adopt(TarvikData::makeNew());
    auto all = run({folder}, allowed, 8);
    EXPECT_EQ(describe(one->importData()), describe(all->importData()));
    // The run results must compare equal too.
    EXPECT_EQ(oneResult, all->importData().importResult());
    EXPECT_TRUE(all->importingFromTarvikDocument());
    // The document's own type shows up exactly once, so the parallel run integrated it once.
    EXPECT_EQ(describe(all->importData()).filter(QStringLiteral(" Underwater Hockey")).size(), 1);
    EXPECT_GT(one->importData().data().countOfActivities(), 200);
}

// Every summary figure and text of the imported activities, in order, and the log items the run
// keeps (the thresholds the activities established).
QStringList describeFigures(TarvikDataImport& importData)
{
    QStringList lines;
    for (const auto& activity : importData.data().activities()) {
        QStringList fields;
// The X-macro lists expand to one field per summary number and per text of an activity.
#define TARVIK_DESCRIBE_NUMBER(name, Name) fields.append(activity->name() ? QString::number(*activity->name(), 'g', 12) : QStringLiteral("-"));
#define TARVIK_DESCRIBE_TEXT(name, Name) fields.append(activity->name().value_or(QStringLiteral("-")));
        TARVIK_ACTIVITY_SUMMARY_NUMBERS(TARVIK_DESCRIBE_NUMBER)
        TARVIK_ACTIVITY_TEXTS(TARVIK_DESCRIBE_TEXT)
#undef TARVIK_DESCRIBE_NUMBER
#undef TARVIK_DESCRIBE_TEXT
        lines.append(fields.join(QLatin1Char(' ')));
    }
    // One line per athlete log item of the import: its date and its lactate threshold trimp value.
    for (const auto& item : importData.data().athleteRef()->weightHistory())
        lines.append(QStringLiteral("log %1 %2").arg(item->date()->timeIntervalSinceReferenceDate()).arg(
            item->value(AthleteMeasure::LactateThresholdTrimp).toDouble()));
    return lines;
}

TEST_F(ImportControllerTest, CalculationsOnAllCoresUseTheDocumentsTypesAndGiveTheFiguresOfOneThread)
{
    // Hour-long tracks with rising heart rates: each sets a higher threshold, which the efforts
    // of all of them read after every threshold update.
    for (int index = 0; index < 40; ++index) {
        // Each track has 400 points 10 s apart (3990 s) and a heart rate of 110 + index + point %
        // 30: file 0 spans 110 to 139 and file 39 spans 149 to 178, so each file peaks one beat
        // above the one before.
        QByteArray text = "TESTTRACK\n";
        // Files are one day (86400 s) apart.
        const double start = kTestTrackStart + index * 86400;
        for (int point = 0; point < 400; ++point)
            text += QByteArray::number(start + point * 10, 'f', 0) + "," +
                    QByteArray::number(48.1 + index * 0.01 + point * 0.0002, 'f', 6) + ",11.5," +
                    QByteArray::number(110 + index + point % 30) + "\n";
        write(QStringLiteral("hours/%1.csv").arg(index, 3, 10, QLatin1Char('0')), text + "END\n");
    }
    // A type of the document's own, unknown to the built-in types, is the default and assigns
    // effort by heart rate.
    const QString typeId = QStringLiteral("0D7E4C1A-52B6-4B8E-9A43-1F0E6C2D9B71");
    auto prepareDocument = [&] {
        adopt(TarvikData::makeNew());
        // Built on the document's store with TarvikIntensityAssignmentTrimp, then added and made
        // the default.
        const auto type = TarvikActivityType::activityTypeWithOwner(
            data->activityTypeStore().get(), typeId, QStringLiteral("Rollerski Intervals"), QStringLiteral("atb_other"),
            ActivityCategory::Misc, platform::Color(), TarvikIntensityAssignmentTrimp, false, false);
        data->activityTypeStore()->addActivityType(type);
        data->activityTypeStore()->setDefaultActivityType(type);
        // A log item 30 days before the first track, so the athlete has values before any import.
        data->athleteRef()->addItemToHistoryForDate(platform::Date(kTestTrackStart - 86400 * 30), 70, 50, 190, {}, false);
    };
    const QUrl folder = QUrl::fromLocalFile(dir.filePath(QStringLiteral("hours")));
    // Without threshold updates every calculation of an activity shares one pass.
    for (const bool thresholds : {true, false}) {
        SCOPED_TRACE(thresholds ? "with threshold updates" : "without threshold updates");
        adjustOptions = [thresholds](TarvikImportController::Options& options) {
            options.updateTrainingThresholds = thresholds;
        };
        // Each run starts from a freshly prepared document, so one worker and eight see the same
        // types and log.
        prepareDocument();
        auto one = run({folder}, std::nullopt, 1);
        prepareDocument();
        auto all = run({folder}, std::nullopt, 8);
        const QStringList figures = describeFigures(one->importData());
        // Figures and kept log items must match between one worker and eight, in the same order.
        EXPECT_EQ(figures, describeFigures(all->importData()));
        ASSERT_EQ(one->importData().data().countOfActivities(), 40);
        for (const auto& activity : all->importData().data().activities()) {
            EXPECT_EQ(activity->activityTypeId(), typeId);
            EXPECT_GT(activity->trimp().value_or(0), 0);
            // The stress level weighs the trimp against a threshold, which only the updates set here.
            EXPECT_EQ(activity->trainingStressLevel().value_or(0) > 0, thresholds);
            EXPECT_FALSE(activity->timeZoneName().isEmpty());
        }
        // More than one kept log item is expected only with threshold updates on.
        EXPECT_EQ(figures.filter(QStringLiteral("log ")).size() > 1, thresholds);
    }
}

TEST_F(ImportControllerTest, FitFilesReadInParallelGiveTheSameDataSetAsOneWorker)
{
    TARVIK_REQUIRE_SAMPLES();
    auto describe = [](TarvikDataImport& importData) {
        QStringList lines;
        for (const auto& activity : importData.data().activities())
            lines.append(QStringLiteral("%1 %2 %3").arg(activity->date()->timeIntervalSinceReferenceDate())
                             .arg(activity->numberOfTrackPoints()).arg(activity->originalLapData().size()));
        // Sorted, so only the set of activities is compared, not their order.
        lines.sort();
        return lines;
    };
    const QList<QUrl> folders = {QUrl::fromLocalFile(tarvik::test::samplePath(QStringLiteral("fit"))),
                                 QUrl::fromLocalFile(tarvik::test::samplePath(QStringLiteral("same-activity")))};
    // Built-in readers, .fit files only, over two sample folders; one worker here and four below.
    auto one = run(folders, QSet<QString>{QStringLiteral("fit")}, 1, false, ImportReaders::builtIn());
    const TarvikImportResult oneResult = one->importData().importResult();
    adopt(TarvikData::makeNew());
    auto all = run(folders, QSet<QString>{QStringLiteral("fit")}, 4, false, ImportReaders::builtIn());
    EXPECT_EQ(describe(one->importData()), describe(all->importData()));
    EXPECT_EQ(oneResult, all->importData().importResult());
    EXPECT_GE(one->importData().data().countOfActivities(), 25);
}

namespace {

// Opens and finishes one tracked activity of `points` points from `start` in the data set.
void addTrack(TarvikDataImport& importData, double start, int points, bool fromFit)
{
    for (int index = 0; index < points; ++index)
        importData.importTrackPointWithTimestamp(platform::Date(start + index * 10), 0, 10 + (start - kTestTrackStart) / 1e5, 8, 0,
                                                 {}, {}, {}, {}, {}, {}, false, false);
    // Only FIT tracks carry the garminFitSport entry in their import metadata.
    importData.addImportedActivityWithSplits({}, {}, fromFit ? QVariantMap{{QStringLiteral("garminFitSport"), 1}} : QVariantMap{});
}

} // namespace

TEST_F(ImportControllerTest, PrefilterDropsTheTwinThatFollowsAFitActivity)
{
    TarvikImportController fitFirst(testReaders());
    addTrack(fitFirst.importData(), kTestTrackStart, 3, true);
    // A second reading of the same workout, from another format.
    auto twin = std::make_shared<Activity>();
    for (int index = 0; index < 3; ++index)
        twin->addTrackPointWithTimestamp(platform::Date(kTestTrackStart + index * 10), 0, 20, 9, 0, {}, {}, {}, {}, {}, {}, false, false);
    fitFirst.importData().data().addActivity(twin);
    // With the FIT activity first, the twin after it is dropped and the one kept has import flags
    // 1.
    fitFirst.prefilterImportedActivities();
    ASSERT_EQ(fitFirst.importData().data().countOfActivities(), 1);
    EXPECT_EQ(fitFirst.importData().data().activities().first()->importFlags(), 1u);

    // Order matters: with the twin added before the FIT track, both stay.
    TarvikImportController otherFirst(testReaders());
    otherFirst.importData().data().addActivity(twin);
    addTrack(otherFirst.importData(), kTestTrackStart, 3, true);
    otherFirst.prefilterImportedActivities();
    EXPECT_EQ(otherFirst.importData().data().countOfActivities(), 2);
}

TEST_F(ImportControllerTest, FilterAgainstTheDocumentCountsExistingCompletesThemAndDropsDeleted)
{
    // A document activity with a date only, no track.
    auto inDocument = std::make_shared<Activity>();
    inDocument->setDate(platform::Date(kTestTrackStart));
    act([&] { data->addActivity(inDocument); });

    TarvikImportController controller(testReaders());
    MergingDelegate delegate(*data, undo);
    controller.prepareImportWithDelegate(&delegate);
    controller.importData().stored().TCXTotalTimeSeconds = 60;
    // A track-less import at the same date, carrying RR data that the checks below expect to reach
    // the document's activity.
    controller.importData().addTrackDataLessActivityForDate(platform::Date(kTestTrackStart),
                                                           {{QStringLiteral("RRData"), QByteArray("\x01\x02", 2)}}, false);
    // A tracked activity 5000 s later, whose hash is then listed as deleted.
    addTrack(controller.importData(), kTestTrackStart + 5000, 3, false);
    // Hashes must be computed before the last activity's hash is read just below.
    controller.importData().updateImportHashes();
    const QString deletedHash = *controller.importData().data().activities().last()->importHash();
    controller.importData().data().setDeletedActivityImportHashes(TarvikData::IdSet{deletedHash});

    controller.filterImportedActivities(*data);
    // 2 existing = the document match plus the deleted one; 1 updated = the document activity that
    // gained the RR data; nothing is left to add.
    EXPECT_EQ(controller.importData().importResult().numberOfExistingActivities(), 2);
    EXPECT_EQ(controller.importData().importResult().numberOfUpdatedActivities(), 1);
    EXPECT_EQ(controller.importData().data().countOfActivities(), 0);
    EXPECT_TRUE(inDocument->compressedRRData());
}

TEST_F(ImportControllerTest, AFileImportBringsBackDeletedActivitiesAndTypesAreDefaulted)
{
    write(QStringLiteral("one.csv"), testTrackText(kTestTrackStart, 3, false));
    {
        TarvikDataImport probe(testReaders());
        probe.importFromURL(QUrl::fromLocalFile(dir.filePath(QStringLiteral("one.csv"))));
        // The probe computes the hash the run will compute for the same file, and the document
        // then lists it as deleted.
        probe.updateImportHashes();
        data->setDeletedActivityImportHashes(TarvikData::IdSet{*probe.data().activities().first()->importHash()});
    }
    auto controller = run({QUrl::fromLocalFile(dir.filePath(QStringLiteral("one.csv")))});
    // Imported through the controller, the file comes back despite that listed hash.
    ASSERT_EQ(data->countOfActivities(), 1);
    // The document's default is the placeholder, so the calculations detect a type from the track.
    EXPECT_EQ(controller->defaultActivityTypeId(), data->defaultActivityTypeId().value_or(QString()));
    EXPECT_FALSE(data->activities().first()->activityTypeId().value_or(QString()).isEmpty());
}

TEST_F(ImportControllerTest, DeviceSyncReadsOnlyTopLevelAllowedFilesOfTheDevice)
{
    write(QStringLiteral("vol/Garmin/GPX/a.gpx"), testTrackText(kTestTrackStart, 3, false));
    // The lower-case waypoint file name is refused as well.
    write(QStringLiteral("vol/Garmin/GPX/garmin waypoints.gpx"), testTrackText(kTestTrackStart + 1000, 3, false));
    // In a subfolder, so the device sync does not read it.
    write(QStringLiteral("vol/Garmin/GPX/sub/b.gpx"), testTrackText(kTestTrackStart + 2000, 3, false));
    // A software folder that also exists; with a device mounted it is not read.
    write(QStringLiteral("support/Suunto/Moveslink2/c.sml"), testTrackText(kTestTrackStart + 3000, 3, false));
    platform::UserPlaces::overrideMountedLocalVolumePaths(QStringList{dir.filePath(QStringLiteral("vol"))});
    platform::UserPlaces::overrideApplicationSupportPath(dir.filePath(QStringLiteral("support")));
    TarvikImportController controller(testReaders());
    MergingDelegate delegate(*data, undo);
    controller.setImportResult(runResult);
    controller.prepareImportWithDelegate(&delegate);
    controller.syncDevice();
    waitFor(delegate, 1);
    EXPECT_EQ(data->countOfActivities(), 1);
    // Only a.gpx gives an activity.
    EXPECT_EQ(runResult->numberOfImportedActivities(), 1);

    // Nothing allowed on the device: no data, nothing post-processed.
    QFile::remove(dir.filePath(QStringLiteral("vol/Garmin/GPX/a.gpx")));
    // A second controller on the same delegate, so the wait is for the second call.
    TarvikImportController empty(testReaders());
    empty.prepareImportWithDelegate(&delegate);
    empty.syncDevice();
    waitFor(delegate, 2);
    EXPECT_TRUE(empty.importData().importResult().noDataToImport);
    // Cleared here because this fixture does not clear these overrides itself.
    platform::UserPlaces::overrideMountedLocalVolumePaths(std::nullopt);
    platform::UserPlaces::overrideApplicationSupportPath(std::nullopt);
}

namespace {

struct CountingWeatherLookup : TarvikWeatherLookup {
    // Per-activity calls are counted atomically; data-level calls record the data set's activity
    // count.
    void gatherWeatherInformationForActivity(Activity&) override { ++activities; }
    void gatherWeatherInformationForData(TarvikData& data) override { dataSets.append(data.countOfActivities()); }
    std::atomic<int> activities = 0;
    QList<qsizetype> dataSets;
};

} // namespace

TEST_F(ImportControllerTest, APackageDocumentIsIntegratedWithItsActivitiesAndNoWeatherLookup)
{
    // The manager outlives the data: the data's athlete drops its undo actions as it dies.
    platform::UndoManager sourceUndo;
    auto source = TarvikData::makeNew();
    source->setUndoManager(&sourceUndo);
    for (int index = 0; index < 2; ++index) {
        Track track;
        for (int point = 0; point < 5; ++point)
            track.emplace_back(platform::Date(kTestTrackStart + index * 5000 + point), double(point), 47.0 + index + point * 0.0001,
                               8.0, 400.0, TrackPointNumber(point * 3.0), TrackPointNumber(3.0), TrackPointNumber(),
                               TrackPointNumber(qint64(120)), TrackPointNumber(), TrackPointNumber());
        auto made = Activity::activityWithTrack(std::move(track));
        made->setActivityTypeId(QStringLiteral("Running"));
        sourceUndo.beginUndoGrouping();
        source->addActivity(made);
        sourceUndo.endUndoGrouping();
    }
    const QString package = dir.filePath(QStringLiteral("Other.tarvik5"));
    // The package is written to Other.tarvik5 between the will/did save calls.
    source->willBeginSaveOperation();
    ASSERT_TRUE(source->documentFileWrapper(false, false)->writeToPath(package));
    source->didCompleteSaveOperationSuccessfully(true);

    QSet<QString> allowed = TarvikImportController::defaultFileExtensions();
    // tarvik5 must be allowed for the package to be integrated.
    allowed.insert(QStringLiteral("tarvik5"));
    auto lookup = std::make_shared<CountingWeatherLookup>();
    data->setWeatherLookup(lookup);
    auto controller = run({QUrl::fromLocalFile(package)}, allowed);
    EXPECT_TRUE(controller->importingFromTarvikDocument());
    // An empty list shows no data-level weather lookup followed the integration.
    EXPECT_TRUE(lookup->dataSets.isEmpty());
    EXPECT_EQ(data->countOfActivities(), 2);
    // Every integrated activity keeps all five track points.
    for (const auto& activity : data->activities())
        EXPECT_EQ(activity->numberOfTrackPoints(), 5);
}

TEST_F(ImportControllerTest, PreparationCopiesTheDocumentPreferencesWhole)
{
    ASSERT_TRUE(data->preferences());
    TarvikImportController controller(testReaders());
    MergingDelegate delegate(*data, undo);
    controller.prepareImportWithDelegate(&delegate);
    const TarvikDocumentPreferences* copy = controller.importData().data().preferences();
    ASSERT_TRUE(copy);
    // A separate object from the document's own, yet with the same document ID.
    EXPECT_NE(copy, data->preferences());
    EXPECT_EQ(copy->documentID(), data->preferences()->documentID());
    // Chart and summary preferences are present in the copy exactly when present in the document.
    EXPECT_EQ(bool(copy->chartPreferences()), bool(data->preferences()->chartPreferences()));
    EXPECT_EQ(bool(copy->summaryPreferences()), bool(data->preferences()->summaryPreferences()));
}

TEST_F(ImportControllerTest, AStopDuringTheRunLeavesTheRestUnread)
{
    for (int index = 0; index < 10; ++index)
        write(QStringLiteral("walk/%1.csv").arg(index, 2, 10, QLatin1Char('0')), testTrackText(kTestTrackStart + index * 1000, 2, false));
    std::atomic<int> reads = 0;
    // Set after construction; the reader dereferences it only once importURLs has started.
    TarvikImportController* running = nullptr;
    ImportReaders readers = testReaders();
    // Stops the controller from inside the third read.
    readers.csv = [&](TarvikDataImport& importData, const QStringList& lines, const std::optional<QUrl>& url) {
        if (++reads == 3)
            running->stopImport();
        return readTestTrackLines(importData, lines, url);
    };
    TarvikImportController controller(readers);
    running = &controller;
    controller.setImportResult(runResult);
    controller.setMaximumParallelReads(1);
    MergingDelegate delegate(*data, undo);
    controller.prepareImportWithDelegate(&delegate);
    controller.importURLs({QUrl::fromLocalFile(dir.filePath(QStringLiteral("walk")))}, true, std::nullopt, false);
    waitFor(delegate, 1);
    // With one worker, no file is read after the stop: exactly three reads.
    EXPECT_EQ(reads, 3);
    // The three files read before the stop are in the import data, yet the stopped run adds
    // nothing to the run result.
    EXPECT_EQ(controller.importData().data().countOfActivities(), 3);
    EXPECT_TRUE(runResult->isEmpty());
}

TEST_F(ImportControllerTest, OnlyLogItemsOnNewDaysAreKept)
{
    // Noon of the first day, and noon of the next day.
    const platform::Date day(kTestTrackStart + 43200);
    const platform::Date removedDay(kTestTrackStart + 86400 + 43200);
    act([&] { data->athleteRef()->appendToWeightHistory(std::make_shared<TarvikAthleteWeightHistoryItem>(day)); });
    // Added and then removed, so the document knows that day's item was deleted.
    act([&] { data->athleteRef()->addItemToHistoryForDate(removedDay, 71, {}, {}, {}, false); });
    act([&] { data->athleteRef()->removeWeightHistoryItem(data->athleteRef()->findWeightByDate(removedDay)); });
    // Only the first day's item is left in the document.
    ASSERT_EQ(data->athleteRef()->countOfWeightHistory(), 1);
    TarvikImportController controller(testReaders());
    MergingDelegate delegate(*data, undo);
    controller.prepareImportWithDelegate(&delegate);
    const auto& athlete = controller.importData().data().athleteRef();
    ASSERT_TRUE(athlete);
    // On a day the log has, on a day the user removed from it, and on a new day.
    athlete->setWeightHistory({std::make_shared<TarvikAthleteWeightHistoryItem>(day),
                               std::make_shared<TarvikAthleteWeightHistoryItem>(removedDay),
                               std::make_shared<TarvikAthleteWeightHistoryItem>(platform::Date(kTestTrackStart + 3 * 86400 + 43200))});
    // Of the three, the item on a day the document has and the item on the removed day are
    // dropped; the third-day item stays and is counted.
    controller.filterImportedAthleteLogs(*data);
    ASSERT_EQ(athlete->weightHistory().size(), 1);
    EXPECT_EQ(athlete->weightHistory().first()->date(), platform::Date(kTestTrackStart + 3 * 86400 + 43200));
    EXPECT_EQ(controller.importData().importResult().numberOfImportedAthleteLogEntries(), 1);
}

TEST_F(ImportControllerTest, WeatherIsLookedUpForImportedFilesButNotAfterADocumentIntegration)
{
    auto lookup = std::make_shared<CountingWeatherLookup>();
    data->setWeatherLookup(lookup);
    write(QStringLiteral("w/a.csv"), testTrackText(kTestTrackStart, 3, false));
    run({QUrl::fromLocalFile(dir.filePath(QStringLiteral("w")))});
    // One data-level lookup, for the run's single activity.
    EXPECT_EQ(lookup->dataSets, QList<qsizetype>{1});

    write(QStringLiteral("Doc.tarvik5/x.csv"), testTrackText(kTestTrackStart + 9000, 3, false));
    QSet<QString> allowed = TarvikImportController::defaultFileExtensions();
    allowed.insert(QStringLiteral("tarvik5"));
    // Not a readable package: nothing integrated, so the weather is looked up again.
    run({QUrl::fromLocalFile(dir.filePath(QStringLiteral("Doc.tarvik5")))}, allowed);
    EXPECT_EQ(lookup->dataSets.size(), 2);
}

TEST_F(ImportControllerTest, ALegacyDocumentIsIntegratedWithItsTypesEquipmentAndActivities)
{
    QSet<QString> allowed = TarvikImportController::defaultFileExtensions();
    allowed.insert(QStringLiteral("tarvik"));
    // Only tarvik is added to the defaults, so the fixture is integrated as a legacy document.
    auto controller = run({QUrl::fromLocalFile(tarvik::test::fixturePath(QStringLiteral("import/legacy.tarvik")))}, allowed);
    EXPECT_TRUE(controller->importingFromTarvikDocument());
    ASSERT_EQ(data->countOfActivities(), 2);
    const auto& hockey = data->activityWithId(QStringLiteral("LEGACY-ACTIVITY-2"));
    ASSERT_TRUE(hockey);
    EXPECT_EQ(hockey->numberOfTrackPoints(), 6);
    const auto type = data->activityTypeStore()->activityTypeForId(hockey->activityTypeId().value_or(QString()));
    ASSERT_TRUE(type) << "the type only the legacy document knows came along";
    EXPECT_EQ(type->name(), QStringLiteral("Underwater Hockey"));
    QStringList names;
    for (const QString& id : hockey->equipmentIds())
        if (const auto item = data->equipmentStore()->findEquipmentWithId(id))
            names << item->name().value_or(QString());
    // Equipment names in the order of the activity's equipment ids.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Red Shoes"), QStringLiteral("Snorkel")}));
    // The other activity keeps the built-in Running type id.
    EXPECT_EQ(data->activityWithId(QStringLiteral("LEGACY-ACTIVITY-1"))->activityTypeId(), QStringLiteral("Running"));
}

TEST_F(ImportControllerTest, AFileThatVanishesAfterTheWalkIsSkipped)
{
    for (int index = 0; index < 4; ++index)
        write(QStringLiteral("gone/%1.csv").arg(index), testTrackText(kTestTrackStart + index * 1000, 3, false));
    ImportReaders readers = testReaders();
    // Removes 2.csv on every read; 0.csv is read first in name order, so 2.csv is gone before its
    // turn.
    readers.csv = [this](TarvikDataImport& importData, const QStringList& lines, const std::optional<QUrl>& url) {
        QFile::remove(dir.filePath(QStringLiteral("gone/2.csv")));
        return readTestTrackLines(importData, lines, url);
    };
    // One worker keeps the read order 0, 1, 2, 3.
    auto controller = run({QUrl::fromLocalFile(dir.filePath(QStringLiteral("gone")))}, std::nullopt, 1, false, readers);
    EXPECT_EQ(data->countOfActivities(), 3);
    // A file gone before its read counts neither as an open error nor as unknown data.
    EXPECT_FALSE(runResult->fileOpenErrors);
    EXPECT_FALSE(runResult->dataInUnknownFormat);
}

namespace {

// The document's track loads, with the thread each ran on; each holds the main thread a while
// so that an import thread that did not wait would run on meanwhile.
class ThreadRecordingLoader : public FakeTrackLoader {
public:
    void makeTrackAvailableForActivityImmediately(Activity& activity) override
    {
        // Records for each track load whether it ran on the main thread.
        onMainThread.append(platform::MainQueue::isMainThread());
        // loading stays true for the 50 ms sleep, so a weather lookup running meanwhile sees it.
        loading = true;
        QThread::msleep(50);
        FakeTrackLoader::makeTrackAvailableForActivityImmediately(activity);
        loading = false;
    }
    QList<bool> onMainThread;
    std::atomic<bool> loading = false;
};

struct OrderRecordingWeatherLookup : TarvikWeatherLookup {
    explicit OrderRecordingWeatherLookup(const ThreadRecordingLoader& loader) : loader(loader) {}
    void gatherWeatherInformationForActivity(Activity&) override {}
    void gatherWeatherInformationForData(TarvikData&) override
    {
        // Each flag, once set, stays set.
        calledDuringALoad = calledDuringALoad || loader.loading;
        calledOnMainThread = calledOnMainThread || platform::MainQueue::isMainThread();
        ++calls;
    }
    // A reference: the loader must outlive the lookup.
    const ThreadRecordingLoader& loader;
    std::atomic<bool> calledDuringALoad = false;
    std::atomic<bool> calledOnMainThread = false;
    std::atomic<int> calls = 0;
};

} // namespace

TEST_F(ImportControllerTest, TheDocumentIsReadOnTheMainThreadWhileTheImportThreadWaits)
{
    // A document activity whose track is not in memory and has as many points as the import's,
    // without an import hash: only a comparison of the loaded tracks can tell.
    Track points;
    for (int index = 0; index < 3; ++index)
        points.emplace_back(platform::Date(kTestTrackStart + index * 10), double(index * 10), 10 + index * 0.001, 8.0, 0.0,
                            TrackPointNumber(), TrackPointNumber(), TrackPointNumber(), TrackPointNumber(),
                            TrackPointNumber(), TrackPointNumber());
    // Starts at kTestTrackStart, like a.csv written below.
    auto stored = Activity::activityWithTrack(points);
    auto recorder = std::make_shared<ThreadRecordingLoader>();
    data->setTrackCoordinator(recorder);
    act([&] { data->addActivity(stored); });
    // The loader gets the stored track file, keyed by the activity's id, before the track is
    // dropped from memory.
    recorder->trackFiles.insert(stored->uniqueId(), *stored->makeTrackFileWrapper()->regularFileContents());
    stored->setTrack(nullptr);
    // Without a hash, only comparing loaded tracks can match it to a.csv.
    stored->setImportHash(std::nullopt);
    ASSERT_TRUE(stored->hasTrackAvailableForLoading());
    auto lookup = std::make_shared<OrderRecordingWeatherLookup>(*recorder);
    data->setWeatherLookup(lookup);

    write(QStringLiteral("same/a.csv"), testTrackText(kTestTrackStart, 3, false));
    write(QStringLiteral("same/b.csv"), testTrackText(kTestTrackStart + 5000, 3, false));
    auto controller = run({QUrl::fromLocalFile(dir.filePath(QStringLiteral("same")))});
    // a.csv matches the stored activity and b.csv is new.
    EXPECT_EQ(runResult->numberOfExistingActivities(), 1);
    EXPECT_EQ(runResult->numberOfImportedActivities(), 1);
    EXPECT_EQ(data->countOfActivities(), 2);
    ASSERT_FALSE(recorder->onMainThread.isEmpty());
    EXPECT_FALSE(recorder->onMainThread.contains(false)) << "a document track was loaded off the main thread";
    // One data-level weather lookup, off the main thread and never during a track load.
    EXPECT_EQ(lookup->calls, 1);
    EXPECT_FALSE(lookup->calledDuringALoad) << "the import thread ran on while the main thread read";
    EXPECT_FALSE(lookup->calledOnMainThread);
}

TEST_F(ImportControllerTest, AReaderThatThrowsEndsItsFileNotTheRun)
{
    ImportReaders readers = testReaders();
    readers.csv = [](TarvikDataImport& importData, const QStringList& lines, const std::optional<QUrl>& url) {
        // Half-way through its file, as a reader that runs out of memory would.
        const bool taken = readTestTrackLines(importData, lines, url);
        // Only the edited file's second line ends with ,8.3.
        if (lines.size() > 1 && lines.at(1).endsWith(QStringLiteral(",8.3")))
            throw std::bad_alloc();
        return taken;
    };
    // Once with one worker and once with four.
    for (const int workers : {1, 4}) {
        SCOPED_TRACE(workers);
        const QString folder = QStringLiteral("throws%1").arg(workers);
        // The third file's points lie at longitude 8.3, which the reader above throws on.
        for (int index = 0; index < 6; ++index) {
            // Starts shift by workers × 10000 s, so the second pass's files do not repeat the
            // first pass's activities.
            QByteArray text = testTrackText(kTestTrackStart + workers * 10000 + index * 1000, 3, false);
            if (index == 3)
                text.replace(",8\n", ",8.3\n");
            write(QStringLiteral("%1/%2.csv").arg(folder).arg(index), text);
        }
        *runResult = TarvikImportResult();
        {
            std::lock_guard lock(logMutex);
            logLines.clear();
        }
        // The document keeps the first pass's activities, so the check below counts the
        // difference.
        const qsizetype before = data->countOfActivities();
        auto controller = run({QUrl::fromLocalFile(dir.filePath(folder))}, std::nullopt, workers, false, readers);
        // 5 of 6: 3.csv gives nothing even though its lines were read before the throw.
        EXPECT_EQ(data->countOfActivities() - before, 5);
        EXPECT_TRUE(runResult->fileOpenErrors);
        ASSERT_TRUE(runResult->urlsWithOpenErrors());
        EXPECT_EQ(runResult->urlsWithOpenErrors()->size(), 1);
        EXPECT_EQ(runResult->urlsWithOpenErrors()->first().fileName(), u"3.csv");
        // The error is logged once, naming the file and the exception.
        EXPECT_EQ(log().filter(QStringLiteral("3.csv could not be read: std::bad_alloc")).size(), 1);
    }
}

// JSON files in a parallel run: each file's activities and weight records reach the run's data.
TEST_F(ImportControllerTest, JSONFilesInAParallelRunKeepTheirActivitiesAndLogItems)
{
    qsizetype expectedActivities = 0;
    for (const char* name : {"nikeplus-service.json", "nikeplus-activity.json", "strava.json", "garminconnect.json",
                             "garminconnect-pool-swim.json", "runkeeper.json"}) {
        QFile fixture(tarvik::test::fixturePath(QStringLiteral("import/json/") + QLatin1String(name)));
        ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
        const QByteArray bytes = fixture.readAll();
        TarvikDataImport alone;
        // Each fixture is first read alone, so the expected total is the sum of the single-file
        // counts.
        ASSERT_TRUE(alone.importFromData(bytes)) << name;
        expectedActivities += alone.data().countOfActivities();
        write(QStringLiteral("json/") + QLatin1String(name), bytes);
    }
    const auto controller =
        run({QUrl::fromLocalFile(dir.filePath(QStringLiteral("json")))}, std::nullopt, 4, false, ImportReaders::builtIn());
    EXPECT_EQ(controller->importData().data().countOfActivities(), expectedActivities);
    // The fixtures hold two weight records in all, and both reach the run's data.
    EXPECT_EQ(controller->importData().data().athlete()->countOfWeightHistory(), 2);
    EXPECT_FALSE(runResult->dataInUnknownFormat);
}

// The fitlog, PWX, Polar, Logbook and Nike+ XML files in a parallel run: each file's activities
// reach the run's data, and the Logbook's items pass the run's athlete-log filter (the document
// holds an item of the same date already).
TEST_F(ImportControllerTest, XMLLogFilesInAParallelRunKeepTheirActivitiesAndLogItems)
{
    qsizetype expectedActivities = 0;
    for (const char* name : {"sporttracks.fitlog", "workout.pwx", "polar-exercise.xml", "logbook.xml", "nikeplus.xml",
                             "nikeplus-sportsdata.xml"}) {
        QFile fixture(tarvik::test::fixturePath(QStringLiteral("import/xml/") + QLatin1String(name)));
        ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
        const QByteArray bytes = fixture.readAll();
        TarvikDataImport alone;
        ASSERT_TRUE(alone.importFromData(bytes)) << name;
        expectedActivities += alone.data().countOfActivities();
        write(QStringLiteral("xml/") + QLatin1String(name), bytes);
    }
    const platform::Date loggedDay = platform::Date::fromUnixTime(1391558400); // 2014-02-05 00:00 UTC
    // The document already holds a log item on that day.
    act([&] { data->athleteRef()->appendToWeightHistory(std::make_shared<TarvikAthleteWeightHistoryItem>(loggedDay)); });
    const auto controller =
        run({QUrl::fromLocalFile(dir.filePath(QStringLiteral("xml")))}, std::nullopt, 4, false, ImportReaders::builtIn());
    EXPECT_EQ(controller->importData().data().countOfActivities(), expectedActivities);
    // All three log items of the import are kept and counted as imported.
    EXPECT_EQ(controller->importData().data().athlete()->countOfWeightHistory(), 3);
    EXPECT_EQ(data->countOfActivities(), expectedActivities);
    EXPECT_EQ(runResult->numberOfImportedAthleteLogEntries(), 3);
    EXPECT_FALSE(runResult->dataInUnknownFormat);
}
