/*
 * Checks the map's view state: how a zoom becomes a scale and a tile level, how setters snap or
 * reject values, how the pixel origin is kept on the world, and which delegate messages bounds,
 * zoom and content-rect changes send. It also covers conversions between coordinates, view points
 * and map pixels, centring and fitting extents, tile caches that follow provider choices,
 * key-value setters, and the two Mercator projections. Maps come from the fixture, which turns
 * tile loading off and records every delegate message in order. makeMapAt clears the recorder
 * after set-up, so message counts begin at zero.
 */
#include "framework/map/QZMap.h"
#include "framework/map/QZMapZoom.h"

#include "MapStateFixture.h"

#include <cmath>
#include <limits>

using tarvik::test::MapStateFixture;

namespace {

// An empty subclass: the tests get their own suite name and keep the fixture's set-up and
// teardown.
class MapStateTest : public MapStateFixture {};

// These are the unusable inputs that setters must ignore, leaving the previous value in place.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Each axis is checked on its own, so a failure reports which axis is off.
void expectNear(QPointF actual, QPointF expected, double tolerance)
{
    EXPECT_NEAR(actual.x(), expected.x(), tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), tolerance);
}

// The four edges are passed through in the order given; every call below gives south, west, north,
// east.
Ref<QZMapExtents> extentsOf(double south, double west, double north, double east)
{
    return QZMapExtents::mapExtentsWithValues(south, west, north, east);
}

} // namespace

TEST_F(MapStateTest, ScaleIsLinearBetweenQuarterLevelsAndContinuousAcrossTheTileLevelSwitch)
{
    auto map = makeMap();
    struct Case {
        double zoom, scale;
    };
    // From level 3 to level 4 the scale rises from 2048 to 4096, and each quarter level adds 512,
    // a quarter of that gap. Values 1e-4 short of 3.5 and of 4 must give exactly the scale at 3.5
    // and at 4. As a result the scale does not jump where the tile level switches.
    for (const Case& c : {Case{3, 2048}, Case{3.25, 2560}, Case{3.4999, 3072}, Case{3.5, 3072}, Case{3.75, 3584},
                          Case{3.9999, 4096}, Case{4, 4096}}) {
        SCOPED_TRACE(c.zoom);
        EXPECT_EQ(map->scaleFromZoom(c.zoom), c.scale);
        // The world is square, so the map's pixel size is the scale on both sides.
        EXPECT_EQ(map->mapPixelSizeWithZoom(c.zoom), QSizeF(c.scale, c.scale));
    }
    // From the middle of a level on, the next level's tiles are drawn smaller.
    EXPECT_EQ(QZMapEffectiveZoomForZoom(3.4999), 3);
    // At 3.5 the level-4 tiles are used, drawn at 3072 / 4096 = 0.75 of their size. At 3.25 the
    // level-3 tiles are drawn at 2560 / 2048 = 1.25.
    EXPECT_EQ(QZMapEffectiveZoomForZoom(3.5), 4);
    EXPECT_DOUBLE_EQ(QZMapZoomScaleFactor(3.5), 0.75);
    EXPECT_DOUBLE_EQ(QZMapZoomScaleFactor(3.25), 1.25);
    map->setZoom(3.5);
    EXPECT_EQ(map->effectiveZoom(), 4);
    // 256 × 0.75 = 192.
    EXPECT_EQ(map->effectiveTileSize(), 192);
    // A NaN zoom falls back to tile level 0.
    EXPECT_EQ(QZMapEffectiveZoomForZoom(kNaN), 0);
}

TEST_F(MapStateTest, SetZoomSnapsToWholeLevelsAndNeverShowsLessThanTheView)
{
    // 6.995 and 7.008 lie close enough to 7 to snap to it. 6.98, 0.02 away, is kept as it is.
    EXPECT_EQ(QZMapSnapToInteger(6.995), 7.0);
    EXPECT_EQ(QZMapSnapToInteger(7.008), 7.0);
    EXPECT_EQ(QZMapSnapToInteger(6.98), 6.98);
    EXPECT_EQ(QZMapSnapToInteger(7.0), 7.0);

    auto map = makeMap(QRectF(0, 0, 1000, 600));
    map->setZoom(6.995);
    EXPECT_EQ(map->zoom(), 7.0);
    map->setZoom(6.98);
    EXPECT_EQ(map->zoom(), 6.98);
    // There is one "zoom" message for each actual change: one to 7.0 and one to 6.98.
    EXPECT_EQ(recorder.count(QStringLiteral("zoom")), 2);
    map->setZoom(6.98); // unchanged: no message
    EXPECT_EQ(recorder.count(QStringLiteral("zoom")), 2);

    // In a 1000 × 600 view the width binds. A zoom of 0.5 is raised to log2(1000 / 256) ≈ 1.966,
    // and 1.9 is not enough to fill the view.
    const double covering = std::log2(1000.0 / 256.0);
    map->setZoom(0.5);
    EXPECT_DOUBLE_EQ(map->zoom(), covering);
    EXPECT_TRUE(map->mapOfZoomLevelFillsPixelSize(map->zoom(), QSizeF(1000, 600)));
    EXPECT_FALSE(map->mapOfZoomLevelFillsPixelSize(1.9, QSizeF(1000, 600)));
    EXPECT_NEAR(covering, 1.966, 0.001);
    // Limits are the callers' business; the origin stays where it was.
    map->setPixelOrigin(QPointF(1, 2));
    map->setZoom(25);
    EXPECT_EQ(map->zoom(), 25.0);
    EXPECT_EQ(map->pixelOrigin(), QPointF(1, 2));
    // NaN and both infinities are rejected, so the zoom stays at 25.
    for (double bad : {kNaN, kInfinity, -kInfinity}) {
        map->setZoom(bad);
        EXPECT_EQ(map->zoom(), 25.0);
    }
    EXPECT_EQ(map->minZoom(), 0.0);
    EXPECT_EQ(map->maxZoom(), 19.0);
}

TEST_F(MapStateTest, OriginsStayOnTheWorldAndASmallWorldGivesANegativeOrigin)
{
    auto map = makeMap(QRectF(0, 0, 800, 600));
    map->setZoom(3); // 2048 pixels
    // The negative x is raised to 0 and the NaN y becomes 0.
    EXPECT_EQ(map->adjustPixelOriginToMapSize(QPointF(-5, kNaN)), QPointF(0, 0));
    // At zoom 3 the largest origin is 2048 − 800 = 1248 across and 2048 − 600 = 1448 down, so 1500
    // and 1700 are clamped to these values.
    EXPECT_EQ(map->adjustPixelOriginToMapSize(QPointF(1500, 1700)), QPointF(2048 - 800, 2048 - 600));
    EXPECT_EQ(map->adjustPixelOriginToMapSize(QPointF(100, 200)), QPointF(100, 200));

    // A world smaller than the view: the zoom of a map whose bounds were set before its zoom.
    auto small = std::make_shared<QZMap>(preferences, QRectF(0, 0, 1000, 600));
    // This map is made directly, not through makeMap, so it has no delegate and TearDown never
    // touches it.
    ASSERT_EQ(small->zoom(), 0.0); // the preferences do not autoresize
    // At zoom 0 the world is 256 pixels, which is narrower and lower than 1000 × 600. Whatever
    // origin is asked for, the result is 256 − 1000 = −744 and 256 − 600 = −344.
    EXPECT_EQ(small->adjustPixelOriginToMapSize(QPointF(10, 10)), QPointF(256 - 1000, 256 - 600));
}

TEST_F(MapStateTest, BoundsChangesSendTheirMessagesOnceInOrderAndIgnoreUnusableValues)
{
    auto map = makeMap(QRectF(0, 0, 400, 300));
    map->setZoom(5);
    recorder.messages.clear();
    // Only the origin moves, which gives "changed 1 0". The identical second call sends nothing.
    map->setPixelBounds(QRectF(100, 200, 400, 300));
    map->setPixelBounds(QRectF(100, 200, 400, 300));
    EXPECT_EQ(recorder.messages, (QStringList{"willUpdate", "changed 1 0", "didUpdate"}));

    recorder.messages.clear();
    // Only the width changes, which gives "changed 0 1". The next four calls are all rejected
    // without a message: zero width, negative height and NaN width, then an unusable origin with
    // the size the map already has.
    map->setPixelBounds(QRectF(100, 200, 500, 300));
    map->setPixelBounds(QRectF(100, 200, 0, 300));
    map->setPixelBounds(QRectF(100, 200, 500, -1));
    map->setPixelBounds(QRectF(100, 200, kNaN, 300));
    map->setPixelBounds(QRectF(kNaN, kInfinity, 500, 300));
    EXPECT_EQ(recorder.messages, (QStringList{"willUpdate", "changed 0 1", "didUpdate"}));
    EXPECT_EQ(map->pixelBounds(), QRectF(100, 200, 500, 300));

    // A usable size with an unusable origin keeps the origin.
    recorder.messages.clear();
    // The NaN origin is dropped as a whole: y keeps 200 even though the given y of 0 is finite.
    // The new width of 600 still applies.
    map->setPixelBounds(QRectF(kNaN, 0, 600, 300));
    EXPECT_EQ(map->pixelBounds(), QRectF(100, 200, 600, 300));
    EXPECT_EQ(recorder.messages, (QStringList{"willUpdate", "changed 0 1", "didUpdate"}));
}

TEST_F(MapStateTest, FillingTheFrameRaisesTheZoomAndKeepsTheViewOnTheWorld)
{
    auto map = makeMap(QRectF(0, 0, 200, 200));
    map->setPixelOrigin(QPointF(50, 50));
    // The true argument lets the size raise the zoom until the world fills 1000 pixels of width.
    // The x origin of 50 is then pulled down to scale − 1000, the largest value that keeps the
    // view on the world. The y of 50 still fits.
    map->setPixelSize(QSizeF(1000, 600), true);
    EXPECT_DOUBLE_EQ(map->zoom(), std::log2(1000.0 / 256.0));
    const double scale = map->currentScale();
    EXPECT_EQ(map->pixelBounds(), QRectF(scale - 1000, 50, 1000, 600));

    // With false the zoom stays the same, and the shrunken view keeps the origin it had.
    map->setPixelSize(QSizeF(300, 200), false);
    EXPECT_EQ(map->pixelBounds(), QRectF(scale - 1000, 50, 300, 200));
    EXPECT_DOUBLE_EQ(map->zoom(), std::log2(1000.0 / 256.0));
}

TEST_F(MapStateTest, ContentLayoutRectWithoutAreaReportsThePixelSize)
{
    auto map = makeMap(QRectF(0, 0, 800, 600));
    // A rect without area reports the full pixel size at the rect's own origin. Setting it still
    // counts as a change.
    map->setContentLayoutRect(QRectF(20, 30, 500, 0));
    EXPECT_EQ(map->contentLayoutRect(), QRectF(20, 30, 800, 600));
    // The repeated rect sends no second message and the NaN rect is ignored. That leaves two
    // messages: the zero-area rect and this one.
    map->setContentLayoutRect(QRectF(20, 30, 500, 400));
    map->setContentLayoutRect(QRectF(20, 30, 500, 400));
    map->setContentLayoutRect(QRectF(kNaN, 30, 500, 400));
    EXPECT_EQ(map->contentLayoutRect(), QRectF(20, 30, 500, 400));
    EXPECT_EQ(recorder.count(QStringLiteral("contentRect")), 2);
}

TEST_F(MapStateTest, CoordinatesViewPointsAndMapPixelsConvertBothWays)
{
    auto map = makeMapAt(12.4, 50, 8);
    const QZMapCoordinate frankfurt(50.11, 8.68);
    const QPointF view = map->devicePointForCoordinate(frankfurt);
    const Ref<QZMapCoordinate> back = map->coordinateAtPoint(view);
    EXPECT_NEAR(back->latitude(), 50.11, 1e-9);
    EXPECT_NEAR(back->longitude(), 8.68, 1e-9);
    // View y grows upward: north of the centre lies above it.
    EXPECT_GT(view.y(), 300);
    EXPECT_GT(view.x(), 400);

    const QPointF pixels = map->latLngToPoint(frankfurt, map->currentScale());
    // Map pixels grow downward from the world's top, while view points grow upward from the
    // bottom. That is why y is 600 minus the offset from the origin.
    expectNear(view, QPointF(pixels.x() - map->pixelOrigin().x(), 600 - (pixels.y() - map->pixelOrigin().y())), 1e-9);
    expectNear(map->project(frankfurt, map->zoom()), pixels, 1e-9);
    const Ref<QZMapCoordinate> unprojected = map->pointToLatLng(pixels, map->currentScale(), false);
    EXPECT_NEAR(unprojected->longitude(), 8.68, 1e-9);

    // Beyond the square world's limit every latitude lands on its edge, at a finite point.
    EXPECT_NEAR(map->project(QZMapCoordinate(89.5, 0), 2).y(), 0.0, 1e-6);
    EXPECT_NEAR(map->project(QZMapCoordinate(-90, 0), 2).y(), 1024.0, 1e-9);

    // The area spans x 300 to 800 and y 0 to 600. (10, 700) is clamped to (300, 600) and (900, −5)
    // to (800, 0).
    map->setContentLayoutRect(QRectF(300, 0, 500, 600));
    EXPECT_EQ(map->limitDevicePointToContentLayoutRect(QPointF(10, 700)), QPointF(300, 600));
    EXPECT_EQ(map->limitDevicePointToContentLayoutRect(QPointF(900, -5)), QPointF(800, 0));
}

TEST_F(MapStateTest, DevicePointsOfTrackCoordinatesComeFromTheirCachedPositionAndFollowEveryChange)
{
    auto map = makeMapAt(12.4, 50, 8);
    QZMapCoordinate point(50.01, 8.02);
    const double scale = map->currentScale();
    const QPointF expected = map->devicePointForCoordinate(point);
    // The fast call stores the point it computes on the coordinate as its mapPoint, and later
    // calls reuse it.
    const QPointF fast = map->fastMapPointToDevicePointForCoordinate(point, scale);
    expectNear(fast, expected, 1e-6);
    EXPECT_EQ(point.mapPoint(), fast);
    expectNear(map->setMapPointToDevicePointForCoordinate(point, scale), expected, 1e-6);

    // A bounds change moves the point with the view.
    map->offsetByPixel(-30, 40);
    expectNear(map->fastMapPointToDevicePointForCoordinate(point, scale), expected + QPointF(30, 40), 1e-6);

    // Every way of moving the coordinate forgets its cached position.
    point.setLatitude(50.02);
    expectNear(map->fastMapPointToDevicePointForCoordinate(point, scale), map->devicePointForCoordinate(point), 1e-6);
    point.setLongitude(7.99);
    expectNear(map->fastMapPointToDevicePointForCoordinate(point, scale), map->devicePointForCoordinate(point), 1e-6);
    // This moves the latitude from 50.02 back to 50.01, and the cache must again be dropped.
    point.offsetByLatitude(-0.01, 0.03, 0);
    expectNear(map->setMapPointToDevicePointForCoordinate(point, scale), map->devicePointForCoordinate(point), 1e-6);
    EXPECT_NEAR(point.latitude(), 50.01, 1e-12);
}

TEST_F(MapStateTest, CentringPutsTheCoordinateInTheMiddleOfTheViewOrOfTheContentArea)
{
    auto map = makeMapAt(10, 47, 11);
    const QZMapCoordinate target(46.5, 10.2);
    map->centerTo(target);
    // (400, 300) is the middle of the 800 × 600 view.
    expectNear(map->devicePointForCoordinate(target), QPointF(400, 300), 0.5);
    const Ref<QZMapCoordinate> center = map->center(false, false);
    EXPECT_NEAR(center->latitude(), 46.5, 0.01);
    EXPECT_TRUE(map->extents()->containsCoordinate(target));

    // The content area is the right half with a bar of 100 points at the bottom.
    map->setContentLayoutRect(QRectF(400, 100, 400, 500));
    map->centerContentLayoutRectTo(target);
    // The middle of the rect (400, 100, 400, 500) is 400 + 200 = 600 across and 100 + 250 = 350
    // up.
    expectNear(map->devicePointForCoordinate(target), QPointF(600, 350), 0.5);
    const Ref<QZMapCoordinate> inArea = map->center(false, true);
    EXPECT_NEAR(inArea->latitude(), 46.5, 0.01);
    EXPECT_NEAR(inArea->longitude(), 10.2, 0.01);
    const Ref<QZMapExtents> area = map->contentLayoutRectExtents();
    EXPECT_TRUE(area->containsCoordinate(target));
    // View point (200, 300) lies left of the content area, so its coordinate falls outside the
    // area's extents.
    EXPECT_FALSE(area->containsCoordinate(*map->coordinateAtPoint(QPointF(200, 300))));

    map->topLeftTo(target);
    EXPECT_EQ(map->pixelOrigin(), map->pixelOriginForTopLeft(target));
    EXPECT_NEAR(map->topLeft(false)->longitude(), 10.2, 0.01);
}

TEST_F(MapStateTest, FitsFindTheLevelThatCoversOrFitsTheContentArea)
{
    auto map = makeMapAt(5, 47, 11);
    map->setContentLayoutRect(QRectF(0, 0, 400, 200));
    const Ref<QZMapExtents> alps = extentsOf(45.5, 6, 47.8, 14);

    // 8 degrees of longitude are 364 pixels at level 6 and 728 at level 7.
    EXPECT_EQ(map->zoomForExtentsInside(*alps, false), 6);
    // The width is 400. Level 6 (364 pixels) is the highest level that fits inside it, and level 7
    // (728) is the lowest that covers it.
    EXPECT_EQ(map->zoomForExtentsInside(*alps, true), 7);
    // Nothing covers the area, not even the level above the highest.
    const Ref<QZMapExtents> speck = extentsOf(47, 11, 47.0000001, 11.0000001);
    // A span of 1e-7 degrees never reaches 400 pixels, so covering fails with −1. Fitting inside
    // gives maxZoom, 19.
    EXPECT_EQ(map->zoomForExtentsInside(*speck, true), -1);
    EXPECT_EQ(map->zoomForExtentsInside(*speck, false), 19);

    // The bordered fit fills the area less its border on the binding side (here the width).
    map->setContentLayoutRect(QRectF(0, 0, 800, 600));
    const double bordered = map->zoomForExtentsBordered(*alps, true);
    const double span = map->project(*alps->northEast(), bordered).x() - map->project(*alps->southWest(), bordered).x();
    // The scale runs linearly between quarter levels, at most 6 % above the exponential fit.
    EXPECT_GE(span, 700 - 1e-6);
    EXPECT_LE(span, 700 * 1.065);

    // A side of 150 or less keeps its border.
    map->setContentLayoutRect(QRectF(0, 0, 140, 400));
    const double narrowBordered = map->zoomForExtentsBordered(*alps, true);
    map->setContentLayoutRect(QRectF(0, 0, 140, 300));
    // The 140-wide side binds in both layouts, so the result is expected to be the same for
    // heights 400 and 300 and for either flag.
    EXPECT_DOUBLE_EQ(narrowBordered, map->zoomForExtentsBordered(*alps, false));

    Ref<QZMapExtents> broken = extentsOf(45, 6, 47, 14);
    broken->northEast()->setLongitude(kNaN);
    // A NaN edge makes the bordered fit NaN and the inside fit −1, and empty extents give NaN as
    // well.
    EXPECT_TRUE(std::isnan(map->zoomForExtentsBordered(*broken, true)));
    EXPECT_EQ(map->zoomForExtentsInside(*broken, true), -1);
    EXPECT_TRUE(std::isnan(map->zoomForExtentsBordered(QZMapExtents(), true)));
}

TEST_F(MapStateTest, TilesComeFromTheBaseCacheAloneUntilAnOverlayProviderIsChosen)
{
    auto map = makeMapAt(12, 50, 8);
    ASSERT_TRUE(map->cache());
    EXPECT_FALSE(map->overlayCache());
    // Loading is off, but start still enters the visible tiles in the cache's index. At zoom 12 an
    // 800 × 600 view spans columns 2137 to 2140 and rows 1387 to 1390, four of each.
    map->start();
    const qsizetype baseTiles = map->cache()->tileList().size();
    EXPECT_EQ(baseTiles, 4 * 4);
    EXPECT_TRUE(map->cache()->tileForZoom(12, 2137, 1387));
    EXPECT_TRUE(map->cache()->tileForZoom(12, 2140, 1390));

    int cacheChanges = 0, overlayChanges = 0;
    const platform::KeyValueObservation cacheObservation =
        map->observe(QStringLiteral("cache"), 0, [&](const platform::KeyValueChange&) { ++cacheChanges; });
    const platform::KeyValueObservation overlayObservation =
        map->observe(QStringLiteral("overlayCache"), 0, [&](const platform::KeyValueChange&) { ++overlayChanges; });
    const std::shared_ptr<QZMapTileCache> base = map->cache();
    // Choosing overlay provider 0 creates an overlay cache that holds the same visible tiles and
    // leaves the base cache as it was.
    preferences->setCurrentMapOverlayProviderByIndex(0);
    ASSERT_TRUE(map->overlayCache());
    EXPECT_EQ(map->cache(), base);
    EXPECT_EQ(map->overlayCache()->tileList().size(), baseTiles);
    EXPECT_EQ(map->valueForKey(QStringLiteral("overlayCache")).value<std::shared_ptr<QZMapTileCache>>(),
              map->overlayCache());

    // Index −1 removes the overlay, which is the second overlay change.
    preferences->setCurrentMapOverlayProviderByIndex(-1);
    EXPECT_FALSE(map->overlayCache());
    // A new base provider replaces the base cache once, and the new cache holds the same tile
    // range.
    preferences->setCurrentMapProviderByIndex(1);
    EXPECT_NE(map->cache(), base);
    EXPECT_EQ(map->cache()->mapProvider(), preferences->mapProviders().at(1));
    EXPECT_EQ(map->cache()->tileList().size(), baseTiles);
    EXPECT_EQ(cacheChanges, 1);
    EXPECT_EQ(overlayChanges, 2);
    // The same scale and place after the provider change.
    EXPECT_EQ(map->zoom(), 12.0);
}

TEST_F(MapStateTest, AViewWithoutAreaAsksForNoTilesAndAMapWithoutProviderForNothingAtAll)
{
    // A view of 0 × 0 asks for no tiles, whether the map starts or the origin moves.
    auto map = makeMap(QRectF(0, 0, 0, 0));
    map->setZoom(4);
    map->start();
    map->setPixelOrigin(QPointF(300, 300));
    EXPECT_TRUE(map->cache()->tileList().isEmpty());

    // With no provider, a new map has no cache. start, loadTileForZoom and setZoom must then be
    // called without failing.
    preferences->setMapProvider(nullptr);
    auto bare = makeMap(QRectF(0, 0, 300, 200));
    EXPECT_FALSE(bare->cache());
    bare->start();
    bare->loadTileForZoom(3, 1, 1, true);
    bare->setZoom(3);
    EXPECT_EQ(bare->effectiveTileSize(), 256);
}

TEST_F(MapStateTest, AnimatedKeysReachTheirSetters)
{
    auto map = makeMapAt(8, 50, 8);
    const QPointF origin = map->pixelOrigin();
    // The "pixelOrigin" key goes through setPixelOrigin. The origin is expected back unchanged
    // because the shifted point stays on the world.
    map->setValueForKey(QVariant(origin + QPointF(12, -7)), QStringLiteral("pixelOrigin"));
    EXPECT_EQ(map->pixelOrigin(), origin + QPointF(12, -7));
    EXPECT_EQ(map->valueForKey(QStringLiteral("pixelOrigin")).toPointF(), origin + QPointF(12, -7));
    map->setValueForKey(QVariant(0.25), QStringLiteral("autozoomDelta"));
    EXPECT_EQ(map->autozoomDelta(), 0.25);

    // A zoom step keeps the coordinate under the pinned view point where it was.
    map->zoomTo(8, QPointF(100, 500), false); // the same zoom: nothing, the pin not taken
    const Ref<QZMapCoordinate> pinned = map->coordinateAtPoint(QPointF(100, 500));
    // The coordinate under (100, 500) must stay within 0.75 pixel of that point.
    map->zoomTo(9.3, QPointF(100, 500), false);
    EXPECT_EQ(map->zoom(), 9.3);
    expectNear(map->devicePointForCoordinate(*pinned), QPointF(100, 500), 0.75);
    // The "zoomToNewValue" key zooms around the pin from the last zoomTo, which is why (100, 500)
    // still holds the coordinate.
    map->setValueForKey(QVariant(9.8), QStringLiteral("zoomToNewValue"));
    EXPECT_EQ(map->zoom(), 9.8);
    expectNear(map->devicePointForCoordinate(*pinned), QPointF(100, 500), 0.75);
}

TEST(MapProjectionTest, BothMercatorProjectionsReturnTheCoordinatesTheyWereGiven)
{
    const QZMapProjectionSphericalMercator spherical;
    const QZMapProjectionMercator ellipsoidal;
    for (double latitude : {-80.0, -33.9, 0.0, 12.5, 47.3, 84.9}) {
        SCOPED_TRACE(latitude);
        const QZMapCoordinate coordinate(latitude, 151.2);
        const Ref<QZMapCoordinate> fromSphere = spherical.unproject(spherical.project(coordinate), false);
        EXPECT_NEAR(fromSphere->latitude(), latitude, 1e-9);
        const Ref<QZMapCoordinate> fromEllipsoid = ellipsoidal.unproject(ellipsoidal.project(coordinate), false);
        // The ellipsoidal inverse is approximated step by step, so the latitude is checked only to
        // 1e-5.
        EXPECT_NEAR(fromEllipsoid->latitude(), latitude, 1e-5); // steps stop at 1e-7 radians
        EXPECT_NEAR(fromEllipsoid->longitude(), 151.2, 1e-9);
    }
    // The ellipsoid puts a latitude nearer the equator than the sphere of the major axis does.
    const QZMapCoordinate north(60, 0);
    // At 60° the ellipsoid's y is smaller than the sphere's y scaled to the major axis.
    EXPECT_LT(ellipsoidal.project(north).y(), spherical.project(north).y() * QZMapProjectionMercator::r_major());

    const QZMapTransformation transformation = QZMapTransformation::sphericalMercatorTransformation();
    // This is 1 / (2π), which turns radians of longitude into fractions of the world.
    EXPECT_DOUBLE_EQ(transformation.a(), 0.15915494309189535);
    // At scale 512 the point (0, 0) lands in the middle of the world.
    EXPECT_EQ(transformation.transform(QPointF(0, 0), 512), QPointF(256, 256));
    const QPointF back = transformation.untransform(transformation.transform(QPointF(1.2, -0.7), 4096), 4096);
    EXPECT_NEAR(back.x(), 1.2, 1e-12);
    EXPECT_NEAR(back.y(), -0.7, 1e-12);
    const QZMapTransformation metres = QZMapTransformation::mercatorTransformation();
    // Longitude 180 lands on the world's right edge, x = 256 at scale 256.
    EXPECT_NEAR(metres.transform(ellipsoidal.project(QZMapCoordinate(0, 180)), 256).x(), 256, 1e-9);
    // The base projection gives (0, 0) for every coordinate and a null result when unprojecting.
    EXPECT_EQ(QZMapProjection().project(north), QPointF(0, 0));
    EXPECT_FALSE(QZMapProjection().unproject(QPointF(1, 1), false));
}
