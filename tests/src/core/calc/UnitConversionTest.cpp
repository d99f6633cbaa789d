/*
 * Checks how chart values held in metric units become display values for each chart type under
 * metric, imperial and nautical settings. It also checks how TarvikDataCruncher converts values
 * and normalizes split values. ScopedUnitOptions sets the unit options for its scope, so each
 * expectation is read under the options of the block that holds it.
 */
#include "CalcTestSupport.h"

#include "src/core/calc/ChartDisplayValue.h"

#include "framework/common/ChartTypes.h"

using namespace tarvik::test;

namespace {

TEST(UnitConversionTest, EveryChartTypeInMetricImperialAndNauticalUnits)
{
    struct Case {
        int chartType;
        double value;
        double metric, imperial, nauticalMetric, nauticalImperial;
    };
    // Speeds are held in km/h, so 36 km/h is 36/1.852 knots and 36/1.609344 mph.
    const double knots = 36.0 / 1.852;
    const double mph = 36.0 / 1.609344;
    // Best speed stays in km/h or mph even in nautical mode. Pace, in seconds per kilometre, is
    // multiplied by 1.609344 to get seconds per mile. Nautical distance is divided by 1.852 under
    // both systems. Heights become feet under imperial whatever the nautical flag, and 20 °C shows
    // as 68 °F while −10 °C shows as 14 °F. Heart rate, rate of climb and gradient never change.
    const Case cases[] = {
        {PVChartTypeSpeed, 36.0, 36.0, mph, knots, knots},
        {PVChartTypeNormSpeed, 36.0, 36.0, mph, knots, knots},
        {PVChartTypeWindSpeed, 36.0, 36.0, mph, knots, knots},
        {PVChartTypeBestSpeed, 36.0, 36.0, mph, 36.0, mph},
        {PVChartTypePace, 300.0, 300.0, 300.0 * 1.609344, 300.0, 300.0 * 1.609344},
        {PVChartTypeBestPace, 300.0, 300.0, 300.0 * 1.609344, 300.0, 300.0 * 1.609344},
        {PVChartTypeDistance, 10.0, 10.0, 10.0 / 1.609344, 10.0 / 1.852, 10.0 / 1.852},
        {PVChartTypeElevation, 100.0, 100.0, 328.08399, 100.0, 328.08399},
        {PVChartTypeElevationRaw, 100.0, 100.0, 328.08399, 100.0, 328.08399},
        {PVChartTypeAscent, 100.0, 100.0, 328.08399, 100.0, 328.08399},
        {PVChartTypeClimb, 100.0, 100.0, 328.08399, 100.0, 328.08399},
        {PVChartTypeDescent, -100.0, -100.0, -328.08399, -100.0, -328.08399},
        {PVChartTypeTemperature, 20.0, 20.0, 68.0, 20.0, 68.0},
        {PVChartTypeTemperatureApparent, -10.0, -10.0, 14.0, -10.0, 14.0},
        {PVChartTypeHeartRate, 150.0, 150.0, 150.0, 150.0, 150.0},
        {PVChartTypeRateOfClimb, 600.0, 600.0, 600.0, 600.0, 600.0},
        {PVChartTypeGradient, 0.05, 0.05, 0.05, 0.05, 0.05},
    };
    for (const Case& c : cases) {
        // The key only labels a failing row.
        const QString type = PVChartTypeKey(c.chartType);
        {
            ScopedUnitOptions units(kMetricUnits);
            EXPECT_NEAR(PVDisplayValueForChartType(c.chartType, false, c.value), c.metric, 1e-9) << qPrintable(type);
            EXPECT_NEAR(PVDisplayValueForChartType(c.chartType, true, c.value), c.nauticalMetric, 1e-9)
                << qPrintable(type);
        }
        {
            ScopedUnitOptions units(kImperialUnits);
            EXPECT_NEAR(PVDisplayValueForChartType(c.chartType, false, c.value), c.imperial, 1e-9) << qPrintable(type);
            EXPECT_NEAR(PVDisplayValueForChartType(c.chartType, true, c.value), c.nauticalImperial, 1e-9)
                << qPrintable(type);
        }
    }
}

TEST(UnitConversionTest, EachQuantityFollowsItsOwnUnitOption)
{
    // Metric speed but miles, feet and Fahrenheit.
    ScopedUnitOptions units(UnitOptionSpeed);
    EXPECT_DOUBLE_EQ(PVDisplayValueForChartType(PVChartTypeSpeed, false, 36.0), 36.0);
    // 16.09344 km is exactly 10 miles, 1 m is 3.2808399 ft and 0 °C is 32 °F, so each quantity
    // shows its own option taking effect.
    EXPECT_DOUBLE_EQ(PVDisplayValueForChartType(PVChartTypeDistance, false, 16.09344), 10.0);
    EXPECT_DOUBLE_EQ(PVDisplayValueForChartType(PVChartTypeElevation, false, 1.0), 3.2808399);
    EXPECT_DOUBLE_EQ(PVDisplayValueForChartType(PVChartTypeTemperature, false, 0.0), 32.0);
}

TEST(UnitConversionTest, TheCruncherConvertsUnlessStrictlyMetric)
{
    ScopedUnitOptions units(kImperialUnits);
    TarvikDataCruncher cruncher;
    cruncher.setUseNauticalUnits(true);
    // With nautical units on, 18.52 km/h becomes 10 knots, while elevation still follows the
    // imperial option and becomes feet.
    EXPECT_DOUBLE_EQ(cruncher.convertValue(18.52, PVChartTypeSpeed), 10.0);
    EXPECT_DOUBLE_EQ(cruncher.convertValue(100.0, PVChartTypeElevation), 328.08399);
    // Strict metric overrides both the nautical flag and the imperial options, so every chart type
    // index comes back unchanged.
    cruncher.setStrictlyUseMetricUnits(true);
    for (int type = 0; type < kPVChartTypeCount; ++type)
        EXPECT_EQ(cruncher.convertValue(42.5, type), 42.5) << qPrintable(PVChartTypeKey(type));
}

TEST(UnitConversionTest, SplitValuesInTheChartUnit)
{
    ScopedUnitOptions units(kMetricUnits);
    TarvikDataCruncher cruncher;
    struct Case {
        const char* name;
        int chartType, basis;
        double value, splitDistance, elapsedTime, normalized;
    };
    // Over a distance basis, the value is the seconds taken for splitDistance metres; over a time
    // basis, it is the metres covered in splitDistance seconds. Either way, 1000 m in 100 s is 36
    // km/h, and 250 s per 500 m is 500 s/km. Rate of climb divides by elapsedTime, not
    // splitDistance: 10 m in 60 s is 600 per hour, and an elapsedTime of 0 gives 0. Every zero
    // divisor gives 0.
    const Case cases[] = {
        {"speed over a distance: 100 s for 1000 m", PVChartTypeSpeed, PVChartBasisDistance, 100, 1000, 0, 36},
        {"speed over a time: 1000 m in 100 s", PVChartTypeSpeed, PVChartBasisTime, 1000, 100, 0, 36},
        {"no time for a distance", PVChartTypeSpeed, PVChartBasisDistance, 0, 1000, 0, 0},
        {"no length of time", PVChartTypeSpeed, PVChartBasisTime, 1000, 0, 0, 0},
        {"normalized speed as speed", PVChartTypeNormSpeed, PVChartBasisTime, 1000, 100, 0, 36},
        {"pace over a distance", PVChartTypePace, PVChartBasisDistance, 250, 500, 0, 500},
        {"pace over a time", PVChartTypePace, PVChartBasisTime, 500, 250, 0, 500},
        {"pace without length", PVChartTypePace, PVChartBasisDistance, 250, 0, 0, 0},
        {"pace without distance", PVChartTypePace, PVChartBasisTime, 0, 250, 0, 0},
        {"distance in km", PVChartTypeDistance, PVChartBasisTime, 2500, 60, 0, 2.5},
        {"rate of climb per hour", PVChartTypeRateOfClimb, PVChartBasisTime, 10, 60, 60, 600},
        {"rate of climb without time", PVChartTypeRateOfClimb, PVChartBasisTime, 10, 60, 0, 0},
        {"others unchanged", PVChartTypeHeartRate, PVChartBasisDistance, 150, 1000, 100, 150},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(cruncher.normalizeValue(c.value, c.splitDistance, c.elapsedTime, c.basis, c.chartType),
                         c.normalized)
            << c.name;
}

} // namespace
