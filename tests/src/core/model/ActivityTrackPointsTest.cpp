// Building, searching, flagging, splitting into laps and merging tracks.
#include "ActivityTestDoubles.h"

#include "src/core/model/TrackPointMarker.h"

#include "platform/core/FileWrapper.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

// Base timestamp for the points built here; tests add small offsets so each point gets its own
// moment, and equal offsets deliberately hit the same moment.
constexpr double kStart = 700000000.0;

// Adds one point through the full timestamp overload, filling only the time, latitude, optional
// heart rate and split flag. A latitude of 0.0 also zeroes the value passed after it, which leaves
// the point without a valid coordinate (see StartLocationComesFromTheFirstValidCoordinate). It
// returns what the activity returns, which is true only when a new point was appended.
bool addPoint(Activity& activity, double time, double latitude, TrackPointNumber heartrate = {}, bool split = false)
{
    return activity.addTrackPointWithTimestamp(platform::Date(time), 0.0, latitude, latitude == 0.0 ? 0.0 : 8.0, 400.0,
                                               {}, {}, {}, heartrate, {}, {}, split, false);
}

TEST(ActivityTrackPoints, RepeatedPointsAreMergedNotAdded)
{
    Activity activity;
    // The first point is appended (true) and also sets the activity's date.
    EXPECT_TRUE(addPoint(activity, kStart, 47.0));
    EXPECT_EQ(activity.date(), platform::Date(kStart)); // the first point sets the start
    // A second point at the same moment is merged into the last one rather than appended, so the
    // call returns false and the count stays at one.
    EXPECT_FALSE(addPoint(activity, kStart, 47.0));
    EXPECT_EQ(activity.numberOfTrackPoints(), 1);
    EXPECT_FALSE(activity.lastTrackPoint()->isSplitPoint());
    // A merged repeat still carries its split flag onto the existing point, as the next check
    // shows.
    EXPECT_FALSE(addPoint(activity, kStart, 47.0, {}, true));
    EXPECT_TRUE(activity.lastTrackPoint()->isSplitPoint());

    // The same moment with a heart rate fills in the last point.
    EXPECT_FALSE(addPoint(activity, kStart, 47.0, qint64(140)));
    EXPECT_EQ(activity.lastTrackPoint()->heartrate().integerValue(), 140);
    // A later moment appends again, while the date stays at the first point's time.
    EXPECT_TRUE(addPoint(activity, kStart + 1, 47.001));
    EXPECT_EQ(activity.numberOfTrackPoints(), 2);
    EXPECT_EQ(activity.date(), platform::Date(kStart));
}

TEST(ActivityTrackPoints, FirstPointWithoutTimeClearsTheDate)
{
    Activity activity;
    // With std::nullopt as the time of the very first point, the activity ends up with no date at
    // all.
    activity.addTrackPointWithTimestamp(std::nullopt, 0.0, 47.0, 8.0, 0.0, {}, {}, {}, {}, {}, {}, false, false);
    EXPECT_FALSE(activity.date());
}

TEST(ActivityTrackPoints, GPSTimeStampsAndOffsets)
{
    Activity activity;
    // The reference lies 30 s after the GPS time string, so the stored offset is reference minus
    // GPS time: 10:00:30 − 10:00:00 = 30.
    const platform::Date reference = platform::Date::fromDateTime(QDateTime(QDate(2020, 5, 1), QTime(10, 0, 30), Qt::UTC));
    // No altitude is passed (std::nullopt), and the point reads back an altitude of 0.0.
    activity.addTrackPointWithGPSData(QStringLiteral("2020-05-01T10:00:00Z"), reference, 47.0, 8.0, std::nullopt,
                                      {}, {}, {}, {}, {}, {}, false, false);
    ASSERT_EQ(activity.numberOfTrackPoints(), 1);
    EXPECT_EQ(activity.lastTrackPoint()->timeStampOffset(), 30.0);
    EXPECT_EQ(activity.lastTrackPoint()->coordinate().altitude(), 0.0);
}

TEST(ActivityTrackPoints, StartLocationComesFromTheFirstValidCoordinate)
{
    Activity activity;
    // Three points at latitude 0.0 give indices 0–2 no valid coordinate, so no start location
    // exists yet.
    for (int i = 0; i < 3; ++i)
        addPoint(activity, kStart + i, 0.0);
    EXPECT_FALSE(activity.startLocation());
    // Index 3 is the first valid coordinate and becomes the start; index 4, the latest, becomes
    // the end.
    addPoint(activity, kStart + 3, 47.5);
    addPoint(activity, kStart + 4, 47.6);
    ASSERT_TRUE(activity.startLocation());
    EXPECT_EQ(activity.startLocation()->latitude(), 47.5);
    EXPECT_EQ(activity.endLocation()->latitude(), 47.6);
    // Searching forward from 0 with step 1 skips the three invalid points and lands on 3.
    // Searching backward from 2 finds only invalid points, runs off the front and returns -1.
    EXPECT_EQ(activity.trackPointIndexWithValidCoordinateBeginningAtIndex(0, 1), 3);
    EXPECT_EQ(activity.trackPointIndexWithValidCoordinateBeginningAtIndex(2, -1), -1);

    // Recomputing from scratch keeps the same start, so the values built up point by point agree
    // with a full recalculation.
    activity.recalculateExtentsAndStartEndLocation();
    EXPECT_EQ(activity.startLocation()->latitude(), 47.5);
    EXPECT_TRUE(activity.hasStartEndLocation());
}

TEST(ActivityTrackPoints, TrackLessActivitiesTakeOneLocationForBothEnds)
{
    Activity activity;
    activity.updateTrackFlags();
    const GeoCoordinate place = GeoCoordinate::geoCoordinateWithLatitude(46.0, 7.0, 0.0);
    // With no points and no ends set yet, the place fills both ends, so the end reads 46.0.
    activity.updateStartEndLocationForTrackLessActivity(place);
    EXPECT_EQ(activity.endLocation()->latitude(), 46.0);
    // Giving the end its own value makes start and end differ, so the second call keeps 45.0
    // instead of writing the place again.
    activity.setEndLocation(GeoCoordinate::geoCoordinateWithLatitude(45.0, 7.0, 0.0));
    activity.updateStartEndLocationForTrackLessActivity(place);
    EXPECT_EQ(activity.endLocation()->latitude(), 45.0); // start and end differ: left alone
}

TEST(ActivityTrackPoints, FlagsNeedTwoQualifyingPoints)
{
    Activity activity;
    // Only the first point carries a heart rate. One qualifying point does not set the heart-rate
    // flag, while two points with coordinates do set the coordinates flag.
    addPoint(activity, kStart, 47.0, qint64(140));
    addPoint(activity, kStart + 1, 47.1);
    activity.updateTrackFlags();
    EXPECT_TRUE(activity.hasTrackFlags());
    EXPECT_TRUE(activity.hasTrackDataCoordinatesInformation());
    EXPECT_FALSE(activity.hasHeartrateTrackInformation());
    // A second point with a heart rate makes two, and the flag is now set.
    addPoint(activity, kStart + 2, 47.2, qint64(141));
    activity.updateTrackFlags();
    EXPECT_TRUE(activity.hasHeartrateTrackInformation());
    // Both bits are set at this point, so the combined mask check passes.
    EXPECT_TRUE(activity.hasTrackFlag(TrackFlagHeartrate | TrackFlagCoordinates));

    Activity empty;
    // An activity with no points still ends with a flag word of exactly 1 after updating; the test
    // pins that value.
    empty.updateTrackFlags();
    EXPECT_EQ(empty.trackFlags(), 1u);
}

TEST(ActivityTrackPoints, SplitPointsDivideTheTrackIntoLaps)
{
    // The lap duration checked below is filled in by the calculations this object keeps in place
    // for the test's scope.
    ScopedCalculations calculations;
    const auto activity = Activity::activityWithTrack(lineTrack(10));
    // Split points at 0, 4 and 9 bound two laps, 0–4 and 4–9. Index 4 ends the first lap and also
    // starts the second.
    for (qint64 index : {0, 4, 9})
        activity->trackPointWithIndex(index)->setIsSplitPoint(true);
    activity->prepareLapsWithAthlete(nullptr);
    ASSERT_EQ(activity->laps().size(), 2);
    EXPECT_EQ(activity->laps()[0]->trackStartIndex(), 0);
    EXPECT_EQ(activity->laps()[0]->trackEndIndex(), 4);
    EXPECT_EQ(activity->laps()[1]->trackStartIndex(), 4);
    EXPECT_EQ(activity->laps()[1]->trackEndIndex(), 9);
    EXPECT_EQ(activity->laps()[1]->lapNumber(), 2);
    // lineTrack points are one second apart (ten points end at +9 s in the merge test), so indices
    // 4 to 9 give 5.0.
    EXPECT_EQ(activity->laps()[1]->duration(), 5.0); // computed by the calculations
    // Index 7 falls inside lap 2, whose start is 4. Index 10 lies past the last point and gives
    // -1.
    EXPECT_EQ(activity->trackPointStartIndexForLapEndingAtIndex(7), 4);
    EXPECT_EQ(activity->trackPointStartIndexForLapEndingAtIndex(10), -1);

    // After the track is replaced with a single point, the laps rebuilt from it are empty.
    activity->setTrack(std::make_shared<Track>(lineTrack(1)));
    EXPECT_TRUE(activity->lapsWithAthlete(nullptr).isEmpty());
}

TEST(ActivityTrackPoints, ImportedLapRecordsMakeTrackLessLaps)
{
    Activity activity;
    // With no track, each imported lap record becomes a lap with track start index -1, numbered
    // from 1 in record order.
    activity.setOriginalLapData({QVariantMap{{"distance", 1000.0}}, QVariantMap{{"distance", 900.0}}});
    activity.prepareLapsWithAthlete(nullptr);
    ASSERT_EQ(activity.laps().size(), 2);
    EXPECT_EQ(activity.laps()[1]->trackStartIndex(), -1);
    EXPECT_EQ(activity.laps()[1]->lapNumber(), 2);

    Activity other;
    other.setOriginalLapData({QVariantMap{{"distance", 500.0}}});
    // Merging appends the other activity's records: 2 + 1 = 3.
    activity.mergeOriginalLapDataFromActivity(other);
    EXPECT_EQ(activity.originalLapData().size(), 3);
}

TEST(ActivityTrackPoints, MovingSearchStepsOverStops)
{
    const auto activity = Activity::activityWithTrack(lineTrack(6));
    // Points 3–5 are stops. A backward search from 5 for a moving point with a valid coordinate
    // passes over them to index 2.
    for (qint64 index : {3, 4, 5})
        activity->trackPointWithIndex(index)->setIsStop(true);
    EXPECT_EQ(activity->movingTrackPointWithValidCoordinateBeginningAtIndex(5, -1), activity->trackPointWithIndex(2));
    // Once every point is a stop, the backward search finds nothing. A start index of -1 also
    // gives nothing, whatever the direction.
    for (qint64 index : {0, 1, 2})
        activity->trackPointWithIndex(index)->setIsStop(true);
    EXPECT_FALSE(activity->movingTrackPointWithValidCoordinateBeginningAtIndex(5, -1));
    EXPECT_FALSE(activity->movingTrackPointWithValidCoordinateBeginningAtIndex(-1, 1));
}

TEST(ActivityTrackPoints, MergingShiftsOverlappingCopies)
{
    const auto activity = Activity::activityWithTrack(lineTrack(10, kStart));
    // The other starts 30 s before this one ends (its last point is at +9 s).
    const auto other = Activity::activityWithTrack(lineTrack(5, kStart + 9 - 30));
    // The other five points start at kStart − 21, before this track ends at kStart + 9, so the
    // merged copies are shifted by 31 s to start at kStart + 10, one second after the last point;
    // 10 + 5 = 15 points.
    activity->mergeTrackpointsFromActivity(*other, true);
    ASSERT_EQ(activity->numberOfTrackPoints(), 15);
    const TrackPoint* joined = activity->trackPointWithIndex(10);
    EXPECT_EQ(joined->timeStamp(), platform::Date(kStart + 9 - 30 + 31));
    // The joining point is both a forced stop and a split point, so the merged part starts its own
    // lap.
    EXPECT_TRUE(joined->isForcedStop());
    EXPECT_TRUE(joined->isSplitPoint());
    // The source activity keeps its own times and flags, so the shift and the flags apply only to
    // the merged copies.
    EXPECT_EQ(other->trackPointWithIndex(0)->timeStamp(), platform::Date(kStart + 9 - 30));
    EXPECT_FALSE(other->trackPointWithIndex(0)->isSplitPoint());
}

// A stored activity of ten points as the package reader gives it, its track file with the document.
struct StoredActivity {
    // original is built in memory. activity is its copy after a package round trip, which leaves
    // the track unloaded and held only as a file to load.
    platform::Ref<Activity> original = Activity::activityWithTrack(lineTrack(10));
    FakeDocument document;
    // Members are built in declaration order, so original already exists when this initializer
    // passes it to packageRoundTrip.
    platform::Ref<Activity> activity = packageRoundTrip(original);

    StoredActivity()
    {
        // Stores the original's track file in the fake loader under the original's unique id,
        // which the round-tripped copy uses when it asks for its track.
        document.loader.trackFiles.insert(original->uniqueId(),
                                          *original->makeTrackFileWrapper()->regularFileContents());
        // The document is attached only after its loader holds the file.
        activity->setTarvikData(&document);
    }
    TrackRef savedTrack() const
    {
        // Gives null when the activity would write no track file, otherwise the track parsed back
        // from the bytes it would save.
        const auto wrapper = activity->makeTrackFileWrapper();
        return wrapper ? Activity::trackFromTrackFileContents(*wrapper->regularFileContents(), {}) : nullptr;
    }
};

TEST(ActivityTrackPoints, MergingIntoAStoredTrackLoadsItFirst)
{
    StoredActivity stored;
    // Merging into the unloaded stored track loads its 10 saved points first, so the result has 14
    // points rather than 4.
    stored.activity->mergeTrackpointsFromActivity(*Activity::activityWithTrack(lineTrack(4, kStart + 100)), true);
    EXPECT_EQ(stored.activity->numberOfTrackPoints(), 14);
    const TrackRef saved = stored.savedTrack();
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->size(), 14u);
    // The first ten saved points equal the original, and the first merged point (index 10) starts
    // a new lap.
    EXPECT_TRUE(sameTrack(Track(saved->begin(), saved->begin() + 10), *stored.original->track()));
    EXPECT_TRUE((*saved)[10].isSplitPoint());
}

TEST(ActivityTrackPoints, AppendingToAStoredTrackLoadsItFirst)
{
    StoredActivity stored;
    // Appending also loads first: 10 + 1 = 11 saved points, and the date stays the original's.
    EXPECT_TRUE(addPoint(*stored.activity, kStart + 100, 47.5));
    const TrackRef saved = stored.savedTrack();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->size(), 11u);
    EXPECT_EQ(stored.activity->date(), stored.original->date());
}

TEST(ActivityTrackPoints, AStoredTrackThatCannotLoadRefusesNewPoints)
{
    StoredActivity stored;
    stored.activity->setTarvikData(nullptr); // nothing can load the track
    const auto date = stored.activity->date();
    tarvik::test::LogCapture log;
    // Neither the merge nor the append can load the track. Each one writes a single log line,
    // which makes the two lines checked below.
    stored.activity->mergeTrackpointsFromActivity(*Activity::activityWithTrack(lineTrack(4, kStart + 100)), true);
    EXPECT_FALSE(addPoint(*stored.activity, kStart + 200, 47.5));
    EXPECT_EQ(log.lines.size(), 2);
    // The failed calls leave no partial track in memory. The count of 10 and the date still come
    // from the stored state, and the track stays loadable later.
    EXPECT_FALSE(stored.activity->track());
    EXPECT_EQ(stored.activity->numberOfTrackPoints(), 10);
    EXPECT_EQ(stored.activity->date(), date);
    EXPECT_TRUE(stored.activity->hasTrackAvailableForLoading());
    EXPECT_FALSE(stored.activity->makeTrackFileWrapper()); // the stored file is not written over
}

// An importer holds the track between points; a track replaced meanwhile (given up and loaded
// again, or set anew) must get the next points, never the array the hold still keeps alive, and
// a hold taken on one activity must not carry its track to another.
TEST(ActivityTrackPoints, AHeldTrackFollowsReplacementsAndActivities)
{
    // Adds through the hold overload. The latitude grows with the time, so no two points are
    // merged as repeats.
    const auto add = [](Activity& activity, Activity::TrackHold& hold, double time) {
        return activity.addTrackPointWithTimestamp(hold, platform::Date(time), 0.0, 47.0 + time * 1e-6, 8.0, 400.0,
                                                   {}, {}, {}, {}, {}, {}, false, false);
    };
    Activity activity;
    Activity::TrackHold hold;
    EXPECT_TRUE(add(activity, hold, kStart));
    EXPECT_TRUE(add(activity, hold, kStart + 1));
    const TrackRef first = activity.track();
    // Replaces the track with a copy while the hold still references the old array; the next point
    // has to land in the new one.
    activity.setTrack(std::make_shared<Track>(*first));
    EXPECT_TRUE(add(activity, hold, kStart + 2));
    EXPECT_EQ(activity.countOfTrack(), 3);
    // The old array keeps its two points, so the hold did not write into the replaced track.
    EXPECT_EQ(first->size(), 2u);

    Activity other(nullptr);
    // Reusing the same hold on another activity adds to that activity's own track, starting it
    // with one point and setting its date; the first activity keeps its three points.
    EXPECT_TRUE(add(other, hold, kStart + 10));
    EXPECT_EQ(other.countOfTrack(), 1);
    EXPECT_EQ(activity.countOfTrack(), 3);
    EXPECT_EQ(other.date(), platform::Date(kStart + 10));

    StoredActivity stored;
    Activity::TrackHold storedHold;
    // With a stored activity, the hold's first add loads the 10 saved points, so two adds give 12.
    EXPECT_TRUE(add(*stored.activity, storedHold, kStart + 100));
    EXPECT_TRUE(add(*stored.activity, storedHold, kStart + 101));
    ASSERT_TRUE(stored.savedTrack());
    EXPECT_EQ(stored.savedTrack()->size(), 12u);
}

// An importer that knows how many points come gets them in one block: the track does not move
// while it fills, and the room is made only once.
TEST(ActivityTrackPoints, ExpectedPointsAreAddedInPlace)
{
    Activity activity;
    Activity::TrackHold hold;
    // Asks for room for 500 points on the first add; once used, the hold's count drops to 0, as
    // checked below.
    hold.expectedPoints = 500;
    const auto add = [&](double time) {
        return activity.addTrackPointWithTimestamp(hold, platform::Date(time), 0.0, 47.0, 8.0, 400.0, {}, {}, {},
                                                   qint64(120), {}, {}, false, false);
    };
    EXPECT_TRUE(add(kStart));
    // The same moment again is merged, not appended.
    EXPECT_FALSE(add(kStart));
    ASSERT_EQ(activity.countOfTrack(), 1);
    const TrackPoint* first = activity.trackPointWithIndex(0);
    EXPECT_EQ(hold.expectedPoints, 0);
    // A capacity of at least 500 lets the next 499 adds append without moving the array, so the
    // pointer to point 0 stays valid.
    EXPECT_GE(activity.track()->capacity(), 500u);
    for (int second = 1; second < 500; ++second)
        EXPECT_TRUE(add(kStart + second));
    EXPECT_EQ(activity.countOfTrack(), 500);
    EXPECT_EQ(activity.trackPointWithIndex(0), first);
    EXPECT_EQ(activity.trackPointWithIndex(499)->timeStamp(), platform::Date(kStart + 499));
}

TEST(ActivityTrackPoints, OneMarkerPerTrackIndex)
{
    Activity activity;
    int insertions = 0;
    // Counts insertion changes on the markers key, to show that a refused duplicate posts no
    // change.
    const auto observation = activity.observe(QStringLiteral("markers"), 0, [&](const platform::KeyValueChange& change) {
        if (change.kind == platform::ChangeKind::Insertion)
            ++insertions;
    });
    EXPECT_TRUE(activity.addTrackMarkerAtTrackIndex(5));
    // A second marker at the same track index is refused.
    EXPECT_FALSE(activity.addTrackMarkerAtTrackIndex(5));
    EXPECT_EQ(activity.markers().size(), 1);
    EXPECT_EQ(insertions, 1);
    // findTrackMarkerWithTrackIndex gives the marker's position in the list, 0 here.
    EXPECT_EQ(activity.findTrackMarkerWithTrackIndex(5), 0);
    activity.removeTrackMarkerWithTrackIndex(5);
    // A second removal, with no marker left at index 5, still leaves an empty list.
    activity.removeTrackMarkerWithTrackIndex(5);
    EXPECT_TRUE(activity.markers().isEmpty());
}

} // namespace
