/*
 * Draws small shapes into y-up images through Image::drawn and checks shadows, the focus ring,
 * plus-darker compositing and the system colour table. shadowedSquare is the shared scene: a white
 * 40 × 40 square drawn through the painter of a ShadowScope given the square's rectangle. Each
 * shadow test varies only the Shadow and checks colour and alpha around columns and rows 30…69.
 * The last test draws shadows with other colours, blurs and shapes in between, then expects the
 * square's image to match the first exactly.
 */
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Compositing.h"
#include "platform/graphics/FocusRing.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Shadow.h"
#include "platform/graphics/SystemColors.h"

#include "DrawingTestSupport.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace platform;
using tarvik::test::pixelYUp;

namespace {

// A 40 × 40 opaque square at (30, 30) of a 100 × 100 y-up image, drawn with `shadow`.
QImage shadowedSquare(const Shadow& shadow)
{
    return Image::drawn(QSizeF(100, 100), 1.0, [&](QPainter& painter) {
               // The scope lives until the lambda returns, so the square is drawn within it and
               // the bitmap is taken after it ends.
               ShadowScope shadowed(painter, shadow, QRectF(30, 30, 40, 40));
               shadowed.painter().fillRect(QRectF(30, 30, 40, 40), Qt::white);
           })
        .bitmap();
}

} // namespace

TEST(ShadowTest, ABlurredShadowReachesAFewPixelsAndNoFurther)
{
    Shadow shadow;
    shadow.setShadowColor(Color::calibratedWhite(0.0, 1.0));
    shadow.setShadowBlurRadius(3.0);
    const QImage image = shadowedSquare(shadow);
    tarvik::test::saveRendered(image, QStringLiteral("shadow-blur-3"));
    // The square covers pixel columns and rows 30 to 69.
    for (int d = 1; d <= 3; ++d) {
        SCOPED_TRACE(d);
        // At 1 to 3 units to the left, right and above the square, the blur still shows; from 9
        // units out it shows nothing.
        EXPECT_GT(pixelYUp(image, 30 - d, 50).alpha(), 0);
        EXPECT_GT(pixelYUp(image, 69 + d, 50).alpha(), 0);
        EXPECT_GT(pixelYUp(image, 50, 69 + d).alpha(), 0);
    }
    for (int d = 9; d <= 20; ++d) {
        SCOPED_TRACE(d);
        EXPECT_EQ(pixelYUp(image, 30 - d, 50).alpha(), 0);
        EXPECT_EQ(pixelYUp(image, 69 + d, 50).alpha(), 0);
        EXPECT_EQ(pixelYUp(image, 50, 30 - d).alpha(), 0);
    }
    EXPECT_EQ(pixelYUp(image, 50, 50), QColor(Qt::white)); // the shape lies over its shadow
}

TEST(ShadowTest, AnOffsetDownwardsInYUpTermsFallsBelowTheShape)
{
    Shadow shadow;
    shadow.setShadowColor(Color::calibratedRGB(0, 0, 1, 1));
    // (0, −2) moves the shadow 2 units down in y-up space, to y 28…67. Rows 28 and 29 show it
    // below the square, 27 does not, and nothing appears above row 69.
    shadow.setShadowOffset(QSizeF(0, -2));
    const QImage image = shadowedSquare(shadow);
    EXPECT_EQ(pixelYUp(image, 50, 29), QColor(Qt::blue)); // just below the bottom edge
    EXPECT_EQ(pixelYUp(image, 50, 28), QColor(Qt::blue));
    EXPECT_EQ(pixelYUp(image, 50, 27).alpha(), 0);
    EXPECT_EQ(pixelYUp(image, 50, 70).alpha(), 0); // nothing above the top edge
}

TEST(ShadowTest, AnInvisibleShadowDrawsStraightOntoTheTarget)
{
    Shadow none;
    none.setShadowColor(Color::clear());
    const QImage image = Image::drawn(QSizeF(20, 20), 1.0, [&](QPainter& painter) {
                             ShadowScope shadowed(painter, none);
                             // With a clear shadow colour, the scope's painter is the target
                             // painter itself, so the red fill lands directly.
                             EXPECT_EQ(&shadowed.painter(), &painter);
                             shadowed.painter().fillRect(QRectF(0, 0, 10, 10), Qt::red);
                         })
                             .bitmap();
    EXPECT_EQ(pixelYUp(image, 5, 5), QColor(Qt::red));
}

TEST(ShadowTest, TheFocusRingLiesOutsideTheShapeInTheFocusColour)
{
    const QImage image = Image::drawn(QSizeF(60, 60), 1.0, [](QPainter& painter) {
                             drawFocusRing(painter, BezierPath::rect(QRectF(20, 20, 20, 20)));
                         })
                             .bitmap();
    // Column 18 is 2 units left of the 20…40 square, inside the ring. Column 10 is 10 units out,
    // and the centre (30, 30) stays empty.
    const QColor ring = pixelYUp(image, 18, 30);
    const QColor focus = SystemColors::keyboardFocusIndicator().toQColor();
    EXPECT_NEAR(ring.alpha(), focus.alpha(), 2);
    EXPECT_GT(ring.blue(), ring.red());
    EXPECT_EQ(pixelYUp(image, 30, 30).alpha(), 0); // the shape itself is not drawn
    EXPECT_EQ(pixelYUp(image, 10, 30).alpha(), 0); // the ring is kFocusRingWidth wide
}

TEST(ShadowTest, PlusDarkerSubtractsTheLightOfBothLayers)
{
    QImage destination(3, 1, QImage::Format_ARGB32_Premultiplied);
    destination.setPixel(0, 0, qRgba(179, 179, 179, 255)); // 0.7
    destination.setPixel(1, 0, qRgba(77, 77, 77, 255));    // 0.3
    destination.setPixel(2, 0, qRgba(0, 0, 0, 0));
    QImage source(3, 1, QImage::Format_ARGB32_Premultiplied);
    source.fill(qRgba(153, 51, 255, 255)); // 0.6, 0.2, 1.0
    compositePlusDarker(destination, QPoint(0, 0), source);
    // Per channel max(0, S + D − 255): red 179 + 153 − 255 = 77, green 179 + 51 − 255 < 0 gives 0,
    // blue 179 + 255 − 255 = 179. The second pixel gives 0, 0 and 77, and over a transparent
    // destination the source is copied as it is.
    EXPECT_EQ(destination.pixel(0, 0), qRgba(179 + 153 - 255, 0, 179, 255)); // max(0, S + D − 1)
    EXPECT_EQ(destination.pixel(1, 0), qRgba(0, 0, 77, 255));
    EXPECT_EQ(destination.pixel(2, 0), qRgba(153, 51, 255, 255)); // over nothing the source stays

    // Through a painter onto an image, the darker the drawing the darker the result.
    const QImage drawn = Image::drawn(QSizeF(10, 10), 1.0, [](QPainter& painter) {
                             painter.fillRect(QRectF(0, 0, 10, 10), QColor(200, 200, 200));
                             drawPlusDarker(painter, QRectF(0, 0, 5, 10), 1.0,
                                            [](QPainter& inner) { inner.fillRect(QRectF(0, 0, 5, 10), QColor(100, 100, 100)); });
                         })
                             .bitmap();
    // Through drawPlusDarker the left half gives 200 + 100 − 255 = 45, while the right half keeps
    // 200.
    EXPECT_EQ(pixelYUp(drawn, 2, 5), QColor(45, 45, 45));
    EXPECT_EQ(pixelYUp(drawn, 7, 5), QColor(200, 200, 200));
}

TEST(ShadowTest, TheSystemColoursAreOneFixedTable)
{
    EXPECT_EQ(SystemColors::label(), Color::label());
    EXPECT_EQ(SystemColors::controlBackground(), Color::controlBackground());
    EXPECT_EQ(SystemColors::windowBackground(), Color::calibratedWhite(0.925));
    EXPECT_GT(SystemColors::systemRed().redComponent(), 0.9);
    EXPECT_LT(SystemColors::selectedControl().redComponent(), SystemColors::selectedControl().blueComponent());
}

TEST(ShadowTest, ARepeatedShapeCastsTheSameShadowAndAChangedColourOrBlurIsNotReused)
{
    Shadow red;
    red.setShadowColor(Color::calibratedRGB(1, 0, 0, 1));
    red.setShadowBlurRadius(3.0);
    const QImage first = shadowedSquare(red);
    // Drawing the same shadow twice must give an identical image.
    EXPECT_EQ(shadowedSquare(red), first);

    Shadow blue = red;
    blue.setShadowColor(Color::calibratedRGB(0, 0, 1, 1));
    const QImage blued = shadowedSquare(blue);
    // Column 28 is 2 units left of the square, inside the radius-3 blur; the blue copy must show
    // blue there and no red from the first.
    EXPECT_EQ(pixelYUp(blued, 28, 50).red(), 0);
    EXPECT_GT(pixelYUp(blued, 28, 50).blue(), 0);

    Shadow wider = red;
    wider.setShadowBlurRadius(8.0);
    // Column 22 is 8 units out: radius 8 reaches it and radius 3 does not, even when drawn right
    // after radius 8.
    EXPECT_GT(pixelYUp(shadowedSquare(wider), 22, 50).alpha(), 0); // beyond the narrower blur's reach
    EXPECT_EQ(pixelYUp(shadowedSquare(red), 22, 50).alpha(), 0);

    // A different shape in the same area, then the first one again.
    const QImage round = Image::drawn(QSizeF(100, 100), 1.0, [&](QPainter& painter) {
                             ShadowScope shadowed(painter, red, QRectF(30, 30, 40, 40));
                             shadowed.painter().setRenderHint(QPainter::Antialiasing);
                             shadowed.painter().setBrush(Qt::white);
                             shadowed.painter().setPen(Qt::NoPen);
                             shadowed.painter().drawEllipse(QRectF(30, 30, 40, 40));
                         }).bitmap();
    // (29, 31) is next to the square's bottom-left corner, where the circle leaves empty space, so
    // no shadow may show there. The square drawn afterwards must match the first again.
    EXPECT_EQ(pixelYUp(round, 29, 31).alpha(), 0); // no shadow beside the circle's empty corner
    EXPECT_EQ(shadowedSquare(red), first);
}
