/*
 * Tests how the map's base and overlay tile layers follow their tile caches, against the fixture's
 * loopback tile server. Each test builds a MapHost, sets zoom and centre, and pumps events with
 * runUntil until every cached tile has image data. It then checks the shown layers, the requests
 * the server saw, the files written to disk and the colours of a render. Colours are checked by
 * probing each shown layer against the same deterministic tile the server draws, after flipping
 * the layer frame into image coordinates.
 */
#include "framework/map/QZMap.h"
#include "framework/map/QZMapTileCache.h"

#include "MapHost.h"
#include "MapTileCacheFixture.h"

#include <QFile>
#include <QSet>

namespace {

using tarvik::test::MapHost;

class MapTileLayerHostTest : public tarvik::test::MapTileCacheFixture {
protected:
    void SetUp() override
    {
        MapTileCacheFixture::SetUp();
        preferences->setLogRequestURLFormat(QString()); // no usage report taking a turn
        preferences->setMapProvider(preferences->mapProviders().at(5));
    }

    // True only when no cached tile is still loading and each one has image data; an empty tile
    // list also yields true.
    static bool allTilesLoaded(const QZMapTileCache& cache)
    {
        for (const QZMapTileRef& tile : cache.tileList())
            if (tile->loading() || !tile->hasImageData())
                return false;
        return true;
    }
    // Turns each PNG request path into "z/x/y": mid(3) drops the one-letter subdomain prefix and
    // chopped(4) drops the extension, so "/b/12/2137/1387.png" becomes "12/2137/1387"; other
    // routes are skipped.
    QStringList requestedTiles()
    {
        QStringList tiles;
        for (const auto& request : server.http().requests())
            if (request.path().endsWith(".png"))
                tiles.append(QString::fromLatin1(request.path().mid(3).chopped(4))); // "/a/z/x/y.png"
        return tiles;
    }
    // Where the disk cache keeps a tile under the fixture's cache root, used to prove that loaded
    // tiles were written out.
    QString tileFile(qint64 z, qint64 x, qint64 y) const
    {
        return QStringLiteral("%1/QZMap/OpenStreetMap/%2/%3/%4.png").arg(cacheRoot()).arg(z).arg(x).arg(y);
    }
};

// Where a shown tile layer lies in a rendered image (y down), in points.
QRectF tileRectInImage(const platform::Layer& layer, double viewHeight)
{
    const QRectF frame = layer.frame();
    // The layer frame counts y upward from the bottom, so the image top is the view height minus
    // the frame's upper edge: a 256-high frame at y 100 in a 600-high view starts at image y 244.
    return QRectF(frame.x(), viewHeight - frame.y() - frame.height(), frame.width(), frame.height());
}

bool closeColour(const QColor& a, const QColor& b)
{
    // Allows 2 per channel for rendering rounding; alpha is not compared.
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 && std::abs(a.blue() - b.blue()) <= 2;
}

// Probes every shown base tile a quarter of its side in from its top-left corner, where the drawn
// tile shows its plain colour.
void expectTileColoursAtTheirPlaces(const MapHost& host, const QImage& image, double scale)
{
    int probed = 0;
    for (const QZMapTileLayerRef& layer : host.baseTiles->shownLayers()) {
        const QZMapTile& tile = *layer->tile();
        const QRectF place = tileRectInImage(*layer, host.size().height());
        const QPointF probe = place.topLeft() + QPointF(place.width() / 4, place.height() / 4);
        // Tiles only partly on screen can put the probe outside the view; those are skipped
        // instead of being read outside the image.
        if (!QRectF(QPointF(), host.size()).contains(probe))
            continue;
        // Pixel (64, 64) of a 256-side tile is the same quarter point, clear of the border and the
        // centred label.
        const QColor expected = tarvik::test::drawnTile(int(tile.z()), int(tile.x()), int(tile.y()), 256).pixelColor(64, 64);
        // The probe is in points; scale turns it into pixels of a render made at that scale.
        const QColor found = image.pixelColor((probe * scale).toPoint());
        EXPECT_TRUE(closeColour(found, expected))
            << tile.description().toStdString() << " found " << found.name().toStdString() << " expected "
            << expected.name().toStdString();
        ++probed;
    }
    // Keeps the check from passing when no probe landed on screen.
    EXPECT_GT(probed, 0);
}

} // namespace

TEST_F(MapTileLayerHostTest, AFreshMapRequestsItsTilesPriorityFirstAndASecondMapReadsThemFromDisk)
{
    MapHost host(preferences, QSizeF(800, 600));
    host.map->setZoom(12);
    host.map->setContentLayoutRect(QRectF(0, 0, 400, 600)); // a panel covers the right half
    host.map->centerTo(QZMapCoordinate(50, 8));
    const std::shared_ptr<QZMapTileCache> cache = host.map->cache();

    // The waiting list holds the tiles under the content area ahead of the others.
    QStringList waiting;
    // loadingQueue lists the tiles still waiting, in queue order, as "x/y".
    for (const QZMapTileRef& tile : cache->loadingQueue())
        waiting.append(QStringLiteral("%1/%2").arg(tile->x()).arg(tile->y()));
    ASSERT_EQ(waiting.size(), 15); // the first tile left at once
    // Column 2140 is the right-most of the four columns and lies under the panel, so its tiles
    // must be exactly the last four of the fifteen.
    for (int i = 0; i < waiting.size(); ++i)
        EXPECT_EQ(waiting[i].startsWith(QStringLiteral("2140/")), i >= 11) << waiting.join(' ').toStdString();
    // Every requested tile has its layer already, empty until the tile arrives.
    EXPECT_EQ(host.baseTiles->shownLayerCount(), 16);
    EXPECT_EQ(host.overlayTiles->shownLayerCount(), 0);
    ASSERT_TRUE(runUntil([&] { return allTilesLoaded(*cache); }));

    QSet<QString> expected;
    // This view covers a 4 × 4 block, x 2137–2140 by y 1387–1390, and each of those tiles must now
    // be on disk.
    for (int x = 2137; x <= 2140; ++x)
        for (int y = 1387; y <= 1390; ++y) {
            expected.insert(QStringLiteral("12/%1/%2").arg(x).arg(y));
            EXPECT_TRUE(QFile::exists(tileFile(12, x, y))) << x << "/" << y;
        }
    const QStringList requested = requestedTiles();
    EXPECT_EQ(requested.size(), 16);
    EXPECT_EQ(QSet<QString>(requested.cbegin(), requested.cend()), expected);
    EXPECT_FALSE(requested.first().startsWith(QStringLiteral("12/2140/")));
    for (const QZMapTileLayerRef& layer : host.baseTiles->shownLayers())
        EXPECT_FALSE(layer->contents().isNull()) << layer->tile()->description().toStdString();
    expectTileColoursAtTheirPlaces(host, host.render(), 1.0);

    // A second map without the panel and with the same preferences takes every tile from disk: the
    // server's count stays at 16 and its render matches the first.
    MapHost second(preferences, QSizeF(800, 600));
    second.map->setZoom(12);
    second.map->centerTo(QZMapCoordinate(50, 8));
    ASSERT_TRUE(runUntil([&] { return allTilesLoaded(*second.map->cache()); }));
    EXPECT_EQ(second.map->cache()->tileList().size(), 16);
    EXPECT_EQ(server.tileRequests(), 16);
    EXPECT_EQ(second.render(), host.render());
}

TEST_F(MapTileLayerHostTest, HalfwayThroughALevelTheNextLevelsTilesAreDrawnSmaller)
{
    MapHost host(preferences, QSizeF(800, 600));
    host.map->setZoom(12.5);
    host.map->centerTo(QZMapCoordinate(50, 8));
    ASSERT_TRUE(runUntil([&] { return allTilesLoaded(*host.map->cache()); }));
    // At zoom 12.5 the map draws level-13 tiles, each 192 points wide.
    EXPECT_EQ(host.map->effectiveZoom(), 13);
    ASSERT_GT(host.baseTiles->shownLayerCount(), 0);
    for (const QZMapTileLayerRef& layer : host.baseTiles->shownLayers()) {
        EXPECT_EQ(layer->tile()->z(), 13);
        EXPECT_EQ(layer->bounds(), QRectF(0, 0, 192, 192));
    }
    // 800 × 600 points of 192-point tiles: 5 or 6 columns and 4 or 5 rows.
    EXPECT_GE(host.baseTiles->shownLayerCount(), 5 * 4);
    EXPECT_LE(host.baseTiles->shownLayerCount(), 6 * 5);
    expectTileColoursAtTheirPlaces(host, host.render(2.0), 2.0);
}

TEST_F(MapTileLayerHostTest, APanMovesTheLayersWithTheMapAndAViewWithoutAreaShowsNothing)
{
    MapHost host(preferences, QSizeF(800, 600));
    host.map->setZoom(12);
    host.map->centerTo(QZMapCoordinate(50, 8));
    ASSERT_TRUE(runUntil([&] { return allTilesLoaded(*host.map->cache()); }));
    // Pans by moving the pixel origin; the second wait lets the newly uncovered tiles arrive.
    host.map->setPixelOrigin(host.map->pixelOrigin() + QPointF(300, -130));
    ASSERT_TRUE(runUntil([&] { return allTilesLoaded(*host.map->cache()); }));
    // Moved layers carry no animations, so a render made right away shows them at their new
    // places.
    for (const QZMapTileLayerRef& layer : host.baseTiles->shownLayers())
        EXPECT_TRUE(layer->animationKeys().isEmpty());
    expectTileColoursAtTheirPlaces(host, host.render(), 1.0);

    // With tile loading off and a zero-size view, start() must neither create layers nor put tiles
    // into the cache.
    preferences->setTileLoadingDisabled(true);
    MapHost empty(preferences, QSizeF(0, 0));
    empty.start();
    EXPECT_EQ(empty.baseTiles->shownLayerCount(), 0);
    EXPECT_TRUE(empty.map->cache()->tileList().isEmpty());
}

TEST_F(MapTileLayerHostTest, ProviderChangesReachTheTileLayersOfTheirCache)
{
    MapHost host(preferences, QSizeF(800, 600));
    host.map->setZoom(12);
    host.map->centerTo(QZMapCoordinate(50, 8));
    ASSERT_TRUE(runUntil([&] { return allTilesLoaded(*host.map->cache()); }));
    const std::vector<QZMapTileLayerRef> baseLayers = host.baseTiles->shownLayers();

    // Choosing an overlay provider creates the overlay cache at once, and layers for the same 16
    // places appear before any overlay image arrives.
    preferences->setMapOverlayProvider(preferences->mapOverlayProviders().at(0));
    ASSERT_TRUE(host.map->overlayCache());
    EXPECT_EQ(host.overlayTiles->shownLayerCount(), 16);
    for (const QZMapTileLayerRef& layer : host.overlayTiles->shownLayers()) {
        EXPECT_EQ(layer->zPosition(), QZMapTileLayerController::kOverlayTileZPosition);
        // Each overlay layer holds the overlay cache's own tile object for its place.
        EXPECT_EQ(layer->tile(), host.map->overlayCache()->tileForZoom(12, layer->tile()->x(), layer->tile()->y()));
    }
    EXPECT_EQ(host.baseTiles->shownLayers(), baseLayers); // the base cache stayed
    ASSERT_TRUE(runUntil([&] { return allTilesLoaded(*host.map->overlayCache()); }));

    // Clearing the provider hides all 16 overlay layers but keeps them in the pool.
    preferences->setMapOverlayProvider(nullptr);
    EXPECT_EQ(host.overlayTiles->shownLayerCount(), 0);
    EXPECT_EQ(host.overlayTiles->tileLayerPool().size(), 16u);
    for (const QZMapTileLayerRef& layer : host.overlayTiles->tileLayerPool())
        EXPECT_TRUE(layer->isHidden());
}
