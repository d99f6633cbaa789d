// The laps popover of an activity with 500 laps scrolled from the first lap to the last, a
// quarter of a tile row per frame, beside the same 500 lap tiles drawn by the renderer into
// one image.
#include "bench/support/OffscreenBenchmarks.h"
#include "framework/controls/QZCollectionView.h"
#include "framework/controls/QZCollectionViewController.h"
#include "platform/graphics/Layer.h"
#include "platform/graphics/LayerRenderer.h"
#include "platform/graphics/Transaction.h"
#include "src/core/data/TarvikData.h"
#include "src/core/library/LibraryRegistration.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/model/Activity.h"
#include "src/core/model/LapMetrics.h"
#include "src/core/model/ModelRegistration.h"
#include "src/views/ActivityLapsWindowController.h"
#include "src/views/CollectionActivityController.h"

#include <QApplication>
#include <QPainter>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <numeric>
#include <vector>

namespace {

constexpr int kLaps = 500;

// One running activity with 500 laps, added to a new document.
struct LapsDocument {
    LapsDocument()
    {
        data = TarvikData::makeNew();
        activity = std::make_shared<Activity>();
        activity->setActivityTypeId(QStringLiteral("Running"));
        activity->setDate(platform::Date(788947200.0));
        QList<platform::Ref<LapMetrics>> laps;
        for (int i = 0; i < kLaps; ++i) {
            // Laps are numbered 1 to 500. The two -1 arguments are passed as they stand.
            auto lap = LapMetrics::lapMetricsWithActivity(activity.get(), -1, -1, i + 1);
            // Distances cycle from 400 to 406 and durations from 80 to 92, so the tiles differ
            // slightly.
            lap->setDistance(400.0 + i % 7);
            lap->setDuration(80.0 + i % 13);
            lap->setAverageSpeed(*lap->distance() / *lap->duration());
            lap->setAverageHeartrate(150.0 + i % 20);
            lap->setAscent(double(i % 5));
            laps << lap;
        }
        activity->setLaps(laps);
        data->addActivitiesNotUndoable({activity});
    }
    TarvikData::Ref data;
    platform::Ref<Activity> activity;
};

// Built once and shared by both benchmarks.
LapsDocument& document()
{
    static LapsDocument made;
    return made;
}

// CPU time of the calling thread only, in ms, so time spent waiting shows in the wall figure but
// not here.
double threadCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// The vector is taken by copy because nth_element reorders it. The index is p × (n − 1),
// truncated. For example, p = 0.99 over 1,000 frames gives 989.01, so index 989; p = 1.0 gives the
// largest value.
double percentile(std::vector<double> times, double p)
{
    auto at = times.begin() + std::ptrdiff_t(p * double(times.size() - 1));
    std::nth_element(times.begin(), at, times.end());
    return *at;
}

// Renders one frame of the popover's grid as its window would.
void renderFrame(QZCollectionView& view, QImage& buffer)
{
    buffer.fill(QColor(236, 236, 236));
    QPainter painter(&buffer);
    // The flip puts the origin at the bottom edge with y growing upward before the container layer
    // is rendered.
    painter.translate(0.0, buffer.height());
    painter.scale(1.0, -1.0);
    platform::LayerRenderer::render(painter, *view.controller()->containerLayer());
}

void BM_LapsPopover500LapsScrolledTopToBottom(benchmark::State& state)
{
    LapsDocument& doc = document();
    std::vector<double> wall, cpu;
    for (auto _ : state) {
        // A new popover each time: every tile is drawn afresh on its way past.
        ActivityLapsViewController laps(doc.data->preferencesRef(), doc.activity, doc.data->activityTypeStore(), nullptr);
        laps.view();
        QZCollectionView& view = *laps.collectionV();
        QImage buffer(view.frame().size().toSize(), QImage::Format_ARGB32_Premultiplied);
        // The first frame is drawn before timing starts, so only scrolled frames are measured.
        renderFrame(view, buffer);
        const double bottom = view.controller()->scrollOffsetMax();
        // A quarter of one lap tile's height per frame.
        const double step = CollectionActivityController::kStandardLapItemSize.height() / 4;
        // The scroll range must cover at least (500 / 2 − 4) × tile height, which is 246 tile
        // rows, or the laps are not all laid out.
        if (bottom < (kLaps / 2 - 4) * CollectionActivityController::kStandardLapItemSize.height())
            std::abort(); // every lap must be in the grid
        // Offsets rise by one step until one reaches or passes bottom, and min clamps that last
        // frame to bottom exactly. For example, with bottom at 10.5 steps, the last offset is 11
        // steps, drawn at 10.5.
        for (double offset = step; offset < bottom + step; offset += step) {
            const auto start = std::chrono::steady_clock::now();
            const double startCpu = threadCpuMilliseconds();
            // Each timed frame covers both the scroll and the render.
            view.controller()->setScrollOffset(std::min(offset, bottom));
            renderFrame(view, buffer);
            wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            cpu.push_back(threadCpuMilliseconds() - startCpu);
        }
        // The view must end at the bottom with the last lap's layer present.
        if (view.controller()->scrollOffset() != bottom || !view.layerRepresentingItem(doc.activity->laps().last().get()))
            std::abort(); // it must have reached the last lap
    }
    // The counters pool frames from all three iterations.
    state.counters["frames"] = double(wall.size());
    state.counters["mean_ms"] = std::accumulate(wall.begin(), wall.end(), 0.0) / double(wall.size());
    state.counters["p99_ms"] = percentile(wall, 0.99);
    state.counters["worst_ms"] = percentile(wall, 1.0);
    // Frames of 8 ms or more.
    state.counters["frames_over_8ms"] = double(std::count_if(wall.begin(), wall.end(), [](double ms) { return ms >= 8.0; }));
    state.counters["p99_cpu_ms"] = percentile(cpu, 0.99);
    state.counters["worst_cpu_ms"] = percentile(cpu, 1.0);
}
BENCHMARK(BM_LapsPopover500LapsScrolledTopToBottom)->Unit(benchmark::kMillisecond)->Iterations(3);

// Reference: the renderer draws the 500 lap tiles one after the other into one tile image.
void BM_ReferenceRendererDraws500LapTilesIntoOneImage(benchmark::State& state)
{
    LapsDocument& doc = document();
    const QSizeF tile = CollectionActivityController::kStandardLapItemSize;
    // A standalone renderer with no collection around it. One layer of tile size is reused for
    // every lap.
    CollectionActivityController renderer(nullptr, doc.data->activityTypeStore().get(), false, 1);
    auto layer = platform::Layer::make();
    layer->setBounds(QRectF(QPointF(), tile));
    QImage image(tile.toSize(), QImage::Format_ARGB32_Premultiplied);
    // State storage is prepared once, outside the loop, so only drawing is timed.
    for (const auto& lap : doc.activity->laps())
        renderer.prepareStateStorageForObject(lap);
    for (auto _ : state) {
        int drawn = 0;
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.translate(0.0, tile.height());
        painter.scale(1.0, -1.0);
        for (const auto& lap : doc.activity->laps()) {
            // Layer, lap and activity are set for each draw and cleared afterwards, so no lap's
            // state carries into the next.
            renderer.setLayer(layer.get());
            renderer.setLap(lap);
            renderer.setActivity(doc.activity);
            renderer.activateStateStorageForObject(lap);
            renderer.drawRect(painter, layer->bounds());
            renderer.setActivity(nullptr);
            renderer.setLap(nullptr);
            renderer.setLayer(nullptr);
            renderer.deactivateStateStorage();
            ++drawn;
        }
        painter.end();
        // All 500 tiles drawn, and the centre pixel is no longer fully transparent.
        if (drawn != kLaps || image.pixel(int(tile.width() / 2), int(tile.height() / 2)) == 0)
            std::abort(); // every tile drawn, and something was drawn
    }
    // The rate is iterations × 500 tiles over the run time. Inverting it reports time per tile.
    state.counters["per_tile"] =
        benchmark::Counter(double(state.iterations()) * kLaps, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReferenceRendererDraws500LapTilesIntoOneImage)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv)
{
    return tarvik::bench::runOffscreenBenchmarks<QApplication>(argc, argv, [] {
        registerModelClasses();
        registerLibraryClasses();
        TarvikData::registerCoding();
    });
}
