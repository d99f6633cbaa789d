#pragma once

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Layer.h"

namespace platform {

// A layer that fills and strokes a path given in its bounds coordinates, drawn as
// vectors at every frame (the path may reach beyond the bounds).
class ShapeLayer : public Layer {
public:
    static std::shared_ptr<ShapeLayer> make() { return std::make_shared<ShapeLayer>(); }

    const BezierPath& path() const { return m_path; }
    void setPath(const BezierPath& path);
    bool hasPath() const { return !m_path.isEmpty(); }
    // Black by default; no colour leaves the path unfilled.
    const Color& fillColor() const { return m_fillColor; }
    void setFillColor(const Color& color);
    // None by default.
    const Color& strokeColor() const { return m_strokeColor; }
    void setStrokeColor(const Color& color);
    double lineWidth() const { return m_path.lineWidth(); }
    void setLineWidth(double width);
    void setFillRule(BezierPath::WindingRule rule);
    void setLineCap(BezierPath::LineCap cap);
    void setLineJoin(BezierPath::LineJoin join);
    void setLineDashPattern(const QVector<double>& pattern, double phase = 0.0);

    void drawUncached(QPainter& context) override;
    QRectF drawingRect(const QRectF& bounds) const override;

private:
    BezierPath m_path;
    Color m_fillColor = Color::black();
    Color m_strokeColor;
};

} // namespace platform
