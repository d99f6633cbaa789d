// A map view in a window over the loopback tile server, from the first tiles to a drag: what
// loads, what the picture shows, how far a drag moves the map and how the server was asked.
#include "framework/map/QZMap.h"
#include "framework/map/QZMapController.h"
#include "framework/map/QZMapRulerOverlay.h"
#include "framework/map/QZMapTileLayerController.h"
#include "framework/map/QZMapTrackController.h"
#include "framework/map/QZMapView.h"
#include "platform/core/Clock.h"
#include "platform/core/MainQueue.h"
#include "platform/graphics/LayerRenderer.h"
#include "platform/ui/EventSimulator.h"
#include "platform/ui/Window.h"

#include "MapTileCacheFixture.h"

#include <cmath>

using namespace platform;

namespace {

const QColor kEndToEndTrackColour(230, 20, 150);

// A 5,000-point zigzag north-east of the centre, within the view at zoom 12.
QZMapTrackRef zigzagTrack()
{
    auto track = std::make_shared<QZMapExtents::Track>();
    // The divisor 4999 makes t run from 0 to exactly 1. Latitude rises by 0.03 and longitude by
    // 0.05, plus a sine wiggle of amplitude 0.004 over 40 radians.
    for (int i = 0; i < 5000; ++i) {
        const double t = i / 4999.0;
        track->push_back(QZMapCoordinate::mapCoordinateWithLatitude(50.005 + 0.03 * t,
                                                                    8.01 + 0.05 * t + 0.004 * std::sin(t * 40.0)));
    }
    return track;
}

// Compares red, green and blue separately with an inclusive tolerance and ignores alpha.
bool nearColour(const QColor& a, const QColor& b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

class MapViewEndToEndTest : public tarvik::test::MapTileCacheFixture {
protected:
    // The view is made, pointed at the loopback server, and only then added to the window and
    // shown, so its first tile requests go to the test server.
    void SetUp() override
    {
        MapTileCacheFixture::SetUp();
        view = new QZMapView(QRectF(0, 0, 800, 600));
        QZMapPreferences& own = *view->preferences();
        connectToServer(own, server.baseURL());
        own.setLogRequestURLFormat(QString());
        own.setMapProvider(own.mapProviders().at(5));
        window.contentView()->addSubview(view);
        window.makeKeyAndOrderFront();
    }
    void TearDown() override
    {
        // The view is deleted before the main queue is drained, so work queued during its
        // destruction runs before the fixture tears down the server and cache.
        delete view;
        MainQueue::drain();
        MapTileCacheFixture::TearDown();
    }
    QZMapController& controller() const { return *view->controller(); }
    // True only when at least one layer is shown and every shown layer's tile has image data. An
    // empty layer list gives false rather than a vacuous true.
    bool baseTilesArrived() const
    {
        const QZMapTileLayerController& tiles = controller().tileLayerController();
        for (const QZMapTileLayerRef& layer : tiles.shownLayers())
            if (!layer->tile()->hasImageData())
                return false;
        return tiles.shownLayerCount() > 0;
    }

    // A manual clock, so fades advance only through clock.advance. The window is declared before
    // the simulator, which refers to it.
    ScopedManualClock clock{Date(700000000.0)};
    Window window{QRectF(100, 100, 800, 600)};
    EventSimulator input{window};
    QZMapView* view = nullptr;
};

} // namespace

TEST_F(MapViewEndToEndTest, TheViewLoadsItsTilesShowsTheTrackAndAttributionAndADragMovesItExactly)
{
    QZMap& map = controller().map();
    map.setZoom(12.0);
    map.centerTo(QZMapCoordinate(50.0, 8.0));
    QZMapTrackRef track = zigzagTrack();
    // The track is added before startup, so it is part of the first layout.
    QZMapTrackController* shown = controller().addTrack(track, false, nullptr, nullptr, nullptr, false);
    ASSERT_NE(shown, nullptr);
    shown->setTrackColor(Color::calibratedRGB(230 / 255.0, 20 / 255.0, 150 / 255.0));
    controller().startup();
    ASSERT_TRUE(runUntil([&] { return baseTilesArrived(); }));
    // Sixteen tiles shown and exactly sixteen requests containing "/12/" means no zoom-12 tile was
    // asked for twice.
    EXPECT_EQ(controller().tileLayerController().shownLayerCount(), 16);
    int levelTwelve = 0;
    for (const auto& request : server.http().requests())
        levelTwelve += request.path().contains("/12/") ? 1 : 0;
    EXPECT_EQ(levelTwelve, 16);

    clock.advance(1.0); // contents fades end
    const QImage image = LayerRenderer::renderToImage(*controller().rootLayer(), QSizeF(800, 600), 1.0, Qt::white);
    // The track's colour where its points lie (a few carry direction arrows), the tiles' own
    // colours away from it.
    int onTrack = 0, probed = 0;
    // Checks every 250th point, 20 in all, skipping those within 10 pixels of the edge. Map y
    // counts up from the bottom while image rows count down, so rows are 600 − y.
    for (int i = 0; i < 5000; i += 250) {
        const QPointF at = (*track)[i]->mapPoint();
        if (!QRectF(10, 10, 780, 580).contains(at))
            continue;
        ++probed;
        onTrack += nearColour(image.pixelColor(QPoint(int(at.x()), int(600 - at.y()))), kEndToEndTrackColour, 40) ? 1 : 0;
    }
    EXPECT_GT(probed, 10);
    // Three quarters is enough, because a few probes land on direction arrows rather than the
    // line.
    EXPECT_GE(onTrack, probed * 3 / 4);
    int tileColoured = 0;
    for (const QZMapTileLayerRef& layer : controller().tileLayerController().shownLayers()) {
        const QZMapTile& tile = *layer->tile();
        const QRectF frame = layer->frame();
        // Each probe sits a quarter across and a quarter down the tile in image rows. That is
        // pixel (64, 64) of a drawn 256-pixel tile, the colour compared below with tolerance 3.
        const QPointF probe(frame.x() + frame.width() / 4, 600 - (frame.y() + frame.height() * 3 / 4));
        if (!QRectF(0, 0, 800, 600).contains(probe) || probe.x() > 380 || probe.y() < 80)
            continue; // clear of the track (north-east) and the controls along the top
        const QColor expected = tarvik::test::drawnTile(int(tile.z()), int(tile.x()), int(tile.y()), 256).pixelColor(64, 64);
        tileColoured += nearColour(image.pixelColor(probe.toPoint()), expected, 3) ? 1 : 0;
    }
    EXPECT_GE(tileColoured, 2);
    // The attribution's text draws dark pixels in its box at the bottom right.
    ASSERT_NE(controller().copyrightOverlay(), nullptr);
    EXPECT_FALSE(controller().copyrightOverlay()->text().isEmpty());
    // The box is in map coordinates, with y up, so a left edge past 400 and a bottom below 100
    // place it at the bottom right.
    const QRectF box = controller().copyrightOverlay()->visibleFrame();
    ASSERT_FALSE(box.isEmpty());
    EXPECT_GT(box.left(), 400);
    EXPECT_LT(box.bottom(), 100);
    int dark = 0;
    // Rows are flipped as above, and pixels with a grey value under 110 count as text.
    for (int y = int(600 - box.bottom()); y < int(600 - box.top()); ++y)
        for (int x = int(box.left()); x < int(box.right()); ++x)
            dark += qGray(image.pixel(x, y)) < 110 ? 1 : 0;
    EXPECT_GT(dark, 30);

    // A drag of 100 pixels to the left, in two steps.
    const QPointF before = map.pixelOrigin();
    input.mouseDown(QPointF(500, 300));
    input.mouseDragged(QPointF(450, 300));
    // While a drag is under way the preferences report performance mode 1; after the mouse is
    // released it is back to 0.
    EXPECT_EQ(view->preferences()->performanceMode(), 1);
    input.mouseDragged(QPointF(400, 300));
    input.mouseUp(QPointF(400, 300));
    // Moving the mouse 100 pixels left raises the pixel origin by exactly 100 in x.
    EXPECT_EQ(map.pixelOrigin() - before, QPointF(100, 0));
    EXPECT_EQ(view->preferences()->performanceMode(), 0);
    ASSERT_TRUE(runUntil([&] { return baseTilesArrived(); }));

    // Every request, including those made after the drag, must carry the app's User-Agent prefix.
    for (const auto& request : server.http().requests())
        EXPECT_TRUE(request.header("User-Agent").startsWith("Tarvik/")) << request.target.constData();
    // The server never saw more than two connections at once.
    EXPECT_LE(server.http().maxConcurrentConnections(), 2);
}
