/*
 * Draws a layer tree through a QPainter in y-up coordinates. render saves the painter and passes
 * the root to renderSublayer. renderSublayer maps each layer from its superlayer's space into its
 * bounds using the presented values, then calls renderInOwnSpace. renderInOwnSpace lays out and
 * displays the layer, then paints in order: clip, backdrop filters, background, contents or a
 * cross-fade, uncached drawing, sublayers and border. It reaches each sublayer through
 * renderSublayer again. A layer with filters, or with opacity below one and visible sublayers,
 * goes through renderGroup: its subtree is drawn offscreen over subtreeDrawingRect and composited
 * once.
 */
#include "platform/graphics/LayerRenderer.h"

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/CachedContentsDrawing.h"
#include "platform/graphics/Compositing.h"
#include "platform/graphics/Layer.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace platform::LayerRenderer {
namespace {

// The anchor point is a fraction of the bounds' size: anchor (0.5, 0.5) in bounds (0, 0, 100, 40)
// gives (50, 20).
QPointF anchorInBounds(const Layer& layer, const QRectF& bounds)
{
    return QPointF(bounds.x() + layer.anchorPoint().x() * bounds.width(), bounds.y() + layer.anchorPoint().y() * bounds.height());
}

// Bounds coordinates of a layer into its superlayer's, with presented values.
QTransform presentedToSuperlayer(const Layer& layer, const LayerPresentation& p)
{
    // QTransform products apply left to right, so a point is moved by minus the anchor, then
    // transformed, then moved by the position, which puts the anchor on the position. With bounds
    // (0, 0, 100, 40), a centred anchor and position (200, 300), the point (50, 20) lands at (200,
    // 300).
    const QPointF anchor = anchorInBounds(layer, p.bounds);
    QTransform t = QTransform::fromTranslate(-anchor.x(), -anchor.y());
    if (!p.transform.isIdentity())
        t *= p.transform;
    return t * QTransform::fromTranslate(p.position.x(), p.position.y());
}

QTransform sublayerTransformAbout(const Layer& layer, const QRectF& bounds)
{
    // The sublayer transform is wrapped between moves to and from the anchor, so it turns and
    // scales the sublayers about the anchor point rather than about the bounds' origin.
    const QPointF a = anchorInBounds(layer, bounds);
    return QTransform::fromTranslate(-a.x(), -a.y()) * layer.sublayerTransform() * QTransform::fromTranslate(a.x(), a.y());
}

QPainterPath boundsPath(const QRectF& bounds, double cornerRadius)
{
    QPainterPath path;
    // A radius of zero or less gives a plain rectangle.
    if (cornerRadius > 0.0)
        path.addRoundedRect(bounds, cornerRadius, cornerRadius);
    else
        path.addRect(bounds);
    return path;
}

QRectF gravityRect(ContentsGravity gravity, const QRectF& b, QSizeF image)
{
    switch (gravity) {
    // Resize stretches the image to the bounds, whatever its aspect.
    case ContentsGravity::Resize: return b;
    case ContentsGravity::ResizeAspect:
    case ContentsGravity::ResizeAspectFill: {
        // An empty image has no aspect to keep, so the bounds are used as they are and no division
        // by a zero size happens.
        if (image.isEmpty())
            return b;
        // The smaller scale fits the whole image in the bounds and the larger fills them. An image
        // of 20 by 20 in bounds 100 by 50 scales by 2.5 to (25, 0, 50, 50) when fitting, or by 5
        // to (0, −25, 100, 100) when filling; both are centred.
        const double sx = b.width() / image.width(), sy = b.height() / image.height();
        const double s = gravity == ContentsGravity::ResizeAspect ? std::min(sx, sy) : std::max(sx, sy);
        const QSizeF size = image * s;
        return QRectF(b.center() - QPointF(size.width() / 2, size.height() / 2), size);
    }
    default: break;
    }
    // Every other gravity keeps the image's size in points and starts centred on both axes. The
    // switches below move only the axes that the gravity names.
    double x = b.center().x() - image.width() / 2, y = b.center().y() - image.height() / 2;
    switch (gravity) {
    case ContentsGravity::Left: case ContentsGravity::TopLeft: case ContentsGravity::BottomLeft: x = b.left(); break;
    case ContentsGravity::Right: case ContentsGravity::TopRight: case ContentsGravity::BottomRight: x = b.right() - image.width(); break;
    default: break;
    }
    switch (gravity) {
    // In y-up coordinates the upper edge is bottom(), the larger y. So top gravities put the
    // image's upper edge there, and bottom gravities start it at top().
    case ContentsGravity::Top: case ContentsGravity::TopLeft: case ContentsGravity::TopRight: y = b.bottom() - image.height(); break;
    case ContentsGravity::Bottom: case ContentsGravity::BottomLeft: case ContentsGravity::BottomRight: y = b.top(); break;
    default: break;
    }
    return QRectF(QPointF(x, y), image);
}

bool hasVisibleSublayers(const Layer& layer)
{
    // Only visible sublayers count: a layer whose sublayers are all hidden draws like a leaf,
    // without a transparency group.
    for (const LayerRef& sublayer : layer.sublayers())
        if (!sublayer->isHidden())
            return true;
    return false;
}

void renderInOwnSpace(QPainter& painter, Layer& layer, const LayerPresentation& p, bool applyOpacity);

void renderSublayer(QPainter& painter, Layer& layer)
{
    // A hidden layer or one with no opacity is skipped together with its whole subtree.
    if (layer.isHidden())
        return;
    const LayerPresentation p = layer.presentation();
    if (p.opacity <= 0.0)
        return;
    // A full save and restore only where a clip is set: it is the dearest part of a small layer.
    const bool clips = layer.masksToBounds();
    // The Plus filter draws the layer and its subtree with additive composition; the saved mode is
    // set back afterwards.
    const bool additive = layer.compositingFilter() == Layer::CompositingFilter::Plus;
    // renderInOwnSpace changes the transform, opacity, antialiasing and composition mode, so they
    // are saved as values and set back one by one. A clip cannot be undone that way, which is why
    // save and restore run only when the layer masks.
    const QTransform saved = painter.transform();
    const double savedOpacity = painter.opacity();
    const bool savedAntialiasing = painter.testRenderHint(QPainter::Antialiasing);
    const QPainter::CompositionMode savedMode = painter.compositionMode();
    if (clips)
        painter.save();
    if (additive)
        painter.setCompositionMode(QPainter::CompositionMode_Plus);
    // The layer's mapping goes before the painter's current transform, so the layer draws in its
    // own bounds coordinates.
    painter.setTransform(presentedToSuperlayer(layer, p) * saved);
    renderInOwnSpace(painter, layer, p, true);
    if (clips)
        painter.restore();
    painter.setTransform(saved);
    painter.setOpacity(savedOpacity);
    painter.setRenderHint(QPainter::Antialiasing, savedAntialiasing);
    painter.setCompositionMode(savedMode);
}

// Filters what the painter's image already holds beneath the layer's bounds. Only possible
// where the pixels can be read back and the bounds stay a device rectangle.
void filterBackdrop(QPainter& painter, const QRectF& bounds, const std::vector<LayerFilter>& filters)
{
    // Nothing is filtered when no pixels can be read back. A rotation or shear would turn the
    // bounds into a shape that is not a device rectangle, so that case returns too.
    QImage* backdrop = paintedImage(painter);
    if (!backdrop || painter.combinedTransform().type() > QTransform::TxScale)
        return;
    // The combined transform maps to device pixels, the device's pixel ratio included.
    const QRect pixels = painter.combinedTransform().mapRect(bounds).toAlignedRect();
    // The rectangle is in device pixels, so the filters also get the image's pixel ratio.
    applyBackgroundFilters(*backdrop, pixels, filters, backdrop->devicePixelRatio());
}

// Draws the subtree at full opacity into an offscreen image, filters it and composites
// that once.
void renderGroup(QPainter& painter, Layer& layer, const LayerPresentation& p)
{
    // The subtree is drawn with applyOpacity false, so the layer's opacity and filters are not
    // applied again inside the group. drawTransparencyGroup applies them once to the flattened
    // image, so overlapping sublayers are faded as one.
    drawTransparencyGroup(
        painter, subtreeDrawingRect(layer), p.opacity, [&](QPainter& inner) { renderInOwnSpace(inner, layer, p, false); },
        layer.presentedFilters());
}

void drawContents(QPainter& painter, const Layer& layer, const Image& contents, const QRectF& bounds,
                  CompositeOperation operation = CompositeOperation::SourceOver, double fraction = 1.0)
{
    if (contents.isNull())
        return;
    // The pixel size divided by contentsScale gives the size in points: 200 by 100 pixels at scale
    // 2 is 100 by 50 points, which the gravity then places.
    const QSizeF imagePoints = QSizeF(contents.pixelSize()) / layer.contentsScale();
    const QRectF destination = gravityRect(layer.contentsGravity(), bounds, imagePoints);
    // Only a source-over draw at full fraction tries drawCachedContents. When that declines, or
    // for any other operation or fraction, the image is drawn directly.
    const bool plain = operation == CompositeOperation::SourceOver && fraction >= 1.0;
    if (plain && drawCachedContents(painter, layer, contents, destination))
        return;
    contents.drawInRect(painter, destination, {}, operation, fraction);
}

// Every premultiplied channel, alpha included, as old × (1 − p) + new × p: an exact cross-fade.
QImage crossFadedBitmap(const QImage& from, const QImage& to, double progress)
{
    // Premultiplied channels mix linearly, so one formula serves colour and alpha alike. The
    // caller passes images of one pixel size, and the loop walks the destination's rows at four
    // bytes per pixel.
    const QImage a = from.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage mix = to.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Progress becomes an integer weight out of 256. For example, 0.25 gives 64, and old 200 with
    // new 100 mixes to (200 × 192 + 100 × 64) >> 8 = 175.
    const int weight = std::clamp(int(std::lround(progress * 256.0)), 0, 256);
    for (int y = 0; y < mix.height(); ++y) {
        const uchar* old = a.constScanLine(y);
        uchar* out = mix.scanLine(y);
        for (qsizetype i = 0; i < qsizetype(mix.width()) * 4; ++i)
            out[i] = uchar((old[i] * (256 - weight) + out[i] * weight) >> 8);
    }
    return mix;
}

// The old contents fading out while the new fade in. Contents of one pixel size (a redraw of the
// same bounds) are mixed exactly; otherwise the old, fading, lie under the new.
void drawFadingContents(QPainter& painter, const Layer& layer, const QRectF& bounds, const Layer::ContentsFade& fade)
{
    const Image& from = *fade.fromContents;
    const Image& to = layer.contents();
    // Equal pixel sizes mean the two bitmaps line up pixel for pixel, so one mixed image is drawn
    // at the new contents' scale.
    if (!from.isNull() && !to.isNull() && from.pixelSize() == to.pixelSize()) {
        const Image mix = Image::fromBitmap(crossFadedBitmap(from.bitmap(), to.bitmap(), fade.progress), to.scale());
        drawContents(painter, layer, mix, bounds);
        return;
    }
    // Otherwise both images are drawn with complementary fractions into one group at full opacity,
    // the old first so the new lies over it.
    drawTransparencyGroup(painter, bounds, 1.0, [&](QPainter& inner) {
        drawContents(inner, layer, from, bounds, CompositeOperation::SourceOver, 1.0 - fade.progress);
        drawContents(inner, layer, to, bounds, CompositeOperation::SourceOver, fade.progress);
    });
}

void renderInOwnSpace(QPainter& painter, Layer& layer, const LayerPresentation& p, bool applyOpacity)
{
    // Layout and display are brought up to date before anything about the layer is read for
    // drawing.
    layer.layoutIfNeeded();
    layer.displayIfNeeded();
    const bool hasSublayers = hasVisibleSublayers(layer);
    // A group is needed when opacity below one must cover several layers, or when filters must act
    // on the whole subtree. Inside the group applyOpacity is false, which keeps this test from
    // recursing.
    if (applyOpacity && ((p.opacity < 1.0 && hasSublayers) || !layer.filters().empty()))
        return renderGroup(painter, layer, p);
    // A lone layer without filters applies its opacity on the painter directly, with no offscreen
    // image.
    if (applyOpacity && p.opacity < 1.0)
        painter.setOpacity(painter.opacity() * p.opacity);
    const QRectF& bounds = p.bounds;
    // Edges of rectangles kept square to the device need no antialiasing, which costs most
    // of a frame with many layers; turned or rounded shapes get it.
    const bool squareToDevice = painter.combinedTransform().type() <= QTransform::TxScale;
    painter.setRenderHint(QPainter::Antialiasing, !squareToDevice || layer.cornerRadius() > 0.0);
    // The clip is intersected with any clip already set, so nested masks combine; renderSublayer's
    // save and restore remove it afterwards.
    if (layer.masksToBounds()) {
        if (layer.cornerRadius() > 0.0)
            painter.setClipPath(boundsPath(bounds, layer.cornerRadius()), Qt::IntersectClip);
        else
            painter.setClipRect(bounds, Qt::IntersectClip);
    }
    // Backdrop filters run before the background is filled, so they act on what lies under the
    // layer rather than on its own fill.
    if (!layer.backgroundFilters().empty())
        filterBackdrop(painter, bounds, layer.presentedBackgroundFilters());
    const Color& background = layer.backgroundColor();
    // A null colour or zero alpha draws no background.
    if (background && background.alphaComponent() > 0.0) {
        if (layer.cornerRadius() > 0.0)
            painter.fillPath(boundsPath(bounds, layer.cornerRadius()), background.toQColor());
        else
            painter.fillRect(bounds, background.toQColor());
    }
    if (const std::optional<Layer::ContentsFade> fade = layer.presentedContentsFade())
        drawFadingContents(painter, layer, bounds, *fade);
    else
        drawContents(painter, layer, layer.contents(), bounds);
    // The uncached drawing lies over the contents and may change the antialiasing hint (ShapeLayer
    // turns it on), so the hint is set again before the sublayers are drawn.
    layer.drawUncached(painter);
    painter.setRenderHint(QPainter::Antialiasing, !squareToDevice || layer.cornerRadius() > 0.0);
    if (hasSublayers) {
        // Only a non-identity sublayer transform needs the save and restore around the sublayers.
        const bool transformed = !layer.sublayerTransform().isIdentity();
        if (transformed) {
            painter.save();
            painter.setTransform(sublayerTransformAbout(layer, bounds), true);
        }
        for (Layer* sublayer : layer.sublayersInDrawingOrder())
            renderSublayer(painter, *sublayer);
        if (transformed)
            painter.restore();
    }
    const Color& border = layer.borderColor();
    if (layer.borderWidth() > 0.0 && border && border.alphaComponent() > 0.0) {
        // The border lies inside the bounds.
        const double w = std::min({layer.borderWidth(), bounds.width() / 2, bounds.height() / 2});
        if (layer.cornerRadius() > 0.0) {
            // A stroke is centred on its path, so the path is inset by half the width and its
            // radius reduced by as much; this keeps the outer edge on the bounds.
            const QRectF inset = bounds.adjusted(w / 2, w / 2, -w / 2, -w / 2);
            painter.strokePath(boundsPath(inset, std::max(0.0, layer.cornerRadius() - w / 2)),
                               QPen(border.toQColor(), w, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        } else {
            // Four bands: much cheaper than stroking a path, and square at the corners.
            const QColor color = border.toQColor();
            // In y-up terms top() is the lower edge, so b holds the bottom and t the top. With
            // bounds (0, 0, 100, 40) and w 2, full-width bands cover y 0 to 2 and 38 to 40, and
            // the side bands cover y 2 to 38.
            const double l = bounds.left(), r = bounds.right(), b = bounds.top(), t = bounds.bottom();
            painter.fillRect(QRectF(l, b, bounds.width(), w), color);
            painter.fillRect(QRectF(l, t - w, bounds.width(), w), color);
            painter.fillRect(QRectF(l, b + w, w, bounds.height() - 2 * w), color);
            painter.fillRect(QRectF(r - w, b + w, w, bounds.height() - 2 * w), color);
        }
    }
}

} // namespace

void drawTransparencyGroup(QPainter& painter, const QRectF& area, double opacity, const std::function<void(QPainter&)>& draw,
                           const std::vector<LayerFilter>& filters)
{
    // Zero or negative opacity returns before any offscreen work.
    if (opacity <= 0.0)
        return;
    // drawOffscreen runs draw into an image over area and reports where that image lies in device
    // pixels; a null image leaves nothing to composite.
    OffscreenDrawing group = drawOffscreen(painter, area, draw);
    if (group.image.isNull())
        return;
    applyLayerFilters(group.image, filters, group.image.devicePixelRatio());
    painter.save();
    // The image already lies in device space, so the transform is reset. Its pixel position is
    // divided by the pixel ratio, since the image is drawn at its own ratio. The group's opacity
    // multiplies any opacity the painter already has.
    painter.resetTransform();
    painter.setOpacity(painter.opacity() * opacity);
    painter.drawImage(QPointF(group.deviceArea.topLeft()) / group.image.devicePixelRatio(), group.image);
    painter.restore();
}

QRectF subtreeDrawingRect(const Layer& layer)
{
    const LayerPresentation p = layer.presentation();
    // Each filter's reach is added, so two filters of reach 4 and 6 grow the rectangle by 10 on
    // every side.
    double reach = 0.0;
    for (const LayerFilter& filter : layer.presentedFilters())
        reach += filter.reach();
    QRectF rect = layer.drawingRect(p.bounds);
    // A masking layer draws nothing beyond its bounds, so neither its drawingRect nor its
    // sublayers are measured.
    if (layer.masksToBounds())
        return p.bounds.adjusted(-reach, -reach, reach, reach);
    const QTransform sublayerTransform = layer.sublayerTransform().isIdentity() ? QTransform() : sublayerTransformAbout(layer, p.bounds);
    for (const LayerRef& sublayer : layer.sublayers()) {
        if (sublayer->isHidden())
            continue;
        // Each visible sublayer's rectangle is mapped through its presented transform and then
        // this layer's sublayer transform, the same order used when drawing. The recursion covers
        // the whole subtree.
        const QTransform t = presentedToSuperlayer(*sublayer, sublayer->presentation()) * sublayerTransform;
        rect = rect.united(t.mapRect(subtreeDrawingRect(*sublayer)));
    }
    return rect.adjusted(-reach, -reach, reach, reach);
}

void render(QPainter& painter, Layer& root)
{
    // The save and restore keep the hints set here, and any state the tree changes, from reaching
    // the caller.
    painter.save();
    painter.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    // The root goes through renderSublayer like any sublayer, so its position, transform, opacity
    // and hidden flag all apply.
    renderSublayer(painter, root);
    painter.restore();
}

QImage renderToImage(Layer& root, QSizeF size, double scale, const QColor& background)
{
    // The pixel size rounds size × scale: 100.3 by 50 points at scale 2 gives 201 by 100 pixels.
    QImage image((size * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    // The whole image is filled first, so areas that no layer covers keep the background.
    image.fill(background);
    QPainter painter(&image);
    // Moving the origin to the bottom edge and mirroring y makes the painter y-up in points, which
    // render expects.
    painter.translate(0.0, size.height());
    painter.scale(1.0, -1.0);
    render(painter, root);
    return image;
}

} // namespace platform::LayerRenderer
