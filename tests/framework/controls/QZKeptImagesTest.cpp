/*
 * Checks that QZKeptImages, which keeps pre-rendered images of fills and drawings, reproduces
 * plain painting to within one channel step and reuses its images. Each test paints a reference
 * straight into one canvas and paints the same shapes through QZKeptImages into a second canvas
 * with the same transform. It then compares the two pixel by pixel and reads count() to see how
 * many images were made.
 */
#include "framework/controls/QZKeptImages.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cstdlib>

using platform::BezierPath;
using platform::Color;

namespace {

// A y-up layer image at scale 2, as layers draw.
QImage keptImagesCanvas()
{
    QImage image(120, 80, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(200, 120, 40, 255));
    return image;
}

// Maps logical (x, y) to device (2x, 80 − 2y), so y = 0 lands on the bottom row of the 80-pixel
// canvas and y = 40 on the top, and the 120×80 image covers 60×40 points.
void prepareYUpAtScale2(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(2.0, 2.0);
    painter.translate(0.0, 40.0);
    painter.scale(1.0, -1.0);
}

// Returns the largest absolute difference in any of the four channels over every pixel of a,
// reading b at the same coordinates, so b must be at least as large. Identical images give 0.
int largestChannelDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return largest;
}

} // namespace

TEST(QZKeptImagesTest, KeptFillsGiveThePixelsOfPlainFillsAtEveryPlaceAndAreMadeOncePerSubPixelPosition)
{
    QZKeptImages kept;
    const Color border = Color::calibratedWhite(0.35);
    const Color body = Color::calibratedRGB(0.2, 0.5, 0.9, 0.8);
    // Two tiles a whole device pixel apart share an image; a quarter pixel further needs its own.
    for (const auto& [x, y, images] : {std::tuple{3.25, 4.5, 1}, {20.75, 11.0, 1}, {8.375, 2.0, 2}}) {
        // In device pixels the first two origins give x = 2 × 3.25 = 6.5 and 2 × 20.75 = 41.5, and
        // every edge lands on a whole row (80 − 2 × 4.5 = 71, 80 − 2 × 11 = 58). They share one
        // offset, while 2 × 8.375 = 16.75 does not.
        const QRectF rect(x, y, 30.0, 18.0);
        const BezierPath outer = BezierPath::roundedRect(rect, 2, 2);
        const BezierPath inner = BezierPath::roundedRect(rect.adjusted(1, 1, -1, -1), 2, 2);
        QImage plain = keptImagesCanvas(), fromKept = keptImagesCanvas();
        {
            QPainter painter(&plain);
            prepareYUpAtScale2(painter);
            outer.fill(painter, border);
            inner.fill(painter, body);
        }
        {
            QPainter painter(&fromKept);
            prepareYUpAtScale2(painter);
            // Both paths go in one call in the order the plain version fills them, so the body
            // lands over the border.
            kept.fill(painter, {{outer, border}, {inner, body}});
        }
        // Allows a difference of one step per channel; the streamed origin names the tile that
        // failed.
        EXPECT_LE(largestChannelDifference(plain, fromKept), 1) << x << ", " << y;
        // The same kept object lives across iterations, so the expected count is a running total.
        EXPECT_EQ(kept.count(), images);
    }
}

TEST(QZKeptImagesTest, ADrawingIsKeptPerKeyAndDrawnDirectlyIntoPaintersItCannotMatch)
{
    QZKeptImages kept;
    int runs = 0;
    // Counts every time the drawing really runs, which tells a reuse from a redraw.
    const auto circle = [&](QPainter& painter) {
        ++runs;
        BezierPath::ovalInRect(QRectF(10.5, 10.5, 20, 20)).fill(painter, Color::calibratedRGB(0.1, 0.6, 0.3));
    };
    QImage plain = keptImagesCanvas();
    {
        QPainter painter(&plain);
        prepareYUpAtScale2(painter);
        circle(painter);
    }
    for (int pass = 0; pass < 2; ++pass) {
        QImage fromKept = keptImagesCanvas();
        {
            QPainter painter(&fromKept);
            prepareYUpAtScale2(painter);
            // Same key {7} and rect in both passes: the first pass renders into a new kept image
            // and the second only reuses it.
            kept.draw(painter, QRectF(10.5, 10.5, 20, 20), {7}, circle);
        }
        EXPECT_LE(largestChannelDifference(plain, fromKept), 1);
    }
    EXPECT_EQ(runs, 2); // once for the reference, once into the kept image

    // Half opacity cannot be matched by a blit of an opaque drawing.
    QImage translucent = keptImagesCanvas();
    QPainter painter(&translucent);
    prepareYUpAtScale2(painter);
    painter.setOpacity(0.5);
    kept.draw(painter, QRectF(10.5, 10.5, 20, 20), {7}, circle);
    EXPECT_EQ(runs, 3);
    // The painter it could not match was drawn into directly, and no second image was added.
    EXPECT_EQ(kept.count(), 1);
}
