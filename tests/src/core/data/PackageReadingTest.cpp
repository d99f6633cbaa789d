/*
 * Tests how a saved package is read back when its parts are missing, cut short or damaged. Each
 * test changes files of a package saved by the PackageTest fixture, reopens it with open(), and
 * checks which activities come back, which lines are logged and what the package read report
 * lists. The PackageReading fixture saves four activities with tracks before every test and keeps
 * them in made. Its helpers build paths into the package and list the ids of the saved and of the
 * opened document, so the two can be compared in order.
 */
#include "PackageTestSupport.h"

#include "support/LogCapture.h"

#include "src/core/library/TarvikAthlete.h"

#include "platform/archive/KeyedArchiver.h"
#include "platform/core/NotificationCenter.h"

namespace tarvik::test {
namespace {

using platform::CodedValue;

class PackageReading : public PackageTest {
public:
    // Saves four activities whose tracks have 30 to 33 points and whose start times are an hour
    // apart. ASSERT_TRUE on the save stops the test here if the package was not written, since
    // every test reads it back.
    void SetUp() override
    {
        PackageTest::SetUp();
        for (int i = 0; i < 4; ++i)
            made << addActivityWithTrack(30 + i, 700000000.0 + i * 3600.0);
        ASSERT_TRUE(save());
    }

    // Path of a top-level part inside the package, such as "activityIds.list" or "core".
    QString file(const QString& name) const { return packagePath() + "/" + name; }
    // Summary and track files of the index-th saved activity, found by activityFile under the
    // "activities" or "tracks" folder.
    QString summaryOf(int index) const { return activityFile(packagePath(), "activities", made.at(index)->uniqueId()); }
    QString trackOf(int index) const { return activityFile(packagePath(), "tracks", made.at(index)->uniqueId()); }
    // Ids in the order the activities were added, which is the order an undamaged package is
    // expected to open them in.
    QStringList savedIds() const
    {
        QStringList list;
        for (const auto& activity : made)
            list << activity->uniqueId();
        return list;
    }
    // Ids of an opened document in its activities() order, for comparison with savedIds().
    static QStringList idsOf(const TarvikData& document)
    {
        QStringList list;
        for (const auto& activity : document.activities())
            list << activity->uniqueId();
        return list;
    }

    // Activities added in SetUp, in order; the damage cases pick them by index.
    QList<platform::Ref<Activity>> made;
};

// True when any captured line contains text as a substring. Used where the tail of a message
// varies; log.lines.contains is used where the whole line is known.
bool hasLine(const LogCapture& log, const QString& text)
{
    for (const QString& line : log.lines)
        if (line.contains(text))
            return true;
    return false;
}

// Appends an id that has no summary file: the four real activities still open in listed order, and
// two warnings name the missing id.
TEST_F(PackageReading, AnIdWithoutSummaryLeavesOnlyThatActivityOut)
{
    writeFile(file("activityIds.list"), (savedIds().join('\n') + "\nABCDEF-missing").toUtf8());
    LogCapture log;
    auto opened = open();
    ASSERT_TRUE(opened);
    EXPECT_EQ(idsOf(*opened), savedIds());
    EXPECT_TRUE(log.lines.contains("Warning: No activities wrapper found for activity ABCDEF-missing"));
    EXPECT_TRUE(log.lines.contains("Warning: Activity ABCDEF-missing is damaged and could not be loaded."));
}

// Two fallbacks in turn. With the id list gone, the older keyed archive "activityIds" gives the
// order, reversed here to show it is the one read. With that gone too, the ids come from the
// summary files in an order the test does not fix, so both sides are sorted before comparing.
TEST_F(PackageReading, WithoutIdListTheOldArchiveThenTheSummariesGiveTheIds)
{
    QFile::remove(file("activityIds.list"));
    QStringList reversed = savedIds();
    std::reverse(reversed.begin(), reversed.end());
    QList<CodedValue> items;
    for (const QString& id : reversed)
        items << CodedValue(id);
    // Archives the reversed ids as an array under the key "activityIds", in the layout of the
    // older file.
    writeFile(file("activityIds"), platform::KeyedArchiver::archivedData(CodedValue::array(items), "activityIds"));
    auto fromArchive = open();
    ASSERT_TRUE(fromArchive);
    EXPECT_EQ(idsOf(*fromArchive), reversed);

    QFile::remove(file("activityIds"));
    LogCapture log;
    auto recovered = open();
    ASSERT_TRUE(recovered);
    QStringList found = idsOf(*recovered);
    std::sort(found.begin(), found.end());
    QStringList expected = savedIds();
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
    EXPECT_TRUE(log.lines.contains(
        "Activity Ids could not be loaded, possibly corrupt archive, reconstructing activity Ids from summaries"));
    EXPECT_TRUE(log.lines.contains("4 activity ids recovered through summary files"));
}

// A list cut short (or emptied) hides no activity whose files are there: those it lost are read
// after the listed ones, reported, and the next save lists them again.
TEST_F(PackageReading, ACutIdListStillReadsEveryActivity)
{
    // mid(0, 2) keeps the first two ids and mid(0, 0) writes an empty file. mid(kept) then gives
    // the two or four ids that the report must list as unlisted.
    for (const qsizetype kept : {qsizetype(2), qsizetype(0)}) {
        SCOPED_TRACE(kept);
        writeFile(file("activityIds.list"), savedIds().mid(0, kept).join('\n').toUtf8());
        auto opened = open();
        ASSERT_TRUE(opened);
        ASSERT_EQ(opened->activities().size(), 4);
        // Only the listed prefix has a fixed order; the unlisted ones follow in an order the test
        // does not fix, so they are sorted before comparing.
        EXPECT_EQ(idsOf(*opened).mid(0, kept), savedIds().mid(0, kept));
        QStringList unlisted = opened->packageReadReport().unlistedActivityIds;
        std::sort(unlisted.begin(), unlisted.end());
        QStringList expected = savedIds().mid(kept);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(unlisted, expected);
        // Marks the document and one summary dirty so that the save below has changes to write,
        // including the id list.
        opened->setIsDirty(true);
        opened->activities().first()->setSummaryIsDirty(true);
        ASSERT_TRUE(save(*opened, packagePath()));
        // All four ids are listed again, one per line. split gives exactly four entries, so the
        // file ends without a trailing newline.
        EXPECT_EQ(readFile(file("activityIds.list")).split('\n').size(), 4);
        // The rewritten package has nothing unlisted, so reading it produces an empty report.
        EXPECT_TRUE(open()->packageReadReport().isEmpty());
    }
}

// Without athlete, equipment or preferences the activities still open: those parts start
// empty and are reported. Events, segments and the zones index start empty silently.
TEST_F(PackageReading, MissingSettingsPartsOpenEmptyAndAreReported)
{
    // Removes three parts that are reported when missing and three that are not. The report names
    // only the first three, in this order.
    for (const char* part : {"athlete", "equipment", "preferences", "events", "segments", "zdindex"})
        QFile::remove(file(part));
    platform::Error error;
    auto opened = open(packagePath(), &error);
    // On failure, the error's description is printed to show why opening failed.
    ASSERT_TRUE(opened) << error.localizedDescription().toStdString();
    EXPECT_EQ(idsOf(*opened), savedIds());
    EXPECT_EQ(opened->packageReadReport().emptiedParts, (QStringList{"athlete", "equipment", "preferences"}));
    EXPECT_TRUE(opened->athlete());
    EXPECT_TRUE(opened->preferences());

    // Without "activities" there is no document to open.
    QDir(file("activities")).removeRecursively();
    // Captures only the log of the second open.
    LogCapture log;
    EXPECT_FALSE(open(packagePath(), &error));
    // A missing activities folder is reported as a corrupt file read error, and the log names the
    // missing part.
    EXPECT_TRUE(error.is(platform::CocoaErrorDomain, platform::FileReadCorruptFileError));
    EXPECT_TRUE(hasLine(log, "Missing package parts: { activities }"));
}

// Builds a package in an older layout: the settings parts are copied, and all activities sit in
// one keyed archive named "activities" instead of one file per activity. Opening it must post a
// first notification with counter 0 and total 10, and every later notification carries total 0.
TEST_F(PackageReading, AnOlderPackageWithOneActivitiesFileReportsProgressWithoutTotal)
{
    const QString older = packagePath("Older.tarvik5");
    QDir().mkpath(older);
    for (const char* part : {"core", "athlete", "equipment", "preferences"})
        QFile::copy(file(part), older + "/" + part);
    QList<CodedValue> items;
    for (qsizetype i = 0; i < made.size(); ++i)
        items << CodedValue(Activity::activityWithTrack(numberedTrack(5, 700000000.0 + i)));
    writeFile(older + "/activities", platform::KeyedArchiver::archivedData(CodedValue::array(items, true), "activities"));
    QList<QPair<qint64, qint64>> progress;
    // Every notification must carry the older package's URL; its counter and total are collected
    // for the checks below.
    auto observation = platform::NotificationCenter::defaultCenter().observe(
        kTarvikDataActivityDocumentLoadingProgressNotificationName, nullptr, [&](const platform::Notification& n) {
            EXPECT_EQ(n.userInfo.value(kTarvikDataActivityDocumentLoadingProgressURLKeyName).toUrl(),
                      QUrl::fromLocalFile(older));
            progress << qMakePair(n.userInfo.value(kTarvikDataActivityDocumentLoadingProgressCounterKeyName).toLongLong(),
                                  n.userInfo.value(kTarvikDataActivityDocumentLoadingProgressTotalActivitiesKeyName).toLongLong());
        });
    auto opened = open(older, nullptr, true);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->activities().size(), 4);
    // At least the opening notification and one more must arrive.
    ASSERT_GE(progress.size(), 2);
    EXPECT_EQ(progress.first(), qMakePair(qint64(0), qint64(10)));
    for (qsizetype i = 1; i < progress.size(); ++i)
        EXPECT_EQ(progress.at(i).second, 0);
}

// Opening the four-activity package posts its progress pairs in a fixed sequence.
TEST_F(PackageReading, OpeningPostsProgressOverTheSummaries)
{
    QList<QPair<qint64, qint64>> progress;
    auto observation = platform::NotificationCenter::defaultCenter().observe(
        kTarvikDataActivityDocumentLoadingProgressNotificationName, nullptr, [&](const platform::Notification& n) {
            progress << qMakePair(n.userInfo.value(kTarvikDataActivityDocumentLoadingProgressCounterKeyName).toLongLong(),
                                  n.userInfo.value(kTarvikDataActivityDocumentLoadingProgressTotalActivitiesKeyName).toLongLong());
        });
    ASSERT_TRUE(open(packagePath(), nullptr, true));
    // Ten notifications: the counter goes from 0 to 9, and the total is 10 in the first
    // notification and 9 in every later one.
    const QList<QPair<qint64, qint64>> expected{{0, 10}, {1, 9}, {2, 9}, {3, 9}, {4, 9}, {5, 9}, {6, 9}, {7, 9}, {8, 9}, {9, 9}};
    EXPECT_EQ(progress, expected);
}

// Damage of one kind each: the affected activity is skipped or trackless, with a log line,
// and everything else opens.
TEST_F(PackageReading, DamagedFilesCostOnlyWhatTheyHold)
{
    // One kind of damage per case, with the expected number of opened activities, which of them
    // has no track, a substring of the log and the counts in the read report.
    struct Case {
        const char* name;
        std::function<void(PackageReading&)> damage;
        // Activities expected after opening; 3 when the damaged one is left out.
        int activities;
        int trackless; // index among the opened activities, -1 for none, -2 for all
        QString line;
        qsizetype unread = 0;          // reported as not read
        qsizetype withoutTrackFile = 0; // reported as without a track file
    };
    // Id of the first saved activity, whose track the track cases damage.
    const QString first = made.at(0)->uniqueId();
    const QList<Case> cases{
        {"truncated summary",
         [](PackageReading& t) { writeFile(t.summaryOf(1), readFile(t.summaryOf(1)).left(100)); }, 3, -1,
         "Warning: Activity " + made.at(1)->uniqueId() + " is damaged", 1},
        {"id list not UTF-8", [](PackageReading& t) { writeFile(t.file("activityIds.list"), "\xff\xfe\x00garbage"); }, 4,
         -1, "reconstructing activity Ids from summaries"},
        {"garbage lines in the id list",
         [](PackageReading& t) {
             // Surrounds the real ids with lines that are not usable ids: parent-path forms, an
             // empty line, a two-character id and an absolute path. The first of them, "../x", is
             // logged as damaged, and the four real ids still open.
             writeFile(t.file("activityIds.list"), ("../x\n..\n\n" + t.savedIds().join('\n') + "\nab\n/etc/passwd").toUtf8());
         },
         4, -1, "Warning: Activity ../x is damaged and could not be loaded."},
        {"summary of a foreign class",
         [](PackageReading& t) {
             // Writes an archived athlete where an activity summary is expected, under the key
             // "activity". Decoding fails, and that activity is left out.
             writeFile(t.summaryOf(2), platform::KeyedArchiver::archivedData(CodedValue(std::make_shared<TarvikAthlete>()), "activity"));
         },
         3, -1, "Exception while trying to decode wrapper contents " + made.at(2)->uniqueId(), 1},
        {"summary under the name of another", [](PackageReading& t) { QFile::remove(t.summaryOf(3)); QFile::copy(t.summaryOf(0), t.summaryOf(3)); }, 3,
         -1, "Warning: Activity " + made.at(3)->uniqueId() + " is damaged", 1},
        {"no tracks folder", [](PackageReading& t) { QDir(t.file("tracks")).removeRecursively(); }, 4, -2,
         "Warning: No tracks wrapper found for activity " + first, 0, 4},
        {"track file not zlib",
         [](PackageReading& t) {
             // A valid archive under the track's key whose payload is plain bytes, not compressed
             // data, so only decompression fails.
             writeFile(t.trackOf(0), platform::KeyedArchiver::archivedData(CodedValue(QByteArray("not zlib at all")),
                                                                           "compressedTrackCache"));
         },
         4, 0, "The track of activity " + first + " is damaged"},
        {"track file not an archive", [](PackageReading& t) { writeFile(t.trackOf(0), "garbage"); }, 4, 0,
         "Exception while trying to decode wrapper contents " + first},
    };
    // Each case starts from a freshly saved package: the folder is removed and the wrappers are
    // dropped before saving again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(packagePath()).removeRecursively();
        data->invalidateFileWrappers();
        ASSERT_TRUE(save());
        c.damage(*this);
        LogCapture log;
        auto opened = open();
        ASSERT_TRUE(opened);
        ASSERT_EQ(opened->activities().size(), c.activities);
        for (int i = 0; i < c.activities; ++i) {
            const auto& activity = opened->activities().at(i);
            // Loading each track now makes a damaged or missing track file show up as a null
            // track.
            activity->makeTrackAvailableImmediately();
            // The track is null only for the index named by trackless, or for every activity when
            // trackless is -2; -1 matches no index.
            EXPECT_EQ(activity->track() == nullptr, i == c.trackless || c.trackless == -2) << i;
        }
        // On failure, the whole captured log is printed.
        EXPECT_TRUE(hasLine(log, c.line)) << log.lines.join('\n').toStdString();
        EXPECT_EQ(opened->packageReadReport().unreadActivityIds.size(), c.unread);
        EXPECT_EQ(opened->packageReadReport().activityIdsWithoutTrack.size(), c.withoutTrackFile);
    }
}

// The error says why: "core" cut short, empty or missing.
TEST_F(PackageReading, AnUnreadableCoreGivesNoDataAndSaysWhy)
{
    // Four cases: the first half of core, a short broken payload, an empty file and no file. Each
    // must fail with a corrupt-file error whose reason quotes "core" and names the kind of damage.
    const QByteArray core = readFile(file("core"));
    const QList<QPair<std::optional<QByteArray>, QString>> cases{
        {core.left(core.size() / 2), "damaged or cut short"}, {QByteArray("bplist00 broken"), "damaged or cut short"},
        {QByteArray(), "is empty"}, {std::nullopt, "is missing"}};
    for (const auto& [contents, reason] : cases) {
        SCOPED_TRACE(reason.toStdString());
        // Removes core first, so the missing case leaves no file and the other cases write a new
        // one.
        QFile::remove(file("core"));
        if (contents)
            writeFile(file("core"), *contents);
        platform::Error error;
        EXPECT_FALSE(open(packagePath(), &error));
        EXPECT_TRUE(error.is(platform::CocoaErrorDomain, platform::FileReadCorruptFileError));
        EXPECT_TRUE(error.localizedFailureReason().contains("“core”")) << error.localizedFailureReason().toStdString();
        EXPECT_TRUE(error.localizedFailureReason().contains(reason)) << error.localizedFailureReason().toStdString();
    }
}

// An archived athlete in place of preferences is not read as preferences; that part opens empty
// and is the only one reported.
TEST_F(PackageReading, PreferencesOfAnotherClassAreNotRead)
{
    writeFile(file("preferences"),
              platform::KeyedArchiver::archivedData(CodedValue(std::make_shared<TarvikAthlete>()), "preferences"));
    auto opened = open();
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->packageReadReport().emptiedParts, QStringList{"preferences"});
}

// Folders that are no part of the package and cannot be read are passed over.
TEST_F(PackageReading, StrayFoldersThatCannotBeReadAreSkipped)
{
    // Places two stray folders inside the package: one with a subfolder, made unreadable with mode
    // 0, and one whose name is not valid UTF-8.
    QDir().mkpath(file("locked/inner"));
    ASSERT_EQ(::chmod(QFile::encodeName(file("locked")).constData(), 0), 0); // no barrier to root, which reads it
    const QByteArray strange = QFile::encodeName(packagePath()) + "/\xff\xfe-not-utf8";
    ASSERT_EQ(::mkdir(strange.constData(), 0777), 0);
    auto opened = open();
    ::chmod(QFile::encodeName(file("locked")).constData(), 0755);
    ASSERT_TRUE(opened);
    // All four activities open, in order, despite the stray folders.
    EXPECT_EQ(idsOf(*opened), savedIds());
}

} // namespace
} // namespace tarvik::test
