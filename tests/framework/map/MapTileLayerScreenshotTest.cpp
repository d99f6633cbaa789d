/*
 * Saves two screenshots of the map, each rendered at twice the scale once the tiles have arrived.
 * The first shows Central Europe at a fractional zoom. The second shows a frame halfway through an
 * animated fit to the Alps.
 */
#include "framework/map/QZMap.h"
#include "framework/map/QZMapTileCache.h"
#include "platform/core/Clock.h"
#include "platform/ui/TimedAnimation.h"

#include "MapHost.h"
#include "MapScreenshotFixture.h"
#include "support/Screenshots.h"

namespace {

using tarvik::test::MapHost;

class MapTileLayerScreenshotTest : public tarvik::test::MapScreenshotFixture {
protected:
    // Central Europe at zoom 5.5: tiles of level 6 drawn 192 points wide.
    static void showCentralEurope(MapHost& host)
    {
        host.map->setZoom(5.5);
        host.map->centerTo(QZMapCoordinate(49.0, 11.0));
    }
};

} // namespace

TEST_F(MapTileLayerScreenshotTest, CentralEuropeAtAFractionalZoom)
{
    MapHost host(preferences, QSizeF(1200, 800));
    showCentralEurope(host);
    ASSERT_TRUE(runUntil([&] { return tilesArrived(host); }, 60000));
    EXPECT_EQ(host.map->effectiveTileSize(), 192);
    EXPECT_TRUE(host.render(2.0).save(tarvik::test::screenshotPath(QStringLiteral("map-state"))));
}

TEST_F(MapTileLayerScreenshotTest, HalfwayThroughAnAnimatedFitToTheAlps)
{
    // A manual clock keeps the animation still until it is advanced, so the halfway frame cannot
    // drift while tiles load.
    platform::ScopedManualClock clock{platform::Date(1000.0)};
    MapHost host(preferences, QSizeF(1200, 800));
    showCentralEurope(host);
    const double startZoom = host.map->zoom();
    const Ref<QZMapExtents> alps = QZMapExtents::mapExtentsWithValues(43.6, 5.0, 48.4, 16.6);
    host.map->fitExtents(*alps, true);
    ASSERT_TRUE(host.map->isAnimating());
    // Half the default duration, applied by one frame, must leave the zoom strictly between the
    // start zoom and the fitted zoom.
    clock.advance(QZMap::kDefaultAnimationDuration / 2);
    platform::TimedAnimation::runFrame();
    const double halfwayZoom = host.map->zoom();
    EXPECT_GT(halfwayZoom, startZoom);
    EXPECT_LT(halfwayZoom, host.map->zoomForExtentsBordered(*alps, true));
    ASSERT_TRUE(runUntil([&] { return tilesArrived(host); }, 60000));
    EXPECT_EQ(host.map->zoom(), halfwayZoom); // time stands still while the tiles arrive
    EXPECT_TRUE(host.render(2.0).save(tarvik::test::screenshotPath(QStringLiteral("map-state-fit"))));
}
