#pragma once

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Color.h"

#include <QCache>
#include <QImage>
#include <QList>
#include <functional>
#include <initializer_list>

class QPainter;

// Draws what repeats from kept images: tiles of one size fill the same rounded bodies again and
// again, and a scroll bar is drawn anew at every scrolled frame; rasterising antialiased curves
// is most of their cost. An image is kept per drawing and sub-pixel position, so a kept image
// gives the pixels that drawing directly would give. Painters it cannot match (rotated,
// translucent, other composition modes, device pixel ratios) are drawn into directly.
class QZKeptImages {
public:
    struct Fill {
        const platform::BezierPath& path;
        platform::Color color;
    };

    explicit QZKeptImages(qsizetype maximumKilobytes = 16 * 1024);

    // Fills the paths one over the other, as `BezierPath::fill` would.
    void fill(QPainter& painter, std::initializer_list<Fill> fills);
    // Runs `drawing`, which paints only within `bounds` and always the same for `key` and the
    // size of `bounds`, as seen from the top left corner of `bounds`.
    void draw(QPainter& painter, const QRectF& bounds, const QList<qint64>& key,
              const std::function<void(QPainter&)>& drawing);
    qsizetype count() const { return m_images.count(); }

    // Keys hold positions in 1/256 point: drawings that differ by less look alike.
    static qint64 keyCoordinate(double value);

private:
    // Draws the kept image for `key` at device pixel `origin`, made by `drawing` in a painter
    // whose device origin is moved there.
    void drawKept(QPainter& painter, QPoint origin, QSize size, const QList<qint64>& key,
                  const std::function<void(QPainter&)>& drawing);

    QCache<QList<qint64>, QImage> m_images;
};
