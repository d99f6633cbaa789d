#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <functional>

class QPainter;

namespace platform {

// The image a painter draws into, when its device is one (layer contents, offscreen
// renders); null for widgets and other devices, whose pixels cannot be read back.
QImage* paintedImage(QPainter& painter);

// What `draw` paints in `area` (painter coordinates), drawn into a new image with the painter's
// transform, clip and render hints at its device's scale; `deviceArea` is where the image
// belongs on the device, in device-independent pixels. Empty when the area is off the device.
// What was drawn offscreen, in device pixels (its ratio that of the painter's device).
struct OffscreenDrawing {
    QImage image;
    QRect deviceArea;
};
OffscreenDrawing drawOffscreen(QPainter& painter, const QRectF& area, const std::function<void(QPainter&)>& draw);

// Plus-darker composition, which Qt lacks: per premultiplied channel
// result = max(0, ra − ((Sa − S) + (Da − D))) with ra = min(1, Sa + Da) as the alpha, so
// on opaque pixels max(0, S + D − 1): the darker the source, the darker the result.
// `source` (scaled by `opacity`) lands with its top-left pixel at `origin` of `destination`;
// both are premultiplied ARGB32.
void compositePlusDarker(QImage& destination, QPoint origin, const QImage& source, double opacity = 1.0);

// Draws `draw` (painter coordinates, within `area`) and composites it plus-darker onto what
// the painter holds. On a device that is not an image it draws with source-over instead.
void drawPlusDarker(QPainter& painter, const QRectF& area, double opacity, const std::function<void(QPainter&)>& draw);

} // namespace platform
