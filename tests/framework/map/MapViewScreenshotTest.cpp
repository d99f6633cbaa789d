// A whole map view over the test server's land and sea, for people to look at: decorated tracks,
// a selection with its bubble, clustered places, the controls, the attribution with its ruler and
// the location beacon; and the image the controller makes of the same region without controls.
#include "framework/drawing/QZColors.h"
#include "framework/map/QZMap.h"
#include "framework/map/QZMapController.h"
#include "framework/map/QZMapCurrentLocationBeacon.h"
#include "framework/map/QZMapPlacesController.h"
#include "framework/map/QZMapSelectionMarkerController.h"
#include "framework/map/QZMapTileLayerController.h"
#include "framework/map/QZMapTrackController.h"
#include "framework/map/QZMapTrackMarkerController.h"
#include "framework/map/QZMapView.h"
#include "platform/core/Clock.h"
#include "platform/graphics/LayerHostWidget.h"
#include "platform/graphics/LayerRenderer.h"
#include "platform/ui/Window.h"

#include "MapMarkerFixture.h"
#include "MapTileCacheFixture.h"
#include "support/Screenshots.h"

#include <QRandomGenerator>
#include <cmath>

using platform::Color;

namespace {

// Answers a selection's bubble with two figures.
class MapViewShotDelegates : public QZMapTrackControllerMarkerDelegate {
public:
    // Single markers get no figures, so only the selection's bubble shows metrics.
    std::optional<QZMarkerMetrics> trackControllerNeedsMetricsForMarker(QZMapTrackController&,
                                                                        QZMapMultilineMetricMarker&,
                                                                        const Ref<QZMapCoordinate>&) override
    {
        return std::nullopt;
    }
    // Every selection gets the same two rows.
    std::optional<QZMarkerMetrics> trackControllerNeedsMetricsForSelection(QZMapTrackController&,
                                                                           const QZMapTrackSelectionRef&) override
    {
        return QZMarkerMetrics{tarvik::test::MapMetricRows::row(QStringLiteral("0:38:05")),
                               tarvik::test::MapMetricRows::row(QStringLiteral("8.72 km"))};
    }
    // The placeholder text is empty, and clicks and tear-offs on the bubble are ignored.
    QString trackControllerNeedsPlaceholderText(QZMapTrackController&) override { return QString(); }
    void trackControllerDidClickOnMetricsMarker(QZMapTrackController&, QZMapMultilineMetricMarker&,
                                                const Ref<QZMapCoordinate>&, const platform::Event&) override
    {
    }
    void trackControllerDidTearOffMetrics(QZMapTrackController&, QZMapMultilineMetricMarker&,
                                          const Ref<QZMapCoordinate>&, const platform::Event&) override
    {
    }
};

// A wavy loop about a centre with decoration colours and strengths by the wave.
QZMapTrackRef viewShotLoop(double latitude, double longitude, double radius, int points, double phase)
{
    auto track = std::make_shared<QZMapExtents::Track>();
    for (int i = 0; i < points; ++i) {
        // One lap from 0 to just under 2π, with no repeated end point.
        const double t = 2.0 * M_PI * i / points;
        // Five wobbles of up to 25% per lap, shifted by phase so the three loops differ.
        const double r = radius * (1.0 + 0.25 * std::sin(5.0 * t + phase));
        auto coordinate =
            QZMapCoordinate::mapCoordinateWithLatitude(latitude + r * std::sin(t), longitude + 1.6 * r * std::cos(t));
        // wave runs over [0, 1] three times per lap. It drives both the decoration hue, green to
        // red, and the strength.
        const double wave = 0.5 + 0.5 * std::sin(3.0 * t + phase);
        coordinate->setDecorationColor(QColor::fromHsvF(0.33 * (1.0 - wave), 0.85, 0.9));
        coordinate->setDecorationStrength(wave);
        track->push_back(coordinate);
    }
    return track;
}

class MapViewScreenshotTest : public tarvik::test::MapTileCacheFixture {
protected:
    void SetUp() override
    {
        MapTileCacheFixture::SetUp();
        // Land and sea tiles are turned on before the view exists, so its first requests already
        // get them.
        server.setLandAndSea(true);
        view = new QZMapView(QRectF(0, 0, 1440, 900));
        QZMapPreferences& own = *view->preferences();
        connectToServer(own, server.baseURL());
        own.setLogRequestURLFormat(QString());
        own.setMapProvider(own.mapProviders().at(5));
        // The view is added to the window, but the window is never ordered front.
        window.contentView()->addSubview(view);
    }
    void TearDown() override
    {
        // The view is deleted before the fixture's teardown, while the delegates member it points
        // to is still alive.
        delete view;
        MapTileCacheFixture::TearDown();
    }
    QZMapController& controller() const { return *view->controller(); }
    // True only when tiles are shown and all of them have image data; an empty list gives false.
    bool tilesArrived() const
    {
        const QZMapTileLayerController& tiles = controller().tileLayerController();
        for (const QZMapTileLayerRef& layer : tiles.shownLayers())
            if (!layer->tile()->hasImageData())
                return false;
        return tiles.shownLayerCount() > 0;
    }
    // Lets fades, reveals and slides end.
    void settle()
    {
        // 60 steps of 0.05 advance the manual clock by 3 seconds. The queue is drained after each
        // step, so queued work sees every intermediate time rather than one jump.
        for (int step = 0; step < 60; ++step) {
            clock.advance(0.05);
            platform::MainQueue::drain();
        }
    }

    // A manual clock, so nothing animates unless settle or the test advances it.
    platform::ScopedManualClock clock{platform::Date(700000000.0)};
    platform::Window window{QRectF(40, 40, 1440, 900)};
    QZMapView* view = nullptr;
    MapViewShotDelegates delegates;
};

} // namespace

TEST_F(MapViewScreenshotTest, AMapViewWithTracksSelectionPlacesControlsAndBeacon)
{
    QZMapPreferences& own = *view->preferences();
    // Set on the view's shared preferences, so every track in this view uses decoration style 1.
    own.setTrackDecorationStyle(1);
    // The first location zooms in on it; the picture's region is set after.
    own.setCurrentLocation(QZMapCoordinate(54.323, 10.139));
    QZMap& map = controller().map();
    map.setZoom(10.2);
    map.centerTo(QZMapCoordinate(54.33, 10.30));

    // Three loops, each with its own line colour.
    const std::pair<QZMapTrackRef, Color> shown[] = {
        {viewShotLoop(54.45, 10.02, 0.07, 1200, 0.0), Color::calibratedRGB(0.15, 0.35, 0.95)},
        {viewShotLoop(54.27, 10.45, 0.06, 1200, 1.5), Color::calibratedRGB(0.9, 0.2, 0.2)},
        {viewShotLoop(54.20, 9.95, 0.05, 900, 3.0), Color::calibratedRGB(0.55, 0.2, 0.75)},
    };
    std::vector<QZMapTrackController*> tracks;
    for (const auto& [track, colour] : shown) {
        // The delegates are passed as the marker delegate, so the selection's bubble gets its two
        // rows.
        QZMapTrackController* added = controller().addTrack(track, false, nullptr, &delegates, nullptr, false);
        ASSERT_NE(added, nullptr);
        added->setTrackColor(colour);
        tracks.push_back(added);
    }
    // A selection from point 200 to 520 on the red loop.
    const auto selection = tracks[1]->addSelectionWithStartIndex(200, 520);

    // Activities in and around towns, close ones clustered.
    const Color colours[] = {QZColors::blueColor(), Color::calibratedRGB(0.95, 0.55, 0.1),
                             Color::calibratedRGB(0.3, 0.7, 0.3)};
    // A fixed seed gives the same places and colours on every run.
    QRandomGenerator random(88);
    std::vector<QZMapPlaceRef> places;
    const std::pair<double, double> towns[] = {{54.32, 10.13}, {54.42, 10.68}, {54.18, 10.61}, {54.57, 9.87}};
    int index = 0;
    for (const auto& [latitude, longitude] : towns)
        for (int i = 0; i < 2 + index % 4; ++i, ++index) {
            // bounded(x) gives a value in [0, x), so each place lies within ±0.01 latitude and
            // ±0.015 longitude of its town.
            const QZMapCoordinate at(latitude + random.bounded(0.02) - 0.01, longitude + random.bounded(0.03) - 0.015);
            // Each place gets extents about 800 long, the title "Run", a random one of the three
            // colours and its index as identifier.
            places.push_back(controller().makePlaceAtCoordinate(at, at.pointExtentsWithApproximateLength(800),
                                                                QStringLiteral("Run"), colours[random.bounded(3)],
                                                                std::make_shared<int>(index), false));
        }
    // Places are set before startup, so clustering happens in the first layout.
    controller().setPlaces(places, false);
    controller().startup();

    ASSERT_TRUE(runUntil([&] { return tilesArrived(); }, 60000));
    // Lets fades and slides finish after the tiles arrive, so the picture shows the final state.
    settle();
    // The beacon, zoom control and configuration button must all exist before the shot.
    ASSERT_NE(controller().currentLocationBeacon(), nullptr);
    ASSERT_NE(controller().zoomControl(), nullptr);
    ASSERT_NE(controller().configurationButton(), nullptr);
    auto* handles = tracks[1]->markerController().selectionMarkerController(*selection);
    ASSERT_NE(handles, nullptr);
    EXPECT_FALSE(handles->metricMarker()->isHidden());
    // At least one shown place must stand for a cluster of nearby places.
    int clusters = 0;
    for (const QZMapPlaceRef& place : controller().placesController().allPlaces())
        clusters += place->representsCluster() ? 1 : 0;
    EXPECT_GT(clusters, 0);

    // As a window on a scale-2 screen sets it: tiles are then scaled once, not twice.
    platform::inheritContentsScale(*controller().rootLayer(), 2.0);
    // Renders the 1440×900 view at scale 2 on a white background.
    const QImage shot =
        platform::LayerRenderer::renderToImage(*controller().rootLayer(), QSizeF(1440, 900), 2.0, Qt::white);
    EXPECT_TRUE(shot.save(tarvik::test::screenshotPath(QStringLiteral("map-view"))));

    // The image maker's picture: no controls, every tile loaded before the image is drawn.
    own.setSynchronousTileLoading(true);
    // Hides the controls, then settles so their hiding has finished before the image is made.
    controller().setControlsHidden(true, false);
    settle();
    const platform::Image image = controller().imageRepresentation(2.0);
    ASSERT_FALSE(image.isNull());
    // 2880×1800 is the 1440×900 view at scale 2.0.
    EXPECT_EQ(image.pixelSize(), QSize(2880, 1800));
    EXPECT_TRUE(image.writePng(tarvik::test::screenshotPath(QStringLiteral("map-image"))));
}
