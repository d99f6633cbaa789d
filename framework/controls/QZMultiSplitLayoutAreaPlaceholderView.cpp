/*
 * Paints the placeholder's whole bounds half-transparent red, ignoring the dirty rectangle.
 */
#include "framework/controls/QZMultiSplitLayoutAreaPlaceholderView.h"

#include <QPainter>

void QZMultiSplitLayoutAreaPlaceholderView::drawRect(QPainter& painter, const QRectF&)
{
    painter.fillRect(bounds(), QColor::fromRgbF(1, 0, 0, 0.5));
}
