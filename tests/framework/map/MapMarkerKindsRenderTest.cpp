// Every map marker kind drawn through the layer renderer: its ink lies inside its frame, and
// nothing of it outside.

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

#include "MapMarkerFixture.h"

#include <QPainter>
#include <functional>

using tarvik::test::coordinateAt;
using tarvik::test::MapMetricRows;

namespace {

// Gives the embedded marker a fixed 40 x 16 content size and fills it solid red, so the marker
// draws content ink.
class BoxContent : public QZMapEmbeddedLayerMarkerDelegate {
public:
    QSizeF embeddedLayerMarkerNeedsContentSizeForRepresentedObject(QZMapEmbeddedLayerMarker&, const QVariant&) override
    {
        return QSizeF(40, 16);
    }
    void embeddedLayerMarkerNeedsContentDrawnInRect(QZMapEmbeddedLayerMarker&, QPainter& painter,
                                                    const QRectF& rect) override
    {
        painter.fillRect(rect, QColor(200, 40, 40));
    }
};

// The page is rendered over white, so any channel below 245 counts as drawn. Pixels that are close
// to white, such as faint antialiasing, are ignored.
bool isInk(const QColor& c)
{
    return c.red() < 245 || c.green() < 245 || c.blue() < 245;
}

class MapMarkerKindsRenderTest : public tarvik::test::MapMarkerFixture {
protected:
    MapMetricRows rows;
    BoxContent content;

    // One row keyed 1. withRows sets represented object 1, so the metric markers find this text
    // through the delegate.
    void SetUp() override { rows.rows[1] = {MapMetricRows::row(QStringLiteral("8.2 km"))}; }

    template <class Marker>
    std::shared_ptr<Marker> withRows(std::shared_ptr<Marker> marker)
    {
        // The delegate is held by pointer to the fixture member, so it lives as long as the test.
        marker->setDelegate(&rows);
        marker->setRepresentedObject(1);
        return marker;
    }
    // Shown at (200, 150) after a move from the lower left, as the track controllers place them.
    std::vector<std::pair<const char*, std::function<std::shared_ptr<QZMarker>()>>> kinds()
    {
        // Each call builds a new coordinate, so no two markers share one. The point is off-integer
        // to exercise rounding.
        auto at = [] { return coordinateAt(200.3, 150.4); };
        // (170, 130) lies below and to the left of the marker point in y-up map points.
        auto from = [] { return coordinateAt(170, 130); };
        return {
            {"direction", [&] { return std::make_shared<QZMapDirectionMarker>(at(), from(), preferences, parent.get()); }},
            {"beacon",
             [&] {
                 auto beacon = std::make_shared<QZMapCurrentLocationBeacon>(preferences, parent.get());
                 // The beacon gets its map point set directly, since no map projects the location
                 // in this test.
                 beacon->setCurrentLocation(QZMapCoordinate(47, 8));
                 beacon->coordinate()->setMapPoint(QPointF(200.3, 150.4));
                 return beacon;
             }},
            {"annotation",
             [&] {
                 auto tag = std::make_shared<QZMapTrackAnnotationMarker>(at(), from(), preferences, parent.get());
                 tag->setMarkerText(QStringLiteral("Summit"));
                 return tag;
             }},
            {"point highlight",
             [&] {
                 auto bubble = std::make_shared<QZMapPointHighlightMarker>(at(), from(), preferences, parent.get());
                 bubble->setMarkerText(QStringLiteral("152 bpm"));
                 return bubble;
             }},
            {"fixed location",
             [&] {
                 auto bubble = std::make_shared<QZMapFixedLocationMarker>(preferences, parent.get());
                 bubble->setMarkerText(QStringLiteral("Start"));
                 bubble->setMapPoint(QPointF(200.3, 150.4));
                 return bubble;
             }},
            {"star", [&] { return std::make_shared<QZMapStarMarker>(at(), preferences, parent.get()); }},
            {"metric",
             [&] {
                 return withRows(std::make_shared<QZMapMultilineMetricMarker>(at(), from(), nullptr, preferences,
                                                                              parent.get(), 140.0));
             }},
            {"paging metric",
             [&] {
                 auto bubble = withRows(std::make_shared<QZMapPagingMultilineMetricMarker>(
                     at(), from(), nullptr, preferences, parent.get(), 140.0));
                 bubble->setHeading(QStringLiteral("Lap 2"));
                 bubble->setHeadingBackgroundColor(platform::Color::calibratedRGB(0.9, 0.5, 0.1));
                 // A page limit is set so the paging marker has page text to draw.
                 bubble->setMaxPages(3);
                 return bubble;
             }},
            {"selection metric",
             [&] {
                 return withRows(std::make_shared<QZMapSelectionMultilineMetricMarker>(at(), from(), nullptr,
                                                                                       preferences, parent.get()));
             }},
            {"hover metric",
             [&] {
                 return withRows(std::make_shared<QZMapPointHoverMultilineMetricMarker>(at(), from(), nullptr,
                                                                                        preferences, parent.get()));
             }},
            {"embedded",
             [&] {
                 auto box = std::make_shared<QZMapEmbeddedLayerMarker>(at(), from(), preferences, parent.get());
                 box->setDelegate(&content);
                 return box;
             }},
            {"selection handle",
             [&] {
                 // A selection handle needs both coordinates, because it is placed and turned by
                 // the move between them.
                 auto handle = std::make_shared<QZMapSelectionMarker>(preferences, parent.get());
                 handle->setCoordinate(at());
                 handle->setPreviousCoordinate(from());
                 return handle;
             }},
            {"hover lens",
             [&] {
                 auto lens = std::make_shared<QZMapHoverMarker>(preferences, parent.get());
                 auto point = at();
                 // The lens draws with the hovered point's decoration colour, so the point carries
                 // one.
                 point->setDecorationColor(QColor(200, 0, 0));
                 lens->setCoordinate(point);
                 return lens;
             }},
            {"selection point",
             [&] { return std::make_shared<QZMapCoordinateSelectionPointMarker>(at(), preferences, parent.get()); }},
            {"place",
             [&] {
                 auto marker = std::make_shared<QZMapPlaceMarker>(at(), preferences, parent.get());
                 marker->setTintColor(platform::Color::calibratedRGB(0.2, 0.6, 0.2));
                 // A count of 12 makes the place marker draw a cluster rather than a single place.
                 marker->setNumberOfRepresentingPlaces(12);
                 return marker;
             }},
            {"add place",
             [&] {
                 auto marker = std::make_shared<QZMapCoordinatePlaceMarker>(at(), preferences, parent.get());
                 marker->setTintColor(platform::Color::calibratedRGB(0.2, 0.4, 0.9));
                 return marker;
             }},
        };
    }
};

} // namespace

TEST_F(MapMarkerKindsRenderTest, EachKindDrawsInsideItsFrameAndNowhereElse)
{
    // Set before any marker is built, so the selection markers draw in this colour.
    preferences->setTrackSelectionColor(platform::Color::calibratedRGB(0.9, 0.3, 0.1));
    for (const auto& [name, make] : kinds()) {
        // A fresh parent for each kind keeps the layers of earlier markers out of the render and
        // out of the allowed rectangles.
        parent = makeParent(QSizeF(400, 300));
        const std::shared_ptr<QZMarker> marker = make();
        marker->moveIntoPlaceWithAnimation(false);
        // Without a frame there is nothing to compare ink with, so the test stops at the first
        // such kind.
        ASSERT_TRUE(marker->hasFrame()) << name;
        const QImage image = render();

        // Every shown layer of the marker (a bubble's spring is one) bounds where ink may be.
        std::vector<QRect> allowed;
        // Each visible sublayer of the parent, grown by one pixel, also bounds where ink may fall.
        // The hidden pulse layer adds nothing.
        for (const platform::LayerRef& layer : parent->sublayers())
            if (!layer->isHidden())
                allowed.push_back(layer->frame().toAlignedRect().adjusted(-1, -1, 1, 1));
        const QRectF frame = marker->transformedLayerFrame();
        int inside = 0, outside = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                if (!isInk(image.pixelColor(x, y)))
                    continue;
                // Image rows run downward, so row y becomes the y-up point height - 1 - y; in a
                // 300-row image, row 0 is y 299.
                const QPoint yUp(x, image.height() - 1 - y);
                // The pixel's centre is tested against the marker's transformed frame, with one
                // pixel of slack for antialiasing.
                if (frame.adjusted(-1, -1, 1, 1).contains(QPointF(yUp) + QPointF(0.5, 0.5)))
                    ++inside;
                else if (std::none_of(allowed.begin(), allowed.end(), [&](const QRect& r) { return r.contains(yUp); }))
                    ++outside;
            }
        // More than 20 ink pixels inside shows the kind really drew. Zero outside means no ink
        // escaped both the frame and its visible layers.
        EXPECT_GT(inside, 20) << name;
        EXPECT_EQ(outside, 0) << name;
    }
}
