/*
 * A centre-anchored lens marker whose square side follows edit mode, whose frame sits at its
 * coordinate's rounded map point, and which draws only while it has a coordinate.
 */
#include "framework/map/QZMapHoverMarker.h"

#include "framework/common/GeometryFunctions.h"

QZMapHoverMarker::QZMapHoverMarker(std::shared_ptr<QZMapPreferences> preferences, platform::Layer* parentLayer)
    : QZMarker(std::move(preferences), parentLayer, kZPosition)
{
    setLayerAnchorPoint(QPointF(0.5, 0.5));
    setType(QZMarkerTypeAttention);
    if (layer())
        layer()->setNeedsDisplayOnBoundsChange(true);
}

// Setting the same mode does nothing. A change refits the frame size and the layer bounds to the
// new side, 10 or 18, and keeps the frame origin.
void QZMapHoverMarker::setEditMode(bool editMode)
{
    if (editMode == m_editMode)
        return;
    m_editMode = editMode;
    setNeedsUpdate();
    const QSizeF size = contentSize();
    QRectF frame = layerFrame();
    frame.setSize(size);
    setLayerFrame(frame);
    if (layer())
        layer()->setBounds(QRectF(QPointF(0.0, 0.0), size));
}

QSizeF QZMapHoverMarker::sizeOfContent()
{
    const double side = m_editMode ? kEditModeSide : kSide;
    return QSizeF(side, side);
}

void QZMapHoverMarker::positionLayerFrameWithContentSize(QSizeF contentSize)
{
    // Without a coordinate the marker keeps its current origin and takes only the new size.
    const QPointF origin = m_coordinate ? QZRoundPoint(m_coordinate->mapPoint()) : layerFrame().topLeft();
    setLayerFrame(QRectF(origin, contentSize));
}

void QZMapHoverMarker::drawInRect(QPainter& painter, const QRectF& rect)
{
    if (!m_coordinate)
        return;
    // The lens is inset by the margin on every side, so an 18-point rect gives a 14-point lens.
    // The rim is the decoration colour at 0.6 alpha, or a default Color when the point has none.
    const double m = margin();
    const std::optional<QColor>& decoration = m_coordinate->decorationColor();
    const platform::Color rim = decoration ? platform::Color::fromQColor(*decoration).withAlpha(0.6) : platform::Color();
    drawMagnifyingLensInRect(painter, rect.adjusted(m, m, -m, -m), rim);
}
