/*
 * Tests the track controller, which draws a track's coordinates onto a line layer, a selection
 * layer and a decoration layer and places markers along them. Each test fills the fixture's shared
 * track, mostly from view positions, and builds the controller with makeController. It then runs
 * update and reads back layer state, point visibility or pixels from drawLayer and render. Tests
 * that rebuild the controller in a loop call prepareRemovalFromMap at the end of each round. The
 * pan tests compare every point's map position with the map's own projection after each move.
 */
#include "MapTrackFixture.h"

#include "framework/drawing/ColorAdditions.h"
#include "framework/map/QZMapDirectionMarker.h"
#include "framework/map/QZMapFixedLocationMarker.h"
#include "framework/map/QZMapTrackAnnotationMarker.h"
#include "framework/map/QZMapTrackDrawer.h"

#include <limits>

namespace {

using namespace tarvik::test;
using platform::Color;

// True when every pixel is fully transparent; a zero-size image also counts as empty.
bool trackImageIsEmpty(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() != 0)
                return false;
    return true;
}

class MapTrackControllerTest : public MapTrackFixture {};

TEST_F(MapTrackControllerTest, LayersStackAroundTheLineAndNeverAnimate)
{
    auto& tracks = makeController();
    // The decoration layer sits below the line at 99 by default and moves above it, to 102, when
    // decorations are drawn on the track; the selection stays on top at 105.
    EXPECT_EQ(tracks.trackLayer()->zPosition(), 100.0);
    EXPECT_EQ(tracks.selectionLayer()->zPosition(), 105.0);
    EXPECT_EQ(tracks.decorationLayerOverlay()->zPosition(), 99.0);
    preferences->setTrackDecorationStyle(QZMapTrackDrawer::DecorationOnTrack);
    EXPECT_EQ(tracks.decorationLayerOverlay()->zPosition(), 102.0);
    for (const auto& layer : {tracks.trackLayer(), tracks.selectionLayer(), tracks.decorationLayerOverlay()}) {
        EXPECT_EQ(layer->superlayer(), parent.get());
        EXPECT_EQ(layer->anchorPoint(), QPointF(0, 0));
        // Each key must be present and map to null, which is how these layers turn off animation
        // of contents and position changes.
        ASSERT_TRUE(layer->actions().contains(QStringLiteral("contents")));
        EXPECT_EQ(layer->actions().value(QStringLiteral("contents")), nullptr);
        ASSERT_TRUE(layer->actions().contains(QStringLiteral("position")));
        EXPECT_EQ(layer->actions().value(QStringLiteral("position")), nullptr);
    }
    // Removal detaches the layers from the map's parent layer.
    tracks.prepareRemovalFromMap();
    EXPECT_EQ(tracks.trackLayer()->superlayer(), nullptr);
}

TEST_F(MapTrackControllerTest, AnEmptyTrackUpdatesAndDrawsNothing)
{
    auto& tracks = makeController();
    update(true);
    // An empty track gets no detail bits, still counts as a first update, and has no last or
    // indexed coordinate.
    EXPECT_EQ(tracks.currentTrackDetails(), 0);
    EXPECT_TRUE(tracks.isFirstUpdate());
    EXPECT_TRUE(trackImageIsEmpty(drawLayer(tracks.trackLayer())));
    EXPECT_EQ(tracks.lastCoordinate(), nullptr);
    EXPECT_EQ(tracks.coordinateAtIndex(0), nullptr);

    // A track emptied in place leaves no picture behind at the next update.
    tracks.addCoordinatesToTrack({coordinateAtView({300, 300}), coordinateAtView({500, 300})});
    update(true);
    EXPECT_EQ(pixelAtPoint(render(), {400, 300}), QColor(preferences->trackColor().toQColor().rgb()));
    // Emptying the track drops its extents; the following update must clear the old line to the
    // white background.
    tracks.replaceCoordinates({});
    EXPECT_EQ(tracks.trackExtents(), nullptr);
    update(false);
    EXPECT_EQ(pixelAtPoint(render(), {400, 300}), QColor(255, 255, 255));
}

TEST_F(MapTrackControllerTest, DetailFollowsTheDiagonalWithStrictThresholds)
{
    struct Case {
        double diagonal;
        bool recorder;
        int details;
    };
    // Each case is diagonal in points, recorder mode and expected detail bits: above 100 gives 27,
    // between 70 and 100 gives 25, between 10 and 70 gives 5, below 10 gives 4, and recorder mode
    // gives 1 whatever the size.
    const Case cases[] = {{100.5, false, 27}, {99.5, false, 25}, {70.5, false, 25}, {69.5, false, 5},
                          {10.5, false, 5},   {9.5, false, 4},   {9.5, true, 1},    {50, true, 1}};
    for (const Case& c : cases) {
        // The track and recorder mode are set before makeController so each round's controller
        // starts from them.
        track->clear();
        addViewPoints({{300, 300}, {300 + c.diagonal, 300}});
        preferences->setRecorderMode(c.recorder);
        auto& tracks = makeController();
        update(true);
        EXPECT_EQ(tracks.currentTrackDetails(), c.details) << c.diagonal << " " << c.recorder;
        // The line layer is hidden exactly when the detail bits lack QZMapTrackDetailLine; in that
        // case the first point is also marked invisible.
        EXPECT_EQ(tracks.trackLayer()->isHidden(), !(c.details & QZMapTrackDetailLine)) << c.diagonal;
        if (!(c.details & QZMapTrackDetailLine))
            EXPECT_FALSE((*track)[0]->visible());
        controller->prepareRemovalFromMap();
    }
}

TEST_F(MapTrackControllerTest, ZoomAboveFifteenShowsFullDetailAndPointsComeFromTheMap)
{
    // Above zoom 15 even a track only 5 points wide gets all detail bits, 27.
    map->setZoom(15.5);
    map->centerTo(QZMapCoordinate(47.37, 8.54));
    addViewPoints({{300, 300}, {302, 301}, {305, 300}});
    auto& tracks = makeController();
    update(true);
    EXPECT_EQ(tracks.currentTrackDetails(), 27);
    for (const auto& coordinate : *track) {
        // Each point's map position must match the map's projection to within 1e-6.
        const QPointF expected = map->devicePointForCoordinate(*coordinate);
        EXPECT_NEAR(coordinate->mapPoint().x(), expected.x(), 1e-6);
        EXPECT_NEAR(coordinate->mapPoint().y(), expected.y(), 1e-6);
    }
    EXPECT_FALSE(tracks.isFirstUpdate());
}

TEST_F(MapTrackControllerTest, ThinningHidesPointsWithinTheThresholdAndKeepsTheEnds)
{
    auto& tracks = makeController();
    struct Case {
        std::vector<QPointF> points;
        std::vector<bool> visible;
    };
    // Each case lists positions and the visibility optimizeTrack must leave; one controller runs
    // all cases, so visibility set in one case must not leak into the next.
    const Case cases[] = {
        {{{0, 0}, {0, 0}}, {true, true}},                      // identical: hidden, then shown again
        {{{0, 0}, {0.5, 0}, {5, 0}}, {true, false, true}},     // only the middle hidden
        {{{0, 0}, {0.5, 0}, {0.9, 0}}, {true, false, true}},   // last two within the first's threshold
        {{{0, 0}, {1, 0}, {2.5, 0}}, {true, false, true}},     // exactly the threshold apart is hidden
        {{{0, 0}, {3, 0}, {3.5, 0}, {3.7, 0}}, {true, true, false, false}},
    };
    for (const Case& c : cases) {
        track->clear();
        for (const QPointF point : c.points)
            track->push_back(coordinateAt(point.x(), point.y()));
        tracks.optimizeTrack();
        for (size_t i = 0; i < c.points.size(); ++i)
            EXPECT_EQ((*track)[i]->visible(), c.visible[i]) << c.points.size() << " points, index " << i;
    }
}

TEST_F(MapTrackControllerTest, CoordinatesWithoutAFinitePositionAreNeverShownNorBounded)
{
    // Index 1 gets a NaN longitude and index 3, a copy of the last point, an infinite latitude;
    // neither may be shown or widen the extents.
    addViewPoints({{200, 300}, {400, 300}});
    auto broken = coordinateAtView({300, 300});
    broken->setLongitude(std::numeric_limits<double>::quiet_NaN());
    track->insert(track->begin() + 1, broken);
    track->push_back(coordinateAtView({400, 300}));
    (*track)[3]->setLatitude(std::numeric_limits<double>::infinity());
    auto& tracks = makeController();
    ASSERT_NE(tracks.trackExtents(), nullptr);
    EXPECT_TRUE(std::isfinite(tracks.trackExtents()->northEastLatitude()));
    update(true);
    EXPECT_EQ(tracks.currentTrackDetails(), 27);
    EXPECT_TRUE((*track)[0]->visible());
    EXPECT_FALSE((*track)[1]->visible());
    EXPECT_TRUE((*track)[2]->visible());
    EXPECT_FALSE((*track)[3]->visible());
    // A point without a finite position keeps its default map point of (0, 0).
    EXPECT_EQ(broken->mapPoint(), QPointF()); // never projected
}

TEST_F(MapTrackControllerTest, OutsideTheHighlightTheTrackIsGreyAndUndecorated)
{
    preferences->setTrackColor(Color::calibratedRGB(1.0, 0.0, 0.0));
    // Points every 10 along the line put index 20 at x 300 and index 40 at x 500.
    addViewPolyline({{100, 300}, {700, 300}}, 10);
    for (const auto& coordinate : *track)
        coordinate->setDecorationColor(QColor(0, 0, 255));
    auto& tracks = makeController();
    update(true);
    tracks.highlightTrackFromIndex(20, 40); // x 300 to 500
    const QImage line = drawLayer(tracks.trackLayer());
    const QImage decoration = drawLayer(tracks.decorationLayerOverlay());
    // Outside the highlight the line takes the desaturated track colour and the decoration band 8
    // points above the line is transparent.
    const QColor grey = desaturatedColor(preferences->trackColor()).toQColor();
    EXPECT_EQ(pixelAtPoint(line, {400, 300}), QColor(255, 0, 0));
    EXPECT_EQ(pixelAtPoint(line, {200, 300}).red(), grey.red());
    EXPECT_EQ(pixelAtPoint(line, {200, 300}).green(), grey.green());
    EXPECT_EQ(pixelAtPoint(decoration, {400, 292}), QColor(0, 0, 255)); // the band right of travel
    EXPECT_EQ(pixelAtPoint(decoration, {200, 292}).alpha(), 0);

    // Removing the highlight redraws the whole line red and decorates it throughout.
    tracks.removeTrackHighlights();
    const QImage full = drawLayer(tracks.trackLayer());
    const QImage decorated = drawLayer(tracks.decorationLayerOverlay());
    EXPECT_EQ(pixelAtPoint(full, {200, 300}), QColor(255, 0, 0));
    EXPECT_EQ(pixelAtPoint(decorated, {200, 292}), QColor(0, 0, 255));
}

TEST_F(MapTrackControllerTest, PreferenceChangesRedrawOnlyWhatTheyChange)
{
    addViewPolyline({{100, 300}, {700, 300}}, 10);
    auto& tracks = makeController();
    update(true);
    // Draws anything pending, so needsDisplay afterwards reflects only the next preference change.
    const auto settle = [&] {
        for (const auto& layer : {tracks.trackLayer(), tracks.selectionLayer(), tracks.decorationLayerOverlay()})
            layer->displayIfNeeded();
    };
    // Under decoration styles 0 and 3 a flipped orientation must not mark the decoration layer for
    // redrawing; under style 2 it must.
    for (const int style : {0, 3}) {
        preferences->setTrackDecorationStyle(style);
        settle();
        preferences->setTrackDecorationOrientation(1 - preferences->trackDecorationOrientation());
        EXPECT_FALSE(tracks.decorationLayerOverlay()->needsDisplay()) << style;
    }
    preferences->setTrackDecorationStyle(2);
    settle();
    preferences->setTrackDecorationOrientation(1 - preferences->trackDecorationOrientation());
    EXPECT_TRUE(tracks.decorationLayerOverlay()->needsDisplay());

    settle();
    preferences->setEffectiveTrackPointDensity(2.0); // higher: waits for the next update
    EXPECT_FALSE(tracks.trackLayer()->needsDisplay());
    // Lowering the density again marks the line layer at once.
    preferences->setEffectiveTrackPointDensity(1.0);
    EXPECT_TRUE(tracks.trackLayer()->needsDisplay());
}

TEST_F(MapTrackControllerTest, MarkersFindTheirReferenceCoordinates)
{
    // Indices 0 and 1 share one place and indices 2 and 3 share another; index 4 lies below and to
    // the right.
    addViewPoints({{200, 300}, {200, 300}, {300, 300}, {300, 300}, {400, 350}});
    auto& tracks = makeController();
    update(true);
    const auto first = tracks.addAnnotationMarkerAtCoordinate(0, QStringLiteral("Start"), Color::white());
    ASSERT_NE(first, nullptr);
    // Index 0 has nothing before it, so its reference is index 1 from after it, and the marker's
    // orientation is flipped.
    EXPECT_EQ(first->previousCoordinate(), (*track)[1]);
    EXPECT_TRUE(first->orientationFlipped());
    const auto later = tracks.addAnnotationMarkerAtCoordinate(3, QStringLiteral("Turn"), Color::white());
    EXPECT_EQ(later->previousCoordinate(), (*track)[1]); // past the equal coordinate at index 2
    EXPECT_FALSE(later->orientationFlipped());
    // With true, index 0, equal to index 1, is not returned and nothing is left; with false index
    // 0 is returned.
    EXPECT_EQ(tracks.previousCoordinateForCoordinate(1, true), nullptr);
    EXPECT_EQ(tracks.previousCoordinateForCoordinate(1, false), (*track)[0]);
    // Index 9 is past the five points, so no star marker is made.
    EXPECT_EQ(tracks.addStarMarkerForCoordinate(9, Color::white()), nullptr);

    const auto& markers = tracks.markerController().markers();
    const auto holdsFirst = [&] { return std::count(markers.begin(), markers.end(), first) == 1; };
    // A removed marker stays in the list while it fades out and is gone after half a second; the
    // other marker stays.
    tracks.removeMarkers({first});
    EXPECT_TRUE(holdsFirst()); // fading out
    elapse(0.5);
    EXPECT_FALSE(holdsFirst());
    EXPECT_EQ(std::count(markers.begin(), markers.end(), later), 1);
}

TEST_F(MapTrackControllerTest, ATrackTooSmallShowsThePlaceholderWithTheDelegatesText)
{
    // A diagonal of about 44.7 points lies in the 10 to 70 band, where the placeholder marker is
    // shown instead of the line.
    addViewPoints({{300, 300}, {340, 320}});
    auto& tracks = makeController();
    update(true);
    const auto& placeholder = tracks.markerController().trackLocationMarker();
    EXPECT_FALSE(placeholder->isHidden());
    EXPECT_EQ(placeholder->markerText(), QStringLiteral("Morning run"));
    // The placeholder stands at the centre of the extents, the midpoint of (300, 300) and (340,
    // 320), which is (320, 310).
    EXPECT_EQ(placeholder->mapPoint(), tracks.trackExtents()->centerMapPoint());
    EXPECT_NEAR(placeholder->mapPoint().x(), 320, 0.5);
    EXPECT_NEAR(placeholder->mapPoint().y(), 310, 0.5);
}

} // namespace

namespace {

// A pan at an unchanged zoom moves the drawn layers instead of drawing them again; whatever is
// drawn later still lands on the points' current places.
TEST_F(MapTrackControllerTest, APanMovesTheDrawnLayersAndLaterRedrawsStayInPlace)
{
    preferences->setTrackColor(Color::calibratedRGB(1.0, 0.0, 0.0));
    // Without direction markers the probes see only the line colour.
    preferences->setShowsDirectionMarkers(false);
    addViewPolyline({{300, 300}, {500, 300}}, 2);
    auto& tracks = makeController();
    update(true);
    const QPointF placed = tracks.trackLayer()->position();
    EXPECT_EQ(pixelAtPoint(render(), {400, 300}), QColor(255, 0, 0));

    map->setPixelOrigin(map->pixelOrigin() + QPointF(9, -20)); // the map moves left and up
    // An update without a redraw at the same zoom must move the layer and leave it clean.
    update(false);
    EXPECT_FALSE(tracks.trackLayer()->needsDisplay());
    // Index 50 stood at (400, 300) before the pan, since 300 + 50 × 2 = 400; the pan shifts x by
    // −9 and y by 20 in either direction.
    const QPointF moved = (*track)[50]->mapPoint() - QPointF(400, 300);
    EXPECT_NEAR(moved.x(), -9, 1e-6);
    EXPECT_NEAR(std::abs(moved.y()), 20, 1e-6);
    // The layer moves by exactly the points' shift, so the drawn line keeps its place on the map.
    EXPECT_EQ(tracks.trackLayer()->position(), placed + moved);
    const QImage panned = render();
    EXPECT_EQ(pixelAtPoint(panned, QPointF(310, 300) + moved), QColor(255, 0, 0));
    EXPECT_EQ(pixelAtPoint(panned, QPointF(490, 300) + moved), QColor(255, 0, 0));
    EXPECT_EQ(pixelAtPoint(panned, {400, 300}), QColor(255, 255, 255));

    // The highlight draws the line anew, and the new picture must land on the moved points.
    tracks.highlightTrackFromIndex(0, 50); // drawn anew where the layer now stands
    const QImage highlighted = render();
    EXPECT_EQ(pixelAtPoint(highlighted, QPointF(350, 300) + moved), QColor(255, 0, 0));
    const QColor grey = pixelAtPoint(highlighted, QPointF(450, 300) + moved); // beyond the highlight
    EXPECT_EQ(grey.red(), grey.green());
    EXPECT_LT(grey.red(), 250);

    // A zoom change marks the line layer for a full redraw.
    map->setZoom(map->zoom() + 1.0); // a zoom draws again at the new places
    update(true);
    EXPECT_TRUE(tracks.trackLayer()->needsDisplay());
}

// A pan moves the placed points through their frame; every point must still stand exactly where
// the map projects it, also after one of them was moved by hand, taken by a second track or
// copied, and after the track grew in place.
TEST_F(MapTrackControllerTest, PannedPointsStandWhereTheMapProjectsThem)
{
    addViewPolyline({{100, 100}, {700, 500}}, 3);
    auto& tracks = makeController();
    update(true);
    const auto expectProjected = [&](const char* step) {
        for (const auto& coordinate : *track) {
            const QPointF projected = map->devicePointForCoordinate(*coordinate);
            // Exact equality: a pan must place each point exactly where the map projects it.
            ASSERT_EQ(coordinate->mapPoint().x(), projected.x()) << step;
            ASSERT_EQ(coordinate->mapPoint().y(), projected.y()) << step;
        }
    };
    const auto pan = [&](QPointF by) {
        map->setPixelOrigin(map->pixelOrigin() + by);
        update(false);
    };
    pan({9, -20});
    expectProjected("pan");

    (*track)[10]->setMapPoint({1, 1}); // a point moved by hand is placed anew at the next pan
    pan({-3.5, 7});
    expectProjected("moved point");

    const QZMapCoordinate copy = *(*track)[20]; // a copy stands where its original stood, in no frame
    pan({4, 4});
    expectProjected("copy");
    // The pan of (4, 4) moved the original by (−4, +4), so the copy left behind is 4 right and 4
    // up of it.
    EXPECT_EQ(copy.mapPoint(), (*track)[20]->mapPoint() + QPointF(4, -4));

    // A second controller over the same points, drawn once over the whole view, places them in its
    // own frame too.
    auto second = std::make_unique<QZMapTrackController>(preferences, map, &delegates, track, parent.get(), nullptr,
                                                         nullptr, nullptr); // the same points on a second track
    second->updateTrackInFrame(QRectF(0, 0, 800, 600), map->extents(), false, true);
    pan({-11, 2});
    expectProjected("second track");
    // The second controller is detached before it is destroyed, and the points must still follow
    // the remaining controller's pans.
    second->prepareRemovalFromMap();
    second.reset();

    track->push_back(coordinateAtView({650, 420})); // grown in place, the track told of it
    // updateCoordinates tells the controller that the track grew, so the new point is placed with
    // the rest at the next pan.
    tracks.updateCoordinates();
    pan({5, 5});
    expectProjected("grown");
}

} // namespace
