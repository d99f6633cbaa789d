/*
 * Checks that a table of distances from each track point back to the previous point that has a
 * position gives the same chart results as working the distances out on demand, for every chart
 * type and basis. testRide builds one track with altitudes of 0, points without positions, a stop
 * and a split. TheTableChangesNoResult runs two crunchers over that track, one reading the shared
 * table and one not, and compares every generated value. The last test checks the table's own
 * answers on a small track, and that a cruncher refuses a table whose size does not match its
 * track.
 */
#include "CalcTestSupport.h"

#include "fixtures/RecordedRide.h"
#include "support/TestData.h"

#include "framework/common/ChartTypes.h"

using namespace tarvik::test;

namespace {

// The first 2,000 points of the real ride, or a synthetic ride when the samples are absent,
// with what the distance rules must pass over: altitudes of 0, missing positions, pauses, laps.
Track testRide()
{
    Track ride;
    // With the recorded samples present the real ride is read; otherwise a synthetic ride of
    // straights and a loop stands in, with every sensor channel filled so that each chart type has
    // data.
    if (samplesMissingReason().isEmpty()) {
        ride = readRecordedRide(samplePath(QString::fromLatin1(kRecordedRideSample)));
        // The full recording's point count is checked before truncating, so a changed sample file
        // shows up here and not as an unexplained chart difference.
        EXPECT_EQ(ride.size(), 10686u);
        ride.resize(2000);
    } else {
        ride = SyntheticTrack()
                   .straight(600, 6.0, 30.0)
                   .loop(900, 8.0, 2400.0)
                   .straight(500, 7.0, 200.0)
                   .altitude([](double seconds) { return 300.0 + 40.0 * std::sin(seconds / 200.0); })
                   .heartrate(linear(110.0, 0.02))
                   .cadence(constant(85))
                   .power(linear(150.0, 0.05))
                   .temperature(constant(18.0))
                   .recordDistanceAndSpeed()
                   .build();
    }
    // The indexes below assume the ride has more than 1,200 points, which both branches give.
    for (size_t index = 300; index < 340; ++index)
        ride[index].coordinate().setAltitude(0.0);
    for (size_t index = 700; index < 705; ++index)
        ride[index].coordinate() = GeoCoordinate();
    ride[900].setIsStop(true);
    ride[901].setIsStop(true);
    ride[1200].setIsSplitPoint(true);
    return ride;
}

TEST(StepDistancesTest, TheTableChangesNoResult)
{
    ScopedUnitOptions units(kMetricUnits);
    const auto activity = activityWithTrack(testRide());
    AthleteProfile profile;
    profile.maximumHeartrate = 190;
    const auto athlete = athleteOn(*activity->date(), profile);
    // The table is built once from the activity's own track and shared by every cruncher below, so
    // each comparison reads the same precomputed steps.
    const auto steps = std::make_shared<const TrackStepDistances>(*activity->track());

    for (int chartType = 0; chartType < kPVChartTypeCount; ++chartType) {
        for (int basis : {PVChartBasisDistance, PVChartBasisTime}) {
            // Splits are 1,000 m long on the distance basis and 60 s long on the time basis.
            const double splitLength = basis == PVChartBasisDistance ? 1000.0 : 60.0;
            // Each call yields three generations: the whole sequence, splits over the whole track,
            // and splits restricted by the extra bounds 400 and 1500.
            const auto generate = [&](TarvikDataCruncher& cruncher) {
                std::vector<std::optional<CrunchedValues>> results;
                results.push_back(cruncher.generateSequenceForBasis<CrunchedValues>(basis, chartType, 0));
                results.push_back(cruncher.generateSplitsForBasis<CrunchedValues>(basis, splitLength, chartType, 0));
                results.push_back(
                    cruncher.generateSplitsForBasis<CrunchedValues>(basis, splitLength, chartType, 0, 400, 1500));
                return results;
            };
            auto onDemand = TarvikDataCruncher::cruncherForActivity(*activity, athlete.get());
            // This cruncher gives up the table and measures each step when asked, and so provides
            // the reference values.
            onDemand->setUsesTrackStepDistances(false);
            auto fromTable = TarvikDataCruncher::cruncherForActivity(*activity, athlete.get());
            fromTable->setTrackStepDistances(steps);
            const auto expected = generate(*onDemand);
            const auto actual = generate(*fromTable);
            for (size_t generation = 0; generation < expected.size(); ++generation) {
                const std::vector<double> values = valuesOf(*expected[generation]);
                const std::vector<double> tabled = valuesOf(*actual[generation]);
                ASSERT_EQ(values.size(), tabled.size()) << qPrintable(PVChartTypeKey(chartType)) << " basis " << basis;
                // Every value must match exactly, not just be close, so any reordering of
                // floating-point work shows up.
                for (size_t index = 0; index < values.size(); ++index)
                    ASSERT_TRUE(sameBits(values[index], tabled[index]))
                        << qPrintable(PVChartTypeKey(chartType)) << " basis " << basis << " generation " << generation
                        << " point " << index << ": " << values[index] << " against " << tabled[index];
            }
        }
    }
}

TEST(StepDistancesTest, ChartPointsAndCompactValuesAgree)
{
    // Imperial units here make sure the agreement does not depend on the metric case used above.
    ScopedUnitOptions units(kImperialUnits);
    const auto activity = activityWithTrack(testRide());
    auto cruncher = TarvikDataCruncher::cruncherForActivity(*activity, nullptr);
    for (int chartType : {PVChartTypeSpeed, PVChartTypePace, PVChartTypeElevation, PVChartTypeGradient,
                          PVChartTypeHeartRate, PVChartTypeNormSpeed}) {
        for (int basis : {PVChartBasisDistance, PVChartBasisTime}) {
            for (int valueType : {PVChartValueTypeAverage, PVChartValueTypeMaximum, PVChartValueTypeDelta}) {
                // The plain overload and the CrunchedValues overload must give the same values for
                // every value type, both as a sequence and as 500-unit splits.
                EXPECT_TRUE(sameValues(cruncher->generateSequenceForBasis(basis, chartType, valueType),
                                       cruncher->generateSequenceForBasis<CrunchedValues>(basis, chartType, valueType)))
                    << chartType;
                EXPECT_TRUE(sameValues(cruncher->generateSplitsForBasis(basis, 500.0, chartType, valueType),
                                       cruncher->generateSplitsForBasis<CrunchedValues>(basis, 500.0, chartType,
                                                                                        valueType)))
                    << chartType;
            }
        }
    }
}

TEST(StepDistancesTest, DistancesToThePreviousValidPoint)
{
    // The straight has points 0 to 5 spaced 10 m apart, and point 2 loses its position.
    Track track = SyntheticTrack().straight(5, 10.0).build();
    track[2].coordinate() = GeoCoordinate();
    const TrackStepDistances steps(track);
    EXPECT_EQ(steps.count(), 6);
    EXPECT_EQ(steps.distanceToPrevious(0), 0.0);
    EXPECT_EQ(steps.distanceToPrevious(1), track[1].distanceTo(track[0], true));
    EXPECT_EQ(steps.distanceToPrevious(2), 0.0) << "no position";
    // Point 3 measures back past the point without a position to point 1, so its step is about 20
    // m (two 10 m spacings), as the check below confirms.
    EXPECT_EQ(steps.distanceToPrevious(3), track[3].distanceTo(track[1], true)) << "over the point without one";
    EXPECT_EQ(steps.distanceBetween(track, 3, 1), track[3].distanceTo(track[1], true));
    // Points 4 and 1 are not adjacent valid points, so this distance comes from the coordinates
    // rather than from the table.
    EXPECT_EQ(steps.distanceBetween(track, 4, 1), track[4].distanceTo(track[1], true)) << "not a step: computed";
    EXPECT_NEAR(steps.distanceToPrevious(3), 20.0, 0.01);

    auto activity = activityWithTrack(track);
    auto cruncher = TarvikDataCruncher::cruncherForActivity(*activity, nullptr);
    // A table built for a 3-point track does not match this 6-point track, so the cruncher keeps a
    // table of its own track.
    cruncher->setTrackStepDistances(std::make_shared<const TrackStepDistances>(Track(3)));
    EXPECT_NE(cruncher->trackStepDistances()->count(), 3) << "a table of another track is not taken";
}

} // namespace
