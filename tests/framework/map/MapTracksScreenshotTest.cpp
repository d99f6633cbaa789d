// Five tracks over the test server's tiles with their decorations, a highlight, a selection with
// its handles and bubble, direction arrows and an annotation, for people to look at.

#include "framework/map/QZMapDirectionMarker.h"
#include "framework/map/QZMapSelectionMarker.h"
#include "framework/map/QZMapSelectionMarkerController.h"
#include "framework/map/QZMapSelectionMultilineMetricMarker.h"
#include "framework/map/QZMapTrackAnnotationMarker.h"
#include "framework/map/QZMapTrackController.h"
#include "framework/map/QZMapTrackMarkerController.h"

#include "MapHost.h"
#include "MapMarkerFixture.h"
#include "MapScreenshotFixture.h"
#include "support/Screenshots.h"

#include <cmath>

using platform::Color;
using tarvik::test::MapHost;

namespace {

// Answers a selection's bubble with two figures.
class ScreenshotTrackDelegates : public QZMapTrackControllerOwner, public QZMapTrackControllerMarkerDelegate {
public:
    // Cursor requests are ignored.
    void trackControllerSetCursor(const platform::Cursor&) override {}
    // Single markers get no figures, so only the selection's bubble shows metrics.
    std::optional<QZMarkerMetrics> trackControllerNeedsMetricsForMarker(QZMapTrackController&,
                                                                        QZMapMultilineMetricMarker&,
                                                                        const Ref<QZMapCoordinate>&) override
    {
        return std::nullopt;
    }
    // Every selection on every track gets the same two rows, so the bubble's content does not
    // depend on which stretch is selected.
    std::optional<QZMarkerMetrics> trackControllerNeedsMetricsForSelection(QZMapTrackController&,
                                                                           const QZMapTrackSelectionRef&) override
    {
        return QZMarkerMetrics{tarvik::test::MapMetricRows::row(QStringLiteral("0:42:17")),
                               tarvik::test::MapMetricRows::row(QStringLiteral("9.84 km"))};
    }
    // The placeholder text is empty.
    QString trackControllerNeedsPlaceholderText(QZMapTrackController&) override { return QString(); }
    // Clicks on the metrics bubble and tear-offs are ignored.
    void trackControllerDidClickOnMetricsMarker(QZMapTrackController&, QZMapMultilineMetricMarker&,
                                                const Ref<QZMapCoordinate>&, const platform::Event&) override
    {
    }
    void trackControllerDidTearOffMetrics(QZMapTrackController&, QZMapMultilineMetricMarker&,
                                          const Ref<QZMapCoordinate>&, const platform::Event&) override
    {
    }
};

// A wavy loop about a centre, `points` long, with decoration colours by the wave.
QZMapTrackRef loopTrack(double latitude, double longitude, double radius, int points, double phase)
{
    auto track = std::make_shared<QZMapExtents::Track>();
    for (int i = 0; i < points; ++i) {
        // t runs once round the circle from 0 to just under 2π, so the last point does not repeat
        // the first.
        const double t = 2.0 * M_PI * i / points;
        // The radius wobbles by up to 25% five times per lap. For example, at t = 0 with phase 0
        // it equals radius.
        const double r = radius * (1.0 + 0.25 * std::sin(5.0 * t + phase));
        auto coordinate =
            QZMapCoordinate::mapCoordinateWithLatitude(latitude + r * std::sin(t), longitude + 1.6 * r * std::cos(t));
        // wave stays in [0, 1] and cycles three times per lap. The hue 0.33·(1 − wave) runs from
        // green at wave 0 to red at wave 1, and the decoration strength follows the same wave.
        const double wave = 0.5 + 0.5 * std::sin(3.0 * t + phase);
        coordinate->setDecorationColor(QColor::fromHsvF(0.33 * (1.0 - wave), 0.85, 0.9));
        coordinate->setDecorationStrength(wave);
        track->push_back(coordinate);
    }
    return track;
}

// The fixture supplies the shared preferences, runUntil and tilesArrived used below.
class MapTracksScreenshotTest : public tarvik::test::MapScreenshotFixture {};

} // namespace

TEST_F(MapTracksScreenshotTest, DecoratedTracksWithSelectionArrowsAndAnnotation)
{
    // The host has its own 1200×800 map, which is zoomed and centred before start so the first
    // layout already covers the region.
    MapHost host(preferences, QSizeF(1200, 800));
    host.map->setZoom(10.0);
    host.map->centerTo(QZMapCoordinate(54.35, 10.35));
    host.start();
    // Declared before the controllers, so it is destroyed after them and the raw pointers they
    // hold stay valid for their whole life.
    ScreenshotTrackDelegates delegates;

    // The decoration style is one setting per map: here each track gets preferences of its own so
    // that one picture shows them all.
    struct Shown {
        QZMapTrackRef track;
        int style;
        Color color;
    };
    // Each row holds a track, a decoration style and a line colour; the last two tracks share
    // style 0.
    const Shown shown[] = {
        {loopTrack(54.46, 10.05, 0.07, 900, 0.0), 1, Color::calibratedRGB(0.15, 0.35, 0.95)},
        {loopTrack(54.45, 10.55, 0.06, 900, 1.0), 2, Color::calibratedRGB(0.9, 0.2, 0.2)},
        {loopTrack(54.22, 10.15, 0.05, 700, 2.0), 3, Color::calibratedRGB(0.2, 0.2, 0.2)},
        {loopTrack(54.22, 10.60, 0.05, 700, 3.0), 0, Color::calibratedRGB(0.55, 0.2, 0.75)},
        {loopTrack(54.32, 10.34, 0.03, 500, 4.0), 0, Color::calibratedRGB(0.95, 0.55, 0.1)},
    };
    std::vector<std::unique_ptr<QZMapTrackController>> tracks;
    for (const Shown& s : shown) {
        // Fresh preferences for each controller let each track carry a different decoration style.
        auto own = std::make_shared<QZMapPreferences>();
        own->setTrackDecorationStyle(s.style);
        // The same delegates object serves as both owner and marker delegate.
        auto controller = std::make_unique<QZMapTrackController>(own, host.map, &delegates, s.track,
                                                                 host.root.get(), nullptr, &delegates, nullptr);
        controller->setTrackColor(s.color);
        // Lays each track out for the host's whole frame against the map's current extents.
        controller->updateTrackInFrame(QRectF(QPointF(), host.size()), host.map->extents(), false, true);
        tracks.push_back(std::move(controller));
    }
    // Grey outside a highlighted stretch of the band track.
    tracks[0]->highlightTrackFromIndex(150, 600);
    // A selection with its handles and bubble on the plain purple track, an annotation on the orange one.
    const auto selection = tracks[3]->addSelectionWithStartIndex(80, 330);
    const auto annotation = tracks[4]->addAnnotationMarkerAtCoordinate(0, QStringLiteral("Start"),
                                                                       Color::calibratedRGB(0.95, 0.55, 0.1));
    // Without animation the annotation is already in its final place when the picture is taken.
    annotation->moveIntoPlaceWithAnimation(false);

    // Waits up to the given limit for the tiles; the assertion stops the test if they never
    // arrive.
    ASSERT_TRUE(runUntil([&] { return tilesArrived(host); }, 60000));
    std::size_t arrows = 0;
    // Counts direction arrows across all five tracks. value_or counts a track that returns no list
    // as zero.
    for (const auto& track : tracks)
        arrows += track->markerController().allMarkersOfClass<QZMapDirectionMarker>().value_or(
                                                     std::vector<std::shared_ptr<QZMapDirectionMarker>>{}).size();
    EXPECT_GT(arrows, 10u);
    // The selection must have its own handle controller on the purple track, with a visible bubble
    // and start handle.
    auto* handles = tracks[3]->markerController().selectionMarkerController(*selection);
    ASSERT_NE(handles, nullptr);
    EXPECT_FALSE(handles->metricMarker()->isHidden());
    EXPECT_FALSE(handles->startMarker()->isHidden());
    // Renders at scale 2.0 and checks that the picture saved under the "map-tracks" name.
    EXPECT_TRUE(host.render(2.0).save(tarvik::test::screenshotPath(QStringLiteral("map-tracks"))));
}
