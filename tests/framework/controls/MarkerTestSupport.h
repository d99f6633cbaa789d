/*
 * Helpers shared by the marker tests. MarkerTestPreferences gives each of its eight text and
 * shadow attribute sets its own font size, from 11 to 11.7, so that a test can tell which one a
 * marker took. Around it are a sized parent layer, drawing into an image, y-up pixel lookup for an
 * Image and for a QImage, and a comparison of two transforms entry by entry.
 */
#pragma once

#include "framework/controls/QZMarker.h"
#include "framework/controls/QZMarkerPreferences.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"

#include <QImage>
#include <QPainter>
#include <cmath>
#include <functional>
#include <memory>

namespace tarvik::test {

// Marker preferences as a chart gives them: one text colour per type over a relief colour,
// each pair told apart by its font size so tests can see which one a marker took.
class MarkerTestPreferences : public QZMarkerPreferences {
public:
    // Builds system-font attributes of the given point size and foreground colour, with nothing
    // else set.
    static platform::TextAttributes attributes(double size, const platform::Color& colour)
    {
        platform::TextAttributes a;
        a.font = platform::Font::systemFont(size);
        a.foregroundColor = colour;
        return a;
    }
    static std::shared_ptr<MarkerTestPreferences> make() { return std::make_shared<MarkerTestPreferences>(); }

    platform::TextAttributes markerBubbleNormalTextAttributes() const override { return attributes(11, platform::Color::calibratedWhite(0.0)); }
    platform::TextAttributes markerBubbleAttentionTextAttributes() const override { return attributes(11.1, platform::Color::calibratedWhite(0.14)); }
    platform::TextAttributes markerBubbleSelectedTextAttributes() const override { return attributes(11.2, platform::Color::calibratedWhite(0.95)); }
    platform::TextAttributes markerBubbleBackgroundTextAttributes() const override { return attributes(11.3, platform::Color::calibratedWhite(0.3)); }
    platform::TextAttributes markerBubbleNormalTextShadowAttributes() const override { return attributes(11.4, platform::Color::calibratedWhite(1.0)); }
    platform::TextAttributes markerBubbleAttentionTextShadowAttributes() const override { return attributes(11.5, platform::Color::calibratedWhite(1.0, 0.8)); }
    platform::TextAttributes markerBubbleSelectedTextShadowAttributes() const override { return attributes(11.6, platform::Color::calibratedWhite(0.0)); }
    platform::TextAttributes markerBubbleBackgroundTextShadowAttributes() const override { return attributes(11.7, platform::Color::calibratedWhite(1.0)); }
};

// A parent layer for markers.
inline platform::LayerRef parentLayerOfSize(double width, double height)
{
    platform::LayerRef layer = platform::Layer::make();
    layer->setBounds(QRectF(0, 0, width, height));
    return layer;
}

// Draws into a transparent image of `size` points at `scale`, y-up like a layer.
inline platform::Image drawnImage(QSizeF size, double scale, const std::function<void(QPainter&)>& draw)
{
    return platform::Image::drawn(size, scale, draw);
}

// The pixel under a y-up point of an image.
inline QColor pixelAt(const platform::Image& image, QPointF point)
{
    // image.size() is in points, so y is flipped before scaling. With a height of 100, a scale of
    // 2 and the point (10, 30), the pixel is (20, 140).
    const double scale = image.scale();
    const int x = static_cast<int>(std::floor(point.x() * scale));
    const int y = static_cast<int>(std::floor((image.size().height() - point.y()) * scale));
    return image.bitmap().pixelColor(x, y);
}

inline QColor pixelAt(const QImage& image, double scale, QPointF point)
{
    const int x = static_cast<int>(std::floor(point.x() * scale));
    // The QImage height is already in pixels, so y is scaled before the flip; a 200-pixel image at
    // scale 2 also maps (10, 30) to (20, 140). The point's y must be above 0, because y 0 maps to
    // a row one past the last.
    const int y = static_cast<int>(std::floor(image.height() - point.y() * scale));
    return image.pixelColor(x, y);
}

inline bool transformsNear(const QTransform& a, const QTransform& b, double tolerance = 1e-6)
{
    // Only the six affine entries are compared, each strictly within the tolerance; the projective
    // entries m13, m23 and m33 are not checked.
    return std::abs(a.m11() - b.m11()) < tolerance && std::abs(a.m12() - b.m12()) < tolerance
           && std::abs(a.m21() - b.m21()) < tolerance && std::abs(a.m22() - b.m22()) < tolerance
           && std::abs(a.dx() - b.dx()) < tolerance && std::abs(a.dy() - b.dy()) < tolerance;
}

} // namespace tarvik::test
