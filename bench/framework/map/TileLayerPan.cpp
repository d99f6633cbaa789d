// One pan step of a 1920 × 1080 map at zoom 12.4 with every tile in memory: the bounds change
// (tile range and cache lookups), the pooled tile layers placed, and the layer tree drawn as the
// layer host draws it. The reference draws the same tile images at the same places with plain
// QPainter::drawImage calls into an image of the same size. Goal: at most 2 ms per step.
#include "framework/map/QZMap.h"
#include "framework/map/QZMapPreferences.h"
#include "framework/map/QZMapTileCache.h"
#include "framework/map/QZMapTileLayerController.h"
#include "platform/graphics/LayerRenderer.h"
#include "platform/graphics/Transaction.h"

#include "bench/framework/map/MapBenchFixtures.h"
#include "bench/support/OffscreenBenchmarks.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>

using tarvik::bench::loadAverage;
using tarvik::bench::tileImage;

namespace {

constexpr QSize kViewSize(1920, 1080);
constexpr double kZoom = 12.4;
// Back and forth over 60 steps of 9 points each way: columns leave and come back.
constexpr int kStepsEachWay = 60;
constexpr double kStep = 9.0;
// Per channel, between a tile filtered once to its size and filtered while drawn.
constexpr int kSmoothingTolerance = 2;

// The map as its controller will drive it: tile layers updated inside the bounds change, in one
// transaction without animations.
class PanningMap : public QZMapUpdateDelegate {
public:
    PanningMap() : preferences(std::make_shared<QZMapPreferences>()), root(platform::Layer::make())
    {
        preferences->setTileLoadingDisabled(true); // everything comes from memory
        preferences->setMapProvider(preferences->mapProviders().at(5));
        map = std::make_shared<QZMap>(preferences, QRectF(QPointF(), QSizeF(kViewSize)));
        {
            platform::ScopedTransaction noAnimation(true);
            root->setBounds(QRectF(QPointF(), QSizeF(kViewSize)));
        }
        QZMap* state = map.get();
        baseTiles = std::make_unique<QZMapTileLayerController>(
            preferences, map, [state] { return state->cache(); }, root, false);
        map->setDelegate(this);
        map->setZoom(kZoom);
        map->centerTo(QZMapCoordinate(50, 8));
        fillCache();
        platform::ScopedTransaction noAnimation(true);
        baseTiles->updateTiles();
    }
    ~PanningMap() override { map->setDelegate(nullptr); }

    // Every tile the pan passes over, with content.
    void fillCache()
    {
        const double t = map->effectiveTileSize();
        const QRectF reach = map->pixelBounds().adjusted(-t - kStepsEachWay * kStep, -t, t + kStepsEachWay * kStep, t);
        const qint64 z = map->effectiveZoom();
        for (qint64 x = qint64(reach.left() / t); x <= qint64(reach.right() / t); ++x)
            for (qint64 y = qint64(reach.top() / t); y <= qint64(reach.bottom() / t); ++y)
                map->cache()->tileWithZoom(z, x, y)->setImageData(QByteArray("png"), tileImage(x, y));
    }
    void step(int index)
    {
        const bool forward = (index / kStepsEachWay) % 2 == 0;
        map->setPixelOrigin(map->pixelOrigin() + QPointF(forward ? kStep : -kStep, 0));
    }
    void render(QImage& frame)
    {
        QPainter painter(&frame);
        platform::flipToYUp(painter, frame.height());
        platform::LayerRenderer::render(painter, *root);
    }

    void mapWillUpdateBounds(QZMap&) override
    {
        platform::Transaction::begin();
        platform::Transaction::setDisableActions(true);
    }
    void mapDidChangePixelBounds(QZMap&, bool, bool) override { baseTiles->updateTiles(); }
    void mapDidUpdateBounds(QZMap&) override { platform::Transaction::commit(); }
    void mapDidChangeContentLayoutRect(QZMap&) override {}
    void mapDidChangeZoom(QZMap&) override {}
    void mapAnimationWillStart(QZMap&, int) override {}
    void mapAnimationDidEnd(QZMap&) override {}

    std::shared_ptr<QZMapPreferences> preferences;
    platform::LayerRef root;
    std::shared_ptr<QZMap> map;
    std::unique_ptr<QZMapTileLayerController> baseTiles;
};

// What one step draws: each shown tile's own image (as loaded, not scaled yet) and its place in
// the image (y down).
struct TileDraw {
    QRectF target;
    QImage image;
};

// Of all pixels and channels; 255 for images of different sizes.
int largestChannelDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 255;
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* left = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* right = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            for (const int shift : {0, 8, 16, 24})
                largest = std::max(largest, std::abs(int((left[x] >> shift) & 0xff) - int((right[x] >> shift) & 0xff)));
    }
    return largest;
}

std::vector<TileDraw> drawsOf(const PanningMap& map)
{
    std::vector<TileDraw> draws;
    for (const QZMapTileLayerRef& layer : map.baseTiles->shownLayers()) {
        const QRectF frame = layer->frame();
        draws.push_back({QRectF(frame.x(), kViewSize.height() - frame.y() - frame.height(), frame.width(), frame.height()),
                         layer->tile()->image().bitmap()});
    }
    return draws;
}

void BM_TileLayerPanStep(benchmark::State& state)
{
    PanningMap map;
    QImage frame(kViewSize, QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::white);
    int index = 0;
    qint64 tilesDrawn = 0;
    const double load = loadAverage();
    qint64 placingNanoseconds = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        map.step(index++);
        placingNanoseconds += timer.nsecsElapsed();
        map.render(frame);
        tilesDrawn += map.baseTiles->shownLayerCount();
    }
    if (map.baseTiles->shownLayerCount() < 6 * 4)
        state.SkipWithError("the map shows too few tiles");
    state.counters["tiles_per_step"] = double(tilesDrawn) / double(state.iterations());
    // The bounds change, tile range and layer placement alone, without drawing.
    state.counters["placing_ms"] = double(placingNanoseconds) * 1e-6 / double(state.iterations());
    state.counters["layers_made"] = double(map.root->sublayers().size());
    state.counters["load_avg"] = load;
}
BENCHMARK(BM_TileLayerPanStep)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->MinTime(2.0);

void BM_QPainterDrawImageReference(benchmark::State& state)
{
    // The places of every step of a back-and-forth cycle, taken from the same map.
    PanningMap map;
    std::vector<std::vector<TileDraw>> steps;
    for (int i = 0; i < 2 * kStepsEachWay; ++i) {
        map.step(i);
        steps.push_back(drawsOf(map));
    }
    QImage frame(kViewSize, QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::white);
    size_t index = 0;
    qint64 tilesDrawn = 0;
    const double load = loadAverage();
    for (auto _ : state) {
        const std::vector<TileDraw>& draws = steps[index++ % steps.size()];
        QPainter painter(&frame);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        for (const TileDraw& draw : draws)
            painter.drawImage(draw.target, draw.image);
        tilesDrawn += qint64(draws.size());
    }
    // The same picture as the layers draw for the last step.
    QImage layered(kViewSize, QImage::Format_ARGB32_Premultiplied);
    layered.fill(Qt::white);
    map.render(layered);
    {
        QPainter painter(&frame);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        for (const TileDraw& draw : steps.back())
            painter.drawImage(draw.target, draw.image);
    }
    // The layers scale each tile ahead of time with the same filter: equal up to its rounding.
    const int difference = largestChannelDifference(layered, frame);
    if (difference > kSmoothingTolerance)
        state.SkipWithError("the reference drew another picture");
    state.counters["largest_channel_difference"] = difference;
    state.counters["tiles_per_step"] = double(tilesDrawn) / double(state.iterations());
    state.counters["load_avg"] = load;
}
BENCHMARK(BM_QPainterDrawImageReference)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    return tarvik::bench::runOffscreenBenchmarks<QApplication>(argc, argv);
}
