/*
 * Tests the track drawer by painting into a 100 × 100 image at scale 1 and reading single pixels
 * back in y-up map points. The fixture shares one preferences object and one track with the
 * drawer, so a preference change or a new point made after the drawer is built still shows in the
 * next draw. Every test fills the track through addPoints and then calls one of the drawer's draw
 * methods inside draw(). The pixels it checks cover the line's rim, selection ends over hidden
 * points, runs of colour, band sides, fur hairs and alpha.
 */
#include "framework/map/QZMapPreferences.h"
#include "framework/map/QZMapTrackDrawer.h"
#include "platform/graphics/Image.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>

namespace {

using platform::Color;

// A straight or bent track of visible points at given map points, drawn into a 100 × 100 y-up image.
class MapTrackDrawerTest : public ::testing::Test {
protected:
    // Members are initialised in declaration order, so preferences and track already exist when
    // the drawer below is built from them.
    std::shared_ptr<QZMapPreferences> preferences = std::make_shared<QZMapPreferences>();
    QZMapTrackRef track = std::make_shared<QZMapExtents::Track>();
    QZMapTrackDrawer drawer{preferences, track};

    void addPoints(std::initializer_list<QPointF> points)
    {
        for (const QPointF point : points) {
            // Every point gets the same latitude and longitude and differs only in its map point,
            // so the results these tests expect come from map points alone.
            auto coordinate = QZMapCoordinate::mapCoordinateWithLatitude(47.0, 8.0);
            coordinate->setMapPoint(point);
            track->push_back(coordinate);
        }
    }
    QImage draw(const std::function<void(QPainter&)>& paint) const
    {
        // A scale of 1.0 makes one map point one pixel; the returned bitmap has its rows top-down,
        // which at() undoes.
        return platform::Image::drawn(QSizeF(100, 100), 1.0, paint).bitmap();
    }
    // The pixel at a y-up point.
    static QColor at(const QImage& image, double x, double y)
    {
        // Flips y into a row: the y-up point (50, 52.5) reads row floor(100 − 52.5) = 47, column
        // 50.
        return image.pixelColor(int(std::floor(x)), int(std::floor(100 - y)));
    }
    static bool isEmpty(const QImage& image)
    {
        // Any pixel with non-zero alpha counts as drawn.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).alpha() != 0)
                    return false;
        return true;
    }
    static const QRectF kBounds;
};

// The same rect serves as both the drawing frame and the clip in most calls.
const QRectF MapTrackDrawerTest::kBounds(0, 0, 100, 100);

TEST_F(MapTrackDrawerTest, LineHasADarkerOnePixelBorderOnEachSide)
{
    addPoints({{10, 50}, {90, 50}});
    const Color line = Color::calibratedRGB(0.0, 0.0, 1.0);
    const QImage image = draw([&](QPainter& p) {
        // A width of 6 puts the core within 3 of y 50, and the rim adds one point on each side
        // (47–53 core, 46–54 overall); the expected rim blue 153 equals 255 × 0.6.
        drawer.drawTrackInRect(p, kBounds, 0, 1, line, line.shadow(0.4), 6.0, false, false);
    });
    EXPECT_EQ(at(image, 50, 50), QColor(0, 0, 255));
    EXPECT_EQ(at(image, 50, 52.5), QColor(0, 0, 255));
    EXPECT_EQ(at(image, 50, 53.5), QColor(0, 0, 153)); // the rim: width + 2
    EXPECT_EQ(at(image, 50, 46.5), QColor(0, 0, 153));
    // 55.5 is past the rim's outer edge at 54.
    EXPECT_EQ(at(image, 50, 55.5).alpha(), 0);
    EXPECT_TRUE(isEmpty(draw([&](QPainter& p) {
        // Default-constructed colours leave every pixel transparent.
        drawer.drawTrackInRect(p, kBounds, 0, 1, Color(), Color(), 6.0, false, false);
    })));
}

TEST_F(MapTrackDrawerTest, SelectionStartsAndEndsOnItsEndsEvenWhenThinnedAway)
{
    addPoints({{10, 50}, {30, 50}, {50, 50}, {70, 50}, {90, 50}});
    (*track)[0]->setVisible(false);
    (*track)[4]->setVisible(false);
    const Color red = Color::calibratedRGB(1, 0, 0);
    const QImage selection = draw([&](QPainter& p) {
        // The start index is greater than the end index here; the expected pixels are the same as
        // for 0 to 4.
        drawer.drawTrackSelectionInRect(p, kBounds, 4, 0, red, red); // backwards works alike
    });
    // x 12 lies on the segment from hidden point 0 to point 1, so the selection still covers it.
    EXPECT_EQ(at(selection, 12, 50), QColor(255, 0, 0));
    EXPECT_EQ(at(selection, 88, 50), QColor(255, 0, 0));
    // Half-width (6 + 2 + 2) / 2 = 5, so 54.5 is inside and 55.5 is outside.
    EXPECT_EQ(at(selection, 50, 54.5), QColor(255, 0, 0)); // track 6 + 2, border 2 more: 5 either side
    EXPECT_EQ(at(selection, 50, 55.5).alpha(), 0);

    const QImage line = draw([&](QPainter& p) { drawer.drawTrackInRect(p, kBounds, 0, 4, red, Color(), 6, false, false); });
    // The same point, x 12, stays empty for the plain line over indexes 0 to 4.
    EXPECT_EQ(at(line, 12, 50).alpha(), 0); // the plain line skips the hidden ends
    // A start index of −1 draws nothing.
    EXPECT_TRUE(isEmpty(draw([&](QPainter& p) { drawer.drawTrackSelectionInRect(p, kBounds, -1, 3, red, red); })));
}

TEST_F(MapTrackDrawerTest, RunsOfColourReachIntoTheNextRunAndSinglePointRunsAreNotDrawn)
{
    preferences->setTrackDecorationStyle(QZMapTrackDrawer::DecorationOnTrack);
    addPoints({{10, 50}, {30, 50}, {50, 50}, {70, 50}, {90, 50}});
    const QColor a(255, 0, 0), b(0, 0, 255);
    // Runs: points 0–1 red, 2 blue, 3 none, 4 blue alone.
    const std::optional<QColor> colours[] = {a, a, b, std::nullopt, b};
    for (size_t i = 0; i < 5; ++i)
        (*track)[i]->setDecorationColor(colours[i]);
    const QImage image = draw([&](QPainter& p) { drawer.drawDecorationInRect(p, kBounds, false, kBounds, 0, 4, 1.0); });
    // x 45 is on segment 1–2, so the red run reaches into point 2; x 65 is on segment 2–3, the
    // blue run reaching toward the uncoloured point 3; x 80 is on segment 3–4, where the
    // single-point run at 4 leaves nothing.
    EXPECT_EQ(at(image, 45, 50), a);
    EXPECT_EQ(at(image, 65, 50), b);
    EXPECT_EQ(at(image, 80, 50).alpha(), 0);
    // On-track width 6.5 gives a half-width of 3.25, which covers y 53.
    EXPECT_EQ(at(image, 50, 53).alpha(), 255); // on track: 6.5 wide
}

TEST_F(MapTrackDrawerTest, BandLiesRightOfTravelForOrientationZeroAndTheSecondaryOnTheLeft)
{
    addPoints({{10, 50}, {90, 50}});
    const QColor band(0, 160, 0), secondary(200, 0, 200);
    for (const auto& coordinate : *track) {
        coordinate->setDecorationColor(band);
        coordinate->setSecondaryDecorationColor(secondary);
    }
    // The band sits 8 points from the line with the default preferences.
    ASSERT_EQ(drawer.bandOffset(), 8.0);
    const QImage image = draw([&](QPainter& p) {
        drawer.drawDecorationInRect(p, kBounds, false, kBounds, 0, 1, 1.0);
        drawer.drawSecondaryDecorationInRect(p, kBounds, kBounds, 0, 1, 1.0);
    });
    // Travel is eastward and y is up, so the band centre lands at 50 − 8 = 42 and the secondary at
    // 50 + 8 = 58.
    EXPECT_EQ(at(image, 50, 42), band); // eastward: right is south, y up
    EXPECT_EQ(at(image, 50, 58), secondary);
    EXPECT_EQ(at(image, 50, 50).alpha(), 0);
    // A band 6 wide about an offset of 8 spans 5 to 11 below the line (y 39 to 45), so 38.5 is
    // outside it.
    EXPECT_EQ(at(image, 50, 38.5).alpha(), 0); // 6 wide about 8

    // Orientation 1 puts the band on the other side, at y 58.
    preferences->setTrackDecorationOrientation(1);
    const QImage left = draw([&](QPainter& p) { drawer.drawDecorationInRect(p, kBounds, false, kBounds, 0, 1, 1.0); });
    EXPECT_EQ(at(left, 50, 58), band);

    // A single point gives no segment, so the band draws nothing.
    track->resize(1);
    EXPECT_TRUE(isEmpty(draw([&](QPainter& p) { drawer.drawDecorationInRect(p, kBounds, false, kBounds, 0, 0, 1.0); })));
}

TEST_F(MapTrackDrawerTest, FurHairsTouchSkipCoincidentPointsAndFollowTheClip)
{
    preferences->setTrackDecorationStyle(QZMapTrackDrawer::DecorationFur);
    // Points 1 and 2 coincide.
    addPoints({{10, 80}, {50, 80}, {50, 80}, {90, 80}});
    for (const auto& coordinate : *track) {
        coordinate->setDecorationColor(QColor(255, 128, 0));
        coordinate->setDecorationStrength(0.0); // 10 long with the defaults
    }
    const QImage image = draw([&](QPainter& p) { drawer.drawDecorationInRect(p, kBounds, false, kBounds, 0, 3, 1.0); });
    // The track is at y 80, so the hair spans y 70 to 75: 73 is inside, while 76 and 69 are
    // outside.
    EXPECT_EQ(at(image, 30, 73), QColor(255, 128, 0)); // from 5 to 10 below the middle
    // x 12 is near the start of segment 0–1, so the hair covers its whole length.
    EXPECT_EQ(at(image, 12, 73), QColor(255, 128, 0)); // as wide as its segment
    EXPECT_EQ(at(image, 30, 76).alpha(), 0);
    EXPECT_EQ(at(image, 30, 69).alpha(), 0);
    // The segment after the coincident pair still gets its hair.
    EXPECT_EQ(at(image, 70, 73), QColor(255, 128, 0));

    // Only the two coincident points: no hair at all.
    EXPECT_TRUE(isEmpty(draw([&](QPainter& p) { drawer.drawDecorationInRect(p, kBounds, false, kBounds, 1, 2, 1.0); })));
    // A hair with all four points outside the clip is skipped.
    EXPECT_TRUE(isEmpty(draw([&](QPainter& p) {
        // The clip rect is far below the track at y 80 and its hairs at y 70–75, so every corner
        // of the hair falls outside it.
        drawer.drawDecorationInRect(p, kBounds, false, QRectF(0, 0, 20, 20), 0, 1, 1.0);
    })));
}

TEST_F(MapTrackDrawerTest, AlphaBelowOneHalvesRunsAndHairs)
{
    addPoints({{10, 80}, {90, 80}});
    (*track)[0]->setDecorationColor(QColor(255, 0, 0));
    (*track)[1]->setDecorationColor(QColor(255, 0, 0));
    preferences->setTrackDecorationStyle(QZMapTrackDrawer::DecorationBand);
    const QImage band = draw([&](QPainter& p) { drawer.drawDecorationInRect(p, kBounds, false, kBounds, 0, 1, 0.5); });
    // The band centre is at 80 − 8 = 72; an alpha of 0.5 gives about 128.
    EXPECT_NEAR(at(band, 50, 72).alpha(), 128, 1);
    const QImage full = draw([&](QPainter& p) { drawer.drawDecorationInRect(p, kBounds, false, kBounds, 0, 1, 1.0); });
    EXPECT_EQ(at(full, 50, 72).alpha(), 255);
    preferences->setTrackDecorationStyle(QZMapTrackDrawer::DecorationFur);
    const QImage fur = draw([&](QPainter& p) { drawer.drawDecorationInRect(p, kBounds, false, kBounds, 0, 1, 0.5); });
    // y 60 lies inside the hair under segment 0–1 with the default strength, and alpha 0.5 halves
    // it there too.
    EXPECT_NEAR(at(fur, 50, 60).alpha(), 128, 1);
}

} // namespace
