/*
 * Draws a focus ring as the part of a widened outline that lies outside the shape, filled
 * antialiased; the BezierPath form converts and forwards.
 */
#include "platform/graphics/FocusRing.h"

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/SystemColors.h"

#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

namespace platform {

void drawFocusRing(QPainter& painter, const QPainterPath& shape)
{
    if (shape.isEmpty())
        return;
    QPainterPathStroker stroker;
    // The stroke straddles the outline, half inside and half out, so twice the width leaves
    // kFocusRingWidth outside once the shape is subtracted.
    stroker.setWidth(2.0 * kFocusRingWidth);
    stroker.setJoinStyle(Qt::RoundJoin);
    const QPainterPath ring = stroker.createStroke(shape).united(shape).subtracted(shape);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(ring, SystemColors::keyboardFocusIndicator().toQColor());
    painter.restore();
}

void drawFocusRing(QPainter& painter, const BezierPath& shape)
{
    drawFocusRing(painter, shape.toPainterPath());
}

} // namespace platform
