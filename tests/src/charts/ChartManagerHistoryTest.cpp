// The history chart (mode 1) over a fixture year: timelines by interval, training stress,
// zone distributions, stacking by activity type or equipment, bests by type and athlete curves.
#include "HistoryTestSupport.h"

#include "framework/chart/QZChartView.h"
#include "framework/common/ChartTypes.h"
#include "framework/drawing/ChartColors.h"
#include "framework/drawing/ColorAdditions.h"
#include "framework/drawing/QZColors.h"
#include "platform/core/Localization.h"
#include "src/charts/ChartViewManagementController.h"
#include "src/charts/TarvikChartSelectionCoordinator.h"
#include "src/core/calc/TarvikActivityCalculations.h"
#include "src/core/calc/BestSegments.h"
#include "src/core/library/Equipment.h"
#include "src/core/library/LibraryRegistration.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/library/TarvikAthleteWeightHistoryItem.h"
#include "src/core/library/TarvikDocumentSummaryPreferences.h"
#include "src/core/library/TarvikEquipment.h"
#include "src/core/model/ActivitySegment.h"
#include "src/core/model/ModelRegistration.h"

using namespace tarvik::test;

namespace {

using Activities = ChartViewManagementController::ActivityList;
using ItemRef = TarvikDocumentChartConfigurationItem::Ref;

// Activity type ids for the fixture's runs and rides; grouping and colours are looked up by them.
const QString kRunType = QStringLiteral("Running");
const QString kBikeType = QStringLiteral("Biking");

// Stands in for a window's coordinator: only its identity matters here.
class NullSelectionCoordinator : public TarvikChartSelectionCoordinator {
public:
    // Every override does nothing; the tests only compare a series' delegate pointer with the two
    // instances.
    void setChartController(ChartViewManagementController*) override {}
    void setTrackController(TrackViewManagementController*) override {}
    void chartSeriesDidAddSelection(QZChartSeries&, const std::shared_ptr<QZChartSeriesSelection>&,
                                    const QZChartSeriesSelections&) override
    {
    }
    void chartSeriesDidUpdateSelection(QZChartSeries&, const std::shared_ptr<QZChartSeriesSelection>&,
                                       const QZChartSeriesSelections&) override
    {
    }
    void chartSeriesWillRemoveAllSelections(const QZChartSeriesSelections&) override {}
    // Returns an empty variant, as no selection is ever made.
    QVariant chartSeriesNeedsMetricsForSelection(QZChartSeries&, const std::shared_ptr<QZChartSeriesSelection>&) override
    {
        return {};
    }
};

// Defaults to a default-kind bar of totals, the common history item.
ItemRef historyItem(int chartType, int kind = TarvikChartItemKindDefault, int valueType = PVChartValueTypeTotal,
                    int displayType = PVChartDisplayTypeBar)
{
    return TarvikDocumentChartConfigurationItem::itemWithChartType(chartType, kind, valueType, displayType, false);
}

platform::Ref<TarvikActivitySegment> fastest5kIn(double minutes)
{
    // Speed in metres per second: 20 minutes gives 5000 / 1200 ≈ 4.17 m/s, which the chart shows
    // as 15 km/h, and 8 minutes 37.5 km/h.
    return TarvikActivitySegment::activitySegmentWithOfType(TarvikActivitySegementTypeFastestMetric, 5000.0,
                                                            5000.0 / (minutes * 60.0), 0, 10, std::nullopt);
}

class HistoryChartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Classes and calculations are installed before any activity is made below.
        registerModelClasses();
        registerLibraryClasses();
        TarvikActivityCalculations::install();
        preferences = TarvikDocumentSummaryPreferences::make();
        bike = equipment->addEquipmentNamed(QStringLiteral("Bike"));
        shoes = equipment->addEquipmentNamed(QStringLiteral("Shoes"));
        // These selection order indices choose the equipment colours: bike gets series colour 3,
        // shoes colour 0.
        bike->setSelectionOrderIndex(3);
        shoes->setSelectionOrderIndex(0);
        // 2024 began on a Monday: every interval of the year starts on 1 January.
        for (int index = 0; index < 122; ++index) {
            const bool run = index % 2 == 0;
            year.append(activityWith(localNoon(2024, 1, 1).addingTimeInterval(index * 3 * 86400.0),
                                     run ? kRunType : kBikeType, 3600.0, run ? 10000.0 : 30000.0, 140.0, 50.0,
                                     {run ? shoes->uniqueId() : bike->uniqueId()}));
        }
        view = std::make_unique<QZChartView>(QRectF(0, 0, 900, 400));
        // The two coordinators are passed as distinct objects so a test can tell which one a
        // series got as its delegate.
        manager = std::make_shared<ChartViewManagementController>(preferences, preferences->variableConfiguration(),
                                                                  nullptr, &activityCoordinator, &athleteCoordinator,
                                                                  ChartViewManagementController::ModeHistory);
        manager->setActivityTypes(types);
        manager->setShowAxisUnitLabels(true);
        // Series are added to this area, which the accessors below read.
        manager->setChartMainArea(view->mainArea());
    }
    void TearDown() override
    {
        // The manager is released first, then the calculations installed in SetUp are removed.
        manager.reset();
        ActivityServices::installCalculations(nullptr);
    }

    // Empties the active configuration from the end, so no index shifts while removing, then
    // appends the given items in their order.
    void useItems(const QList<ItemRef>& items) const
    {
        TarvikDocumentChartConfiguration& configuration =
            *preferences->variableConfiguration()->activeConfiguration()->chartConfiguration();
        while (!configuration.items().isEmpty())
            configuration.removeObjectFromItemsAtIndex(configuration.items().size() - 1);
        for (const ItemRef& item : items)
            configuration.insertObjectInItemsAtIndex(item, configuration.items().size());
    }
    // The chart of these items over the activities (the fixture year unless given).
    void chart(const QList<ItemRef>& items, std::optional<Activities> activities = std::nullopt,
               std::optional<Activities> unfiltered = std::nullopt)
    {
        useItems(items);
        // Falls back to the fixture year when no activities are given; unfiltered stays empty
        // unless passed.
        manager->setupChartForActivities(activities.value_or(year), unfiltered);
    }
    QZChartMainArea& area() const { return *view->mainArea(); }
    std::shared_ptr<QZChartSeries> seriesWithId(const QString& id) const { return area().seriesWithId(id); }
    // A series is found by its chart type key; distributions add a suffix to it.
    std::shared_ptr<QZChartSeries> seriesOfType(int chartType) const { return seriesWithId(PVChartTypeKey(chartType)); }
    static std::vector<platform::Color> colorsOf(const QZChartSeries& series) { return series.chartColors(); }

    ScopedUnitOptions units{kMetricUnits};
    ScopedFirstWeekday monday{2};
    platform::Ref<TarvikDocumentSummaryPreferences> preferences;
    platform::Ref<TarvikActivityTypes> types = std::make_shared<TarvikActivityTypes>();
    platform::Ref<TarvikEquipment> equipment = std::make_shared<TarvikEquipment>();
    TarvikEquipment::ItemRef bike;
    TarvikEquipment::ItemRef shoes;
    Activities year;
    // Two instances so the delegate check can tell activity series from athlete series.
    NullSelectionCoordinator activityCoordinator;
    NullSelectionCoordinator athleteCoordinator;
    std::unique_ptr<QZChartView> view;
    std::shared_ptr<ChartViewManagementController> manager;
};

} // namespace

TEST_F(HistoryChartTest, TimelineTypeFollowsTheIntervalButStressAndAthleteSeriesAreDaily)
{
    auto weight = std::make_shared<TarvikAthleteWeightHistoryItem>(localNoon(2024, 2, 1));
    weight->setWeight(70.0);
    manager->setAthleteHistory({weight});
    struct Case {
        int interval;
        int chartType;
        int kind;
        int timelineType;
        platform::Date start;
    };
    // Interval series start at local midnight on 1 January.
    const platform::Date newYear = localMidnight(2024, 1, 1);
    // Daily, weekly, monthly and yearly distance map to timeline types 1, 2, 3 and 5; stress stays
    // 1 even monthly, and the athlete series stays 1 and starts at its entry's noon.
    const Case cases[] = {
        {PVSummaryIntervalDaily, PVChartTypeDistance, TarvikChartItemKindDefault, 1, newYear},
        {PVSummaryIntervalWeekly, PVChartTypeDistance, TarvikChartItemKindDefault, 2, newYear},
        {PVSummaryIntervalMonthly, PVChartTypeDistance, TarvikChartItemKindDefault, 3, newYear},
        {PVSummaryIntervalYearly, PVChartTypeDistance, TarvikChartItemKindDefault, 5, newYear},
        {PVSummaryIntervalMonthly, PVChartTypeLTS, TarvikChartItemKindDefault, 1, newYear},
        {PVSummaryIntervalYearly, PVChartTypeAthleteWeight, TarvikChartItemKindAthlete, 1, localNoon(2024, 2, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "interval " << c.interval << ", chart type " << c.chartType);
        preferences->setActiveConfigurationInterval(c.interval);
        chart({historyItem(c.chartType, c.kind)});
        const auto series = seriesOfType(c.chartType);
        ASSERT_TRUE(series);
        EXPECT_GT(series->count(), 0);
        EXPECT_TRUE(series->isTimeline());
        EXPECT_EQ(series->timelineType(), c.timelineType);
        EXPECT_EQ(series->unitStartValue(), c.start.timeIntervalSinceReferenceDate());
        // The cast gives both branches one pointer type; athlete items get the athlete coordinator
        // as delegate.
        EXPECT_EQ(series->delegate(), c.kind == TarvikChartItemKindAthlete
                                          ? static_cast<QZChartSeriesDelegate*>(&athleteCoordinator)
                                          : &activityCoordinator);
        EXPECT_FALSE(area().areas().empty());
    }
}

TEST_F(HistoryChartTest, StressBuildsUpFromTheUnfilteredActivitiesAndShowsTheVisibleOnes)
{
    // Indices 60 to 79: twenty activities spanning 19 three-day gaps.
    const Activities visible = year.mid(60, 20);
    const platform::Date firstVisibleDay = startOfDay(*visible.first()->date(), platform::Calendar::current());
    const platform::Color base = colorsForChartType(PVChartTypeLTS).first();
    auto item = historyItem(PVChartTypeLTS, TarvikChartItemKindDefault, PVChartValueTypeAverage, PVChartDisplayTypeLine);
    chart({item}, visible, year);
    auto series = seriesOfType(PVChartTypeLTS);
    ASSERT_TRUE(series);
    // From the first to the last visible activity's day, with the load of half a year of 50
    // every third day behind it, against a single day's 50 × (1 − e^(−1/42)).
    EXPECT_EQ(series->unitStartValue(), firstVisibleDay.timeIntervalSinceReferenceDate());
    // Daily points over 57 days, plus the first day: 58.
    EXPECT_EQ(series->count(), 19 * 3 + 1);
    // The 60 unfiltered activities before the first visible one have already raised the load well
    // above a single day's.
    EXPECT_GT(series->pointsData().front()->valueAtIndex(0), 10.0);
    EXPECT_EQ(colorsOf(*series), (std::vector<platform::Color>{base}));
    EXPECT_TRUE(series->stackedDisplay());

    // Without unfiltered activities the load starts with the first one; a forecast adds grey.
    item->setForecastDays(7);
    chart({item}, visible);
    series = seriesOfType(PVChartTypeLTS);
    EXPECT_EQ(series->unitStartValue(), firstVisibleDay.timeIntervalSinceReferenceDate());
    EXPECT_DOUBLE_EQ(series->pointsData().front()->valueAtIndex(0), 50.0 * 0.023528313347756735);
    // With a forecast the colours become base, grey, base.
    EXPECT_EQ(colorsOf(*series), (std::vector<platform::Color>{base, QZColors::gray30(), base}));
}

TEST_F(HistoryChartTest, ZoneDistributionHistoryShowsPercentagesDurationsOrDistances)
{
    struct Case {
        bool relative;
        int basis;
        QString unitLabel;
        int yValueType;
    };
    // Relative shows percentages; absolute time uses the duration unit; the distance basis uses
    // the distance unit with decimals.
    const Case cases[] = {
        {true, PVChartBasisTime, platform::localized(QStringLiteral("UNIT:%")), PVYValueTypePercentage},
        {false, PVChartBasisTime, ChartViewManagementController::unitLabelForChartType(PVChartTypeDuration, false),
         PVYValueTypeTimeInterval},
        {false, PVChartBasisDistance,
         ChartViewManagementController::unitLabelForChartType(PVChartTypeDistance, false), PVYValueTypeDecimal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "relative " << c.relative << ", basis " << c.basis);
        auto item = historyItem(PVChartTypeHeartRate, TarvikChartItemKindDistribution, PVChartValueTypeAverage,
                                PVChartDisplayTypeLine);
        item->setShowAverage(c.relative);
        item->setDistributionBasis(c.basis);
        chart({item});
        const auto series = seriesWithId(PVChartTypeKey(PVChartTypeHeartRate) + QStringLiteral("/Distribution"));
        ASSERT_TRUE(series);
        EXPECT_EQ(series->unitLabel(), c.unitLabel);
        EXPECT_EQ(series->yValueType(), c.yValueType);
        // The item asked for a line, but the distribution series is always shown as stacked bars.
        EXPECT_EQ(series->displayType(), PVChartDisplayTypeBar);
        EXPECT_TRUE(series->stackedDisplay());
        EXPECT_EQ(series->title(), platform::localizedFormat(QStringLiteral("CTZ:%@ Zones"),
                                                             PVLocalizedNameForChartType(PVChartTypeHeartRate, true)));
    }
}

TEST_F(HistoryChartTest, GroupedByTypeOnlyStackableTypesStackAndOnlyWithStackedGroups)
{
    struct Case {
        int chartType;
        int valueType;
        bool stackedGroups;
        bool stacked;
    };
    // Duration totals with stacked groups stack; distance without stacked groups does not; speed
    // averages do not stack even with stacked groups.
    const Case cases[] = {
        {PVChartTypeDuration, PVChartValueTypeTotal, true, true},
        {PVChartTypeDistance, PVChartValueTypeTotal, false, false},
        {PVChartTypeSpeed, PVChartValueTypeAverage, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "chart type " << c.chartType << ", stacked groups " << c.stackedGroups);
        auto item = historyItem(c.chartType, TarvikChartItemKindDefault, c.valueType);
        item->setGroupByActivityType(true);
        item->setStackedGroups(c.stackedGroups);
        chart({item});
        const auto series = seriesOfType(c.chartType);
        ASSERT_TRUE(series);
        EXPECT_EQ(series->stackedDisplay(), c.stacked);
        // One value per type in the order first used, then the desaturated base colour.
        EXPECT_EQ(series->pointsData().front()->numberOfValues(), 2);
        EXPECT_EQ(colorsOf(*series),
                  (std::vector<platform::Color>{types->colorForId(kRunType), types->colorForId(kBikeType),
                                                desaturatedColor(colorsForChartType(c.chartType).first())}));
        EXPECT_EQ(series->valueInfos().size(), 2);
    }
}

TEST_F(HistoryChartTest, ComparedEquipmentStacksInSelectionOrderColoursAndIgnoresGrouping)
{
    manager->setEquipment(equipment);
    manager->setEquipmentIds({bike->uniqueId(), shoes->uniqueId()});
    // Colours follow each item's selection order index, 3 for the bike and 0 for the shoes, in the
    // order the ids were given.
    EXPECT_EQ(manager->orderedEquipmentColors(),
              (QList<platform::Color>{colorForMultiSeriesChartSeriesWithIndex(3),
                                      colorForMultiSeriesChartSeriesWithIndex(0)}));
    auto item = historyItem(PVChartTypeDistance);
    item->setGroupByActivityType(true);
    chart({item});
    const auto series = seriesOfType(PVChartTypeDistance);
    ASSERT_TRUE(series);
    // Stacked by equipment even though the item asks to group by activity type.
    EXPECT_TRUE(series->stackedDisplay());
    // Week 1: a run on Monday and Sunday (20 km), a ride on Thursday (30 km).
    const QZChartPoint& firstWeek = *series->pointsData().front();
    ASSERT_EQ(firstWeek.numberOfValues(), 2);
    // Value 0 is the bike, the first id given: the 30 km ride; value 1 is the shoes: the two 10 km
    // runs.
    EXPECT_DOUBLE_EQ(firstWeek.valueAtIndex(0), 30.0);
    EXPECT_DOUBLE_EQ(firstWeek.valueAtIndex(1), 20.0);
    EXPECT_EQ(colorsOf(*series),
              (std::vector<platform::Color>{colorForMultiSeriesChartSeriesWithIndex(3),
                                            colorForMultiSeriesChartSeriesWithIndex(0),
                                            desaturatedColor(colorsForChartType(PVChartTypeDistance).first())}));
    ASSERT_EQ(series->valueInfos().size(), 2);
    // The first value's marker text is the equipment's name.
    EXPECT_EQ(series->valueInfos()[0].toMap().value(kQZChartAnnotationInfoMarkerTextKey).toString(),
              QStringLiteral("Bike"));
}

TEST_F(HistoryChartTest, BestsGroupedByTypeListTheGroupsAlphabeticallyInTheirTypeColours)
{
    // The runs come first, but "Biking" sorts before "Running".
    Activities activities{year[0], year[1], year[2]};
    year[0]->setBestSegments({fastest5kIn(20.0)});
    year[1]->setBestSegments({fastest5kIn(8.0)});
    year[2]->setBestSegments({fastest5kIn(25.0)});
    ASSERT_LT(QString::localeAwareCompare(*types->localizedNameForId(kBikeType), *types->localizedNameForId(kRunType)), 0);
    auto item = historyItem(PVChartTypeBestSpeed, TarvikChartItemKindBests, PVChartValueTypeMaximum);
    item->setGroupByActivityType(true);
    chart({item}, activities);
    const auto series = seriesOfType(PVChartTypeBestSpeed);
    ASSERT_TRUE(series);
    ASSERT_EQ(series->subSeries().size(), 2u);
    const QZChartSeries& rides = *series->subSeries()[0];
    const QZChartSeries& runs = *series->subSeries()[1];
    EXPECT_EQ(colorsOf(rides), (std::vector<platform::Color>{types->colorForId(kBikeType)}));
    EXPECT_EQ(colorsOf(runs), (std::vector<platform::Color>{types->colorForId(kRunType)}));
    EXPECT_DOUBLE_EQ(rides.pointsData().front()->valueAtIndex(0), 37.5);
    // The runs' best is the faster run, 15 km/h, not the later 12 km/h.
    EXPECT_DOUBLE_EQ(runs.pointsData().front()->valueAtIndex(0), 15.0);
    // The runs sub-series carries the parent's identifier.
    EXPECT_EQ(runs.identifier(), series->identifier());

    // Not grouped: one series of the period's best.
    item->setGroupByActivityType(false);
    chart({item}, activities);
    const auto all = seriesOfType(PVChartTypeBestSpeed);
    EXPECT_TRUE(all->subSeries().empty());
    // Ungrouped, the period's best is the ride's 37.5 km/h.
    EXPECT_DOUBLE_EQ(all->pointsData().front()->valueAtIndex(0), 37.5);
}

TEST_F(HistoryChartTest, AthleteCurvesWithSeveralKeysAreUnfilled)
{
    auto entry = std::make_shared<TarvikAthleteWeightHistoryItem>(localNoon(2024, 2, 1));
    entry->setWeight(70.0);
    entry->setBloodPressureSystolic(120.0);
    entry->setBloodPressureDiastolic(80.0);
    manager->setAthleteHistory({entry});
    chart({historyItem(PVChartTypeAthleteBP, TarvikChartItemKindAthlete, PVChartValueTypeTotal, PVChartDisplayTypeLine),
           historyItem(PVChartTypeAthleteWeight, TarvikChartItemKindAthlete, PVChartValueTypeTotal,
                       PVChartDisplayTypeLine)});
    const auto pressure = seriesOfType(PVChartTypeAthleteBP);
    const auto weight = seriesOfType(PVChartTypeAthleteWeight);
    ASSERT_TRUE(pressure && weight);
    EXPECT_TRUE(pressure->doNotFill());
    // Blood pressure carries two values per point, systolic and diastolic, and its curve is left
    // unfilled.
    EXPECT_EQ(pressure->pointsData().front()->numberOfValues(), 2);
    EXPECT_FALSE(weight->doNotFill());
    EXPECT_DOUBLE_EQ(weight->pointsData().front()->valueAtIndex(0), 70.0);
    // The weight axis is given factors just above and below 1.
    EXPECT_DOUBLE_EQ(weight->maxValueAxisFactor(), 1.01);
    EXPECT_DOUBLE_EQ(weight->minValueAxisFactor(), 0.99);
}

TEST_F(HistoryChartTest, EmptyInputShowsTheEmptyChartAndSwimOrDamagedItemsGiveNoSeries)
{
    struct Case {
        const char* name;
        ItemRef item;
        bool skipEmpty;
        bool seriesStays;
        bool chartEmpty;
    };
    const auto bests = [] {
        return historyItem(PVChartTypeBestSpeed, TarvikChartItemKindBests, PVChartValueTypeMaximum);
    };
    const auto weight = [] {
        return historyItem(PVChartTypeAthleteWeight, TarvikChartItemKindAthlete, 0, PVChartDisplayTypeLine);
    };
    // Skipping empty series empties the chart in every empty case, but only removes the series for
    // bests; swim items and an athlete item of an activity chart type give no series and no chart
    // at all.
    const Case cases[] = {
        {"no activities", historyItem(PVChartTypeDistance), false, true, false},
        {"no activities, skipping", historyItem(PVChartTypeDistance), true, true, true},
        {"empty log", weight(), false, true, false},
        {"empty log, skipping", weight(), true, true, true},
        {"no bests", bests(), false, true, false},
        {"no bests, skipping", bests(), true, false, true},
        {"swim", historyItem(PVChartTypeSwimPace, TarvikChartItemKindSwim, 0), false, false, true},
        // A damaged document: an athlete item of an activity chart type.
        {"athlete item of distance", historyItem(PVChartTypeDistance, TarvikChartItemKindAthlete), false, false, true},
    };
    // An empty weight log for the athlete cases.
    manager->setAthleteHistory({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager->setSkipEmptyHistorySeries(c.skipEmpty);
        chart({c.item}, Activities{});
        const auto series = seriesOfType(c.item->chartType());
        EXPECT_EQ(bool(series), c.seriesStays);
        if (series) {
            // A series that stays holds no points.
            EXPECT_EQ(series->count(), 0);
        }
        EXPECT_EQ(area().areas().empty(), c.chartEmpty);
    }
}

TEST_F(HistoryChartTest, AnEmptyRebuildShowsTheChartBeforeItInGrey)
{
    // The grey of the kept chart is made only when an empty chart shows it: it must be the image
    // the chart's print options give.
    chart({historyItem(PVChartTypeDistance)});
    ASSERT_FALSE(area().areas().empty());
    // Captured while the chart still has areas, to compare with what the empty chart shows.
    const QImage before = area().imageRepresentation().bitmap();
    ASSERT_FALSE(before.isNull());
    // With skipping on, the empty rebuild leaves no areas, which is when the earlier chart is kept
    // in grey.
    manager->setSkipEmptyHistorySeries(true);
    chart({historyItem(PVChartTypeDistance)}, Activities{});
    ASSERT_TRUE(area().areas().empty());
    // Both the area's background and the manager's placeholder carry the earlier chart's image.
    EXPECT_EQ(area().backgroundImage().bitmap(), before);
    EXPECT_EQ(manager->chartImagePlaceholder().bitmap(), before);
}
