/*
 * Checks how the chart manager turns configuration items and selected activities into chart
 * series. One activity gives plain series, several give parent series with one coloured sub-series
 * per activity, bar items set the axis step from the split kind and units, and tracks without
 * position or distance fall back to a time basis. Nautical units apply only when every activity
 * uses them, zones need at least two and end open at the top, and athlete items are skipped with a
 * log line. The last case checks the static unit labels per chart type. Each case sets the items
 * with useItems, adds activities and rebuilds the manager before reading series back from the
 * area.
 */
#include "ChartManagerTestSupport.h"

#include "platform/core/Localization.h"
#include "src/core/calc/TarvikDataCruncher.h"

#include "framework/drawing/ChartColors.h"
#include "src/core/library/TarvikActivityType.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/library/TarvikDocumentZone.h"

#include <limits>

using namespace tarvik::test;

namespace {
class ChartManagerSeries : public ChartManagerTest {};

// Gives an empty QString for a missing series, so a unit comparison fails instead of dereferencing
// null.
QString unitOf(const std::shared_ptr<QZChartSeries>& series) { return series ? series->unitLabel() : QString(); }
} // namespace

TEST_F(ChartManagerSeries, OneActivityGivesPlainSeriesThatCarryTheActivity)
{
    useItems({lineItem(PVChartTypeSpeed), lineItem(PVChartTypeHeartRate), lineItem(PVChartTypePower)});
    const auto run = addActivity(chartRunTrack(), "Running", 0);
    makeManager().setupChartForActivities({run});

    // No power in the track: that item is left out without a word.
    EXPECT_EQ(area().allSeriesIdentifiers(), (QStringList{QStringLiteral("CT:Speed"), QStringLiteral("CT:Heart Rate")}));
    const auto heartRate = seriesOfType(PVChartTypeHeartRate);
    ASSERT_TRUE(heartRate);
    EXPECT_FALSE(heartRate->hasSubSeries());
    EXPECT_EQ(ChartViewManagementController::activityRepresentedBySeries(*heartRate), run);
    // items()[1] is the heart-rate item, the second one passed to useItems.
    EXPECT_EQ(ChartViewManagementController::itemRepresentedBySeries(*heartRate), chartConfiguration().items()[1]);
    // The whole track: every point the cruncher makes of it.
    const auto reference = TarvikDataCruncher::cruncherForActivity(*run, nullptr)->generateSequenceForBasis(0, PVChartTypeHeartRate, 0);
    ASSERT_TRUE(reference);
    EXPECT_EQ(heartRate->count(), qint64(reference->size()));
    // The cruncher may make one point fewer than the track has samples, but no fewer than that.
    EXPECT_GE(heartRate->count(), qint64(run->track()->size()) - 1);
    EXPECT_EQ(heartRate->unitLabel(), platform::localized(QStringLiteral("UNIT:bpm")));
    EXPECT_EQ(heartRate->xValueType(), 0);
    EXPECT_DOUBLE_EQ(heartRate->unitValue(), 0.001);
}

TEST_F(ChartManagerSeries, SeveralActivitiesGiveParentsWithSubSeriesInSelectionOrder)
{
    useItems({lineItem(PVChartTypeSpeed), lineItem(PVChartTypeHeartRate)});
    const auto later = addActivity(chartRunTrack(400), "Running", 3);
    const auto first = addActivity(chartRunTrack(500), "Running", 1);
    makeManager().setupChartForActivities({later, first});

    // The activities are passed as {later, first}, yet currentActivities lists first before later,
    // the same order the sub-series use below.
    EXPECT_EQ(manager->currentActivities(), (QList<platform::Ref<Activity>>{first, later}));
    for (int type : {PVChartTypeSpeed, PVChartTypeHeartRate}) {
        SCOPED_TRACE(type);
        const auto parent = seriesOfType(type);
        ASSERT_TRUE(parent);
        EXPECT_FALSE(ChartViewManagementController::activityRepresentedBySeries(*parent));
        ASSERT_EQ(parent->subSeries().size(), 2u);
        const auto& subs = parent->subSeries();
        EXPECT_EQ(ChartViewManagementController::activityRepresentedBySeries(*subs[0]), first);
        EXPECT_EQ(ChartViewManagementController::activityRepresentedBySeries(*subs[1]), later);
        // first, added with 1, gets multi-series colour 1, and later, added with 3, gets colour 3.
        EXPECT_EQ(subs[0]->chartColors(), std::vector<platform::Color>{colorForMultiSeriesChartSeriesWithIndex(1)});
        EXPECT_EQ(subs[1]->chartColors(), std::vector<platform::Color>{colorForMultiSeriesChartSeriesWithIndex(3)});
        EXPECT_TRUE(subs[0]->preventMultiValueColorShading());
        // Sub-series share their parent's identifier, so the area still lists one entry per item.
        EXPECT_EQ(subs[0]->identifier(), parent->identifier());
    }
    EXPECT_EQ(unitOf(seriesOfType(PVChartTypeSpeed)), AppPreferences::sharedPreferences().speedUnitName());
    EXPECT_EQ(unitOf(seriesOfType(PVChartTypeHeartRate)), platform::localized(QStringLiteral("UNIT:bpm")));
}

TEST_F(ChartManagerSeries, BarSplitsAndTheDefaultMinimumIncrease)
{
    struct Case {
        const char* name;
        int basis;
        qint64 units;
        qint64 splitIndex;
        double minimumIncrease;
        bool multiples;
    };
    // The imperial values are the metric ones times 1.609344: 0.1 becomes 0.16093440000000003
    // after floating-point rounding, and 1000 becomes 1609.344. Only the fixed splits (index 5)
    // step in multiples of their minimum increase, while lap splits (15) do not.
    const Case cases[] = {
        {"lap splits by distance, metric", 0, kChartMetricUnits, 15, 0.1, false},
        {"lap splits by distance, imperial", 0, kChartImperialUnits, 15, 0.16093440000000003, false},
        {"lap splits by time", 1, kChartMetricUnits, 15, 30.0, false},
        {"1 km splits", 0, kChartMetricUnits, 5, 1000.0, true},
        {"1 mile splits", 0, kChartImperialUnits, 5, 1609.344, true},
        {"5 minute splits", 1, kChartMetricUnits, 5, 300.0, true},
    };
    const auto run = addActivity(chartRunTrack(), "Running", 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A shared, process-wide setting. Every case sets both units and basis, so none depends on
        // the case before it.
        AppPreferences::sharedPreferences().setUnitOptions(c.units);
        chartPreferences->setChartBasis(c.basis);
        auto bars = TarvikDocumentChartConfigurationItem::itemWithChartType(PVChartTypeHeartRate, 0, 0, 0, false);
        bars->setBarSplitIndex(c.splitIndex);
        useItems({bars});
        makeManager().setupChartForActivities({run});
        const auto series = seriesOfType(PVChartTypeHeartRate);
        ASSERT_TRUE(series);
        EXPECT_EQ(series->displayType(), 0);
        EXPECT_DOUBLE_EQ(series->unitMinIncrease(), c.minimumIncrease);
        EXPECT_EQ(series->increaseUnitsInMultiplesOfUnitMinIncrease(), c.multiples);
        // A time basis (1) gives x value type 3, and a distance basis gives 0.
        EXPECT_EQ(series->xValueType(), c.basis == 1 ? 3 : 0);
        EXPECT_GT(series->count(), 0);
        // Bars group samples, so there are fewer points than track samples.
        EXPECT_LT(series->count(), qint64(run->track()->size()));
    }
}

TEST_F(ChartManagerSeries, ActivitiesWithoutPositionOrDistanceChartOverTime)
{
    chartPreferences->setChartBasis(0);
    useItems({lineItem(PVChartTypeHeartRate)});
    const auto indoor = addActivity(chartIndoorTrack(), "Running", 0);
    makeManager().setupChartForActivities({indoor});
    // The preference asked for basis 0, but a track with neither position nor distance is charted
    // over time.
    EXPECT_EQ(manager->chartBasis(), 1);
    EXPECT_DOUBLE_EQ(manager->baseUnit(), 1.0);
    const auto series = seriesOfType(PVChartTypeHeartRate);
    ASSERT_TRUE(series);
    EXPECT_EQ(series->xValueType(), 3);
    EXPECT_GT(series->count(), 0);
}

TEST_F(ChartManagerSeries, NauticalUnitsOnlyWhenEveryActivityUsesThem)
{
    useItems({lineItem(PVChartTypeSpeed)});
    const auto sail = addActivity(chartRunTrack(), "Sailing", 0);
    const auto otherSail = addActivity(chartRunTrack(), "Sailing", 1);
    const auto run = addActivity(chartRunTrack(), "Running", 2);
    const AppPreferences& preferences = AppPreferences::sharedPreferences();
    ASSERT_NE(preferences.nauticalSpeedUnitName(), preferences.speedUnitName());

    makeManager().setupChartForActivities({sail});
    EXPECT_EQ(unitOf(seriesOfType(PVChartTypeSpeed)), preferences.nauticalSpeedUnitName());
    // Point 10 of the curve while the chart is in knots, kept to compare with the mixed chart
    // below.
    const double nauticalFirst = seriesOfType(PVChartTypeSpeed)->pointAtIndex(10)->valueAtIndex(0);

    manager->setupChartForActivities({sail, otherSail});
    EXPECT_TRUE(manager->allActivitiesUseNauticalUnits());
    EXPECT_EQ(unitOf(seriesOfType(PVChartTypeSpeed)), preferences.nauticalSpeedUnitName());

    manager->setupChartForActivities({sail, run});
    EXPECT_FALSE(manager->allActivitiesUseNauticalUnits());
    const auto mixed = seriesOfType(PVChartTypeSpeed);
    EXPECT_EQ(unitOf(mixed), preferences.speedUnitName());
    // The sailing curve itself is in km/h too: 3 m/s, not its knots.
    const double ordinaryFirst = mixed->subSeries()[0]->pointAtIndex(10)->valueAtIndex(0);
    EXPECT_NEAR(ordinaryFirst, 10.8, 0.05);
    // Worked: 3 m/s × 3.6 = 10.8 km/h, and 3 m/s × 3600 / 1852 ≈ 5.83 knots, so the same sample
    // reads differently only because of the unit switch.
    EXPECT_NEAR(nauticalFirst, 5.83, 0.05);
}

TEST_F(ChartManagerSeries, ZonesNeedTwoAndTheLastVisibleOneReachesTheLargestDouble)
{
    useItems({TarvikDocumentChartConfigurationItem::itemWithChartType(PVChartTypeHeartRate, 0, 0, 1, true)});
    const auto run = addActivity(chartRunTrack(), "Running", 0);
    const TarvikDocumentZones::Ref zones = zonesConfiguration().zonesForChartType(PVChartTypeHeartRate);
    ASSERT_TRUE(zones);
    ASSERT_GE(zones->items().size(), 5);

    // With top index 3, zones 0 to 3 are shown, four in all, and the last one's upper bound is
    // raised to the largest double.
    zones->setTopZoneIndex(3);
    makeManager().setupChartForActivities({run});
    auto series = seriesOfType(PVChartTypeHeartRate);
    ASSERT_EQ(series->zones().size(), 4u);
    EXPECT_EQ(series->zones().back()->maxValue(), std::numeric_limits<double>::max());
    // A zone below the top keeps its own finite upper bound.
    EXPECT_LT(series->zones()[2]->maxValue(), 300.0);

    // A set of one zone adds none.
    zones->setItems({zones->items().first()});
    manager->setupChartForActivities({run});
    EXPECT_TRUE(seriesOfType(PVChartTypeHeartRate)->zones().empty());
}

TEST_F(ChartManagerSeries, AStoredAthleteItemIsSkippedWithOneLogLine)
{
    QStringList lines;
    // Routes log output into lines so that the skip messages can be counted.
    platform::setLogSink([&lines](const QString& line) { lines << line; });
    // An athlete item, a heart-rate item and a heart-rate item of kind 9. Only the plain
    // heart-rate item yields a series.
    useItems({lineItem(PVChartTypeAthleteWeight, TarvikChartItemKindAthlete), lineItem(PVChartTypeHeartRate),
              lineItem(PVChartTypeHeartRate, 9)});
    const auto run = addActivity(chartRunTrack(), "Running", 0);
    makeManager();
    manager->setupChartForActivities({run});
    EXPECT_EQ(area().allSeriesIdentifiers(), QStringList{QStringLiteral("CT:Heart Rate")});
    EXPECT_EQ(lines.filter(QStringLiteral("athlete-log item")).size(), 1) << lines.join('\n').toStdString();
    // Asked for that item's series directly, it answers none and says so again.
    EXPECT_FALSE(manager->setupActivitySeries(nullptr, chartConfiguration().items().first()));
    EXPECT_EQ(lines.filter(QStringLiteral("athlete-log item")).size(), 2);
}

TEST(ChartUnitLabels, FollowTheChartTypeAndTheNauticalFlag)
{
    const AppPreferences& preferences = AppPreferences::sharedPreferences();
    using C = ChartViewManagementController;
    // The nautical flag changes the speed and distance labels. Best speed keeps the ordinary speed
    // unit even with the flag set.
    EXPECT_EQ(C::unitLabelForChartType(PVChartTypeSpeed, true), preferences.nauticalSpeedUnitName());
    EXPECT_EQ(C::unitLabelForChartType(PVChartTypeBestSpeed, true), preferences.speedUnitName());
    EXPECT_EQ(C::unitLabelForChartType(PVChartTypeDistance, true), preferences.nauticalDistanceUnitName());
    EXPECT_EQ(C::unitLabelForChartType(PVChartTypeRateOfDescent, false), preferences.smallDistanceUnitName());
    EXPECT_EQ(C::unitLabelForChartType(PVChartTypeLeftRightBalance, false), platform::localized(QStringLiteral("UNIT:%")));
    EXPECT_EQ(C::unitLabelForChartType(PVChartTypeAthleteVO2max, false), platform::localized(QStringLiteral("UNIT:ml/kg/min")));
    // Types without a unit, 71 and -1 all give a null QString, not an empty label.
    for (int none : {int(PVChartTypeSamples), int(PVChartTypeTSL), int(PVChartTypeGears), int(PVChartTypeAthleteBMI), 71, -1})
        EXPECT_TRUE(C::unitLabelForChartType(none, false).isNull()) << none;
}
