/*
 * Checks the track statistics and quick statistics calculations against synthetic activities whose
 * figures can be worked out by hand. Each test builds a track with SyntheticTrack and wraps it
 * with activityWithTrack. Some tests then edit or damage single points before reading the figures
 * back through statisticsOf or the quick statistics calls. The cases pin down which readings
 * count, how stops split moving figures from elapsed ones, how ranges are clipped, and that
 * damaged input still gives finite numbers. When moving time must leave out stops, the stops are
 * found on the activity before its statistics are taken.
 */
#include "CalcTestSupport.h"

#include "src/core/calc/ActivityStops.h"
#include "src/core/calc/QuickStatistics.h"
#include "src/core/calc/TrackStatistics.h"

using namespace tarvik::test;

namespace {

// Runs the calculation over points start to end inclusive. A negative end, the default, stands for
// the track's last point, so statisticsOf(activity) covers the whole track. The track is
// dereferenced without a check, so the activity must have one.
TrackStatistics statisticsOf(const Activity& activity, qint64 start = 0, qint64 end = -1)
{
    TrackStatistics results;
    const Track& track = *activity.track();
    calculateAutomaticPropertiesInTrack(activity, track, start, end < 0 ? qint64(track.size()) - 1 : end, results);
    return results;
}

// A value at one second, another everywhere else.
SyntheticTrack::Channel at(double second, double value, std::optional<double> otherwise)
{
    // Seconds are compared exactly, so the value appears only on a sample that falls on that
    // second. Every other sample gets otherwise, which may be nullopt for no reading at all.
    return [=](double seconds) { return seconds == second ? std::optional(value) : otherwise; };
}

TEST(TrackStatisticsTest, HeartRateCadenceAndPower)
{
    struct Case {
        const char* name;
        SyntheticTrack track;
        qint64 averageHeartrate, minHeartrate, maxHeartrate, averageCadence, minCadence, averagePower;
        double energy;
    };
    // Ten 1 s intervals at 5 m/s.
    const auto ride = [] { return SyntheticTrack().straight(10, 5.0); };
    // In the first case the 200 bpm and 900 W readings sit on the range's first point, so heart
    // rate stays 140 and energy is nine intervals of 100 W, 900. The last case's energy is 100·9 +
    // 10·(1+…+9) = 900 + 450 = 1350. In the third case the zero cadences still set the minimum to
    // 0, while the average over moving time is 90.
    const Case cases[] = {
        {"the range's first point gives no readings", ride().heartrate(at(0, 200, 140)).power(at(0, 900, 100)), 140,
         140, 140, 0, TrackStatistics::kNotFoundInteger, 100, 900.0},
        {"heart rates below 20 never lower the minimum", ride().heartrate(at(4, 10, 150)), 150, 150, 150, 0,
         TrackStatistics::kNotFoundInteger, 0, 0.0},
        {"a cadence of 0 is left out of the time-weighted average only",
         ride().cadence([](double s) { return int(s) % 2 ? 90.0 : 0.0; }), 0, TrackStatistics::kNotFoundInteger, 0,
         90, 0, 0, 0.0},
        {"the first interval adds no energy", ride().power(linear(100, 10)), 0, TrackStatistics::kNotFoundInteger, 0,
         0, TrackStatistics::kNotFoundInteger, 155, 100.0 * 9 + 10 * (1 + 2 + 3 + 4 + 5 + 6 + 7 + 8 + 9)},
    };
    for (const Case& c : cases) {
        const auto activity = activityWithTrack(c.track.build());
        const TrackStatistics results = statisticsOf(*activity);
        EXPECT_EQ(results.averageHeartrate, c.averageHeartrate) << c.name;
        EXPECT_EQ(results.minHeartrate, c.minHeartrate) << c.name;
        EXPECT_EQ(results.maxHeartrate, c.maxHeartrate) << c.name;
        EXPECT_EQ(results.averageCadence, c.averageCadence) << c.name;
        EXPECT_EQ(results.minCadence, c.minCadence) << c.name;
        EXPECT_EQ(results.averagePower, c.averagePower) << c.name;
        EXPECT_DOUBLE_EQ(results.totalEnergy, c.energy) << c.name;
    }
}

// Without time stamps there are no interval lengths to weight by, so cadence is a plain mean over
// the points and the zeros count.
TEST(TrackStatisticsTest, WithoutTimesACadenceOfZeroCountsInThePlainAverage)
{
    const auto activity = activityWithTrack(
        SyntheticTrack().straight(10, 5.0).cadence([](double s) { return int(s) % 2 ? 91.0 : 0.0; }).withoutTimeStamps().build());
    // Set before the calculation because, with no time stamps, both duration figures come from the
    // activity.
    activity->setDuration(600.0);
    const TrackStatistics results = statisticsOf(*activity);
    EXPECT_EQ(results.averageCadence, 45) << "455 / 10, truncated";
    EXPECT_DOUBLE_EQ(results.duration, 600.0) << "no moving time: the elapsed time, the activity's duration";
    EXPECT_DOUBLE_EQ(results.rawDuration, 600.0);
    EXPECT_NEAR(results.distance, 50.0, 1e-3) << "no moving distance: the total";
    EXPECT_DOUBLE_EQ(results.distance, results.rawDistance);
}

TEST(TrackStatisticsTest, TheIntervalAfterAStopCountsOnlyInElapsedTimeAndTotalDistance)
{
    const auto activity = activityWithTrack(
        SyntheticTrack().straight(10, 5.0).heartrate(constant(120)).pause(20).straight(10, 5.0).build());
    (*activity->track())[11].setHeartrate(180);
    const TrackStatistics results = statisticsOf(*activity);
    EXPECT_DOUBLE_EQ(results.rawDuration, 40.0);
    // 19 s is the 40 s elapsed minus the 21 s step across the pause, and 95 m is the 100 m total
    // minus the 5 m that step covers.
    EXPECT_DOUBLE_EQ(results.duration, 19.0);
    EXPECT_NEAR(results.rawDistance, 100.0, 1e-3);
    EXPECT_NEAR(results.distance, 95.0, 1e-3);
    EXPECT_NEAR(results.averageSpeed, 5.0, 1e-4);
    EXPECT_EQ(results.maxHeartrate, 120) << "the reading after the stop is not moving";
    EXPECT_NEAR(results.minSpeed, 5.0, 1e-4) << "the 21 s step stays out of the windows";
}

TEST(TrackStatisticsTest, SpeedWindowsNeedTenMovingIntervals)
{
    // Each step rises 0.2 m over 4 m, a gradient of 0.05.
    const auto climb = [](double seconds) { return SyntheticTrack().straight(seconds, 4.0).altitude(linear(200, 0.2)); };
    // Nine intervals are too few for any speed window, so no minimum speed is found and the
    // maximum speed and gradient stay 0. The average gradient needs no window and is still 0.05.
    const TrackStatistics nine = statisticsOf(*activityWithTrack(climb(9).build()));
    EXPECT_FALSE(nine.foundMinSpeed());
    EXPECT_EQ(nine.maxSpeed, 0.0);
    EXPECT_EQ(nine.maxGradient, 0.0);
    EXPECT_NEAR(nine.averageGradient, 0.05, 1e-6);
    const TrackStatistics ten = statisticsOf(*activityWithTrack(climb(10).build()));
    EXPECT_NEAR(ten.minSpeed, 4.0, 1e-4);
    EXPECT_NEAR(ten.maxSpeed, 4.0, 1e-4);
    EXPECT_NEAR(ten.maxGradient, 0.05, 1e-6);
    EXPECT_NEAR(ten.lastSpeed, 4.0, 1e-4);
}

TEST(TrackStatisticsTest, RecordedSpeedsWin)
{
    // Distances and speeds are recorded on the points, so the recorded speeds decide the extremes.
    Track track = SyntheticTrack().straight(20, 4.0).recordDistanceAndSpeed().build();
    // One fast reading must become the maximum, while a 0 and a NaN must not become the minimum.
    track[5].setSpeed(9.0);
    track[6].setSpeed(0.0);
    track[7].setSpeed(kNaN);
    const TrackStatistics results = statisticsOf(*activityWithTrack(std::move(track)));
    EXPECT_DOUBLE_EQ(results.maxSpeed, 9.0);
    EXPECT_NEAR(results.minSpeed, 4.0, 1e-6) << "0 never lowers the minimum; NaN is no reading";
}

TEST(TrackStatisticsTest, Altitudes)
{
    Track track = SyntheticTrack().straight(30, 5.0).altitude(linear(100, 1)).build();
    // Point 4 gets 0 and point 5 NaN. Both are mended, so the climb from 100 to 130 stays 30 m and
    // the low point stays 100.
    track[4].coordinate().setAltitude(0.0);
    track[5].coordinate().setAltitude(kNaN);
    const TrackStatistics mended = statisticsOf(*activityWithTrack(track));
    EXPECT_DOUBLE_EQ(mended.ascent, 30.0) << "a 0 or NaN altitude loses no climb";
    EXPECT_DOUBLE_EQ(mended.descent, 0.0);
    EXPECT_DOUBLE_EQ(mended.lowElevation, 100.0);
    EXPECT_DOUBLE_EQ(mended.highElevation, 130.0);

    // The first point loses its altitude and point 20 drops to 50. The average gradient then
    // starts at the first finite altitude, giving 130 − 101 = 29 m. The descent is the drop from
    // 119 to 50, kept as a negative figure.
    track[0].coordinate().setAltitude(kNaN);
    track[20].coordinate().setAltitude(50.0);
    const TrackStatistics first = statisticsOf(*activityWithTrack(track));
    EXPECT_DOUBLE_EQ(first.averageGradient, 29.0 / first.distance) << "from the first finite altitude";
    EXPECT_DOUBLE_EQ(first.descent, -69.0);
    EXPECT_DOUBLE_EQ(first.lowElevation, 50.0);
}

TEST(TrackStatisticsTest, EmptyAndClippedRanges)
{
    const auto activity = activityWithTrack(SyntheticTrack().straight(10, 5.0).heartrate(constant(130)).build());
    activity->setDuration(1234.0);
    TrackStatistics backwards;
    // Start 5 and end 4 make an empty range. Both durations fall back to the activity's 1234 s,
    // the distance is 0 and no reading is found.
    calculateAutomaticPropertiesInTrack(*activity, *activity->track(), 5, 4, backwards);
    EXPECT_DOUBLE_EQ(backwards.duration, 1234.0);
    EXPECT_DOUBLE_EQ(backwards.rawDuration, 1234.0);
    EXPECT_EQ(backwards.rawDistance, 0.0);
    EXPECT_FALSE(backwards.foundMinSpeed());
    EXPECT_EQ(backwards.minHeartrate, TrackStatistics::kNotFoundInteger);
    EXPECT_EQ(backwards.averageHeartrate, 0);

    TrackStatistics beyond;
    // End 500 lies past the last point, index 10, so the range becomes points 5 to 10, which is 5
    // s.
    calculateAutomaticPropertiesInTrack(*activity, *activity->track(), 5, 500, beyond);
    EXPECT_DOUBLE_EQ(beyond.rawDuration, 5.0) << "clipped to the track's end";
    EXPECT_EQ(beyond.averageHeartrate, 130) << "the readings before the range carry in";
}

TEST(TrackStatisticsTest, DamagedTrackGivesFiniteFigures)
{
    // Each edit below damages a different channel. They are a NaN latitude, NaN heart rate,
    // infinite cadence, NaN power, a missing time stamp, a time stamp reset to point 2's, and an
    // infinite altitude.
    Track track = SyntheticTrack().straight(40, 5.0).altitude(linear(10, 0.5)).heartrate(constant(140)).build();
    track[3].coordinate().setLatitude(kNaN);
    track[7].setHeartrate(kNaN);
    track[8].setCadence(std::numeric_limits<double>::infinity());
    track[9].setPower(kNaN);
    track[12].setTimeStamp(std::nullopt);
    track[15].setTimeStamp(*track[2].timeStamp());
    track[20].coordinate().setAltitude(std::numeric_limits<double>::infinity());
    const auto activity = activityWithTrack(std::move(track));
    const TrackStatistics results = statisticsOf(*activity);
    for (double figure : {results.duration, results.rawDuration, results.distance, results.rawDistance,
                          results.maxSpeed, results.averageSpeed, results.lastSpeed, results.ascent, results.descent,
                          results.averageGradient, results.maxGradient, results.totalEnergy})
        EXPECT_TRUE(std::isfinite(figure));
    // The NaN heart rate is skipped, so the average stays at the constant 140.
    EXPECT_EQ(results.averageHeartrate, 140);
    EXPECT_EQ(results.maxCadence, 0) << "an infinite cadence is no reading";
    EXPECT_NEAR(results.rawDistance, 200.0, 1e-3) << "the point without a position is stepped over";
}

TEST(TrackStatisticsTest, AFiveMinuteStopLeavesTheMovingTime)
{
    // 1500 s elapsed is 600 + 300 + 600. Leaving out the stop gives 1200 s moving and 2 × 600 s ×
    // 6 m/s = 7200 m.
    const auto activity =
        activityWithTrack(SyntheticTrack(2.0).straight(600, 6.0).standStill(300).straight(600, 6.0).build());
    activity->setMaxSpeed(6.0);
    // Run before statisticsOf so that the stops it marks on the activity can be left out of the
    // moving time and distance.
    findStopsWithThreshold(*activity, 1.5 / 3.6, false, nullptr);
    const TrackStatistics results = statisticsOf(*activity);
    EXPECT_DOUBLE_EQ(results.rawDuration, 1500.0);
    EXPECT_NEAR(results.duration, 1200.0, 2.0);
    EXPECT_NEAR(results.distance, 7200.0, 0.1);
}

TEST(TrackStatisticsTest, FillingBackwards)
{
    // Heart rate is recorded only at point 2 (150) and cadence only at point 5 (80). Point 4 then
    // gets 12 bpm, below the accepted range.
    Track track = SyntheticTrack().straight(10, 5.0).heartrate(at(2, 150, std::nullopt)).cadence(at(5, 80, std::nullopt)).build();
    track[4].setHeartrate(12);
    const auto activity = activityWithTrack(track);
    // Only the heart rate and cadence flags are set, which is why power keeps its -1.
    activity->setTrackFlags(activity->trackFlags() | TrackFlagHeartrate | TrackFlagCadence);
    qint64 heartrate = -1, cadence = -1, power = -1;
    // Walking back from point 6, the 12 bpm at point 4 is passed over and point 2's 150 is found,
    // and cadence finds 80 at point 5.
    fillDataBackwardsUsingTrack(*activity, track, 6, heartrate, cadence, power);
    EXPECT_EQ(heartrate, 150) << "12 bpm is no reading";
    EXPECT_EQ(cadence, 80);
    EXPECT_EQ(power, -1) << "not recorded";
    heartrate = -1;
    // From point 1 no earlier point has a heart rate, so the -1 stays. Cadence and power are not
    // reset here and are not checked.
    fillDataBackwardsUsingTrack(*activity, track, 1, heartrate, cadence, power);
    EXPECT_EQ(heartrate, -1);
}

TEST(TrackStatisticsTest, GradientAtTrackIndex)
{
    // Three 10 m steps each rising 1 m give 1/10 = 0.1. The standstill adds point 4 with no
    // distance, and index 5 lies past the track.
    const auto activity = activityWithTrack(SyntheticTrack().straight(3, 10.0).altitude(linear(100, 1)).standStill(1).build());
    EXPECT_NEAR(gradientAtTrackIndex(*activity, 0), 0.1, 1e-6);
    EXPECT_NEAR(gradientAtTrackIndex(*activity, 2), 0.1, 1e-6);
    EXPECT_EQ(gradientAtTrackIndex(*activity, 4), 0.0) << "no distance";
    EXPECT_EQ(gradientAtTrackIndex(*activity, 5), 0.0);
    EXPECT_EQ(gradientAtTrackIndex(*activity, -1), 0.0);
}

TEST(QuickStatisticsTest, RangeAndLap)
{
    // Ten seconds at 5 m/s, a split point, then ten at 4 m/s, so the whole range covers 50 + 40 =
    // 90 m.
    const auto activity = activityWithTrack(
        SyntheticTrack().straight(10, 5.0).splitPoint().straight(10, 4.0).heartrate(constant(130)).build());
    QuickStatistics range;
    EXPECT_TRUE(quickStatsInTrack(*activity, activity->track(), 0, 20, true, range, nullptr));
    EXPECT_NEAR(range.figures.averageSpeed, 4.0, 1e-4) << "the speed at the end";
    EXPECT_NEAR(range.figures.rawDistance, 90.0, 1e-3);
    EXPECT_EQ(range.effectivePower, 0);

    QuickStatistics lap;
    // Index 14 lies in the lap after the split, which covers 40 m. Index 21 is past the track, so
    // no lap is found.
    EXPECT_TRUE(quickStatsForLapAtTrackIndex(*activity, 14, lap, nullptr));
    EXPECT_NEAR(lap.figures.rawDistance, 40.0, 1e-3);
    EXPECT_NEAR(lap.figures.averageSpeed, 4.0, 1e-4);
    EXPECT_EQ(lap.figures.averageHeartrate, 130);
    EXPECT_FALSE(quickStatsForLapAtTrackIndex(*activity, 21, lap, nullptr));
}

} // namespace
