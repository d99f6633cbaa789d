// The tile grid's layout passes over 10,000 tiles of 100 x 50 in a 500 x 400 view: a full
// pass (content read again, tiles placed) and a pass after scrolling by one row; both check that
// the grid holds the 28 visible tiles and the prepared rows below the view only. References:
// reading the 10,000 arranged objects through the binding alone, and moving as many plain
// layers as the grid holds in one transaction.
#include "bench/support/OffscreenBenchmarks.h"
#include "SilentGridDelegate.h"
#include "framework/controls/QZCollectionView.h"
#include "framework/controls/QZCollectionViewController.h"
#include "framework/controls/QZCollectionViewItem.h"
#include "platform/graphics/Transaction.h"
#include "platform/ui/QZArrayController.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

constexpr qsizetype kItems = 10000;

// Tells the grid nothing and counts the tiles it is given.
class CountingDelegate : public tarvik::bench::SilentGridDelegate {
public:
    qsizetype shown = 0;
    void collectionViewWillDisplayItem(QZCollectionView*, const platform::ObjectRef&, qsizetype, QZCollectionItemLayer*) override { ++shown; }
};

struct Grid {
    QZCollectionView view{QRectF(0, 0, 500, 400)};
    std::shared_ptr<QZCollectionViewController> controller =
        std::make_shared<QZCollectionViewController>(&view, nullptr, view.bounds());
    std::shared_ptr<platform::QZArrayController> content = std::make_shared<platform::QZArrayController>();
    CountingDelegate delegate;

    Grid()
    {
        QList<platform::ObjectRef> objects;
        for (qsizetype i = 0; i < kItems; ++i)
            objects.append(std::make_shared<platform::Object>());
        content->setContent(objects);
        controller->setDelegate(&delegate);
        controller->setItemSize(QSizeF(100, 50));
        controller->setItemSpacing(QSizeF(10, 10));
        controller->bind("content", content, "arrangedObjects");
    }
    ~Grid() { controller->setDelegate(nullptr); }
};

void requireVisibleTilesOnly(benchmark::State& state, const Grid& grid)
{
    // 4 columns and 7 rows reach into the 400-point view; the grid keeps its prepared rows below
    // the view as hidden tiles besides, and no other tile.
    constexpr qsizetype kColumns = 4, kVisibleRows = 7;
    constexpr qsizetype kLayers = kColumns * (kVisibleRows + QZCollectionViewController::kPreparedRowsBelow);
    qsizetype shown = 0;
    for (const QZCollectionViewItem* item : grid.controller->items())
        shown += item->layer()->isHidden() ? 0 : 1;
    if (shown != kColumns * kVisibleRows || grid.controller->numberOfItemLayers() != kLayers
        || grid.controller->arrangedObjects().size() != kItems) {
        state.SkipWithError("the grid did not hold the visible tiles and the prepared rows only");
        return;
    }
    state.counters["shownTiles"] = static_cast<double>(shown);
    state.counters["tileLayers"] = static_cast<double>(grid.controller->numberOfItemLayers());
}

void BM_FullLayoutPass(benchmark::State& state)
{
    Grid grid;
    for (auto _ : state) {
        grid.controller->updateItemLayers(true);
        platform::Transaction::flush();
    }
    requireVisibleTilesOnly(state, grid);
}
BENCHMARK(BM_FullLayoutPass)->Unit(benchmark::kMicrosecond);

void BM_OneRowScrollPass(benchmark::State& state)
{
    Grid grid;
    double offset = 0.0;
    qsizetype reused = 0;
    for (auto _ : state) {
        offset = offset >= 60.0 * 1000 ? 0.0 : offset + 60.0;
        grid.controller->setScrollOffset(offset);
        reused += grid.controller->reusedLayers();
        platform::Transaction::flush();
    }
    if (reused < static_cast<qsizetype>(state.iterations()) * 3)
        state.SkipWithError("a one-row scroll did not hand a row of layers on");
    requireVisibleTilesOnly(state, grid);
}
BENCHMARK(BM_OneRowScrollPass)->Unit(benchmark::kMicrosecond);

void BM_ReferenceReadArrangedObjects(benchmark::State& state)
{
    Grid grid;
    qsizetype read = 0;
    for (auto _ : state) {
        const QList<platform::ObjectRef> objects = grid.controller->arrangedObjects();
        read = objects.size();
        benchmark::DoNotOptimize(objects.data());
    }
    if (read != kItems)
        state.SkipWithError("not every object was read");
}
BENCHMARK(BM_ReferenceReadArrangedObjects)->Unit(benchmark::kMicrosecond);

void BM_ReferenceMovePlainLayers(benchmark::State& state)
{
    platform::LayerRef container = platform::Layer::make();
    std::vector<platform::LayerRef> layers;
    for (int i = 0; i < 28; ++i) {
        layers.push_back(platform::Layer::make());
        container->addSublayer(layers.back());
    }
    double shift = 0.0;
    for (auto _ : state) {
        shift = shift > 1000 ? 0.0 : shift + 60.0;
        platform::ScopedTransaction transaction(true);
        for (int i = 0; i < 28; ++i)
            layers[static_cast<size_t>(i)]->setPosition(QPointF((i % 4) * 110.0, 350.0 - (i / 4) * 60.0 + shift));
    }
    benchmark::DoNotOptimize(layers.back()->position());
}
BENCHMARK(BM_ReferenceMovePlainLayers)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return tarvik::bench::runOffscreenBenchmarks<QApplication>(argc, argv);
}
