// An animated scroll over 10,000 tiles of 226 x 170 in a 1200 x 800 view at scale 2, one
// iteration per animation frame: the frame moves the offset, the grid lays its tiles out and
// the tiles that became visible (and the scroll bar) are drawn. The reference draws as many
// plain layers as the grid draws tiles in a frame, without any layout.
#include "bench/support/OffscreenBenchmarks.h"
#include "SilentGridDelegate.h"
#include "framework/controls/QZCollectionView.h"
#include "framework/controls/QZCollectionViewController.h"
#include "framework/controls/QZValueAnimation.h"
#include "platform/core/Clock.h"
#include "platform/graphics/LayerHostWidget.h"
#include "platform/graphics/Transaction.h"
#include "platform/ui/QZArrayController.h"

#include <QApplication>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>

namespace {

// Only the visible tiles should get layers: the check after the loop fails if the grid holds more
// than 40, whatever this count is.
constexpr qsizetype kItems = 10000;
// Each iteration moves the manual clock by one 60 Hz frame, so the animation advances the same
// amount per iteration, however long the iteration takes in wall time.
constexpr double kFrame = 1.0 / 60.0;

// Reads the CPU time of the calling thread in milliseconds, so time spent waiting is left out; for
// example, tv_sec 2 and tv_nsec 500000 give 2000.5.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Draws each tile as a filled, framed rectangle with its number.
class DrawingDelegate : public tarvik::bench::SilentGridDelegate {
public:
    // Counts every draw request; after the loop a count of zero fails the run.
    qsizetype drawn = 0;
    bool collectionViewNeedsDisplayOfItem(QZCollectionView*, const platform::ObjectRef&, qsizetype index,
                                          QZCollectionItemLayer* layer, bool, QPainter& painter) override
    {
        ++drawn;
        draw(painter, layer->bounds(), index);
        return true;
    }
    static void draw(QPainter& painter, const QRectF& bounds, qsizetype index)
    {
        // Hues step 29 degrees per index, so neighbouring tiles differ; for example, index 13
        // gives 377 % 360 = 17.
        painter.fillRect(bounds, QColor::fromHsv(static_cast<int>(index * 29 % 360), 120, 220));
        painter.setPen(Qt::black);
        // Inset by half a pixel so the one-unit outline falls inside the bounds instead of
        // straddling their edge.
        painter.drawRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5));
        painter.drawText(bounds, Qt::AlignCenter, QString::number(index));
    }
};

// Draws every layer of the tree that waits for it.
qsizetype displayTree(platform::Layer& layer)
{
    // The flag is read before displayIfNeeded, so the count is of the layers that were waiting;
    // the recursion sums this over every sublayer.
    qsizetype count = layer.needsDisplay() ? 1 : 0;
    layer.displayIfNeeded();
    for (const platform::LayerRef& sublayer : layer.sublayers())
        count += displayTree(*sublayer);
    return count;
}

void BM_AnimatedScrollFrame(benchmark::State& state)
{
    // Time moves only through clock.advance, so each animation step is exactly kFrame long.
    platform::ScopedManualClock clock;
    QZCollectionView view(QRectF(0, 0, 1200, 800));
    QZCollectionViewController& grid = *view.controller();
    DrawingDelegate delegate;
    auto content = std::make_shared<platform::QZArrayController>();
    QList<platform::ObjectRef> objects;
    for (qsizetype i = 0; i < kItems; ++i)
        objects.append(std::make_shared<platform::Object>());
    content->setContent(objects);
    view.setDelegate(&delegate);
    view.setContentSpacing(QZEdgeInsets{.left = 10, .right = 10, .top = 10, .bottom = 10});
    view.setShowsFadeLayers(true);
    view.setItemSize(QSizeF(226, 170));
    view.setItemSpacing(QSizeF(10, 10));
    view.bind("content", content, "arrangedObjects");
    // Scale 2 is set across the container's tree before anything is drawn. The one untimed display
    // then drains the initial drawing, so the first timed frame pays only for the scroll.
    platform::inheritContentsScale(*grid.containerLayer(), 2.0);
    displayTree(*grid.containerLayer());

    // A fling of 2,400 points a second, turning round at either end.
    const double speed = 2400.0;
    // The first fling goes to the far end; afterwards the target alternates between 0 and the
    // maximum.
    double target = grid.scrollOffsetMax();
    const auto startScroll = [&] {
        // The duration is distance over speed; for example, 24,000 points of travel last 10 s, or
        // 600 frames of kFrame.
        const double distance = std::abs(target - grid.scrollOffset());
        grid.setScrollOffsetChecked(target, true, 3, distance / speed);
    };
    startScroll();
    double worst = 0.0, total = 0.0, worstCpu = 0.0, totalCpu = 0.0;
    qsizetype frames = 0, drawnLayers = 0;
    // Kept so that after the loop a scroll offset that never changed fails the run.
    const double before = grid.scrollOffset();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double startCpu = threadCpuMs();
        // Moving the clock advances the animation; the flush applies the new offset and the
        // layout; the display then draws and counts only the layers marked as waiting.
        clock.advance(kFrame);
        platform::Transaction::flush();
        drawnLayers += displayTree(*grid.containerLayer());
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        const double cpu = threadCpuMs() - startCpu;
        worst = std::max(worst, ms);
        worstCpu = std::max(worstCpu, cpu);
        totalCpu += cpu;
        total += ms;
        ++frames;
        // When a fling has ended, the next one is started in the other direction, outside the
        // timed part, so the following frames keep scrolling.
        if (!grid.isScrolling()) {
            state.PauseTiming();
            target = target > 0.0 ? 0.0 : grid.scrollOffsetMax();
            startScroll();
            state.ResumeTiming();
        }
    }
    // The run fails unless the offset moved, at least one tile was drawn and no more than 40 tile
    // layers exist.
    if (grid.scrollOffset() == before || delegate.drawn == 0 || grid.numberOfItemLayers() > 40)
        state.SkipWithError("the frames did not scroll, draw or keep to the visible tiles");
    // Each iteration adds exactly one frame, so these are per-iteration means.
    state.counters["meanStepMs"] = total / static_cast<double>(frames);
    state.counters["worstStepMs"] = worst;
    state.counters["meanStepCpuMs"] = totalCpu / static_cast<double>(frames);
    state.counters["worstStepCpuMs"] = worstCpu;
    state.counters["layersDrawnPerStep"] = static_cast<double>(drawnLayers) / static_cast<double>(frames);
    state.counters["tileLayers"] = static_cast<double>(grid.numberOfItemLayers());
    // The delegate is declared after the view and is destroyed first, so the view is detached from
    // it here.
    view.setDelegate(nullptr);
}
// 600 iterations is ten seconds of 60 Hz frames.
BENCHMARK(BM_AnimatedScrollFrame)->Unit(benchmark::kMillisecond)->Iterations(600);

// Reference: drawing as many plain 226 x 170 layers at scale 2 as a frame draws tiles.
void BM_ReferenceDrawPlainLayers(benchmark::State& state)
{
    // Each draw takes the next index, so after the run the index equals the number of draws.
    class Painter : public platform::LayerDelegate {
    public:
        qsizetype index = 0;
        void drawLayer(platform::Layer& layer, QPainter& painter) override
        {
            DrawingDelegate::draw(painter, layer.bounds(), index++);
        }
    } painter;
    // The argument is the number of layers drawn per iteration, 5 or 10, to set beside
    // layersDrawnPerStep.
    const auto count = static_cast<int>(state.range(0));
    std::vector<platform::LayerRef> layers;
    for (int i = 0; i < count; ++i) {
        layers.push_back(platform::Layer::make());
        layers.back()->setBounds(QRectF(0, 0, 226, 170));
        layers.back()->setContentsScale(2.0);
        layers.back()->setDelegate(&painter);
    }
    for (auto _ : state) {
        for (const platform::LayerRef& layer : layers) {
            // Marking every layer each time makes displayIfNeeded draw all of them on every
            // iteration.
            layer->setNeedsDisplay();
            layer->displayIfNeeded();
        }
    }
    // Every iteration must have drawn every layer once.
    if (painter.index != static_cast<qsizetype>(state.iterations()) * count)
        state.SkipWithError("not every layer was drawn");
    // No layer keeps a pointer to the local painter after this function returns.
    for (const platform::LayerRef& layer : layers)
        layer->setDelegate(nullptr);
}
BENCHMARK(BM_ReferenceDrawPlainLayers)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return tarvik::bench::runOffscreenBenchmarks<QApplication>(argc, argv);
}
