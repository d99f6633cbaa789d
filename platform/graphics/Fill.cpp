/*
 * Turns a Fill into a Qt brush and paints rectangles and paths with it. A colour fill becomes a
 * solid brush, and a pattern fill becomes a texture brush scaled from pixels to points. Equality
 * compares patterns by bitmap and size, and colours by value.
 */
#include "platform/graphics/Fill.h"

#include "platform/graphics/BezierPath.h"

#include <QPainter>

namespace platform {

Fill Fill::pattern(const Image& image)
{
    Fill fill;
    // A null image returns the default fill, which paints nothing.
    if (image.isNull())
        return fill;
    fill.m_color = Color::pattern();
    fill.m_pattern = image;
    return fill;
}

QBrush Fill::brush(const QPainter& painter) const
{
    if (!isPattern())
        return QBrush(m_color.toQColor());
    QBrush texture(m_pattern.bitmap());
    // The bitmap is in pixels, top row first: scaled to points and kept upright in y-up space.
    const double points = 1.0 / m_pattern.scale();
    // With a pattern scale of 2, points is 0.5, so a 64-pixel tile covers 32 points.
    texture.setTransform(QTransform::fromScale(points, isYUp(painter) ? -points : points));
    return texture;
}

void Fill::fillRect(QPainter& painter, const QRectF& rect) const
{
    if (isNull() || rect.isEmpty())
        return;
    painter.fillRect(rect, brush(painter));
}

void Fill::fillPath(QPainter& painter, const BezierPath& path) const
{
    if (isNull() || path.isEmpty())
        return;
    painter.fillPath(path.toPainterPath(), brush(painter));
}

bool Fill::operator==(const Fill& other) const
{
    if (isPattern() != other.isPattern())
        return false;
    return isPattern() ? m_pattern.bitmap() == other.m_pattern.bitmap() && m_pattern.size() == other.m_pattern.size()
                       : m_color == other.m_color;
}

} // namespace platform
