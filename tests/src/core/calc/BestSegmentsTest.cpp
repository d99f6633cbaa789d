/*
 * Tests the best-segment calculations. They cover the sliding window over crunched points, and
 * full segment runs on synthetic tracks with constant speed, heart rate or power. They also check
 * adding and removing power segments, the longest flat stretch, the distance between two track
 * indices, and which segment types have chart points. SyntheticTrack(n) appears to sample every n
 * seconds and straight(s, v) to run for s seconds at v m/s: 1800 s at 5 s per point puts minute 10
 * at point 120. The fixture uses metric units for every test.
 */
#include "CalcTestSupport.h"

#include "src/core/calc/BestSegments.h"
#include "src/core/model/ActivitySegment.h"

#include "platform/core/Exception.h"
#include "platform/core/Localization.h"

#include <set>

using namespace tarvik::test;

namespace {

class BestSegmentsTest : public ::testing::Test {
protected:
    // Collects each segment as a (type, width) pair; pairs that repeat collapse in the set.
    static std::set<std::pair<int, double>> typesAndWidths(const Activity& activity)
    {
        std::set<std::pair<int, double>> found;
        for (const auto& segment : activity.bestSegments())
            found.insert({segment->type(), segment->units()});
        return found;
    }
    // Returns 0 when the activity has no segment of the type.
    static double largestWidthOfType(const Activity& activity, int type)
    {
        double largest = 0.0;
        for (const auto& segment : activity.bestSegments())
            if (segment->type() == type)
                largest = std::max(largest, segment->units());
        return largest;
    }

    ScopedUnitOptions units{kMetricUnits};
    const AthleteProfile profile{0, 35.0, 75.0, {}, 190, 50};
};

TEST_F(BestSegmentsTest, SlidingWindow)
{
    // Each point is {seconds, metres, start index, end index}; in the first window, 300 m + 300 m
    // over 60 s + 60 s gives 5 m/s.
    const CrunchedValues points = {{60, 300, 0, 3}, {60, 300, 3, 6}, {90, 300, 6, 9}};
    qint64 start = -1, end = -1;
    EXPECT_DOUBLE_EQ(biggestAverageOrTotalValueWithPoints(points, 500, false, false, true, &start, &end), 5.0)
        << "600 m in 120 s: the window that overshoots is valued over its actual length";
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 6);
    // The largest total of seconds over at least 500 m is 60 + 90 = 150, on the last two points
    // (indices 3 to 9).
    EXPECT_DOUBLE_EQ(biggestAverageOrTotalValueWithPoints(points, 500, false, true, false, &start, &end), 150.0);
    EXPECT_EQ(start, 3);
    EXPECT_EQ(end, 9);
    // 75 is (60 + 90) / 2, the last two points again.
    EXPECT_DOUBLE_EQ(biggestAverageOrTotalValueWithPoints(points, 600, true, false, false, &start, &end), 75.0);

    start = end = -1;
    // The points hold 900 m in all, so a width of 901 is never reached: the result is 0 and start
    // keeps its old value.
    EXPECT_EQ(biggestAverageOrTotalValueWithPoints(points, 901, false, false, false, &start, &end), 0.0);
    EXPECT_EQ(start, -1) << "no window reached the width";
    EXPECT_EQ(biggestAverageOrTotalValueWithPoints({}, 100, false, false, false, &start, &end), 0.0);
    const CrunchedValues damaged = {{kNaN, 300, 0, 3}, {60, 300, 3, 6}, {60, kNaN, 6, 9}, {60, 300, 9, 12}};
    // Over the last three points the seconds are 60 + 60 + 60 = 180. Their metres are 300 + 0
    // (NaN) + 300 = 600, which meets the width.
    EXPECT_DOUBLE_EQ(biggestAverageOrTotalValueWithPoints(damaged, 600, false, true, false, &start, &end), 180.0)
        << "a NaN value adds nothing, a NaN length no length";
}

TEST_F(BestSegmentsTest, FastestSegmentsOfA49KilometreRun)
{
    // 980 s at 5 m/s covers 4900 m.
    const auto activity = activityWithTrack(SyntheticTrack(2.0).straight(980, 5.0).heartrate(constant(150)).build());
    const auto athlete = athleteOn(*activity->date(), profile);
    calculateSegmentsWithAthlete(*activity, athlete.get());
    EXPECT_EQ(largestWidthOfType(*activity, TarvikActivitySegementTypeFastestMetric), 1000.0);
    // 4828.032 m is 3 miles, the largest imperial width found within 4900 m.
    EXPECT_EQ(largestWidthOfType(*activity, TarvikActivitySegementTypeFastestImperial), 4828.032);
    const auto found = typesAndWidths(*activity);
    // A 900 s window fits in the 980 s track; an 1800 s window does not.
    EXPECT_TRUE(found.count({TarvikActivitySegementTypeFastestDuration, 900.0}));
    EXPECT_FALSE(found.count({TarvikActivitySegementTypeFastestDuration, 1800.0}));
    for (const auto& segment : activity->bestSegments()) {
        // At constant speed, every speed-type segment found has a value of 5 m/s.
        if (segment->type() <= TarvikActivitySegementTypeFastestDuration)
            EXPECT_NEAR(segment->value(), 5.0, 1e-3) << segment->type() << " " << segment->units();
        EXPECT_LE(segment->trackStartIndex(), segment->trackEndIndex());
    }
    const auto named = activity->segmentOfType(TarvikActivitySegementTypeFastestImperial, 200.0);
    ASSERT_TRUE(named);
    // The 200 m segment of the imperial type carries the localized name, while its metric twin has
    // no name.
    EXPECT_EQ(named->name().value_or(QString()), platform::localized(QStringLiteral("METR-SEGMENT:200m")));
    EXPECT_FALSE(activity->segmentOfType(TarvikActivitySegementTypeFastestMetric, 200.0)->name());
}

TEST_F(BestSegmentsTest, HeartRateWithoutPowerGivesATrimpSegmentOnly)
{
    // 3700 s is just over the 3600 s window of the Trimp segment, and the track has heart rate but
    // no power.
    const auto activity = activityWithTrack(SyntheticTrack(5.0).straight(3700, 3.0).heartrate(constant(150)).build());
    const auto athlete = athleteOn(*activity->date(), profile);
    calculateSegmentsWithAthlete(*activity, athlete.get());
    const auto trimp = activity->segmentOfType(TarvikActivitySegementTypeTrimp, 3600.0);
    ASSERT_TRUE(trimp);
    EXPECT_GT(trimp->value(), 0.0);
    for (const auto& segment : activity->bestSegments())
        EXPECT_TRUE(segment->type() < TarvikActivitySegementTypePowerMetric
                    || segment->type() > TarvikActivitySegementTypePowerDuration);

    TarvikActivitySegments power;
    calculatePowerSegments(*activity, power, athlete.get());
    EXPECT_TRUE(power.isEmpty());
}

TEST_F(BestSegmentsTest, PowerSegmentsSwitch)
{
    // 1300 s at 8 m/s is 10400 m, long enough for the 5-mile (8046.72 m) power segment.
    const auto activity = activityWithTrack(SyntheticTrack(2.0).straight(1300, 8.0).power(constant(250)).build());
    const QList<platform::Ref<TarvikActivitySegment>> old = {
        TarvikActivitySegment::activitySegmentWithOfType(0, 1000.0, 8.0, 0, 62, std::nullopt)};
    activity->setBestSegments(old);
    // Removing with no power segments present leaves the list unchanged.
    removePowerSegments(*activity);
    EXPECT_EQ(activity->bestSegments(), old) << "no power segments: nothing changes";

    addPowerSegments(*activity);
    const auto power = activity->segmentOfType(TarvikActivitySegementTypePowerDuration, 1200.0);
    ASSERT_TRUE(power);
    EXPECT_DOUBLE_EQ(power->value(), 250.0);
    EXPECT_TRUE(activity->segmentOfType(TarvikActivitySegementTypePowerImperial, 8046.72));
    // The power segments are added after the old list, and removing them gives back exactly the
    // old list.
    EXPECT_EQ(activity->bestSegments().first(), old.first());
    removePowerSegments(*activity);
    EXPECT_EQ(activity->bestSegments(), old);
}

TEST_F(BestSegmentsTest, LongestFlatStretchStartsAfterTenMinutes)
{
    const auto flat = [](double seconds) {
        return activityWithTrack(SyntheticTrack(5.0).straight(seconds, 4.0).altitude(constant(300)).build());
    };
    const auto tenMinutes = flat(600);
    TarvikActivitySegments segments;
    addLongestFlatAverageSpeed(*tenMinutes, segments);
    // 600 s is ten one-minute splits, which leaves none after the first ten.
    EXPECT_TRUE(segments.isEmpty()) << "ten splits: none after the first ten";

    const auto thirtyMinutes = flat(1800);
    qint64 start = 0, end = 0;
    double distance = 0.0;
    // Minutes 10 to 30 at 4 m/s: 1200 s is 4800 m, from point 120 to point 360 (1800 s / 5).
    EXPECT_NEAR(longestFlatAverageSpeedWithStartIndex(*thirtyMinutes, &start, &end, &distance), 4.0, 1e-6);
    EXPECT_EQ(start, 120) << "minute 10 starts at point 120";
    EXPECT_EQ(end, 360);
    EXPECT_NEAR(distance, 4.0 * 1200.0, 1e-3);
}

TEST_F(BestSegmentsTest, DistanceFromTrackIndexLeavesOutStepsFromAStop)
{
    const auto activity = activityWithTrack(SyntheticTrack().straight(15, 5.0).build());
    Track& track = *activity->track();
    // Clearing a point's position makes the distance run across it, so the total stays at 15 × 5
    // m.
    track[10].coordinate() = GeoCoordinate();
    EXPECT_NEAR(distanceFromTrackIndex(*activity, 0, 15), 75.0, 1e-3) << "over the point without a position";
    track[3].setIsStop(true);
    // Marking point 3 as a stop leaves out one 5 m step, giving 70 m.
    EXPECT_NEAR(distanceFromTrackIndex(*activity, 0, 15), 70.0, 1e-3);
    const TrackStepDistances steps(track);
    // Distances precomputed per step must give the same result as the calculation without them.
    EXPECT_NEAR(distanceFromTrackIndex(*activity, 0, 15, &steps), 70.0, 1e-3);
    EXPECT_EQ(distanceFromTrackIndex(*activity, 10, 10), 0.0);
    // Point 10 has no position, so nothing is measured up to point 11.
    EXPECT_EQ(distanceFromTrackIndex(*activity, 10, 11), 0.0) << "no positioned point before the end";
}

TEST_F(BestSegmentsTest, AnEmptyRecomputationKeepsTheOldSegments)
{
    // A track that only stands still yields no segments, so the old list must survive the
    // recalculation.
    const auto activity = activityWithTrack(SyntheticTrack().standStill(20).build());
    const QList<platform::Ref<TarvikActivitySegment>> old = {
        TarvikActivitySegment::activitySegmentWithOfType(2, 120.0, 3.0, 0, 40, std::nullopt)};
    activity->setBestSegments(old);
    calculateSegmentsWithAthlete(*activity, nullptr);
    EXPECT_EQ(activity->bestSegments(), old);
}

TEST_F(BestSegmentsTest, TheFlatStretchAndUnknownTypesHaveNoChartPoints)
{
    const auto activity = activityWithTrack(SyntheticTrack().straight(10, 5.0).build());
    // Type 3 is the flat stretch; 8 and -1 are outside the known types. Each one must throw.
    for (int type : {3, 8, -1}) {
        try {
            chartPointsForSegmentType(*activity, type, nullptr);
            ADD_FAILURE() << "type " << type;
        } catch (const platform::Exception& exception) {
            EXPECT_TRUE(exception.reason().startsWith(QStringLiteral("illegal TarvikActivitySegementType passed to")));
        }
    }
    EXPECT_TRUE(chartPointsForSegmentType(*activity, TarvikActivitySegementTypeFastestMetric, nullptr));
}

} // namespace
