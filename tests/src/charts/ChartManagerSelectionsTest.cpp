/*
 * Checks selections and what depends on them in the chart manager. Track sample ranges are mapped
 * onto chart points with edge rules, selections are restricted to the curves of the activity they
 * belong to, distribution series synced with the selection follow its range, and quick metrics
 * follow the activity type's pace choice. threeBars builds a hand-made series of three bars, each
 * covering ten track samples, so the mapping can be traced by hand. selectedPoints reads the ends
 * of the newest selection as point indexes.
 */
#include "ChartManagerTestSupport.h"

#include "framework/chart/QZChartSeriesDisplayController.h"
#include "framework/chart/QZChartSeriesSelection.h"
#include "src/charts/TarvikQuickMetricsController.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/library/TarvikDocumentZones.h"

using namespace tarvik::test;

namespace {
class ChartManagerSelections : public ChartManagerTest {
protected:
    // Three bars over track samples 0-9, 10-19 and 20-29, shown in the chart view.
    std::shared_ptr<QZChartSeries> threeBars()
    {
        // The last two arguments of each point are its first and last track sample, so the bars
        // cover samples 0-9, 10-19 and 20-29.
        auto series = QZChartMainArea::makeSeriesWithIdentifier(QStringLiteral("bars"));
        for (qint64 start : {0, 10, 20})
            series->addPoint(std::make_shared<QZChartPoint>(QString(), std::vector<std::optional<double>>{1.0}, 10.0,
                                                            start, start + 9));
        series->setRepresentedObject(ChartViewManagementController::seriesRepresentedObjectForConfigurationItem(
            lineItem(PVChartTypeHeartRate)));
        area().addSeries(series);
        area().arrangeSeries(true);
        return series;
    }
    // The selection's ends as point indexes, -1 when there is none.
    std::pair<qint64, qint64> selectedPoints(const std::shared_ptr<QZChartSeries>& series) const
    {
        const auto& selections = area().controllerForSeries(series.get())->selections();
        // Only the last selection is read. Cases that reuse one id keep exactly one selection, so
        // the last one is the current one.
        if (selections.empty())
            return {-1, -1};
        return {selections.back()->startPoint()->pointIndex(), selections.back()->endPoint()->pointIndex()};
    }
};
} // namespace

TEST_F(ChartManagerSelections, TrackIndexesMapOntoPointsWithTheEdgeRules)
{
    useItems({});
    makeManager();
    const auto bars = threeBars();
    QZChartSeriesDisplayController* controller = area().controllerForSeries(bars.get());
    ASSERT_TRUE(controller);
    struct Case {
        qint64 from, to;
        std::pair<qint64, qint64> points;
    };
    // Worked case {9,25}: sample 9 is the last sample of bar 0, so the start moves on to bar 1,
    // while 25 lies inside bar 2, giving {1,2}. In {9,10} the start moves to bar 1, where 10
    // already lies, so the end rule is not applied.
    const Case cases[] = {
        {5, 15, {0, 1}},  // plain
        {12, 12, {1, 1}}, // one sample: both ends on its point
        {9, 25, {1, 2}},  // starts on the last sample of bar 0: bar 0 is not taken
        {5, 20, {0, 1}},  // ends on the first sample of bar 2: bar 2 is not taken
        {9, 10, {1, 1}},  // both rules would apply: after the first the ends meet, so the second does not
        {25, 5, {2, 0}},  // given high first: the selection runs backwards
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << "-" << c.to);
        // The same id "s" each round updates the one selection instead of adding more, which the
        // size check after it relies on.
        ASSERT_TRUE(manager->addOrUpdateSelectionWithId(QStringLiteral("s"), bars, controller, c.from, c.to));
        EXPECT_EQ(selectedPoints(bars), c.points);
        EXPECT_EQ(controller->selections().size(), 1u);
    }
    // Indexes the series does not cover, or negative ones, make nothing.
    EXPECT_FALSE(manager->addOrUpdateSelectionWithId(QStringLiteral("t"), bars, controller, 500, 600));
    EXPECT_FALSE(manager->addOrUpdateSelectionWithId(QStringLiteral("t"), bars, controller, -1, 5));
    EXPECT_EQ(controller->selections().size(), 1u);
}

TEST_F(ChartManagerSelections, ActivitySelectionsGoOnlyToTheActivitysOwnCurves)
{
    useItems({lineItem(PVChartTypeHeartRate), lineItem(PVChartTypeSpeed)});
    const auto run = addActivity(chartRunTrack(), "Running", 0);
    const auto other = addActivity(chartRunTrack(), "Running", 1);
    makeManager().setupChartForActivities({run, other});
    const auto heartRate = seriesOfType(PVChartTypeHeartRate);
    const auto speed = seriesOfType(PVChartTypeSpeed);
    // The run's last sample index, used to build a range that overshoots the track by five.
    const qint64 last = qint64(run->track()->size()) - 1;

    // subSeries()[0] belongs to run, the first activity, so naming the other activity is refused.
    EXPECT_FALSE(manager->addOrUpdateSelectionWithId(QStringLiteral("x"), heartRate->subSeries()[0], 10, 20, other.get()));
    // Refused because the end passes the run's last sample.
    EXPECT_FALSE(manager->addOrUpdateSelectionWithId(QStringLiteral("x"), heartRate->subSeries()[0], 10, last + 5, run.get()));
    EXPECT_TRUE(manager->addOrUpdateSelectionWithId(QStringLiteral("x"), heartRate->subSeries()[0], 10, 20, run.get()));

    // Adds "y" to every series except the heart-rate curve given. In speed it lands on
    // subSeries()[0], the run's own curve, not on the other activity's.
    manager->addOrUpdateSelectionWithIdInSeriesExcept(QStringLiteral("y"), heartRate->subSeries()[0].get(), 30, 40,
                                                      run.get());
    const auto& speedSelections = area().controllerForSeries(speed.get())->selections();
    ASSERT_EQ(speedSelections.size(), 1u);
    EXPECT_EQ(speedSelections[0]->series(), speed->subSeries()[0]);

    // Removing "y" for the run clears speed but leaves the heart-rate curve's "x" selection alone.
    manager->removeSelectionWithIds({QStringLiteral("y")}, run.get());
    EXPECT_TRUE(area().controllerForSeries(speed.get())->selections().empty());
    EXPECT_EQ(area().controllerForSeries(heartRate.get())->selections().size(), 1u);
}

TEST_F(ChartManagerSelections, SyncedDistributionsFollowTheSelection)
{
    auto distribution = lineItem(PVChartTypeHeartRate, TarvikChartItemKindDistribution);
    distribution->setSyncWithSelection(true);
    useItems({distribution});
    const auto run = addActivity(chartRunTrack(), "Running", 0);
    makeManager().setupChartForActivities({run});
    const auto series = seriesWithId(QStringLiteral("CT:Heart Rate/Distribution"));
    ASSERT_TRUE(series);
    const qint64 last = qint64(run->track()->size()) - 1;
    // A distribution item gives display type 3. With no selection yet, the range spans the whole
    // track.
    EXPECT_EQ(series->displayType(), 3);
    EXPECT_EQ(series->distributionStartIndex(), 0);
    EXPECT_EQ(series->distributionEndIndex(), last);
    EXPECT_GT(series->count(), 0);

    // One sample counts the next one with it.
    manager->updateDistributionSeriesForActivity(run.get(), 50, 50);
    EXPECT_EQ(series->distributionStartIndex(), 50);
    EXPECT_EQ(series->distributionEndIndex(), 51);
    EXPECT_GT(series->count(), 0);

    // At the very end nothing follows, so only the start widens.
    manager->updateDistributionSeries(series, distribution, run, last, last);
    EXPECT_EQ(series->distributionStartIndex(), last - 1);
    EXPECT_EQ(series->distributionEndIndex(), last);
    EXPECT_GT(series->count(), 0);

    // Rebuilding the synced series keeps its range; turning sync off counts the whole track.
    distribution->setValueType(distribution->valueType());
    EXPECT_EQ(series->distributionStartIndex(), last - 1);
    distribution->setSyncWithSelection(false);
    EXPECT_EQ(series->distributionStartIndex(), 0);
    EXPECT_EQ(series->distributionEndIndex(), last);
}

TEST_F(ChartManagerSelections, QuickMetricsOfAStretchFollowThePaceChoiceOfTheActivitysType)
{
    useItems({lineItem(PVChartTypeHeartRate)});
    makeManager();
    const auto run = addActivity(chartRunTrack(), "Running", 0);
    manager->setupChartForActivities({run});
    // The expected metrics come from a separate controller on the same athlete and activity, with
    // the pace flag given explicitly.
    const auto expected = [&](bool usePace) {
        TarvikQuickMetricsController direct(manager->athlete());
        direct.setActivity(run);
        return direct.quickMetricsFromIndex(300, 10, usePace);
    };
    // Reads the current setting rather than assuming it, so the case holds whichever default the
    // store has.
    const bool runsInPace = data->activityTypeStore()->usesPaceForActivityType(QStringLiteral("Running"));
    EXPECT_EQ(manager->quickMetricsForActivity(run, 300, 10), expected(runsInPace));
    // Flipping the setting for Running must change the manager's result on the next call, with no
    // chart rebuild in between.
    data->activityTypeStore()->toggleUsesPaceForActivityType(QStringLiteral("Running"));
    const QZMarkerMetrics toggled = manager->quickMetricsForActivity(run, 300, 10);
    EXPECT_EQ(toggled, expected(!runsInPace));
    EXPECT_NE(toggled, expected(runsInPace));
    // No activity gives empty metrics.
    EXPECT_TRUE(manager->quickMetricsForActivity(nullptr, 300, 10).isEmpty());
}
