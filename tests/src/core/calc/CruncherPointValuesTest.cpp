/*
 * Tests the per-point values the cruncher computes for each chart type: heart-rate dropouts and
 * percent of maximum, gradient, the other sensor channels, calories and TRIMP from the athlete
 * profile, elevation over zero altitudes, and smoothed extremes. Most tests build a synthetic
 * track, wrap it with cruncherFor and read a time-basis sequence through sequence(). Others call
 * crunchValueFromPoint directly, with prepareDataFlagsForChartType called first.
 * interpolatedAltitudeAtPointIndex is compared with walkedAltitude, a stepwise reference, over 200
 * seeded random tracks.
 */
#include "CalcTestSupport.h"

#include "src/core/calc/CaloriesFromHeartRate.h"

#include "framework/common/ChartTypes.h"

#include <QRandomGenerator>

using namespace tarvik::test;

namespace {

using CruncherPointValuesTest = CruncherTest;

// The values of a time-basis sequence over the whole track.
std::vector<double> sequence(TarvikDataCruncher& cruncher, int chartType)
{
    // The CrunchedValues form gives plain values to compare with vectors. A null result, which a
    // track of fewer than two points produces, becomes an empty vector.
    const auto points = cruncher.generateSequenceForBasis<CrunchedValues>(PVChartBasisTime, chartType, 0);
    return points ? valuesOf(*points) : std::vector<double>();
}

// straight(6, …) makes seven points at seconds 0 to 6, and the sequence starts at the second
// point, so there are six values. Second 3 has no reading and second 4 reads 12; both repeat 140,
// the last valid rate, until 150 arrives at second 5.
TEST_F(CruncherPointValuesTest, AHeartRateDropoutKeepsTheLastValidRate)
{
    SyntheticTrack builder;
    builder.straight(6, 4.0).heartrate([](double seconds) -> std::optional<double> {
        if (seconds == 3)
            return std::nullopt;
        if (seconds == 4)
            return 12; // below 20: a sensor that lost contact
        return seconds < 3 ? 140 : 150;
    });
    auto cruncher = cruncherFor(builder.build());
    EXPECT_EQ(sequence(*cruncher, PVChartTypeHeartRate), (std::vector<double>{140, 140, 140, 140, 150, 150}));
    // A range that starts inside the dropout starts with the rate in force there.
    const auto fromDropout =
        cruncher->generateSequenceForBasis<CrunchedValues>(PVChartBasisTime, PVChartTypeHeartRate, 0, 3, 6);
    // The range from 3 to 6 yields points 4 to 6. Point 4's reading is invalid, so its value comes
    // from before the range: 140, then 150 and 150.
    EXPECT_EQ(valuesOf(*fromDropout), (std::vector<double>{140, 150, 150}));
}

// Without a profile each percent value is NaN, and a maximum over 2 s splits of those NaN values
// is NaN as well. With a maximum of 180, each rate of 153 becomes 153/180 = 0.85.
TEST_F(CruncherPointValuesTest, HeartRateInPercentOfTheMaximum)
{
    SyntheticTrack builder;
    builder.straight(3, 4.0).heartrate(constant(153));
    auto withoutAthlete = cruncherFor(builder.build());
    for (double value : sequence(*withoutAthlete, PVChartTypeHeartRatePercentHRmax))
        EXPECT_TRUE(std::isnan(value)) << "no maximum heart rate";
    AthleteProfile profile;
    profile.maximumHeartrate = 180;
    const auto highest = withoutAthlete->generateSplitsForBasis<CrunchedValues>(
        PVChartBasisTime, 2.0, PVChartTypeHeartRatePercentHRmax, PVChartValueTypeMaximum);
    ASSERT_EQ(highest->size(), 2u);
    EXPECT_TRUE(std::isnan((*highest)[0].value)) << "no extremes among missing values";
    auto withAthlete = cruncherFor(builder.build(), &profile);
    EXPECT_EQ(sequence(*withAthlete, PVChartTypeHeartRatePercentHRmax), (std::vector<double>(3, 153.0 / 180.0)));
}

// The cruncher remembers the last altitude between calls. The first call has none and gives 0.
// Repeating it for the same point compares 101 with the stored 101, giving 0. The step from point
// 1 to point 2 stands still, and the gradient over no distance is NaN.
TEST_F(CruncherPointValuesTest, TheGradientBetweenTwoPointsAtOnePlaceIsNotANumber)
{
    SyntheticTrack builder;
    builder.straight(1, 10.0).standStill(1).altitude(linear(100.0, 1.0));
    auto cruncher = cruncherFor(builder.build());
    cruncher->prepareDataFlagsForChartType(PVChartTypeGradient);
    EXPECT_EQ(cruncher->crunchValueFromPoint(track()[1], 1, track()[0], PVChartBasisTime, PVChartTypeGradient), 0.0)
        << "no earlier altitude yet";
    EXPECT_NEAR(cruncher->crunchValueFromPoint(track()[1], 1, track()[0], PVChartBasisTime, PVChartTypeGradient), 0.0,
                1e-12)
        << "the same altitude again";
    EXPECT_TRUE(std::isnan(
        cruncher->crunchValueFromPoint(track()[2], 2, track()[1], PVChartBasisTime, PVChartTypeGradient)));
}

// The chart types are listed by number and include every type from 36 up to kPVChartTypeCount
// except two. They give 0.0 on both bases. Percent of maximum is left out, and gears is checked
// separately below; gears, like samples, gives 1 per point.
TEST_F(CruncherPointValuesTest, ChartTypesWithoutAPerPointRuleContributeZero)
{
    SyntheticTrack builder;
    builder.straight(2, 4.0).heartrate(constant(150)).power(constant(200)).altitude(constant(300));
    AthleteProfile profile;
    auto cruncher = cruncherFor(builder.build(), &profile);
    std::vector<int> types = {18};
    for (int type = 19; type <= 32; ++type)
        types.push_back(type);
    for (int type = 36; type < kPVChartTypeCount; ++type)
        if (type != PVChartTypeHeartRatePercentHRmax && type != PVChartTypeGears)
            types.push_back(type);
    for (int type : types)
        for (int basis : {PVChartBasisDistance, PVChartBasisTime})
            EXPECT_EQ(cruncher->crunchValueFromPoint(track()[1], 1, track()[0], basis, type), 0.0)
                << qPrintable(PVChartTypeKey(type));
    EXPECT_EQ(cruncher->crunchValueFromPoint(track()[1], 1, track()[0], PVChartBasisTime, PVChartTypeGears), 1.0);
    EXPECT_EQ(cruncher->crunchValueFromPoint(track()[1], 1, track()[0], PVChartBasisTime, PVChartTypeSamples), 1.0);
}

// Points lie 2 s apart over 8 s, so there are five points and four values. Cadence 80 + t reads 82
// to 88 at seconds 2 to 8, and temperature 20 − 0.5 t reads 19 to 16.
TEST_F(CruncherPointValuesTest, ReadingsOfTheOtherChannels)
{
    SyntheticTrack builder(2.0);
    builder.straight(8, 4.0).power(constant(200)).cadence(linear(80, 1)).temperature(linear(20.0, -0.5));
    auto cruncher = cruncherFor(builder.build());
    (*activity->track())[2].setVerticalOscillation(0.125);
    (*activity->track())[2].setStanceTime(0.25);
    (*activity->track())[2].setLeftRightBalance(52.0);
    EXPECT_EQ(sequence(*cruncher, PVChartTypeCadence), (std::vector<double>{82, 84, 86, 88}));
    EXPECT_EQ(sequence(*cruncher, PVChartTypeTemperature), (std::vector<double>{19, 18, 17, 16}));
    // Energy per value is 2 s × 200 W = 400 J, shown as 0.4.
    EXPECT_EQ(sequence(*cruncher, PVChartTypeEnergy), (std::vector<double>{0.0, 0.4, 0.4, 0.4}))
        << "2 s at the previous point's 200 W; the first has no previous reading";
    // The readings set on point 2 scale by 1000 (0.125 becomes 125, 0.25 becomes 250) and carry on
    // to the later points; point 1 reads 0.
    EXPECT_EQ(sequence(*cruncher, PVChartTypeVerticalOscillation), (std::vector<double>{0, 125, 125, 125}));
    EXPECT_EQ(sequence(*cruncher, PVChartTypeStanceTime), (std::vector<double>{0, 250, 250, 250}));
    const std::vector<double> balance = sequence(*cruncher, PVChartTypeLeftRightBalance);
    ASSERT_EQ(balance.size(), 4u);
    // A balance of 52.0 on point 2 appears as 0.02 in the second value.
    EXPECT_NEAR(balance[1], 0.02, 1e-12);
}

TEST_F(CruncherPointValuesTest, CaloriesAndTrimpUseTheAthleteOnTheDay)
{
    SyntheticTrack builder(10.0);
    builder.straight(30, 3.0).heartrate(constant(150));
    // x is (150 − 50) / (190 − 50) ≈ 0.714, taken from the profile's 190 and 50. Each 10 s
    // interval adds 10/60 min × 0.64 × x × e^(factor·x), with factor 1.92 for gender 0 and 1.67
    // for gender 1.
    const auto trimp = [](double factor) {
        const double x = (150.0 - 50.0) / (190.0 - 50.0);
        return 10.0 / 60.0 * 0.64 * x * std::exp(factor * x);
    };
    for (qint32 gender : {0, 1}) {
        AthleteProfile profile{gender, 40.0, 75.0, {}, 190, 50};
        auto cruncher = cruncherFor(builder.build(), &profile);
        const std::vector<double> values = sequence(*cruncher, PVChartTypeTrimp);
        // 30 s at 10 s per point gives four points and three values.
        ASSERT_EQ(values.size(), 3u);
        for (double value : values)
            EXPECT_NEAR(value, trimp(gender == 0 ? 1.92 : 1.67), 1e-12) << "gender " << gender;
        const std::vector<double> calories = sequence(*cruncher, PVChartTypeCalories);
        ASSERT_EQ(calories.size(), 3u);
        EXPECT_NEAR(calories[0], PVCaloriesFromHeartRate(gender, 10, 75, 75, 40, 0), 1e-9)
            << "the first interval has no earlier rate";
        EXPECT_NEAR(calories[2], PVCaloriesFromHeartRate(gender, 10, 150, 75, 40, 0), 1e-9);
    }
    auto withoutAthlete = cruncherFor(builder.build());
    // Without an athlete profile, TRIMP and calories are 0 at every point rather than NaN.
    EXPECT_EQ(sequence(*withoutAthlete, PVChartTypeTrimp), (std::vector<double>(3, 0.0)));
    EXPECT_EQ(sequence(*withoutAthlete, PVChartTypeCalories), (std::vector<double>(3, 0.0)));
}

TEST_F(CruncherPointValuesTest, ElevationClimbAndAscent)
{
    // Altitudes are indexed by second, so the six points read 100, 104, 0, 0, 110, 106. The zeros
    // at points 2 and 3 count as missing.
    const std::vector<double> altitudes = {100, 104, 0, 0, 110, 106};
    SyntheticTrack builder;
    builder.straight(5, 10.0).altitude([altitudes](double seconds) { return altitudes[size_t(seconds)]; });
    auto cruncher = cruncherFor(builder.build());
    // The two missing altitudes lie a third and two thirds of the way from 104 to 110.
    const std::vector<double> elevation = sequence(*cruncher, PVChartTypeElevation);
    ASSERT_EQ(elevation.size(), 5u);
    // The sequence starts at point 1, so elevation[1] is point 2 (106) and elevation[2] is point 3
    // (108).
    EXPECT_NEAR(elevation[1], 106.0, 1e-6);
    EXPECT_NEAR(elevation[2], 108.0, 1e-6);
    const std::vector<double> ascent = sequence(*cruncher, PVChartTypeAscent);
    const std::vector<double> climb = sequence(*cruncher, PVChartTypeClimb);
    ASSERT_EQ(ascent.size(), 5u);
    EXPECT_EQ(ascent[0], 0.0) << "no earlier altitude";
    // Ascent is the signed change from the previous point: point 2 is 106 − 104 = 2 and point 5 is
    // 106 − 110 = −4. Climb keeps only rises, so it is 0 at point 5 and 110 − 108 = 2 at point 4.
    EXPECT_NEAR(ascent[1], 2.0, 1e-6);
    EXPECT_NEAR(ascent[4], -4.0, 1e-6);
    EXPECT_EQ(climb[4], 0.0);
    EXPECT_NEAR(climb[3], 2.0, 1e-6);
}

TEST_F(CruncherPointValuesTest, ElevationFromTheRawAltitudeWhenOnlyThatWasRecorded)
{
    SyntheticTrack builder;
    builder.straight(3, 10.0);
    Track points = builder.build();
    for (TrackPoint& point : points)
        point.coordinate().setAltitudeRaw(250.0);
    auto cruncher = cruncherFor(points);
    EXPECT_EQ(sequence(*cruncher, PVChartTypeElevation), (std::vector<double>(3, 250.0)));
    EXPECT_TRUE(cruncher->useRawAltitudeWhenRequestingAltitude());
}

TEST_F(CruncherPointValuesTest, AZeroAltitudeTakesItsNeighbours)
{
    struct Case {
        const char* name;
        std::vector<double> altitudes;
        qint64 index;
        double expected;
    };
    // Four points lie 10 m apart. Between 100 and 130, index 1 is 10 m from the earlier and 20 m
    // from the later altitude, giving 100 + 10·30/30 = 110. A NaN is not 0, so it counts as found;
    // the later side then yields NaN and the earlier 100 is kept.
    const Case cases[] = {
        {"between two, weighted by distance", {100, 0, 0, 130}, 1, 110},
        {"nearer the later one", {100, 0, 0, 130}, 2, 120},
        {"at the start: the later one", {0, 0, 50, 60}, 0, 50},
        {"at the end: the earlier one", {40, 50, 0, 0}, 3, 50},
        {"not a number counts as an altitude", {100, 0, kNaN, 130}, 1, 100},
        {"none at all", {0, 0, 0, 0}, 2, kNaN},
    };
    for (const Case& c : cases) {
        SyntheticTrack builder;
        builder.straight(3, 10.0).altitude([c](double seconds) { return c.altitudes[size_t(seconds)]; });
        auto cruncher = cruncherFor(builder.build());
        cruncher->prepareDataFlagsForChartType(PVChartTypeElevation);
        const double altitude = cruncher->interpolatedAltitudeAtPointIndex(c.index);
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(altitude)) << c.name;
        else
            EXPECT_NEAR(altitude, c.expected, 1e-6) << c.name;
    }
}

// The walk outward from a point, step by step, as the interpolation was first written.
double walkedAltitude(const TarvikDataCruncher& cruncher, const Track& track, qint64 index)
{
    const qint64 count = qint64(track.size());
    // nearest steps one point at a time in the given direction, adding each step's absolute
    // distance. It returns the first altitude that is not 0.0. An index outside the track, or with
    // no neighbour that way, gives NaN, as does reaching the end without a nonzero altitude.
    const auto nearest = [&](int direction, double& distance) {
        if (index < 0 || index >= count || index + direction < 0 || index + direction >= count)
            return kNaN;
        for (qint64 point = index; point + direction >= 0 && point + direction < count; point += direction) {
            const TrackPoint& next = track[size_t(point + direction)];
            distance += std::fabs(cruncher.distanceFromTrackPoint(track[size_t(point)], next));
            const double altitude = cruncher.altitudeForTrackPoint(next);
            if (altitude != 0.0)
                return altitude;
        }
        return kNaN;
    };
    double before = 0.0;
    double after = 0.0;
    const double b = nearest(-1, before);
    const double f = nearest(+1, after);
    if (std::isnan(b))
        return f;
    // With both sides found and some distance between them, the result lies linearly between them
    // by distance from the earlier side. With no later altitude, or zero total distance, the
    // earlier one is kept; with no earlier one, the later one is returned, which is NaN when
    // neither exists.
    return !std::isnan(f) && before + after > 0.0 ? b + before * (f - b) / (before + after) : b;
}

TEST_F(CruncherPointValuesTest, TheInterpolationEqualsTheStepwiseWalk)
{
    // The fixed seed makes the 200 rounds repeatable. Each point is zero half the time, NaN a
    // tenth of the time and otherwise between 200 and 300 m. One in eight points moves to 0,0 and
    // one in eight loses its recorded distance.
    QRandomGenerator random(25);
    for (int round = 0; round < 200; ++round) {
        SyntheticTrack builder;
        builder.straight(24, 3.0 + random.bounded(10.0), random.bounded(360.0)).recordDistanceAndSpeed();
        Track points = builder.build();
        for (TrackPoint& point : points) {
            const int kind = random.bounded(10);
            const double altitude = kind < 5 ? 0.0 : kind == 5 ? kNaN : 200.0 + random.bounded(100.0);
            point.coordinate().setAltitude(altitude);
            point.coordinate().setAltitudeRaw(altitude);
            if (random.bounded(8) == 0)
                point.coordinate() = GeoCoordinate(0.0, 0.0, altitude, altitude);
            if (random.bounded(8) == 0)
                point.setDistance({});
        }
        auto cruncher = cruncherFor(points);
        // Rounds alternate between coordinate and recorded distances, and every third round
        // supplies precomputed step distances, so each distance source is compared with the walk.
        cruncher->setUseCoordinatesForDistanceCalculation(round % 2 == 0);
        if (round % 3 == 0)
            cruncher->setTrackStepDistances(std::make_shared<const TrackStepDistances>(points));
        cruncher->prepareDataFlagsForChartType(PVChartTypeAscent);
        // Indexes −1 and size lie outside the track, and both implementations must give NaN there.
        for (qint64 index = -1; index <= qint64(points.size()); ++index) {
            const double expected = walkedAltitude(*cruncher, points, index);
            const double altitude = cruncher->interpolatedAltitudeAtPointIndex(index);
            if (std::isnan(expected))
                ASSERT_TRUE(std::isnan(altitude)) << "round " << round << " index " << index;
            else
                ASSERT_NEAR(altitude, expected, 1e-9) << "round " << round << " index " << index;
        }
    }
}

TEST_F(CruncherPointValuesTest, ExtremesAreSmoothedOverTwoPoints)
{
    SyntheticTrack builder;
    // One second at each of 5, 15, 5 and 5 m/s gives the 18, 54, 18 and 18 km/h that the smoothing
    // below works on.
    builder.straight(1, 5.0).straight(1, 15.0).straight(1, 5.0).straight(1, 5.0);
    auto cruncher = cruncherFor(builder.build());
    // 18, 54, 18 and 18 km/h become 18, 36, 36 and 18.
    const auto maximum =
        cruncher->generateSplitsForBasis<CrunchedValues>(PVChartBasisTime, 4.0, PVChartTypeSpeed, PVChartValueTypeMaximum);
    ASSERT_EQ(maximum->size(), 1u);
    EXPECT_NEAR((*maximum)[0].value, 36.0, 1e-2);
    const auto minimum =
        cruncher->generateSplitsForBasis<CrunchedValues>(PVChartBasisTime, 4.0, PVChartTypeSpeed, PVChartValueTypeMinimum);
    EXPECT_NEAR((*minimum)[0].value, 18.0, 1e-2);
    // Pace swaps them: its maximum is the fastest, 100 s/km after smoothing 200 and 66.7.
    const auto fastestPace =
        cruncher->generateSplitsForBasis<CrunchedValues>(PVChartBasisTime, 4.0, PVChartTypePace, PVChartValueTypeMaximum);
    EXPECT_NEAR((*fastestPace)[0].value, (200.0 + 1000.0 / 15.0) / 2.0, 0.05);
}

} // namespace
