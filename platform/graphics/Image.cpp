/*
 * Pairs a premultiplied ARGB32 bitmap with a size in points, so the scale (pixels per point) is
 * derived from the two and never stored. Images come from pixels, encoded data or files, or from a
 * drawing callback run on a painter set up for y-up point coordinates. redrawn draws into the
 * previous bitmap when it can; otherwise it hands those pixels to BitmapRecycler, and the
 * constructor takes from there. drawInRect turns y-up source rectangles into the bitmap's
 * top-row-first pixel rows. pngData writes the scale as the file's resolution, and fromData reads
 * it back.
 */
#include "platform/graphics/Image.h"

#include "platform/graphics/BitmapRecycler.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <cmath>

namespace platform {
namespace {

// SourceOver, and any value not listed, falls through to source-over.
QPainter::CompositionMode compositionMode(CompositeOperation operation)
{
    switch (operation) {
    case CompositeOperation::Copy: return QPainter::CompositionMode_Source;
    case CompositeOperation::SourceAtop: return QPainter::CompositionMode_SourceAtop;
    case CompositeOperation::Plus: return QPainter::CompositionMode_Plus;
    case CompositeOperation::SourceOver: break;
    }
    return QPainter::CompositionMode_SourceOver;
}

} // namespace

bool isYUp(const QPainter& painter)
{
    // A negative determinant means one axis is mirrored, as after flipToYUp's scale of −1 on y.
    return painter.combinedTransform().determinant() < 0.0;
}

void flipToYUp(QPainter& painter, double height)
{
    // Translating before scaling sends y = 0 to device y = height and y = height to 0, which puts
    // the origin at the bottom-left.
    painter.translate(0.0, height);
    painter.scale(1.0, -1.0);
}

Image::Image(QSizeF size, double scale) : m_size(size)
{
    // The products catch infinite or NaN sizes. A size or scale rejected here leaves the point
    // size set but no bitmap, so isNull is true.
    if (!std::isfinite(size.width() * scale) || !std::isfinite(size.height() * scale) || scale <= 0.0)
        return; // no pixels for a size that is not a number
    // The 1e-9 keeps float noise from adding a pixel: 20.0000000000004 gives 20 pixels, while 20.5
    // still rounds up to 21. Negative sizes clamp to 0.
    const QSize pixels(std::max(0, static_cast<int>(std::ceil(size.width() * scale - 1e-9))),
                       std::max(0, static_cast<int>(std::ceil(size.height() * scale - 1e-9))));
    if (pixels.isEmpty())
        return;
    // A bitmap from BitmapRecycler is used when it returns one; otherwise new pixels are
    // allocated. Either way the bitmap is cleared, since recycled pixels hold an earlier drawing.
    m_bitmap = BitmapRecycler::shared().take(pixels);
    if (m_bitmap.isNull())
        m_bitmap = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    m_bitmap.fill(Qt::transparent);
    // Only bitmaps made here are marked as owned. If allocation failed, the bitmap is null and
    // stays unmarked.
    m_ownPixels = !m_bitmap.isNull();
}

Image Image::fromBitmap(const QImage& bitmap, double scale)
{
    Image image;
    if (bitmap.isNull() || scale <= 0.0)
        return image;
    image.m_bitmap = bitmap.format() == QImage::Format_ARGB32_Premultiplied
                         ? bitmap
                         : bitmap.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The point size is the pixel size over scale: 200×100 pixels at scale 2 give 100×50 points.
    // m_ownPixels stays false.
    image.m_size = QSizeF(bitmap.width() / scale, bitmap.height() / scale);
    return image;
}

Image Image::fromData(const QByteArray& data)
{
    const QImage bitmap = QImage::fromData(data);
    // A resolution of a whole multiple of 72 dpi is a scale we wrote ourselves.
    const double perPoint = bitmap.dotsPerMeterX() * 0.0254 / 72.0;
    const double scale = std::round(perPoint);
    return fromBitmap(bitmap, scale >= 1.0 && scale <= 4.0 && std::abs(perPoint - scale) < 0.01 ? scale : 1.0);
}

Image Image::fromFile(const QString& path)
{
    return fromBitmap(QImage(path));
}

Image Image::drawn(QSizeF size, double scale, const std::function<void(QPainter&)>& drawing)
{
    return redrawn(Image(), size, scale, drawing);
}

Image Image::redrawn(Image previous, QSizeF size, double scale, const std::function<void(QPainter&)>& drawing)
{
    Image image;
    // A detached bitmap means filling and drawing write into the existing buffer instead of
    // copying it. The scale must also match within 1e-9.
    const bool reusable = !previous.m_bitmap.isNull() && previous.m_size == size && previous.m_bitmap.isDetached() &&
                          previous.m_bitmap.format() == QImage::Format_ARGB32_Premultiplied &&
                          std::abs(previous.scale() - scale) < 1e-9;
    if (reusable) {
        image = std::move(previous);
        image.m_bitmap.fill(Qt::transparent);
    } else {
        recycle(std::move(previous));
        image = Image(size, scale);
    }
    if (image.m_bitmap.isNull())
        return image;
    QPainter painter(&image.m_bitmap);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    // The scale comes from the actual pixel counts, which were rounded up. So 10.3 points at 2×
    // maps to 21/10.3 ≈ 2.04, and the drawing covers the whole bitmap.
    painter.scale(image.m_bitmap.width() / size.width(), image.m_bitmap.height() / size.height());
    flipToYUp(painter, size.height());
    drawing(painter);
    return image;
}

void Image::recycle(Image image)
{
    if (image.m_ownPixels)
        BitmapRecycler::shared().give(std::move(image.m_bitmap));
}

double Image::scale() const
{
    // A zero-width image reports scale 1.
    return m_size.width() > 0.0 ? m_bitmap.width() / m_size.width() : 1.0;
}

QImage Image::bitmap(BitmapLayout layout) const
{
    switch (layout) {
    case BitmapLayout::PremultipliedFirstLittle32: return m_bitmap.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    case BitmapLayout::PremultipliedLastBig: return m_bitmap.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    case BitmapLayout::Gray8: break;
    }
    // Luma of the pixels composited onto black: premultiplied components are exactly that.
    const QImage source = m_bitmap.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage gray(source.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < source.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        uchar* out = gray.scanLine(y);
        for (int x = 0; x < source.width(); ++x)
            out[x] = static_cast<uchar>(std::lround(0.299 * qRed(in[x]) + 0.587 * qGreen(in[x]) + 0.114 * qBlue(in[x])));
    }
    return gray;
}

void Image::drawInRect(QPainter& painter, const QRectF& destination, const QRectF& source, CompositeOperation operation,
                       double fraction, ImageInterpolation interpolation) const
{
    if (isNull() || destination.isEmpty())
        return;
    const double sx = m_bitmap.width() / m_size.width(), sy = m_bitmap.height() / m_size.height();
    QRectF pixels(QPointF(0, 0), QSizeF(m_bitmap.size()));
    if (!source.isEmpty())
        pixels = QRectF(source.x() * sx, (m_size.height() - source.y() - source.height()) * sy, source.width() * sx,
                        source.height() * sy);
    painter.save();
    painter.setCompositionMode(compositionMode(operation));
    painter.setOpacity(painter.opacity() * std::clamp(fraction, 0.0, 1.0));
    if (isYUp(painter)) {
        // Mirroring about the destination's vertical centre (top + bottom) keeps the same
        // rectangle but turns the image upright on a y-up painter.
        painter.translate(0.0, destination.top() + destination.bottom());
        painter.scale(1.0, -1.0);
    }
    // Pixels that land one to one on device pixels are copied, not filtered: crisp and much faster.
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // For example, a 50-point destination on a 2× device showing 100 source pixels, with at most a
    // translation in effect.
    const bool oneToOne = painter.combinedTransform().type() <= QTransform::TxTranslate
                          && std::abs(destination.width() * dpr - pixels.width()) < 1e-6
                          && std::abs(destination.height() * dpr - pixels.height()) < 1e-6;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, interpolation != ImageInterpolation::None && !oneToOne);
    painter.drawImage(destination, m_bitmap, pixels);
    painter.restore();
}

QByteArray Image::pngData() const
{
    if (m_bitmap.isNull())
        return {};
    QImage copy = m_bitmap;
    // Points become the stored resolution, so readers see the size in points.
    const double dpm = scale() * 72.0 / 0.0254;
    copy.setDotsPerMeterX(static_cast<int>(std::lround(dpm)));
    copy.setDotsPerMeterY(static_cast<int>(std::lround(dpm)));
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    if (!copy.save(&buffer, "PNG"))
        return {};
    return data;
}

bool Image::writePng(const QString& path) const
{
    const QByteArray data = pngData();
    if (data.isEmpty())
        return false;
    QFile file(path);
    // Succeeds only if the file opens and every byte is written.
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

Image Image::grayRepresentation() const
{
    Image gray;
    if (m_bitmap.isNull())
        return gray;
    gray.m_bitmap = bitmap(BitmapLayout::Gray8);
    // The same point and pixel size keep the scale. m_ownPixels stays false, so recycle never
    // takes this bitmap.
    gray.m_size = m_size;
    return gray;
}

} // namespace platform
