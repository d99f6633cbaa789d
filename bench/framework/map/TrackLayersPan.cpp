// Fifty tracks of 10,000 points each on a 1920 × 1080 map at zoom 12.4: one pan step at an
// unchanged zoom (new positions, the track layers redrawn, the layer tree drawn as the host draws
// it). The reference strokes the same thinned polylines with plain QPainter calls at 1 pixel into
// an image of the same size. Goal: at most 8 ms per step. Also one zoom step (projection,
// thinning, direction arrows) and the first update of all tracks.
#include "framework/map/QZMap.h"
#include "framework/map/QZMapPreferences.h"
#include "framework/map/QZMapTrackController.h"
#include "platform/graphics/LayerRenderer.h"
#include "platform/graphics/Transaction.h"

#include "bench/framework/map/MapBenchFixtures.h"
#include "bench/support/OffscreenBenchmarks.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPolygonF>
#include <QRandomGenerator>

#include <cmath>

using tarvik::bench::loadAverage;
using tarvik::bench::wanderingTrack;

namespace {

constexpr QSize kViewSize(1920, 1080);
constexpr double kZoom = 12.4;
constexpr int kTracks = 50;
constexpr int kPointsPerTrack = 10000;
// Steps 0–59 go forward, 60–119 go back, and 120 goes forward again, by (index / 60) % 2.
constexpr int kStepsEachWay = 60;
// 9 points per step, so the origin moves at most 540 points from where it started.
constexpr double kStep = 9.0;

// The controllers need an owner; this one ignores every cursor change.
class NoCursor : public QZMapTrackControllerOwner {
public:
    void trackControllerSetCursor(const platform::Cursor&) override {}
};


// A map with fifty track controllers drawing into one root layer and no map delegate; every track
// update is driven by hand through update.
class TrackMap {
public:
    TrackMap() : preferences(std::make_shared<QZMapPreferences>()), root(platform::Layer::make())
    {
        preferences->setTileLoadingDisabled(true);
        map = std::make_shared<QZMap>(preferences, QRectF(QPointF(), QSizeF(kViewSize)));
        {
            // setBounds runs inside a transaction that disables animations, so the root takes its
            // size at once.
            platform::ScopedTransaction noAnimation(true);
            root->setBounds(QRectF(QPointF(), QSizeF(kViewSize)));
        }
        // Zoom and centre are set before the tracks are generated from *map.
        map->setZoom(kZoom);
        map->centerTo(QZMapCoordinate(50, 8));
        // Fixed seed 85 gives every benchmark the same fifty tracks, which the reference's
        // point-count check relies on.
        QRandomGenerator random(85);
        // The owner member is declared before the tracks. Members are destroyed in reverse order,
        // so every controller is gone before the owner it points to.
        for (int i = 0; i < kTracks; ++i)
            tracks.push_back(std::make_unique<QZMapTrackController>(preferences, map, &owner, wanderingTrack(random, *map, kPointsPerTrack),
                                                                    root.get(), nullptr, nullptr, nullptr));
    }
    // Updates every track for the whole view in one transaction without animations. zoomChanged is
    // true for the first update and for zoom steps, and false for pans.
    void update(bool zoomChanged)
    {
        platform::ScopedTransaction noAnimation(true);
        for (const auto& track : tracks)
            track->updateTrackInFrame(QRectF(QPointF(), QSizeF(kViewSize)), map->extents(), false, zoomChanged);
    }
    void pan(int index)
    {
        const bool forward = (index / kStepsEachWay) % 2 == 0;
        map->setPixelOrigin(map->pixelOrigin() + QPointF(forward ? kStep : -kStep, 0));
        update(false);
    }
    // Clearing to white first keeps earlier strokes from showing through. The painter is flipped
    // to y-up before the layer tree is drawn.
    void render(QImage& frame)
    {
        frame.fill(Qt::white);
        QPainter painter(&frame);
        platform::flipToYUp(painter, frame.height());
        platform::LayerRenderer::render(painter, *root);
    }
    // Counts the coordinates flagged visible by the last update across all tracks, at most
    // 500,000.
    qint64 visiblePoints() const
    {
        qint64 count = 0;
        for (const auto& track : tracks)
            for (const auto& coordinate : *track->track())
                count += coordinate->visible() ? 1 : 0;
        return count;
    }

    std::shared_ptr<QZMapPreferences> preferences;
    platform::LayerRef root;
    std::shared_ptr<QZMap> map;
    NoCursor owner;
    std::vector<std::unique_ptr<QZMapTrackController>> tracks;
};

void BM_TrackLayersPanStep(benchmark::State& state)
{
    TrackMap map;
    // The first update runs untimed, so the loop measures pans at an unchanged zoom only.
    map.update(true);
    QImage frame(kViewSize, QImage::Format_ARGB32_Premultiplied);
    int index = 0;
    const double load = loadAverage();
    qint64 placingNanoseconds = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        map.pan(index++);
        // placing_ms covers the origin change and all track updates, and excludes drawing.
        placingNanoseconds += timer.nsecsElapsed();
        map.render(frame);
    }
    // Taken after the final pan.
    state.counters["visible_points"] = double(map.visiblePoints());
    state.counters["placing_ms"] = double(placingNanoseconds) * 1e-6 / double(state.iterations());
    state.counters["load_avg"] = load;
}
BENCHMARK(BM_TrackLayersPanStep)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->MinTime(2.0);

void BM_TrackLayersZoomStep(benchmark::State& state)
{
    TrackMap map;
    map.update(true);
    int index = 0;
    const double load = loadAverage();
    for (auto _ : state) {
        // Even iterations set 12.7 and odd ones 12.4, so every iteration changes the zoom and
        // reprojects every track.
        map.map->setZoom(kZoom + ((index++ % 2) ? 0.0 : 0.3));
        map.update(true);
    }
    state.counters["load_avg"] = load;
}
BENCHMARK(BM_TrackLayersZoomStep)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->MinTime(2.0);

void BM_TrackLayersFirstUpdate(benchmark::State& state)
{
    const double load = loadAverage();
    QImage frame(kViewSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Building the map and generating its tracks stay outside the timing; only the first
        // update and its render are measured.
        state.PauseTiming();
        auto map = std::make_unique<TrackMap>();
        state.ResumeTiming();
        map->update(true);
        map->render(frame);
        // Destroying the map is paused as well, so tearing down the layers is not timed.
        state.PauseTiming();
        map.reset();
        state.ResumeTiming();
    }
    state.counters["load_avg"] = load;
}
BENCHMARK(BM_TrackLayersFirstUpdate)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->MinTime(2.0);

void BM_QPainterThinnedPolylinesReference(benchmark::State& state)
{
    TrackMap map;
    map.update(true);
    std::vector<QPolygonF> lines;
    qint64 points = 0;
    for (const auto& track : map.tracks) {
        QPolygonF line;
        for (const auto& coordinate : *track->track())
            if (coordinate->visible())
                line << QPointF(coordinate->mapPoint().x(), kViewSize.height() - coordinate->mapPoint().y());
        points += line.size();
        lines.push_back(std::move(line));
    }
    // Both must draw the same thinned points; a different count marks the run as failed.
    if (points != map.visiblePoints())
        state.SkipWithError("the reference would draw other points");
    QImage frame(kViewSize, QImage::Format_ARGB32_Premultiplied);
    const double load = loadAverage();
    for (auto _ : state) {
        // Cleared each iteration, as render does, so both sides include the fill.
        frame.fill(Qt::white);
        QPainter painter(&frame);
        // Antialiased, with a 1-pixel blue pen.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::blue, 1.0));
        for (const QPolygonF& line : lines)
            painter.drawPolyline(line);
    }
    state.counters["visible_points"] = double(points);
    state.counters["load_avg"] = load;
}
BENCHMARK(BM_QPainterThinnedPolylinesReference)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    return tarvik::bench::runOffscreenBenchmarks<QApplication>(argc, argv);
}
