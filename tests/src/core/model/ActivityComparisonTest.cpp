/*
 * Tests how activities are compared: duplicate detection with isSameActivity, date and point-count
 * ordering, single-point and area checks, same-route tolerances, segment lookup, and filling empty
 * fields from another activity. The helpers build activities either from lineTrack points, with an
 * optional import hash, or with no track and only a start date. UndoRecordingDocument connects an
 * Activity to an UndoManager through key-value observers, so the update test can check that one
 * update becomes exactly one undo step. FakeDocument and packageRoundTrip come from the shared
 * test doubles.
 */
#include "ActivityTestDoubles.h"

#include "src/core/model/ActivitySegment.h"

#include "platform/core/FileWrapper.h"
#include "platform/core/UndoManager.h"

#include <QCoreApplication>
#include <functional>
#include <gtest/gtest.h>

namespace {

using ActivityRef = platform::Ref<Activity>;

// An activity made from the given points; a nullopt hash leaves it without an import hash, which
// the "one hash only" case relies on.
ActivityRef withTrack(Track track, std::optional<QString> hash = std::nullopt)
{
    auto activity = Activity::activityWithTrack(std::move(track));
    activity->setImportHash(std::move(hash));
    return activity;
}

// Takes the track by value, so only the returned copy has the changed heart rate at index.
Track withHeartrate(Track track, size_t index, qint64 heartrate)
{
    track[index].setHeartrate(TrackPointNumber(heartrate));
    return track;
}

// An activity with no track at all, only an optional start date.
ActivityRef trackLess(std::optional<platform::Date> date)
{
    auto activity = std::make_shared<Activity>();
    activity->setDate(date);
    return activity;
}

TEST(ActivityComparison, SameRecordingDecidesByHashesThenPointsThenDates)
{
    const Track track = lineTrack(100);
    const Track otherHeartrate = withHeartrate(track, 42, 180);
    const platform::Date day(500000000.0);
    struct Case {
        const char* label;
        std::function<ActivityRef()> mine, theirs;
        // timestampsOnly and ignoreHashes are passed straight to isSameActivity as its second and
        // third arguments.
        bool timestampsOnly, ignoreHashes, expected;
    };
    // The cases show the order of the rules. Equal hashes mean the same activity even when the
    // tracks differ, unless hashes are ignored. Different hashes rule out a match even when the
    // points are identical, and a hash on one side only falls through to the points. Points are
    // then compared in full, so one changed heart rate is a difference, or with timestampsOnly
    // only their count and time stamps. Without points, equal start dates match, two missing dates
    // do not, and points on only one side never match.
    const Case cases[] = {
        {"equal hashes, different tracks", [&] { return withTrack(track, "h"); },
         [&] { return withTrack(lineTrack(3), "h"); }, false, false, true},
        {"equal hashes ignored: tracks decide", [&] { return withTrack(track, "h"); },
         [&] { return withTrack(lineTrack(3), "h"); }, false, true, false},
        {"different hashes, same track", [&] { return withTrack(track, "a"); },
         [&] { return withTrack(track, "b"); }, false, false, false},
        {"one hash only: tracks decide", [&] { return withTrack(track, "a"); }, [&] { return withTrack(track); },
         false, false, true},
        {"one heart rate differs", [&] { return withTrack(track); }, [&] { return withTrack(otherHeartrate); }, false,
         false, false},
        {"one heart rate differs, time stamps only", [&] { return withTrack(track); },
         [&] { return withTrack(otherHeartrate); }, true, false, true},
        {"time stamps differ", [&] { return withTrack(track); }, [&] { return withTrack(lineTrack(100, 1.0)); }, true,
         false, false},
        {"point counts differ", [&] { return withTrack(track); }, [&] { return withTrack(lineTrack(99)); }, true,
         false, false},
        {"no points, same start", [&] { return trackLess(day); }, [&] { return trackLess(day); }, false, false, true},
        {"no points, other start", [&] { return trackLess(day); },
         [&] { return trackLess(day.addingTimeInterval(1)); }, false, false, false},
        {"no points, no date", [&] { return trackLess(std::nullopt); }, [&] { return trackLess(std::nullopt); }, false,
         false, false},
        {"no points against points", [&] { return trackLess(day); },
         [&] {
             // Same start date as the other side, but three points against none still count as
             // different.
             auto activity = withTrack(lineTrack(3));
             activity->setDate(day);
             return activity;
         },
         false, false, false},
    };
    for (const Case& c : cases) {
        // The factories run inside the loop, so each comparison gets fresh activities with no
        // shared state.
        const ActivityRef mine = c.mine();
        const ActivityRef theirs = c.theirs();
        EXPECT_EQ(mine->isSameActivity(*theirs, c.timestampsOnly, c.ignoreHashes), c.expected) << c.label;
    }
}

// Editing point 4 keeps a backup of its raw value. Compared from the edited side, the backup is
// used and the activity still matches a fresh import; compared from the other side, the edit
// counts as a difference.
TEST(ActivityComparison, EditedPointStillMatchesItsReimportedTwin)
{
    const ActivityRef edited = withTrack(lineTrack(10));
    edited->modifyTrackPoint(4, QStringLiteral("coordinate.altitudeRaw"), 999.0);
    ASSERT_TRUE(edited->track()->at(4).backupAvailable());
    const ActivityRef reimported = withTrack(lineTrack(10));
    EXPECT_TRUE(edited->isSameActivity(*reimported, false, true));
    EXPECT_FALSE(reimported->isSameActivity(*edited, false, true)) << "the other side's edit is not undone";
}

TEST(ActivityComparison, UnloadedTrackIsLoadedForTheComparison)
{
    FakeDocument document;
    // The package round trip leaves the activity without a track in memory, so the comparison must
    // load it through the document.
    const ActivityRef stored = packageRoundTrip(withTrack(lineTrack(10)));
    // The loader returns this file content for the stored activity's unique id, namely the track
    // file of an identical 10-point track.
    document.loader.trackFiles.insert(stored->uniqueId(), *Activity::activityWithTrack(lineTrack(10))
                                                                ->makeTrackFileWrapper()
                                                                ->regularFileContents());
    stored->setTarvikData(&document);
    ASSERT_FALSE(stored->track());
    EXPECT_TRUE(stored->isSameActivity(*withTrack(lineTrack(10)), false, true));
    // The first load request from the comparison asks for the "immediately" mode.
    EXPECT_EQ(document.loader.requests.value(0), QStringLiteral("immediately"));

    // A track that cannot be loaded is not taken for a duplicate.
    const ActivityRef damaged = packageRoundTrip(withTrack(lineTrack(10)));
    // The loader holds a file only under stored's id, so this activity's track is not expected to
    // load and the comparison must answer no.
    damaged->setTarvikData(&document);
    EXPECT_FALSE(damaged->isSameActivity(*withTrack(lineTrack(10)), false, true));
}

// Dated activities sort in ascending date order, an undated one sorts after any dated one, two
// undated ones compare as the same, and the reverse comparison flips the order. In
// trackPointCountAndDateCompare, points outweigh dates: earlyWithPoints, dated 0, orders
// descending against late, dated 200, which has no points. When neither side has points, dates
// decide.
TEST(ActivityComparison, Sorting)
{
    const ActivityRef early = trackLess(platform::Date(100));
    const ActivityRef late = trackLess(platform::Date(200));
    const ActivityRef undated = trackLess(std::nullopt);
    EXPECT_EQ(early->dateCompare(*late), platform::OrderedAscending);
    EXPECT_EQ(late->dateCompare(*early), platform::OrderedDescending);
    EXPECT_EQ(undated->dateCompare(*early), platform::OrderedDescending);
    EXPECT_EQ(early->dateCompare(*undated), platform::OrderedAscending);
    EXPECT_EQ(undated->dateCompare(*trackLess(std::nullopt)), platform::OrderedSame);
    EXPECT_EQ(early->dateCompareReverse(*late), platform::OrderedDescending);
    EXPECT_EQ(early->dateCompareReverse(*trackLess(platform::Date(100))), platform::OrderedSame);

    const ActivityRef earlyWithPoints = withTrack(lineTrack(3));
    earlyWithPoints->setDate(platform::Date(0));
    EXPECT_EQ(earlyWithPoints->trackPointCountAndDateCompare(*late), platform::OrderedDescending);
    EXPECT_EQ(late->trackPointCountAndDateCompare(*earlyWithPoints), platform::OrderedAscending);
    EXPECT_EQ(early->trackPointCountAndDateCompare(*late), platform::OrderedAscending);
}

TEST(ActivityComparison, SinglePointAndArea)
{
    // All three points share the first coordinate, which makes a single-point activity. A plain
    // line does not, and neither does an activity with no track.
    Track still = lineTrack(3);
    for (TrackPoint& point : still)
        point.coordinate() = still.front().coordinate();
    EXPECT_TRUE(withTrack(still)->isSinglePointActivity());
    EXPECT_FALSE(withTrack(lineTrack(3))->isSinglePointActivity());
    EXPECT_FALSE(std::make_shared<Activity>()->isSinglePointActivity());

    const ActivityRef here = withTrack(lineTrack(50));
    Track shifted = lineTrack(50);
    // A shift of 0.2 degrees of latitude moves the whole track out of the area of the others.
    for (TrackPoint& point : shifted)
        point.coordinate().setLatitude(point.coordinate().latitude() + 0.2);
    const ActivityRef overlapping = withTrack(lineTrack(50));
    const ActivityRef elsewhere = withTrack(shifted);
    for (const ActivityRef& activity : {here, overlapping, elsewhere})
        activity->recalculateExtentsAndStartEndLocation();
    EXPECT_TRUE(here->isActivityInSameArea(*overlapping));
    EXPECT_FALSE(here->isActivityInSameArea(*elsewhere));
    EXPECT_GT(here->proximityOfLocationComparedToActivity(*overlapping), 0.0);
    EXPECT_EQ(here->proximityOfLocationComparedToActivity(*elsewhere), 0.0);
    // An activity without a track or extents is never close to anything.
    EXPECT_EQ(here->proximityOfLocationComparedToActivity(*std::make_shared<Activity>()), 0.0);
}

TEST(ActivityComparison, SameRoute)
{
    struct Case {
        const char* label;
        std::optional<QString> myLocation, theirLocation;
        double d1, d2, a1, a2, s1, s2;
        bool expected;
    };
    const std::optional<QString> none;
    // From the cases: 10400 against 10000 (4 %) matches and 10600 (6 %) does not. Ascent 110
    // against 100 passes and 120 fails. A zero own ascent and descent skips that check. The
    // locations must match unless one's own location is missing, while a missing location on the
    // other side fails. Two zero distances match; one zero distance does not.
    const Case cases[] = {
        {"within 5 %", "Park", "Park", 10000, 10400, 100, 110, 100, 90, true},
        {"6 % longer", "Park", "Park", 10000, 10600, 100, 100, 100, 100, false},
        {"ascent 20 % off", "Park", "Park", 10000, 10000, 100, 120, 100, 100, false},
        {"no own ascent or descent", "Park", "Park", 10000, 10000, 0, 300, 0, 300, true},
        {"other location", "Park", "Lake", 10000, 10000, 100, 100, 100, 100, false},
        {"no own location", none, "Park", 10000, 10300, 100, 100, 100, 100, true},
        {"other without location", "Park", none, 10000, 10000, 100, 100, 100, 100, false},
        {"both without distance", "Park", "Park", 0, 0, 0, 0, 0, 0, true},
        {"one without distance", "Park", "Park", 0, 10000, 0, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        Activity mine, theirs;
        mine.setLocation(c.myLocation);
        theirs.setLocation(c.theirLocation);
        mine.setDistance(c.d1);
        theirs.setDistance(c.d2);
        mine.setAscent(c.a1);
        theirs.setAscent(c.a2);
        mine.setDescent(c.s1);
        theirs.setDescent(c.s2);
        EXPECT_EQ(mine.isActivityWithSameRoute(theirs), c.expected) << c.label;
    }
}

// With units 0, segmentOfType returns the first segment of that type in list order (400, not
// 1000); otherwise the units must match exactly. A type or units value that is not found gives no
// segment.
TEST(ActivityComparison, SegmentOfType)
{
    Activity activity;
    const auto segment = [](qint32 type, double units) {
        return TarvikActivitySegment::activitySegmentWithOfType(type, units, 1.0, 0, 1, std::nullopt);
    };
    activity.setBestSegments({segment(1, 1000), segment(2, 400), segment(2, 1000)});
    EXPECT_EQ(activity.segmentOfType(2, 0)->units(), 400);
    EXPECT_EQ(activity.segmentOfType(2, 1000)->units(), 1000);
    EXPECT_FALSE(activity.segmentOfType(2, 5000));
    EXPECT_FALSE(activity.segmentOfType(3, 0));
}

// Records each observed property change for undo, as the document data does.
class UndoRecordingDocument {
public:
    // Sets the activity's undo manager and observes four keys with their old values. Each change
    // registers an undo that restores the old value through setValueForKey, so undoing replays the
    // changes in reverse.
    UndoRecordingDocument(Activity& activity, platform::UndoManager& undo) : m_activity(activity), m_undo(undo)
    {
        activity.setUndoManager(&undo);
        for (const QString& key : {QStringLiteral("originalLapData"), QStringLiteral("compressedRRData"),
                                   QStringLiteral("stravaSegmentIds"), QStringLiteral("importFileHashes")})
            m_observations.push_back(activity.observe(key, platform::ObservingOptionOld,
                                                      [this, key](const platform::KeyValueChange& change) {
                                                          record(key, change.oldValue);
                                                      }));
    }

private:
    void record(const QString& key, const QVariant& oldValue)
    {
        m_undo.registerUndo(&m_activity, [this, key, oldValue] { m_activity.setValueForKey(oldValue, key); });
    }
    Activity& m_activity;
    platform::UndoManager& m_undo;
    // Holds what observe returned, one entry per observed key.
    std::vector<platform::KeyValueObservation> m_observations;
};

// The update fills only fields that are empty on the target: lap data, RR data and file hashes are
// copied, while the Strava ids stay {1} because the target already had some. All of these changes
// land in one undo group named "Activity Update", so a single undo clears all three and leaves
// nothing more to undo.
TEST(ActivityComparison, UpdateFillsOnlyMissingValuesInOneUndoStep)
{
    Activity source;
    source.setOriginalLapData({QVariantMap{{QStringLiteral("distance"), 1000.0}}});
    source.setCompressedRRData(QByteArray("rr"));
    source.setStravaSegmentIds(QList<qint64>{7, 8});
    source.setImportFileHashes(QSet<QByteArray>{"file"});

    Activity target;
    target.setStravaSegmentIds(QList<qint64>{1});
    platform::UndoManager undo;
    UndoRecordingDocument document(target, undo);

    EXPECT_TRUE(target.updateActivityUsingDataFromActivity(source));
    EXPECT_EQ(target.originalLapData(), source.originalLapData());
    EXPECT_EQ(target.compressedRRData(), QByteArray("rr"));
    EXPECT_EQ(target.stravaSegmentIds(), (QList<qint64>{1})) << "kept: it had some";
    EXPECT_EQ(target.importFileHashes(), (QSet<QByteArray>{"file"}));
    QCoreApplication::processEvents(); // closes the event's undo group
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("UNDO:Activity Update"));

    undo.undo();
    EXPECT_TRUE(target.originalLapData().isEmpty());
    EXPECT_FALSE(target.compressedRRData());
    EXPECT_FALSE(target.importFileHashes());
    EXPECT_FALSE(undo.canUndo()) << "one step";

    // Nothing to add: no change and nothing registered.
    target.updateActivityUsingDataFromActivity(source);
    QCoreApplication::processEvents();
    // Baseline taken after the update has filled the fields again; the two updates that follow
    // must add nothing. The one from onlyHash shows that an import hash alone does not count as
    // data to take over.
    const qint64 changes = undo.changeCount();
    Activity onlyHash;
    onlyHash.setImportHash(QStringLiteral("h"));
    EXPECT_FALSE(target.updateActivityUsingDataFromActivity(onlyHash));
    EXPECT_FALSE(target.updateActivityUsingDataFromActivity(source));
    QCoreApplication::processEvents();
    EXPECT_EQ(undo.changeCount(), changes);
}

} // namespace
