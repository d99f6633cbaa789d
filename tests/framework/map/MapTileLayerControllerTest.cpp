/*
 * Checks the controller that gives each cached tile in the visible range a layer under a root
 * layer. The tests cover which tiles are shown and where they sit with y up, how leaving layers go
 * to a pool and are reused, how bounds and contents follow tile size and tile content, how a
 * replaced cache is picked up, drawing through renderInContext and the layer renderer, teardown,
 * and how prescaled images are kept within a byte budget. A map double stands in for the map, with
 * geometry fixed by the test. The controller reaches the cache through a lambda, so when the
 * double swaps its pointer and announces "cache", the controller sees the swap. update() wraps
 * updateTiles in a transaction that turns animation off.
 */
#include "framework/map/QZMapPreferences.h"
#include "framework/map/QZMapTileCache.h"
#include "framework/map/QZMapTileLayerController.h"
#include "platform/graphics/LayerHostWidget.h"
#include "platform/graphics/LayerRenderer.h"
#include "platform/graphics/Transaction.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

// The map state as the tile layers see it: fixed geometry, and a cache it replaces under "cache".
class TileLayerMapDouble : public platform::Object, public QZMapTilesMap {
public:
    // These bounds are in map pixels with y growing downward, and each test sets them directly.
    QRectF bounds;
    double tileSize = 256;
    // Level 12 is used both as the effective zoom and as the whole zoom.
    qint64 level = 12;

    QRectF pixelBounds() const override { return bounds; }
    double effectiveTileSize() const override { return tileSize; }
    qint64 effectiveZoom() const override { return level; }
    double zoom() const override { return double(level); }
    double minZoom() const override { return 0; }
    double maxZoom() const override { return 19; }
    QRectF contentLayoutRect() const override { return QRectF(QPointF(), bounds.size()); }
    // Loading is a no-op: tests put tiles into the caches themselves.
    void loadTileForZoom(qint64, qint64, qint64, bool) override {}

    std::shared_ptr<QZMapTileCache> cache, overlayCache;
    // The assignment is bracketed by will/didChange, so anything observing "cache" sees the new
    // cache when didChange fires.
    void replaceCache(std::shared_ptr<QZMapTileCache> replacement)
    {
        willChangeValueForKey(QStringLiteral("cache"));
        cache = std::move(replacement);
        didChangeValueForKey(QStringLiteral("cache"));
    }
};

QColor tileLayerTestColour(qint64 x, qint64 y)
{
    // The hue is (37x + 91y) mod 360. For (10, 20) that is 2190 mod 360 = 30. The colour goes
    // through rgb() so it compares exactly with pixel colours read back.
    return QColor(QColor::fromHsv(int((x * 37 + y * 91) % 360), 200, 220).rgb());
}

// Small: the layers scale any image to their bounds.
platform::Image tileLayerTestImage(qint64 x, qint64 y, int side = 16)
{
    QImage bitmap(side, side, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(tileLayerTestColour(x, y));
    return platform::Image::fromBitmap(bitmap);
}

// Detail that smoothing shows: a checkerboard of two-pixel squares over a gradient.
platform::Image patternedTileImage(qint64 x, qint64 y)
{
    // (row / 2 + column / 2) % 2 flips every two pixels. Row 0, column 2 gives 1, so it takes the
    // first colour, while columns 0 and 1 take the second.
    QImage bitmap(256, 256, QImage::Format_ARGB32_Premultiplied);
    for (int row = 0; row < 256; ++row)
        for (int column = 0; column < 256; ++column)
            bitmap.setPixel(column, row, ((row / 2 + column / 2) % 2) ? qRgb(int(x * 40 % 256), row, column)
                                                                      : qRgb(column, int(y * 70 % 256), 255 - row));
    return platform::Image::fromBitmap(bitmap);
}

// Largest difference of any channel of any pixel.
int largestChannelDifference(const QImage& a, const QImage& b)
{
    const QImage left = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage right = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Images of different sizes count as the largest possible difference, 255.
    if (left.size() != right.size())
        return 255;
    int largest = 0;
    // The shifts 0, 8, 16 and 24 pick blue, green, red and alpha out of each ARGB32 pixel.
    for (int y = 0; y < left.height(); ++y)
        for (int x = 0; x < left.width(); ++x)
            for (const int shift : {0, 8, 16, 24})
                largest = std::max(largest, std::abs(int((left.pixel(x, y) >> shift) & 0xff)
                                                     - int((right.pixel(x, y) >> shift) & 0xff)));
    return largest;
}

class MapTileLayerControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        preferences = std::make_shared<QZMapPreferences>();
        map = std::make_shared<TileLayerMapDouble>();
        // x runs from 2570 to 3570 and y from 5130 to 5830. 2570 / 256 ≈ 10.04 and 3569 / 256 ≈
        // 13.9 give columns 10 to 13. 5130 / 256 ≈ 20.04 and 5829 / 256 ≈ 22.8 give rows 20 to 22.
        map->bounds = QRectF(10 * 256 + 10, 20 * 256 + 10, 1000, 700); // columns 10-13, rows 20-22
        map->cache = makeCache();
        root = platform::Layer::make();
        root->setBounds(QRectF(QPointF(), map->bounds.size()));
        controller = makeController(false);
    }

    std::shared_ptr<QZMapTileCache> makeCache()
    {
        return std::make_shared<QZMapTileCache>(preferences, preferences->mapProviders().at(5));
    }
    std::unique_ptr<QZMapTileLayerController> makeController(bool overlay)
    {
        TileLayerMapDouble* state = map.get();
        // The lambda reads the double's pointer on every call instead of copying the cache, so
        // replaceCache and overlayCache assignments reach the controller.
        return std::make_unique<QZMapTileLayerController>(
            preferences, map,
            [state, overlay] { return overlay ? state->overlayCache : state->cache; }, root, overlay);
    }
    // Cached tiles with content over columns and rows (inclusive).
    static void fill(QZMapTileCache& cache, qint64 z, qint64 left, qint64 right, qint64 top, qint64 bottom)
    {
        // Both ranges include their ends. tileWithZoom returns the tile at that place, creating it
        // if needed, and each one gets an image.
        for (qint64 x = left; x <= right; ++x)
            for (qint64 y = top; y <= bottom; ++y)
                cache.tileWithZoom(z, x, y)->setImageData(QByteArray("png"), tileLayerTestImage(x, y));
    }
    void update()
    {
        platform::ScopedTransaction noAnimation(true);
        controller->updateTiles();
    }
    std::set<QZMapTileLayer*> shownLayersOfColumn(qint64 x) const
    {
        std::set<QZMapTileLayer*> layers;
        for (const QZMapTileLayerRef& layer : controller->shownLayers())
            if (layer->tile()->x() == x)
                layers.insert(layer.get());
        return layers;
    }
    static QPointF expectedPosition(const QZMapTile& tile, const QRectF& b, double t)
    {
        // Layers are anchored at their bottom-left in a parent whose y grows upward, so the map's
        // downward row offset is flipped. For tile (10, 20) with t = 256: x = 2560 − 2570 = −10
        // and y = 700 − (5120 − 5130) − 256 = 454.
        return QPointF(std::trunc(tile.x() * t - b.x()), std::trunc(b.height() - std::trunc(tile.y() * t - b.y()) - t));
    }

    std::shared_ptr<QZMapPreferences> preferences;
    std::shared_ptr<TileLayerMapDouble> map;
    platform::LayerRef root;
    std::unique_ptr<QZMapTileLayerController> controller;
};

} // namespace

TEST_F(MapTileLayerControllerTest, OnlyCachedTilesOfTheRangeGetLayersPlacedWithTheRowZeroAtTheTop)
{
    fill(*map->cache, 12, 8, 15, 18, 24);
    // Empty image data keeps the tile in the cache, so it still gets a layer, with null contents.
    map->cache->tileWithZoom(12, 11, 21)->setImageData({}, {}); // empty, still shown
    map->cache->removeTileAtZoom(12, 12, 22);                  // not cached: no layer
    map->cache->tileWithZoom(11, 5, 10);                       // another level: never shown
    update();

    // 4 columns × 3 rows, minus tile (12, 22), which was removed.
    EXPECT_EQ(controller->shownLayerCount(), 4 * 3 - 1);
    EXPECT_TRUE(controller->tileLayerPool().empty());
    for (const QZMapTileLayerRef& layer : controller->shownLayers()) {
        const QZMapTile& tile = *layer->tile();
        EXPECT_EQ(tile.z(), 12);
        EXPECT_TRUE(tile.x() >= 10 && tile.x() <= 13 && tile.y() >= 20 && tile.y() <= 22) << tile.description().toStdString();
        EXPECT_EQ(layer->position(), expectedPosition(tile, map->bounds, 256)) << tile.description().toStdString();
        EXPECT_EQ(layer->bounds(), QRectF(0, 0, 256, 256));
        EXPECT_FALSE(layer->isHidden());
        EXPECT_TRUE(tile.isUsed());
        EXPECT_EQ(layer->superlayer(), root.get());
        EXPECT_EQ(layer->zPosition(), QZMapTileLayerController::kBaseTileZPosition);
        EXPECT_EQ(layer->anchorPoint(), QPointF(0, 0));
        EXPECT_EQ(layer->contentsGravity(), platform::ContentsGravity::Resize);
    }
    // Row 20 lies at the top of the parent (y up), column 10 at its left edge.
    const QZMapTileLayerRef topLeft = controller->layerForTile(*map->cache->tileForZoom(12, 10, 20));
    ASSERT_TRUE(topLeft);
    // This is the same −10 and 454 as worked out for expectedPosition.
    EXPECT_EQ(topLeft->position(), QPointF(-10, 700 - (-10) - 256));
    EXPECT_EQ(topLeft->contents().bitmap().pixelColor(5, 5), tileLayerTestColour(10, 20));
    EXPECT_TRUE(controller->layerForTile(*map->cache->tileForZoom(12, 11, 21))->contents().isNull());
}

TEST_F(MapTileLayerControllerTest, AColumnMovePoolsExactlyTheLeavingColumnAndReusesThePool)
{
    fill(*map->cache, 12, 8, 15, 18, 24);
    update();
    const std::set<QZMapTileLayer*> leavingColumn = shownLayersOfColumn(10);
    ASSERT_EQ(leavingColumn.size(), 3u);
    const std::set<QZMapTileLayer*> stayingColumn = shownLayersOfColumn(12);
    std::vector<QZMapTileRef> leavingTiles;
    for (QZMapTileLayer* layer : leavingColumn)
        leavingTiles.push_back(layer->tile());

    // The pool on its own: the leaving column's layers, hidden and without tiles.
    map->bounds.translate(256, 0);
    {
        platform::ScopedTransaction noAnimation(true);
        map->cache->removeTileAtZoom(12, 14, 20); // the new column's tiles are not all cached yet
        map->cache->removeTileAtZoom(12, 14, 21);
        map->cache->removeTileAtZoom(12, 14, 22);
        controller->updateTiles();
    }
    // 12 − 3 leaving = 9. The three uncached tiles of the new column get no layers.
    EXPECT_EQ(controller->shownLayerCount(), 9);
    ASSERT_EQ(controller->tileLayerPool().size(), 3u);
    for (const QZMapTileLayerRef& layer : controller->tileLayerPool()) {
        EXPECT_EQ(leavingColumn.count(layer.get()), 1u);
        EXPECT_TRUE(layer->isHidden());
        EXPECT_FALSE(layer->tile());
    }
    for (const QZMapTileRef& tile : leavingTiles)
        EXPECT_FALSE(tile->isUsed());
    EXPECT_EQ(shownLayersOfColumn(12), stayingColumn);

    // The new column's cached tiles take the pooled layers; no layer is made.
    fill(*map->cache, 12, 14, 14, 20, 22);
    const size_t layersBefore = root->sublayers().size();
    update();
    // Pooled layers stay in the root while hidden, so reusing them adds no sublayer.
    EXPECT_EQ(root->sublayers().size(), layersBefore);
    EXPECT_TRUE(controller->tileLayerPool().empty());
    EXPECT_EQ(shownLayersOfColumn(14), leavingColumn);
    EXPECT_EQ(shownLayersOfColumn(12), stayingColumn);
    for (QZMapTileLayer* layer : leavingColumn) {
        EXPECT_FALSE(layer->isHidden());
        EXPECT_EQ(layer->position(), expectedPosition(*layer->tile(), map->bounds, 256));
    }

    // Moving back and forth keeps the pool at the largest count seen at once.
    map->bounds = QRectF(0, 0, 100, 100);
    update();
    EXPECT_EQ(controller->shownLayerCount(), 0);
    EXPECT_EQ(controller->tileLayerPool().size(), 12u);
    EXPECT_EQ(root->sublayers().size(), 12u);
}

TEST_F(MapTileLayerControllerTest, ATileSizeChangeResetsEveryShownLayersBounds)
{
    // The fill is wide enough that the range seen with 300-pixel tiles (columns 8 to 11, rows 17
    // to 19) is cached too.
    fill(*map->cache, 12, 0, 20, 10, 30);
    update();
    map->tileSize = 300; // fractional zoom: the same level drawn larger
    update();
    ASSERT_GT(controller->shownLayerCount(), 0);
    for (const QZMapTileLayerRef& layer : controller->shownLayers()) {
        EXPECT_EQ(layer->bounds(), QRectF(0, 0, 300, 300));
        EXPECT_EQ(layer->position(), expectedPosition(*layer->tile(), map->bounds, 300));
    }
}

TEST_F(MapTileLayerControllerTest, LayersFollowTheirTilesContentAndDoNotAnimate)
{
    fill(*map->cache, 12, 8, 15, 18, 24);
    const QZMapTileRef tile = map->cache->tileForZoom(12, 11, 21);
    tile->setPlaceholder(tileLayerTestImage(0, 0, 128), QZMapTile::kParentPlaceholder);
    update();
    const QZMapTileLayerRef layer = controller->layerForTile(*tile);
    ASSERT_TRUE(layer);
    // The placeholder is shown scaled to the layer's size ahead of drawing.
    EXPECT_EQ(layer->theTileImage().pixelSize(), QSize(128, 128));
    EXPECT_EQ(layer->contents().pixelSize(), QSize(256, 256));

    struct Counter : platform::LayerTreeObserver {
        int changes = 0;
        void layerTreeChanged() override { ++changes; }
    } counter;
    root->setTreeObserver(&counter);
    // With nothing moved or changed, the tree observer must see no change.
    update(); // nothing moved, nothing changed: nothing to draw again
    EXPECT_EQ(counter.changes, 0);
    // New content reaches the shown layer at once, as exactly one tree change.
    tile->setImageData(QByteArray("png"), tileLayerTestImage(11, 21));
    EXPECT_EQ(counter.changes, 1);
    EXPECT_EQ(layer->contents().bitmap().pixelColor(0, 0), tileLayerTestColour(11, 21));

    // Outside any transaction a pan moves the tiles at once.
    map->bounds.translate(-7, 3);
    controller->updateTiles();
    EXPECT_TRUE(layer->animationKeys().isEmpty());
    EXPECT_EQ(layer->presentation().position, expectedPosition(*tile, map->bounds, 256));
    root->setTreeObserver(nullptr);

    // A layer given back to the pool stops following its former tile.
    map->bounds = QRectF(0, 0, 100, 100);
    update();
    const platform::Image before = layer->contents();
    tile->setImageData(QByteArray("png"), tileLayerTestImage(1, 1));
    EXPECT_EQ(layer->contents().bitmap().cacheKey(), before.bitmap().cacheKey());
}

TEST_F(MapTileLayerControllerTest, AReplacedCacheReplacesTheShownTiles)
{
    fill(*map->cache, 12, 8, 15, 18, 24);
    update();
    const std::vector<QZMapTileLayerRef> first = controller->shownLayers();
    std::shared_ptr<QZMapTileCache> replacement = makeCache();
    fill(*replacement, 12, 10, 11, 20, 20);
    // No update() is called: the "cache" notification alone makes the controller show the
    // replacement's two tiles. The pool then holds the 12 earlier layers less the two reused ones.
    map->replaceCache(replacement);
    EXPECT_EQ(controller->shownLayerCount(), 2);
    for (const QZMapTileLayerRef& layer : controller->shownLayers())
        EXPECT_EQ(layer->tile(), replacement->tileForZoom(12, layer->tile()->x(), layer->tile()->y()));
    EXPECT_EQ(controller->tileLayerPool().size(), first.size() - 2);
    for (const QZMapTileLayerRef& layer : first)
        EXPECT_TRUE(layer->animationKeys().isEmpty()); // the replacement ran without animations

    // With no cache, nothing is shown.
    map->replaceCache(nullptr);
    EXPECT_EQ(controller->shownLayerCount(), 0);
}

TEST_F(MapTileLayerControllerTest, ViewsWithoutAreaShowNoTiles)
{
    fill(*map->cache, 12, 0, 20, 0, 30);
    // Zero width, zero height, negative width and a NaN origin each leave the view without area.
    for (const QRectF& bounds : {QRectF(100, 100, 0, 300), QRectF(100, 100, 300, 0), QRectF(100, 100, -5, 300),
                                 QRectF(qQNaN(), 100, 300, 300)}) {
        map->bounds = bounds;
        update();
        EXPECT_EQ(controller->shownLayerCount(), 0) << bounds.x() << " " << bounds.width() << " " << bounds.height();
    }
}

TEST_F(MapTileLayerControllerTest, RenderInContextDrawsTheShownTilesAndNothingWithoutTiles)
{
    QImage empty(1000, 700, QImage::Format_ARGB32_Premultiplied);
    empty.fill(Qt::white);
    {
        QImage image = empty;
        QPainter painter(&image);
        // Flipping the painter gives the parent's y-up coordinates, which the layers are placed
        // in.
        painter.translate(0, 700); // the parent's coordinates, y up
        painter.scale(1, -1);
        controller->renderInContext(painter);
        painter.end();
        // No tile has content yet, so drawing leaves the white image as it was.
        EXPECT_EQ(image, empty);
    }

    fill(*map->cache, 12, 8, 15, 18, 24);
    // The overlay cache is set before its controller is made, and that controller reads it through
    // its own lambda.
    map->overlayCache = makeCache();
    QImage overlayBitmap(256, 256, QImage::Format_ARGB32_Premultiplied);
    overlayBitmap.fill(Qt::transparent);
    QPainter(&overlayBitmap).fillRect(0, 0, 256, 20, QColor(200, 0, 0)); // a band along the tile's top
    map->overlayCache->tileWithZoom(12, 11, 21)->setImageData(QByteArray("png"), platform::Image::fromBitmap(overlayBitmap));
    const auto overlay = makeController(true);
    QImage image = empty;
    QPainter painter(&image);
    painter.translate(0, 700);
    painter.scale(1, -1);
    // No update() comes before the drawing. The tiles filled above are still expected to appear in
    // it.
    controller->renderInContext(painter);
    overlay->renderInContext(painter);
    painter.end();

    // Each tile's colour at its place: tile (x, y) starts at x·256 − bx from the left and y·256 − by from the top.
    for (qint64 x = 10; x <= 13; ++x)
        for (qint64 y = 20; y <= 22; ++y) {
            // In the drawn image y grows downward. Each probe lies 100 pixels inside its tile's
            // top-left corner: (90, 90) for tile (10, 20).
            const QPoint probe(int(x * 256 - map->bounds.x()) + 100, int(y * 256 - map->bounds.y()) + 100);
            if (probe.x() >= image.width() || probe.y() >= image.height())
                continue;
            EXPECT_EQ(image.pixelColor(probe), tileLayerTestColour(x, y)) << x << "/" << y;
        }
    // The overlay draws over the base tile without wiping it.
    const QPoint overlayTop(int(11 * 256 - map->bounds.x()) + 50, int(21 * 256 - map->bounds.y()) + 5);
    EXPECT_EQ(image.pixelColor(overlayTop), QColor(200, 0, 0));
    EXPECT_EQ(image.pixelColor(overlayTop + QPoint(0, 60)), tileLayerTestColour(11, 21));
    EXPECT_EQ(overlay->shownLayerCount(), 1);
    EXPECT_EQ(overlay->layerForTile(*map->overlayCache->tileForZoom(12, 11, 21))->zPosition(),
              QZMapTileLayerController::kOverlayTileZPosition);

    // The layer tree renders the same picture.
    const QImage rendered = platform::LayerRenderer::renderToImage(*root, QSizeF(1000, 700), 1.0, Qt::white);
    EXPECT_EQ(rendered.convertToFormat(QImage::Format_ARGB32_Premultiplied), image);
}

TEST_F(MapTileLayerControllerTest, AnEndedControllerTakesItsLayersAwayAndLetsItsTilesGo)
{
    fill(*map->cache, 12, 8, 15, 18, 24);
    update();
    const QZMapTileRef tile = map->cache->tileForZoom(12, 11, 21);
    EXPECT_TRUE(tile->isUsed());
    // Destroying the controller removes its layers from the root and marks its tiles as no longer
    // used.
    controller.reset();
    EXPECT_TRUE(root->sublayers().empty());
    EXPECT_FALSE(tile->isUsed());
    // A cache change after the end must not reach the destroyed controller.
    map->replaceCache(makeCache()); // no longer observed
}

// Tiles are scaled once to their layer's pixels and then copied: the picture is the one a plain
// smoothed drawImage of each tile gives, at the screen's scale too.
TEST_F(MapTileLayerControllerTest, PrescaledTilesDrawThePictureOfPlainScaledDrawing)
{
    // 256 × 1.4 = 358.4, which is used here as 358.
    map->tileSize = 358; // zoom 12.4: tiles of level 12 drawn 1.4 times their size
    map->bounds = QRectF(10 * 358 + 17, 20 * 358 + 29, 900, 600);
    // The visible range is columns 10 to 12 and rows 20 to 21, six tiles, all inside this fill.
    for (qint64 x = 9; x <= 14; ++x)
        for (qint64 y = 19; y <= 23; ++y)
            map->cache->tileWithZoom(12, x, y)->setImageData(QByteArray("png"), patternedTileImage(x, y));
    update();
    ASSERT_GT(controller->shownLayerCount(), 4);

    for (const double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        // Contents follow the screen's scale, so at 2.0 each layer holds a 716-pixel image.
        platform::inheritContentsScale(*root, scale); // as the hosting view does for its screen
        for (const QZMapTileLayerRef& layer : controller->shownLayers())
            EXPECT_EQ(layer->contents().pixelSize(), QSize(int(358 * scale), int(358 * scale)));
        QImage plain((QSizeF(900, 600) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
        plain.setDevicePixelRatio(scale);
        plain.fill(Qt::white);
        {
            QPainter painter(&plain);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            for (const QZMapTileLayerRef& layer : controller->shownLayers()) {
                const QRectF frame = layer->frame();
                // The layer frame, with y up, is flipped to the image's y-down rows: 600 − y −
                // height.
                painter.drawImage(QRectF(frame.x(), 600 - frame.y() - frame.height(), frame.width(), frame.height()),
                                  layer->theTileImage().bitmap());
            }
        }
        const QImage layered = platform::LayerRenderer::renderToImage(*root, QSizeF(900, 600), scale, Qt::white);
        // Smoothing may differ by rounding, so each channel may be off by at most 2.
        EXPECT_LE(largestChannelDifference(layered, plain), 2);
    }
}

// A tile that leaves the view and comes back is not scaled again; new content or a new size is.
// Images no layer shows are kept only up to the budget.
TEST_F(MapTileLayerControllerTest, ScaledImagesAreKeptForTilesThatComeBack)
{
    map->tileSize = 300;
    map->bounds = QRectF(10 * 300 + 10, 20 * 300 + 10, 1000, 700);
    fill(*map->cache, 12, 8, 15, 18, 24);
    update();
    const QZMapTileRef tile = map->cache->tileForZoom(12, 10, 20);
    ASSERT_TRUE(controller->layerForTile(*tile));
    const qint64 scaledKey = controller->layerForTile(*tile)->contents().bitmap().cacheKey();
    const QRectF shown = map->bounds;
    // Three tiles to the right is 900 pixels, which moves column 10 out of the view. Coming back
    // must reuse the same scaled bitmap, which shows as the same cacheKey.
    map->bounds.translate(3 * 300, 0);
    update();
    ASSERT_FALSE(controller->layerForTile(*tile));
    map->bounds = shown;
    update();
    ASSERT_TRUE(controller->layerForTile(*tile));
    EXPECT_EQ(controller->layerForTile(*tile)->contents().bitmap().cacheKey(), scaledKey);

    // New content must be scaled again, and the new colour appears in the middle of the 300-pixel
    // image.
    tile->setImageData(QByteArray("png"), tileLayerTestImage(1, 1));
    const platform::Image changed = controller->layerForTile(*tile)->contents();
    EXPECT_NE(changed.bitmap().cacheKey(), scaledKey);
    EXPECT_EQ(changed.bitmap().pixelColor(150, 150), tileLayerTestColour(1, 1));

    // Three scaled tiles of 300 × 300 pixels, room for one that no layer shows.
    QZMapTileLayerImageCache cache(300 * 300 * 4);
    std::vector<platform::Image> shownImages;
    for (qint64 x = 0; x < 3; ++x) {
        const QZMapTileRef spare = map->cache->tileForZoom(12, 8 + x, 18);
        shownImages.push_back(cache.imageForTile(spare, spare->image(), QSize(300, 300), 1.0));
    }
    EXPECT_EQ(cache.count(), 3);
    // Releasing the images makes all three spare, with no layer showing them.
    shownImages.clear();
    const QZMapTileRef another = map->cache->tileForZoom(12, 8, 19);
    // Another image exceeds the budget for spares. The image just returned is kept along with the
    // most recent spare one, and the spares use exactly the budget.
    const platform::Image kept = cache.imageForTile(another, another->image(), QSize(300, 300), 1.0);
    EXPECT_EQ(cache.count(), 2); // the one shown and the most recent spare one
    EXPECT_EQ(cache.spareBytes(), 300 * 300 * 4);
}
