// A selected stretch of a 100,000-point ride mirrored between its activity chart (default items
// plus a heart-rate distribution that follows the selection) and its map track: the chart
// selection moved, mirrored to the map and the other series, then the map selection dragged and
// mirrored back. Beside it, the same selection set on one chart series without a coordinator.
#include "bench/framework/map/MapBenchFixtures.h"
#include "bench/src/charts/ChartBenchDocument.h"
#include "fixtures/SyntheticTrack.h"

#include "framework/chart/QZChartSeriesDisplayController.h"
#include "framework/chart/QZChartSeriesSelection.h"
#include "framework/chart/QZChartView.h"
#include "framework/common/ChartTypes.h"
#include "framework/map/QZMapPreferences.h"
#include "framework/map/QZMapTrackController.h"
#include "framework/map/QZMapView.h"
#include "src/charts/ChartViewManagementController.h"
#include "src/charts/TarvikActivitySelectionCoordinator.h"
#include "src/charts/TrackViewManagementController.h"
#include "src/core/calc/TarvikActivityCalculations.h"
#include "src/core/data/TarvikData.h"
#include "src/core/library/LibraryRegistration.h"
#include "src/core/library/TarvikDocumentChartPreferences.h"
#include "src/core/model/Activity.h"
#include "src/core/model/ModelRegistration.h"

#include <QApplication>

#include <cmath>
#include <cstdlib>

namespace {

// The stretch: its start stays, its end moves between two places on each side.
constexpr qint64 kStretchStart = 30000;
constexpr qint64 kChartEnds[2] = {50000, 52000};
constexpr qint64 kMapEnds[2] = {55000, 57000};

// The ride's chart with the default items and a synced heart-rate distribution, and, when a
// coordinator is given, its map track.
struct MirrorBench {
    explicit MirrorBench(TarvikActivitySelectionCoordinator* coordinator)
    {
        const TarvikData& data = tarvik::bench::rideDocument();
        auto distribution = TarvikDocumentChartConfigurationItem::itemWithChartType(
            PVChartTypeHeartRate, TarvikChartItemKindDistribution, 0, 1, false);
        distribution->setSyncWithSelection(true);
        auto& chart = *variableConfiguration->defaultConfiguration()->chartConfiguration();
        chart.insertObjectInItemsAtIndex(distribution, chart.items().size());
        manager = std::make_shared<ChartViewManagementController>(std::make_shared<TarvikDocumentChartPreferences>(),
                                                                  variableConfiguration, data.segments(), coordinator,
                                                                  nullptr, 0);
        manager->setActivityTypes(data.activityTypeStore());
        manager->setChartMainArea(chartView.mainArea());
        manager->setupChartForActivities({tarvik::bench::longRideActivity()});
        chartView.mainArea()->layout(true);
        distributionSeries = manager->seriesForConfigurationItem(distribution);
        speed = chartView.mainArea()->seriesWithId(PVChartTypeKey(PVChartTypeSpeed));
        if (!distributionSeries || !speed)
            std::abort();
        if (coordinator) {
            mapView.preferences()->setTileLoadingDisabled(true);
            trackManager = std::make_unique<TrackViewManagementController>(coordinator, variableConfiguration, nullptr,
                                                                           data.segments(), data.activityTypeStore());
            trackManager->setMapView(&mapView);
            trackManager->showActivities({tarvik::bench::longRideActivity()}, {});
        }
    }
    ~MirrorBench()
    {
        trackManager.reset();
        manager.reset();
    }

    QZChartSeriesDisplayController& speedController() const
    {
        return *chartView.mainArea()->controllerForSeries(speed.get());
    }
    std::shared_ptr<QZChartPoint> speedPointAt(qint64 trackIndex) const
    {
        return speed->pointAtIndex(speed->pointIndexesForStartEndIndexes(platform::IndexSet{trackIndex}).firstIndex());
    }
    QZMapTrackController& mapTrack() const
    {
        return *trackManager->infoForActivity(tarvik::bench::longRideActivity().get())->mapTrackController;
    }
    qint64 mapTrackIndex(qint64 position) const
    {
        return TrackViewManagementController::trackPointIndexFromCoordinateRepresentedObject(
            *mapTrack().coordinateAtIndex(position));
    }
    // Every series of the chart holds one selection, the speed's ending near `end` (bars end
    // where their bar does), and the distribution counts up to it.
    void checkChartSelectionsEndNear(qint64 end) const
    {
        int selected = 0;
        for (const auto& series : chartView.mainArea()->allSeries()) {
            if (series == distributionSeries)
                continue;
            if (chartView.mainArea()->controllerForSeries(series.get())->selections().size() != 1)
                std::abort();
            ++selected;
        }
        qint64 from = -1, to = -1;
        speedController().selections().front()->selectionIndexBoundary(from, to);
        if (selected < 4 || std::abs(to - end) > 50 || std::abs(distributionSeries->distributionEndIndex() - end) > 50)
            std::abort();
    }

    TarvikDocumentVariableConfiguration::Ref variableConfiguration = std::make_shared<TarvikDocumentVariableConfiguration>();
    QZChartView chartView{QRectF(0, 0, 1280, 720)};
    QZMapView mapView{QRectF(0, 0, 1280, 720)};
    std::shared_ptr<ChartViewManagementController> manager;
    std::unique_ptr<TrackViewManagementController> trackManager;
    std::shared_ptr<QZChartSeries> distributionSeries;
    std::shared_ptr<QZChartSeries> speed;
};

void BM_ChartToMapToChartMirror(benchmark::State& state)
{
    TarvikActivitySelectionCoordinator coordinator;
    MirrorBench bench(&coordinator);
    bench.speedController().startSelectionWithIdentifier(QVariant(), bench.speed, bench.speedPointAt(kStretchStart),
                                                         bench.speedPointAt(kChartEnds[0]), true, false, false);
    const auto selection = bench.speedController().lastSelection();
    if (bench.mapTrack().selections().size() != 1)
        std::abort();
    const auto mapSelection = bench.mapTrack().selections().front();
    int turn = 0;
    for (auto _ : state) {
        turn ^= 1;
        // The chart selection's end moves: the map and the other series follow.
        bench.speedController().updateSelection(selection, selection->startPoint(), bench.speedPointAt(kChartEnds[turn]));
        if (std::abs(bench.mapTrackIndex(mapSelection->endIndex()) - kChartEnds[turn]) > 50)
            std::abort();
        // The map selection's end is dragged: every chart series follows.
        bench.mapTrack().updateSelection(mapSelection, kMapEnds[turn]);
        bench.checkChartSelectionsEndNear(bench.mapTrackIndex(kMapEnds[turn]));
    }
    state.counters["load"] = tarvik::bench::loadAverage();
}
BENCHMARK(BM_ChartToMapToChartMirror)->Unit(benchmark::kMillisecond);

// The reference: the same two moves of the selection on the speed series alone, no coordinator.
void BM_ReferenceSelectionOnOneSeries(benchmark::State& state)
{
    MirrorBench bench(nullptr);
    const QVariant identifier = QStringLiteral("stretch");
    int turn = 0;
    for (auto _ : state) {
        turn ^= 1;
        for (const qint64 end : {kChartEnds[turn], kMapEnds[turn]}) {
            if (!bench.manager->addOrUpdateSelectionWithId(identifier, bench.speed, kStretchStart, end,
                                                           tarvik::bench::longRideActivity().get()))
                std::abort();
        }
        const auto& selections = bench.speedController().selections();
        qint64 from = -1, to = -1;
        if (selections.size() != 1)
            std::abort();
        selections.front()->selectionIndexBoundary(from, to);
        if (std::abs(to - kMapEnds[turn]) > 50)
            std::abort();
    }
    state.counters["load"] = tarvik::bench::loadAverage();
}
BENCHMARK(BM_ReferenceSelectionOnOneSeries)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return tarvik::bench::runChartBenchmarks(argc, argv);
}
