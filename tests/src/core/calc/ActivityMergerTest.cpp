/*
 * Merges small synthetic activities with TarvikActivityMerger and checks the result. GPS points
 * whose fields grow with their time offset, and points that carry only a heart rate, are wrapped
 * in activities. They pass through the merge helper, which gathers the merged track, the primary
 * activity chosen and the did-merge flag. The tests cover aligning a later-started track by
 * elapsed time, collapsing primary points at one second, dropping points that hold only balance or
 * gears, choosing the primary by list, best or selection order, inputs with fewer than two timed
 * tracks, and the merge flags an item reports.
 */
#include "CalcTestSupport.h"
#include "FormattingTestSupport.h"

#include "src/core/calc/TarvikActivityMerger.h"

using namespace tarvik::test;

namespace {

// Reference time for every track here; offsetOf measures result points in seconds from it.
const platform::Date kStart = utcDate(2026, 3, 12, 9, 0);

// A GPS point `offset` seconds after `start`, with distance and altitude.
TrackPoint gpsPoint(platform::Date start, double offset)
{
    // Fields are derived from the offset so each point stays recognisable after the merge; the
    // point at 4 s, for example, has raw altitude 404, which the first test checks.
    return TrackPoint(start.addingTimeInterval(offset), 0.0, 47.0 + offset * 1e-5, 8.0, 400.0 + offset, offset * 4.0,
                      4.0, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
}

// A point that carries nothing but a heart rate.
TrackPoint heartratePoint(platform::Date start, double offset, qint64 heartrate)
{
    // A default point has no valid coordinate or distance, so the merge can only take its time and
    // heart rate.
    TrackPoint point;
    point.setTimeStamp(start.addingTimeInterval(offset));
    point.setHeartrate(heartrate);
    return point;
}

platform::Ref<Activity> activityWithPoints(Track points)
{
    auto activity = Activity::activityWithTrack(std::move(points));
    return activity;
}

struct MergeResult {
    Track track;
    platform::Ref<Activity> primary;
    bool didMergeData = false;
};

MergeResult merge(const QList<platform::Ref<Activity>>& activities, bool bySelectionOrder = false,
                  bool byBestOrder = false)
{
    MergeResult result;
    TarvikActivityMerger merger(nullptr);
    // The bySelectionOrder and byBestOrder flags pass straight through; primary and didMergeData
    // are written through their addresses.
    result.track = merger.mergeActivityTracks(activities, false, bySelectionOrder, byBestOrder, &result.primary,
                                              &result.didMergeData);
    return result;
}

double offsetOf(const TrackPoint& point)
{
    return point.timeStamp()->timeIntervalSinceDate(kStart);
}

TEST(ActivityMergerTest, ALaterHeartRateTrackFillsTheGpsTrackByElapsedTime)
{
    Track gps;
    for (int second = 0; second <= 20; second += 2)
        gps.push_back(gpsPoint(kStart, second));
    // Index 4 of points every 2 s is the point at 8 s, the only split the result should show.
    gps[4].setIsSplitPoint(true);
    // Started ten minutes later by the clock, with points every second up to 10 s.
    const platform::Date later = kStart.addingTimeInterval(600);
    Track heart;
    for (int second = 0; second <= 10; ++second)
        heart.push_back(heartratePoint(later, second, 100 + second));
    // The split and stop at 3 s on the second track are expected to be gone from the result.
    heart[3].setIsSplitPoint(true);
    heart[3].setIsStop(true);
    auto primary = activityWithPoints(gps);
    auto other = activityWithPoints(heart);
    // Copies taken before merging, so the checks afterwards can show that neither source track
    // changed.
    const Track gpsBefore = *primary->track();
    const Track heartBefore = *other->track();

    const MergeResult result = merge({primary, other});
    EXPECT_EQ(result.primary, primary);
    EXPECT_TRUE(result.didMergeData);
    ASSERT_EQ(result.track.size(), 16u); // 11 primary points and 5 of its own at odd seconds
    for (const TrackPoint& point : result.track) {
        const double offset = offsetOf(point);
        // Primary points sit at even seconds, the heart track's own points at the odd ones 1, 3,
        // 5, 7 and 9.
        const bool fromPrimary = qint64(offset) % 2 == 0;
        SCOPED_TRACE(offset);
        // Heart rate at t seconds is 100 + t up to 10 s, e.g. 107 at 7 s; after that the heart
        // track has ended, so the value is absent and reads as 0.
        EXPECT_EQ(point.heartrate().integerValue(), offset <= 10 ? 100 + qint64(offset) : 0);
        EXPECT_EQ(point.heartrate().isPresent(), offset <= 10);
        EXPECT_EQ(point.coordinate().isValid(), fromPrimary);
        EXPECT_EQ(point.distance().isPresent(), fromPrimary);
        EXPECT_EQ(point.isSplitPoint(), offset == 8.0);
        EXPECT_FALSE(point.isStop());
    }
    // The own point at 3 s has no altitude of its own; the primary's at 4 s keeps it.
    EXPECT_EQ(result.track[3].coordinate().altitudeRaw(), 0.0);
    EXPECT_EQ(result.track[4].coordinate().altitudeRaw(), 404.0);

    // The sources keep their points as they were.
    EXPECT_EQ(primary->track()->size(), gpsBefore.size());
    for (size_t index = 0; index < gpsBefore.size(); ++index)
        EXPECT_EQ((*primary->track())[index].compare(gpsBefore[index]), platform::OrderedSame);
    for (size_t index = 0; index < heartBefore.size(); ++index)
        EXPECT_EQ((*other->track())[index].compare(heartBefore[index]), platform::OrderedSame);
}

TEST(ActivityMergerTest, PrimaryPointsAtOneTimeIndexMergeIntoOne)
{
    // Two primary points share the 1 s slot; the second one carries distance 99 and cadence 80.
    Track gps{gpsPoint(kStart, 0), gpsPoint(kStart, 1), gpsPoint(kStart, 1), gpsPoint(kStart, 2)};
    gps[2].setDistance(99.0);
    gps[2].setCadence(80);
    Track heart{heartratePoint(kStart, 0, 120), heartratePoint(kStart, 1, 121), heartratePoint(kStart, 2, 122)};
    const MergeResult result = merge({activityWithPoints(gps), activityWithPoints(heart)});
    // One point per second: the pair at 1 s became one, with the second point's distance and
    // cadence and the heart track's 121.
    ASSERT_EQ(result.track.size(), 3u);
    EXPECT_EQ(result.track[1].distance().doubleValue(), 99.0);
    EXPECT_EQ(result.track[1].cadence().integerValue(), 80);
    EXPECT_EQ(result.track[1].heartrate().integerValue(), 121);
}

TEST(ActivityMergerTest, PointsWithOnlyBalanceOrGearsAreDropped)
{
    Track gps{gpsPoint(kStart, 0), gpsPoint(kStart, 2)};
    // A primary point with nothing but gear info at 4 s, and below it a second-track point with
    // nothing but balance at 1 s; neither may appear in the result.
    TrackPoint gearsOnly;
    gearsOnly.setTimeStamp(kStart.addingTimeInterval(4));
    gearsOnly.setGearInfoFrontNumber(1, 50, 3, 17);
    gps.push_back(gearsOnly);
    Track pedals{heartratePoint(kStart, 0, 130)};
    // Balance on a point that also has a heart rate survives and is merged into the 0 s point.
    pedals[0].setLeftRightBalance(51);
    TrackPoint balanceOnly;
    balanceOnly.setTimeStamp(kStart.addingTimeInterval(1));
    balanceOnly.setLeftRightBalance(49);
    pedals.push_back(balanceOnly);
    const MergeResult result = merge({activityWithPoints(gps), activityWithPoints(pedals)});
    ASSERT_EQ(result.track.size(), 2u);
    EXPECT_EQ(offsetOf(result.track[1]), 2.0);
    EXPECT_EQ(result.track[0].leftRightBalance().integerValue(), 51);
    EXPECT_EQ(result.track[0].heartrate().integerValue(), 130);
}

TEST(ActivityMergerTest, ThePrimaryFollowsTheOrderAsked)
{
    Track plain{gpsPoint(kStart, 0), gpsPoint(kStart, 1)};
    Track laps = plain;
    laps[1].setIsSplitPoint(true);
    laps[0].setHeartrate(140);
    auto first = activityWithPoints(plain);
    auto withLaps = activityWithPoints(laps);
    EXPECT_EQ(merge({first, withLaps}).primary, first);
    // With byBestOrder the track with a split point and a heart rate wins; between two equal plain
    // tracks the first one stays primary.
    EXPECT_EQ(merge({first, withLaps}, false, true).primary, withLaps);
    auto alsoPlain = activityWithPoints(plain);
    EXPECT_EQ(merge({first, alsoPlain}, false, true).primary, first);

    // The user's selection order.
    first->setSelectionOrderIndex(2);
    withLaps->setSelectionOrderIndex(1);
    EXPECT_EQ(merge({first, withLaps}, true).primary, withLaps);
}

TEST(ActivityMergerTest, FewerThanTwoTimedTracksGiveNothing)
{
    Track untimed{TrackPoint()};
    untimed[0].setHeartrate(120);
    auto one = activityWithPoints({gpsPoint(kStart, 0), gpsPoint(kStart, 1)});
    // Five inputs: no activity, one activity, one plus a default-made activity, one plus a track
    // whose only point has no time, and one plus a null entry. Each must yield an empty track, no
    // primary and no merged data.
    const QList<QList<platform::Ref<Activity>>> cases{
        {}, {one}, {one, std::make_shared<Activity>()}, {one, activityWithPoints(untimed)}, {one, nullptr}};
    for (const QList<platform::Ref<Activity>>& activities : cases) {
        const MergeResult result = merge(activities);
        EXPECT_TRUE(result.track.empty());
        EXPECT_EQ(result.primary, nullptr);
        EXPECT_FALSE(result.didMergeData);
    }
}

TEST(ActivityMergerTest, MergeInfoMarksWhatATrackLacks)
{
    Track laps{gpsPoint(kStart, 0), heartratePoint(kStart, 1, 150)};
    laps[1].setIsSplitPoint(true);
    TarvikActivityMergerItem item(activityWithPoints(laps));
    TarvikActivityMergeInfo info;
    // The laps track already has position, altitude, distance, speed, heart rate and a split, so
    // those flags stay false; every kind it lacks, stops included, is marked for merging.
    TarvikActivityMerger::determineDataToMergeWithItem(item, &info);
    EXPECT_FALSE(info.mergeCoordinate || info.mergeAltitude || info.mergeDistance || info.mergeSpeed
                 || info.mergeHeartrate || info.mergeSplits);
    EXPECT_TRUE(info.mergeTemperature && info.mergeCadence && info.mergePower && info.mergeVerticalOscillation
                && info.mergeStanceTime && info.mergeLeftRightBalance && info.mergeGearInfo && info.mergeStops);
    // The item's description shows its read position out of the track's two points.
    EXPECT_EQ(item.description().count(QStringLiteral("Index: 0/2")), 1);

    TarvikActivityMergerItem empty(std::make_shared<Activity>());
    // The same info object is reused, so this call must itself set the flags for a default-made
    // activity, and such an item has no point to hand out.
    TarvikActivityMerger::determineDataToMergeWithItem(empty, &info);
    EXPECT_TRUE(info.mergeCoordinate && info.mergeSplits && info.mergeStops);
    EXPECT_EQ(empty.consumeTrackPoint(), nullptr);
}

} // namespace
