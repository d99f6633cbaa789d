/*
 * Spreads a contents scale through layer trees and draws a layer tree into a QPainter by software.
 * renderInContextIgnoringHiddenIgnoringCache draws one layer in this order: clip, own content,
 * then sublayers. renderSublayers sets up each child's position and transforms and calls back into
 * it, with the painter saved and restored around every level so that one child's transform never
 * reaches its siblings. A layer with opacity below 1 or with filters is drawn through a
 * LayerRenderer transparency group rather than straight into the context.
 */
#include "framework/drawing/LayerAdditions.h"

#include "platform/graphics/LayerRenderer.h"
#include "platform/graphics/ShapeLayer.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

using platform::Layer;
using platform::LayerRef;

void setContentsScaleRecursivelyQZFramework(Layer& layer, double scale)
{
    layer.setContentsScale(scale);
    // This is depth-first: each layer gets the scale before its sublayers do.
    for (const LayerRef& sublayer : layer.sublayers())
        setContentsScaleRecursivelyQZFramework(*sublayer, scale);
}

void addSublayerAndUpdateContentsScale(Layer& layer, const LayerRef& sublayer)
{
    // A null sublayer is ignored, and nothing is added.
    if (!sublayer)
        return;
    // Only the sublayer's own scale is compared; its subtree is rescaled only when that scale
    // differs from the receiver's.
    if (sublayer->contentsScale() != layer.contentsScale())
        setContentsScaleRecursivelyQZFramework(*sublayer, layer.contentsScale());
    layer.addSublayer(sublayer);
}

namespace {

QPainterPath boundsPath(const Layer& layer)
{
    QPainterPath path;
    // The same rounded or plain bounds outline is used for the clip, the background fill and the
    // border.
    if (layer.cornerRadius() > 0.0)
        path.addRoundedRect(layer.bounds(), layer.cornerRadius(), layer.cornerRadius());
    else
        path.addRect(layer.bounds());
    return path;
}

void drawShape(const platform::ShapeLayer& shape, QPainter& context)
{
    const platform::Color& fill = shape.fillColor();
    const platform::Color& stroke = shape.strokeColor();
    // A shape with neither a fill nor a stroke draws no path, though its delegate drawing and
    // border still follow in drawOwnContent.
    if (!fill && !stroke)
        return;
    platform::BezierPath path = shape.path();
    // An empty path falls back to the bounds rect only when the corner radius is zero; with a
    // radius, an empty path stays empty.
    if (path.isEmpty() && shape.cornerRadius() == 0.0)
        path = platform::BezierPath::rect(shape.bounds());
    path.setLineWidth(shape.lineWidth());
    if (fill)
        path.fill(context, fill);
    if (stroke)
        path.stroke(context, stroke);
}

void drawOwnContent(Layer& layer, QPainter& context, const std::unordered_set<const Layer*>& skip)
{
    // Shape layers draw their path instead of the background colour.
    if (const auto* shape = dynamic_cast<const platform::ShapeLayer*>(&layer)) {
        drawShape(*shape, context);
    } else {
        // Rounded layers get their rounded background too, as on screen.
        const platform::Color& background = layer.backgroundColor();
        if (background && background.alphaComponent() > 0.0)
            context.fillPath(boundsPath(layer), background.toQColor());
    }
    // Membership in `skip` suppresses only the layer's own drawInContext; its background, border
    // and sublayers are still drawn.
    if (!skip.contains(&layer)) {
        context.save();
        layer.drawInContext(context);
        context.restore();
    }
    // The border is drawn after the content, so it lies on top of it.
    const platform::Color& border = layer.borderColor();
    if (layer.borderWidth() > 0.0 && border && border.alphaComponent() > 0.0)
        context.strokePath(boundsPath(layer), QPen(border.toQColor(), layer.borderWidth()));
}

void renderSublayers(Layer& layer, QPainter& context, bool useAnimatedValues, const std::unordered_set<const Layer*>& skip)
{
    if (layer.sublayers().empty())
        return;
    const QRectF b = layer.bounds();
    // The anchor is found in bounds coordinates; for example, bounds (0, 0, 100, 50) with anchor
    // (0.5, 0.5) give (50, 25). The sublayer transform is applied about that point.
    const QPointF anchor(b.x() + layer.anchorPoint().x() * b.width(), b.y() + layer.anchorPoint().y() * b.height());
    if (!layer.sublayerTransform().isIdentity()) {
        context.translate(anchor);
        context.setTransform(layer.sublayerTransform(), true);
        context.translate(-anchor);
    }
    std::vector<LayerRef> sorted = layer.sublayers();
    // The stable sort keeps the sublayer order for equal zPosition, and later layers are drawn
    // over earlier ones.
    std::stable_sort(sorted.begin(), sorted.end(), [](const LayerRef& a, const LayerRef& b) { return a->zPosition() < b->zPosition(); });
    for (const LayerRef& sublayer : sorted) {
        const QRectF sb = sublayer->bounds();
        // Sublayers with zero or negative size are skipped together with their whole subtree.
        if (sb.width() <= 0.0 || sb.height() <= 0.0)
            continue;
        context.save();
        // The painter moves to the sublayer's position in the parent, applies the transform there,
        // then shifts so that the anchor lands at that position. For example, position (60, 40),
        // bounds (0, 0, 20, 10) and anchor (0.5, 0.5) put the bounds origin at (50, 35).
        context.translate(sublayer->position());
        if (!sublayer->transform().isIdentity())
            context.setTransform(sublayer->transform(), true);
        context.translate(-(sb.x() + sublayer->anchorPoint().x() * sb.width()), -(sb.y() + sublayer->anchorPoint().y() * sb.height()));
        renderInContextIgnoringHiddenIgnoringCache(*sublayer, context, useAnimatedValues, skip);
        context.restore();
    }
}

} // namespace

void renderInContextIgnoringHiddenIgnoringCache(Layer& layer, QPainter& context, bool useAnimatedValues,
                                                const std::unordered_set<const Layer*>& skip)
{
    // Layout runs first, so the bounds and positions read below are current.
    layer.layoutIfNeeded();
    context.save();
    auto drawLayer = [&](QPainter& painter) {
        if (layer.masksToBounds())
            painter.setClipPath(boundsPath(layer), Qt::IntersectClip);
        drawOwnContent(layer, painter, skip);
        renderSublayers(layer, painter, useAnimatedValues, skip);
    };
    // In a transparency group, the opacity and filters act on the finished drawing of the layer
    // and its sublayers as a whole.
    if (layer.opacity() < 1.0 || !layer.filters().empty())
        platform::LayerRenderer::drawTransparencyGroup(context, platform::LayerRenderer::subtreeDrawingRect(layer),
                                                       layer.opacity(), drawLayer, layer.filters());
    else
        drawLayer(context);
    context.restore();
}
