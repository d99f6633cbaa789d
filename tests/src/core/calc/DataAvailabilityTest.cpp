/*
 * Checks how PVDataAvailabilityForActivities folds a list of activities into a PVDataAvailability
 * of byte flags, and how PVChartTypeIsAvailable, PVDataAvailabilityHasAny and
 * PVActivitiesHaveChartData read the result. Helpers build synthetic activities of three kinds:
 * full tracks, recorded distance and speed without positions, and timing only. availabilityOf runs
 * the fold into a fresh value. The tests expect every flag to start at 1 and an activity to clear
 * the flags it lacks. The flags for best segments follow the distance units in force during each
 * call, and the flag for swim lengths follows the activity type, its laps and its points.
 */
#include "CalcTestSupport.h"

#include "src/core/calc/DataAvailability.h"
#include "src/core/library/LibraryTestSupport.h"
#include "src/core/model/ActivitySegment.h"
#include "src/core/model/LapMetrics.h"

#include "framework/common/ChartTypes.h"

#include <array>

using namespace tarvik::test;

namespace {

// Viewing the struct as raw bytes only gives one flag per byte while every field of
// PVDataAvailability is a single byte and the struct has no padding; the empty-collection test
// relies on this.
const quint8* flagsOf(const PVDataAvailability& availability)
{
    return reinterpret_cast<const quint8*>(&availability);
}

std::shared_ptr<Activity> fullTrackActivity()
{
    // Positions with altitude and every sensor channel; the tests expect such a track to count as
    // track data with timing, and not as distance or speed data.
    return activityWithTrack(SyntheticTrack()
                                 .straight(120, 4.0)
                                 .altitude(linear(400.0, 0.1))
                                 .heartrate(constant(140))
                                 .cadence(constant(85))
                                 .power(constant(200))
                                 .temperature(constant(18))
                                 .build());
}

// Recorded distance and speed with timing, no positions.
std::shared_ptr<Activity> distanceAndTimingActivity()
{
    Track track = SyntheticTrack().straight(120, 3.0).recordDistanceAndSpeed().build();
    // Zeroing both coordinates of every point is how the tests leave an activity without positions
    // while the recorded distance and speed stay.
    for (TrackPoint& point : track) {
        point.coordinate().setLatitude(0.0);
        point.coordinate().setLongitude(0.0);
    }
    return activityWithTrack(std::move(track));
}

std::shared_ptr<Activity> timingOnlyActivity()
{
    // A stationary track with zeroed coordinates keeps only timing, which the timing test expects
    // to set its flag without counting as chart data.
    Track track = SyntheticTrack().standStill(60).build();
    for (TrackPoint& point : track) {
        point.coordinate().setLatitude(0.0);
        point.coordinate().setLongitude(0.0);
    }
    return activityWithTrack(std::move(track));
}

PVDataAvailability availabilityOf(const std::vector<std::shared_ptr<Activity>>& activities)
{
    PVDataAvailability availability;
    // The output needs no prior initialisation: the swim test reuses one value across calls and
    // sees a flag go back from 0 to 1, so the fold resets it first.
    PVDataAvailabilityForActivities(activities, &availability);
    return availability;
}

platform::Ref<TarvikActivitySegment> best(qint32 type)
{
    // Only the segment type varies between the bests the tests build; every other argument is
    // fixed.
    return TarvikActivitySegment::activitySegmentWithOfType(type, 1000.0, 4.0, 0, 10, std::nullopt);
}

} // namespace

TEST(DataAvailabilityTest, EmptyCollectionLeavesEveryFlagSetButHasNoChartData)
{
    const std::vector<std::shared_ptr<Activity>> none;
    const PVDataAvailability availability = availabilityOf(none);
    // With no activities nothing clears a flag, so every byte stays 1.
    for (size_t field = 0; field < sizeof(PVDataAvailability); ++field)
        EXPECT_EQ(flagsOf(availability)[field], 1) << field;
    // Some chart types stay unavailable even with every flag set, including an out-of-range 500,
    // so availability depends on more than the flags.
    for (int type : {0, 3, 9, 13, 19, 25, 31, 67})
        EXPECT_TRUE(PVChartTypeIsAvailable(unsigned(type), availability)) << type;
    for (unsigned type : {18u, 22u, 37u, 57u, 66u, 68u, 500u})
        EXPECT_FALSE(PVChartTypeIsAvailable(type, availability)) << type;
    // Chart data is judged from the activities themselves, which is why an empty list has none
    // despite the all-set flags.
    EXPECT_FALSE(PVActivitiesHaveChartData(none));
}

TEST(DataAvailabilityTest, TrackDataDistanceAndSpeedAreExclusivePerActivity)
{
    const auto full = fullTrackActivity();
    const auto distance = distanceAndTimingActivity();
    ASSERT_TRUE(distance->hasDistanceAndTimingInformation());
    ASSERT_TRUE(distance->hasSpeedAndTimingInformation());

    const PVDataAvailability alone = availabilityOf({full});
    EXPECT_EQ(alone.trackHasTrackDataAndTimingInformation, 1);
    EXPECT_EQ(alone.trackHasDistanceAndTimingInformation, 0);
    EXPECT_EQ(alone.trackHasSpeedAndTimingInformation, 0);

    // Flags combine across activities: the full track alone sets track data, but adding the
    // distance-only activity clears it, and neither distance nor speed survives the pair.
    const PVDataAvailability both = availabilityOf({full, distance});
    EXPECT_EQ(both.trackHasTrackDataAndTimingInformation, 0);
    EXPECT_EQ(both.trackHasDistanceAndTimingInformation, 0);
    EXPECT_EQ(both.trackHasSpeedAndTimingInformation, 0);
    EXPECT_FALSE(PVChartTypeIsAvailable(PVChartTypeSpeed, both));
    // The second activity alone: distance with timing, so speed and distance charts but no positions.
    const PVDataAvailability second = availabilityOf({distance});
    // hasSpeedAndTimingInformation is true for this activity, yet only the distance flag is set,
    // so recorded distance takes precedence over speed for one activity.
    EXPECT_EQ(second.trackHasDistanceAndTimingInformation, 1);
    EXPECT_EQ(second.trackHasSpeedAndTimingInformation, 0);
    EXPECT_TRUE(PVChartTypeIsAvailable(PVChartTypeSpeed, second));
    EXPECT_TRUE(PVChartTypeIsAvailable(PVChartTypeDistance, second));
    // Without positions there is no gradient, even though speed and distance charts are offered.
    EXPECT_FALSE(PVChartTypeIsAvailable(PVChartTypeGradient, second));
}

TEST(DataAvailabilityTest, TimingAloneIsNoChartData)
{
    const auto timing = timingOnlyActivity();
    ASSERT_TRUE(timing->hasTrackTimingInformation());
    const PVDataAvailability availability = availabilityOf({timing});
    EXPECT_EQ(availability.trackHasTimingInformation, 1);
    // Timing alone sets its own flag but makes PVDataAvailabilityHasAny false.
    EXPECT_FALSE(PVDataAvailabilityHasAny(availability));
    EXPECT_FALSE(PVActivitiesHaveChartData(std::vector{timing}));
    EXPECT_TRUE(PVActivitiesHaveChartData(std::vector{fullTrackActivity()}));
}

TEST(DataAvailabilityTest, ChartTypesNeedTheirFlags)
{
    struct Case {
        const char* name;
        void (*clear)(PVDataAvailability&);
        std::vector<int> unavailable;
        std::vector<int> available;
    };
    const Case cases[] = {
        {"no heart rate", [](PVDataAvailability& a) { a.trackHasHeartrateInformation = 0; }, {9, 6, 17, 63}, {0, 7}},
        {"no timing", [](PVDataAvailability& a) { a.trackHasTimingInformation = 0; }, {9}, {6, 13}},
        {"no elevation", [](PVDataAvailability& a) { a.trackHasElevationData = 0; }, {13, 10, 4}, {3}},
        {"no track data with timing", [](PVDataAvailability& a) { a.trackHasTrackDataAndTimingInformation = 0; },
         {13}, {10, 0}},
        // Distance from coordinates alone.
        {"positions only",
         [](PVDataAvailability& a) {
             // Clearing all three timing-based track flags leaves only positions, from which the
             // case still expects some chart types.
             a.trackHasTrackDataAndTimingInformation = a.trackHasDistanceAndTimingInformation = 0;
             a.trackHasSpeedAndTimingInformation = 0;
         },
         {0, 2}, {3, 14}},
    };
    for (const Case& c : cases) {
        PVDataAvailability availability;
        // Each case starts from every flag set, so only the flags that the case clears can explain
        // the types it expects to be unavailable.
        PVDataAvailabilityInit(&availability);
        c.clear(availability);
        for (int type : c.unavailable)
            EXPECT_FALSE(PVChartTypeIsAvailable(unsigned(type), availability)) << c.name << " " << type;
        for (int type : c.available)
            EXPECT_TRUE(PVChartTypeIsAvailable(unsigned(type), availability)) << c.name << " " << type;
    }
}

TEST(DataAvailabilityTest, BestsFollowTheDistanceUnitsOfEachCall)
{
    struct Case {
        std::vector<qint32> types;
        bool kilometres;
        // Distance speed, duration speed, distance power, duration power.
        std::array<quint8, 4> expected;
    };
    // Bests of types 0 and 4 only count as distance bests under kilometres, and types 1, 2 and 6
    // only give distance speed under miles; the duration flags are the same under both units in
    // every case.
    const Case cases[] = {
        {{0, 4}, true, {1, 0, 1, 0}},
        {{0, 4}, false, {0, 0, 0, 0}},
        {{1, 2, 6}, false, {1, 1, 0, 1}},
        {{1, 2, 6}, true, {0, 1, 0, 1}},
    };
    const auto activity = fullTrackActivity();
    for (const Case& c : cases) {
        QList<platform::Ref<TarvikActivitySegment>> bests;
        for (qint32 type : c.types)
            bests << best(type);
        // The same activity is reused, so each case replaces the bests of the one before.
        activity->setBestSegments(bests);
        // The units hold only for this iteration, which is what makes the flags differ between
        // otherwise equal cases.
        ScopedDistanceUnits units(c.kilometres);
        const PVDataAvailability a = availabilityOf({activity});
        EXPECT_EQ((std::array{a.activityHasBestsWithDistanceSpeed, a.activityHasBestsWithDurationSpeed,
                              a.activityHasBestsWithDistancePower, a.activityHasBestsWithDurationPower}),
                  c.expected);
        // The best-duration chart follows the distance-speed flag, while the best-power chart
        // needs either of the two power flags.
        EXPECT_EQ(PVChartTypeIsAvailable(PVChartTypeBestDuration, a), c.expected[0] == 1);
        EXPECT_EQ(PVChartTypeIsAvailable(PVChartTypeBestPower, a), c.expected[2] || c.expected[3]);
    }
}

TEST(DataAvailabilityTest, PoolSwimWithLapsAndNoPointsHasSwimLengths)
{
    FakeLibraryDocument document;
    // Without activity types in the document, the "Swimming" id would not resolve to a type.
    document.types = std::make_shared<TarvikActivityTypes>();
    const auto swim = std::make_shared<Activity>();
    swim->setTarvikData(&document);
    swim->setActivityTypeId(QStringLiteral("Swimming"));
    ASSERT_TRUE(swim->activityType() && swim->activityType()->isSwimmingActivity());
    PVDataAvailability availability;
    PVDataAvailabilityForActivities(std::vector{swim}, &availability);
    EXPECT_EQ(availability.activityHasSwimLengthsInformation, 0) << "no laps";

    // A single lap is enough to turn the swim-lengths flag on for a swimming activity without
    // points.
    swim->setLaps({LapMetrics::lapMetricsWithActivity(swim.get(), -1, -1, 1)});
    PVDataAvailabilityForActivities(std::vector{swim}, &availability);
    EXPECT_EQ(availability.activityHasSwimLengthsInformation, 1);
    EXPECT_TRUE(PVChartTypeIsAvailable(PVChartTypeSWOLF, availability));
    EXPECT_TRUE(PVDataAvailabilityHasAny(availability));

    // Once the activity has even one track point, the laps no longer count as swim lengths.
    swim->setNewTrack(SyntheticTrack().standStill(0).buildRef(), false);
    ASSERT_EQ(swim->numberOfTrackPoints(), 1);
    PVDataAvailabilityForActivities(std::vector{swim}, &availability);
    EXPECT_EQ(availability.activityHasSwimLengthsInformation, 0);

    const auto run = std::make_shared<Activity>();
    run->setTarvikData(&document);
    run->setActivityTypeId(QStringLiteral("Running"));
    // Laps on a type that is not swimming never set the flag.
    run->setLaps({LapMetrics::lapMetricsWithActivity(run.get(), -1, -1, 1)});
    PVDataAvailabilityForActivities(std::vector{run}, &availability);
    EXPECT_EQ(availability.activityHasSwimLengthsInformation, 0);
}
