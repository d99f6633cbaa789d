/*
 * Adds the plus-darker blend to Qt painting. drawPlusDarker first checks whether the painter
 * targets a QImage. If it does, the drawing is rendered offscreen by drawOffscreen and merged
 * pixel by pixel with compositePlusDarker. If it does not, the drawing falls back to ordinary
 * source-over at reduced opacity. drawOffscreen copies the painter's transform, clip and hints, so
 * the offscreen image lines up with the device in device pixels.
 */
#include "platform/graphics/Compositing.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace platform {

QImage* paintedImage(QPainter& painter)
{
    QPaintDevice* device = painter.device();
    // Only devices reporting the image type are cast; anything else yields nullptr.
    return device && device->devType() == QInternal::Image ? static_cast<QImage*>(device) : nullptr;
}

void compositePlusDarker(QImage& destination, QPoint origin, const QImage& source, double opacity)
{
    // Both images are brought to premultiplied ARGB32 so the per-channel formula works directly on
    // the stored bytes.
    if (destination.format() != QImage::Format_ARGB32_Premultiplied)
        destination.convertTo(QImage::Format_ARGB32_Premultiplied);
    const QImage src = source.format() == QImage::Format_ARGB32_Premultiplied
                           ? source
                           : source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Only the overlap with the destination is touched, so an origin that is negative or partly
    // off-image is clipped.
    const QRect area = QRect(origin, src.size()).intersected(destination.rect());
    // Opacity becomes a fixed-point factor out of 256: 0.5 gives 128 and 1.0 gives 256, which
    // leaves values unchanged after >> 8.
    const int fraction = static_cast<int>(std::lround(std::clamp(opacity, 0.0, 1.0) * 256.0));
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* out = reinterpret_cast<QRgb*>(destination.scanLine(y));
        const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(y - origin.y()));
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb s = in[x - origin.x()], d = out[x];
            const int sa = (qAlpha(s) * fraction) >> 8;
            // Pixels the scaled source leaves fully transparent keep the destination untouched.
            if (sa == 0)
                continue;
            const int da = qAlpha(d);
            const int ra = std::min(255, sa + da);
            auto channel = [&](int sc, int dc) {
                sc = (sc * fraction) >> 8;
                // For opaque pixels this reduces to S + D − 255. A source channel of 128 over a
                // destination of 200 gives 255 − (127 + 55) = 73. Clamping to [0, ra] keeps the
                // premultiplied channel no larger than alpha.
                return std::clamp(ra - ((sa - sc) + (da - dc)), 0, ra);
            };
            out[x] = qRgba(channel(qRed(s), qRed(d)), channel(qGreen(s), qGreen(d)), channel(qBlue(s), qBlue(d)), ra);
        }
    }
}

OffscreenDrawing drawOffscreen(QPainter& painter, const QRectF& area, const std::function<void(QPainter&)>& draw)
{
    QPaintDevice* device = painter.device();
    if (!device)
        return {};
    // The painter's combined transform already includes the device's pixel ratio: the area
    // and the image are in device pixels, drawn without a ratio of their own.
    const QRectF limit(0, 0, device->width(), device->height());
    OffscreenDrawing drawing;
    // The area is mapped into device pixels, clipped to the device and rounded outward to whole
    // pixels.
    drawing.deviceArea = painter.combinedTransform().mapRect(area).intersected(limit).toAlignedRect();
    if (drawing.deviceArea.isEmpty())
        return {};
    drawing.image = QImage(drawing.deviceArea.size(), QImage::Format_ARGB32_Premultiplied);
    // Transparent start, so only what draw paints takes part in the composite.
    drawing.image.fill(Qt::transparent);
    {
        QPainter inner(&drawing.image);
        inner.setRenderHints(painter.renderHints());
        // Shifts the painter's full transform so the device area's top-left pixel lands at the
        // image's origin.
        inner.setTransform(painter.combinedTransform() * QTransform::fromTranslate(-drawing.deviceArea.x(), -drawing.deviceArea.y()));
        if (painter.hasClipping())
            inner.setClipPath(painter.clipPath()); // the same user space as the painter's
        draw(inner);
    }
    // Filters size their effects by it; drawn back at logical coordinates it covers its pixels.
    drawing.image.setDevicePixelRatio(device->devicePixelRatioF());
    return drawing;
}

void drawPlusDarker(QPainter& painter, const QRectF& area, double opacity, const std::function<void(QPainter&)>& draw)
{
    QImage* target = paintedImage(painter);
    if (!target) {
        // Non-image devices get source-over at the combined opacity; save and restore keep the
        // caller's opacity.
        painter.save();
        painter.setOpacity(painter.opacity() * opacity);
        draw(painter);
        painter.restore();
        return;
    }
    const OffscreenDrawing drawing = drawOffscreen(painter, area, draw);
    // An area off the device yields an empty image and nothing is drawn.
    if (drawing.image.isNull())
        return;
    // The device area's top-left is the image's place in the target; opacity includes the
    // painter's own.
    compositePlusDarker(*target, drawing.deviceArea.topLeft(), drawing.image, opacity * painter.opacity());
}

} // namespace platform
