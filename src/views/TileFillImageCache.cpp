/*
 * Draws a group of path fills either plainly or by blitting a cached image of them. fill first
 * checks that the painter takes a one-to-one pixel copy, then maps every path point to device
 * coordinates and bounds them. It keys the image on its size, the colours, the element types and
 * the points' positions relative to the image corner. On a miss it renders the fills into a fresh
 * transparent image with the painter's hints and stores it in the QCache, costed in kilobytes. The
 * image is then drawn at its device position with the world transform cleared.
 */
#include "src/views/TileFillImageCache.h"

#include <QPaintDevice>
#include <QPainter>
#include <cmath>

namespace {

// Keys hold device positions in 1/256 pixel: two tiles whose shapes differ by less draw alike.
qint64 keyCoordinate(double value)
{
    // 10.3 gives 2637, since 2636.8 rounds to 2637.
    return qint64(std::llround(value * 256.0));
}

// Larger shapes are rare and gain little from a kept image.
constexpr qint64 kMaximumImagePixels = 1024 * 512;

bool canBlitInto(const QPainter& painter)
{
    // A cached image is copied pixel for pixel, so the painter must use plain source-over at full
    // opacity with antialiasing, a device pixel ratio of 1, and a transform that scales or
    // translates only.
    return painter.compositionMode() == QPainter::CompositionMode_SourceOver && painter.opacity() == 1.0
           && painter.testRenderHint(QPainter::Antialiasing) && painter.device()
           && painter.device()->devicePixelRatio() == 1.0 && painter.worldTransform() == painter.deviceTransform()
           && painter.worldTransform().type() <= QTransform::TxScale;
}

} // namespace

TileFillImageCache::TileFillImageCache(qsizetype maximumKilobytes) : m_images(maximumKilobytes) {}

void TileFillImageCache::fill(QPainter& painter, std::initializer_list<Fill> fills)
{
    const auto plain = [&] {
        for (const Fill& fill : fills)
            fill.path.fill(painter, fill.color);
    };
    if (!canBlitInto(painter))
        return plain();
    // Control points bound a curve, so their box (with a pixel to spare) holds every fill.
    const QTransform device = painter.worldTransform();
    QList<QPointF> points;
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const Fill& fill : fills) {
        for (const platform::BezierPath::Element& element : fill.path.elements()) {
            using Type = platform::BezierPath::ElementType;
            // A curve contributes its two control points and its end point, a close contributes
            // nothing, and other elements contribute one point.
            const int count = element.type == Type::CurveTo ? 3 : element.type == Type::ClosePath ? 0 : 1;
            for (int i = 0; i < count; ++i) {
                const QPointF at = device.map(element.points[i]);
                minX = std::min(minX, at.x()), maxX = std::max(maxX, at.x());
                minY = std::min(minY, at.y()), maxY = std::max(maxY, at.y());
                points << at;
            }
        }
    }
    if (points.isEmpty())
        return;
    // Points spanning x 3.2 to 40.7 give left 2 and width 42 - 2 = 40.
    const int left = int(std::floor(minX)) - 1, top = int(std::floor(minY)) - 1;
    const int width = int(std::ceil(maxX)) + 1 - left, height = int(std::ceil(maxY)) + 1 - top;
    if (qint64(width) * height > kMaximumImagePixels)
        return plain();

    QList<qint64> key{width, height};
    for (const Fill& fill : fills) {
        // Each fill adds its colour as 64-bit RGBA bits and its element count.
        key << qint64(quint64(fill.color.toQColor().rgba64())) << fill.path.elementCount();
        for (const platform::BezierPath::Element& element : fill.path.elements())
            key << qint64(element.type);
    }
    for (const QPointF& at : points)
        key << keyCoordinate(at.x() - left) << keyCoordinate(at.y() - top);
    const QImage* image = m_images.object(key);
    if (!image) {
        auto made = new QImage(width, height, QImage::Format_ARGB32_Premultiplied);
        made->fill(Qt::transparent);
        {
            QPainter drawing(made);
            drawing.setRenderHints(painter.renderHints());
            drawing.setTransform(device * QTransform::fromTranslate(-left, -top));
            for (const Fill& fill : fills)
                fill.path.fill(drawing, fill.color);
        }
        const qsizetype kilobytes = std::max<qsizetype>(1, made->sizeInBytes() / 1024);
        // QCache rejects an object costlier than its whole limit and deletes it, so the fills are
        // then drawn plainly.
        if (!m_images.insert(key, made, kilobytes))
            return plain();
        image = m_images.object(key);
    }
    const QTransform world = painter.worldTransform();
    // The image is already in device pixels, so it is drawn with an identity world transform, and
    // the transform is restored afterwards.
    painter.setWorldTransform(QTransform());
    painter.drawImage(QPoint(left, top), *image);
    painter.setWorldTransform(world);
}
