/*
 * Checks how a chart manager that has already drawn reacts to later changes: edits to an item,
 * segment notifications, removing the last series, adding a curve and having no activities. Each
 * test builds the chart with makeManager().setupChartForActivities and then changes one thing. It
 * tells kept series from rebuilt ones by comparing shared pointer identity, and points by pointer
 * too.
 */
#include "ChartManagerTestSupport.h"

#include "framework/chart/QZChartPreferences.h"
#include "framework/chart/QZChartSeriesDisplayController.h"
#include "framework/chart/QZChartSeriesSelection.h"
#include "platform/core/Localization.h"
#include "platform/core/NotificationCenter.h"
#include "src/core/calc/TarvikSegments.h"

using namespace tarvik::test;

namespace {
class ChartManagerUpdates : public ChartManagerTest {
protected:
    // Returns the display controller the area keeps for the series; the EXPECT records a failure
    // when there is none.
    QZChartSeriesDisplayController& controllerOf(const std::shared_ptr<QZChartSeries>& series) const
    {
        QZChartSeriesDisplayController* controller = area().controllerForSeries(series.get());
        EXPECT_TRUE(controller);
        return *controller;
    }
};
} // namespace

TEST_F(ChartManagerUpdates, ABarSplitChangeRebuildsOnlyItsSeriesAndKeepsItsSelection)
{
    // Fourth argument 0 instead of lineItem's 1, as for a bar item.
    auto bars = TarvikDocumentChartConfigurationItem::itemWithChartType(PVChartTypeHeartRate, 0, 0, 0, false);
    bars->setBarSplitIndex(0); // 100 m
    useItems({lineItem(PVChartTypeSpeed), bars});
    const auto run = addActivity(chartRunTrack(1200), "Running", 0);
    makeManager().setupChartForActivities({run});
    const auto speed = seriesOfType(PVChartTypeSpeed);
    const auto heartRate = seriesOfType(PVChartTypeHeartRate);
    ASSERT_TRUE(speed && heartRate);
    // The first speed point and the bar count are kept, to compare after the split changes.
    const auto speedPoint = speed->pointAtIndex(0);
    const qint64 hundredMetreBars = heartRate->count();
    // Adds a selection over indices 200 to 800 on the heart-rate bars; it must survive the
    // rebuild.
    ASSERT_TRUE(manager->addOrUpdateSelectionWithId(QStringLiteral("kept"), heartRate, &controllerOf(heartRate), 200, 800));

    // Only the item changes, with no call to the manager, so the manager must follow the item by
    // itself.
    bars->setBarSplitIndex(1); // 200 m
    // The same series object is refilled: 200 m bars give fewer bars and a step of 200.
    EXPECT_EQ(seriesOfType(PVChartTypeHeartRate), heartRate);
    EXPECT_LT(heartRate->count(), hundredMetreBars);
    EXPECT_DOUBLE_EQ(heartRate->unitMinIncrease(), 200.0);
    // The speed series is not rebuilt, so its first point is still the same object.
    EXPECT_EQ(speed->pointAtIndex(0), speedPoint);
    const auto& selections = controllerOf(heartRate).selections();
    ASSERT_EQ(selections.size(), 1u);
    EXPECT_EQ(selections[0]->identifier().toString(), QStringLiteral("kept"));
    qint64 from = -1, to = -1;
    selections[0]->selectionIndexBoundary(from, to);
    // The selection may widen to the edges of the 200 m bars, but it must still cover 200 to 800.
    EXPECT_LE(from, 200);
    EXPECT_GE(to, 800);
}

TEST_F(ChartManagerUpdates, ShowAverageInTheActivityChartOnlyShowsTheLine)
{
    const auto item = lineItem(PVChartTypeHeartRate);
    useItems({item});
    makeManager().setupChartForActivities({addActivity(chartRunTrack(), "Running", 0)});
    const auto series = seriesOfType(PVChartTypeHeartRate);
    const auto firstPoint = series->pointAtIndex(0);
    // Showing the average changes only the display: the series and its first point stay the same
    // objects.
    item->setShowAverage(true);
    EXPECT_EQ(seriesOfType(PVChartTypeHeartRate), series);
    EXPECT_EQ(series->pointAtIndex(0), firstPoint);
    EXPECT_TRUE(series->displaysAverage());
    item->setShowAverage(false);
    EXPECT_FALSE(series->displaysAverage());
}

TEST_F(ChartManagerUpdates, SegmentChangesRebuildOnlyForChartedActivitiesWithSegmentSubdivision)
{
    useItems({lineItem(PVChartTypeHeartRate)});
    const auto run = addActivity(chartRunTrack(), "Running", 0);
    makeManager().setupChartForActivities({run});
    // The document's segments object is the sender of the posted notifications.
    const void* segments = data->segments().get();
    const auto post = [&](const QString& activityId) {
        platform::NotificationCenter::defaultCenter().post(
            kTarvikSegmentAddedNotificationName, segments,
            {{kTarvikSegmentNotificationActivityIdsKey, QStringList{activityId}}});
    };

    auto before = seriesOfType(PVChartTypeHeartRate);
    // With the default subdivision the notification leaves the series untouched.
    post(run->uniqueId()); // subdivision none: nothing
    EXPECT_EQ(seriesOfType(PVChartTypeHeartRate), before);

    chartPreferences->setSubdivision(2);
    before = seriesOfType(PVChartTypeHeartRate);
    // A notification that names an activity not charted changes nothing, even with subdivision 2.
    post(QStringLiteral("another activity"));
    EXPECT_EQ(seriesOfType(PVChartTypeHeartRate), before);
    post(run->uniqueId());
    // A notification that names the charted run replaces the series with a new object.
    EXPECT_NE(seriesOfType(PVChartTypeHeartRate), before);
    EXPECT_TRUE(seriesOfType(PVChartTypeHeartRate));
}

TEST_F(ChartManagerUpdates, RemovingTheLastSeriesOffersTheEmptyChartsAddCurveButton)
{
    const auto item = lineItem(PVChartTypeHeartRate);
    useItems({item});
    makeManager().setupChartForActivities({addActivity(chartRunTrack(), "Running", 0)});
    // Reads curveAddItems anew on each call, so it shows the state after each step.
    const auto isHeartRateOffered = [&] {
        return std::any_of(manager->curveAddItems().begin(), manager->curveAddItems().end(),
                           [](const ChartAddCurveItem& curve) { return curve.type == PVChartTypeHeartRate && curve.itemKind == 0; });
    };
    // While the item is charted it is not offered again, and the area asks for its tool button
    // rather than the empty-chart button.
    EXPECT_FALSE(isHeartRateOffered());
    EXPECT_TRUE(area().wantsToolButton());
    EXPECT_FALSE(area().preferences()->showEmptyChartAddCurveButton());

    // Removing the series also removes its item from the configuration.
    manager->removeSeriesFromChart(seriesOfType(PVChartTypeHeartRate));
    EXPECT_TRUE(chartConfiguration().items().isEmpty());
    EXPECT_TRUE(area().isEmpty());
    EXPECT_TRUE(isHeartRateOffered());
    EXPECT_TRUE(area().preferences()->showEmptyChartAddCurveButton());
    // The removed item is no longer followed.
    item->setBarSplitIndex(3);
    EXPECT_TRUE(area().allSeries().empty());
}

TEST_F(ChartManagerUpdates, AddingACurveFromTheEmptyChartBuildsIt)
{
    // No items but one activity: the chart stays empty with the no-data message and the add-curve
    // button.
    useItems({});
    const auto run = addActivity(chartRunTrack(), "Running", 0);
    makeManager().setupChartForActivities({run});
    EXPECT_TRUE(area().allSeries().empty());
    EXPECT_EQ(area().preferences()->emptyChartMessage(), platform::localized(QStringLiteral("CC:No:Data:Message")));
    EXPECT_TRUE(area().preferences()->showEmptyChartAddCurveButton());

    // Choosing a curve from the empty chart adds one item to the configuration and draws its
    // series.
    manager->chartAddCurveViewControllerSelectedItem(
        ChartAddCurveItem::addCurveItemWithTitle(QStringLiteral("Cadence"), PVChartTypeCadence, 0, QString()), nullptr);
    ASSERT_EQ(chartConfiguration().items().size(), 1);
    EXPECT_TRUE(seriesOfType(PVChartTypeCadence));
}

TEST_F(ChartManagerUpdates, WithoutActivitiesTheChartAsksForOne)
{
    useItems({lineItem(PVChartTypeHeartRate)});
    // No activities: a different message, no add-curve button and no current activity.
    makeManager().setupChartForActivities({});
    EXPECT_EQ(area().preferences()->emptyChartMessage(), platform::localized(QStringLiteral("CC:No:Activity:Message")));
    EXPECT_FALSE(area().preferences()->showEmptyChartAddCurveButton());
    EXPECT_FALSE(manager->currentActivity());
}
