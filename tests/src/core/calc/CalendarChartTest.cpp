/*
 * Tests the summary cruncher's calendar charts: totals per interval, stacking by activity type or
 * by equipment, stress charts, the bests history and the marker infos used in chart legends. Each
 * test builds a weekly total request with weeklyTotal, changes what it needs, and calls chart.
 * chart clears the fixture's legend before each call, so the legend only describes the most recent
 * chart. The last test checks that a ranges cut shared between requests gives the same points and
 * legend as building each chart alone.
 */
#include "HistoryTestSupport.h"

#include "src/core/calc/BestSegments.h"
#include "src/core/library/Equipment.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/library/TarvikEquipment.h"
#include "src/core/model/ActivitySegment.h"

#include "framework/common/ChartTypes.h"
#include "platform/core/DateFormatter.h"

using namespace tarvik::test;
using platform::Date;

namespace {

using Activities = TarvikDataCruncher::ActivityList;
using Request = TarvikDataCruncher::CalendarChartRequest;
using Legend = TarvikDataCruncher::CalendarChartLegend;

// Activity type ids from the built-in catalogue; the cycling tests use the id "Biking".
const QString kRunning = QStringLiteral("Running");
const QString kCycling = QStringLiteral("Biking");

class CalendarChartTest : public ::testing::Test {
protected:
    // A summary cruncher without an athlete fills the legend it is given, which is cleared first
    // so no series from an earlier call remain.
    std::optional<QZChartPoints> chart(const Activities& activities, const Request& request)
    {
        legend = {};
        return TarvikDataCruncher::cruncherForSummaryWithAthlete(nullptr)->calendarChartPointsFromOrderedActivities(
            activities, request, legend);
    }
    // Uses the fixture's types and equipment stores, so colours and names in the legend come from
    // them.
    Request weeklyTotal(int chartType) const
    {
        Request request;
        request.activityTypes = types.get();
        request.equipment = equipment.get();
        request.chartType = chartType;
        request.chartValueType = PVChartValueTypeTotal;
        request.interval = PVSummaryIntervalWeekly;
        return request;
    }

    ScopedUnitOptions units{kMetricUnits};
    // Week boundaries depend on this setting; the last test switches it to check that the shared
    // cut notices the change.
    ScopedFirstWeekday monday{2};
    platform::Ref<TarvikActivityTypes> types = std::make_shared<TarvikActivityTypes>();
    platform::Ref<TarvikEquipment> equipment = std::make_shared<TarvikEquipment>();
    Legend legend;
};

// Speed is in metres per second: 20 minutes gives 5000 / 1200 ≈ 4.167 m/s, which is 15 km/h.
platform::Ref<TarvikActivitySegment> fastest5k(double minutes)
{
    return TarvikActivitySegment::activitySegmentWithOfType(TarvikActivitySegementTypeFastestMetric, 5000.0,
                                                            5000.0 / (minutes * 60.0), 0, 10, std::nullopt);
}

} // namespace

TEST_F(CalendarChartTest, StackingByTypeWithOneTypeGivesOneSeriesWithItsColourAndMarker)
{
    // March 4 and 12 fall in different weeks, so there are two points: 10 km from the default
    // distance, then 6000 m as 6 km.
    const Activities activities{activityWith(localNoon(2024, 3, 4), kRunning),
                                activityWith(localNoon(2024, 3, 12), kRunning, 1800.0, 6000.0)};
    Request request = weeklyTotal(PVChartTypeDistance);
    request.stackedByActivityType = true;
    const auto points = chart(activities, request);
    ASSERT_TRUE(points);
    EXPECT_EQ(valuesOf(*points), (std::vector<double>{10.0, 6.0}));
    // With one type stacked, each point holds a single value.
    EXPECT_EQ((*points)[0]->numberOfValues(), 1);
    ASSERT_EQ(legend.colors.size(), 1);
    EXPECT_EQ(legend.colors[0], types->colorForId(kRunning));
    ASSERT_EQ(legend.valueInfos.size(), 1);
    const QVariantMap& info = legend.valueInfos[0];
    EXPECT_EQ(info.value(kQZChartAnnotationInfoMarkerTextKey).toString(),
              types->activityTypeForId(kRunning)->localizedName());
    EXPECT_TRUE(info.contains(kQZChartAnnotationInfoMarkerTextTintColorKey));
    EXPECT_EQ(legend.firstDateInTimeline, localMidnight(2024, 3, 4));
}

TEST_F(CalendarChartTest, StackedTypesGetOneValueEachAndAllZeroTypesNone)
{
    // The hike covers no distance, so only running and cycling get series. Week one holds 10 km of
    // running and 30 km of cycling; week two holds 0 km of running and 40 km of cycling.
    const Activities activities{activityWith(localNoon(2024, 3, 4), kRunning),
                                activityWith(localNoon(2024, 3, 5), kCycling, 3600.0, 30000.0),
                                activityWith(localNoon(2024, 3, 6), QStringLiteral("Hiking"), 3600.0, 0.0),
                                activityWith(localNoon(2024, 3, 12), kCycling, 3600.0, 40000.0)};
    Request request = weeklyTotal(PVChartTypeDistance);
    request.stackedByActivityType = true;
    const auto points = chart(activities, request);
    ASSERT_TRUE(points);
    ASSERT_EQ(points->size(), 2u);
    // Running first (first used), then cycling; hiking covered no distance.
    EXPECT_EQ((*points)[0]->numberOfValues(), 2);
    EXPECT_EQ((*points)[0]->valueAtIndex(0), 10.0);
    EXPECT_EQ((*points)[0]->valueAtIndex(1), 30.0);
    EXPECT_EQ((*points)[1]->valueAtIndex(0), 0.0);
    EXPECT_EQ((*points)[1]->valueAtIndex(1), 40.0);
    EXPECT_EQ(legend.colors, (QList<platform::Color>{types->colorForId(kRunning), types->colorForId(kCycling)}));
    EXPECT_EQ(legend.valueInfos.size(), 2);

    // Stacked by duration the hike has a figure, so it gets its series.
    EXPECT_EQ((*chart(activities, [&] {
                  Request byDuration = request;
                  byDuration.chartType = PVChartTypeDuration;
                  return byDuration;
              }()))[0]->numberOfValues(),
              3);
}

TEST_F(CalendarChartTest, StackingByEquipmentFollowsTheGivenOrderAndColours)
{
    const auto bike = equipment->addEquipmentNamed(QStringLiteral("Bike"));
    const auto shoes = equipment->addEquipmentNamed(QStringLiteral("Shoes"));
    // The two runs share the shoes (10 + 8 = 18 km) and the ride uses the bike (30 km), all in one
    // week.
    const Activities activities{activityWith(localNoon(2024, 3, 4), kRunning, 3600.0, 10000.0, 0, 0, {shoes->uniqueId()}),
                                activityWith(localNoon(2024, 3, 5), kCycling, 3600.0, 30000.0, 0, 0, {bike->uniqueId()}),
                                activityWith(localNoon(2024, 3, 6), kRunning, 3600.0, 8000.0, 0, 0, {shoes->uniqueId()})};
    Request request = weeklyTotal(PVChartTypeDistance);
    request.stackedByEquipment = true;
    // "UNUSED" has no activities and gets no series. Its colour, the second one, is skipped, so
    // colours follow the position in equipmentIds: red for the shoes and blue for the bike.
    request.equipmentIds = {shoes->uniqueId(), QStringLiteral("UNUSED"), bike->uniqueId()};
    request.orderedEquipmentColors = {platform::Color::calibratedRGB(1, 0, 0), platform::Color::calibratedRGB(0, 1, 0),
                                      platform::Color::calibratedRGB(0, 0, 1)};
    const auto points = chart(activities, request);
    ASSERT_TRUE(points);
    ASSERT_EQ((*points)[0]->numberOfValues(), 2);
    EXPECT_EQ((*points)[0]->valueAtIndex(0), 18.0);
    EXPECT_EQ((*points)[0]->valueAtIndex(1), 30.0);
    EXPECT_EQ(legend.colors, (QList<platform::Color>{platform::Color::calibratedRGB(1, 0, 0),
                                                     platform::Color::calibratedRGB(0, 0, 1)}));
    ASSERT_EQ(legend.valueInfos.size(), 2);
    EXPECT_EQ(legend.valueInfos[0].value(kQZChartAnnotationInfoMarkerTextKey).toString(), QStringLiteral("Shoes"));
    EXPECT_EQ(legend.valueInfos[1].value(kQZChartAnnotationInfoMarkerTextKey).toString(), QStringLiteral("Bike"));
}

TEST_F(CalendarChartTest, StressChartsIgnoreStackingAndZoneHistory)
{
    // Training load charts with a daily average and one extra end range.
    const Activities activities{activityWith(localNoon(2024, 3, 4), kRunning, 3600.0, 10000.0, 0.0, 80.0),
                                activityWith(localNoon(2024, 3, 6), kCycling, 3600.0, 30000.0, 0.0, 40.0)};
    Request request = weeklyTotal(PVChartTypeLTS);
    request.interval = PVSummaryIntervalDaily;
    request.chartValueType = PVChartValueTypeAverage;
    request.numberOfAdditionalEndRanges = 1;
    const auto plain = chart(activities, request);
    request.stackedByActivityType = true;
    request.buildDistributionHistory = true;
    const auto stacked = chart(activities, request);
    ASSERT_TRUE(plain && stacked);
    // Stacking and the distribution history change neither the values nor the legend of a stress
    // chart.
    EXPECT_EQ(valuesOf(*stacked), valuesOf(*plain));
    EXPECT_EQ(stacked->size(), 3u);
    EXPECT_TRUE(legend.colors.isEmpty());
    EXPECT_TRUE(legend.valueInfos.isEmpty());
}

TEST_F(CalendarChartTest, BestsHistoryKeepsTheFastestOfEachLengthWithItsDateAndPlace)
{
    const Activities activities{activityWith(localNoon(2024, 3, 4), kRunning),
                                activityWith(localNoon(2024, 3, 11), kRunning),
                                activityWith(localNoon(2024, 3, 18), kRunning),
                                activityWith(localNoon(2024, 3, 25), kRunning),
                                activityWith(localNoon(2024, 4, 1), kRunning)};
    activities[0]->setBestSegments({fastest5k(21.0)});
    // The second activity adds a 10 km best at 3 m/s, so there are two lengths. Its 20-minute 5 km
    // beats the 21 and 22 minute ones.
    activities[1]->setBestSegments({TarvikActivitySegment::activitySegmentWithOfType(
                                        TarvikActivitySegementTypeFastestMetric, 10000.0, 3.0, 0, 10, std::nullopt),
                                    fastest5k(20.0)});
    activities[1]->setLocation(QStringLiteral("Riverside"));
    activities[2]->setBestSegments({fastest5k(22.0)});
    // As fast, later: the first one stays.
    activities[3]->setBestSegments({fastest5k(20.0)});
    activities[3]->setRegionInfoCity(QStringLiteral("Hilltown"));
    // Faster, but not used for bests.
    activities[4]->setBestSegments({fastest5k(18.0)});
    activities[4]->setUseForBestsHistory(false);

    const auto points = TarvikDataCruncher::cruncherForSummaryWithAthlete(nullptr)->bestsChartFromOrderedActivities(
        activities, PVChartBasisDistance, PVChartTypeBestSpeed, types.get(), {});
    ASSERT_TRUE(points);
    ASSERT_EQ(points->size(), 2u);
    // Ordered by length; 5 km in 20 minutes is 15 km/h.
    EXPECT_DOUBLE_EQ((*points)[0]->valueAtIndex(0), 15.0);
    // 3 m/s × 3.6 = 10.8 km/h.
    EXPECT_DOUBLE_EQ((*points)[1]->valueAtIndex(0), 3.0 * 3.6);

    platform::DateFormatter formatter;
    formatter.setDateStyle(platform::DateFormatter::DateStyle::Short);
    formatter.setTimeStyle(platform::DateFormatter::DateStyle::None);
    const QZChartPoint& best = *(*points)[0];
    // The marker shows the short date of the winning activity, then its location on a new line.
    EXPECT_EQ(best.annotationInfo.value(kQZChartAnnotationInfoMarkerTextKey).toString(),
              formatter.stringFromDate(localNoon(2024, 3, 11)) + QStringLiteral("\nRiverside"));
    EXPECT_TRUE(best.annotationInfo.contains(kQZChartAnnotationInfoMarkerTextTintColorKey));
    // The point refers back to the activity that set the best, by unique id.
    EXPECT_EQ(best.representedObjectForValueAtIndex(0).toString(), activities[1]->uniqueId());
    EXPECT_EQ(best.startIndex(), std::numeric_limits<qint64>::max());

    // None of the activities holds a power best over time, so no chart is built.
    EXPECT_FALSE(TarvikDataCruncher::cruncherForSummaryWithAthlete(nullptr)->bestsChartFromOrderedActivities(
        activities, PVChartBasisTime, PVChartTypeBestPower, types.get(), {}));
}

TEST_F(CalendarChartTest, MarkerInfosNeedAKnownTypeOrItem)
{
    // An unknown type id gives an empty info, while having no type at all still keeps the marker
    // text.
    EXPECT_TRUE(TarvikDataCruncher::annotationInfoForActivityTypeId(QStringLiteral("NO SUCH TYPE"), QStringLiteral("x"),
                                                                    types.get())
                    .isEmpty());
    EXPECT_EQ(TarvikDataCruncher::annotationInfoForActivityTypeId(std::nullopt, QStringLiteral("x"), types.get()),
              (QVariantMap{{kQZChartAnnotationInfoMarkerTextKey, QStringLiteral("x")}}));
    EXPECT_TRUE(TarvikDataCruncher::annotationInfoForActivityTypeId(std::nullopt, std::nullopt, types.get()).isEmpty());
    EXPECT_TRUE(
        TarvikDataCruncher::annotationInfoForEquipmentId(QStringLiteral("NONE"), std::nullopt, equipment.get()).isEmpty());
    const auto bike = equipment->addEquipmentNamed(QStringLiteral("Bike"));
    const QVariantMap info = TarvikDataCruncher::annotationInfoForEquipmentId(bike->uniqueId(), QStringLiteral("Mine"),
                                                                              equipment.get());
    EXPECT_EQ(info.value(kQZChartAnnotationInfoMarkerTextKey).toString(), QStringLiteral("Mine"));
    // The marker image is optional; when it is present, the marker colour must be white.
    if (info.contains(kQZChartAnnotationInfoMarkerImageKey)) {
        EXPECT_EQ(info.value(kQZChartAnnotationInfoMarkerColorKey).value<platform::Color>(), platform::Color::white());
    }
}

namespace {

// Every point's date, units and values, NaN included, for comparing two builds of a chart.
QStringList describe(const std::optional<QZChartPoints>& points, const TarvikDataCruncher::CalendarChartLegend& legend)
{
    // Keeps the first date in whole seconds and only the number of legend colours.
    QStringList lines{legend.firstDateInTimeline ? QString::number(wholeSeconds(*legend.firstDateInTimeline))
                                                 : QStringLiteral("no first date"),
                      QString::number(legend.colors.size())};
    if (!points)
        return lines << QStringLiteral("no points");
    for (const auto& point : *points) {
        QString line = (point->date ? QString::number(wholeSeconds(*point->date)) : QStringLiteral("-")) +
                       QStringLiteral(" u%1:").arg(point->units(), 0, 'g', 17);
        for (qsizetype index = 0; index < point->numberOfValues(); ++index)
            line += QStringLiteral(" %1").arg(point->valueAtIndex(index), 0, 'g', 17);
        lines << line;
    }
    return lines;
}

} // namespace

// The series of one chart share the cut of their activities into intervals: each must come out
// as it does alone, and the cut must not serve another list, interval or first weekday.
TEST_F(CalendarChartTest, ASharedCutGivesEachRequestWhatItGivesAlone)
{
    // One activity has no date, so the cut must handle undated activities.
    Activities activities{activityWith(localNoon(2024, 3, 4), kRunning),
                          activityWith(localNoon(2024, 3, 6), kCycling, 1800.0, 20000.0),
                          activityWith(std::nullopt, kRunning),
                          activityWith(localNoon(2024, 3, 27), kRunning, 2400.0, 8000.0),
                          activityWith(localNoon(2024, 5, 2), kCycling, 5400.0, 45000.0)};
    const auto requestFor = [&](int chartType, int valueType, int interval, bool stacked, bool hidesEmpty) {
        Request request = weeklyTotal(chartType);
        request.chartValueType = valueType;
        request.interval = interval;
        request.stackedByActivityType = stacked;
        request.hidesEmptyIntervals = hidesEmpty;
        return request;
    };
    // The six requests vary chart type, value type, interval, stacking and hiding of empty
    // intervals, and all of them share one cut.
    const std::vector<Request> requests{
        requestFor(PVChartTypeDistance, PVChartValueTypeTotal, PVSummaryIntervalWeekly, false, false),
        requestFor(PVChartTypeDuration, PVChartValueTypeTotal, PVSummaryIntervalWeekly, true, false),
        requestFor(PVChartTypeSpeed, PVChartValueTypeAverage, PVSummaryIntervalWeekly, false, false),
        requestFor(PVChartTypeDistance, PVChartValueTypeTotal, PVSummaryIntervalWeekly, false, true),
        requestFor(PVChartTypeDistance, PVChartValueTypeTotal, PVSummaryIntervalMonthly, true, false),
        requestFor(PVChartTypeClimb, PVChartValueTypeTotal, PVSummaryIntervalDaily, false, false)};
    // One cut serves every request and list below, so a stale cut would show up as a mismatch.
    TarvikHistoryRangesCut cut;
    const auto compareWithShared = [&](const Activities& list, const Request& request) {
        const QStringList alone = describe(chart(list, request), legend);
        Request sharing = request;
        sharing.sharedRangesCut = &cut;
        // The first shared call fills the cut, and the second must reuse it and still match.
        EXPECT_EQ(describe(chart(list, sharing), legend), alone);
        // Asked again: now from the cut.
        EXPECT_EQ(describe(chart(list, sharing), legend), alone);
    };
    for (const Request& request : requests)
        compareWithShared(activities, request);

    // The list changed in place, a shorter copy of it, another first weekday.
    activities.append(activityWith(localNoon(2024, 6, 12), kRunning));
    compareWithShared(activities, requests.front());
    // The copy without the first activity has the same later activities but a different start.
    compareWithShared(activities.mid(1), requests.front());
    // Changing the first weekday moves every weekly boundary, so the cut must be rebuilt.
    ScopedFirstWeekday sunday{1};
    compareWithShared(activities, requests.front());
}
