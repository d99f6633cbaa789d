/*
 * Tests how the selection handle, hover lens, selection point, place markers and add-place marker
 * size, place and draw themselves. The fixture's place helper builds a red-tinted place marker at
 * (200, 150) with a given count and colour mix and moves it into place without animation. drawing
 * renders a marker's layer into an image of its bounds at scale 1 so pixels can be sampled.
 * whiteRun counts near-white pixels along the middle row to compare badge widths. Most tests check
 * layer geometry first, then sample the drawing at points relative to the layer centre.
 */
#include "framework/map/QZMapCoordinatePlaceMarker.h"
#include "framework/map/QZMapCoordinateSelectionPointMarker.h"
#include "framework/map/QZMapHoverMarker.h"
#include "framework/map/QZMapPlaceMarker.h"
#include "framework/map/QZMapSelectionMarker.h"
#include "platform/graphics/Image.h"

#include "MapMarkerFixture.h"

#include <QPainter>

using platform::Color;
using tarvik::test::coordinateAt;

namespace {

const Color kRed = Color::calibratedRGB(1, 0, 0);
const Color kBlue = Color::calibratedRGB(0, 0, 1);

class MapSelectionAndPlaceMarkersTest : public tarvik::test::MapMarkerFixture {
protected:
    std::shared_ptr<QZMapPlaceMarker> place(qint64 count, const QZMapPlaceColorInfo& colors = {})
    {
        auto marker = std::make_shared<QZMapPlaceMarker>(coordinateAt(200, 150), preferences, parent.get());
        marker->setTintColor(kRed);
        marker->setNumberOfRepresentingPlaces(count);
        marker->setColorInfo(colors);
        // Placing without animation sets the layer geometry at once, so tests can read bounds and
        // position right after.
        marker->moveIntoPlaceWithAnimation(false);
        return marker;
    }
    // What the marker's layer draws, at its own size and scale 1 (y-up points).
    static QImage drawing(QZMarker& marker)
    {
        // The image has the layer's bounds size, so pixel points are relative to the layer, with
        // the centre at half its size.
        const QSizeF size = marker.layer()->bounds().size();
        return platform::Image::drawn(size, 1.0, [&](QPainter& painter) {
                   marker.drawLayer(*marker.layer(), painter);
               })
            .bitmap();
    }
    static QColor at(const QImage& image, QPointF point) { return tarvik::test::pixelAtPoint(image, point); }
    // How many whitish pixels the middle row has.
    static int whiteRun(const QImage& image)
    {
        int count = 0;
        // The middle row crosses the badge's widest part.
        const int y = image.height() / 2;
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // A pixel counts as white when mostly opaque and all three channels exceed 220.
            count += c.alpha() > 200 && c.red() > 220 && c.green() > 220 && c.blue() > 220 ? 1 : 0;
        }
        return count;
    }
};

} // namespace

TEST_F(MapSelectionAndPlaceMarkersTest, HandlesGrowWhenHighlightedKeepingTheirCentre)
{
    auto handle = std::make_shared<QZMapSelectionMarker>(preferences, parent.get());
    EXPECT_TRUE(handle->isHidden());
    EXPECT_EQ(handle->layerZPosition(), 148);
    EXPECT_TRUE(handle->layer()->needsDisplayOnBoundsChange());
    // (100.4, 60.6) lands on position (100, 61), so the handle's position is rounded to whole
    // points.
    handle->setCoordinate(coordinateAt(100.4, 60.6));
    // The previous coordinate lies to the left, so the track runs right through the handle.
    handle->setPreviousCoordinate(coordinateAt(80, 60.6));
    handle->moveIntoPlaceWithAnimation(false);
    EXPECT_EQ(handle->layer()->bounds().size(), QSizeF(26, 26));
    EXPECT_EQ(handle->layer()->position(), QPointF(100, 61));
    EXPECT_EQ(handle->layer()->frame().center(), QPointF(100, 61));

    // Highlighting grows the bounds from 26 to 44 at once, around the same centre.
    handle->setHighlit(true);
    EXPECT_EQ(handle->layer()->bounds().size(), QSizeF(44, 44));
    EXPECT_EQ(handle->layerFrame().size(), QSizeF(44, 44));
    EXPECT_FALSE(handle->layer()->hasAnimations()); // at once
    EXPECT_EQ(handle->layer()->frame().center(), QPointF(100, 61));
    EXPECT_EQ(handle->magnifyingGlassFillColor(), Color::calibratedWhite(0.8, 1.0));
    handle->setHighlit(false);
    EXPECT_EQ(handle->layer()->bounds().size(), QSizeF(26, 26));
    EXPECT_DOUBLE_EQ(handle->magnifyingGlassFillColor().alphaComponent(), 0.85);

    // The bar lies across the track: knobs above and below a track running right.
    const QImage image = drawing(*handle);
    // In the 26-point drawing the centre is (13, 13): 7 points either side across the track is
    // opaque, while 8 points along it is nearly clear.
    EXPECT_GT(at(image, {13, 13 + 7}).alpha(), 100);
    EXPECT_GT(at(image, {13, 13 - 7}).alpha(), 100);
    EXPECT_LT(at(image, {13 + 8, 13}).alpha(), 30);
}

TEST_F(MapSelectionAndPlaceMarkersTest, HoverLensShrinksInEditModeAndSelectionPointLensIsAsWideAsTheTrack)
{
    auto lens = std::make_shared<QZMapHoverMarker>(preferences, parent.get());
    EXPECT_EQ(lens->type(), QZMarkerTypeAttention);
    lens->setCoordinate(coordinateAt(50, 50));
    lens->moveIntoPlaceWithAnimation(false);
    // The lens is 18 points wide, 10 in edit mode, and returns to 18 without moving when edit mode
    // ends.
    EXPECT_EQ(lens->layer()->bounds().size(), QSizeF(18, 18));
    lens->setEditMode(true);
    EXPECT_EQ(lens->layer()->bounds().size(), QSizeF(10, 10));
    lens->setEditMode(false);
    EXPECT_EQ(lens->layer()->bounds().size(), QSizeF(18, 18));
    EXPECT_EQ(lens->layer()->position(), QPointF(50, 50));

    // A lens that never gets a coordinate.
    auto nowhere = std::make_shared<QZMapHoverMarker>(preferences, parent.get());
    nowhere->moveIntoPlaceWithAnimation(false);
    const QImage empty = drawing(*nowhere);
    EXPECT_EQ(at(empty, {9, 9}).alpha(), 0); // no coordinate: nothing drawn

    // The colour is set before the point marker is made; its fill is expected to be that colour
    // and its rim a 0.2 shadow of it.
    preferences->setTrackSelectionColor(kBlue);
    auto point = std::make_shared<QZMapCoordinateSelectionPointMarker>(coordinateAt(30.4, 40.6), preferences,
                                                                       parent.get());
    point->moveIntoPlaceWithAnimation(false);
    // Its z-position, 130, lies between place markers (120) and selection handles (148).
    EXPECT_EQ(point->layerZPosition(), 130);
    EXPECT_EQ(point->layer()->bounds().size(), QSizeF(8, 8));
    EXPECT_EQ(point->layer()->position(), QPointF(30.4, 40.6)); // not rounded
    EXPECT_EQ(point->magnifyingGlassFillColor(), kBlue);
    EXPECT_EQ(point->magnifyingGlassRimColor(), kBlue.shadow(0.2));
}

TEST_F(MapSelectionAndPlaceMarkersTest, ClusterSizeFollowsItsCountText)
{
    auto five = place(5);
    EXPECT_EQ(five->counterText(), QStringLiteral("5"));
    // A single digit is narrower than 12, so the diameter takes the floor: 12 + 18 = 30; the layer
    // is 46, 8 more on each side.
    EXPECT_LT(five->placeMarkerContentSize().width(), 12.0);
    EXPECT_DOUBLE_EQ(five->diameter(), 30.0);
    EXPECT_EQ(five->layer()->bounds().size(), QSizeF(46, 46));
    // The frame is centred on the coordinate: (200 - 23, 150 - 23).
    EXPECT_EQ(five->layerFrame().topLeft(), QPointF(200 - 23, 150 - 23));
    EXPECT_EQ(five->layerZPosition(), 120);

    auto many = place(1234);
    EXPECT_GT(many->diameter(), 30.0);
    // The diameter is the larger of 12 and the text width, plus 18.
    EXPECT_DOUBLE_EQ(many->diameter(), std::max(12.0, many->placeMarkerContentSize().width()) + 18.0);
    EXPECT_GT(whiteRun(drawing(*many)), whiteRun(drawing(*five)) + 8); // the badge widens

    // The diameter is kept until the count changes.
    five->setNumberOfRepresentingPlaces(123456);
    EXPECT_GT(five->diameter(), 30.0);
    // A count change leaves the marker needing an update.
    EXPECT_TRUE(five->needsUpdate());
}

TEST_F(MapSelectionAndPlaceMarkersTest, OnlyAClusterOfSeveralCountedColoursShowsAPie)
{
    // One colour only: no pie.
    EXPECT_FALSE(place(3, {{kBlue, 3}})->drawsColorPie());
    // Two colours, each counted zero times: no pie.
    EXPECT_FALSE(place(3, {{kBlue, 0}, {Color::calibratedRGB(0, 1, 0), 0}})->drawsColorPie());
    // Count 0 is a single place, so no pie even with two counted colours.
    EXPECT_FALSE(place(0, {{kBlue, 1}, {Color::calibratedRGB(0, 1, 0), 1}})->drawsColorPie());
    // Two colours counted once each in a cluster of two make a pie.
    auto pie = place(2, {{kBlue, 1}, {Color::calibratedRGB(0, 1, 0), 1}});
    EXPECT_TRUE(pie->drawsColorPie());
    EXPECT_EQ(pie->bubbleFillStartColor(), Color::black());

    // Clockwise from twelve: blue on the right half, green on the left; a single colour shows the tint.
    const QImage pieImage = drawing(*pie);
    const QPointF centre(23, 23);
    // Sampled 12 points right and left of the centre (23, 23), inside the 30-point disc.
    EXPECT_GT(at(pieImage, centre + QPointF(12, 0)).blue(), 200);
    EXPECT_GT(at(pieImage, centre - QPointF(12, 0)).green(), 200);
    // A one-colour cluster falls back to the red tint on both sides.
    const QImage tinted = drawing(*place(3, {{kBlue, 3}}));
    EXPECT_GT(at(tinted, centre + QPointF(12, 0)).red(), 200);
    EXPECT_GT(at(tinted, centre - QPointF(12, 0)).red(), 200);
}

TEST_F(MapSelectionAndPlaceMarkersTest, ASinglePlaceDrawsTheLightRingInsteadOfACount)
{
    auto single = place(0);
    // Count 0 draws no count text.
    EXPECT_FALSE(single->drawsPlaceMarkerContent());
    const QImage image = drawing(*single);
    const QPointF centre(23, 23);
    // The ring (radius 8 about the centre) is light on the red disc; inside and outside it red shows.
    const QColor ring = at(image, centre + QPointF(8, 0));
    EXPECT_GT(ring.green(), 150);
    EXPECT_GT(at(image, centre).red(), 200);
    EXPECT_LT(at(image, centre).green(), 60);
    EXPECT_LT(at(image, centre + QPointF(12, 0)).green(), 60);
}

TEST_F(MapSelectionAndPlaceMarkersTest, SettingTheSameColoursAgainComputesNothing)
{
    auto marker = place(4, {{kBlue, 3}, {kRed, 1}});
    // The sum adds each colour's count: 3 + 1 = 4, later 3 + 5 = 8.
    EXPECT_EQ(marker->colorInfoSum(), 4);
    marker->moveIntoPlaceWithAnimation(false);
    ASSERT_FALSE(marker->needsUpdate());
    marker->setColorInfo({{kBlue, 3}, {kRed, 1}});
    // Equal colour info leaves no update pending.
    EXPECT_FALSE(marker->needsUpdate());
    marker->setColorInfo({{kBlue, 3}, {kRed, 5}});
    EXPECT_EQ(marker->colorInfoSum(), 8);
    EXPECT_TRUE(marker->needsUpdate());
}

TEST_F(MapSelectionAndPlaceMarkersTest, PlaceMarkersScaleAboutTheirCentreAndWobbleWhenLeft)
{
    auto marker = place(5);
    const QPointF centre(23, 23);
    // Each of the four transforms maps the centre (23, 23) to itself, so every scaling happens
    // about the centre.
    for (const QTransform& t : {marker->inactiveTransform(), marker->underdriveTransform(), marker->overdriveTransform(),
                                marker->revealStartTransform()})
        EXPECT_EQ(t.map(centre), centre);
    // At rest the marker is scaled to 0.85.
    EXPECT_DOUBLE_EQ(marker->layer()->transform().m11(), 0.85); // resting
    EXPECT_DOUBLE_EQ(marker->wobbleDeactivationDuration(), 0.08);
}

TEST_F(MapSelectionAndPlaceMarkersTest, TheAddPlaceMarkerShowsATintedPlus)
{
    auto marker = std::make_shared<QZMapCoordinatePlaceMarker>(coordinateAt(100, 100), preferences, parent.get());
    ASSERT_FALSE(marker->plusImage().isNull()) << "the plus template image is missing from the resources";
    EXPECT_EQ(marker->plusImage().size(), QSizeF(20, 20));
    EXPECT_TRUE(marker->drawsPlaceMarkerContent());
    // The add-place marker is 38 wide; the sampled centre (27, 27) matches a 54-point layer, 38
    // plus 8 on each side.
    EXPECT_DOUBLE_EQ(marker->diameter(), 38.0);
    marker->setTintColor(kBlue);
    marker->moveIntoPlaceWithAnimation(false);
    const QImage image = drawing(*marker);
    const QPointF centre(27, 27);
    const QColor plus = at(image, centre);
    // The plus takes the blue tint set above.
    EXPECT_GT(plus.blue(), 200);
    EXPECT_LT(plus.red(), 60);
    // Beside the plus lies its light background.
    EXPECT_GT(at(image, centre + QPointF(7, 7)).red(), 200);
}
