/*
 * Builds athlete weight-history logs at noon of given days and checks the data cruncher's calendar
 * charts and value conversions. Charts are produced from a sorted history by chart type and a list
 * of value keys. Each chart point starts where the previous one ends: an entry reaches to the
 * next, and long gaps split into daily points of NaN. The tests also cover values carried forward
 * from earlier entries or a reference item, metric and imperial conversions per chart type,
 * undated and unsorted entries, an empty log, and the month-long chart shown for an empty history.
 */
#include "CalcTestSupport.h"

#include "framework/common/ChartTypes.h"
#include "framework/common/DateAdditions.h"
#include "platform/core/Exception.h"

using namespace tarvik::test;

namespace {

using Item = TarvikAthleteWeightHistoryItem;

// Seconds in a day; chart point widths (units) are checked in multiples of it.
constexpr double kDay = 86400.0;

// Noon of the given day of one fixed month in the current calendar, so entries are whole days
// apart.
platform::Date marchAtNoon(int day)
{
    platform::DateComponents components;
    components.year = 2024;
    components.month = 3;
    components.day = day;
    components.hour = 12;
    return platform::Calendar::current().dateFromComponents(components);
}

// An empty AthleteLogNumber leaves bone mass absent, which lets tests check values carried over
// from earlier entries.
Item::Ref logEntry(std::optional<platform::Date> date, AthleteLogNumber weight, AthleteLogNumber boneMass = {})
{
    auto item = std::make_shared<Item>(date);
    item->setWeight(weight);
    item->setBoneMass(boneMass);
    return item;
}

// Discards the first-date out-value; reference supplies values that no earlier entry has.
std::optional<QZChartPoints> chart(const Item::List& log, int chartType, const QStringList& keys,
                                   double parameter = 0.0, const Item* reference = nullptr)
{
    std::optional<platform::Date> first;
    return TarvikDataCruncher::cruncherForSortedHistory(log)->calendarChartForAthleteHistoryWithChartType(
        chartType, keys, parameter, reference, first);
}

bool allNaN(const QZChartPoint& point)
{
    for (qsizetype value = 0; value < point.numberOfValues(); ++value)
        if (!std::isnan(point.valueAtIndex(value)))
            return false;
    // A point with no values does not count as all NaN, so a gap point must carry at least one
    // NaN.
    return point.numberOfValues() > 0;
}

class AthleteChartTest : public ::testing::Test {
protected:
    // Each test starts with metric unit options; tests that need other units open their own scope.
    ScopedUnitOptions units{kMetricUnits};
};

} // namespace

TEST_F(AthleteChartTest, EntriesReachToTheNextAndLongGapsGetADailyNaNPoint)
{
    // Consecutive days, then five days without an entry.
    const Item::List log{logEntry(marchAtNoon(1), 70.0, 3.0), logEntry(marchAtNoon(2), 71.0),
                         logEntry(marchAtNoon(7), 72.0, 3.2)};
    std::optional<platform::Date> first;
    const auto points = TarvikDataCruncher::cruncherForSortedHistory(log)->calendarChartForAthleteHistoryWithChartType(
        PVChartTypeAthleteWeight, {QStringLiteral("weight"), QStringLiteral("boneMass")}, 0.0, nullptr, first);
    ASSERT_TRUE(points);
    EXPECT_EQ(first, marchAtNoon(1));
    // Days 1 and 2 give two points, the gap to day 7 gives five daily NaN points, and day 7 gives
    // the last one: 8 in all.
    ASSERT_EQ(points->size(), 8u);
    // Day 2 noon to midnight is kDay / 2, days 3 to 6 take kDay each, and day 7's morning takes
    // kDay / 2, so the 5 days between the entries are covered. The last entry has width 1 s since
    // nothing follows it.
    EXPECT_EQ(unitsOf(*points), (std::vector<double>{kDay, kDay / 2, kDay, kDay, kDay, kDay, kDay / 2, 1.0}));
    for (size_t position = 1; position < points->size(); ++position)
        EXPECT_EQ((*points)[position]->startIndex(), (*points)[position - 1]->endIndex()) << position;
    // The first point starts at day 1 noon, counted as seconds since the platform's reference
    // date.
    EXPECT_EQ((*points)[0]->startIndex(), qint64(marchAtNoon(1).timeIntervalSinceReferenceDate()));
    for (size_t gap = 2; gap < 7; ++gap)
        EXPECT_TRUE(allNaN(*(*points)[gap])) << gap;
    // A gap point still holds one value per key, both NaN.
    EXPECT_EQ((*points)[2]->numberOfValues(), 2);

    // The bone mass missing from the second entry is the first one's.
    const QZChartPoint& second = *(*points)[1];
    EXPECT_EQ(second.valueAtIndex(0), 71.0);
    EXPECT_EQ(second.valueAtIndex(1), 3.0);
    EXPECT_EQ((*points)[7]->valueAtIndex(1), 3.2);
}

TEST_F(AthleteChartTest, MissingValuesComeFromEarlierEntriesThenTheReferenceItem)
{
    auto withRate = [](int day, AthleteLogNumber rate) {
        auto item = std::make_shared<Item>(marchAtNoon(day));
        item->setRestingHeartrate(rate);
        return item;
    };
    const Item::List log{withRate(1, {}), withRate(2, 55), withRate(3, {})};
    Item reference(marchAtNoon(1));
    reference.setRestingHeartrate(50);
    const QStringList keys{QStringLiteral("restingHeartrate")};
    // Day 1 has no rate and no earlier entry, so it takes the reference's 50; day 3 carries day
    // 2's 55.
    EXPECT_EQ(valuesOf(*chart(log, PVChartTypeAthleteHR, keys, 0.0, &reference)), (std::vector<double>{50, 55, 55}));
    const std::vector<double> without = valuesOf(*chart(log, PVChartTypeAthleteHR, keys));
    // Without a reference the first value stays NaN, while the carry from day 2 to day 3 still
    // works.
    EXPECT_TRUE(std::isnan(without[0]));
    EXPECT_EQ(without[2], 55.0);
}

TEST_F(AthleteChartTest, ConversionsByChartTypeAndUnits)
{
    auto item = std::make_shared<Item>(marchAtNoon(1));
    item->setWeight(70.0);
    item->setBoneMass(3.0);
    item->setLactateThresholdPace(4.0);
    item->setLactateThresholdSwimPace(1.25);
    item->setCholesterolTriglyceride(1.5);
    item->setCholesterolLowDensity(2.0);
    item->setBloodSugarFastening(5.5);
    struct Case {
        int chartType;
        const char* key;
        double parameter;
        double metric;
        double imperial;
    };
    // Each case pairs the metric expectation with the imperial one. BMI with parameter 2.0 is 70 /
    // 2² = 17.5 in both systems, and in metric the pace entries turn 4.0 into 250 and 1.25 into
    // 80.
    const Case cases[] = {
        {PVChartTypeAthleteWeight, "weight", 0.0, 70.0, 70.0 * 2.20462262},
        {PVChartTypeAthleteBone, "boneMass", 0.0, 3.0, 3.0 * 2.20462262},
        {PVChartTypeAthleteBMI, "weight", 2.0, 17.5, 17.5},
        {PVChartTypeLTP, "lactateThresholdPace", 0.0, 250.0, 250.0 * 1.609344},
        {PVChartTypeLTSwimP, "lactateThresholdSwimPace", 0.0, 80.0, 80.0 * 0.9143999986101121},
        {PVChartTypeAthleteCholesterol, "cholesterolTriglyceride", 0.0, 1.5, 1.5 * 88.57},
        {PVChartTypeAthleteCholesterol, "cholesterolLowDensity", 0.0, 2.0, 2.0 * 38.67},
        {PVChartTypeAthleteBloodSugar, "bloodSugarFastening", 0.0, 5.5, 5.5 * 18.02},
        {PVChartTypeAthleteVO2max, "weight", 0.0, 70.0, 70.0},
    };
    auto cruncher = TarvikDataCruncher::cruncherForSortedHistory({item});
    for (const bool metric : {true, false}) {
        ScopedUnitOptions units(metric ? kMetricUnits : kImperialUnits);
        // The caller supplies the weight factor; the VO2max case still expects weight at 70 in
        // both unit systems.
        const double weightFactor = metric ? 1.0 : 2.20462262;
        for (const Case& c : cases) {
            const std::vector<double> values = cruncher->vitalValuesOfItem(
                *item, {QString::fromLatin1(c.key)}, c.chartType, weightFactor, c.parameter, nullptr);
            ASSERT_EQ(values.size(), 1u);
            EXPECT_NEAR(values[0], metric ? c.metric : c.imperial, 1e-9) << c.chartType << " " << c.key;
        }
    }
    // Without a body size there is no BMI.
    EXPECT_TRUE(std::isnan(cruncher->vitalValuesOfItem(*item, {QStringLiteral("weight")}, PVChartTypeAthleteBMI, 1.0,
                                                        0.0, nullptr)[0]));
    // An activity chart type must throw a platform::Exception with this exact reason; reaching the
    // next line means nothing was thrown.
    try {
        cruncher->vitalValuesOfItem(*item, {QStringLiteral("weight")}, PVChartTypeHeartRate, 1.0, 0.0, nullptr);
        ADD_FAILURE() << "an activity chart type passed";
    } catch (const platform::Exception& exception) {
        EXPECT_EQ(exception.reason(), QStringLiteral("Illegal chart type: Activity chart types not allowed here"));
    }
}

TEST_F(AthleteChartTest, PoundsForWeightThroughTheChart)
{
    // Clearing bit 32 of the metric options is expected to switch weight to pounds: 70 ×
    // 2.20462262 ≈ 154.3236, while BMI stays 17.5.
    ScopedUnitOptions pounds(kMetricUnits & ~qint64(32));
    const Item::List log{logEntry(marchAtNoon(1), 70.0)};
    EXPECT_NEAR(valuesOf(*chart(log, PVChartTypeAthleteWeight, {QStringLiteral("weight")}))[0], 154.3235834, 1e-9);
    EXPECT_NEAR(valuesOf(*chart(log, PVChartTypeAthleteBMI, {QStringLiteral("weight")}, 2.0))[0], 17.5, 1e-12);
}

TEST_F(AthleteChartTest, EntriesWithoutDateOrOutOfOrderGiveNoCrash)
{
    // The undated entry is skipped and the out-of-order one kept, so values come out in list
    // order, 72 then 70.
    const Item::List log{logEntry(marchAtNoon(5), 72.0), logEntry(std::nullopt, 71.0), logEntry(marchAtNoon(1), 70.0)};
    const auto points = chart(log, PVChartTypeAthleteWeight, {QStringLiteral("weight")});
    ASSERT_TRUE(points);
    EXPECT_EQ(valuesOf(*points), (std::vector<double>{72.0, 70.0}));
    // With no keys there is no chart.
    EXPECT_FALSE(chart(log, PVChartTypeAthleteWeight, {}));
}

TEST_F(AthleteChartTest, AnEmptyLogHasNoChartAndTheEmptyChartCoversTheLastMonth)
{
    std::optional<platform::Date> first;
    // An empty log gives no chart and leaves first unset.
    EXPECT_FALSE(TarvikDataCruncher::cruncherForSortedHistory({})->calendarChartForAthleteHistoryWithChartType(
        PVChartTypeAthleteWeight, {QStringLiteral("weight")}, 0.0, nullptr, first));
    EXPECT_FALSE(first);

    const QZChartPoints points = TarvikDataCruncher::calendarChartForEmptyAthleteHistory(first);
    const platform::Calendar calendar = currentCalendarWithCustomFirstWeekDay();
    const platform::Date today = startOfDay(platform::Date::now(), calendar);
    // One month back from today's start of day, in the calendar with the custom first weekday.
    const platform::Date start = dateBySubtractingUnits(today, DateUnitMonths, -1, calendar);
    EXPECT_EQ(first, start);
    ASSERT_GE(points.size(), 30u);
    double covered = 0.0;
    for (const auto& point : points) {
        EXPECT_TRUE(allNaN(*point));
        covered += point->units();
    }
    // Every point is a NaN point, and the widths sum to the whole span plus the 1 s of the last
    // point.
    EXPECT_DOUBLE_EQ(covered, today.timeIntervalSinceDate(start) + 1.0);
    EXPECT_EQ(points.back()->units(), 1.0);
    // Start indexes of the empty chart count from 0 rather than from a date.
    EXPECT_EQ(points.front()->startIndex(), 0);
}
