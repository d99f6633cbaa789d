/*
 * Checks the image helpers by drawing small solid images and reading pixels back. The helpers
 * cover shrinking to a maximum size, slicing, centre slices, bordered copies, grayscale and tinted
 * copies, image stacks laid out in a grid, average colours, PNG data and bitmap export. Pixels are
 * read through pixelYUp, which takes y counted up from the bottom, and exact colour equality is
 * used wherever the fill was solid.
 */
#include "framework/drawing/ImageUtilities.h"
#include "platform/graphics/DrawingTestSupport.h"

#include "platform/core/Log.h"

#include <QPainter>
#include <gtest/gtest.h>

using platform::Color;
using platform::Image;

using tarvik::test::pixelYUp;

namespace {

Image filled(QSizeF size, const QColor& color)
{
    // Draws at scale 1.0, so points and pixels match one to one and pixel coordinates equal image
    // coordinates.
    return Image::drawn(size, 1.0, [&](QPainter& p) { p.fillRect(QRectF(QPointF(0, 0), size), color); });
}

} // namespace

TEST(ImageUtilitiesTest, ShrinkingFitsTheMaximumSizeOrReturnsTheReceiver)
{
    const Image image = filled(QSizeF(100, 50), Qt::red);
    struct Case {
        QSizeF maximum, expected;
    };
    // The aspect ratio is kept by the smaller factor. For 40 × 40 the factor is 0.4, giving 40 ×
    // 20; for 200 × 10 it is 0.2, giving 20 × 10. Fitting 1 × 1000 would give 1 × 0.5, and the
    // expected result is the original 100 × 50.
    for (const Case& c : {Case{{40, 40}, {40, 20}}, Case{{200, 10}, {20, 10}}, Case{{100, 50}, {100, 50}}, Case{{1, 1000}, {100, 50}}})
        EXPECT_EQ(shrinkedImageWithMaximumSize(image, c.maximum).size(), c.expected) << c.maximum.width();
    const Image same = shrinkedImageWithMaximumSize(image, QSizeF(100, 50));
    // Equal cache keys show that the very same bitmap came back, not a redrawn copy.
    EXPECT_EQ(same.bitmap().cacheKey(), image.bitmap().cacheKey()); // the receiver itself
    EXPECT_EQ(shrinkedImageWithMaximumSize(image, QSizeF(1, 0.01)).bitmap().cacheKey(), image.bitmap().cacheKey()); // would vanish
    // Pixel (20, 10) of the 40 × 20 result is still solid red after scaling.
    EXPECT_EQ(pixelYUp(shrinkedImageWithMaximumSize(image, QSizeF(40, 40)), 20, 10), QColor(Qt::red));
}

TEST(ImageUtilitiesTest, SlicesAndBorders)
{
    // Left half red, right half blue.
    const Image image = Image::drawn(QSizeF(40, 20), 1.0, [](QPainter& p) {
        p.fillRect(QRectF(0, 0, 20, 20), Qt::red);
        p.fillRect(QRectF(20, 0, 20, 20), Qt::blue);
    });
    const Image right = sliceWithRect(image, QRectF(20, 0, 20, 20));
    EXPECT_EQ(right.size(), QSizeF(20, 20));
    EXPECT_EQ(pixelYUp(right, 5, 5), QColor(Qt::blue));
    // From these cases, a slice that is too wide but not too tall is still produced, one too large
    // both ways is null, and a null source always gives null.
    EXPECT_FALSE(sliceWithRect(image, QRectF(0, 0, 60, 10)).isNull()); // wider but not taller
    EXPECT_TRUE(sliceWithRect(image, QRectF(0, 0, 60, 30)).isNull());
    EXPECT_TRUE(sliceWithRect(Image(), QRectF(0, 0, 1, 1)).isNull());
    // The 10 × 10 centre of the 40 × 20 image spans x 15 to 25, so local x 2 is image x 17 (red)
    // and x 7 is image x 22 (blue).
    const Image centre = centerSliceWithSize(image, QSizeF(10, 10));
    EXPECT_EQ(pixelYUp(centre, 2, 5), QColor(Qt::red));
    EXPECT_EQ(pixelYUp(centre, 7, 5), QColor(Qt::blue));

    const Image bordered = borderedImageWithColor(image, Color::calibratedRGB(0, 1, 0), 2, 4, 3);
    // The border is drawn inside the original size, and the size is not grown.
    EXPECT_EQ(bordered.size(), image.size());
    EXPECT_EQ(pixelYUp(bordered, 0, 10).alpha(), 0);                 // outside the inset
    EXPECT_EQ(pixelYUp(bordered, 3, 10), QColor(Qt::green));         // on the stroke
    EXPECT_EQ(pixelYUp(bordered, 10, 10), QColor(Qt::red));
    EXPECT_LT(pixelYUp(bordered, 2, 2).green(), 200);                // the rounded corner is not square
}

TEST(ImageUtilitiesTest, GrayscaleAndTinting)
{
    const Image gray = grayscaleImage(filled(QSizeF(4, 4), Qt::red));
    // The output is 8-bit grayscale whatever the input format; a null image stays null.
    EXPECT_EQ(gray.bitmap().format(), QImage::Format_Grayscale8);
    EXPECT_EQ(grayscaleImage(Image()).isNull(), true);

    // A template: an opaque disc on transparency.
    const Image templateImage = Image::drawn(QSizeF(20, 20), 1.0, [](QPainter& p) {
        p.setBrush(Qt::black);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(0, 0, 20, 20));
    });
    // The disc is scaled up to 40 × 40 and filled with the tint, so the centre is red and the
    // corner outside the disc stays transparent.
    const Image tinted = tintedImageFromTemplate(templateImage, Color::calibratedRGB(1, 0, 0), QSizeF(40, 40));
    EXPECT_EQ(tinted.size(), QSizeF(40, 40));
    EXPECT_EQ(pixelYUp(tinted, 20, 20), QColor(Qt::red));
    EXPECT_EQ(pixelYUp(tinted, 1, 1).alpha(), 0); // outside the disc stays clear
    // A null colour and a zero size leave the template's own size (20 × 20) and its black fill
    // unchanged.
    const Image untinted = tintedImageFromTemplate(templateImage, Color(), QSizeF(0, 0));
    EXPECT_EQ(untinted.size(), QSizeF(20, 20));
    EXPECT_EQ(pixelYUp(untinted, 10, 10), QColor(Qt::black));
}

TEST(ImageUtilitiesTest, ImageStackCentresRowsAndCells)
{
    const QColor colors[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan};
    std::vector<Image> images;
    for (const QColor& color : colors)
        images.push_back(filled(QSizeF(100, 80), color));
    // All five images are 100 × 80, so the cell size is 80.
    EXPECT_DOUBLE_EQ(QZImageStackCellSize(images), 80);
    // Three 80-point cells per row in 240 × 240: three images in the top row, and the remaining
    // two centred, starting at x (240 − 160)/2 = 40. The two rows span 160 of the 240 height,
    // leaving 40 above and below, and the uncovered area is white.
    const Image stack = imageStackWithImages(images);
    ASSERT_EQ(stack.size(), QSizeF(240, 240));
    // Two rows lowered by 40: the first at y 120…200, the second at 40…120 starting at x 40.
    EXPECT_EQ(pixelYUp(stack, 40, 160), QColor(Qt::red));
    EXPECT_EQ(pixelYUp(stack, 120, 160), QColor(Qt::green));
    EXPECT_EQ(pixelYUp(stack, 200, 160), QColor(Qt::blue));
    EXPECT_EQ(pixelYUp(stack, 80, 80), QColor(Qt::yellow));
    EXPECT_EQ(pixelYUp(stack, 160, 80), QColor(Qt::cyan));
    EXPECT_EQ(pixelYUp(stack, 20, 80), QColor(Qt::white));
    EXPECT_EQ(pixelYUp(stack, 120, 220), QColor(Qt::white));
    EXPECT_EQ(pixelYUp(stack, 120, 20), QColor(Qt::white));
    EXPECT_TRUE(imageStackWithImages({}).isNull());
    // A single 10 × 30 image still gives a 64-point cell, not 30.
    EXPECT_DOUBLE_EQ(QZImageStackCellSize({filled(QSizeF(10, 30), Qt::red)}), 64);
}

TEST(ImageUtilitiesTest, AverageColours)
{
    const Image halfRedHalfWhite = Image::drawn(QSizeF(10, 10), 1.0, [](QPainter& p) {
        p.fillRect(QRectF(0, 0, 10, 10), Qt::white);
        p.fillRect(QRectF(0, 0, 5, 10), Qt::red);
    });
    // Half red and half white average to red 1, green (0 + 1)/2 = 0.5 and alpha 1, in device RGB.
    const Color average = averageColor(halfRedHalfWhite);
    EXPECT_EQ(average.space(), Color::Space::DeviceRGB);
    EXPECT_NEAR(average.redComponent(), 1.0, 0.01);
    EXPECT_NEAR(average.greenComponent(), 0.5, 0.01);
    EXPECT_NEAR(average.alphaComponent(), 1.0, 0.01);
    // Translucent red averages to red, not to a darker shade.
    const Color translucent = averageColor(filled(QSizeF(4, 4), QColor(255, 0, 0, 128)));
    EXPECT_NEAR(translucent.redComponent(), 1.0, 0.01);
    EXPECT_NEAR(translucent.alphaComponent(), 0.5, 0.01);

    // With white pixels skipped, only the red half counts, so the average is pure red. An alpha
    // argument of 0.0 leaves the result opaque, while 0.4 sets alpha to 0.4.
    const Color coloured = averageColorIgnoringWhiteWithAlpha(halfRedHalfWhite, 0.0, false);
    EXPECT_NEAR(coloured.redComponent(), 1.0, 1e-9);
    EXPECT_NEAR(coloured.greenComponent(), 0.0, 1e-9);
    EXPECT_NEAR(coloured.alphaComponent(), 1.0, 1e-9);
    EXPECT_NEAR(averageColorIgnoringWhiteWithAlpha(halfRedHalfWhite, 0.4, false).alphaComponent(), 0.4, 1e-9);
    // If nothing is left after skipping, the result is a null colour. That covers all-white images
    // and a blank image; for mid grey it depends on the last flag.
    EXPECT_TRUE(averageColorIgnoringWhiteWithAlpha(filled(QSizeF(4, 4), Qt::white), 0.0, false).isNull());
    EXPECT_TRUE(averageColorIgnoringWhiteWithAlpha(Image(QSizeF(4, 4)), 0.0, false).isNull());
    EXPECT_TRUE(averageColorIgnoringWhiteWithAlpha(filled(QSizeF(4, 4), QColor(128, 128, 128)), 0.0, true).isNull());
    EXPECT_FALSE(averageColorIgnoringWhiteWithAlpha(filled(QSizeF(4, 4), QColor(128, 128, 128)), 0.0, false).isNull());
}

TEST(ImageUtilitiesTest, PngDataAndBitmap)
{
    const Image image = filled(QSizeF(6, 4), Qt::red);
    EXPECT_EQ(Image::fromData(PNGDataRepresentation(image)).size(), QSizeF(6, 4));
    QStringList lines;
    // The log sink is captured only around the failing call and reset right after it, so exactly
    // one line is expected.
    platform::setLogSink([&](const QString& line) { lines << line; });
    EXPECT_TRUE(PNGDataRepresentation(Image()).isEmpty());
    platform::setLogSink({});
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.front().startsWith(QStringLiteral("QZUtilities: -PNGDataRepresentation caused exception: ")));
    // Export gives premultiplied ARGB at the pixel size, 6 × 4, since the image was drawn at scale
    // 1.
    const QImage bitmap = CGImageRef_QZUtilities(image);
    EXPECT_EQ(bitmap.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(bitmap.size(), QSize(6, 4));
}
