/*
 * Tests how a document writes its package and what a later open reads. The checks cover which
 * parts and folders exist, how many disk reads opening costs, which files an edit rewrites, and
 * how folders are pruned when activities are removed. They also cover how saving posts progress,
 * and how a failed save leaves both the old package and the pending removals in place. Each test
 * adds activities to the fixture's document, calls save() and open(), and compares archived
 * summaries and track points. A file-size rlimit makes writes fail on purpose, and diskReadCount
 * measures the reads done by an open.
 */
#include "PackageTestSupport.h"

#include "support/LogCapture.h"

#include "src/core/data/PackageFileWrappers.h"
#include "src/core/library/TarvikAthlete.h"

#include "platform/archive/KeyedArchiver.h"
#include "platform/core/Exception.h"
#include "platform/core/NotificationCenter.h"

#include <csignal>
#include <sys/resource.h>

namespace tarvik::test {
namespace {

using platform::CodedValue;

// Top-level files every saved package holds besides the activities and tracks folders. Their count
// of eight also enters the number of disk reads expected when opening.
QStringList partNames()
{
    return {"core", "athlete", "equipment", "events", "segments", "zdindex", "preferences", "activityIds.list"};
}

// Archives one activity under the key "activity", so two activities can be compared as bytes.
// shared_from_this needs a non-const object, hence the cast, and the activity must already be
// owned by a shared pointer.
QByteArray summaryArchive(const Activity& activity)
{
    return platform::KeyedArchiver::archivedData(
        CodedValue(std::static_pointer_cast<Activity>(const_cast<Activity&>(activity).shared_from_this())),
        QStringLiteral("activity"));
}

// Compares two tracks point by point: false on any difference in size, or on any point whose
// compare is not OrderedSame.
bool samePoints(const Track& a, const Track& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].compare(b[i]) != platform::OrderedSame)
            return false;
    return true;
}

// Limits the size of files this process writes while it lives.
struct FileSizeLimit {
    // Saves the current limit, ignores SIGXFSZ so that a write past the limit fails with an error
    // instead of ending the process, then lowers only the soft limit to bytes.
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved);
        previousHandler = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restores the saved limit, then the previous signal handler, reversing the constructor's
    // steps.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved);
        ::signal(SIGXFSZ, previousHandler);
    }
    rlimit saved{};
    sighandler_t previousHandler;
};

class PackageWriting : public PackageTest {};

// First save of a new empty document: it counts as substantial and writes every part, with an
// empty id list and empty activities and tracks folders. Afterwards a file wrapper exists and the
// next save is no longer substantial.
TEST_F(PackageWriting, AnEmptyNewDocumentSavesEveryPartAndEmptyFolders)
{
    ASSERT_TRUE(data->nextSaveOperationWillBeSubstantial());
    ASSERT_TRUE(save());
    const QDir package(packagePath());
    for (const QString& part : partNames())
        EXPECT_TRUE(QFileInfo(package.filePath(part)).isFile()) << part.toStdString();
    EXPECT_EQ(readFile(package.filePath("activityIds.list")), QByteArray());
    for (const QString& folderName : {QStringLiteral("activities"), QStringLiteral("tracks")}) {
        EXPECT_TRUE(QFileInfo(package.filePath(folderName)).isDir());
        EXPECT_TRUE(QDir(package.filePath(folderName)).isEmpty());
    }
    EXPECT_TRUE(data->hasFileWrapper());
    EXPECT_FALSE(data->nextSaveOperationWillBeSubstantial());
    auto reopened = open();
    ASSERT_TRUE(reopened);
    EXPECT_TRUE(reopened->activities().isEmpty());
}

// Saves two hundred activities with tracks plus one without points. The save log counts 200 track
// files and 201 summaries, and reopening reads only the summaries and the parts.
TEST_F(PackageWriting, TwoHundredActivitiesReopenEqualAndOpeningReadsNoTrack)
{
    QList<platform::Ref<Activity>> originals;
    for (int i = 0; i < 200; ++i)
        originals << addActivityWithTrack(20 + (i * 37) % 300, 700000000.0 + i * 86400.0);
    const auto manual = activity(); // no points, so no track file
    act([&] { data->addActivity(manual); });
    LogCapture log;
    ASSERT_TRUE(save());
    EXPECT_TRUE(log.lines.contains("Wrappers: Tracks +200/-0; Summaries: +201/-0; Total: -0"));
    // The id list holds the ids in document order, one per line, with no trailing newline.
    EXPECT_EQ(readFile(packagePath() + "/activityIds.list"), ids().join('\n').toUtf8());
    EXPECT_TRUE(QFile::exists(activityFile(packagePath(), "activities", manual->uniqueId())));
    EXPECT_FALSE(QFile::exists(activityFile(packagePath(), "tracks", manual->uniqueId())));

    const quint64 readsBefore = platform::FileWrapper::diskReadCount();
    auto reopened = open();
    ASSERT_TRUE(reopened);
    // The summaries and the parts, not one track.
    EXPECT_EQ(platform::FileWrapper::diskReadCount() - readsBefore, quint64(201 + partNames().size()));
    ASSERT_EQ(reopened->activities().size(), 201);
    for (int i = 0; i < 200; ++i) {
        const auto& back = reopened->activities().at(i);
        ASSERT_EQ(back->uniqueId(), originals.at(i)->uniqueId());
        // Equal archives show that each reread summary encodes exactly like the one that was
        // saved.
        EXPECT_EQ(summaryArchive(*back), summaryArchive(*originals.at(i))) << i;
        EXPECT_FALSE(back->track());
    }
    // Every 17th activity (i = 0, 17, …, 187) loads its track, and its points must match the
    // original's.
    for (int i = 0; i < 200; i += 17) {
        const auto& back = reopened->activities().at(i);
        EXPECT_TRUE(back->makeTrackAvailableImmediately());
        ASSERT_TRUE(back->track());
        EXPECT_TRUE(samePoints(*back->track(), *originals.at(i)->track())) << i;
    }
}

// After reopening, renaming the athlete and saving must read nothing from disk and keep the same
// activities wrapper object. Of all file stamps, only the athlete's may change.
TEST_F(PackageWriting, AnAthleteEditRewritesOnlyTheAthleteAndReadsNoTrack)
{
    for (int i = 0; i < 5; ++i)
        addActivityWithTrack(50);
    ASSERT_TRUE(save());
    auto reopened = open();
    ASSERT_TRUE(reopened);
    // Continues with the reopened document, whose wrappers were read from the package.
    data = reopened;
    const auto before = fileStamps(packagePath());
    act([&] { data->athleteRef()->setName(QStringLiteral("Mara")); });
    ASSERT_TRUE(data->athleteRef()->isDirty());
    const auto activitiesFolder = data->activitySummariesWrapper();
    const quint64 readsBefore = platform::FileWrapper::diskReadCount();
    ASSERT_TRUE(save());
    EXPECT_EQ(platform::FileWrapper::diskReadCount(), readsBefore);
    EXPECT_EQ(data->rootFileWrapper()->fileWrapperNamed("activities"), activitiesFolder);
    const auto after = fileStamps(packagePath());
    ASSERT_EQ(after.keys(), before.keys());
    // Every stamp except the athlete's must stay equal; the athlete's must differ.
    for (auto it = before.begin(); it != before.end(); ++it)
        EXPECT_EQ(after.value(it.key()) == it.value(), it.key() != "athlete") << it.key().toStdString();
    EXPECT_EQ(open()->athleteRef()->name(), QStringLiteral("Mara"));
}

// The summary carries the fingerprint of the points in the track file beside it, also after
// an edit that rewrote only the points.
TEST_F(PackageWriting, TheSummaryFingerprintFollowsTheStoredPoints)
{
    const auto added = addActivityWithTrack(50);
    const Track original = *added->track();
    ASSERT_TRUE(save());
    data = open();
    ASSERT_TRUE(data);
    Activity& stored = *data->activities().first();
    // Opened without loading the track, the activity carries the fingerprint from its summary,
    // equal to one computed from the original points.
    ASSERT_TRUE(stored.storedPointsFingerprint());
    EXPECT_EQ(*stored.storedPointsFingerprint(), TrackPointsFingerprint::ofTrack(original, true));

    stored.makeTrackAvailableImmediately();
    ASSERT_TRUE(stored.track());
    EXPECT_FALSE(stored.storedPointsFingerprint()) << "loaded points are compared themselves";
    TrackPoint moved = (*stored.track())[7];
    moved.coordinate().setLatitude(moved.coordinate().latitude() + 0.001);
    stored.replaceObjectInTrackAtIndex(7, moved);
    // With the summary flag cleared, only the track change is pending. The reread fingerprint
    // below must still match the edited points and not the original ones.
    stored.setSummaryIsDirty(false);
    const Track edited = *stored.track();
    ASSERT_TRUE(save());

    data = open();
    ASSERT_TRUE(data);
    const auto reread = data->activities().first();
    ASSERT_TRUE(reread->storedPointsFingerprint());
    EXPECT_EQ(*reread->storedPointsFingerprint(), TrackPointsFingerprint::ofTrack(edited, true));
    EXPECT_NE(*reread->storedPointsFingerprint(), TrackPointsFingerprint::ofTrack(original, true));
}

// Removing the only activity under its first-character folder deletes those folders on disk and in
// the wrapper tree. The log counts one track and one summary removed, and the first activity's
// files stay. Removing the last activity then leaves activities and tracks empty but present.
TEST_F(PackageWriting, DeletingTheOnlyActivityOfAFolderPrunesItsFoldersButNotTheTopFolders)
{
    auto first = addActivityWithTrack(30);
    // The second in a c0 folder of its own.
    platform::Ref<Activity> second;
    // Draws new activities until the id's first character differs from the first activity's, so
    // the two sit in different top folders.
    do
        second = Activity::activityWithTrack(numberedTrack(30, 700000000.0));
    while (second->uniqueId().at(0) == first->uniqueId().at(0));
    act([&] { data->addActivity(second); });
    ASSERT_TRUE(save());
    const QString id = second->uniqueId();
    ASSERT_TRUE(QFile::exists(activityFile(packagePath(), "tracks", id)));
    act([&] { data->removeActivities({second}); });
    LogCapture log;
    ASSERT_TRUE(save());
    EXPECT_TRUE(log.lines.contains("Wrappers: Tracks +0/-1; Summaries: +0/-1; Total: -1"));
    for (const QString& top : {QStringLiteral("tracks"), QStringLiteral("activities")}) {
        EXPECT_FALSE(QFile::exists(activityFile(packagePath(), top, id)));
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("%1/%2/%3").arg(packagePath(), top, id.left(1))));
        EXPECT_FALSE(data->rootFileWrapper()->fileWrapperNamed(top)->fileWrapperNamed(id.left(1)));
        EXPECT_TRUE(QFile::exists(activityFile(packagePath(), top, first->uniqueId())));
    }
    // After a successful save, the removed ids are no longer kept.
    EXPECT_TRUE(data->removedActivityIds()->isEmpty());
    auto reopened = open();
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->activities().size(), 1);
    // The last activity of the document: its folders go, "activities" and "tracks" stay.
    act([&] { data->removeActivities({first}); });
    ASSERT_TRUE(save());
    EXPECT_TRUE(QDir(packagePath() + "/activities").isEmpty());
    EXPECT_TRUE(QDir(packagePath() + "/tracks").isEmpty());
}

// A reopened activity whose track was never loaded is removed, saved, undone and saved again. A
// fresh open must still find it with all 50 of its original points.
TEST_F(PackageWriting, ADeletionSavedAndThenUndoneKeepsATrackNeverLoaded)
{
    addActivityWithTrack(50);
    ASSERT_TRUE(save());
    data = open(); // the track stays in its file until someone asks for it
    ASSERT_TRUE(data);
    platform::Ref<Activity> reopened = data->activities().first();
    const QString id = reopened->uniqueId();
    act([&] { data->removeActivities({reopened}); });
    ASSERT_TRUE(save());
    undo.undo();
    ASSERT_TRUE(data->activityWithId(id));
    ASSERT_TRUE(save());
    auto again = open();
    ASSERT_TRUE(again);
    const platform::Ref<Activity> back = again->activityWithId(id);
    ASSERT_TRUE(back);
    const TrackRef points = back->trackOrLoadedTrackData();
    ASSERT_TRUE(points);
    EXPECT_TRUE(samePoints(*points, numberedTrack(50, 700000000.0)));
}

// Only more than twenty changed activities make a save substantial: 20 dirty summaries do not, and
// one dirty track more makes 21, which does. A document without a file wrapper is substantial in
// any case.
TEST_F(PackageWriting, MoreThanTwentyChangedActivitiesMakeASubstantialSave)
{
    for (int i = 0; i < 25; ++i)
        addActivityWithTrack(5);
    EXPECT_EQ(data->numberOfActivitiesWithChangedWrappers(), 25); // no tree yet
    ASSERT_TRUE(save());
    EXPECT_EQ(data->numberOfActivitiesWithChangedWrappers(), 0);
    for (int i = 0; i < 20; ++i)
        data->activities().at(i)->setSummaryIsDirty(true);
    EXPECT_FALSE(data->nextSaveOperationWillBeSubstantial());
    data->activities().at(20)->setTrackIsDirty(true);
    EXPECT_EQ(data->numberOfActivitiesWithChangedWrappers(), 21);
    EXPECT_TRUE(data->nextSaveOperationWillBeSubstantial());
    data->invalidateFileWrappers();
    EXPECT_FALSE(data->hasFileWrapper());
    EXPECT_TRUE(data->nextSaveOperationWillBeSubstantial());
}

// Saving posts counter 0, then some activity counters that include the last one, then one post per
// part from activities + 1 to activities + 7, each with total activities + 7. With 59 activities
// every counter is posted; with 120, the odd ones from 1 to 119 and then 120, which makes 61.
TEST_F(PackageWriting, ProgressIsPostedAboutSixtyTimesWithTheFirstAndLastActivity)
{
    struct Case {
        int activities;
        QList<qint64> expectedActivityCounters;
    };
    QList<qint64> every59;
    for (qint64 i = 1; i <= 59; ++i)
        every59 << i;
    QList<qint64> odd120;
    for (qint64 i = 1; i < 120; i += 2)
        odd120 << i;
    odd120 << 120;
    for (const Case& c : {Case{59, every59}, Case{120, odd120}}) {
        // Each case starts a new document, so the counters of the two runs do not mix.
        data = TarvikData::makeNew();
        data->setUndoManager(&undo);
        for (int i = 0; i < c.activities; ++i)
            data->addActivity(Activity::activityWithTrack(numberedTrack(3, 700000000.0 + i)));
        QList<qint64> counters;
        QList<qint64> totals;
        auto observation = platform::NotificationCenter::defaultCenter().observe(
            kTarvikDataActivityDocumentSavingProgressNotificationName, data.get(), [&](const platform::Notification& n) {
                counters << n.userInfo.value(kTarvikDataActivityDocumentLoadingProgressCounterKeyName).toLongLong();
                totals << n.userInfo.value(kTarvikDataActivityDocumentLoadingProgressTotalActivitiesKeyName).toLongLong();
            });
        // Building the document's file wrapper posts the saving progress collected here.
        data->documentFileWrapper(false, true);
        QList<qint64> expected{0};
        expected << c.expectedActivityCounters;
        // Seven posts after the activities, one per part: for 59 activities, counters 60 to 66.
        for (qint64 part = 1; part <= 7; ++part)
            expected << c.activities + part;
        EXPECT_EQ(counters, expected) << c.activities;
        EXPECT_EQ(totals, QList<qint64>(expected.size(), c.activities + 7));
    }
}

// A save that fails partway keeps the pending removal and the old files, so the previous package
// still opens with six activities. The next successful save deletes the removed activity's files
// and keeps both notes.
TEST_F(PackageWriting, RemovedIdsStayUntilASaveSucceedsAndAFailedWriteIsMadeUpNextTime)
{
    QList<platform::Ref<Activity>> made;
    for (int i = 0; i < 6; ++i)
        made << addActivityWithTrack(40);
    ASSERT_TRUE(save());
    const QString goneId = made.at(0)->uniqueId();
    act([&] { data->removeActivities({made.at(0)}); });
    // 200000 'n' characters, enough to push that summary past the 100000-byte cap below.
    const QString longNotes(200000, QLatin1Char('n'));
    act([&] {
        made.at(1)->setNotes(QStringLiteral("first"));
        made.at(2)->setNotes(longNotes);
    });
    platform::Error error;
    {
        // Files may grow only so far: the long summary cannot be written, the short one can.
        // (Folder permissions would not stop a test run as root.)
        FileSizeLimit limit(100000);
        // The limit is lifted when this block ends, before anything else is written.
        EXPECT_FALSE(save(*data, packagePath(), &error));
    }
    // A write stopped by the size limit is reported as FileWriteUnknownError.
    EXPECT_EQ(error.code(), platform::FileWriteUnknownError);
    EXPECT_TRUE(data->removedActivityIds()->contains(goneId));
    EXPECT_TRUE(QFile::exists(activityFile(packagePath(), "activities", goneId)));
    auto meanwhile = open();
    ASSERT_TRUE(meanwhile); // the previous package still opens whole
    EXPECT_EQ(meanwhile->activities().size(), 6);

    // Without the limit, the same pending changes save fully.
    ASSERT_TRUE(save());
    EXPECT_TRUE(data->removedActivityIds()->isEmpty());
    EXPECT_FALSE(QFile::exists(activityFile(packagePath(), "activities", goneId)));
    auto reopened = open();
    ASSERT_TRUE(reopened);
    ASSERT_EQ(reopened->activities().size(), 5);
    EXPECT_EQ(reopened->activityWithId(made.at(1)->uniqueId())->notes(), QStringLiteral("first"));
    EXPECT_EQ(reopened->activityWithId(made.at(2)->uniqueId())->notes(), longNotes);
}

// Drops the wrapper tree of a reopened document, then saves to a new path. Tracks that were never
// loaded must still be written there, with 60 to 62 points each.
TEST_F(PackageWriting, ASaveToANewPlaceAfterTheTreeWasDroppedKeepsTracksNeverLoaded)
{
    for (int i = 0; i < 3; ++i)
        addActivityWithTrack(60 + i);
    ASSERT_TRUE(save());
    data = open();
    ASSERT_TRUE(data);
    data->invalidateFileWrappers();
    // Loading still works from the dropped tree until the next save.
    const auto first = data->activities().at(0);
    EXPECT_TRUE(first->trackOrLoadedTrackData());
    const QString elsewhere = packagePath("Copy.tarvik5");
    ASSERT_TRUE(save(elsewhere));
    auto copy = open(elsewhere);
    ASSERT_TRUE(copy);
    for (int i = 0; i < 3; ++i) {
        const auto& activity = copy->activities().at(i);
        ASSERT_TRUE(activity->makeTrackAvailableImmediately());
        ASSERT_TRUE(activity->track());
        EXPECT_EQ(activity->track()->size(), std::size_t(60 + i));
    }
}

// After the package folder is renamed, updating from the new URL keeps the same root wrapper
// object but points its files at the new path.
TEST_F(PackageWriting, AMovedPackageIsReReadAndSavedWhereItIsNow)
{
    const auto ride = addActivityWithTrack(25);
    ASSERT_TRUE(save());
    const QString moved = packagePath("Moved.tarvik5");
    ASSERT_TRUE(QDir().rename(packagePath(), moved));
    const auto root = data->rootFileWrapper();
    ASSERT_TRUE(data->updateRootFileWrapperFromURL(QUrl::fromLocalFile(moved)));
    EXPECT_EQ(data->rootFileWrapper(), root);
    EXPECT_EQ(data->trackWrapperForUniqueId(ride->uniqueId())->path(), activityFile(moved, "tracks", ride->uniqueId()));
    // Fails for a package that is not on disk.
    EXPECT_FALSE(data->updateRootFileWrapperFromURL(QUrl::fromLocalFile(packagePath("Nowhere.tarvik5"))));
    act([&] { ride->setNotes(QStringLiteral("moved")); });
    ASSERT_TRUE(save(moved));
    EXPECT_EQ(open(moved)->activities().first()->notes(), QStringLiteral("moved"));
    // The parts the document writes on its own.
    EXPECT_EQ(data->orderedActivityIdsFileWrapper()->regularFileContents(), ride->uniqueId().toUtf8());
    EXPECT_EQ(data->preferencesFileWrapper()->preferredFilename(), QStringLiteral("preferences"));
}

// Activity folders are the first three characters of the id, one per level, and the file path adds
// the id itself; an id shorter than three characters throws. isUsableActivityId refuses empty and
// short ids, dot names, path separators and an embedded null, and accepts a UUID-style id.
TEST_F(PackageWriting, PathsOfActivityFiles)
{
    EXPECT_EQ(TarvikData::activityDetailWrapperPathForUniqueId("7Fa-x", false), QStringList({"7", "F", "a"}));
    EXPECT_EQ(TarvikData::activityDetailWrapperPathForUniqueId("7Fa-x", true), QStringList({"7", "F", "a", "7Fa-x"}));
    try {
        TarvikData::activityDetailWrapperPathForUniqueId("ab", true);
        FAIL();
    } catch (const platform::Exception& exception) {
        EXPECT_EQ(exception.reason(), QStringLiteral("unique Id is too short"));
    }
    for (const char* bad : {"", "ab", ".", "..", "../x", "a/bc"})
        EXPECT_FALSE(TarvikData::isUsableActivityId(QString::fromUtf8(bad))) << bad;
    EXPECT_FALSE(TarvikData::isUsableActivityId(QStringLiteral("abc") + QChar(0)));
    EXPECT_TRUE(TarvikData::isUsableActivityId(QStringLiteral("7FA1C2D4-0000-4000-8000-000000000000")));
}

} // namespace
} // namespace tarvik::test
