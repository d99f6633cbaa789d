/*
 * Tests Gradient drawing into y-up images: the direction of the angle, interpolation between
 * stops, whether point-to-point gradients extend past their ends, and keeping radial, rectangle
 * and path gradients inside their shapes. drawn renders a drawing callback into a 40 × 40 Image at
 * scale 1 and returns its bitmap. Checks read pixels through pixelYUp, so (0, 0) is the
 * bottom-left pixel. The red-to-blue cases test for a start pixel that is red and an end pixel
 * that is blue.
 */
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Gradient.h"
#include "platform/graphics/Image.h"

#include "DrawingTestSupport.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace platform;
using tarvik::test::kBlue;
using tarvik::test::kRed;
using tarvik::test::pixelYUp;

namespace {

QImage drawn(const std::function<void(QPainter&)>& drawing, QSizeF size = QSizeF(40, 40))
{
    return Image::drawn(size, 1.0, drawing).bitmap();
}

} // namespace

TEST(GradientTest, AnglesRunInYUpSpace)
{
    const Gradient gradient(kRed, kBlue);
    struct Case {
        double angle;
        QPoint startPixel, endPixel; // y up
    };
    // Angle 0 runs left to right and 90 runs bottom to top; 180 and 270 reverse those.
    const Case cases[] = {
        {0, {0, 20}, {39, 20}},
        {90, {20, 0}, {20, 39}},
        {270, {20, 39}, {20, 0}}, // the start colour in the top row
        {180, {39, 20}, {0, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        const QImage image = drawn([&](QPainter& p) { gradient.drawInRect(p, QRectF(0, 0, 40, 40), c.angle); });
        const QColor start = pixelYUp(image, c.startPixel.x(), c.startPixel.y());
        const QColor end = pixelYUp(image, c.endPixel.x(), c.endPixel.y());
        EXPECT_GT(start.red(), 240);
        EXPECT_LT(start.blue(), 15);
        EXPECT_GT(end.blue(), 240);
        EXPECT_LT(end.red(), 15);
    }
    // At 270 the gradient starts at the top, so every pixel of top-down row 0 must be red.
    const QImage topDown = drawn([&](QPainter& p) { gradient.drawInRect(p, QRectF(0, 0, 40, 40), 270); });
    for (int x = 0; x < 40; ++x)
        EXPECT_GT(topDown.pixelColor(x, 0).red(), 240); // the whole top row
}

TEST(GradientTest, StopsInterpolateBetweenTheirLocations)
{
    // Three stops at 0, 0.25 and 1. Location 0.125 is half-way between the first two, so red and
    // green are 0.5 each.
    const Gradient gradient({kRed, Color::calibratedRGB(0, 1, 0), kBlue}, {0.0, 0.25, 1.0});
    EXPECT_EQ(gradient.numberOfColorStops(), 3);
    double location = -1;
    EXPECT_EQ(gradient.colorAt(1, &location), Color::calibratedRGB(0, 1, 0));
    EXPECT_DOUBLE_EQ(location, 0.25);
    const Color between = gradient.interpolatedColorAtLocation(0.125);
    EXPECT_NEAR(between.redComponent(), 0.5, 1e-9);
    EXPECT_NEAR(between.greenComponent(), 0.5, 1e-9);
    // Locations outside 0…1 give the end colours, and index 3 is past the last stop, so colorAt
    // returns a null colour.
    EXPECT_EQ(gradient.interpolatedColorAtLocation(-1), kRed);
    EXPECT_EQ(gradient.interpolatedColorAtLocation(2), kBlue);
    EXPECT_TRUE(gradient.colorAt(3).isNull());
}

TEST(GradientTest, PointToPointGradientsExtendOnlyWhenAsked)
{
    const Gradient gradient(kRed, kBlue);
    const auto draw = [&](unsigned options) {
        return drawn([&](QPainter& p) { gradient.drawFromPoint(p, QPointF(10, 0), QPointF(30, 0), options); });
    };
    // With no options only x 10…30 is painted; pixels at x 5 and x 35 stay transparent.
    const QImage plain = draw(0);
    EXPECT_EQ(pixelYUp(plain, 5, 20).alpha(), 0);
    EXPECT_EQ(pixelYUp(plain, 35, 20).alpha(), 0);
    EXPECT_EQ(pixelYUp(plain, 20, 20).alpha(), 255);
    // Each extension flag on its own fills just its side: "after" paints x 35 blue but leaves x 5
    // empty.
    const QImage extended = draw(GradientDrawsBeforeStartingLocation | GradientDrawsAfterEndingLocation);
    EXPECT_GT(pixelYUp(extended, 5, 20).red(), 250);
    EXPECT_GT(pixelYUp(extended, 35, 20).blue(), 250);
    const QImage after = draw(GradientDrawsAfterEndingLocation);
    EXPECT_EQ(pixelYUp(after, 5, 20).alpha(), 0);
    EXPECT_GT(pixelYUp(after, 35, 20).blue(), 250);
}

TEST(GradientTest, RadialGradientsAndPathsStayInsideTheirShape)
{
    const Gradient gradient(kRed, kBlue);
    // The radius goes from 0 at (20, 20) to 10 there, so the centre is red and (2, 2), outside the
    // end circle, is left transparent.
    const QImage radial = drawn([&](QPainter& p) { gradient.drawFromCenter(p, QPointF(20, 20), 0, QPointF(20, 20), 10); });
    EXPECT_GT(pixelYUp(radial, 20, 20).red(), 230);
    EXPECT_EQ(pixelYUp(radial, 2, 2).alpha(), 0); // outside the end circle
    // The point (0, 0) puts the start colour at the rect's centre, as the red at (20, 20) shows;
    // pixels outside the rect stay transparent.
    const QImage inRect = drawn([&](QPainter& p) { gradient.drawInRect(p, QRectF(10, 10, 20, 20), QPointF(0, 0)); });
    EXPECT_GT(pixelYUp(inRect, 20, 20).red(), 230);
    EXPECT_EQ(pixelYUp(inRect, 5, 5).alpha(), 0);
    EXPECT_GT(pixelYUp(inRect, 29, 29).blue(), 100); // corners reach towards the end colour

    // The oval is clipped to its outline: the corner (1, 1) stays empty, while the left and right
    // edges show red and blue at angle 0.
    const QImage path = drawn([&](QPainter& p) { gradient.drawInBezierPath(p, BezierPath::ovalInRect(QRectF(0, 0, 40, 40)), 0); });
    EXPECT_EQ(pixelYUp(path, 1, 1).alpha(), 0);
    EXPECT_GT(pixelYUp(path, 2, 20).red(), 230);
    EXPECT_GT(pixelYUp(path, 37, 20).blue(), 230);
}
