/*
 * Renders the drawing helpers into offscreen images with Image::drawn and checks single pixels
 * through pixelYUp, whose y counts up from the bottom of the image. The pie test expects slices
 * that start at the top and run clockwise, and expects the call to return the angle where the last
 * slice ends. The scrollbar test compares alpha on the track with alpha on the thumb. The arc-text
 * test counts dark pixels on each side of the middle row. Each rendering also goes to a PNG in the
 * temp directory so it can be inspected by eye.
 */
#include "framework/drawing/QZColors.h"
#include "platform/graphics/DrawingTestSupport.h"
#include "framework/drawing/QZDrawingUtilities.h"

#include "platform/graphics/Image.h"

#include <QDir>
#include <QPainter>
#include <gtest/gtest.h>

using platform::Color;
using platform::Image;

using tarvik::test::pixelYUp;

namespace {

// Creates the folder if it is missing and writes name.png into it, so a rendering can be looked at
// after a run; no test checks whether the write worked.
void save(const Image& image, const QString& name)
{
    const QString dir = QDir::temp().filePath(QStringLiteral("tarvik-rendered"));
    QDir().mkpath(dir);
    image.writePng(QDir(dir).filePath(name + QStringLiteral(".png")));
}

} // namespace

TEST(QZDrawingUtilitiesTest, PieSlicesRunClockwiseFromTheTop)
{
    double end = 0;
    // Slice values 1 and 3 out of a total of 4 give red 90° and blue 270°. Starting at 90° (the
    // top) and sweeping clockwise ends at 90 − 360 = −270, which is the value checked below.
    const Image image = Image::drawn(QSizeF(100, 100), 1.0, [&](QPainter& p) {
        end = QZDrawPie(p, {{Color::calibratedRGB(1, 0, 0), 1.0}, {Color::calibratedRGB(0, 0, 1), 3.0}}, 4.0, QRectF(0, 0, 100, 100));
    });
    save(image, QStringLiteral("pie"));
    EXPECT_DOUBLE_EQ(end, -270);
    // In y-up coordinates (75, 75) is upper right, which is inside the first clockwise quarter
    // from the top.
    EXPECT_EQ(pixelYUp(image, 75, 75), QColor(Qt::red));  // the first quarter: top right
    EXPECT_EQ(pixelYUp(image, 75, 25), QColor(Qt::blue));
    EXPECT_EQ(pixelYUp(image, 25, 75), QColor(Qt::blue));
    // The corner lies outside the circle inscribed in the 100 × 100 rect, so nothing paints it and
    // it stays transparent.
    EXPECT_EQ(pixelYUp(image, 2, 2).alpha(), 0);          // outside the circle

    // Only the return values are checked below, so the contents of this image are never read.
    QImage untouched(10, 10, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&untouched);
    // A zero total and an empty slice list must both return 0.
    EXPECT_EQ(QZDrawPie(painter, {{Color::black(), 1.0}}, 0.0, QRectF(0, 0, 10, 10)), 0.0);
    EXPECT_EQ(QZDrawPie(painter, {}, 4.0, QRectF(0, 0, 10, 10)), 0.0);
}

TEST(QZDrawingUtilitiesTest, ScrollbarTrackAndThumb)
{
    const Image image = Image::drawn(QSizeF(100, 10), 1.0, [](QPainter& p) {
        QZDrawChartScrollbar(p, 0, QRectF(0, 0, 100, 10), QRectF(20, 0, 30, 10));
    });
    // x = 80 is past the thumb rect (x 20 to 50) and shows only the track; x = 35 is inside the
    // thumb.
    const int track = pixelYUp(image, 80, 5).alpha(), thumb = pixelYUp(image, 35, 5).alpha();
    // 0.15 × 255 ≈ 38, with a margin of 2 for rounding.
    EXPECT_NEAR(track, 38, 2);                // black at 0.15
    EXPECT_GT(thumb, track);                  // the thumb lies over the track
    // The rounded ends leave the exact corner unpainted.
    EXPECT_EQ(pixelYUp(image, 0, 0).alpha(), 0);    // rounded ends
    const Image noThumb = Image::drawn(QSizeF(100, 10), 1.0, [](QPainter& p) {
        // With an empty thumb rect, the point where the thumb would be must match the bare track.
        QZDrawChartScrollbar(p, 1, QRectF(0, 0, 100, 10), QRectF());
    });
    EXPECT_EQ(pixelYUp(noThumb, 35, 5).alpha(), pixelYUp(noThumb, 80, 5).alpha());
}

TEST(QZDrawingUtilitiesTest, TextOnArcFollowsTheLowerCircle)
{
    // At scale 2.0 the bitmap is 240 × 240 device pixels, so the loops below cover every pixel and
    // row 120 divides the image in half.
    const Image image = Image::drawn(QSizeF(120, 120), 2.0, [](QPainter& p) {
        p.fillRect(QRectF(0, 0, 120, 120), Qt::white);
        drawTextOnArcWithRect(p, QStringLiteral("TARVIK CAPTION"), platform::Font::boldSystemFont(11), Color::black(),
                              QZColors::lightAquaColor(), QRectF(10, 10, 100, 100));
    });
    save(image, QStringLiteral("text-on-arc"));
    // Ink below the centre and none in the upper half.
    int below = 0, above = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 240; ++x) {
            const QColor c = image.bitmap().pixelColor(x, y);
            // A pixel counts as ink only when both red and green are below 80, so the white
            // background never counts.
            const bool ink = c.red() < 80 && c.green() < 80;
            (y < 120 ? above : below) += ink ? 1 : 0;
        }
    EXPECT_EQ(above, 0);
    EXPECT_GT(below, 200);
    EXPECT_NE(pixelYUp(image, 120, 26), QColor(Qt::white)); // (60, 13) in points: the band below the baseline circle
    const Image nothing = Image::drawn(QSizeF(20, 20), 1.0, [](QPainter& p) {
        // With no font given the call is expected to leave the image fully transparent.
        drawTextOnArcWithRect(p, QStringLiteral("x"), std::nullopt, Color::black(), Color(), QRectF(0, 0, 20, 20));
    });
    EXPECT_EQ(pixelYUp(nothing, 10, 2).alpha(), 0);
}
