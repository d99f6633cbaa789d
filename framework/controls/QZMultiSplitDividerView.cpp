/*
 * Paints a divider strip by filling its whole bounds with the palette's divider colour, whatever
 * the dirty rectangle.
 */
#include "framework/controls/QZMultiSplitDividerView.h"

#include "framework/drawing/QZColors.h"

#include <QPainter>

void QZMultiSplitDividerView::drawRect(QPainter& painter, const QRectF&)
{
    painter.fillRect(bounds(), QZColors::multiSplitViewDividerColor().toQColor());
}
