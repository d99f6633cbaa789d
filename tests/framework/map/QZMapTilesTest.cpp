/*
 * Tests QZMapTiles, which turns the map's pixel bounds into a range of tile addresses and asks the
 * map to load each one. A double reports fixed bounds, tile size, zoom and content rect, and
 * records every loadTileForZoom call for checking. The cases cover wrapping and dropping of
 * columns and rows, extents and the top-left offset, priority from the content rect, and update
 * doing nothing outside the zoom limits.
 */
#include "framework/map/QZMapTiles.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

// The map state as the tile range sees it, recording what it is asked to load.
struct TilesMapDouble : QZMapTilesMap {
    // By default the view is 512x512 at level 2 with 256-pixel tiles; the world at level 2 is 2^2
    // = 4 tiles wide.
    QRectF bounds{0, 0, 512, 512};
    double tileSize = 256;
    qint64 level = 2;
    double currentZoom = 2, minimum = 0, maximum = 19;
    QRectF content{0, 0, 512, 512};
    std::vector<std::tuple<qint64, qint64, qint64, bool>> loaded;

    QRectF pixelBounds() const override { return bounds; }
    double effectiveTileSize() const override { return tileSize; }
    qint64 effectiveZoom() const override { return level; }
    double zoom() const override { return currentZoom; }
    double minZoom() const override { return minimum; }
    double maxZoom() const override { return maximum; }
    QRectF contentLayoutRect() const override { return content; }
    void loadTileForZoom(qint64 z, qint64 x, qint64 y, bool priority) override { loaded.emplace_back(z, x, y, priority); }
};

} // namespace

TEST(QZMapTilesTest, ColumnsWrapAndRowsOutsideTheWorldAreDropped)
{
    TilesMapDouble map;
    QZMapTiles tiles(&map);
    // Column -1 wraps to 3 and column 4 wraps to 0; rows -1 and 4 lie outside 0..3 and are
    // dropped.
    for (const auto& [x, y] : {std::pair{-1, 0}, {4, 1}, {1, -1}, {1, 4}})
        tiles.addTile(x, y, false);
    using Load = std::tuple<qint64, qint64, qint64, bool>;
    EXPECT_EQ(map.loaded, (std::vector<Load>{{2, 3, 0, false}, {2, 0, 1, false}}));

    map.loaded.clear();
    tiles.setNoWrap(true);
    tiles.addTile(-1, 0, false);
    tiles.addTile(4, 0, false);
    EXPECT_TRUE(map.loaded.empty());
    // With continuous world, both column and row pass through unchanged, even row 7.
    tiles.setContinuousWorld(true);
    tiles.addTile(-1, 7, true);
    EXPECT_EQ(map.loaded, (std::vector<Load>{{2, -1, 7, true}}));
}

TEST(QZMapTilesTest, RangeOffsetsAndPriorityFollowTheVisibleAndContentRectangles)
{
    TilesMapDouble map;
    map.level = 4;
    // Visible columns run from floor(300/256) = 1 to floor(900/256) = 3 and rows from
    // floor(700/256) = 2 to floor(1000/256) = 3, giving 3 x 2 = 6 tiles.
    map.bounds = QRectF(300, 700, 600, 300); // not on a tile edge
    map.content = QRectF(0, 0, 300, 300);    // the left half of the view
    QZMapTiles tiles(&map);
    QZMapTileExtents visible, content;
    EXPECT_EQ(tiles.tileExtents(&visible, &content), 3 * 2);
    EXPECT_EQ(visible.left, 1);
    EXPECT_EQ(visible.top, 2);
    EXPECT_EQ(visible.right, 3);
    EXPECT_EQ(visible.bottom, 3);
    // The content rect is measured from the view's origin: x 300 to 600 spans columns
    // floor(300/256) = 1 to floor(600/256) = 2.
    EXPECT_EQ(content.left, 1);
    EXPECT_EQ(content.right, 2);
    // The offset is the first tile's origin minus the bounds' origin: column 1 starts at 256 and
    // row 2 at 512, giving (-44, -188).
    EXPECT_EQ(tiles.topLeftTileOffset(), QPoint(256 - 300, 512 - 700));

    tiles.update();
    ASSERT_EQ(map.loaded.size(), 6u);
    // Rows outer, columns inner; columns 1 and 2 lie under the content area.
    EXPECT_EQ(map.loaded[0], std::make_tuple(qint64(4), qint64(1), qint64(2), true));
    EXPECT_EQ(map.loaded[2], std::make_tuple(qint64(4), qint64(3), qint64(2), false));
    EXPECT_EQ(map.loaded[4], std::make_tuple(qint64(4), qint64(2), qint64(3), true));

    map.bounds = QRectF(512, 256, 512, 512);
    EXPECT_EQ(tiles.topLeftTileOffset(), QPoint(0, 0));
}

TEST(QZMapTilesTest, WholeContentAreaMakesEveryTilePriorityAndZoomLimitsStopUpdates)
{
    TilesMapDouble map;
    QZMapTiles tiles(&map);
    tiles.update();
    // Pixels 0 to 512 reach pixel 512, which is in tile 2, so three columns and three rows are
    // loaded, and all lie within the whole-view content rect.
    ASSERT_EQ(map.loaded.size(), 9u); // right and bottom edges touch the next tiles
    for (const auto& load : map.loaded)
        EXPECT_TRUE(std::get<3>(load));

    // 19.5 is above maxZoom 19 and -0.5 is below minZoom 0.
    for (double zoom : {19.5, -0.5}) {
        map.loaded.clear();
        map.currentZoom = zoom;
        tiles.update();
        EXPECT_TRUE(map.loaded.empty()) << zoom;
    }
}
