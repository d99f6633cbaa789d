#pragma once

#include "platform/graphics/Color.h"

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <optional>

namespace platform {

// A drop shadow: colour, blur radius and offset in points. The offset is in y-up terms
// whatever the painter's orientation: (0, −2) casts the shadow two points below the shape.
// The blur is Gaussian with σ = blur radius / 2.
class Shadow {
public:
    Shadow() = default; // black at one third alpha, no blur, no offset

    const Color& shadowColor() const { return m_color; }
    void setShadowColor(const Color& color) { m_color = color; }
    double shadowBlurRadius() const { return m_blurRadius; }
    void setShadowBlurRadius(double radius) { m_blurRadius = radius > 0.0 ? radius : 0.0; }
    QSizeF shadowOffset() const { return m_offset; }
    void setShadowOffset(QSizeF offset) { m_offset = offset; }

private:
    Color m_color = Color::calibratedWhite(0.0, 1.0 / 3.0);
    double m_blurRadius = 0.0;
    QSizeF m_offset{0.0, 0.0};
};

// Sets a shadow for the drawing done while the scope lives: everything drawn on painter()
// (fills, strokes, images, text) casts the shadow onto the target. The drawing is collected
// offscreen with the target's transform and render hints; when the scope ends, the shadow
// of its shape and then the drawing itself are composited onto the target, clipped by the
// target's clip. `area` (target coordinates) bounds the drawing; empty means the device.
//
//     { ShadowScope shadowed(painter, shadow, shape.bounds()); shape.fill(shadowed.painter(), color); }
class ShadowScope {
public:
    ShadowScope(QPainter& target, const Shadow& shadow, const QRectF& area = {});
    ~ShadowScope();
    ShadowScope(const ShadowScope&) = delete;
    ShadowScope& operator=(const ShadowScope&) = delete;

    QPainter& painter() { return m_active ? *m_painter : m_target; }

private:
    void composite();
    QPainter& m_target;
    Shadow m_shadow;
    QRect m_deviceArea; // in the target's device-independent pixels
    double m_scale = 1.0;
    QImage m_content;   // over reused memory
    std::optional<QPainter> m_painter;
    bool m_active = false;
};

} // namespace platform
