#pragma once

#include "platform/graphics/LayerFilter.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <functional>
#include <vector>

class QPainter;

namespace platform {

class Layer;

// Draws layer trees with their current (animated) values: each layer's background,
// contents (drawn content is kept until the layer needs display again), its uncached
// drawing, its sublayers by z position and its border; group opacity for layers with
// sublayers. Hidden layers and their subtrees are skipped.
namespace LayerRenderer {

// `painter` works in y-up coordinates of the root's superlayer.
void render(QPainter& painter, Layer& root);

// Renders `root` into a new image of `size` points at `scale` pixels per point, with
// y flipped at the root so that (0, 0) is the image's bottom-left corner.
QImage renderToImage(Layer& root, QSizeF size, double scale = 1.0, const QColor& background = Qt::transparent);

// Draws `draw` as one group: offscreen at full opacity over `area` (painter coordinates),
// passed through `filters`, then composited with `opacity`.
void drawTransparencyGroup(QPainter& painter, const QRectF& area, double opacity, const std::function<void(QPainter&)>& draw,
                           const std::vector<LayerFilter>& filters = {});

// The rectangle that a layer and its visible sublayers may draw in, in its bounds coordinates.
QRectF subtreeDrawingRect(const Layer& layer);

} // namespace LayerRenderer
} // namespace platform
