/*
 * Draws fills and drawings by blitting images kept in a QCache. fill and draw each find the
 * device-pixel box of what they draw, one pixel wider on each side, and build a qint64 key from
 * its content and sub-pixel offset. The key starts with 0 for fills and 1 for drawings, so the two
 * kinds never share an entry. drawKept renders the image into that box on a miss and inserts it
 * weighted in kilobytes. Painters that fail canBlitInto, and boxes over the pixel limit, are drawn
 * into directly.
 */
#include "framework/controls/QZKeptImages.h"

#include <QPaintDevice>
#include <QPainter>
#include <cmath>

namespace {

// Larger drawings are rare and gain little from a kept image.
constexpr qint64 kMaximumImagePixels = 1024 * 2048;

// Conditions under which blitting a device-space image with an identity transform stands in for
// drawing: source-over, full opacity, antialiasing on, a device at ratio 1, no extra world
// mapping, and only scale and translation.
bool canBlitInto(const QPainter& painter)
{
    return painter.compositionMode() == QPainter::CompositionMode_SourceOver && painter.opacity() == 1.0
           && painter.testRenderHint(QPainter::Antialiasing) && painter.device()
           && painter.device()->devicePixelRatio() == 1.0 && painter.worldTransform() == painter.deviceTransform()
           && painter.worldTransform().type() <= QTransform::TxScale;
}

int pointCount(platform::BezierPath::ElementType type)
{
    using Type = platform::BezierPath::ElementType;
    // A curve carries two control points and an end point; a close carries none; every other
    // element carries one.
    return type == Type::CurveTo ? 3 : type == Type::ClosePath ? 0 : 1;
}

} // namespace

QZKeptImages::QZKeptImages(qsizetype maximumKilobytes) : m_images(maximumKilobytes) {}

qint64 QZKeptImages::keyCoordinate(double value)
{
    // Rounds to the nearest 1/256: 1.3 gives 332.8, which becomes 333, and any value within 1/512
    // of it gives the same key.
    return qint64(std::llround(value * 256.0));
}

void QZKeptImages::fill(QPainter& painter, std::initializer_list<Fill> fills)
{
    const auto plain = [&](QPainter& target) {
        for (const Fill& fill : fills)
            fill.path.fill(target, fill.color);
    };
    // The lambda fills each path in order, so later fills lie over earlier ones.
    if (!canBlitInto(painter))
        return plain(painter);
    // Control points bound a curve, so their box (with a pixel to spare) holds every fill.
    const QTransform device = painter.worldTransform();
    QList<QPointF> points;
    // The box spans every mapped point, and each point is also kept for the key.
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const Fill& fill : fills) {
        for (const platform::BezierPath::Element& element : fill.path.elements()) {
            for (int i = 0; i < pointCount(element.type); ++i) {
                const QPointF at = device.map(element.points[i]);
                minX = std::min(minX, at.x()), maxX = std::max(maxX, at.x());
                minY = std::min(minY, at.y()), maxY = std::max(maxY, at.y());
                points << at;
            }
        }
    }
    // Fills with no points (empty paths, or only closes) draw nothing at all.
    if (points.isEmpty())
        return;
    // Example: x from 10.4 to 20.2 gives an origin x of floor(10.4)-1 = 9 and a width of
    // ceil(20.2)+1-9 = 13.
    const QPoint origin(int(std::floor(minX)) - 1, int(std::floor(minY)) - 1);
    const QSize size(int(std::ceil(maxX)) + 1 - origin.x(), int(std::ceil(maxY)) + 1 - origin.y());
    // The product is taken in qint64 so large sizes cannot overflow int; the limit is 2,097,152
    // pixels.
    if (qint64(size.width()) * size.height() > kMaximumImagePixels)
        return plain(painter);
    QList<qint64> key{0, size.width(), size.height()};
    for (const Fill& fill : fills) {
        // The key holds each fill's 64-bit colour, its element count and its element types, then
        // every point relative to the origin. The same shape at another whole-pixel position thus
        // reuses the image, while a different sub-pixel offset gets its own.
        key << qint64(quint64(fill.color.toQColor().rgba64())) << fill.path.elementCount();
        for (const platform::BezierPath::Element& element : fill.path.elements())
            key << qint64(element.type);
    }
    for (const QPointF& at : points)
        key << keyCoordinate(at.x() - origin.x()) << keyCoordinate(at.y() - origin.y());
    drawKept(painter, origin, size, key, plain);
}

void QZKeptImages::draw(QPainter& painter, const QRectF& bounds, const QList<qint64>& key,
                        const std::function<void(QPainter&)>& drawing)
{
    if (!canBlitInto(painter))
        return drawing(painter);
    const QTransform device = painter.worldTransform();
    // The same box arithmetic as fill, applied to the mapped bounds; an empty box falls back to
    // drawing directly.
    const QRectF area = device.mapRect(bounds);
    const QPoint origin(int(std::floor(area.left())) - 1, int(std::floor(area.top())) - 1);
    const QSize size(int(std::ceil(area.right())) + 1 - origin.x(), int(std::ceil(area.bottom())) + 1 - origin.y());
    if (size.isEmpty() || qint64(size.width()) * size.height() > kMaximumImagePixels)
        return drawing(painter);
    // The fractional offset of bounds within the image and the x and y scales go into the key, so
    // one caller key yields separate images per sub-pixel position and scale.
    const QPointF corner = device.map(bounds.topLeft()) - QPointF(origin);
    QList<qint64> full{1, size.width(), size.height(), keyCoordinate(device.m11()), keyCoordinate(device.m22()),
                       keyCoordinate(corner.x()), keyCoordinate(corner.y())};
    full << key;
    drawKept(painter, origin, size, full, drawing);
}

void QZKeptImages::drawKept(QPainter& painter, QPoint origin, QSize size, const QList<qint64>& key,
                            const std::function<void(QPainter&)>& drawing)
{
    const QImage* image = m_images.object(key);
    if (!image) {
        // The image starts transparent, and the cache owns it once it is inserted.
        auto made = new QImage(size, QImage::Format_ARGB32_Premultiplied);
        made->fill(Qt::transparent);
        {
            QPainter kept(made);
            kept.setRenderHints(painter.renderHints());
            // The world transform is followed by a shift of -origin, so device pixel origin lands
            // on image pixel (0,0).
            kept.setTransform(painter.worldTransform() * QTransform::fromTranslate(-origin.x(), -origin.y()));
            drawing(kept);
        }
        // The cost is at least 1 KB: a 100x50 ARGB32 image of 20,000 bytes costs 19.
        const qsizetype kilobytes = std::max<qsizetype>(1, made->sizeInBytes() / 1024);
        // QCache deletes an object it refuses, so the fallback draws directly and never touches
        // made again.
        if (!m_images.insert(key, made, kilobytes))
            return drawing(painter); // larger than the whole cache
        image = m_images.object(key);
    }
    const QTransform world = painter.worldTransform();
    // Drawing at a device-pixel origin needs the identity transform; the caller's transform is
    // restored afterwards.
    painter.setWorldTransform(QTransform());
    painter.drawImage(origin, *image);
    painter.setWorldTransform(world);
}
