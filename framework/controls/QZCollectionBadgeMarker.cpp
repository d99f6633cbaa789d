/*
 * Keeps the badge's text and pins its frame over the parent tile's corner, redrawing only when the
 * text changes.
 */
#include "framework/controls/QZCollectionBadgeMarker.h"

void QZCollectionBadgeMarker::setBadgeText(const QString& text)
{
    // QString compares null and empty as equal, so both checks must match to skip.
    if (text.isNull() == m_badgeText.isNull() && text == m_badgeText)
        return;
    m_badgeText = text;
    setNeedsUpdateConditionally();
}

void QZCollectionBadgeMarker::positionLayerFrameWithContentSize(QSizeF contentSize)
{
    const double h = contentSize.height();
    const platform::Layer* parent = parentLayer();
    const QRectF tile = parent ? parent->bounds() : QRectF();
    // Without a parent, the tile is taken as a zero rect at the origin.
    const QPointF origin = parent ? QPointF(tile.x() - 2.0, tile.y() + tile.height() - h + 2.0) : QPointF(-2.0, 2.0 - h);
    setLayerFrame(QRectF(origin, contentSize));
}
