/*
 * Tests how the cruncher cuts a track into splits. It covers fixed lengths that end between
 * points, deltas, pauses and day-long gaps, one-off custom lengths, empty and clipped ranges,
 * single-range values, speed normalized by gradient, and recorded distances. A negative length
 * selects equal parts of the activity (−4 gives quarters) or the track's split points (−1).
 * straightTrack gives 84 steps of known length. trackLength sums TrackStepDistances over the same
 * track, so split units can be checked against the total.
 */
#include "CalcTestSupport.h"

#include "framework/common/ChartTypes.h"

#include <numeric>

using namespace tarvik::test;

namespace {

class CruncherSplitsTest : public CruncherTest {
protected:
    // 2,500 m due north at 30 m/s, then 10 m in the last second: 85 points over 84 s.
    std::unique_ptr<TarvikDataCruncher> straightTrack()
    {
        SyntheticTrack builder;
        builder.straight(83, 30.0).straight(1, 10.0).heartrate(linear(120, 0.5));
        return cruncherFor(builder.build());
    }
    double trackLength() const
    {
        // The sum runs over every index of the track, so the split units of any basis-distance
        // test can be compared with the total.
        const TrackStepDistances steps(*activity->track());
        double length = 0.0;
        for (qsizetype index = 0; index < steps.count(); ++index)
            length += steps.distanceToPrevious(index);
        return length;
    }
};

TEST_F(CruncherSplitsTest, FixedLengthsEndAtInterpolatedPoints)
{
    auto cruncher = straightTrack();
    const auto splits = cruncher->generateSplitsForBasis(PVChartBasisDistance, 1000.0, PVChartTypeSpeed, 0);
    ASSERT_TRUE(splits);
    // 2500 m cut at 1000 m gives two full splits and a 500 m remainder.
    ASSERT_EQ(splits->size(), 3u);
    const std::vector<double> units = unitsOf(*splits);
    EXPECT_EQ(units[0], 1000.0);
    EXPECT_EQ(units[1], 1000.0) << "the rest of the boundary step counts towards the next split";
    EXPECT_NEAR(units[2], 500.0, 0.05);
    EXPECT_NEAR(std::accumulate(units.begin(), units.end(), 0.0), trackLength(), 1e-6);
    // 1000 m ends a third of the way from point 33 to point 34, 2000 m two thirds from 66 to 67.
    EXPECT_EQ((*splits)[0]->startIndex(), 0);
    // 1000 m is 33⅓ steps of 30 m, so the first split ends in step 34 and reports end index 34.
    // The next split starts at that same index.
    EXPECT_EQ((*splits)[0]->endIndex(), 34);
    EXPECT_EQ((*splits)[1]->startIndex(), 34);
    EXPECT_EQ((*splits)[1]->endIndex(), 67);
    EXPECT_EQ((*splits)[2]->startIndex(), 67);
    EXPECT_EQ((*splits)[2]->endIndex(), 84);
    // 30 m/s is 108 km/h. The last split covers 490 m at 30 m/s plus 10 m in 1 s.
    EXPECT_NEAR((*splits)[0]->valueAtIndex(0), 108.0, 0.01);
    EXPECT_NEAR((*splits)[1]->valueAtIndex(0), 108.0, 0.01);
    EXPECT_NEAR((*splits)[2]->valueAtIndex(0), 500.0 / (490.0 / 30.0 + 1.0) * 3.6, 0.01);

    const auto averageHeartrate = cruncher->generateSplitsForBasis(PVChartBasisTime, 10.0, PVChartTypeHeartRate, 0);
    // 84 s in 10 s splits gives eight full splits and a 4 s remainder.
    ASSERT_EQ(averageHeartrate->size(), 9u);
    // The rates of points 1 to 10 (121, 121, 122, 122, … 125, 125) average to 123.
    EXPECT_EQ((*averageHeartrate)[0]->valueAtIndex(0), 123.0);
}

TEST_F(CruncherSplitsTest, EqualPartsOfTheActivity)
{
    auto cruncher = straightTrack();
    activity->setDuration(84.0);
    const auto quarters = cruncher->generateSplitsForBasis(PVChartBasisTime, -4.0, PVChartTypeDuration, 0);
    // 84 s / 4 = 21 s per part, and the duration chart's value for each part is its 21 s.
    EXPECT_EQ(unitsOf(*quarters), (std::vector<double>(4, 21.0)));
    EXPECT_EQ(valuesOf(*quarters), (std::vector<double>(4, 21.0)));

    // The distance is set just above the summed length, so four parts of 2500 / 4 = 625 m fit.
    // Each one reads 0.625 km.
    activity->setDistance(trackLength() + 1e-6);
    const auto distanceQuarters = cruncher->generateSplitsForBasis(PVChartBasisDistance, -4.0, PVChartTypeDistance, 0);
    ASSERT_EQ(distanceQuarters->size(), 4u);
    for (const auto& point : *distanceQuarters) {
        EXPECT_NEAR(point->units(), 625.0, 0.01);
        EXPECT_NEAR(point->valueAtIndex(0), 0.625, 1e-5);
    }
    activity->setDuration(std::nullopt);
    EXPECT_EQ(cruncher->generateSplitsForBasis(PVChartBasisTime, -4.0, PVChartTypeDuration, 0)->size(), 1u)
        << "without a duration the parts have no length: splits at split points, of which there are none";
}

TEST_F(CruncherSplitsTest, DeltasAndTheRunningTotalOfDuration)
{
    auto cruncher = straightTrack();
    const auto speeds = valuesOf(*cruncher->generateSplitsForBasis(PVChartBasisDistance, 1000.0, PVChartTypeSpeed, 0));
    const auto deltas = valuesOf(
        *cruncher->generateSplitsForBasis(PVChartBasisDistance, 1000.0, PVChartTypeSpeed, PVChartValueTypeDelta));
    ASSERT_EQ(deltas.size(), 3u);
    // The first delta is 0. Each later delta is the difference from the previous split's value.
    EXPECT_EQ(deltas[0], 0.0);
    EXPECT_DOUBLE_EQ(deltas[1], speeds[1] - speeds[0]);
    EXPECT_DOUBLE_EQ(deltas[2], speeds[2] - speeds[1]);
    const auto elapsed = cruncher->generateSplitsForBasis(PVChartBasisTime, 21.0, PVChartTypeDuration,
                                                          PVChartValueTypeDelta);
    // For duration the delta values are the running total, 21 s per split up to 84.
    EXPECT_EQ(valuesOf(*elapsed), (std::vector<double>{21, 42, 63, 84}));
}

TEST_F(CruncherSplitsTest, APauseAddsNoTimeOrDistance)
{
    SyntheticTrack builder;
    // 60 steps, the pause, and 60 more steps give 120 steps. The step across the pause counts
    // nothing, so 119 s and 119 × 5 = 595 m (0.595 km) remain.
    builder.straight(60, 5.0).pause(600).straight(60, 5.0).heartrate(constant(130));
    auto cruncher = cruncherFor(builder.build());
    // The step from the stop mark to the next point (601 s, 5 m) is the pause.
    const auto halfMinutes = cruncher->generateSplitsForBasis(PVChartBasisTime, 30.0, PVChartTypeDistance, 0);
    const std::vector<double> units = unitsOf(*halfMinutes);
    EXPECT_EQ(std::accumulate(units.begin(), units.end(), 0.0), 119.0);
    EXPECT_NEAR(cruncher->splitValueForBasis(PVChartBasisTime, PVChartTypeDistance, 0, 0, 120), 0.595, 1e-5);
    EXPECT_NEAR(cruncher->splitValueForBasis(PVChartBasisDistance, PVChartTypeDuration, 0, 0, 120), 119.0, 1e-9);
    EXPECT_EQ(cruncher->generateSequenceForBasis(PVChartBasisTime, PVChartTypeHeartRate, 0)->size(), 119u)
        << "the first point after the pause is a reference, not a value";
}

TEST_F(CruncherSplitsTest, ADayWithoutPointsEndsTheSeries)
{
    SyntheticTrack builder;
    // A gap of 90000 s, longer than a day, ends both series after the ten points before it.
    builder.straight(10, 5.0).gap(90000).straight(10, 5.0).heartrate(constant(130));
    auto cruncher = cruncherFor(builder.build());
    for (int basis : {PVChartBasisDistance, PVChartBasisTime})
        EXPECT_EQ(cruncher->generateSequenceForBasis(basis, PVChartTypeHeartRate, 0)->size(), 10u) << basis;
}

TEST_F(CruncherSplitsTest, CustomLengthsApplyOnce)
{
    auto cruncher = straightTrack();
    std::vector<double> recorded;
    // The vector passed in receives the units of the splits that the custom list produces.
    cruncher->setRecordedSplitDistances(&recorded);
    const auto custom = cruncher->generateSplitsForBasis(PVChartBasisDistance, {500.0, 700.0}, PVChartTypeSpeed, 0);
    ASSERT_EQ(custom->size(), 3u);
    EXPECT_EQ((*custom)[0]->units(), 500.0);
    EXPECT_EQ((*custom)[1]->units(), 700.0);
    EXPECT_NEAR((*custom)[2]->units(), trackLength() - 1200.0, 1e-6) << "the rest of the track is one split";
    EXPECT_EQ(recorded, unitsOf(*custom));
    // The list is used once. This second call splits only at the track's end, so it gives one
    // split of the whole length.
    const auto again = cruncher->generateSplitsForBasis(PVChartBasisDistance, {500.0, 700.0}, PVChartTypeSpeed, 0);
    ASSERT_EQ(again->size(), 1u) << "the list was used up by the first generation";
    EXPECT_NEAR((*again)[0]->units(), trackLength(), 1e-6);
}

TEST_F(CruncherSplitsTest, SplitsAtTheTracksSplitPoints)
{
    SyntheticTrack builder;
    builder.straight(20, 5.0).splitPoint().straight(30, 5.0).splitPoint().straight(10, 5.0);
    auto cruncher = cruncherFor(builder.build());
    const auto laps = cruncher->generateSplitsForBasis(PVChartBasisTime, -1.0, PVChartTypeDistance, 0);
    ASSERT_EQ(laps->size(), 3u);
    // Split points after steps 20 and 50 give laps of 20, 30 and 10 s. The middle lap spans
    // indexes 20 to 50 and covers 30 × 5 = 150 m (0.150 km).
    EXPECT_EQ(unitsOf(*laps), (std::vector<double>{20, 30, 10}));
    EXPECT_EQ((*laps)[1]->startIndex(), 20);
    EXPECT_EQ((*laps)[1]->endIndex(), 50);
    EXPECT_NEAR((*laps)[1]->valueAtIndex(0), 0.150, 1e-5);
}

TEST_F(CruncherSplitsTest, ShortTracksEmptyRangesAndClipping)
{
    for (int count : {0, 1}) {
        // An empty track, or one of a single point, gives null sequences and splits and a NaN
        // range value.
        auto cruncher = cruncherFor(count == 0 ? Track() : SyntheticTrack().straight(0, 5.0).build());
        EXPECT_FALSE(cruncher->generateSequenceForBasis(PVChartBasisTime, PVChartTypeHeartRate, 0)) << count;
        EXPECT_FALSE(cruncher->generateSplitsForBasis<CrunchedValues>(PVChartBasisTime, 60.0, PVChartTypeSpeed, 0));
        EXPECT_TRUE(std::isnan(cruncher->splitValueForBasis(PVChartBasisTime, PVChartTypeSpeed, 0, 0, 5)));
    }
    auto cruncher = straightTrack();
    const auto whole = cruncher->generateSequenceForBasis<CrunchedValues>(PVChartBasisTime, PVChartTypeSpeed, 0);
    const auto clipped =
        cruncher->generateSequenceForBasis<CrunchedValues>(PVChartBasisTime, PVChartTypeSpeed, 0, -20, 1000000);
    EXPECT_EQ(valuesOf(*clipped), valuesOf(*whole));
    // A range past the end, one reversed, or one before the start yields a non-null but empty
    // result.
    for (auto [start, end] : {std::pair<qint64, qint64>{90, 100}, {50, 40}, {-5, -1}}) {
        const auto beyond =
            cruncher->generateSequenceForBasis<CrunchedValues>(PVChartBasisTime, PVChartTypeSpeed, 0, start, end);
        ASSERT_TRUE(beyond) << start;
        EXPECT_TRUE(beyond->empty()) << start;
    }
    // A range whose start equals its end holds no points, so its value is NaN.
    EXPECT_TRUE(std::isnan(cruncher->splitValueForBasis(PVChartBasisTime, PVChartTypeHeartRate, 0, 5, 5)));

    Track withoutPositions = SyntheticTrack().straight(10, 5.0).heartrate(constant(140)).build();
    for (TrackPoint& point : withoutPositions)
        point.coordinate() = GeoCoordinate();
    auto unplaced = cruncherFor(withoutPositions);
    const auto ignored = unplaced->generateSequenceForBasis(PVChartBasisDistance, PVChartTypeHeartRate, 0);
    ASSERT_TRUE(ignored);
    // Points without a position are skipped on the distance basis but still counted on the time
    // basis.
    EXPECT_TRUE(ignored->empty()) << "no point has a position on the distance basis";
    EXPECT_EQ(unplaced->generateSequenceForBasis(PVChartBasisTime, PVChartTypeHeartRate, 0)->size(), 10u);
}

TEST_F(CruncherSplitsTest, OneValueOverARange)
{
    SyntheticTrack builder;
    // Points 1 to 4 read 141 and points 5 to 10 read 142.
    builder.straight(10, 5.0).heartrate([](double seconds) { return seconds < 5 ? 141.0 : 142.0; });
    auto cruncher = cruncherFor(builder.build());
    // Points 1 to 10: four of 141 and six of 142, 141.6. Points 3 to 6: 141, 141, 142 and 142,
    // 141.5, rounded away from zero.
    EXPECT_EQ(cruncher->splitValueForBasis(PVChartBasisTime, PVChartTypeHeartRate, 0, 0, 10), 142.0);
    EXPECT_EQ(cruncher->splitValueForBasis(PVChartBasisTime, PVChartTypeHeartRate, 0, 2, 6), 142.0);
    EXPECT_EQ(cruncher->splitValueForBasis(PVChartBasisTime, PVChartTypeHeartRate, 0, 2, 4), 141.0);
}

// 5 m/s is 18 km/h. A rise of 0.25 m per 5 m step is a 5 % gradient.
TEST_F(CruncherSplitsTest, NormalizedSpeedWeighsTheGradient)
{
    SyntheticTrack builder;
    builder.straight(120, 5.0).altitude(linear(400.0, 0.25)); // 5 % up
    auto cruncher = cruncherFor(builder.build());
    const auto speeds = valuesOf(*cruncher->generateSplitsForBasis(PVChartBasisTime, 60.0, PVChartTypeSpeed, 0));
    const auto gradients = valuesOf(*cruncher->generateSplitsForBasis(PVChartBasisTime, 60.0, PVChartTypeGradient, 0));
    const auto normalized = valuesOf(*cruncher->generateSplitsForBasis(PVChartBasisTime, 60.0, PVChartTypeNormSpeed, 0));
    const auto adjustment = valuesOf(
        *cruncher->generateSplitsForBasis(PVChartBasisTime, 60.0, PVChartTypeNormSpeed, PVChartValueTypeDelta));
    ASSERT_EQ(normalized.size(), 2u);
    for (size_t index = 0; index < normalized.size(); ++index) {
        EXPECT_DOUBLE_EQ(normalized[index], TarvikDataCruncher::normalizeSpeed(speeds[index], gradients[index]));
        // The delta of normalized speed is the adjustment that normalizing adds to the plain
        // speed.
        EXPECT_NEAR(adjustment[index], normalized[index] - speeds[index], 1e-9);
    }
    // The first split's first point has no earlier altitude; the second climbs 5 % all through.
    EXPECT_NEAR(normalized[1], 18.0 * (2.0 - std::exp(-0.05 * std::pow(10.0, 1.05))), 1e-2);
    EXPECT_GT(normalized[0], 18.0);
    EXPECT_EQ(TarvikDataCruncher::normalizeSpeed(18.0, 0.0), 18.0);
    EXPECT_DOUBLE_EQ(TarvikDataCruncher::normalizeSpeed(18.0, -0.3), 18.0 * std::exp(-1.5 * 0.12));
    // The expected values are those the test fixes for normalizeSpeed. A gradient of 0 leaves the
    // speed unchanged, and a NaN gradient gives the same result as 0.2.
    EXPECT_DOUBLE_EQ(TarvikDataCruncher::normalizeSpeed(18.0, kNaN), TarvikDataCruncher::normalizeSpeed(18.0, 0.2))
        << "an unknown gradient counts as steep";
}

TEST_F(CruncherSplitsTest, RecordedSpeedsAndDistances)
{
    SyntheticTrack builder;
    // 101 points, 4 m apart by recorded distance, with no time stamps.
    builder.straight(100, 4.0).recordDistanceAndSpeed().withoutTimeStamps();
    Track points = builder.build();
    for (size_t index = 0; index < points.size(); ++index) {
        points[index].coordinate() = GeoCoordinate();
        points[index].setDistance(4.0 * double(index));
    }
    auto cruncher = cruncherFor(points);
    // The cruncher uses coordinates for distance by default. With every position cleared, no point
    // has a distance, so there are no splits.
    EXPECT_TRUE(cruncher->generateSplitsForBasis(PVChartBasisDistance, 100.0, PVChartTypeDistance, 0)->empty())
        << "without positions nor the recorded values nothing has a position";
    cruncher->setUseCoordinatesForDistanceCalculation(false);
    // With recorded distances, 0 to 400 m splits into four splits of 100 m each. The cruncher then
    // reports that it used the precalculated distance.
    const auto splits = cruncher->generateSplitsForBasis(PVChartBasisDistance, 100.0, PVChartTypeDistance, 0);
    EXPECT_EQ(unitsOf(*splits), (std::vector<double>(4, 100.0)));
    EXPECT_TRUE(cruncher->usePrecalculatedDistance());
}

} // namespace
