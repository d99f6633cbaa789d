// The activity types chooser opened over 120 types: the popover shown, its scope bar built and
// its grid's visible tiles and section headings drawn; beside a reference that draws the same
// tiles with the type tile renderer into one image.
#include "bench/support/OffscreenBenchmarks.h"
#include "framework/common/AppPreferences.h"
#include "framework/controls/QZCollectionView.h"
#include "framework/controls/QZCollectionViewController.h"
#include "framework/controls/QZScopeBarView.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/LayerRenderer.h"
#include "platform/ui/ArrayController.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/views/ActivityTypesChooserController.h"
#include "src/views/CollectionActivityTypeController.h"
#include "tests/src/views/ViewsTestDocument.h"

#include <QApplication>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

constexpr int kTypes = 120;

// Adds types until the store holds at least 120; a store that already has 120 or more gets none.
struct ChooserDocument {
    tarvik::test::ViewsTestDocument fixture;
    ActivityTypesViewController::ActivityList edited;

    ChooserDocument()
    {
        TarvikActivityTypes& types = *fixture.data->activityTypeStore();
        while (types.items().size() < kTypes)
            types.addNewType();
        // The two activities being edited; the benchmark expects exactly two selected objects in
        // the chooser.
        edited << fixture.activities[0] << fixture.activities[1]; // Running and Biking
        // Every type in the grid, not only those of the first activity's category.
        AppPreferences::sharedPreferences().setActivityTypesWindowSelectedScopeBarButtonContext(
            kActivityTypesWindowControllerAllButtonContext);
    }
};

// Built once and shared, so the type store and the preference set in its constructor are the same
// for both benchmarks.
ChooserDocument& chooserDocument()
{
    static ChooserDocument made;
    return made;
}

// The tiles the chooser shows when it opens, in the grid's order.
QList<platform::ObjectRef> visibleTiles(ActivityTypesViewController& chooser)
{
    // Keeps an arranged object only if the grid has a layer for it, so the result is the tiles
    // with layers, in arranged order.
    QList<platform::ObjectRef> shown;
    for (const platform::ObjectRef& item : chooser.arrayController()->arrangedObjects())
        if (chooser.collectionV()->layerRepresentingItem(item.get()))
            shown << item;
    return shown;
}

qsizetype typesInSections(const ActivityTypesViewController& chooser)
{
    // Sums the items of every section; 120 means every type landed in a section.
    qsizetype count = 0;
    for (const ActivityTypesCollectionSection& section : chooser.sections())
        count += section.items().size();
    return count;
}

void BM_OpenTypesChooserOver120Types(benchmark::State& state)
{
    ChooserDocument& doc = chooserDocument();
    bool complete = true;
    qsizetype tiles = 0;
    for (auto _ : state) {
        // A fresh popover each iteration, so opening, laying out and drawing are all timed.
        ActivityTypesWindowController popover(doc.fixture.data->activityTypeStore(), doc.edited);
        popover.orderFrontWindowUsingAnimation(false);
        ActivityTypesViewController& chooser = *popover.typesController();
        QZCollectionView& grid = *chooser.collectionV();
        // Both the grid's container layer and the scope bar's layer are rendered to images, so
        // their drawing is part of the time.
        const QImage image =
            platform::LayerRenderer::renderToImage(*grid.controller()->containerLayer(), grid.frame().size());
        const QImage bar = platform::LayerRenderer::renderToImage(*chooser.scopeBarView()->scopeLayer(),
                                                                  chooser.scopeBarView()->frame().size());
        benchmark::DoNotOptimize(image.constBits());
        benchmark::DoNotOptimize(bar.constBits());
        tiles = visibleTiles(chooser).size();
        // Once any iteration fails, complete stays false for the rest of the run.
        complete = complete && typesInSections(chooser) == kTypes && tiles > 0 &&
                   chooser.arrayController()->selectedObjects().size() == 2;
        // Closed without notifying, before the next iteration opens another.
        popover.closeImmediatelyAndDoNotNotify();
    }
    state.counters["tiles"] = double(tiles);
    if (!complete)
        state.SkipWithError("the chooser did not show the 120 types in sections");
}
BENCHMARK(BM_OpenTypesChooserOver120Types)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Reference: the tiles that the opened chooser shows, drawn by the renderer into one image.
void BM_ReferenceRendererDrawsTheVisibleTiles(benchmark::State& state)
{
    ChooserDocument& doc = chooserDocument();
    QList<platform::ObjectRef> tiles;
    QSizeF size;
    {
        // The chooser is opened and rendered once, outside timing, so that its grid has tiles with
        // layers; the block ends with the popover destroyed, keeping only the tiles and the grid's
        // size.
        ActivityTypesWindowController popover(doc.fixture.data->activityTypeStore(), doc.edited);
        popover.orderFrontWindowUsingAnimation(false);
        QZCollectionView& grid = *popover.typesController()->collectionV();
        size = grid.frame().size();
        platform::LayerRenderer::renderToImage(*grid.controller()->containerLayer(), size);
        tiles = visibleTiles(*popover.typesController());
        popover.closeImmediatelyAndDoNotNotify();
    }
    // One renderer for every tile, set up before the loop; each tile's state storage is prepared
    // once here.
    CollectionActivityTypeController renderer(nullptr, false, 0);
    renderer.setSmallBorder(true);
    renderer.setPrintLabel(true);
    for (const auto& tile : tiles)
        renderer.prepareStateStorageForObject(tile);
    const QSizeF tileSize = CollectionActivityTypeController::kActivityTypeItemSize;
    // Tiles per row from the grid's width, at least 1; a width of 500 over 120-wide tiles gives 4,
    // placing tile i at column i % 4 and row i / 4.
    const int perRow = std::max(1, int(size.width() / tileSize.width()));
    int drawn = 0;
    for (auto _ : state) {
        drawn = 0;
        const platform::Image image = platform::Image::drawn(size, 1.0, [&](QPainter& painter) {
            for (qsizetype i = 0; i < tiles.size(); ++i) {
                painter.save();
                painter.translate(double(i % perRow) * tileSize.width(), double(i / perRow) * tileSize.height());
                renderer.setActivityType(std::static_pointer_cast<TarvikActivityType>(tiles.at(i)));
                // Only the first tile is drawn selected.
                renderer.setSelected(i == 0);
                // Each tile's state storage is activated before its draw and deactivated after, so
                // no state carries over to the next tile.
                renderer.activateStateStorageForObject(tiles.at(i));
                renderer.drawRect(painter, QRectF(QPointF(), tileSize));
                renderer.deactivateStateStorage();
                painter.restore();
                ++drawn;
            }
        });
        benchmark::DoNotOptimize(image);
    }
    state.counters["tiles"] = double(drawn);
    // Fails when no tiles were found or any was not drawn.
    if (tiles.isEmpty() || drawn != tiles.size())
        state.SkipWithError("not every visible tile was drawn");
}
BENCHMARK(BM_ReferenceRendererDrawsTheVisibleTiles)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    return tarvik::bench::runOffscreenBenchmarks<QApplication>(argc, argv);
}
