#include "platform/graphics/Image.h"

#include "platform/graphics/BitmapRecycler.h"
#include "platform/graphics/Layer.h"

#include "DrawingTestSupport.h"

#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// A 4 × 4 point image: red bottom half, transparent top half (y-up).
Image halfRed(double scale = 1.0)
{
    return Image::drawn(QSizeF(4, 4), scale, [](QPainter& p) { p.fillRect(QRectF(0, 0, 4, 2), Qt::red); });
}

} // namespace

TEST(ImageTest, DrawnImagesAreYUpWithSizeInPointsAndScale)
{
    const Image image = halfRed(2.0);
    EXPECT_EQ(image.size(), QSizeF(4, 4));
    EXPECT_EQ(image.pixelSize(), QSize(8, 8));
    EXPECT_DOUBLE_EQ(image.scale(), 2.0);
    EXPECT_EQ(image.bitmap().pixelColor(0, 7), QColor(Qt::red)); // bottom row
    EXPECT_EQ(image.bitmap().pixelColor(0, 0).alpha(), 0);        // top row
}

TEST(ImageTest, DrawingARectangleIntoARectangleStaysUpright)
{
    const Image source = halfRed();
    // Upright in a y-up painter…
    const Image up = Image::drawn(QSizeF(8, 8), 1.0, [&](QPainter& p) { source.drawInRect(p, QRectF(0, 0, 8, 8)); });
    EXPECT_EQ(up.bitmap().pixelColor(3, 7), QColor(Qt::red));
    EXPECT_EQ(up.bitmap().pixelColor(3, 0).alpha(), 0);
    // …and in a y-down one.
    QImage down(8, 8, QImage::Format_ARGB32_Premultiplied);
    down.fill(Qt::transparent);
    {
        QPainter p(&down);
        source.drawInRect(p, QRectF(0, 0, 8, 8));
    }
    EXPECT_EQ(down.pixelColor(3, 7), QColor(Qt::red));
    // A source rectangle (y-up points) picks the red bottom half, drawn at half opacity.
    const Image part = Image::drawn(QSizeF(4, 4), 1.0, [&](QPainter& p) {
        source.drawInRect(p, QRectF(0, 0, 4, 4), QRectF(0, 0, 4, 2), CompositeOperation::SourceOver, 0.5,
                          ImageInterpolation::None);
    });
    EXPECT_EQ(part.bitmap().pixelColor(2, 0).red(), 255);
    EXPECT_NEAR(part.bitmap().pixelColor(2, 0).alpha(), 128, 1);
}

TEST(ImageTest, CompositingOperations)
{
    struct Case {
        CompositeOperation operation;
        QColor top, bottom; // the destination's two halves after filling the whole with blue
    };
    const Case cases[] = {
        {CompositeOperation::SourceOver, QColor(0, 0, 255), QColor(0, 0, 255)},
        {CompositeOperation::Copy, QColor(0, 0, 255), QColor(0, 0, 255)},
        {CompositeOperation::SourceAtop, QColor(0, 0, 0, 0), QColor(0, 0, 255)},
        {CompositeOperation::Plus, QColor(0, 0, 255), QColor(255, 0, 255)},
    };
    const Image blue = Image::drawn(QSizeF(4, 4), 1.0, [](QPainter& p) { p.fillRect(QRectF(0, 0, 4, 4), Qt::blue); });
    for (const Case& c : cases) {
        const Image result = Image::drawn(QSizeF(4, 4), 1.0, [&](QPainter& p) {
            halfRed().drawInRect(p, QRectF(0, 0, 4, 4), {}, CompositeOperation::Copy);
            blue.drawInRect(p, QRectF(0, 0, 4, 4), {}, c.operation);
        });
        EXPECT_EQ(result.bitmap().pixelColor(1, 0), c.top) << int(c.operation);
        EXPECT_EQ(result.bitmap().pixelColor(1, 3), c.bottom) << int(c.operation);
    }
    // Copy replaces alpha too: a transparent source clears.
    const Image cleared = Image::drawn(QSizeF(4, 4), 1.0, [&](QPainter& p) {
        blue.drawInRect(p, QRectF(0, 0, 4, 4));
        halfRed().drawInRect(p, QRectF(0, 0, 4, 4), {}, CompositeOperation::Copy);
    });
    EXPECT_EQ(cleared.bitmap().pixelColor(1, 0).alpha(), 0);
}

TEST(ImageTest, LayoutsGrayAndPng)
{
    const Image image = halfRed(2.0);
    const QImage rgba = image.bitmap(BitmapLayout::PremultipliedLastBig);
    EXPECT_EQ(rgba.format(), QImage::Format_RGBA8888_Premultiplied);
    EXPECT_EQ(rgba.constScanLine(7)[0], 255); // R first in memory
    EXPECT_EQ(image.bitmap(BitmapLayout::PremultipliedFirstLittle32).constScanLine(7)[2], 255); // B, G, R, A

    const Image gray = image.grayRepresentation();
    EXPECT_EQ(gray.bitmap().format(), QImage::Format_Grayscale8);
    EXPECT_EQ(gray.size(), image.size());
    EXPECT_EQ(gray.pixelSize(), image.pixelSize());
    EXPECT_NEAR(qGray(gray.bitmap().pixel(0, 7)), 76, 2); // red's luma
    EXPECT_EQ(qGray(gray.bitmap().pixel(0, 0)), 0);       // transparent over black

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("half.png"));
    ASSERT_TRUE(image.writePng(path));
    const Image read = Image::fromFile(path);
    EXPECT_EQ(read.pixelSize(), QSize(8, 8));
    const Image fromData = Image::fromData(image.pngData());
    EXPECT_EQ(fromData.size(), QSizeF(4, 4)); // the scale survives through the stored resolution
    EXPECT_TRUE(Image::fromData(QByteArray("not an image")).isNull());
    EXPECT_FALSE(Image().writePng(path));
}

TEST(ImageTest, RedrawnReusesPixelsOnlyWhenNothingElseHoldsThem)
{
    const auto fill = [](const QColor& colour) {
        return [colour](QPainter& painter) { painter.fillRect(QRectF(0, 0, 5, 5), colour); };
    };
    Image first = Image::drawn(QSizeF(10, 10), 2.0, fill(Qt::red));
    const uchar* pixels = first.bitmap().constBits();
    Image again = Image::redrawn(std::move(first), QSizeF(10, 10), 2.0, fill(Qt::blue));
    EXPECT_EQ(again.bitmap().constBits(), pixels); // same memory, cleared and drawn anew
    EXPECT_EQ(tarvik::test::pixelYUp(again.bitmap(), 1, 1), QColor(Qt::blue));
    EXPECT_EQ(tarvik::test::pixelYUp(again.bitmap(), 15, 15).alpha(), 0);

    const Image held = again; // someone still shows the old picture
    const Image third = Image::redrawn(again, QSizeF(10, 10), 2.0, fill(Qt::green));
    EXPECT_EQ(tarvik::test::pixelYUp(held.bitmap(), 1, 1), QColor(Qt::blue));
    EXPECT_EQ(tarvik::test::pixelYUp(third.bitmap(), 1, 1), QColor(Qt::green));
    const Image other = Image::redrawn(Image(third), QSizeF(10, 10), 1.0, fill(Qt::green));
    EXPECT_EQ(other.pixelSize(), QSize(10, 10)); // another scale: new pixels
}

TEST(ImageTest, PixelsOfDroppedDrawingsServeTheNextImageOfTheirSize)
{
    BitmapRecycler& recycler = BitmapRecycler::shared();
    recycler.clear();
    const auto red = [](QPainter& painter) { painter.fillRect(QRectF(0, 0, 200, 200), Qt::red); };
    Image dropped = Image::drawn(QSizeF(200, 200), 1.0, red); // 160 KB
    const uchar* pixels = dropped.bitmap().constBits();
    Image::recycle(std::move(dropped));
    EXPECT_EQ(recycler.keptBytes(), 200 * 200 * 4);

    const Image next(QSizeF(100, 100), 2.0); // the same pixel size: the same memory, cleared
    EXPECT_EQ(next.bitmap().constBits(), pixels);
    EXPECT_EQ(tarvik::test::pixelYUp(next.bitmap(), 10, 10).alpha(), 0);
    EXPECT_EQ(recycler.keptBytes(), 0);

    // Pixels someone still holds, pixels from outside, and small ones are not kept.
    const Image held = Image::drawn(QSizeF(200, 200), 1.0, red);
    Image::recycle(held);
    Image::recycle(Image::fromBitmap(QImage(200, 200, QImage::Format_ARGB32_Premultiplied)));
    Image::recycle(Image::drawn(QSizeF(20, 20), 1.0, red));
    EXPECT_EQ(recycler.keptBytes(), 0);
    EXPECT_EQ(tarvik::test::pixelYUp(held.bitmap(), 10, 10), QColor(Qt::red));

    // A layer that goes away hands its drawn contents on; the oldest go when the bound is reached.
    {
        auto layer = Layer::make();
        layer->setBounds(QRectF(0, 0, 200, 200));
        layer->displayIfNeeded();
        layer->display();
    }
    EXPECT_EQ(recycler.keptBytes(), 200 * 200 * 4);
    const qint64 big = 2000 * 2000 * 4;
    std::vector<Image> bigOnes(size_t(BitmapRecycler::kCapacityBytes / big) + 2, Image(QSizeF(2000, 2000)));
    for (Image& image : bigOnes)
        image = Image(QSizeF(2000, 2000)); // pixels of their own
    for (Image& image : bigOnes)
        Image::recycle(std::move(image));
    EXPECT_LE(recycler.keptBytes(), BitmapRecycler::kCapacityBytes);
    EXPECT_EQ(recycler.take(QSize(200, 200)), QImage()); // the oldest, dropped
    recycler.clear();
}
