/*
 * Covers stop detection, the clearing of stops, split cleanup, lap boundary lookup and the lap
 * figures built from a track range or from an activity's original lap data. Each test builds a
 * synthetic track, marks points or sets lap records, runs one calc function on the activity and
 * reads the marks or figures back. stopIndexes and splitIndexes scan the track for the marks those
 * functions leave. unboundedForcedStops recomputes the expected pause marks independently, and the
 * fixture class supplies the units and athlete profile used by the lap metric tests.
 */
#include "CalcTestSupport.h"

#include "src/core/calc/ActivityStops.h"
#include "src/core/calc/LapProperties.h"
#include "src/core/calc/OriginalLapData.h"
#include "src/core/calc/TrackStatistics.h"
#include "src/core/calc/TrackStepDistances.h"
#include "src/core/model/LapMetrics.h"

using namespace tarvik::test;

namespace {

// Walks the whole track in order and calls the given member predicate on each point, so the
// returned indexes are ascending and hold no duplicates.
std::vector<qint64> indexesWhere(const Activity& activity, bool (TrackPoint::*marked)() const)
{
    std::vector<qint64> indexes;
    const Track& track = *activity.track();
    for (size_t index = 0; index < track.size(); ++index)
        if ((track[index].*marked)())
            indexes.push_back(qint64(index));
    return indexes;
}

std::vector<qint64> stopIndexes(const Activity& activity)
{
    return indexesWhere(activity, &TrackPoint::isStop);
}

std::vector<qint64> splitIndexes(const Activity& activity)
{
    return indexesWhere(activity, &TrackPoint::isSplitPoint);
}

// 1.5 km/h expressed in m/s, about 0.417.
constexpr double kThreshold = 1.5 / 3.6;

TEST(StopsTest, TheLongGapFollowsTheMeanInterval)
{
    // 21 points over 840 s: a mean interval (over the point count) of 40 s, a long gap of 280 s.
    for (const auto& [step, isLong] : {std::pair{270.0, false}, std::pair{290.0, true}}) {
        Track track = SyntheticTrack().straight(20, 3.0).build();
        // The other 19 intervals share the remaining time equally, so the track always spans 840
        // s: 570/19 = 30 s each for a 270 s step, and 550/19 ≈ 28.9 s each for 290 s.
        const double others = (840.0 - step) / 19.0;
        for (size_t index = 1; index < track.size(); ++index)
            track[index].setTimeStamp(track[index - 1].timeStamp()->addingTimeInterval(index == 10 ? step : others));
        const auto activity = activityWithTrack(std::move(track));
        bool hasLongIntervals = false;
        // A threshold of 0 and no metrics check isolate the long-interval flag from any stop
        // marking.
        findStopsWithThreshold(*activity, 0.0, false, &hasLongIntervals);
        EXPECT_EQ(hasLongIntervals, isLong) << "a step of " << step << " s";
    }
}

TEST(StopsTest, ALongGapIsAPauseOnlyAboveThreeTimesTheMaximumSpeed)
{
    // Two positioned points 5 minutes apart on a 2 s track, 900 m apart: 3 m/s.
    Track track = SyntheticTrack(2.0).straight(600, 3.0).gap(298).straight(2, 450.0).straight(600, 3.0).build();
    const auto activity = activityWithTrack(std::move(track));
    const qint64 before = 300;
    // With 3 m/s across the gap, a maximum of 0.9 m/s gives 2.7 m/s, below the gap speed, so the
    // gap is a pause; 1.1 m/s gives 3.3 m/s, so it is not; a maximum of 0 marks no pause at all.
    for (const auto& [maxSpeed, pause] : {std::pair{0.9, true}, std::pair{1.1, false}, std::pair{0.0, false}}) {
        activity->setMaxSpeed(maxSpeed);
        bool hasLongIntervals = false;
        findStopsWithThreshold(*activity, kThreshold, true, &hasLongIntervals);
        EXPECT_TRUE(hasLongIntervals);
        // The pause is marked on the last point before the gap.
        EXPECT_EQ(stopIndexes(*activity), pause ? std::vector<qint64>{before} : std::vector<qint64>{})
            << "maximum speed " << maxSpeed;
    }
    findStopsWithThreshold(*activity, kThreshold, false, nullptr);
    EXPECT_TRUE(stopIndexes(*activity).empty()) << "without the metrics test, and the old marks are cleared";
}

TEST(StopsTest, AGrowingDistanceValueAtOnePlaceIsNoStop)
{
    // The middle points stand still, but their recorded distance then grows by 0.5 m per point, as
    // if only the distance channel moved.
    Track track = SyntheticTrack().straight(5, 4.0).standStill(5).straight(5, 4.0).recordDistanceAndSpeed().build();
    for (size_t index = 6; index <= 10; ++index)
        track[index].setDistance(20.0 + 0.5 * double(index - 5));
    const auto activity = activityWithTrack(track);
    findStopsWithThreshold(*activity, 0.5, false, nullptr);
    // At one point per second each of those steps is exactly 0.5 m/s, so a threshold of 0.5 is not
    // exceeded and nothing is marked.
    EXPECT_TRUE(stopIndexes(*activity).empty()) << "0.5 m/s, at the threshold";
    findStopsWithThreshold(*activity, 0.51, false, nullptr);
    // Just above that speed, each slow step marks the point it starts from: steps ending at 6 to
    // 10 mark 5 to 9.
    EXPECT_EQ(stopIndexes(*activity), (std::vector<qint64>{5, 6, 7, 8, 9}));
}

// A ride whose middle lost its positions, with forced stops in it.
std::shared_ptr<Activity> rideWithForcedStops(qint64 points, qint64 stretch, qint64 every)
{
    Track track = SyntheticTrack().straight(double(points - 1), 5.0).build();
    // The stretch without positions is centred in the track, and every seventh point in it
    // (offsets 6, 13, 20 and so on when every is 7) carries a forced stop.
    const qint64 first = (points - stretch) / 2;
    for (qint64 index = first; index < first + stretch; ++index) {
        track[size_t(index)].coordinate() = GeoCoordinate();
        if ((index - first) % every == every - 1)
            track[size_t(index)].setIsForcedStop(true);
    }
    return activityWithTrack(std::move(track));
}

// The pause marking as the walk over each pause does it, without a bound.
std::vector<qint64> unboundedForcedStops(const Activity& activity)
{
    const Track& track = *activity.track();
    std::vector<bool> marks(track.size(), false);
    qint64 reference = -1;
    for (qint64 index = 0; index < qint64(track.size()); ++index) {
        // A forced stop before any positioned point leaves reference at -1 and marks nothing.
        if (track[size_t(index)].isForcedStop() && reference >= 0)
            for (qint64 point = reference; point < index; ++point)
                marks[size_t(point)] = true;
        if (track[size_t(index)].coordinate().isValid())
            reference = index;
    }
    std::vector<qint64> indexes;
    for (size_t index = 0; index < marks.size(); ++index)
        if (marks[index])
            indexes.push_back(qint64(index));
    return indexes;
}

TEST(StopsTest, ForcedStops)
{
    const auto activity = rideWithForcedStops(400, 200, 7);
    findStopsWithThreshold(*activity, kThreshold, false, nullptr);
    const std::vector<qint64> expected = unboundedForcedStops(*activity);
    EXPECT_EQ(expected.front(), 99);
    // findStopsWithThreshold must mark the same indexes as the unbounded walk.
    EXPECT_EQ(stopIndexes(*activity), expected);
    clearAllStops(*activity);
    // Clearing keeps forced pauses, so the marks survive unchanged.
    EXPECT_EQ(stopIndexes(*activity), expected);

    const auto first = activityWithTrack(SyntheticTrack().straight(5, 4.0).build());
    (*first->track())[0].setIsForcedStop(true);
    findStopsWithThreshold(*first, kThreshold, false, nullptr);
    // Point 0 has no earlier positioned point to reach back to, so its forced stop marks nothing.
    EXPECT_TRUE(stopIndexes(*first).empty()) << "a forced stop on the first point marks nothing";
}

TEST(StopsTest, ClearAllStopsKeepsOnlyForcedPauses)
{
    const auto activity = activityWithTrack(SyntheticTrack().straight(10, 4.0).build());
    Track& track = *activity->track();
    track[2].setIsStop(true);
    track[6].setIsForcedStop(true);
    clearAllStops(*activity);
    // The plain stop at 2 is removed, and the forced stop at 6 is marked again on the point before
    // it, 5.
    EXPECT_EQ(stopIndexes(*activity), (std::vector<qint64>{5}));
}

TEST(SplitsTest, CleanupSplits)
{
    struct Case {
        const char* name;
        qint64 points;
        std::vector<qint64> marks;
        std::vector<qint64> kept;
    };
    // Each case gives a track size, the indexes marked before cleanup and the indexes expected
    // afterwards.
    const Case cases[] = {
        {"half of the points marked keeps every mark", 6, {0, 1, 4}, {0, 1, 4}},
        {"a run at the start goes", 20, {0, 1, 8}, {8}},
        {"a run keeps its first mark", 20, {5, 6, 7, 12}, {5, 12}},
        {"the last point's mark goes", 20, {8, 19}, {8}},
        {"the walk back stops at the second unmarked point", 20, {8, 17, 18}, {8, 17}},
    };
    for (const Case& c : cases) {
        const auto activity = activityWithTrack(SyntheticTrack().straight(double(c.points - 1), 4.0).build());
        for (qint64 index : c.marks)
            (*activity->track())[size_t(index)].setIsSplitPoint(true);
        cleanupSplits(*activity);
        EXPECT_EQ(splitIndexes(*activity), c.kept) << c.name;
    }
}

TEST(LapsTest, LapBoundaries)
{
    const auto activity = activityWithTrack(SyntheticTrack().straight(10, 4.0).build());
    Track& track = *activity->track();
    track[0].setIsSplitPoint(true);
    track[4].setIsSplitPoint(true);
    // The track has points 0 to 10; each call writes the lap's start and end into these.
    qint64 start = -1, end = -1;
    ASSERT_TRUE(findLapBoundariesForIndex(*activity, 0, start, end));
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 4);
    ASSERT_TRUE(findLapBoundariesForIndex(*activity, 4, start, end));
    EXPECT_EQ(start, 4);
    // The last lap ends at the track's final index.
    EXPECT_EQ(end, 10);
    // Indexes past the end or below zero find no lap and return false.
    EXPECT_FALSE(findLapBoundariesForIndex(*activity, 11, start, end));
    EXPECT_FALSE(findLapBoundariesForIndex(*activity, -1, start, end));
}

QVariantMap lapRecord(std::initializer_list<std::pair<const char*, QVariant>> values)
{
    QVariantMap record;
    for (const auto& [key, value] : values)
        record.insert(QString::fromLatin1(key), value);
    return record;
}

TEST(LapDataTest, TotalsWeightAveragesByMovingTime)
{
    const auto activity = std::make_shared<Activity>();
    activity->setOriginalLapData({
        lapRecord({{"totalTime", 100.0}, {"distance", 500.0}, {"avgHeartrate", 140}, {"maxHeartrate", 170},
                   {"calories", 30}, {"totalDescent", 5.0}, {"exerciseGroup", 3}}),
        lapRecord({{"totalTime", 300.0}, {"distance", "1000"}, {"avgHeartrate", 151}, {"maxSpeed", kNaN},
                   {"calories", 50}, {"exerciseDescription", "Freestyle"}, {"numberOfExerciseUnits", "12"}}),
    });
    OriginalLapTotals totals;
    totals.duration = 10.0;
    // Lap index -1 adds every lap record into the totals, on top of the values already preset in
    // them.
    calculateOriginalLapDataPropertiesForLap(*activity, -1, totals);
    EXPECT_DOUBLE_EQ(totals.duration, 410.0) << "added into the preset";
    EXPECT_DOUBLE_EQ(totals.distance, 500.0) << "a text is no number";
    EXPECT_EQ(totals.averageHeartrate, 148) << "(140 × 100 + 151 × 300) / 400, truncated";
    EXPECT_EQ(totals.maxHeartrate, 170);
    // The only maximum speed given is NaN, which leaves 0.
    EXPECT_EQ(totals.maxSpeed, 0.0);
    EXPECT_EQ(totals.calories, 80);
    EXPECT_TRUE(totals.exercise.hasExerciseData) << "from the last lap";
    EXPECT_EQ(totals.exercise.exerciseDescription, QStringLiteral("Freestyle"));
    // The group comes from the first record, the only one that has it, while the description comes
    // from the second.
    EXPECT_EQ(totals.exercise.exerciseGroup, 3.0);
    EXPECT_FALSE(totals.exercise.numberOfExerciseUnits) << "a text is not the number of units";

    OriginalLapTotals second;
    calculateOriginalLapDataPropertiesForLap(*activity, 1, second);
    EXPECT_EQ(second.averageHeartrate, 151);
    OriginalLapTotals beyond;
    // A lap index beyond the records adds nothing.
    calculateOriginalLapDataPropertiesForLap(*activity, 5, beyond);
    EXPECT_EQ(beyond.duration, 0.0);
}

TEST(LapDataTest, OverloadingReplacesPositiveFigures)
{
    const auto activity = std::make_shared<Activity>();
    activity->setOriginalLapData({lapRecord({{"totalTime", 200.0}, {"distance", 1000.0}, {"totalDescent", 120.0}}),
                                  lapRecord({{"totalTime", 200.0}, {"totalDescent", 0.0}, {"avgPower", 0}})});
    TrackStatistics figures;
    figures.descent = -40.0;
    figures.averagePower = 180;
    figures.averageSpeed = 3.0;
    qint64 calories = 7;
    // Lap 0's positive figures replace the track's: its descent of 120 becomes -120, its 1,000 m
    // sets both distances, and the speed becomes 1,000 m over 200 s, that is 5 m/s. The record has
    // no calories, so the count stays 7.
    overloadPropertiesUsingOriginalLapDataForLap(*activity, 0, figures, calories);
    EXPECT_DOUBLE_EQ(figures.descent, -120.0);
    EXPECT_DOUBLE_EQ(figures.distance, 1000.0);
    EXPECT_DOUBLE_EQ(figures.rawDistance, 1000.0);
    EXPECT_DOUBLE_EQ(figures.averageSpeed, 5.0);
    EXPECT_EQ(calories, 7);

    figures.descent = -40.0;
    // Lap 1's descent of 0 and average power of 0 replace nothing.
    overloadPropertiesUsingOriginalLapDataForLap(*activity, 1, figures, calories);
    EXPECT_DOUBLE_EQ(figures.descent, -40.0) << "a descent of 0 leaves the track's";
    EXPECT_EQ(figures.averagePower, 180);
}

// Shared by the three lap metric tests: metric units for their duration of the test, and one
// athlete profile that athleteOn dates to each activity.
class LapFiguresTest : public ::testing::Test {
protected:
    ScopedUnitOptions units{kMetricUnits};
    const AthleteProfile profile{0, 35.0, 75.0, {}, {}, {}};
};

TEST_F(LapFiguresTest, LapOfATrackRange)
{
    const auto activity = activityWithTrack(SyntheticTrack()
                                                .straight(100, 5.0)
                                                .splitPoint()
                                                .straight(100, 4.0)
                                                .heartrate(constant(150))
                                                .power(constant(200))
                                                .build());
    const auto athlete = athleteOn(*activity->date(), profile);
    // The lap covers indexes 100 to 200, which is the 4 m/s straight after the split, so 100 s and
    // about 400 m.
    const auto lap = LapMetrics::lapMetricsWithActivity(activity.get(), 100, 200, 2);
    updatePropertiesForLap(*activity, *lap, athlete.get());
    EXPECT_DOUBLE_EQ(*lap->duration(), 100.0);
    EXPECT_NEAR(*lap->distance(), 400.0, 1e-3);
    EXPECT_NEAR(*lap->minSpeed(), 4.0, 1e-4);
    EXPECT_EQ(*lap->averageHeartrate(), 150.0);
    EXPECT_EQ(*lap->minPower(), 200.0);
    // The expected energy is 200 W times 99.
    EXPECT_EQ(*lap->totalEnergy(), 200.0 * 99);
    EXPECT_EQ(*lap->effectivePower(), 0.0) << "no power threshold on the day before";
    EXPECT_GT(*lap->calories(), 0.0);
    EXPECT_FALSE(lap->exerciseGroup());
}

TEST_F(LapFiguresTest, LapDataDescentAndCalories)
{
    // The altitude falls 0.5 m per second, about 50 m over the track, which the second check uses
    // as the track's descent.
    const auto activity = activityWithTrack(SyntheticTrack().straight(100, 5.0).altitude(linear(300, -0.5)).heartrate(constant(150)).build());
    activity->setOriginalLapData({lapRecord({{"totalDescent", 120.0}, {"calories", 0}})});
    activity->setUsesOriginalLapData(true);
    const auto athlete = athleteOn(*activity->date(), profile);
    const auto lap = LapMetrics::lapMetricsWithActivity(activity.get(), 0, 100, 1);
    // The lap record's descent of 120 overrides the track's, but its calories of 0 do not, so
    // calories come from heart rate.
    updatePropertiesForLap(*activity, *lap, athlete.get());
    EXPECT_DOUBLE_EQ(*lap->descent(), -120.0);
    EXPECT_GT(*lap->calories(), 0.0) << "lap data without calories: from the heart rates";

    activity->setOriginalLapData({lapRecord({{"totalDescent", 0.0}, {"calories", 90}})});
    // Now the descent of 0 leaves the track's -50, while the 90 calories replace the computed
    // ones.
    updatePropertiesForLap(*activity, *lap, athlete.get());
    EXPECT_DOUBLE_EQ(*lap->descent(), -50.0);
    EXPECT_EQ(*lap->calories(), 90.0);
}

TEST_F(LapFiguresTest, LapMadeFromLapDataAlone)
{
    const auto activity = activityWithTrack(SyntheticTrack().straight(100, 5.0).heartrate(constant(150)).build());
    activity->setOriginalLapData({lapRecord({{"totalTime", 600.0}, {"distance", 2000.0}, {"calories", 120},
                                             {"isActiveExercise", true}, {"exerciseGroup", 2}})});
    const auto athlete = athleteOn(*activity->date(), profile);
    // Start and end of -1 give the lap no track range, so its figures come from the lap record
    // alone: 600 s, and 2,000 m over 600 s for the speed.
    const auto lap = LapMetrics::lapMetricsWithActivity(activity.get(), -1, -1, 1);
    updatePropertiesForLap(*activity, *lap, athlete.get());
    EXPECT_DOUBLE_EQ(*lap->duration(), 600.0);
    EXPECT_NEAR(*lap->averageSpeed(), 2000.0 / 600.0, 1e-12);
    EXPECT_EQ(*lap->calories(), 0.0) << "the activity does not use its lap data: recomputed, without a range";
    EXPECT_EQ(*lap->isActiveExercise(), 1.0);
    EXPECT_EQ(*lap->exerciseGroup(), 2.0);
    // Without a track range, no minimum speed is set.
    EXPECT_FALSE(lap->minSpeed());

    updatePropertiesForLap(*activity, *lap, nullptr);
    EXPECT_EQ(*lap->calories(), 120.0) << "without an athlete the lap data's count stands";
}

} // namespace
