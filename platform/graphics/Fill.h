#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"

#include <QBrush>
#include <QRectF>

class QPainter;

namespace platform {

class BezierPath;

// What an area is painted with: one colour, or an image repeated across it (a texture).
// Tiles are laid from the origin of the painter's y-up space, so neighbouring areas filled
// with one pattern join without a seam. A default fill paints nothing.
class Fill {
public:
    Fill() = default;
    Fill(const Color& color) : m_color(color) {} // NOLINT: a colour is a fill
    static Fill pattern(const Image& image);

    bool isNull() const { return m_color.isNull() && m_pattern.isNull(); }
    bool isPattern() const { return !m_pattern.isNull(); }
    // The colour of a colour fill; a pattern answers Color::pattern().
    const Color& color() const { return m_color; }
    const Image& patternImage() const { return m_pattern; }

    void fillRect(QPainter& painter, const QRectF& rect) const;
    void fillPath(QPainter& painter, const BezierPath& path) const;

    bool operator==(const Fill& other) const;
    bool operator!=(const Fill& other) const { return !(*this == other); }

private:
    QBrush brush(const QPainter& painter) const;

    Color m_color;
    Image m_pattern;
};

} // namespace platform
