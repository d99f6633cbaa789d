// A sheet of the map's markers over tiles from the test server, for people to look at.

#include "framework/drawing/QZColors.h"
#include "framework/map/QZMapCoordinatePlaceMarker.h"
#include "framework/map/QZMapCoordinateSelectionPointMarker.h"
#include "framework/map/QZMapCurrentLocationBeacon.h"
#include "framework/map/QZMapEmbeddedLayerMarker.h"
#include "framework/map/QZMapFixedLocationMarker.h"
#include "framework/map/QZMapHoverMarker.h"
#include "framework/map/QZMapPagingMultilineMetricMarker.h"
#include "framework/map/QZMapPlaceMarker.h"
#include "framework/map/QZMapPointHighlightMarker.h"
#include "framework/map/QZMapPointHoverMultilineMetricMarker.h"
#include "framework/map/QZMapSelectionMarker.h"
#include "framework/map/QZMapSelectionMultilineMetricMarker.h"
#include "framework/map/QZMapStarMarker.h"
#include "framework/map/QZMapTrackAnnotationMarker.h"
#include "platform/core/Clock.h"
#include "platform/graphics/AnimationFrames.h"
#include "platform/graphics/ShapeLayer.h"

#include "MapHost.h"
#include "MapMarkerFixture.h"
#include "MapTileCacheFixture.h"
#include "support/Screenshots.h"

#include <QPainter>
#include <cmath>

using platform::Color;
using tarvik::test::MapHost;
using tarvik::test::MapMetricRows;

namespace {

// A small elevation sparkline for the embedded marker.
class SparklineContent : public QZMapEmbeddedLayerMarkerDelegate {
public:
    // The embedded marker asks for a fixed 60 x 24 content area.
    QSizeF embeddedLayerMarkerNeedsContentSizeForRepresentedObject(QZMapEmbeddedLayerMarker&, const QVariant&) override
    {
        return QSizeF(60, 24);
    }
    void embeddedLayerMarkerNeedsContentDrawnInRect(QZMapEmbeddedLayerMarker&, QPainter& painter,
                                                    const QRectF& rect) override
    {
        // Thirteen points span the width evenly. Each point's height follows a sine between 0.1
        // and 0.9 of the rect's height.
        QPolygonF line;
        for (int i = 0; i <= 12; ++i)
            line << QPointF(rect.x() + rect.width() * i / 12.0,
                            rect.y() + rect.height() * (0.5 + 0.4 * std::sin(i * 0.7)));
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(30, 110, 200), 1.5));
        painter.drawPolyline(line);
    }
};

class MapMarkersScreenshotTest : public tarvik::test::MapTileCacheFixture {
protected:
    void SetUp() override
    {
        MapTileCacheFixture::SetUp();
        // The tile server is asked for land-and-sea tiles, and the fifth listed map provider is
        // chosen.
        server.setLandAndSea(true);
        preferences->setLogRequestURLFormat(QString());
        preferences->setMapProvider(preferences->mapProviders().at(5));
        preferences->setTrackSelectionColor(Color::calibratedRGB(0.95, 0.55, 0.1));
        // Objects 1 to 3 each have their own rows. withRows picks one of them per marker.
        rows.rows[1] = {MapMetricRows::row(QStringLiteral("Lap 1")), MapMetricRows::row(QStringLiteral("4.20 km")),
                        MapMetricRows::row(QStringLiteral("21:14"))};
        rows.rows[2] = {MapMetricRows::row(QStringLiteral("Selection")), MapMetricRows::row(QStringLiteral("2.85 km")),
                        MapMetricRows::row(QStringLiteral("+112 m"))};
        rows.rows[3] = {MapMetricRows::row(QStringLiteral("148 bpm")), MapMetricRows::row(QStringLiteral("5:02 /km"))};
    }
    // Every shown base tile must hold image data, and with no shown tiles the answer is false, so
    // an empty map never counts as ready.
    static bool tilesArrived(const MapHost& host)
    {
        for (const QZMapTileLayerRef& layer : host.baseTiles->shownLayers())
            if (!layer->tile()->hasImageData())
                return false;
        return host.baseTiles->shownLayerCount() > 0;
    }
    // A winding track across the view, its points placed in the view.
    std::vector<Ref<QZMapCoordinate>> track(const QZMap& map) const
    {
        std::vector<Ref<QZMapCoordinate>> points;
        for (int i = 0; i < 21; ++i) {
            auto point = QZMapCoordinate::mapCoordinateWithLatitude(47.368 + 0.028 * std::sin(i * 0.55),
                                                                   8.39 + i * 0.0145);
            point->setMapPoint(map.devicePointForCoordinate(*point));
            points.push_back(point);
        }
        return points;
    }
    Ref<QZMapCoordinate> placed(const QZMap& map, double latitude, double longitude) const
    {
        // Projects one coordinate the same way as track(), for markers away from the track.
        auto point = QZMapCoordinate::mapCoordinateWithLatitude(latitude, longitude);
        point->setMapPoint(map.devicePointForCoordinate(*point));
        return point;
    }
    template <class Marker>
    std::shared_ptr<Marker> withRows(std::shared_ptr<Marker> marker, int object)
    {
        marker->setDelegate(&rows);
        marker->setRepresentedObject(object);
        return marker;
    }
    static void runFrames(platform::ManualClock& clock, double seconds)
    {
        // Advances 0.05 seconds at a time, ticking the animation frames and draining the main
        // queue each step, until `seconds` have been counted.
        for (double t = 0; t < seconds; t += 0.05) {
            clock.advance(0.05);
            platform::AnimationFrames::shared().tick();
            platform::MainQueue::drain();
        }
    }

    MapMetricRows rows;
    SparklineContent sparkline;
};

} // namespace

TEST_F(MapMarkersScreenshotTest, EveryMarkerKindOverTiles)
{
    platform::ScopedManualClock clock{platform::Date(1000.0)};
    MapHost host(preferences, QSizeF(1200, 800));
    host.map->setZoom(12.0);
    host.map->centerTo(QZMapCoordinate(47.372, 8.535));
    platform::Layer* root = host.root.get();
    // The points are computed only after centring and zooming, because their map points come from
    // the view as it is now.
    const auto points = track(*host.map);

    // The track itself, under its markers.
    auto line = platform::ShapeLayer::make();
    {
        platform::ScopedTransaction noAnimation(true);
        platform::BezierPath path;
        path.moveTo(points.front()->mapPoint());
        for (const auto& point : points)
            path.lineTo(point->mapPoint());
        line->setBounds(root->bounds());
        line->setPath(path);
        line->setFillColor(Color());
        line->setStrokeColor(Color::calibratedRGB(0.85, 0.15, 0.2, 0.85));
        line->setLineWidth(preferences->trackThickness());
        line->setLineJoin(platform::BezierPath::LineJoin::Round);
        line->setZPosition(100);
        root->addSublayer(line);
    }

    std::vector<std::shared_ptr<QZMarker>> markers;
    // Holds every marker until the render, so none is destroyed and takes its layers away early.
    auto keep = [&](auto marker) {
        markers.push_back(marker);
        return marker;
    };
    // Direction arrows at points 1 and 6, each pointing along the move from the point before.
    for (int i : {1, 6}) {
        keep(std::make_shared<QZMapDirectionMarker>(points[i], points[i - 1], preferences, root))
            ->moveIntoPlaceWithAnimation(false);
    }
    auto aside = keep(std::make_shared<QZMapDirectionMarker>(points[8], points[7], preferences, root));
    aside->moveIntoPlaceWithAnimation(false);
    // Shows the set-aside state of a temporarily hidden arrow.
    aside->hideTemporarily();

    auto tag = keep(std::make_shared<QZMapTrackAnnotationMarker>(points[3], points[2], preferences, root));
    tag->setMarkerText(QStringLiteral("Summit"));
    tag->moveIntoPlaceWithAnimation(false);
    tag->activate();

    auto highlight = keep(std::make_shared<QZMapPointHighlightMarker>(points[10], points[9], preferences, root));
    highlight->setMarkerText(QStringLiteral("152 bpm"));
    highlight->moveIntoPlaceWithAnimation(false);
    highlight->activate();

    keep(std::make_shared<QZMapStarMarker>(points[5], preferences, root))->moveIntoPlaceWithAnimation(false);

    auto fixed = keep(std::make_shared<QZMapFixedLocationMarker>(preferences, root));
    fixed->setMarkerText(QStringLiteral("Start"));
    fixed->setMapPoint(points[0]->mapPoint());
    fixed->moveIntoPlaceWithAnimation(false);

    // Metric bubbles: at rest, torn off, collapsed, on page 2, under the mouse, and embedded.
    auto lap = keep(withRows(std::make_shared<QZMapDragableMultilineMetricMarker>(points[4], points[3], nullptr,
                                                                                  preferences, root, 140.0), 1));
    lap->moveIntoPlaceWithAnimation(false);
    lap->activate();

    auto torn = keep(withRows(std::make_shared<QZMapDragableMultilineMetricMarker>(points[7], points[6], nullptr,
                                                                                   preferences, root, 140.0), 3));
    torn->moveIntoPlaceWithAnimation(false);
    torn->activate();
    const QPointF press = torn->layerFrame().topLeft();
    torn->respondToClickOrTapAtPoint(press);
    torn->respondToDragToPoint(press + QPointF(40, -150));

    preferences->setCollapseSelectionMetricMarker(true);
    auto collapsed = keep(withRows(
        std::make_shared<QZMapSelectionMultilineMetricMarker>(points[13], points[12], nullptr, preferences, root), 2));
    collapsed->moveIntoPlaceWithAnimation(false);

    auto paging = keep(withRows(std::make_shared<QZMapPagingMultilineMetricMarker>(points[15], points[14], nullptr,
                                                                                   preferences, root, 140.0), 1));
    paging->setHeading(QStringLiteral("Split 2"));
    paging->setHeadingBackgroundColor(QZColors::blueColor());
    paging->setMaxPages(5);
    paging->setCurrentPageIndex(1);
    paging->setInvertTrackOrientation(true);
    paging->moveIntoPlaceWithAnimation(false);
    paging->activate();

    auto hover = keep(withRows(
        std::make_shared<QZMapPointHoverMultilineMetricMarker>(points[18], points[17], nullptr, preferences, root), 3));
    hover->moveIntoPlaceWithAnimation(false);

    auto embedded = keep(std::make_shared<QZMapEmbeddedLayerMarker>(points[11], points[10], preferences, root));
    embedded->setDelegate(&sparkline);
    embedded->moveIntoPlaceWithAnimation(false);

    // A selection from point 12 to 16 with its handles (one highlighted), lens and selected point.
    for (auto [index, highlit] : {std::pair{12, false}, std::pair{16, true}}) {
        auto handle = keep(std::make_shared<QZMapSelectionMarker>(preferences, root));
        handle->setCoordinate(points[index]);
        handle->setPreviousCoordinate(points[index - 1]);
        handle->moveIntoPlaceWithAnimation(false);
        handle->setHighlit(highlit);
    }
    // The lens at point 14 draws with the red decoration colour set on that point.
    auto lensPoint = points[14];
    lensPoint->setDecorationColor(QColor(220, 40, 40));
    auto lens = keep(std::make_shared<QZMapHoverMarker>(preferences, root));
    lens->setCoordinate(lensPoint);
    lens->moveIntoPlaceWithAnimation(false);
    keep(std::make_shared<QZMapCoordinateSelectionPointMarker>(points[9], preferences, root))
        ->moveIntoPlaceWithAnimation(false);

    // Places: a cluster of several colours, one of a single colour, a single place and the add-place marker.
    auto pie = keep(std::make_shared<QZMapPlaceMarker>(placed(*host.map, 47.33, 8.45), preferences, root));
    pie->setTintColor(QZColors::blueColor());
    pie->setNumberOfRepresentingPlaces(12);
    // The colour counts 7 + 3 + 2 add up to the 12 places, so the pie shares are in proportion.
    pie->setColorInfo({{Color::calibratedRGB(0.2, 0.6, 0.9), 7}, {Color::calibratedRGB(0.95, 0.6, 0.1), 3},
                       {Color::calibratedRGB(0.4, 0.75, 0.3), 2}});
    pie->moveIntoPlaceWithAnimation(false);
    auto big = keep(std::make_shared<QZMapPlaceMarker>(placed(*host.map, 47.33, 8.50), preferences, root));
    big->setTintColor(Color::calibratedRGB(0.4, 0.75, 0.3));
    // A four-digit count shows how a large cluster number is laid out.
    big->setNumberOfRepresentingPlaces(1234);
    big->moveIntoPlaceWithAnimation(false);
    auto single = keep(std::make_shared<QZMapPlaceMarker>(placed(*host.map, 47.33, 8.55), preferences, root));
    single->setTintColor(Color::calibratedRGB(0.95, 0.6, 0.1));
    single->moveIntoPlaceWithAnimation(false);
    single->activate();
    auto add = keep(std::make_shared<QZMapCoordinatePlaceMarker>(placed(*host.map, 47.33, 8.60), preferences, root));
    add->setTintColor(QZColors::blueColor());
    add->moveIntoPlaceWithAnimation(false);

    // The beacon at the track's end after a move, its pulse ringing.
    auto beacon = keep(std::make_shared<QZMapCurrentLocationBeacon>(preferences, root));
    // Two locations give the beacon a previous coordinate, so it draws its arrow. updateWithMap
    // then places it through the map.
    beacon->setCurrentLocation(*points[19]);
    beacon->setCurrentLocation(*points[20]);
    beacon->updateWithMap(*host.map);
    // Runs half a second of frames before the pulse starts.
    runFrames(clock, 0.5);
    beacon->pulseWithColor(QZColors::blueColor());
    platform::MainQueue::drain();
    runFrames(clock, 0.35);

    // The render waits until every shown base tile has loaded. A picture taken earlier would show
    // missing tiles.
    ASSERT_TRUE(runUntil([&] { return tilesArrived(host); }, 60000));
    EXPECT_TRUE(torn->didTearOff());
    EXPECT_TRUE(collapsed->collapsed());
    EXPECT_EQ(paging->pagingText(), QStringLiteral("2/5"));
    EXPECT_TRUE(beacon->pulseInProgress());
    // Rendered at two pixels per point and saved for people to look at.
    EXPECT_TRUE(host.render(2.0).save(tarvik::test::screenshotPath(QStringLiteral("map-markers"))));
}
