#pragma once

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <functional>

class QPainter;

namespace platform {

enum class CompositeOperation { Copy, SourceOver, SourceAtop, Plus };
enum class ImageInterpolation { Default, None, Low, High };

// Pixel layouts that drawing code asks for by name.
enum class BitmapLayout {
    PremultipliedFirstLittle32, // B, G, R, A bytes: ARGB words on this machine
    PremultipliedLastBig,       // R, G, B, A bytes
    Gray8,                      // one byte of white per pixel, no alpha
};

// An image: a bitmap with a size in points. Its scale is pixels per point.
// Rectangles given to it are in y-up point space: (0, 0) is the bottom-left corner.
class Image {
public:
    Image() = default;
    // A transparent image of `size` points at `scale` pixels per point.
    explicit Image(QSizeF size, double scale = 1.0);

    static Image fromBitmap(const QImage& bitmap, double scale = 1.0);
    static Image fromData(const QByteArray& data); // PNG, JPEG…; null when unreadable
    static Image fromFile(const QString& path);
    // A new image of `size` points drawn by `drawing` in y-up coordinates (origin bottom-left).
    static Image drawn(QSizeF size, double scale, const std::function<void(QPainter&)>& drawing);
    // The same, drawn into the pixels of `previous` when it has the same size and scale and
    // nothing else holds them (a layer drawing again), else into new pixels.
    static Image redrawn(Image previous, QSizeF size, double scale, const std::function<void(QPainter&)>& drawing);
    // Hands the pixels of drawn contents that are no longer wanted to the next image of the
    // same pixel size (BitmapRecycler); nothing happens while anything else holds them.
    static void recycle(Image image);

    bool isNull() const { return m_bitmap.isNull() || m_size.isEmpty(); }
    QSizeF size() const { return m_size; }
    // Changes the size in points, keeping the pixels (their scale follows).
    void setSize(QSizeF size) { m_size = size; }
    QSize pixelSize() const { return m_bitmap.size(); }
    double scale() const;

    const QImage& bitmap() const { return m_bitmap; }
    QImage bitmap(BitmapLayout layout) const;

    // Draws `source` (the whole image when empty) into `destination`, upright whether
    // the painter is y-up or y-down. `fraction` is the opacity.
    void drawInRect(QPainter& painter, const QRectF& destination, const QRectF& source = {},
                    CompositeOperation operation = CompositeOperation::SourceOver, double fraction = 1.0,
                    ImageInterpolation interpolation = ImageInterpolation::Default) const;

    QByteArray pngData() const;
    bool writePng(const QString& path) const;
    // One 8-bit white sample per pixel, no alpha, at this image's pixel and point size.
    Image grayRepresentation() const;

private:
    QImage m_bitmap; // top row first; premultiplied ARGB32 unless a gray representation
    QSizeF m_size;
    // Pixels this class allocated itself: only those may serve another image (a bitmap from
    // outside may wrap memory its owner frees).
    bool m_ownPixels = false;
};

// True when the painter's coordinates run y-up (mirrored against the device).
bool isYUp(const QPainter& painter);
// Sets up `painter`, drawing on a device `height` device-independent pixels tall, for y-up coordinates.
void flipToYUp(QPainter& painter, double height);

} // namespace platform
