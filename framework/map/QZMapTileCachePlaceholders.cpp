#include "framework/map/QZMapTileCache.h"

#include <QPainter>

// Placeholders use the decoded images the tiles keep: nothing is decoded on the main thread.

platform::Image QZMapTileCache::childrenComposite(const QZMapTile& tile) const
{
    QImage children[4];
    for (int i = 0; i < 4; ++i) {
        const QZMapTileRef child = tileForZoom(tile.z() + 1, 2 * tile.x() + (i % 2), 2 * tile.y() + (i / 2));
        if (!child || child->placeholderMode() == QZMapTile::kParentPlaceholder || !child->hasContent())
            return {};
        children[i] = child->image().bitmap();
        if (children[i].isNull())
            return {};
    }
    const QSize size = children[0].size();
    const int half = size.width() / 2;
    if (half <= 0)
        return {};
    QImage composite(size, QImage::Format_ARGB32_Premultiplied);
    composite.fill(Qt::transparent);
    QPainter painter(&composite);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Top-left pixel coordinates: the first row of children on top.
    for (int i = 0; i < 4; ++i)
        painter.drawImage(QRect((i % 2) * half, (i / 2) * half, half, half), children[i]);
    painter.end();
    return platform::Image::fromBitmap(composite);
}

platform::Image QZMapTileCache::parentQuarter(const QZMapTile& tile) const
{
    const QZMapTileRef parent = tileForZoom(tile.z() - 1, tile.x() / 2, tile.y() / 2);
    if (!parent || !parent->hasContent())
        return {};
    const QImage& bitmap = parent->image().bitmap();
    const int side = bitmap.width() / 2;
    if (side <= 0 || bitmap.height() < 2 * side)
        return {};
    const QImage quarter = bitmap.copy((tile.x() % 2) * side, (tile.y() % 2) * side, side, side);
    return platform::Image::fromBitmap(quarter);
}

void QZMapTileCache::setImagePlaceholderForTile(const QZMapTile& constTile)
{
    const QZMapTileRef tile = tileForZoom(constTile.z(), constTile.x(), constTile.y());
    if (!tile)
        return;
    if (tile->placeholderMode() != QZMapTile::kChildrenPlaceholder && tile->z() <= 17) {
        const platform::Image composite = childrenComposite(*tile);
        if (!composite.isNull())
            tile->setPlaceholder(composite, QZMapTile::kChildrenPlaceholder);
    }
    if (tile->placeholderMode() == QZMapTile::kNoPlaceholder && tile->z() >= 1 && !tile->hasImageData()) {
        const platform::Image quarter = parentQuarter(*tile);
        if (!quarter.isNull())
            tile->setPlaceholder(quarter, QZMapTile::kParentPlaceholder);
    }
}
