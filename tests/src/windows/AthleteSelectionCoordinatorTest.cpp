// The athlete selection coordinator over a history chart with two athlete series and one
// activity series.

#include "HistoryTestSupport.h"

#include "src/windows/TarvikAthleteSelectionCoordinator.h"

#include "framework/chart/QZChartMainArea.h"
#include "framework/chart/QZChartSeries.h"
#include "framework/chart/QZChartSeriesDisplayController.h"
#include "framework/chart/QZChartSeriesSelection.h"
#include "framework/chart/QZChartView.h"
#include "framework/common/ChartTypes.h"
#include "src/charts/ChartViewManagementController.h"
#include "src/core/calc/TarvikActivityCalculations.h"
#include "src/core/library/LibraryRegistration.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/library/TarvikAthleteWeightHistoryItem.h"
#include "src/core/library/TarvikDocumentSummaryPreferences.h"
#include "src/core/model/ModelRegistration.h"

#include <gtest/gtest.h>

using namespace tarvik::test;

namespace {

// Records each range the coordinator reports, in order. The QVariant argument is ignored.
class RecordingAthleteDelegate : public TarvikAthleteSelectionCoordinatorDelegate {
public:
    void athleteSelectionCoordinatorDidUpdateSelection(TarvikAthleteSelectionCoordinator&, const QVariant&, qint64 from,
                                                       qint64 to) override
    {
        ranges << std::pair(from, to);
    }
    QList<std::pair<qint64, qint64>> ranges;
};

// The activity side's coordinator: counts the selections it would act on (those arriving
// while it is not held off).
class CountingActivityCoordinator : public TarvikChartSelectionCoordinator {
public:
    // Both controller setters are no-ops because only the selection callbacks are counted.
    void setChartController(ChartViewManagementController*) override {}
    void setTrackController(TrackViewManagementController*) override {}
    void chartSeriesDidAddSelection(QZChartSeries&, const std::shared_ptr<QZChartSeriesSelection>&,
                                    const QZChartSeriesSelections&) override
    {
        count();
    }
    void chartSeriesDidUpdateSelection(QZChartSeries&, const std::shared_ptr<QZChartSeriesSelection>&,
                                       const QZChartSeriesSelections&) override
    {
        count();
    }
    void chartSeriesWillRemoveAllSelections(const QZChartSeriesSelections&) override { count(); }
    QVariant chartSeriesNeedsMetricsForSelection(QZChartSeries&, const std::shared_ptr<QZChartSeriesSelection>&) override
    {
        return {};
    }
    // Classifies each callback by isBlockedTemporarily() at the moment it arrives. heldOff counts
    // calls made while blocked, and actedOn counts the rest.
    void count()
    {
        ++(isBlockedTemporarily() ? heldOff : actedOn);
    }
    int actedOn = 0;
    int heldOff = 0;
};

class AthleteSelectionCoordinatorTest : public ::testing::Test {
protected:
    // Model and library registration and the activity calculations are set up before any entries
    // are built. The log covers 20 days from 1 February 2024. Day d has weight 70.0 + 0.1·d,
    // systolic pressure 120 + d and diastolic 80, plus one running activity at the same noon. The
    // manager is given both coordinators in history mode. The chart then gets two athlete line
    // series and one distance bar series.
    void SetUp() override
    {
        registerModelClasses();
        registerLibraryClasses();
        TarvikActivityCalculations::install();
        preferences = TarvikDocumentSummaryPreferences::make();
        QList<std::shared_ptr<TarvikAthleteWeightHistoryItem>> log;
        for (int day = 0; day < 20; ++day) {
            auto entry = std::make_shared<TarvikAthleteWeightHistoryItem>(localNoon(2024, 2, 1 + day));
            entry->setValueForKey(70.0 + day * 0.1, QStringLiteral("weight"));
            entry->setValueForKey(120 + day, QStringLiteral("bloodPressureSystolic"));
            entry->setValueForKey(80, QStringLiteral("bloodPressureDiastolic"));
            log << entry;
            activities << activityWith(localNoon(2024, 2, 1 + day), QStringLiteral("Running"));
        }
        view = std::make_unique<QZChartView>(QRectF(0, 0, 900, 400));
        manager = std::make_shared<ChartViewManagementController>(preferences, preferences->variableConfiguration(),
                                                                  nullptr, &activityCoordinator, &coordinator,
                                                                  ChartViewManagementController::ModeHistory);
        manager->setActivityTypes(types);
        manager->setChartMainArea(view->mainArea());
        manager->setAthleteHistory(log);
        coordinator.setDelegate(&recorder);
        coordinator.setCompanionCoordinator(&activityCoordinator);
        chart({item(PVChartTypeAthleteWeight, TarvikChartItemKindAthlete, PVChartDisplayTypeLine),
               item(PVChartTypeAthleteBP, TarvikChartItemKindAthlete, PVChartDisplayTypeLine),
               item(PVChartTypeDistance, TarvikChartItemKindDefault, PVChartDisplayTypeBar)});
    }
    // Drops the manager before uninstalling the calculations, so nothing built over them outlives
    // them.
    void TearDown() override
    {
        manager.reset();
        ActivityServices::installCalculations(nullptr);
    }

    static TarvikDocumentChartConfigurationItem::Ref item(int chartType, int kind, int displayType)
    {
        return TarvikDocumentChartConfigurationItem::itemWithChartType(chartType, kind, PVChartValueTypeTotal, displayType,
                                                                       false);
    }
    // Empties the active chart configuration from its end, appends the given items in order, then
    // rebuilds the chart from the activities.
    void chart(const QList<TarvikDocumentChartConfigurationItem::Ref>& items)
    {
        TarvikDocumentChartConfiguration& configuration =
            *preferences->variableConfiguration()->activeConfiguration()->chartConfiguration();
        while (!configuration.items().isEmpty())
            configuration.removeObjectFromItemsAtIndex(configuration.items().size() - 1);
        for (const auto& added : items)
            configuration.insertObjectInItemsAtIndex(added, configuration.items().size());
        manager->setupChartForActivities(activities, std::nullopt);
    }
    std::shared_ptr<QZChartSeries> series(int chartType) const
    {
        return view->mainArea()->seriesWithId(PVChartTypeKey(chartType));
    }
    QZChartSeriesDisplayController& controller(int chartType) const
    {
        return *view->mainArea()->controllerForSeries(series(chartType).get());
    }
    // The index ranges of the selections on a series; history points are indexed by their date.
    QList<std::pair<qint64, qint64>> ranges(int chartType) const
    {
        QList<std::pair<qint64, qint64>> found;
        for (const auto& selection : controller(chartType).selections()) {
            // Series of one area share its controller.
            if (selection->series() != series(chartType))
                continue;
            qint64 from = -1;
            qint64 to = -1;
            selection->selectionIndexBoundary(from, to);
            found << std::pair(from, to);
        }
        return found;
    }
    // What a drag over the series does. History points are indexed by their dates.
    void select(int chartType, int fromPoint, int toPoint)
    {
        const auto selected = series(chartType);
        controller(chartType).startSelectionWithIdentifier({}, selected, selected->points().at(fromPoint),
                                                           selected->points().at(toPoint), false, false, false);
    }

    // Metric units are held for the fixture's lifetime, so unit-dependent values stay fixed.
    ScopedUnitOptions units{kMetricUnits};
    platform::Ref<TarvikDocumentSummaryPreferences> preferences;
    platform::Ref<TarvikActivityTypes> types = std::make_shared<TarvikActivityTypes>();
    ChartViewManagementController::ActivityList activities;
    CountingActivityCoordinator activityCoordinator;
    TarvikAthleteSelectionCoordinator coordinator;
    RecordingAthleteDelegate recorder;
    std::unique_ptr<QZChartView> view;
    // The manager is declared last and so is destroyed first. TearDown also resets it explicitly.
    std::shared_ptr<ChartViewManagementController> manager;
};

} // namespace

// Selecting points 2..5 on the weight series must give the same single range on the blood pressure
// series and be reported once. The range runs from point 2's start index to point 5's end index.
// The activity coordinator must receive calls only while blocked, and it must be unblocked
// afterwards. Removing the weight selections must also empty the blood pressure series.
TEST_F(AthleteSelectionCoordinatorTest, ASelectionOnOneAthleteSeriesShowsOnTheOthersWhileTheActivitySideIsHeldOff)
{
    ASSERT_TRUE(series(PVChartTypeAthleteWeight) && series(PVChartTypeAthleteBP) && series(PVChartTypeDistance));
    select(PVChartTypeAthleteWeight, 2, 5);
    const auto expected = QList<std::pair<qint64, qint64>>{
        {series(PVChartTypeAthleteWeight)->pointAtIndex(2)->startIndex(), series(PVChartTypeAthleteWeight)->pointAtIndex(5)->endIndex()}};
    EXPECT_EQ(ranges(PVChartTypeAthleteWeight), expected);
    EXPECT_EQ(ranges(PVChartTypeAthleteBP), expected);
    EXPECT_EQ(recorder.ranges, expected) << "told once: the mirrored selection does not come back";
    // The activity series see the same dates, but their coordinator is held off meanwhile.
    EXPECT_EQ(activityCoordinator.actedOn, 0);
    EXPECT_GT(activityCoordinator.heldOff, 0);
    EXPECT_FALSE(activityCoordinator.isBlockedTemporarily()) << "the companion is unlocked again";

    controller(PVChartTypeAthleteWeight).removeAllSelections();
    EXPECT_TRUE(ranges(PVChartTypeAthleteBP).isEmpty()) << "the removal follows";
}

// While locked, a selection on the weight series must not be mirrored. After unlocking, a table
// range built from the blood pressure series' points 4..6 must become the only selection on both
// athlete series, replacing the earlier weight selection, and it must not be reported to the
// delegate.
TEST_F(AthleteSelectionCoordinatorTest, ALockedCoordinatorMirrorsNothingAndTheTableRangeReplacesEverySelection)
{
    coordinator.lockSelections();
    select(PVChartTypeAthleteWeight, 1, 3);
    EXPECT_TRUE(ranges(PVChartTypeAthleteBP).isEmpty());
    coordinator.unlockSelections();

    const qint64 from = series(PVChartTypeAthleteBP)->pointAtIndex(4)->startIndex();
    const qint64 to = series(PVChartTypeAthleteBP)->pointAtIndex(6)->endIndex();
    coordinator.tableSelectionIndexesChangedFrom(from, to);
    const auto expected = QList<std::pair<qint64, qint64>>{{from, to}};
    EXPECT_EQ(ranges(PVChartTypeAthleteWeight), expected);
    EXPECT_EQ(ranges(PVChartTypeAthleteBP), expected);
    EXPECT_TRUE(recorder.ranges.isEmpty()) << "the table's own range is not reported back";
}
