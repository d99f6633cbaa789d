/*
 * Checks the weekly history of heart-rate zone distributions that the summary cruncher builds from
 * each activity's zone counters. The fixture stores counters for three activities in a zones
 * distribution index. zoneHistory sends a weekly calendar request that points at that index and
 * configuration, returns the chart points and fills legend. Points are compared zone by zone with
 * same, where NaN marks a gap that must match. Units and first weekday are pinned so sums,
 * distances and week boundaries do not depend on the machine's settings.
 */
#include "HistoryTestSupport.h"

#include "src/core/calc/TarvikDataZonesDistributionIndex.h"
#include "src/core/library/TarvikDocumentVariableConfiguration.h"
#include "src/core/library/TarvikDocumentVariableConfigurationItem.h"
#include "src/core/library/TarvikDocumentZones.h"
#include "src/core/library/TarvikDocumentZonesPreferences.h"

#include "framework/common/ChartTypes.h"
#include "framework/common/transformers/UnitFactors.h"

using namespace tarvik::test;

namespace {

using Activities = TarvikDataCruncher::ActivityList;

constexpr size_t kZoneValues = 11; // zones 0 to numberOfZonesInItems

// Builds a heart-rate counter of the given basis, adding each amount to the positive side of its
// zone.
TarvikDocumentZonesCounter::Ref counter(int basis, const std::vector<std::pair<qint64, double>>& zones)
{
    auto made = std::make_shared<TarvikDocumentZonesCounter>(basis, PVChartTypeHeartRate);
    for (const auto& [zone, units] : zones)
        made->addUnits(units, zone, false);
    return made;
}

std::vector<double> zoneValues(const QZChartPoint& point)
{
    std::vector<double> values;
    for (qint64 index = 0; index < point.numberOfValues(); ++index)
        values.push_back(point.valueAtIndex(index));
    return values;
}

// Equal when sizes match and each value is within 1e-12 of the expected one, except that an
// expected NaN demands a NaN.
bool same(const std::vector<double>& actual, const std::vector<double>& expected)
{
    if (actual.size() != expected.size())
        return false;
    for (size_t index = 0; index < actual.size(); ++index)
        if (!(std::isnan(expected[index]) ? std::isnan(actual[index])
                                          : std::abs(actual[index] - expected[index]) < 1e-12))
            return false;
    return true;
}

class ZoneHistoryTest : public ::testing::Test {
protected:
    ZoneHistoryTest()
    {
        // Two activities in the first week, none in the second, one in the third.
        activities = {activityWith(localNoon(2024, 3, 4), QStringLiteral("Running")),
                      activityWith(localNoon(2024, 3, 6), QStringLiteral("Biking")),
                      activityWith(localNoon(2024, 3, 20), QStringLiteral("Running"))};
        // As the expectations show, basis 1 counters feed the time history and basis 0 counters
        // feed the distance one. The third activity therefore holds 50 in zone 0 by time and 5000
        // in zone 3 by distance.
        index.applyZonesCounter(counter(1, {{1, 600.0}, {2, 300.0}}), activities[0]->uniqueId());
        index.applyZonesCounter(counter(1, {{2, 100.0}}), activities[1]->uniqueId());
        index.applyZonesCounter(counter(1, {{0, 50.0}}), activities[2]->uniqueId());
        index.applyZonesCounter(counter(0, {{3, 5000.0}}), activities[2]->uniqueId());
    }

    std::optional<QZChartPoints> zoneHistory(int basis, bool relative)
    {
        TarvikDataCruncher::CalendarChartRequest request;
        request.chartType = PVChartTypeHeartRate;
        request.interval = PVSummaryIntervalWeekly;
        request.buildDistributionHistory = true;
        request.distributionBasis = basis;
        request.relativeDistribution = relative;
        request.zonesDistributionIndex = &index;
        request.variableConfiguration = &configuration;
        // Cleared before each request so colours from an earlier call cannot linger into the next
        // check.
        legend = {};
        return TarvikDataCruncher::cruncherForSummaryWithAthlete(nullptr)->calendarChartPointsFromOrderedActivities(
            activities, request, legend);
    }

    ScopedUnitOptions units{kMetricUnits};
    // Pinned so week boundaries, and the third point's start, do not depend on the locale.
    ScopedFirstWeekday monday{2};
    Activities activities;
    TarvikDataZonesDistributionIndex index;
    TarvikDocumentVariableConfiguration configuration;
    TarvikDataCruncher::CalendarChartLegend legend;
};

} // namespace

TEST_F(ZoneHistoryTest, EachWeekAddsUpItsActivitiesCountersZoneByZone)
{
    const auto points = zoneHistory(PVChartBasisTime, false);
    ASSERT_TRUE(points);
    ASSERT_EQ(points->size(), 3u);
    // In week one, zone 1 is 600 and zone 2 is 300 + 100 = 400; the other zones are gaps.
    std::vector<double> first(kZoneValues, kNaN);
    first[1] = 600.0;
    first[2] = 400.0;
    EXPECT_TRUE(same(zoneValues(*(*points)[0]), first));
    // An empty week holds 0 in every zone; a zone without a counter is a gap.
    EXPECT_TRUE(same(zoneValues(*(*points)[1]), std::vector<double>(kZoneValues, 0.0)));
    std::vector<double> third(kZoneValues, kNaN);
    third[0] = 50.0;
    EXPECT_TRUE(same(zoneValues(*(*points)[2]), third));
    EXPECT_EQ((*points)[2]->startIndex(), wholeSeconds(localMidnight(2024, 3, 18)));

    const auto relative = zoneHistory(PVChartBasisTime, true);
    ASSERT_TRUE(relative);
    // Relative values divide by the week's total of 1000, giving 0.6 and 0.4. The empty week turns
    // into NaN everywhere because it has nothing to divide by.
    first[1] = 0.6;
    first[2] = 0.4;
    EXPECT_TRUE(same(zoneValues(*(*relative)[0]), first));
    EXPECT_TRUE(same(zoneValues(*(*relative)[1]), std::vector<double>(kZoneValues, kNaN)));
}

TEST_F(ZoneHistoryTest, DistancesAreShownInTheUsersUnit)
{
    const auto metric = zoneHistory(PVChartBasisDistance, false);
    ASSERT_TRUE(metric);
    // Neither activity of the first week has a distance counter: no counter, as in an empty week.
    EXPECT_TRUE(same(zoneValues(*(*metric)[0]), std::vector<double>(kZoneValues, 0.0)));
    // The 5000 m counter shows as 5.0 in kilometres.
    EXPECT_DOUBLE_EQ((*metric)[2]->valueAtIndex(3), 5.0);

    // This scope replaces the fixture's metric options for the rest of the test.
    ScopedUnitOptions imperial{kImperialUnits};
    const auto miles = zoneHistory(PVChartBasisDistance, false);
    ASSERT_TRUE(miles);
    EXPECT_NEAR((*miles)[2]->valueAtIndex(3), 5.0 / unitfactor::kKilometresPerMile, 1e-12);
}

TEST_F(ZoneHistoryTest, TheColoursComeFromTheWidestZoneSetInUse)
{
    const auto defaults = configuration.configurationForActivity(activities[0].get())
                              ->zonesConfiguration()
                              ->zonesForChartType(PVChartTypeHeartRate);
    ASSERT_TRUE(defaults);
    ASSERT_TRUE(zoneHistory(PVChartBasisTime, false));
    // One legend colour per zone item, taken from the default set while it is the only one in use.
    ASSERT_EQ(legend.colors.size(), defaults->items().size());
    EXPECT_EQ(legend.colors.first(), defaults->items().first()->color());

    // Biking gets a configuration of its own, in another colour, that keeps one zone more
    // than the default set (the first one found) when that shrinks.
    const auto biking = configuration.makeConfigurationForActivity(activities[1].get(), 2);
    const auto wider = biking->zonesConfiguration()->zonesForChartType(PVChartTypeHeartRate);
    ASSERT_TRUE(wider && wider != defaults);
    // Shrinking the default set leaves the biking set wider. Its first colour is then marked so
    // the legend's source can be told apart.
    defaults->setNumberOfZones(wider->numberOfZones() - 1);
    ASSERT_GT(wider->numberOfZones(), defaults->numberOfZones());
    const platform::Color marked = platform::Color::calibratedRGB(0.1, 0.2, 0.3);
    wider->items().first()->setColor(marked);
    ASSERT_TRUE(zoneHistory(PVChartBasisTime, false));
    EXPECT_EQ(legend.colors.first(), marked);
}
