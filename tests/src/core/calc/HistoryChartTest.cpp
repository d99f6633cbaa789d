/*
 * Tests how TarvikDataCruncher groups dated activities into history ranges and turns them into
 * chart points. rangesOf calls the range builder directly, with a calendar whose first weekday
 * each case chooses. history runs a whole single-series calendar chart request with Monday as the
 * process-wide first weekday. The fixture holds metric units for every test, so distances come out
 * in kilometres. Dates come from localNoon and localMidnight in the machine's zone, which is the
 * zone of the history calendar.
 */
#include "HistoryTestSupport.h"

#include "framework/common/ChartTypes.h"
#include "framework/common/transformers/UnitFactors.h"
#include "platform/core/Exception.h"

using namespace tarvik::test;
using platform::Date;

namespace {

using Activities = TarvikDataCruncher::ActivityList;

// The three outputs of buildHistoryDateRangesFromOrderedActivities: ranges and typeIds are filled
// through references, and firstDate is its return value.
struct Built {
    TarvikHistoryDateRanges ranges;
    QStringList typeIds;
    std::optional<Date> firstDate;
};

// firstWeekday uses calendar numbering, where 1 is Sunday, 2 Monday and 7 Saturday. The default is
// Monday.
Built rangesOf(const Activities& activities, int interval, bool hidesEmpty, int firstWeekday = 2)
{
    platform::Calendar calendar = currentCalendarWithCustomFirstWeekDay();
    calendar.setFirstWeekday(firstWeekday);
    Built built;
    const auto cruncher = TarvikDataCruncher::cruncherForSummaryWithAthlete(nullptr);
    built.firstDate = cruncher->buildHistoryDateRangesFromOrderedActivities(activities, interval, hidesEmpty,
                                                                            built.ranges, built.typeIds, calendar, 0);
    return built;
}

// One unstacked series through the history driver, with Monday as the first weekday.
std::optional<QZChartPoints> history(const Activities& activities, int chartType, int valueType, int interval,
                                     bool hidesEmpty = false, bool nanForEmpty = false)
{
    // The chart driver is given no calendar, so the first weekday is set process-wide here and
    // restored when the function returns.
    ScopedFirstWeekday monday(2);
    TarvikDataCruncher::CalendarChartRequest request;
    request.chartType = chartType;
    request.chartValueType = valueType;
    request.interval = interval;
    request.hidesEmptyIntervals = hidesEmpty;
    request.useNaNValuesForEmptyIntervals = nanForEmpty;
    // The legend is filled by the call but not checked by these tests.
    TarvikDataCruncher::CalendarChartLegend legend;
    // The result is empty when no activity has a date, as the two history calls at the end of the
    // undated-activities test check.
    return TarvikDataCruncher::cruncherForSummaryWithAthlete(nullptr)->calendarChartPointsFromOrderedActivities(
        activities, request, legend);
}

// Each test runs under metric units, restored afterwards by ScopedUnitOptions.
class HistoryChartTest : public ::testing::Test {
protected:
    ScopedUnitOptions units{kMetricUnits};
};

} // namespace

TEST_F(HistoryChartTest, EmptyWeeksAreFilledInOrSkippedWithTheGapMarked)
{
    // A Monday and the Thursday two weeks later.
    const Activities activities{activityWith(localNoon(2024, 3, 4)), activityWith(localNoon(2024, 3, 21))};

    // With empty weeks shown there are three Monday ranges: 4, 11 (empty) and 18 March. The last
    // one ends on 25 March.
    const Built shown = rangesOf(activities, PVSummaryIntervalWeekly, false);
    ASSERT_EQ(shown.ranges.size(), 3u);
    EXPECT_EQ(shown.ranges[0].startDate, localMidnight(2024, 3, 4));
    EXPECT_EQ(shown.ranges[1].startDate, localMidnight(2024, 3, 11));
    EXPECT_TRUE(shown.ranges[1].activities.isEmpty());
    EXPECT_EQ(shown.ranges[2].startDate, localMidnight(2024, 3, 18));
    EXPECT_EQ(shown.ranges[2].endDate, localMidnight(2024, 3, 25));
    for (const TarvikHistoryDateRange& range : shown.ranges)
        EXPECT_FALSE(range.hitGap || range.forecastRange);
    EXPECT_EQ(shown.firstDate, localMidnight(2024, 3, 4));

    // With empty weeks hidden, the week of 11 March is dropped. The range after it is flagged
    // hitGap and holds only the second activity.
    const Built skipped = rangesOf(activities, PVSummaryIntervalWeekly, true);
    ASSERT_EQ(skipped.ranges.size(), 2u);
    EXPECT_FALSE(skipped.ranges[0].hitGap);
    EXPECT_TRUE(skipped.ranges[1].hitGap);
    EXPECT_EQ(skipped.ranges[1].activities, QList<const Activity*>{activities[1].get()});

    // Each chart point's start and end indexes are the range bounds in whole seconds since the
    // reference date. Its units is the range length in seconds: 604800 for a week unless the zone
    // changes its clock within it.
    const auto points = history(activities, PVChartTypeDistance, PVChartValueTypeTotal, PVSummaryIntervalWeekly, true);
    ASSERT_TRUE(points);
    ASSERT_EQ(points->size(), 2u);
    EXPECT_FALSE((*points)[0]->date);
    EXPECT_EQ((*points)[1]->date, localMidnight(2024, 3, 18));
    EXPECT_EQ((*points)[1]->startIndex(), wholeSeconds(localMidnight(2024, 3, 18)));
    EXPECT_EQ((*points)[1]->endIndex(), wholeSeconds(localMidnight(2024, 3, 25)));
    EXPECT_EQ((*points)[1]->units(), localMidnight(2024, 3, 25).timeIntervalSinceDate(localMidnight(2024, 3, 18)));
}

TEST_F(HistoryChartTest, AWeekBeginsOnTheCalendarsFirstWeekday)
{
    // 10 March 2024 is a Sunday. With Monday first its week starts on the 4th; with Sunday first
    // it starts on the day itself.
    const Date sunday = localNoon(2024, 3, 10);
    const Activities activities{activityWith(sunday)};
    EXPECT_EQ(rangesOf(activities, PVSummaryIntervalWeekly, false, 2).ranges.at(0).startDate, localMidnight(2024, 3, 4));
    EXPECT_EQ(rangesOf(activities, PVSummaryIntervalWeekly, false, 1).ranges.at(0).startDate, localMidnight(2024, 3, 10));
    // Saturday first: the week began the day before.
    EXPECT_EQ(rangesOf(activities, PVSummaryIntervalWeekly, false, 7).ranges.at(0).startDate, localMidnight(2024, 3, 9));
}

// Counts from 15 January to 2 April 2024: daily 17 + 29 (leap February) + 31 + 2 = 79. Weekly, the
// Mondays 15 January to 1 April, 77 days apart, give 12 ranges. Monthly gives January to April, 4
// ranges. Yearly gives 1.
TEST_F(HistoryChartTest, EveryIntervalCountsItsGapsInItsOwnUnit)
{
    // A Monday in January and a Tuesday in April.
    const Activities activities{activityWith(localNoon(2024, 1, 15)), activityWith(localNoon(2024, 4, 2))};
    struct Case {
        int interval;
        size_t shown;
        Date lastStart;
    } cases[] = {
        {PVSummaryIntervalDaily, 79, localMidnight(2024, 4, 2)},
        {PVSummaryIntervalWeekly, 12, localMidnight(2024, 4, 1)},
        {PVSummaryIntervalMonthly, 4, localMidnight(2024, 4, 1)},
        {PVSummaryIntervalYearly, 1, localMidnight(2024, 1, 1)},
    };
    for (const Case& test : cases) {
        const Built shown = rangesOf(activities, test.interval, false);
        ASSERT_EQ(shown.ranges.size(), test.shown) << test.interval;
        EXPECT_EQ(shown.ranges.back().startDate, test.lastStart) << test.interval;
        // Ranges are contiguous: each one starts where the one before it ends.
        for (size_t position = 1; position < shown.ranges.size(); ++position)
            EXPECT_EQ(shown.ranges[position].startDate, shown.ranges[position - 1].endDate) << test.interval;
        // With empty ranges hidden, only the ranges holding one of the two activities remain; the
        // yearly case holds both in one.
        EXPECT_EQ(rangesOf(activities, test.interval, true).ranges.size(), std::min<size_t>(test.shown, 2))
            << test.interval;
    }
}

// The undated Hiking activity is left out of every range and of typeIds. The three dated ones
// share one week, and their types are listed in first-seen order without the repeated Running.
TEST_F(HistoryChartTest, ActivitiesWithoutADateAreSkippedAndTypesAreListedOnce)
{
    const Activities activities{activityWith(std::nullopt, QStringLiteral("Hiking")),
                                activityWith(localNoon(2024, 3, 4), QStringLiteral("Running")),
                                activityWith(localNoon(2024, 3, 5), QStringLiteral("Cycling")),
                                activityWith(localNoon(2024, 3, 6), QStringLiteral("Running"))};
    const Built built = rangesOf(activities, PVSummaryIntervalWeekly, false);
    ASSERT_EQ(built.ranges.size(), 1u);
    EXPECT_EQ(built.ranges[0].activities.size(), 3);
    EXPECT_EQ(built.typeIds, (QStringList{QStringLiteral("Running"), QStringLiteral("Cycling")}));

    EXPECT_FALSE(history({}, PVChartTypeDistance, PVChartValueTypeTotal, PVSummaryIntervalWeekly));
    EXPECT_FALSE(history({activities[0]}, PVChartTypeDistance, PVChartValueTypeTotal, PVSummaryIntervalWeekly));
}

// Average weights each activity by duration: (150 × 3600 + 120 × 7200) / 10800 = 130. The 10 bpm
// activity takes no part in any figure.
TEST_F(HistoryChartTest, HeartRateIsAveragedByDuration)
{
    const Activities week{activityWith(localNoon(2024, 3, 4), {}, 3600.0, 10000.0, 150.0),
                          activityWith(localNoon(2024, 3, 6), {}, 7200.0, 60000.0, 120.0),
                          // Below 20 bpm: no heart rate, not counted.
                          activityWith(localNoon(2024, 3, 7), {}, 3600.0, 5000.0, 10.0)};
    const struct {
        int valueType;
        double expected;
    } cases[] = {{PVChartValueTypeAverage, 130.0},
                 // No total for heart rate: the mean of the activities' averages, unweighted.
                 {PVChartValueTypeTotal, 135.0},
                 {PVChartValueTypeMinimum, 120.0},
                 {PVChartValueTypeMaximum, 150.0}};
    for (const auto& test : cases) {
        const auto points = history(week, PVChartTypeHeartRate, test.valueType, PVSummaryIntervalWeekly);
        ASSERT_TRUE(points);
        EXPECT_DOUBLE_EQ((*points)[0]->valueAtIndex(0), test.expected) << test.valueType;
    }
}

// Average pace is the total duration over the total distance: 4800 s / 15 km = 320 s/km. Average
// speed is 15 km / (4800 / 3600 h) = 11.25 km/h.
TEST_F(HistoryChartTest, AveragePaceAndSpeedComeFromTheTotals)
{
    // 10 km in 50 min and 5 km in 30 min: 15 km in 4800 s.
    const Activities week{activityWith(localNoon(2024, 3, 4), {}, 3000.0, 10000.0),
                          activityWith(localNoon(2024, 3, 5), {}, 1800.0, 5000.0)};
    const auto pace = history(week, PVChartTypePace, PVChartValueTypeAverage, PVSummaryIntervalWeekly);
    ASSERT_TRUE(pace);
    EXPECT_DOUBLE_EQ((*pace)[0]->valueAtIndex(0), 320.0);
    const auto speed = history(week, PVChartTypeSpeed, PVChartValueTypeAverage, PVSummaryIntervalWeekly);
    EXPECT_DOUBLE_EQ((*speed)[0]->valueAtIndex(0), 11.25);
    // The fastest pace of the week is the minimum.
    const auto fastest = history(week, PVChartTypePace, PVChartValueTypeMinimum, PVSummaryIntervalWeekly);
    EXPECT_DOUBLE_EQ((*fastest)[0]->valueAtIndex(0), 360.0);

    ScopedUnitOptions imperial{kImperialUnits};
    const auto perMile = history(week, PVChartTypePace, PVChartValueTypeAverage, PVSummaryIntervalWeekly);
    // Per mile the pace grows by the kilometres in a mile, while the distance total shrinks by the
    // same factor.
    EXPECT_NEAR((*perMile)[0]->valueAtIndex(0), 320.0 * unitfactor::kKilometresPerMile, 1e-9);
    const auto miles = history(week, PVChartTypeDistance, PVChartValueTypeTotal, PVSummaryIntervalWeekly);
    EXPECT_NEAR((*miles)[0]->valueAtIndex(0), 15.0 / unitfactor::kKilometresPerMile, 1e-12);
}

// Weekly totals for 4, 11, 18 and 25 March are 10, 0 (empty), 15 and 12 km. The delta series, with
// the empty week hidden, starts from zero: 10, 15 − 10 = 5 and 12 − 15 = −3.
TEST_F(HistoryChartTest, EmptyIntervalsGiveZeroOrNaNAndDeltasStartFromZero)
{
    const Activities activities{activityWith(localNoon(2024, 3, 4), {}, 3600.0, 10000.0),
                                activityWith(localNoon(2024, 3, 18), {}, 3600.0, 15000.0),
                                activityWith(localNoon(2024, 3, 25), {}, 3600.0, 12000.0)};
    const auto zero = history(activities, PVChartTypeDistance, PVChartValueTypeTotal, PVSummaryIntervalWeekly);
    ASSERT_TRUE(zero);
    EXPECT_EQ(valuesOf(*zero), (std::vector<double>{10.0, 0.0, 15.0, 12.0}));
    const auto nan =
        history(activities, PVChartTypeDistance, PVChartValueTypeTotal, PVSummaryIntervalWeekly, false, true);
    EXPECT_TRUE(std::isnan((*nan)[1]->valueAtIndex(0)));

    const auto delta =
        history(activities, PVChartTypeDistance, PVChartValueTypeDelta, PVSummaryIntervalWeekly, true);
    EXPECT_EQ(valuesOf(*delta), (std::vector<double>{10.0, 5.0, -3.0}));
}

// valueForActivity returns a numerator and sets divisor, so that averages can be combined across
// activities. Speed is 10 km/h × 7200 s over 7200. Climb and descent rates are 300 m and −280 m
// over 2 h, giving 150 and −140. Power is weighted by duration. Zero calories give NaN.
TEST_F(HistoryChartTest, FiguresOfEachChartType)
{
    auto activity = activityWith(localNoon(2024, 3, 4), {}, 7200.0, 20000.0);
    activity->setAscent(300.0);
    activity->setDescent(-280.0);
    activity->setCalories(0.0);
    activity->setAveragePower(200.0);
    activity->setTotalEnergy(1439600.0);
    const auto cruncher = TarvikDataCruncher::cruncherForSummaryWithAthlete(nullptr);
    const struct {
        int chartType;
        int valueType;
        double value;
        double divisor;
    } cases[] = {
        {PVChartTypeDuration, PVChartValueTypeTotal, 7200.0, 1.0},
        {PVChartTypeDistance, PVChartValueTypeTotal, 20.0, 1.0},
        {PVChartTypeSpeed, PVChartValueTypeAverage, 72000.0, 7200.0},
        {PVChartTypeSpeed, PVChartValueTypeMaximum, 10.0, 1.0},
        {PVChartTypePace, PVChartValueTypeAverage, 20000.0, 7200.0},
        {PVChartTypePace, PVChartValueTypeMaximum, 360.0, 1.0},
        {PVChartTypeClimb, PVChartValueTypeTotal, 300.0, 1.0},
        {PVChartTypeRateOfClimb, PVChartValueTypeAverage, 150.0, 1.0},
        {PVChartTypeRateOfDescent, PVChartValueTypeAverage, -140.0, 1.0},
        {PVChartTypeSamples, PVChartValueTypeTotal, 1.0, 1.0},
        {PVChartTypePower, PVChartValueTypeAverage, 200.0 * 7200.0, 7200.0},
        {PVChartTypePower, PVChartValueTypeMaximum, 200.0, 1.0},
        {PVChartTypeEnergy, PVChartValueTypeTotal, 1440.0, 1.0},
        {PVChartTypeCalories, PVChartValueTypeTotal, kNaN, 1.0},
        {PVChartTypeCadence, PVChartValueTypeAverage, kNaN, 1.0},
        // No weather: 0.
        {PVChartTypeTemperature, PVChartValueTypeAverage, 0.0, 1.0},
        // No rule: 0.
        {PVChartTypeElevation, PVChartValueTypeAverage, 0.0, 1.0},
        {PVChartTypeGradient, PVChartValueTypeTotal, 0.0, 1.0},
    };
    for (const auto& test : cases) {
        // divisor is both input and output, so it is reset before every call, and cases expecting
        // 1.0 check that value.
        double divisor = 1.0;
        const double value = cruncher->valueForActivity(*activity, test.chartType, test.valueType, divisor);
        // NaN never equals itself, so the expected NaN cases are compared with isnan.
        const bool same = std::isnan(test.value) ? std::isnan(value) : std::abs(value - test.value) < 1e-9;
        EXPECT_TRUE(same) << test.chartType << ": " << value;
        EXPECT_EQ(divisor, test.divisor) << test.chartType;
    }
    const auto elevation = history({activity}, PVChartTypeElevation, PVChartValueTypeAverage, PVSummaryIntervalDaily);
    EXPECT_EQ(valuesOf(*elevation), std::vector<double>{0.0});
}

// March 4 to 10 of 2024 is a full week, so every weekday is tried against every possible first
// weekday. The start must be on or before the date and fall on the chosen first weekday.
TEST_F(HistoryChartTest, AWeekStartsOnTheFirstWeekdayAtOrBeforeTheDate)
{
    platform::Calendar calendar = currentCalendarWithCustomFirstWeekDay();
    for (int first = 1; first <= 7; ++first) {
        calendar.setFirstWeekday(first);
        for (int day = 4; day <= 10; ++day) {
            const Date start =
                TarvikDataCruncher::normalizedDateForDate(localNoon(2024, 3, day), PVSummaryIntervalWeekly, calendar);
            EXPECT_LE(start, localNoon(2024, 3, day));
            EXPECT_EQ(calendar.component(platform::CalendarUnitWeekday, start), first);
        }
    }
}
