/*
 * Loads the recorded ride sample and checks the statistics computed over its whole track: the
 * geodesic distance against the device's recorded one, a shorter duration once stops are found,
 * identical results when a step-distance table is supplied, and a fastest-kilometre segment
 * between the average speed and one and a half times the maximum.
 */
#include "CalcTestSupport.h"

#include "fixtures/RecordedRide.h"
#include "support/TestData.h"

#include "src/core/calc/ActivityStops.h"
#include "src/core/calc/BestSegments.h"
#include "src/core/calc/TrackStatistics.h"
#include "src/core/model/ActivitySegment.h"

using namespace tarvik::test;

namespace {

TEST(RecordedRideStatisticsTest, FiguresOfTheRealRide)
{
    TARVIK_REQUIRE_SAMPLES();
    ScopedUnitOptions units{kMetricUnits};
    const auto ride = activityWithTrack(readRecordedRide(samplePath(QString::fromLatin1(kRecordedRideSample))));
    ASSERT_EQ(ride->countOfTrack(), 10686);
    const Track& track = *ride->track();
    const double recordedDistance = track.back().distance().doubleValue();

    TrackStatistics before;
    calculateAutomaticPropertiesInTrack(*ride, track, 0, qint64(track.size()) - 1, before);
    // The tolerance is 2% of the recorded distance, so a 40 km record allows 0.8 km either way.
    EXPECT_NEAR(before.rawDistance, recordedDistance, 0.02 * recordedDistance) << "geodesic against the device's";
    ride->setMaxSpeed(before.maxSpeed);
    // The first pass's maximum speed is stored before stops are found, and 1.5 / 3.6 turns 1.5
    // km/h into about 0.42 m/s. The stops shorten the duration but leave the raw distance
    // unchanged, which the second pass checks.
    findStopsWithThreshold(*ride, 1.5 / 3.6, false, nullptr);

    TrackStatistics after;
    calculateAutomaticPropertiesInTrack(*ride, track, 0, qint64(track.size()) - 1, after);
    EXPECT_LT(after.duration, after.rawDuration);
    EXPECT_DOUBLE_EQ(after.rawDistance, before.rawDistance);
    EXPECT_GT(after.averageHeartrate, 60);
    EXPECT_LT(after.averageHeartrate, 200);
    EXPECT_GT(after.ascent, 0.0);
    EXPECT_LT(after.descent, 0.0);

    const TrackStepDistances steps(track);
    TrackStatistics withTable;
    calculateAutomaticPropertiesInTrack(*ride, track, 0, qint64(track.size()) - 1, withTable, &steps);
    EXPECT_TRUE(sameBits(withTable.distance, after.distance)) << "the step table gives the same distances";
    EXPECT_TRUE(sameBits(withTable.maxGradient, after.maxGradient));

    calculateSegmentsWithAthlete(*ride, nullptr);
    const auto kilometre = ride->segmentOfType(TarvikActivitySegementTypeFastestMetric, 1000.0);
    ASSERT_TRUE(kilometre);
    EXPECT_GE(kilometre->value(), after.averageSpeed);
    EXPECT_LE(kilometre->value(), after.maxSpeed * 1.5);
}

} // namespace
