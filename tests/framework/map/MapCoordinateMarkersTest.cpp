/*
 * Tests the placement, drawing state and animation of markers that sit on one track coordinate:
 * direction arrows, track annotation tags, point highlight, fixed location and star bubbles, and
 * the current location beacon with its pulse. Each test builds markers on the fixture's bare
 * parent layer with the fixture's preferences, then calls moveIntoPlaceWithAnimation(false) before
 * it reads the layer geometry. Coordinates come from coordinateAt, so the map points are chosen
 * directly and no map is involved, except in the beacon test that uses a QZMap. The fixture's
 * manual clock stands still, so animated steps run only when a test calls turn() or elapse().
 */
#include "framework/drawing/QZColors.h"
#include "framework/map/QZMap.h"
#include "framework/map/QZMapCurrentLocationBeacon.h"
#include "framework/map/QZMapDirectionMarker.h"
#include "framework/map/QZMapFixedLocationMarker.h"
#include "framework/map/QZMapMarkerGeometry.h"
#include "framework/map/QZMapPointHighlightMarker.h"
#include "framework/map/QZMapStarMarker.h"
#include "framework/map/QZMapTrackAnnotationMarker.h"

#include "MapMarkerFixture.h"

using tarvik::test::coordinateAt;
using tarvik::test::transformNear;

namespace {

class MapCoordinateMarkersTest : public tarvik::test::MapMarkerFixture {
protected:
    // `at` is the marker's own coordinate and `from` the previous one on the track; the tests pass
    // nullptr for either to cover a marker with no place or no direction.
    std::shared_ptr<QZMapDirectionMarker> direction(const Ref<QZMapCoordinate>& at, const Ref<QZMapCoordinate>& from)
    {
        return std::make_shared<QZMapDirectionMarker>(at, from, preferences, parent.get());
    }
    // Takes plain map points and wraps them with coordinateAt. The text is set so the tag has
    // something to lay out and measure.
    std::shared_ptr<QZMapTrackAnnotationMarker> annotation(QPointF at, QPointF from)
    {
        auto marker = std::make_shared<QZMapTrackAnnotationMarker>(coordinateAt(at.x(), at.y()),
                                                                   coordinateAt(from.x(), from.y()), preferences,
                                                                   parent.get());
        marker->setMarkerText(QStringLiteral("Lap 3"));
        return marker;
    }
    // The beacon has no coordinate until setCurrentLocation is called, so tests that read its
    // position call that first.
    std::shared_ptr<QZMapCurrentLocationBeacon> beacon()
    {
        return std::make_shared<QZMapCurrentLocationBeacon>(preferences, parent.get());
    }
};

} // namespace

TEST_F(MapCoordinateMarkersTest, DirectionMarkerDrawsADotWithoutADirectionAndIsCentredOnItsPoint)
{
    // Equal current and previous points give no direction to point along, so the marker draws a
    // dot; a null previous coordinate does the same on the next line.
    auto same = direction(coordinateAt(100, 80), coordinateAt(100, 80));
    EXPECT_FALSE(same->drawsDirectionArrow());
    EXPECT_FALSE(direction(coordinateAt(100, 80), nullptr)->drawsDirectionArrow());
    auto moving = direction(coordinateAt(100.4, 80.6), coordinateAt(90, 80));
    EXPECT_TRUE(moving->drawsDirectionArrow());

    moving->moveIntoPlaceWithAnimation(false);
    EXPECT_EQ(moving->layer()->anchorPoint(), QPointF(0.5, 0.5));
    // The layer sits on the point rounded to whole units: (100.4, 80.6) becomes (100, 81).
    EXPECT_EQ(moving->layer()->position(), QPointF(100, 81));
    EXPECT_EQ(moving->layer()->bounds().size(), QSizeF(22, 22));
    // frameOnTrack keeps the unrounded point: 100.4 - 11 = 89.4 and 80.6 - 11 = 69.6, with the
    // 22-unit size centred on it.
    EXPECT_EQ(moving->frameOnTrack(), QRectF(89.4, 69.6, 22, 22));
    EXPECT_EQ(moving->layerZPosition(), 150);

    // No coordinate: nothing to place, and drawing it draws nothing harmful.
    auto none = direction(nullptr, coordinateAt(1, 1));
    // With no coordinate, placing gives the marker no frame, and drawInRect must still return; the
    // test only needs it not to fail.
    none->moveIntoPlaceWithAnimation(false);
    EXPECT_FALSE(none->hasFrame());
    EXPECT_FALSE(none->drawsDirectionArrow());
    QImage image(22, 22, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    none->drawInRect(painter, QRectF(0, 0, 22, 22));
}

TEST_F(MapCoordinateMarkersTest, HidingTemporarilySetsTheArrowAsideOnceAndShowRestoresIt)
{
    // Travelling right (y up): the right-hand side is below the track.
    auto marker = direction(coordinateAt(100.4, 50.6), coordinateAt(90.4, 50.6));
    // Travelling from (90.4, 50.6) to (100.4, 50.6) means heading right, and the rounded resting
    // position is (100, 51).
    marker->moveIntoPlaceWithAnimation(false);
    marker->hideTemporarily();
    EXPECT_TRUE(marker->isTemporarilyHidden());
    // Set aside 16 units below the resting point (51 - 35), at reduced opacity.
    EXPECT_EQ(marker->layer()->position(), QPointF(100, 35));
    EXPECT_DOUBLE_EQ(marker->layer()->opacity(), 0.3);
    marker->layer()->setPosition(QPointF(7, 7)); // a second hide must not move it again
    // The layer was moved to (7, 7) on purpose; an unchanged position proves the second hide did
    // nothing.
    marker->hideTemporarily();
    EXPECT_EQ(marker->layer()->position(), QPointF(7, 7));

    marker->show();
    EXPECT_FALSE(marker->isTemporarilyHidden());
    // show() puts the layer back on the rounded point, not on the position it had before hiding.
    EXPECT_EQ(marker->layer()->position(), QPointF(100, 51));
    EXPECT_DOUBLE_EQ(marker->layer()->opacity(), 1.0);
    EXPECT_FALSE(marker->isHidden());
}

TEST_F(MapCoordinateMarkersTest, AnnotationAnglesSetTheTagAcrossTheTrackAndNeverUpsideDown)
{
    // Points are y-up map points; `angle` is the expected trackAngle in degrees.
    struct Case {
        QPointF from, to;
        double angle;
    };
    const Case cases[] = {
        {{50, 50}, {50, 50}, 0},     // no track to follow: not turned
        {{0, 50}, {100, 50}, 90},    // left to right
        {{100, 50}, {0, 50}, 270},   // right to left: 180 degrees less (modulo a turn)
        {{50, 0}, {50, 100}, 0},     // upwards: the text lies across, reading left to right
        {{50, 100}, {50, 0}, 0},     // downwards: the same, not upside down
        {{0, 0}, {100, 100}, -45},   // up and right
        {{100, 0}, {0, 100}, 45},    // up and left
    };
    for (const Case& c : cases) {
        // The helper takes the marker's point first and the previous point second, hence `to`
        // before `from`.
        auto marker = annotation(c.to, c.from);
        // The starting point is printed on failure to name the case that broke.
        EXPECT_NEAR(marker->trackAngle(), c.angle, 1e-9) << c.from.x() << "," << c.from.y();
    }

    // Flipped, a tag on a track from left to right turns as on one from right to left.
    auto marker = annotation({100, 50}, {0, 50});
    // Flipping a left-to-right tag gives the 270 of the right-to-left case instead of 90.
    marker->setOrientationFlipped(true);
    EXPECT_DOUBLE_EQ(marker->trackAngle(), 270.0);

    // Ratios that rounding pushed just past one still give angles, not NaN.
    EXPECT_DOUBLE_EQ(QZMapAsinDegrees(1.0 + 1e-15), 90.0);
    // The ratio is pushed slightly past the -1 limit, and the result is expected to be clamped to
    // 180.
    EXPECT_DOUBLE_EQ(QZMapAcosDegrees(-1.0 - 1e-15), 180.0);
}

TEST_F(MapCoordinateMarkersTest, AnnotationRestsSmallAtItsPointAndFlippingPutsItOnTheOtherSide)
{
    // Heading right along y = 150.6 toward (200.3, 150.6), so the tag angle is 90 as in the table
    // above.
    auto marker = annotation({200.3, 150.6}, {100, 150.6});
    marker->moveIntoPlaceWithAnimation(false);
    // The anchor at the right edge's middle pins the end of the tag to the point.
    EXPECT_EQ(marker->layer()->anchorPoint(), QPointF(1.0, 0.5));
    EXPECT_EQ(marker->layer()->position(), QPointF(200, 151));
    EXPECT_EQ(marker->layerZPosition(), 110);
    // The expected transform is the resting scale of 0.65 and the 90-degree track angle. The
    // 6-unit translate is composed last, so in Qt it acts in the tag's own coordinates and turns
    // and shrinks with it.
    QTransform expected;
    expected.scale(0.65, 0.65);
    expected.rotate(90);
    expected.translate(6, 0);
    EXPECT_TRUE(transformNear(marker->layer()->transform(), expected));
    // Signed distance of the drawn tag's centre from the track line at the rounded y of 151.
    const double sideUnflipped = marker->transformedLayerFrame().center().y() - 151;

    marker->setOrientationFlipped(true);
    // Marks the layout stale so the next placement lays the tag out again with the flipped
    // orientation.
    marker->setNeedsUpdate();
    marker->moveIntoPlaceWithAnimation(false);
    const double sideFlipped = marker->transformedLayerFrame().center().y() - 151;
    // The tag lies clearly off the line, and a negative product means the flipped tag lies on the
    // opposite side.
    EXPECT_GT(std::abs(sideUnflipped), 5.0);
    EXPECT_LT(sideUnflipped * sideFlipped, 0.0);
}

TEST_F(MapCoordinateMarkersTest, HighlightFixedAndStarMarkersStandOnTheirPoints)
{
    auto highlight = std::make_shared<QZMapPointHighlightMarker>(coordinateAt(120.4, 80.2), coordinateAt(100, 80),
                                                                 preferences, parent.get());
    highlight->setMarkerText(QStringLiteral("152 bpm"));
    highlight->moveIntoPlaceWithAnimation(false);
    const QRectF frame = highlight->layerFrame();
    // The tip sits at the rounded point, the margin above the frame's bottom, and stays there at any scale.
    EXPECT_NEAR(frame.x() + frame.width() / 2.0, 120, 1.0);
    EXPECT_DOUBLE_EQ(frame.y() + highlight->margin(), 80);
    // The tip in layer coordinates: half the width truncated, at the margin's height. The
    // transform must map it onto itself, so the 0.65 scale pivots at the tip.
    const QPointF tip(std::trunc(frame.width() / 2.0), highlight->margin());
    EXPECT_TRUE(transformNear(QTransform::fromTranslate(tip.x(), tip.y()),
                              QTransform::fromTranslate(highlight->layer()->transform().map(tip).x(),
                                                        highlight->layer()->transform().map(tip).y())));
    EXPECT_DOUBLE_EQ(highlight->layer()->transform().m11(), 0.65);

    auto fixed = std::make_shared<QZMapFixedLocationMarker>(preferences, parent.get());
    fixed->setMarkerText(QStringLiteral("Start"));
    // y = 60.4 rounds to 60, so the frame bottom plus the margin lands there. The identity
    // transform shows this bubble is not shrunk like the highlight.
    fixed->setMapPoint(QPointF(50.5, 60.4));
    fixed->moveIntoPlaceWithAnimation(false);
    EXPECT_EQ(fixed->tintColor(), QZColors::blueColor());
    EXPECT_DOUBLE_EQ(fixed->layerFrame().y() + fixed->margin(), 60);
    EXPECT_TRUE(fixed->layer()->transform().isIdentity());

    auto star = std::make_shared<QZMapStarMarker>(coordinateAt(30.6, 40.2), preferences, parent.get());
    star->moveIntoPlaceWithAnimation(false);
    EXPECT_EQ(star->type(), QZMarkerTypeNormal);
    // (30.6, 40.2) rounds to (31, 40), and the 38-unit frame is centred there: origin (12, 21).
    EXPECT_EQ(star->layerFrame(), QRectF(31 - 19, 40 - 19, 38, 38));
}

TEST_F(MapCoordinateMarkersTest, SignalQualityChoosesFillAndColourAndRedrawsTheBeacon)
{
    auto marker = beacon();
    struct Case {
        double quality;
        bool fill;
    };
    // Quality 0.5 still strokes and 0.51 fills, so only values above one half fill. The ends 0 and
    // 1 check the range limits.
    for (const Case& c : {Case{0.5, false}, Case{0.51, true}, Case{0.0, false}, Case{1.0, true}}) {
        preferences->setSignalQuality(c.quality);
        double diameter = 0, length = 0;
        bool fill = false, stroke = false;
        marker->markerDrawDiameter(&diameter, &length, &fill, &stroke);
        EXPECT_EQ(fill, c.fill) << c.quality;
        EXPECT_EQ(stroke, !c.fill) << c.quality;
        // Diameter and length stay the same whatever the quality.
        EXPECT_EQ(diameter, 20);
        EXPECT_EQ(length, 13);
    }
    preferences->setSignalQuality(1.0);
    EXPECT_EQ(marker->bubbleContentColor(), QZColors::blueColor());
    preferences->setSignalQuality(0.0);
    // Compared as RGBA values so only the resulting channels matter.
    EXPECT_EQ(marker->bubbleContentColor().toQColor().rgba(), QZColors::gray40().toQColor().rgba());

    marker->setCurrentLocation(QZMapCoordinate(47.0, 8.0));
    marker->coordinate()->setMapPoint(QPointF(100, 100));
    marker->moveIntoPlaceWithAnimation(false);
    // Draws the beacon once so that a later needsDisplay can only come from the quality change.
    marker->layer()->displayIfNeeded();
    ASSERT_FALSE(marker->layer()->needsDisplay());
    preferences->setSignalQuality(0.7);
    EXPECT_TRUE(marker->layer()->needsDisplay());
}

TEST_F(MapCoordinateMarkersTest, BeaconPointsAlongTheLastMoveOnceItHasOne)
{
    // A real map is used here because updateWithMap projects the coordinate itself; the first
    // location sits at the map's centre.
    QZMap map(preferences, QRectF(0, 0, 400, 300));
    map.setZoom(12);
    map.centerTo(QZMapCoordinate(47.0, 8.0));
    auto marker = beacon();
    marker->setCurrentLocation(QZMapCoordinate(47.0, 8.0));
    marker->updateWithMap(map);
    EXPECT_EQ(marker->previousCoordinate(), nullptr);
    EXPECT_FALSE(marker->drawsDirectionArrow());
    const QPointF centre = map.devicePointForCoordinate(QZMapCoordinate(47.0, 8.0));
    // The layer rests on the device point of the location, rounded like the other markers.
    EXPECT_EQ(marker->layer()->position(), QPointF(std::round(centre.x()), std::round(centre.y())));
    EXPECT_EQ(marker->layer()->bounds().size(), QSizeF(28, 28));

    // The second location turns the first into the previous coordinate. That coordinate keeps the
    // map point it had, so the arrow can point along the move.
    marker->setCurrentLocation(QZMapCoordinate(47.01, 8.01));
    marker->updateWithMap(map);
    ASSERT_NE(marker->previousCoordinate(), nullptr);
    EXPECT_DOUBLE_EQ(marker->previousCoordinate()->latitude(), 47.0);
    EXPECT_TRUE(marker->drawsDirectionArrow());
    EXPECT_EQ(marker->previousCoordinate()->mapPoint(), centre);
}

TEST_F(MapCoordinateMarkersTest, APulseRingsOutInFourStepsAndRefusesASecondOneMeanwhile)
{
    auto marker = beacon();
    // The pulse is a separate layer added to the parent, not to the beacon's layer. It stays
    // hidden until a pulse starts.
    const auto& pulse = marker->pulseLayer();
    EXPECT_EQ(pulse->superlayer(), parent.get());
    EXPECT_EQ(pulse->zPosition(), 149);
    EXPECT_TRUE(pulse->isHidden());
    EXPECT_EQ(pulse->path().bounds(), QRectF(4, 4, 20, 20));

    marker->setCurrentLocation(QZMapCoordinate(47.0, 8.0));
    marker->coordinate()->setMapPoint(QPointF(120.4, 90.6));
    marker->moveIntoPlaceWithAnimation(false);
    const platform::Color blue = QZColors::blueColor();
    marker->pulseWithColor(blue);
    EXPECT_TRUE(marker->pulseInProgress());
    EXPECT_FALSE(pulse->isHidden());
    // Placed on the rounded beacon point: (120.4, 90.6) becomes (120, 91).
    EXPECT_EQ(pulse->position(), QPointF(120, 91));
    EXPECT_EQ(pulse->fillColor(), blue.withAlpha(0.3));
    EXPECT_DOUBLE_EQ(pulse->lineWidth(), 2.0);

    // The first step animates nothing, so running the pending completions moves the pulse to its
    // next step, a scale of 3.5.
    turn();
    EXPECT_DOUBLE_EQ(pulse->transform().m11(), 3.5);
    // The line width is divided by the scale so the ring's stroke stays 2 units wide on screen.
    EXPECT_DOUBLE_EQ(pulse->lineWidth(), 2.0 / 3.5);
    // A pulse already in progress makes a second request change nothing: neither the colour nor
    // the scale.
    marker->pulseWithColor(platform::Color::calibratedRGB(1, 0, 0)); // refused
    EXPECT_EQ(pulse->fillColor(), blue.withAlpha(0.3));
    EXPECT_DOUBLE_EQ(pulse->transform().m11(), 3.5);

    // The extra millisecond carries the clock just past the end of the 0.75-second step, so its
    // completion runs.
    elapse(0.75 + 1e-3);
    EXPECT_DOUBLE_EQ(pulse->transform().m11(), 4.8);
    EXPECT_DOUBLE_EQ(pulse->opacity(), 0.0);
    EXPECT_DOUBLE_EQ(pulse->lineWidth(), 2.0 / 4.8);
    EXPECT_TRUE(marker->pulseInProgress());

    // After the final step the layer is hidden and reset to full opacity and identity. This is why
    // a new pulse is accepted right away below.
    elapse(0.39 + 1e-3);
    EXPECT_FALSE(marker->pulseInProgress());
    EXPECT_TRUE(pulse->isHidden());
    EXPECT_DOUBLE_EQ(pulse->opacity(), 1.0);
    EXPECT_TRUE(pulse->transform().isIdentity());

    marker->pulseWithColor(platform::Color::calibratedRGB(1, 0, 0));
    EXPECT_TRUE(marker->pulseInProgress());
    EXPECT_FALSE(pulse->isHidden());
}

TEST_F(MapCoordinateMarkersTest, ABeaconGoneMidPulseTakesItsPulseLayerAlong)
{
    auto marker = beacon();
    marker->setCurrentLocation(QZMapCoordinate(47.0, 8.0));
    marker->moveIntoPlaceWithAnimation(false);
    marker->pulseWithColor(QZColors::blueColor());
    turn();
    // A weak reference watches the pulse layer without keeping it alive.
    const std::weak_ptr<platform::Layer> pulse = marker->pulseLayer();
    marker.reset();
    // Destroying the beacon mid-pulse must leave the pulse layer either freed or detached from the
    // parent.
    elapse(2.0); // the remaining steps find no beacon
    EXPECT_TRUE(pulse.expired() || pulse.lock()->superlayer() == nullptr);
}
