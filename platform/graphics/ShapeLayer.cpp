/*
 * Keeps a path and its fill and stroke colours on a layer, and draws them as vectors each time the
 * renderer calls drawUncached. The stroke attributes live on the stored path, and every setter
 * calls didChange.
 */
#include "platform/graphics/ShapeLayer.h"

#include <QPainter>

namespace platform {

void ShapeLayer::setPath(const BezierPath& path)
{
    // Keep the stroke attributes set on the layer.
    BezierPath copy = path;
    // The new path's own width, caps, joins, winding rule and dash are replaced by the layer's
    // current ones.
    copy.setLineWidth(m_path.lineWidth());
    copy.setLineCapStyle(m_path.lineCapStyle());
    copy.setLineJoinStyle(m_path.lineJoinStyle());
    copy.setWindingRule(m_path.windingRule());
    copy.setLineDash(m_path.lineDash(), m_path.lineDashPhase());
    m_path = copy;
    didChange();
}

void ShapeLayer::setFillColor(const Color& color)
{
    m_fillColor = color;
    didChange();
}

void ShapeLayer::setStrokeColor(const Color& color)
{
    m_strokeColor = color;
    didChange();
}

void ShapeLayer::setLineWidth(double width)
{
    m_path.setLineWidth(width);
    didChange();
}

void ShapeLayer::setFillRule(BezierPath::WindingRule rule)
{
    m_path.setWindingRule(rule);
    didChange();
}

void ShapeLayer::setLineCap(BezierPath::LineCap cap)
{
    m_path.setLineCapStyle(cap);
    didChange();
}

void ShapeLayer::setLineJoin(BezierPath::LineJoin join)
{
    m_path.setLineJoinStyle(join);
    didChange();
}

void ShapeLayer::setLineDashPattern(const QVector<double>& pattern, double phase)
{
    m_path.setLineDash(pattern, phase);
    didChange();
}

void ShapeLayer::drawUncached(QPainter& context)
{
    if (m_path.isEmpty())
        return;
    // Antialiasing is turned on for the path's curves; LayerRenderer sets its own hint again after
    // this call.
    context.setRenderHint(QPainter::Antialiasing, true);
    // The fill is drawn first so the stroke lies over it. A stroke also needs a positive line
    // width.
    if (m_fillColor && m_fillColor.alphaComponent() > 0.0)
        m_path.fill(context, m_fillColor);
    if (m_strokeColor && m_strokeColor.alphaComponent() > 0.0 && m_path.lineWidth() > 0.0)
        m_path.stroke(context, m_strokeColor);
}

QRectF ShapeLayer::drawingRect(const QRectF& bounds) const
{
    if (m_path.isEmpty())
        return bounds;
    // For example, a line width of 3 pads the path's bounds by 6 on each side before they are
    // united with the bounds.
    const double w = m_path.lineWidth() * 2.0; // room for joins and caps
    return bounds.united(m_path.bounds().adjusted(-w, -w, w, w));
}

} // namespace platform
