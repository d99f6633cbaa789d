/*
 * Draws the map into an image at the given scale, layering the background colour, the tile layer,
 * the overlay layer and then the root layer's tree. An empty root size yields an empty image.
 */
#include "framework/map/QZMapController.h"

#include "framework/drawing/LayerAdditions.h"
#include "framework/drawing/QZColors.h"
#include "framework/map/QZMapTileLayerController.h"

#include <QPainter>

platform::Image QZMapController::imageRepresentation(double scale)
{
    const QSizeF size = m_rootLayer->bounds().size();
    if (size.isEmpty())
        return {};
    return platform::Image::drawn(size, scale, [this, size](QPainter& painter) {
        painter.fillRect(QRectF(QPointF(), size), QZColors::viewBackgroundColor().toQColor());
        m_tileLayerController->renderInContext(painter);
        m_overlayLayerController->renderInContext(painter);
        // Tracks, markers and overlays over the tiles, without the root layer's own background.
        renderInContextIgnoringHiddenIgnoringCache(*m_rootLayer, painter, false, {m_rootLayer.get()});
    });
}
