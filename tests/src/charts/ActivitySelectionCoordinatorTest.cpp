// The activity selection coordinator between a real chart manager and a real map track manager:
// stretches selected on one side show once on the other, removals follow, and nothing is sent
// back or mirrored while the coordinator is locked.
#include "ChartManagerTestSupport.h"

#include "framework/chart/QZChartSeriesDisplayController.h"
#include "framework/chart/QZChartSeriesSelection.h"
#include "framework/map/QZMapPreferences.h"
#include "framework/map/QZMapTrackController.h"
#include "framework/map/QZMapView.h"
#include "platform/core/MainQueue.h"
#include "src/charts/TarvikActivitySelectionCoordinator.h"
#include "src/charts/TrackViewManagementController.h"

#include <limits>

using namespace tarvik::test;

namespace {

// Used as both ends of a hand-made point to mean "no track stretch". The cases below expect such a
// point to reach neither the map nor the delegate with a range.
constexpr qint64 kNoTrackIndex = std::numeric_limits<qint64>::max();

// Records what the coordinator tells its delegate, and whether the companion was locked then.
class RecordingCoordinatorDelegate : public TarvikActivitySelectionCoordinatorDelegate {
public:
    // One delegate notification. The pointers are kept only to compare identity with the selection
    // and activity a test holds; they own nothing.
    struct Call {
        const QZChartSeriesSelection* selection;
        const Activity* activity;
        qint64 from, to;
        // Read from the companion at the moment of the call, so a test can check that the
        // coordinator held the companion's lock while telling the delegate.
        bool companionLocked;
    };
    // The fixture declares the companion before this delegate, so the companion already exists
    // when this reference is bound.
    explicit RecordingCoordinatorDelegate(const TarvikBaseSelectionCoordinator& companion) : m_companion(companion) {}
    void activitySelectionCoordinatorDidChangeSelection(TarvikActivitySelectionCoordinator&,
                                                        const std::shared_ptr<QZChartSeriesSelection>& selection,
                                                        const platform::Ref<Activity>& activity, qint64 fromIndex,
                                                        qint64 toIndex) override
    {
        calls.push_back({selection.get(), activity.get(), fromIndex, toIndex, m_companion.isBlockedTemporarily()});
    }
    std::vector<Call> calls;

private:
    const TarvikBaseSelectionCoordinator& m_companion;
};

class ActivitySelectionCoordinatorTest : public ChartManagerTest {
protected:
    // The coordinator is wired to its companion and delegate before the track manager is built,
    // because the track manager takes the coordinator in its constructor.
    void SetUp() override
    {
        ChartManagerTest::SetUp();
        coordinator.setCompanionCoordinator(&companion);
        coordinator.setDelegate(&delegate);
        mapView = std::make_unique<QZMapView>(QRectF(0, 0, 900, 600));
        // Keeps the map view from loading tiles while the tests run.
        mapView->preferences()->setTileLoadingDisabled(true);
        trackManager = std::make_unique<TrackViewManagementController>(&coordinator, variableConfiguration, nullptr,
                                                                       data->segments(), data->activityTypeStore());
        trackManager->setMapView(mapView.get());
    }
    void TearDown() override
    {
        // The track manager was handed a raw pointer to the map view, so it goes first. The main
        // queue is then drained so work queued during the test runs before the base fixture tears
        // down.
        trackManager.reset();
        mapView.reset();
        platform::MainQueue::drain();
        ChartManagerTest::TearDown();
    }

    // Replaces the base fixture's manager. The assignment releases any earlier manager, which, as
    // the history-mode test relies on, lets go of the coordinator.
    ChartViewManagementController& makeCoordinatedManager(int mode = ChartViewManagementController::ModeActivities)
    {
        // The coordinator goes in as the manager's selection coordinator, which is how the manager
        // registers itself as the coordinator's chart controller.
        manager = std::make_shared<ChartViewManagementController>(chartPreferences, variableConfiguration,
                                                                  data->segments(), &coordinator, nullptr, mode);
        manager->setActivityTypes(data->activityTypeStore());
        manager->setChartMainArea(view->mainArea());
        return *manager;
    }
    // A ten-minute run charted with heart rate and speed and shown on the map.
    void showRunWithHeartRateAndSpeed()
    {
        useItems({lineItem(PVChartTypeHeartRate), lineItem(PVChartTypeSpeed)});
        run = addActivity(chartRunTrack(), "Running", 0);
        makeCoordinatedManager().setupChartForActivities({run});
        trackManager->showActivities({run}, {});
        // mapTrack() below dereferences this info, so every test that uses the map calls this
        // helper first.
        ASSERT_TRUE(trackManager->infoForActivity(run.get()));
    }

    // Valid only after the run has been shown on the map; otherwise infoForActivity gives nothing
    // to dereference.
    QZMapTrackController& mapTrack() const { return *trackManager->infoForActivity(run.get())->mapTrackController; }
    QZChartSeriesDisplayController& controllerOf(const std::shared_ptr<QZChartSeries>& series) const
    {
        return *area().controllerForSeries(series.get());
    }
    const QZChartSeriesSelections& selectionsOf(const std::shared_ptr<QZChartSeries>& series) const
    {
        return controllerOf(series).selections();
    }
    // What a user's drag over the points of these track indexes makes.
    std::shared_ptr<QZChartSeriesSelection> selectOnChart(const std::shared_ptr<QZChartSeries>& series, qint64 from,
                                                          qint64 to) const
    {
        // Turns the pair of track indexes into point indexes. The first and last of those points
        // become the ends of the drag, so the selection's real track range can differ slightly
        // from the pair asked for.
        const platform::IndexSet points = series->pointIndexesForStartEndIndexes(platform::IndexSet{from, to});
        controllerOf(series).startSelectionWithIdentifier(QVariant(), series, series->pointAtIndex(points.firstIndex()),
                                                          series->pointAtIndex(points.lastIndex()), true, false, false);
        // The controller's last selection is the one just started, which the tests then compare
        // against the mirrored copies.
        return controllerOf(series).lastSelection();
    }
    // A selection of the series' first point alone.
    std::shared_ptr<QZChartSeriesSelection> selectFirstPoint(const std::shared_ptr<QZChartSeries>& series) const
    {
        controllerOf(series).startSelectionWithIdentifier(QVariant(), series, series->pointAtIndex(0),
                                                          series->pointAtIndex(0), true, false, false);
        return controllerOf(series).lastSelection();
    }
    // Both ends start at -1, so a selection that reports no boundary reads as (-1, -1), the same
    // pair the delegate gets for "no range".
    static std::pair<qint64, qint64> trackRangeOf(const QZChartSeriesSelection& selection)
    {
        qint64 from = -1, to = -1;
        selection.selectionIndexBoundary(from, to);
        return {from, to};
    }
    std::pair<qint64, qint64> trackRangeOf(const QZMapTrackSelection& selection) const
    {
        // Map selections hold coordinate positions. Each end is mapped back to a track index
        // through the coordinate's represented object, so map and chart ranges can be compared in
        // the same units.
        const auto index = [&](qint64 position) {
            return TrackViewManagementController::trackPointIndexFromCoordinateRepresentedObject(
                *mapTrack().coordinateAtIndex(position));
        };
        return {index(selection.startIndex()), index(selection.endIndex())};
    }
    // A series of the run made by hand, for items the activity chart does not build.
    std::shared_ptr<QZChartSeries> addHandMadeSeries(const ItemRef& item, const std::vector<std::pair<qint64, qint64>>& ranges)
    {
        // The identifier includes the item's kind.
        auto series = QZChartMainArea::makeSeriesWithIdentifier(QStringLiteral("hand-made %1").arg(item->kind()));
        // Each pair becomes one point whose start and end track indexes are that pair. The point's
        // values are fixed and play no part in the checks.
        for (const auto& [start, end] : ranges)
            series->addPoint(std::make_shared<QZChartPoint>(QString(), std::vector<std::optional<double>>{1.0}, 10.0,
                                                            start, end));
        // Gives the series the represented object the manager builds for this item and the run, so
        // the coordinator treats it like a series it charted itself.
        series->setRepresentedObject(ChartViewManagementController::seriesRepresentedObjectForConfigurationItem(item, run));
        // Selections on this series reach the coordinator only through this delegate, just as they
        // do for series the manager builds.
        series->setDelegate(&coordinator);
        area().addSeries(series);
        area().arrangeSeries(true);
        return series;
    }

    // Owned by the fixture, so it outlives every manager the tests create and destroy.
    TarvikActivitySelectionCoordinator coordinator;
    TarvikBaseSelectionCoordinator companion;
    RecordingCoordinatorDelegate delegate{companion};
    std::unique_ptr<QZMapView> mapView;
    std::unique_ptr<TrackViewManagementController> trackManager;
    platform::Ref<Activity> run;
};

// Each manager registers with the coordinator when made and clears its slot when destroyed. Both
// slots read null once the two managers are gone.
TEST_F(ActivitySelectionCoordinatorTest, BothManagersReachTheCoordinator)
{
    showRunWithHeartRateAndSpeed();
    EXPECT_EQ(coordinator.chartController(), manager.get());
    EXPECT_EQ(coordinator.trackController(), trackManager.get());
    EXPECT_EQ(mapTrack().selectionDelegate(), &coordinator);
    EXPECT_EQ(seriesOfType(PVChartTypeSpeed)->delegate(), &coordinator);
    manager.reset();
    trackManager.reset();
    EXPECT_EQ(coordinator.chartController(), nullptr);
    EXPECT_EQ(coordinator.trackController(), nullptr);
}

TEST_F(ActivitySelectionCoordinatorTest, AChartStretchShowsOnceOnTheMapAndOnTheOtherSeries)
{
    showRunWithHeartRateAndSpeed();
    const auto speed = seriesOfType(PVChartTypeSpeed);
    const auto heartRate = seriesOfType(PVChartTypeHeartRate);

    const auto selection = selectOnChart(speed, 100, 200);
    // The expected range is read from the selection itself, since the points at the ends of the
    // drag need not sit exactly on track indexes 100 and 200.
    const auto range = trackRangeOf(*selection);
    ASSERT_EQ(mapTrack().selections().size(), 1u);
    ASSERT_EQ(selectionsOf(heartRate).size(), 1u);
    EXPECT_EQ(selectionsOf(speed).size(), 1u);
    const auto& mapSelection = mapTrack().selections().front();
    EXPECT_EQ(trackRangeOf(*mapSelection), range);
    EXPECT_EQ(trackRangeOf(*selectionsOf(heartRate).front()), range);
    // One identifier names the stretch on all three.
    EXPECT_EQ(selectionsOf(heartRate).front()->identifier(), selection->identifier());
    EXPECT_EQ(QVariant::fromValue(mapSelection->identifier()), selection->identifier());
    // The delegate heard of it once, while the companion was locked; the lock is gone after.
    ASSERT_EQ(delegate.calls.size(), 1u);
    EXPECT_EQ(delegate.calls[0].selection, selection.get());
    EXPECT_EQ(delegate.calls[0].activity, run.get());
    // The delegate gets the same track range that the map and heart-rate copies show.
    EXPECT_EQ(std::make_pair(delegate.calls[0].from, delegate.calls[0].to), range);
    EXPECT_TRUE(delegate.calls[0].companionLocked);
    EXPECT_FALSE(companion.isBlockedTemporarily());
    EXPECT_FALSE(coordinator.isMirroringChartToTrack());

    // Moving the chart selection moves the others instead of adding any.
    const platform::IndexSet newEnd = speed->pointIndexesForStartEndIndexes(platform::IndexSet{300});
    controllerOf(speed).updateSelection(selection, selection->startPoint(), speed->pointAtIndex(newEnd.firstIndex()));
    const auto moved = trackRangeOf(*selection);
    EXPECT_NE(moved, range);
    ASSERT_EQ(mapTrack().selections().size(), 1u);
    ASSERT_EQ(selectionsOf(heartRate).size(), 1u);
    EXPECT_EQ(trackRangeOf(*mapTrack().selections().front()), moved);
    EXPECT_EQ(trackRangeOf(*selectionsOf(heartRate).front()), moved);

    // Dragging the map selection updates the source selection and its copy, still one each.
    mapTrack().updateSelection(mapTrack().selections().front(), 450);
    EXPECT_EQ(mapTrack().selections().size(), 1u);
    ASSERT_EQ(selectionsOf(speed).size(), 1u);
    ASSERT_EQ(selectionsOf(heartRate).size(), 1u);
    EXPECT_EQ(selectionsOf(speed).front(), selection);
    EXPECT_EQ(trackRangeOf(*selection).first, moved.first);
    EXPECT_GE(trackRangeOf(*selection).second, 445);
    EXPECT_EQ(trackRangeOf(*selectionsOf(heartRate).front()), trackRangeOf(*selection));
    // The map side tells no delegate.
    EXPECT_EQ(delegate.calls.size(), 2u);
}

TEST_F(ActivitySelectionCoordinatorTest, AMapStretchShowsOnEverySeriesAndDraggingItUpdatesThem)
{
    showRunWithHeartRateAndSpeed();
    const auto speed = seriesOfType(PVChartTypeSpeed);
    const auto heartRate = seriesOfType(PVChartTypeHeartRate);

    // A map stretch from 50 to 80 appears on every series with the same identifier and the same
    // track range.
    const auto mapSelection = mapTrack().addSelectionWithStartIndex(50, 80);
    for (const auto& series : {speed, heartRate}) {
        ASSERT_EQ(selectionsOf(series).size(), 1u);
        EXPECT_EQ(selectionsOf(series).front()->identifier(), QVariant::fromValue(mapSelection->identifier()));
        EXPECT_EQ(trackRangeOf(*selectionsOf(series).front()), std::make_pair(qint64(50), qint64(80)));
    }
    // The drag runs start, update, end; the charts must follow the new end, 120.
    mapTrack().startDraggingSelection(mapSelection);
    mapTrack().updateSelection(mapSelection, 120);
    mapTrack().endDraggingSelection();
    for (const auto& series : {speed, heartRate}) {
        ASSERT_EQ(selectionsOf(series).size(), 1u);
        EXPECT_EQ(trackRangeOf(*selectionsOf(series).front()), std::make_pair(qint64(50), qint64(120)));
    }
    // Changes that start on the map never notify the delegate, and neither the lock nor the
    // mirroring flag is left set.
    EXPECT_TRUE(delegate.calls.empty());
    EXPECT_FALSE(companion.isBlockedTemporarily());
    EXPECT_FALSE(coordinator.isMirroringTrackToChart());

    // Removing it on the map removes it from the charts.
    mapTrack().removeSelection(mapSelection);
    EXPECT_TRUE(selectionsOf(speed).empty());
    EXPECT_TRUE(selectionsOf(heartRate).empty());
}

TEST_F(ActivitySelectionCoordinatorTest, RemovingChartSelectionsRemovesOnlyMirroredOnesFromTheMap)
{
    showRunWithHeartRateAndSpeed();
    const auto speed = seriesOfType(PVChartTypeSpeed);
    const auto heartRate = seriesOfType(PVChartTypeHeartRate);
    // A stretch the map made is left alone when a chart series without mirrored selections clears.
    mapTrack().addSelectionWithStartIndex(10, 20);
    // A bests series whose only point has no track stretch. Selecting its point and clearing it
    // must not touch the map stretch, since nothing of it was mirrored.
    const auto bests = addHandMadeSeries(lineItem(PVChartTypeSpeed, TarvikChartItemKindBests),
                                         {{kNoTrackIndex, kNoTrackIndex}});
    selectFirstPoint(bests);
    controllerOf(bests).removeAllSelections();
    EXPECT_EQ(mapTrack().selections().size(), 1u);

    // The map is cleared first, so the only map selections afterwards are the two copies of chart
    // stretches. Clearing speed then takes both off the map and off heart rate.
    mapTrack().removeAllSelections();
    EXPECT_TRUE(selectionsOf(speed).empty());
    selectOnChart(speed, 100, 200);
    selectOnChart(speed, 300, 400);
    ASSERT_EQ(mapTrack().selections().size(), 2u);
    ASSERT_EQ(selectionsOf(heartRate).size(), 2u);
    controllerOf(speed).removeAllSelections();
    EXPECT_TRUE(mapTrack().selections().empty());
    EXPECT_TRUE(selectionsOf(heartRate).empty());
}

// The track range a selection of each kind of series mirrors, its metric rows, and the delegate
// told in every case, -1 and -1 without a range.
TEST_F(ActivitySelectionCoordinatorTest, TrackRangesByKindOfSeries)
{
    showRunWithHeartRateAndSpeed();
    struct Case {
        const char* name;
        int kind;
        std::pair<qint64, qint64> point;
        // Whether the point's range reaches the map, the delegate and the metrics. For example,
        // "half a stretch" (40, kNoTrackIndex) gives the delegate (-1, -1), adds no map selection
        // and yields no metrics.
        bool mirrored;
    };
    const Case cases[] = {
        {"own curve", TarvikChartItemKindDefault, {120, 140}, true},
        {"swim lengths", TarvikChartItemKindSwim, {200, 230}, true},
        {"bests with a stretch", TarvikChartItemKindBests, {300, 360}, true},
        {"bests without a stretch", TarvikChartItemKindBests, {kNoTrackIndex, kNoTrackIndex}, false},
        {"point without track index", TarvikChartItemKindDefault, {-1, -1}, false},
        {"half a stretch", TarvikChartItemKindBests, {40, kNoTrackIndex}, false},
        {"distribution in the activity chart", TarvikChartItemKindDistribution, {10, 90}, false},
        {"athlete log", TarvikChartItemKindAthlete, {10, 90}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset for each case so the counts checked below start from zero.
        mapTrack().removeAllSelections();
        delegate.calls.clear();
        const auto series = addHandMadeSeries(lineItem(PVChartTypeSpeed, c.kind), {c.point});
        const auto selection = selectFirstPoint(series);
        ASSERT_TRUE(selection);
        const auto expected = c.mirrored ? c.point : std::make_pair(qint64(-1), qint64(-1));
        ASSERT_EQ(delegate.calls.size(), 1u);
        EXPECT_EQ(std::make_pair(delegate.calls[0].from, delegate.calls[0].to), expected);
        ASSERT_EQ(mapTrack().selections().size(), c.mirrored ? 1u : 0u);
        if (c.mirrored)
            EXPECT_EQ(trackRangeOf(*mapTrack().selections().front()), expected);

        // Valid metrics are expected only for mirrored cases, and they must equal the manager's
        // quick metrics for the same track range.
        const QVariant metrics = coordinator.chartSeriesNeedsMetricsForSelection(*series, selection);
        EXPECT_EQ(metrics.isValid(), c.mirrored);
        if (c.mirrored)
            EXPECT_EQ(metrics.value<QZMarkerMetrics>(), manager->quickMetricsForActivity(run, expected.first, expected.second));
        // Removing the series means the next case's first-point selection is the only chart
        // selection made.
        area().removeSeries(series);
    }
}

TEST_F(ActivitySelectionCoordinatorTest, ADistributionSelectionReachesTheMapOnlyInHistoryMode)
{
    run = addActivity(chartRunTrack(), "Running", 0);
    trackManager->showActivities({run}, {});
    // An empty chart: the distribution series below is never added to any area.
    useItems({});
    for (const int mode : {ChartViewManagementController::ModeActivities, ChartViewManagementController::ModeHistory}) {
        SCOPED_TRACE(mode);
        mapTrack().removeAllSelections();
        manager.reset(); // a manager going away lets go of the coordinator
        makeCoordinatedManager(mode);
        // Built by hand, because the chart is empty and would not make a distribution series.
        auto series = QZChartMainArea::makeSeriesWithIdentifier(QStringLiteral("zones"));
        series->addPoint(std::make_shared<QZChartPoint>(QString(), std::vector<std::optional<double>>{1.0}, 10.0, 60, 90));
        series->setRepresentedObject(ChartViewManagementController::seriesRepresentedObjectForConfigurationItem(
            lineItem(PVChartTypeHeartRate, TarvikChartItemKindDistribution), run));
        // The selection is made directly and passed to the coordinator's delegate method, without
        // a chart controller in between.
        auto selection = QZChartSeriesSelection::selectionWithSeries(series, series->pointAtIndex(0));
        coordinator.chartSeriesDidAddSelection(*series, selection, {selection});
        // The same distribution selection of track 60 to 90 reaches the map only in history mode.
        EXPECT_EQ(mapTrack().selections().size(), mode == ChartViewManagementController::ModeHistory ? 1u : 0u);
    }
}

TEST_F(ActivitySelectionCoordinatorTest, NothingIsMirroredWhileTheCompanionHoldsTheLock)
{
    showRunWithHeartRateAndSpeed();
    const auto speed = seriesOfType(PVChartTypeSpeed);
    const auto heartRate = seriesOfType(PVChartTypeHeartRate);
    // A mirrored stretch from 30 to 40, so heart rate starts with one copy.
    const auto mapped = mapTrack().addSelectionWithStartIndex(30, 40);
    ASSERT_EQ(selectionsOf(heartRate).size(), 1u);

    // While locked, nothing is mirrored either way. Speed holds the old copy plus the new drag
    // (two). The map holds the old stretch plus the new one (two). The move to 60 leaves speed's
    // copy at 30–40. Clearing heart rate reaches neither the map nor speed.
    coordinator.lockSelections(); // as the companion does while it mirrors
    selectOnChart(speed, 100, 200);
    mapTrack().addSelectionWithStartIndex(300, 350);
    mapTrack().updateSelection(mapped, 60);
    controllerOf(heartRate).removeAllSelections();
    EXPECT_EQ(mapTrack().selections().size(), 2u);
    EXPECT_EQ(selectionsOf(speed).size(), 2u);
    EXPECT_EQ(trackRangeOf(*selectionsOf(speed).front()), std::make_pair(qint64(30), qint64(40)));
    EXPECT_TRUE(delegate.calls.empty());
    // Unlocking balances the lock above; the checks that follow need mirroring back on.
    coordinator.unlockSelections();

    // Map stretches outside the track or without track points are not mirrored.
    mapTrack().addSelectionWithStartIndex(-1, 20);
    mapTrack().addSelectionWithStartIndex(10, mapTrack().numberOfTrackCoordinates() + 5);
    EXPECT_EQ(selectionsOf(heartRate).size(), 0u);
    EXPECT_EQ(selectionsOf(speed).size(), 2u);
}

} // namespace
