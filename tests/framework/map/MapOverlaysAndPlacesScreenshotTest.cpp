// A map with its overlays and clustered places over the test server's tiles, for people to look at.

#include "framework/drawing/QZColors.h"
#include "framework/map/QZMapButton.h"
#include "framework/map/QZMapPlacesController.h"
#include "framework/map/QZMapRulerOverlay.h"
#include "framework/map/QZMapZoomControl.h"

#include "MapHost.h"
#include "MapScreenshotFixture.h"
#include "support/Screenshots.h"

#include <QRandomGenerator>

using platform::Color;
using tarvik::test::MapHost;

namespace {

// A fixture with nothing added. Tiles, render and the wait helpers come from the screenshot
// fixture.
class MapOverlaysAndPlacesScreenshotTest : public tarvik::test::MapScreenshotFixture {};

} // namespace

TEST_F(MapOverlaysAndPlacesScreenshotTest, OverlaysAndClusteredPlacesOverTiles)
{
    // A 1200 × 800 view at zoom 7 over the western Baltic, so the towns below fall inside it.
    MapHost host(preferences, QSizeF(1200, 800));
    host.map->setZoom(7.0);
    host.map->centerTo(QZMapCoordinate(54.5, 11.5));
    platform::Layer* root = host.root.get();

    // A ruler overlay used for the attribution line, pinned to the bottom-right corner.
    auto attribution = std::make_shared<QZMapRulerOverlay>(preferences, host.map, root, true);
    attribution->setAttachmentArea(QZMapAttachmentBottomRight);
    attribution->setText(QStringLiteral("© OpenStreetMap contributors"));
    attribution->updateContentAndPosition();

    auto zoom = QZMapZoomControl::make(preferences, host.map, nullptr, root);
    zoom->updateContentAndPosition();

    auto status = std::make_shared<QZMapTextOverlay>(preferences, host.map, root, false, false);
    status->setAttachmentArea(QZMapAttachmentTopCentre);
    status->setHeading(QStringLiteral("Places"));
    status->setText(QStringLiteral("240 activities in 31 places"));
    status->updateContentAndPosition();

    auto configuration = std::make_shared<QZMapButton>(preferences, host.map, root, QSizeF(20, 20));
    configuration->setAttachmentArea(QZMapAttachmentTopRight);
    configuration->setImage(preferences->configurationButtonImage());
    // Drawn in its highlighted state, so the screenshot shows that look too.
    configuration->setHighlit(true);
    configuration->updateContentAndPosition();

    // Towns with a few places each, some close enough to cluster, in three sports' colours.
    QZMapPlacesController places(host.map, preferences, root);
    const Color colours[] = {QZColors::blueColor(), Color::calibratedRGB(0.95, 0.55, 0.1),
                             Color::calibratedRGB(0.3, 0.7, 0.3)};
    // A fixed seed makes the places, and so the screenshot, the same on every run.
    QRandomGenerator random(87);
    std::vector<QZMapPlaceRef> list;
    const std::pair<double, double> towns[] = {{55.68, 12.57}, {54.32, 10.13}, {53.55, 9.99}, {54.09, 12.14},
                                               {55.40, 10.39}, {56.15, 10.21}, {53.87, 10.69}, {55.06, 9.42}};
    int index = 0;
    for (const auto& [latitude, longitude] : towns) {
        // bounded(6) gives 0 to 5, so each town gets 1 to 6 places.
        const int count = 1 + int(random.bounded(6));
        for (int i = 0; i < count; ++i, ++index) {
            // Scatters each place within ±0.03° of latitude and ±0.05° of longitude around its
            // town, close enough for some to cluster.
            const QZMapCoordinate at(latitude + random.bounded(0.06) - 0.03, longitude + random.bounded(0.1) - 0.05);
            list.push_back(places.makePlaceAtCoordinate(at, at.pointExtentsWithApproximateLength(1000),
                                                        QStringLiteral("Run"), colours[random.bounded(3)],
                                                        std::make_shared<int>(index), false));
        }
    }
    for (const auto& [latitude, longitude] : {std::pair{54.9, 8.6}, std::pair{55.2, 14.8}, std::pair{53.3, 13.2}}) {
        const QZMapCoordinate at(latitude, longitude);
        // Three lone places with no extents, coloured by cycling through the three colours.
        list.push_back(places.makePlaceAtCoordinate(at, nullptr, QStringLiteral("Ride"), colours[index % 3],
                                                    std::make_shared<int>(index), false));
        ++index;
    }
    // Reveals every place against the map's current extents at once.
    places.revealPlaces(list, *host.map->extents(), false);

    // The map is only judged after its tiles have arrived, with 60000 as the wait limit.
    ASSERT_TRUE(runUntil([&] { return tilesArrived(host); }, 60000));
    int clusters = 0, pies = 0;
    // Counts the places that stand for clusters and the markers that draw a colour pie, proving
    // both kinds appear in the picture.
    for (const QZMapPlaceRef& place : places.allPlaces()) {
        clusters += place->representsCluster() ? 1 : 0;
        pies += place->marker() && place->marker()->drawsColorPie() ? 1 : 0;
    }
    EXPECT_GT(clusters, 2);
    EXPECT_GT(pies, 0);
    // save returns false if the image cannot be written, which fails the test.
    EXPECT_TRUE(host.render(2.0).save(tarvik::test::screenshotPath(QStringLiteral("map-overlays-places"))));
}
