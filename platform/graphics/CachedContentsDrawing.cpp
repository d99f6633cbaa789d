#include "platform/graphics/CachedContentsDrawing.h"

#include "platform/graphics/Image.h"
#include "platform/graphics/Layer.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace platform {
namespace {

constexpr double kPixelTolerance = 1e-6;

bool nearlyEqual(double a, double b)
{
    return std::abs(a - b) < kPixelTolerance;
}

bool onWholePixels(const QRectF& rect)
{
    return nearlyEqual(rect.left(), std::round(rect.left())) && nearlyEqual(rect.top(), std::round(rect.top()))
           && nearlyEqual(rect.width(), std::round(rect.width()))
           && nearlyEqual(rect.height(), std::round(rect.height()));
}

// The one colour of every pixel when all are the same and opaque; read once per bitmap.
std::optional<QRgb> opaqueColor(const QImage& bitmap)
{
    if (bitmap.format() != QImage::Format_ARGB32_Premultiplied && bitmap.format() != QImage::Format_RGB32
        && bitmap.format() != QImage::Format_ARGB32)
        return std::nullopt;
    const QRgb first = bitmap.pixel(0, 0);
    if (qAlpha(first) != 255 && bitmap.format() != QImage::Format_RGB32)
        return std::nullopt;
    const QRgb mask = bitmap.format() == QImage::Format_RGB32 ? 0x00ffffffu : 0xffffffffu;
    for (int y = 0; y < bitmap.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(bitmap.constScanLine(y));
        for (int x = 0; x < bitmap.width(); ++x)
            if ((line[x] & mask) != (first & mask))
                return std::nullopt;
    }
    return first | 0xff000000u;
}

bool everyPixelOpaque(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) != 255)
                return false;
    }
    return true;
}

// The smallest box holding every pixel that is not fully transparent (empty when none is).
QRect paintedPixels(const QImage& image)
{
    if (image.format() != QImage::Format_ARGB32_Premultiplied && image.format() != QImage::Format_ARGB32)
        return image.rect();
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int x = 0;
        while (x < image.width() && qAlpha(line[x]) == 0)
            ++x;
        if (x == image.width())
            continue;
        int last = image.width() - 1;
        while (qAlpha(line[last]) == 0)
            --last;
        left = std::min(left, x);
        right = std::max(right, last);
        top = std::min(top, y);
        bottom = y;
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Contents drawn one to one at whole pixels: only their painted box is composited.
bool drawPaintedPixels(QPainter& painter, Layer::ContentsDrawingCache& cache, const Image& contents, const QRectF& pixels)
{
    if (!onWholePixels(pixels))
        return false;
    if (!cache.paintedPixels)
        cache.paintedPixels = paintedPixels(contents.bitmap());
    const QRect painted = *cache.paintedPixels;
    if (painted == contents.bitmap().rect())
        return false;
    if (painted.isEmpty())
        return true;
    painter.save();
    painter.resetTransform();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QPoint(int(std::round(pixels.left())), int(std::round(pixels.top()))) + painted.topLeft(),
                      contents.bitmap(), painted);
    painter.restore();
    return true;
}

// Null the first time a bitmap is drawn: contents redrawn for every frame (a scrolled chart) are
// drawn directly, since reading their pixels would cost more than any copy saves.
Layer::ContentsDrawingCache* cacheFor(const Layer& layer, const Image& contents)
{
    Layer::ContentsDrawingCache& cache = layer.contentsDrawingCache();
    const qint64 key = contents.bitmap().cacheKey();
    if (cache.bitmapKey != key) {
        cache = Layer::ContentsDrawingCache{key};
        return nullptr;
    }
    if (!cache.colorKnown) {
        cache.opaqueColor = opaqueColor(contents.bitmap());
        cache.colorKnown = true;
    }
    return &cache;
}

} // namespace

bool drawCachedContents(QPainter& painter, const Layer& layer, const Image& contents, const QRectF& destination)
{
    const QPaintDevice* device = painter.device();
    // The combined transform includes the device's pixel ratio (see drawOffscreen).
    const QTransform transform = painter.combinedTransform();
    if (!device || contents.isNull() || transform.type() > QTransform::TxScale)
        return false;
    const QRectF pixels = transform.mapRect(destination);
    Layer::ContentsDrawingCache* kept = cacheFor(layer, contents);
    if (!kept)
        return false;
    Layer::ContentsDrawingCache& cache = *kept;
    if (cache.opaqueColor && onWholePixels(pixels)) {
        painter.save();
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver); // as Image::drawInRect draws
        painter.fillRect(destination, QColor::fromRgb(*cache.opaqueColor));
        painter.restore();
        return true;
    }
    const QSize bitmapSize = contents.pixelSize();
    // Image::drawInRect tells one-to-one drawing by its device's ratio, which a copy would not share.
    if (device->devicePixelRatioF() != 1.0)
        return false;
    if (nearlyEqual(pixels.width(), bitmapSize.width()) && nearlyEqual(pixels.height(), bitmapSize.height()))
        return drawPaintedPixels(painter, cache, contents, pixels);
    const QRect aligned = pixels.toAlignedRect();
    const QPointF phase = pixels.topLeft() - QPointF(aligned.topLeft());
    const bool sameGeometry = nearlyEqual(cache.deviceSize.width(), pixels.width())
                              && nearlyEqual(cache.deviceSize.height(), pixels.height())
                              && nearlyEqual(cache.devicePhase.x(), phase.x())
                              && nearlyEqual(cache.devicePhase.y(), phase.y());
    if (!sameGeometry) {
        // Drawn directly while the geometry keeps changing (a zoom, a resize): a copy would not last.
        cache.resampled = QImage();
        cache.deviceSize = pixels.size();
        cache.devicePhase = phase;
        return false;
    }
    if (cache.resampled.isNull()) {
        QImage resampled(aligned.size(), QImage::Format_ARGB32_Premultiplied);
        resampled.fill(Qt::transparent);
        {
            QPainter inner(&resampled);
            inner.setRenderHints(painter.renderHints());
            inner.setTransform(transform * QTransform::fromTranslate(-aligned.x(), -aligned.y()));
            contents.drawInRect(inner, destination);
        }
        // Opaque pixels marked as such are copied, not blended.
        if (everyPixelOpaque(resampled))
            resampled.reinterpretAsFormat(QImage::Format_RGB32);
        cache.resampled = std::move(resampled);
    }
    painter.save();
    painter.resetTransform();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(aligned.topLeft(), cache.resampled);
    painter.restore();
    return true;
}

} // namespace platform
