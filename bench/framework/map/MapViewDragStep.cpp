// One drag step through a 1920 × 1080 map view at zoom 12.4: fifty tracks of 10,000 points, every
// tile in memory, 200 places, the controls, attribution and a status message. A step is a mouse
// drag event delivered to the window as the desktop's would be, through the view and controller
// (pan in panning mode, tiles, tracks, places and overlays laid out in one transaction), and the
// layer tree rendered as the layer host draws it. The reference renders the unchanged tree once
// more with the same call. Goal: at most 8 ms per step.
#include "framework/map/QZMap.h"
#include "framework/map/QZMapController.h"
#include "framework/map/QZMapPlacesController.h"
#include "framework/map/QZMapPreferences.h"
#include "framework/map/QZMapTileCache.h"
#include "framework/map/QZMapTileLayerController.h"
#include "framework/map/QZMapTrackController.h"
#include "framework/map/QZMapView.h"
#include "platform/core/Clock.h"
#include "platform/core/MainQueue.h"
#include "platform/graphics/LayerRenderer.h"
#include "platform/ui/EventSimulator.h"
#include "platform/ui/Window.h"

#include "bench/framework/map/MapBenchFixtures.h"
#include "bench/support/OffscreenBenchmarks.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QRandomGenerator>

#include <cmath>

using tarvik::bench::loadAverage;
using tarvik::bench::tileImage;
using tarvik::bench::wanderingTrack;

namespace {

constexpr QSize kViewSize(1920, 1080);
constexpr double kZoom = 12.4;
constexpr int kTracks = 50;
constexpr int kPointsPerTrack = 10000;
constexpr int kPlaces = 200;
// Back and forth over 60 steps of 9 points each way.
constexpr int kStepsEachWay = 60;
constexpr double kStep = 9.0;


// The map view in a window, everything in place and settled, the mouse down in the middle.
class DraggedMap {
public:
    DraggedMap() : window(QRectF(0, 0, kViewSize.width(), kViewSize.height())), input(window)
    {
        view = new QZMapView(QRectF(QPointF(), QSizeF(kViewSize)));
        QZMapPreferences& preferences = *view->preferences();
        preferences.setTileLoadingDisabled(true); // everything comes from memory
        preferences.setMapProvider(preferences.mapProviders().at(5));
        window.contentView()->addSubview(view);
        QZMapController& controller = *view->controller();
        QZMap& map = controller.map();
        map.setZoom(kZoom);
        map.centerTo(QZMapCoordinate(50, 8));
        fillCache(map);
        controller.startup();
        QRandomGenerator random(85);
        for (int i = 0; i < kTracks; ++i)
            controller.addTrack(wanderingTrack(random, map, kPointsPerTrack), false, nullptr, nullptr, nullptr, false);
        std::vector<QZMapPlaceRef> places;
        for (int i = 0; i < kPlaces; ++i) {
            Ref<QZMapCoordinate> at =
                map.coordinateAtPoint(QPointF(random.bounded(1900.0) + 10.0, random.bounded(1060.0) + 10.0));
            places.push_back(controller.makePlaceAtCoordinate(*at, nullptr, QStringLiteral("Run"),
                                                              platform::Color::calibratedRGB(0.2, 0.4, 0.9),
                                                              std::make_shared<int>(i), false));
        }
        controller.setPlaces(places, false);
        controller.showStatusMessage(QStringLiteral("50 activities"), 3600.0);
        settle();
        input.mouseDown(QPointF(960, 540));
        frame.fill(Qt::white);
    }
    ~DraggedMap() { input.mouseUp(mouse); }

    // Every tile the drag passes over, with content.
    static void fillCache(QZMap& map)
    {
        const double t = map.effectiveTileSize();
        const QRectF reach = map.pixelBounds().adjusted(-t - kStepsEachWay * kStep, -t, t + kStepsEachWay * kStep, t);
        const qint64 z = map.effectiveZoom();
        for (qint64 x = qint64(reach.left() / t); x <= qint64(reach.right() / t); ++x)
            for (qint64 y = qint64(reach.top() / t); y <= qint64(reach.bottom() / t); ++y)
                map.cache()->tileWithZoom(z, x, y)->setImageData(QByteArray("png"), tileImage(x, y));
    }
    void settle()
    {
        for (int step = 0; step < 100; ++step) {
            clock.advance(0.05);
            platform::MainQueue::drain();
        }
    }
    void drag(int index)
    {
        const bool forward = (index / kStepsEachWay) % 2 == 0;
        mouse += QPointF(forward ? -kStep : kStep, 0);
        input.mouseDragged(mouse);
    }
    void render()
    {
        QPainter painter(&frame);
        platform::flipToYUp(painter, frame.height());
        platform::LayerRenderer::render(painter, *view->controller()->rootLayer());
    }
    QZMapController& controller() const { return *view->controller(); }

    platform::ScopedManualClock clock{platform::Date(700000000.0)};
    platform::Window window;
    platform::EventSimulator input;
    QZMapView* view = nullptr;
    QPointF mouse{960, 540};
    QImage frame{kViewSize, QImage::Format_ARGB32_Premultiplied};
};

// What a step must have reached: the tracks, the places, the tiles, the controls.
bool holdsEverything(const DraggedMap& map, benchmark::State& state)
{
    QZMapController& controller = map.controller();
    if (controller.trackControllers().size() != std::size_t(kTracks) ||
        controller.totalTrackpoints() != qint64(kTracks) * kPointsPerTrack) {
        state.SkipWithError("tracks missing");
        return false;
    }
    if (controller.placesController().allPlaces().empty() || controller.tileLayerController().shownLayerCount() < 20 ||
        !controller.zoomControl() || !controller.copyrightOverlay() || !controller.statusMessageOverlay()) {
        state.SkipWithError("places, tiles or overlays missing");
        return false;
    }
    return true;
}

void BM_MapViewDragStep(benchmark::State& state)
{
    DraggedMap map;
    if (!holdsEverything(map, state))
        return;
    const double load = loadAverage();
    const QPointF start = map.controller().map().pixelOrigin();
    int index = 0;
    qint64 draggingNanoseconds = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        map.drag(index++);
        draggingNanoseconds += timer.nsecsElapsed();
        map.render();
    }
    // Each step moved the map by exactly its travel, in panning mode.
    const double travelled = map.controller().map().pixelOrigin().x() - start.x();
    if (std::abs(travelled - (QPointF(960, 540) - map.mouse).x()) > 1e-6 || map.view->preferences()->performanceMode() != 1)
        state.SkipWithError("the drag did not pan the map step by step");
    state.counters["event_to_layout_ms"] = double(draggingNanoseconds) * 1e-6 / double(state.iterations());
    state.counters["visible_points"] = double(map.controller().visibleTrackpoints());
    state.counters["places"] = double(map.controller().placesController().allPlaces().size());
    state.counters["tiles"] = double(map.controller().tileLayerController().shownLayerCount());
    state.counters["load_avg"] = load;
}
BENCHMARK(BM_MapViewDragStep)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->MinTime(2.0);

void BM_RenderUnchangedLayerTreeReference(benchmark::State& state)
{
    DraggedMap map;
    if (!holdsEverything(map, state))
        return;
    map.drag(0); // the same tree as during a drag
    const double load = loadAverage();
    for (auto _ : state)
        map.render();
    state.counters["load_avg"] = load;
}
BENCHMARK(BM_RenderUnchangedLayerTreeReference)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    return tarvik::bench::runOffscreenBenchmarks<QApplication>(argc, argv);
}
