#include "framework/map/QZMapTileCache.h"

#include "MapTileCacheFixture.h"
#include "support/Screenshots.h"

#include <QPainter>

namespace {

class QZMapTileCacheScreenshotTest : public tarvik::test::MapTileCacheFixture {};

constexpr int kBlock = 4;
constexpr int kShownSide = 128;

void drawBlock(QPainter& painter, QPoint origin, QZMapTileCache& cache, int z, int x0, int y0)
{
    for (int row = 0; row < kBlock; ++row)
        for (int column = 0; column < kBlock; ++column) {
            const QRect target(origin + QPoint(column * kShownSide, row * kShownSide), QSize(kShownSide, kShownSide));
            const QZMapTileRef tile = cache.tileForZoom(z, x0 + column, y0 + row);
            if (tile && tile->hasContent())
                painter.drawImage(target, tile->image().bitmap());
            else
                painter.fillRect(target, QColor(220, 220, 220));
            painter.setPen(QPen(QColor(255, 255, 255, 160), 1, Qt::DashLine));
            painter.drawRect(target.adjusted(0, 0, -1, -1));
        }
}

} // namespace

// Left: a block of zoom-12 tiles as the server delivered them. Right: the zoom-13 tiles over the
// block's middle-right quarter (on the coast) while their own tiles have not arrived, each showing the enlarged
// quarter of its parent.
TEST_F(QZMapTileCacheScreenshotTest, DeliveredTilesAndParentQuarterPlaceholders)
{
    server.setLandAndSea(true);
    const auto cache = makeCache();
    const int x0 = 2189, y0 = 1278; // the Øresund between Copenhagen and Malmö
    for (int row = 0; row < kBlock; ++row)
        for (int column = 0; column < kBlock; ++column)
            cache->loadTileForZoom(12, x0 + column, y0 + row, true);
    ASSERT_TRUE(runUntilIdle(cache));

    preferences->setTileLoadingDisabled(true); // the zoom-13 tiles have not arrived yet
    const int x13 = 2 * (x0 + 2), y13 = 2 * (y0 + 1);
    for (int row = 0; row < kBlock; ++row)
        for (int column = 0; column < kBlock; ++column) {
            cache->loadTileForZoom(13, x13 + column, y13 + row, true);
            const QZMapTileRef tile = cache->tileForZoom(13, x13 + column, y13 + row);
            ASSERT_EQ(tile->placeholderMode(), QZMapTile::kParentPlaceholder);
        }

    const int gap = 24, side = kBlock * kShownSide;
    QImage picture(2 * side + 3 * gap, side + 2 * gap, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(250, 250, 250));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    drawBlock(painter, QPoint(gap, gap), *cache, 12, x0, y0);
    drawBlock(painter, QPoint(2 * gap + side, gap), *cache, 13, x13, y13);
    painter.end();
    EXPECT_TRUE(picture.save(tarvik::test::screenshotPath(QStringLiteral("map-tile-cache"))));
}
