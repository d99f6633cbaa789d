// Clustering 5,000 places 15 points apart: the grid scan against the pairwise reference
// (12.5 million distances) over the same points, and the places controller rebuilding its
// clusters with the marker updates after each zoom step.
#include "bench/support/OffscreenBenchmarks.h"
#include "framework/map/QZDBScan.h"
#include "framework/map/QZMap.h"
#include "framework/map/QZMapPlacesController.h"
#include "platform/core/Log.h"
#include "platform/graphics/Layer.h"

#include <QGuiApplication>

#include <random>

namespace {

constexpr int kPlaces = 5000;
constexpr double kEpsilon = 15.0;

struct Dot : QZDBScanObject {
    QPointF point;
    QPointF mapPoint() const override { return point; }
};

// Places spread over twice a 1200 × 800 view each way, as a map of many activities shows them.
std::vector<Dot>& dots()
{
    static std::vector<Dot> all = [] {
        std::mt19937_64 random(87);
        std::uniform_real_distribution<double> x(-600, 1800), y(-400, 1200);
        std::vector<Dot> result(kPlaces);
        for (Dot& dot : result)
            dot.point = QPointF(x(random), y(random));
        return result;
    }();
    return all;
}

std::vector<QZDBScanObject*> objects()
{
    std::vector<QZDBScanObject*> result;
    for (Dot& dot : dots())
        result.push_back(&dot);
    return result;
}

void scan(benchmark::State& state, QZDBScan::NeighborSearch search)
{
    const std::vector<QZDBScanObject*> all = objects();
    size_t clusters = 0;
    std::int64_t measurements = 0;
    for (auto _ : state) {
        QZDBScan scan(all);
        scan.makeClustersWithEpsilon(kEpsilon, search);
        clusters = scan.resultClusters().size();
        measurements = scan.pointDistanceMeasurements();
        benchmark::DoNotOptimize(clusters);
    }
    state.counters["clusters"] = double(clusters);
    state.counters["distances"] = double(measurements);
}

void BM_GridScan(benchmark::State& state)
{
    scan(state, QZDBScan::NeighborSearch::Grid);
}
BENCHMARK(BM_GridScan)->Unit(benchmark::kMillisecond);

// The reference: every pair compared.
void BM_PairwiseScanReference(benchmark::State& state)
{
    scan(state, QZDBScan::NeighborSearch::Pairwise);
}
BENCHMARK(BM_PairwiseScanReference)->Unit(benchmark::kMillisecond);

// Zooms in and out by a level between rounds (untimed, with the new view points), then times
// buildClusters: the scan and every place's new cluster state with its marker's count, colours
// and wobble.
void BM_BuildClusters(benchmark::State& state)
{
    auto preferences = std::make_shared<QZMapPreferences>();
    preferences->setTileLoadingDisabled(true);
    auto map = std::make_shared<QZMap>(preferences, QRectF(0, 0, 1200, 800));
    map->setZoom(11);
    map->centerTo(QZMapCoordinate(47.0, 8.0));
    const platform::LayerRef parent = platform::Layer::make();
    QZMapPlacesController controller(map, preferences, parent.get());
    std::mt19937_64 random(88);
    const Ref<QZMapExtents> view = map->extents();
    std::uniform_real_distribution<double> latitude(view->southWestLatitude(), view->northEastLatitude());
    std::uniform_real_distribution<double> longitude(view->southWestLongitude(), view->northEastLongitude());
    std::vector<QZMapPlaceRef> places;
    for (int i = 0; i < kPlaces; ++i) {
        const QZMapCoordinate at(latitude(random), longitude(random));
        places.push_back(controller.makePlaceAtCoordinate(at, nullptr, QStringLiteral("Run"),
                                                          platform::Color::calibratedHSB((i % 7) / 7.0, 0.7, 0.8),
                                                          std::make_shared<int>(i), false));
    }
    controller.revealPlaces(places, *view, false);
    double zoom = 11;
    for (auto _ : state) {
        state.PauseTiming();
        zoom = zoom == 11 ? 10 : 11;
        map->setZoom(zoom);
        controller.updateCoordinatesAndClusters(false);
        state.ResumeTiming();
        controller.buildClusters();
    }
    int shown = 0;
    for (const QZMapPlaceRef& place : controller.allPlaces())
        shown += place->isVisibleOnMap() ? 1 : 0;
    state.counters["places_with_markers"] = shown;
}
BENCHMARK(BM_BuildClusters)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The scan's log line each round would time the terminal, not the scan.
    platform::setLogSink([](const QString&) {});
    return tarvik::bench::runOffscreenBenchmarks<QGuiApplication>(argc, argv);
}
