/*
 * Checks the calendar stress chart that the summary cruncher builds from activities in date order,
 * one point per day. It has a long-term series that decays by exp(-1/42) per day, a short-term one
 * that decays by exp(-1/7), a balance equal to long-term minus short-term, and a combined type
 * that carries all three values. dailyLoads puts one activity with a given load on each day,
 * stress calls the chart function with optional window and forecast arguments, and the tests
 * compare its output against the decay rule, the window, the forecast and the weekly deltas. A
 * chart type outside the stress types must throw.
 */
#include "HistoryTestSupport.h"

#include "framework/common/ChartTypes.h"
#include "platform/core/Exception.h"

using namespace tarvik::test;
using platform::Date;

namespace {

using Activities = TarvikDataCruncher::ActivityList;

// These are the per-day decay factors, about 0.9765 and 0.8669. A day's load enters each series as
// load × (1 − factor), so a load of 100 gives 2.3528 long-term and 13.3122 short-term, the
// first-day values checked below.
const double kLongTermDecay = std::exp(-1.0 / 42.0);
const double kShortTermDecay = std::exp(-1.0 / 7.0);

// One activity per load, a day apart from 1 March 2024.
Activities dailyLoads(const std::vector<double>& loads)
{
    Activities activities;
    for (size_t day = 0; day < loads.size(); ++day)
        activities.append(activityWith(localNoon(2024, 3, 1).addingTimeInterval(double(day) * 86400.0), {}, 3600.0,
                                        10000.0, 0.0, loads[day]));
    return activities;
}

struct Stress {
    std::optional<QZChartPoints> points;
    std::optional<Date> firstDate;
};

// By default this gives average values, no visible window and no forecast, and uses a summary
// cruncher without an athlete; firstDate is filled by the call.
Stress stress(const Activities& activities, int chartType, int valueType = PVChartValueTypeAverage,
              const Activity* first = nullptr, const Activity* last = nullptr, qint64 forecastDays = 0)
{
    Stress result;
    result.points = TarvikDataCruncher::cruncherForSummaryWithAthlete(nullptr)->calendarStressChartFromOrderedActivities(
        activities, chartType, valueType, first, last, forecastDays, result.firstDate);
    return result;
}

// Collects one value index, such as one series of the combined chart, across all the daily points.
std::vector<double> valuesAt(const QZChartPoints& points, qint64 index)
{
    std::vector<double> values;
    for (const auto& point : points)
        values.push_back(point->valueAtIndex(index));
    return values;
}

} // namespace

TEST(StressChartTest, ALoadOnTheFirstDayDecaysOnTheEmptyDaysAfter)
{
    std::vector<double> loads(11, 0.0);
    loads[0] = 100.0;
    const Activities activities = dailyLoads(loads);
    const auto lts = stress(activities, PVChartTypeLTS).points;
    const auto sts = stress(activities, PVChartTypeSTS).points;
    const auto sb = stress(activities, PVChartTypeSB).points;
    ASSERT_TRUE(lts && sts && sb);
    ASSERT_EQ(lts->size(), 11u);
    EXPECT_DOUBLE_EQ((*lts)[0]->valueAtIndex(0), 2.3528313347756735);
    EXPECT_DOUBLE_EQ((*sts)[0]->valueAtIndex(0), 13.31221002498184);
    EXPECT_DOUBLE_EQ((*sb)[0]->valueAtIndex(0), 2.3528313347756735 - 13.31221002498184);
    for (size_t day = 1; day < lts->size(); ++day) {
        EXPECT_NEAR((*lts)[day]->valueAtIndex(0) / (*lts)[day - 1]->valueAtIndex(0), kLongTermDecay, 1e-12);
        EXPECT_NEAR((*sts)[day]->valueAtIndex(0) / (*sts)[day - 1]->valueAtIndex(0), kShortTermDecay, 1e-12);
        // With no further load, each day's value is the previous one times the decay factor, and
        // the balance stays long-term minus short-term.
        EXPECT_DOUBLE_EQ((*sb)[day]->valueAtIndex(0), (*lts)[day]->valueAtIndex(0) - (*sts)[day]->valueAtIndex(0));
    }
    // Whole days, indexed in seconds since the reference date, with one value each.
    EXPECT_EQ((*lts)[0]->startIndex(), wholeSeconds(localMidnight(2024, 3, 1)));
    EXPECT_EQ((*lts)[0]->endIndex(), wholeSeconds(localMidnight(2024, 3, 2)));
    EXPECT_EQ((*lts)[0]->numberOfValues(), 1);
}

TEST(StressChartTest, AConstantLoadIsApproachedAndTheBalanceGoesToZero)
{
    // After 365 days of 50 the long-term residue is about 50·exp(-365/42) ≈ 0.008, within 0.01,
    // while the short-term one is far below 1e-9; the values are long-term, short-term and
    // balance, in that order.
    const auto combined = stress(dailyLoads(std::vector<double>(365, 50.0)), PVChartTypeCS).points;
    ASSERT_TRUE(combined);
    const QZChartPoint& last = *combined->back();
    ASSERT_EQ(last.numberOfValues(), 3);
    EXPECT_NEAR(last.valueAtIndex(0), 50.0, 0.01);
    EXPECT_NEAR(last.valueAtIndex(1), 50.0, 1e-9);
    EXPECT_NEAR(last.valueAtIndex(2), 0.0, 0.01);
    EXPECT_DOUBLE_EQ(last.valueAtIndex(2), last.valueAtIndex(0) - last.valueAtIndex(1));
}

TEST(StressChartTest, ForecastDaysAddASecondSeriesThatDecays)
{
    const Activities activities = dailyLoads({80.0, 0.0, 60.0});
    // Three days of activities plus 7 forecast days give 10 points. Value 0 holds actual days and
    // value 1 the forecast, each NaN outside its own part.
    const auto points = stress(activities, PVChartTypeSTS, PVChartValueTypeAverage, nullptr, nullptr, 7).points;
    ASSERT_TRUE(points);
    ASSERT_EQ(points->size(), 10u);
    for (size_t day = 0; day < 3; ++day) {
        EXPECT_FALSE(std::isnan((*points)[day]->valueAtIndex(0))) << day;
        EXPECT_TRUE(std::isnan((*points)[day]->valueAtIndex(1))) << day;
    }
    double previous = (*points)[2]->valueAtIndex(0);
    for (size_t day = 3; day < 10; ++day) {
        EXPECT_TRUE(std::isnan((*points)[day]->valueAtIndex(0))) << day;
        // The forecast starts from the last actual value and decays with no new load.
        EXPECT_NEAR((*points)[day]->valueAtIndex(1), previous * kShortTermDecay, 1e-12) << day;
        previous = (*points)[day]->valueAtIndex(1);
    }
    EXPECT_EQ(points->back()->startIndex(), wholeSeconds(localMidnight(2024, 3, 10)));

    // The combined chart does not split the forecast off.
    const auto combined = stress(activities, PVChartTypeCS, PVChartValueTypeAverage, nullptr, nullptr, 7).points;
    ASSERT_TRUE(combined);
    EXPECT_EQ(combined->back()->numberOfValues(), 3);
    EXPECT_FALSE(std::isnan(combined->back()->valueAtIndex(0)));
}

TEST(StressChartTest, OnlyTheVisibleWindowIsShownButEarlierDaysBuildItUp)
{
    const Activities activities = dailyLoads(std::vector<double>(10, 100.0));
    const auto all = stress(activities, PVChartTypeLTS).points;
    const Stress window = stress(activities, PVChartTypeLTS, PVChartValueTypeAverage, activities[3].get(),
                                 activities[6].get());
    ASSERT_TRUE(window.points);
    ASSERT_EQ(window.points->size(), 4u);
    ASSERT_TRUE(all);
    const std::vector<double> everyDay = valuesOf(*all);
    // The window shows days 3 to 6, yet their values equal those of the full run, so the days
    // before the window still build up the load.
    EXPECT_EQ(valuesOf(*window.points), std::vector<double>(everyDay.begin() + 3, everyDay.begin() + 7));
    EXPECT_EQ(window.firstDate, localMidnight(2024, 3, 4));

    // A window of one activity ends on its day.
    const Stress single = stress(activities, PVChartTypeLTS, PVChartValueTypeAverage, activities[5].get(),
                                 activities[5].get());
    ASSERT_TRUE(single.points);
    EXPECT_EQ(single.points->size(), 1u);

    // A forecast shows everything after the window's start.
    const auto forecast = stress(activities, PVChartTypeLTS, PVChartValueTypeAverage, activities[3].get(),
                                 activities[6].get(), 2)
                              .points;
    ASSERT_TRUE(forecast);
    // Days 3 to 9, which are seven actual days, plus two forecast days make 9 points.
    EXPECT_EQ(forecast->size(), 9u);
}

TEST(StressChartTest, DeltasCompareWithAWeekAgoAndStartAtTheValues)
{
    std::vector<double> loads(12);
    // The loads repeat 0, 10, 20, 30 so that the values change from week to week.
    for (size_t day = 0; day < loads.size(); ++day)
        loads[day] = 10.0 * double(day % 4);
    const Activities activities = dailyLoads(loads);
    const auto values = stress(activities, PVChartTypeCS).points;
    const auto deltas = stress(activities, PVChartTypeCS, PVChartValueTypeDelta).points;
    ASSERT_TRUE(values && deltas);
    for (qint64 series = 0; series < 3; ++series) {
        const std::vector<double> plain = valuesAt(*values, series);
        const std::vector<double> delta = valuesAt(*deltas, series);
        // For the first week there is no value a week earlier, so each delta equals the value
        // itself.
        for (size_t day = 0; day < 7; ++day)
            EXPECT_DOUBLE_EQ(delta[day], plain[day]) << series << " " << day;
        for (size_t day = 7; day < plain.size(); ++day)
            EXPECT_NEAR(delta[day], plain[day] - plain[day - 7], 1e-12) << series << " " << day;
    }
}

TEST(StressChartTest, OnlyStressChartTypesAreAccepted)
{
    std::optional<Date> first;
    // Distance is not a stress chart type, so the call throws.
    EXPECT_THROW(TarvikDataCruncher::cruncherForSummaryWithAthlete(nullptr)->calendarStressChartFromOrderedActivities(
                     dailyLoads({50.0}), PVChartTypeDistance, PVChartValueTypeAverage, nullptr, nullptr, 0, first),
                 platform::Exception);
    // An empty activity list gives no points rather than an empty chart.
    EXPECT_FALSE(stress({}, PVChartTypeLTS).points);
}
