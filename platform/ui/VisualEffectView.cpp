#include "platform/ui/VisualEffectView.h"

#include "platform/graphics/SystemColors.h"

#include <QPainter>

namespace platform {

void VisualEffectView::drawRect(QPainter& painter, const QRectF& dirtyRect)
{
    painter.fillRect(dirtyRect, SystemColors::windowBackground().toQColor());
}

} // namespace platform
