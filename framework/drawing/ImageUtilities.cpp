/*
 * Makes new images by redrawing existing ones through Image::drawn, and reads pixel data for PNG
 * export and average colours. copyInto is the shared copy step for scaling and slicing, and
 * hasPositiveSize lets the callers return null or zero-sized images unchanged.
 * imageStackWithImages lays its images out on a square grid whose cell size comes from
 * QZImageStackCellSize. The two averaging functions first convert the bitmap to premultiplied RGBA
 * bytes and then undo the premultiplication themselves.
 */
#include "framework/drawing/ImageUtilities.h"

#include "framework/common/GeometryFunctions.h"
#include "platform/graphics/BezierPath.h"
#include "platform/core/Log.h"

#include <QFile>
#include <QPainter>
#include <cmath>

using platform::BezierPath;
using platform::Color;
using platform::CompositeOperation;
using platform::Image;
using platform::ImageInterpolation;

namespace {

bool hasPositiveSize(const Image& image)
{
    return !image.isNull() && image.size().width() > 0.0 && image.size().height() > 0.0;
}

// A new image of `size` with the source copied into `destination` at high quality.
Image copyInto(const Image& source, QSizeF size, const QRectF& destination, const QRectF& sourceRect = {})
{
    // A null source has no scale of its own, so the new image is drawn at scale 1.0.
    return Image::drawn(size, source.isNull() ? 1.0 : source.scale(), [&](QPainter& painter) {
        source.drawInRect(painter, destination, sourceRect, CompositeOperation::Copy, 1.0, ImageInterpolation::High);
    });
}

} // namespace

Image shrinkedImageWithMaximumSize(const Image& image, QSizeF maximumSize)
{
    const QSizeF size = image.size();
    // An image that already fits in both directions is returned unchanged rather than copied.
    if (!hasPositiveSize(image) || (maximumSize.width() >= size.width() && maximumSize.height() >= size.height()))
        return image;
    // The aspect ratio decides which side of maximumSize limits the result.
    const double r = size.width() / size.height();
    // Example: 400 × 200 into 100 × 100 gives r = 2 > 1, so the result is 100 wide and trunc(50) =
    // 50 high. A 200 × 400 image gives r = 0.5, so it is trunc(50) = 50 wide and 100 high.
    const QSizeF newSize = r > maximumSize.width() / maximumSize.height()
                               ? QSizeF(maximumSize.width(), std::trunc(maximumSize.width() / r))
                               : QSizeF(std::trunc(r * maximumSize.height()), maximumSize.height());
    // Truncation can reach zero. For example, 1000 × 1 into 10 × 10 gives a height of trunc(0.01)
    // = 0, so the original image is returned.
    if (newSize.width() <= 0.0 || newSize.height() <= 0.0)
        return image;
    return copyInto(image, newSize, QRectF(QPointF(0, 0), newSize));
}

Image sliceWithRect(const Image& image, const QRectF& rect)
{
    // Only a rect that is larger in both directions is rejected. A rect larger in just one
    // direction passes, and only what lies inside the image is copied.
    if (!hasPositiveSize(image) || (rect.width() > image.size().width() && rect.height() > image.size().height()))
        return Image();
    // The source rect picks the part of the image, and the destination fills the whole new image
    // at the rect's size.
    return copyInto(image, rect.size(), QRectF(QPointF(0, 0), rect.size()), rect);
}

Image centerSliceWithSize(const Image& image, QSizeF size)
{
    // The origin is truncated to whole points; for example, a 101 × 100 image and a 50 × 50 slice
    // give (25, 25). A slice larger than the image gives a negative origin, which is passed on
    // unchanged.
    const QPointF origin(std::trunc((image.size().width() - size.width()) / 2), std::trunc((image.size().height() - size.height()) / 2));
    return sliceWithRect(image, QRectF(origin, size));
}

Image borderedImageWithColor(const Image& image, const Color& color, double width, double radius, double inset)
{
    if (!hasPositiveSize(image))
        return image;
    // The inset is taken from every side, and the image is scaled into the smaller inner rect.
    const QRectF inner = QRectF(QPointF(0, 0), image.size()).adjusted(inset, inset, -inset, -inset);
    return Image::drawn(image.size(), image.scale(), [&](QPainter& painter) {
        const BezierPath outline = BezierPath::roundedRect(inner, radius, radius);
        // The clip lies between save and restore, so the border stroke drawn afterwards is not cut
        // by the clip.
        painter.save();
        outline.addClip(painter);
        image.drawInRect(painter, inner, {}, CompositeOperation::Copy, 1.0, ImageInterpolation::Default);
        painter.restore();
        BezierPath stroke = outline;
        stroke.setLineWidth(width);
        stroke.stroke(painter, color);
    });
}

QImage bestSuitedBitmapImageRepresentation(const Image& image)
{
    return image.bitmap();
}

Image grayscaleImage(const Image& image)
{
    // An image without a bitmap is returned unchanged.
    if (bestSuitedBitmapImageRepresentation(image).isNull())
        return image;
    const Image gray = image.grayRepresentation();
    return gray.isNull() ? image : gray;
}

Image tintedImageFromTemplate(const Image& templateImage, const Color& color, QSizeF targetSize)
{
    // QSizeF::isNull is true only when both sides are zero. A size such as 0 × 20 is used as
    // given, and its empty rect returns a blank image below.
    const QSizeF size = targetSize.isNull() ? templateImage.size() : targetSize;
    const QRectF rect(QPointF(0, 0), size);
    if (rect.isEmpty())
        return Image(size);
    return Image::drawn(size, templateImage.isNull() ? 1.0 : templateImage.scale(), [&](QPainter& painter) {
        templateImage.drawInRect(painter, rect, {}, CompositeOperation::Copy, 1.0, ImageInterpolation::High);
        // Without a colour, the result is just the template scaled to the size.
        if (color) {
            // Source-atop: only the template's opaque pixels take the colour.
            painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
            painter.fillRect(rect, color.toQColor());
        }
    });
}

double QZImageStackCellSize(const std::vector<Image>& images)
{
    // This finds the smallest positive side over all images. For example, images of 200 × 120 and
    // 150 × 300 give 120; images of 100 × 50 and 80 × 80 give 50, which the floor below raises to
    // 64.
    double smallest = 0.0;
    for (const Image& image : images)
        for (double side : {image.size().width(), image.size().height()})
            if (side > 0.0 && (smallest == 0.0 || side < smallest))
                smallest = side;
    return std::max(smallest, 64.0);
}

Image imageStackWithImages(const std::vector<Image>& images)
{
    const int n = static_cast<int>(images.size());
    if (n == 0)
        return Image();
    // For n = 5 this gives ceil(√5) = 3 columns and (5 + 2) / 3 = 2 rows, and the square's side is
    // 3 × s.
    const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    const double s = QZImageStackCellSize(images);
    const double side = columns * s;
    const int rows = (n + columns - 1) / columns;
    return Image::drawn(QSizeF(side, side), 1.0, [&](QPainter& painter) {
        painter.fillRect(QRectF(0, 0, side, side), Qt::white);
        // In y-up space, drawing starts with the top row, whose cell bottom is at side − s.
        double x = 0.0, y = side - s;
        // With fewer rows than columns, the block is lowered by half the unused height; for n = 5
        // and s = 64 that is trunc(1 × 64 / 2) = 32.
        if (columns > rows)
            y -= std::trunc((columns - rows) * s / 2);
        int column = 0;
        for (int i = 0; i < n; ++i) {
            const Image& image = images[static_cast<size_t>(i)];
            const QRectF cell(x, y, s, s);
            QRectF target = cell;
            // Images with zero height skip the aspect step and are stretched over the whole cell.
            if (image.size().height() != 0.0)
                target = QZAspectFillRect(QZIntegralAspectFitRect(cell, QRectF(QPointF(0, 0), image.size())), cell);
            painter.save();
            // The clip stops an image whose aspect-filled rect overflows its cell from painting
            // over neighbouring cells.
            painter.setClipRect(cell, Qt::IntersectClip);
            image.drawInRect(painter, target, {}, CompositeOperation::SourceOver, 1.0, ImageInterpolation::High);
            painter.restore();
            // After a full row, x returns to the left and y moves one row down.
            if (++column == columns) {
                column = 0;
                x = 0.0;
                y -= s;
                const int remaining = n - i - 1;
                // A last row that is not full is centred; for n = 5, after the third image two
                // remain, so x = trunc((3 − 2) × 64 / 2) = 32.
                if (remaining < columns)
                    x = std::trunc((columns - remaining) * s / 2);
            } else {
                x += s;
            }
        }
    });
}

QByteArray PNGDataRepresentation(const Image& image)
{
    // An empty result is only logged; the message tells a null image apart from an encoding
    // failure.
    const QByteArray data = image.pngData();
    if (data.isEmpty())
        platform::logLine(QStringLiteral("QZUtilities: -PNGDataRepresentation caused exception: %1")
                              .arg(image.isNull() ? QStringLiteral("empty image") : QStringLiteral("PNG encoding failed")));
    return data;
}

void saveAsPNGToURL(const Image& image, const QString& path)
{
    const QByteArray data = PNGDataRepresentation(image);
    QFile file(path);
    // Because of the short-circuit, the file is not opened when there is no data, so an existing
    // file is then left untouched.
    if (!data.isEmpty() && file.open(QIODevice::WriteOnly))
        file.write(data); // a failed write is ignored
}

QImage CGImageRef_QZUtilities(const Image& image)
{
    // The point size is rounded up to whole pixels, one pixel per point; for example, 10.2 × 5
    // becomes 11 × 5. The image's scale plays no part.
    const QSize size(static_cast<int>(std::ceil(image.size().width())), static_cast<int>(std::ceil(image.size().height())));
    if (size.isEmpty())
        return {};
    QImage bitmap(size, QImage::Format_ARGB32_Premultiplied);
    // The transparent fill keeps any pixels that the image does not cover fully transparent.
    bitmap.fill(Qt::transparent);
    QPainter painter(&bitmap);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    image.drawInRect(painter, QRectF(QPointF(0, 0), image.size()));
    return bitmap;
}

Color averageColor(const Image& image)
{
    // A null image has nothing to average and gives no colour.
    if (image.isNull())
        return Color();
    // One pixel: the scaled drawing does the averaging.
    const QImage one = image.bitmap().convertToFormat(QImage::Format_RGBA8888_Premultiplied).scaled(
        1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const uchar* p = one.constBits();
    // When the averaged pixel is fully transparent, dividing by alpha would divide by zero, so the
    // raw bytes are used with alpha 0.
    if (p[3] == 0)
        return Color::deviceRGB(p[0] / 255.0, p[1] / 255.0, p[2] / 255.0, 0.0);
    // The bytes carry premultiplied alpha: dividing by it gives the colour itself.
    const double a = p[3] / 255.0;
    // Example: the bytes (100, 0, 0, 200) give a = 0.784 and red = 100 / 255 / 0.784 = 0.5.
    return Color::deviceRGB(p[0] / 255.0 / a, p[1] / 255.0 / a, p[2] / 255.0 / a, a);
}

Color averageColorIgnoringWhiteWithAlpha(const Image& image, double alpha, bool ignoreGrays)
{
    const QImage pixels = image.bitmap().convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    double sum[4] = {0, 0, 0, 0};
    long count = 0;
    for (int y = 0; y < pixels.height(); ++y) {
        const uchar* p = pixels.constScanLine(y);
        for (int x = 0; x < pixels.width(); ++x, p += 4) {
            const double a = p[3] / 255.0;
            // A byte equal to alpha reads as 1.0 here; for example, (128, 0, 0, 128) gives r =
            // 1.0. Pixels with alpha 0 use 1/255, but the next test skips them anyway.
            const double k = p[3] != 0 ? 1.0 / p[3] : 1.0 / 255.0; // undo the premultiplied alpha
            const double r = p[0] * k, g = p[1] * k, b = p[2] * k;
            // The white test runs on the un-premultiplied values, so white pixels are skipped at
            // any alpha above 0.01, not only when opaque.
            if (a <= 0.01 || (r == 1.0 && g == 1.0 && b == 1.0))
                continue;
            // A pixel counts as grey when every pair of its channels differs by less than 0.015.
            if (ignoreGrays && std::abs(r - b) < 0.015 && std::abs(r - g) < 0.015 && std::abs(g - b) < 0.015)
                continue;
            sum[0] += r;
            sum[1] += g;
            sum[2] += b;
            sum[3] += a;
            ++count;
        }
    }
    if (count == 0)
        return Color();
    // The channels are averaged without weighting by alpha. A positive `alpha` replaces the
    // averaged alpha, and with no counted pixels the result is no colour.
    return Color::deviceRGB(sum[0] / count, sum[1] / count, sum[2] / count, alpha > 0.0 ? alpha : sum[3] / count);
}
