#pragma once

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Color.h"

#include <QCache>
#include <QImage>
#include <QList>
#include <initializer_list>

class QPainter;

// Fills paths one over the other, as `BezierPath::fill` would, from kept images: tiles of one
// size draw the same rounded bodies again and again, and rasterising their antialiased curves
// cost a third of a calendar tile. An image is kept per shape, colours and sub-pixel position,
// so a kept image gives the pixels the fills would give. Painters that it cannot match
// (rotated, translucent, other composition modes, device pixel ratios) get the plain fills.
class TileFillImageCache {
public:
    struct Fill {
        const platform::BezierPath& path;
        platform::Color color;
    };

    explicit TileFillImageCache(qsizetype maximumKilobytes = 16 * 1024);
    void fill(QPainter& painter, std::initializer_list<Fill> fills);
    qsizetype count() const { return m_images.count(); }

private:
    QCache<QList<qint64>, QImage> m_images;
};
