// Drawing standard tiles into their layers at scale 2, as a grid does when a row appears.
#include "bench/support/OffscreenBenchmarks.h"
#include "framework/drawing/QZColors.h"
#include "platform/core/Object.h"
#include "platform/graphics/Layer.h"
#include "platform/graphics/Transaction.h"
#include "tests/src/views/ProbeTileRenderer.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

constexpr int kTiles = 1000;
// At contents scale 2 this tile gives 452 × 340 pixels, the size drawAll checks.
constexpr QRectF kTile(0, 0, 226, 170);

// The host's part: points the renderer at the layer's item for each drawing.
struct TileHost : platform::LayerDelegate {
    CollectionItemController* renderer = nullptr;
    // items[i] belongs to layers[i]; drawLayer finds i by a linear search over the layers.
    std::vector<platform::ObjectRef> items;
    std::vector<platform::Layer*> layers;
    // When set, drawLayer skips the renderer and the layer search.
    bool bodyOnly = false;
    int draws = 0;

    void drawLayer(platform::Layer& layer, QPainter& painter) override
    {
        ++draws;
        if (bodyOnly) {
            // Reference: the tile's border and body alone.
            platform::BezierPath::roundedRect(QRectF(4, 4, 218, 148), 5, 5)
                .fill(painter, QZColors::collectionItemOuterBorderColor());
            platform::BezierPath::roundedRect(QRectF(5, 5, 216, 146), 5, 5)
                .fill(painter, QZColors::collectionItemBackgroundMain(false));
            return;
        }
        const auto index = std::size_t(std::find(layers.begin(), layers.end(), &layer) - layers.begin());
        // Passes true for every eighth tile: indices 0, 8, 16 and so on.
        tarvik::test::visit(*renderer, items[index], &layer, index % 8 == 0,
                            [&] { renderer->drawRect(painter, layer.bounds()); });
    }
};

struct Grid {
    tarvik::test::ProbeTileRenderer renderer;
    TileHost host;
    // Declared after host, so these layers are destroyed before the delegate they point to.
    std::vector<platform::LayerRef> layers;

    Grid()
    {
        renderer.topLabel = true;
        host.renderer = &renderer;
        for (int i = 0; i < kTiles; ++i) {
            auto layer = platform::Layer::make();
            layer->setBounds(kTile);
            layer->setContentsScale(2.0);
            layer->setDelegate(&host);
            auto item = std::make_shared<platform::Object>();
            // Each item's state storage is prepared before the first drawing reaches it.
            renderer.prepareStateStorageForObject(item);
            host.items.push_back(item);
            host.layers.push_back(layer.get());
            layers.push_back(layer);
        }
    }
    void drawAll(benchmark::State& state)
    {
        host.draws = 0;
        for (const auto& layer : layers) {
            // Marking each layer first makes displayIfNeeded draw it, once per pass.
            layer->setNeedsDisplay();
            layer->displayIfNeeded();
        }
        // Any tile not drawn, or contents not 452 × 340, fails the run.
        if (host.draws != kTiles || layers.back()->contents().pixelSize() != QSize(452, 340)) {
            state.SkipWithError("not every tile was drawn");
        }
    }
};

void run(benchmark::State& state, bool bodyOnly)
{
    // Held for the whole run: set-up, the first pass and every timed pass.
    platform::ScopedTransaction noAnimation(true);
    Grid grid;
    grid.host.bodyOnly = bodyOnly;
    grid.drawAll(state); // the layers' first pixels; later drawings reuse them
    for (auto _ : state)
        grid.drawAll(state);
    // Seconds per tile, shown by the library as an inverted rate.
    state.counters["per_tile"] = benchmark::Counter(double(state.iterations()) * kTiles,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_DrawStandardProbeTiles(benchmark::State& state) { run(state, false); }
// Each pass draws 1,000 tiles; at least two seconds are spent timing.
BENCHMARK(BM_DrawStandardProbeTiles)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ReferenceTileBodiesOnly(benchmark::State& state) { run(state, true); }
BENCHMARK(BM_ReferenceTileBodiesOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    return tarvik::bench::runOffscreenBenchmarks<QApplication>(argc, argv);
}
