#include "framework/map/QZMapTileCache.h"

#include "framework/map/QZMapPreferences.h"
#include "platform/core/MainQueue.h"
#include "platform/core/OperationQueue.h"

#include <QCoreApplication>
#include <QPainter>

namespace {

// Land-and-sea pictures are drawn here, apart from the retrievals that may wait on the network.
// The application waits for a running drawing as it ends, before the place index it reads goes.
platform::OperationQueue& landSeaQueue()
{
    static platform::OperationQueue* queue = [] {
        auto* made = new platform::OperationQueue(QStringLiteral("QZMapTileCache Land and Sea Queue"), 2);
        qAddPostRoutine([] {
            landSeaQueue().cancelAllOperations();
            landSeaQueue().waitUntilAllOperationsAreFinished();
        });
        return made;
    }();
    return *queue;
}

} // namespace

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
    // A cut of a real picture is better than the drawn land and sea.
    const bool replaceable = tile->placeholderMode() == QZMapTile::kNoPlaceholder ||
                             tile->placeholderMode() == QZMapTile::kLandSeaPlaceholder;
    if (replaceable && tile->z() >= 1 && !tile->hasImageData()) {
        const platform::Image quarter = parentQuarter(*tile);
        if (!quarter.isNull())
            tile->setPlaceholder(quarter, QZMapTile::kParentPlaceholder);
    }
}

// Drawn on the land-and-sea queue; synchronous loading draws it at once, like its retrievals.
void QZMapTileCache::requestLandSeaPlaceholder(const QZMapTileRef& tile)
{
    if (!m_landSeaAtlas)
        return;
    const TileKey key{tile->z(), tile->x(), tile->y()};
    const int size = int(screenTileSize() * m_tileResolution);
    if (preferences()->synchronousTileLoading()) {
        setLandSeaPlaceholder(tile, m_landSeaAtlas->tileImage(key.z, key.x, key.y, size));
        return;
    }
    if (m_landSeaRequests.contains(key))
        return;
    m_landSeaRequests.insert(key);
    const std::weak_ptr<QZMapTileCache> cache = weak_from_this();
    const std::weak_ptr<QZMapTile> weakTile = tile;
    landSeaQueue().addOperationWithBlock([atlas = m_landSeaAtlas, key, size, cache, weakTile] {
        // A cache or tile let go meanwhile needs no picture.
        QImage picture;
        if (!cache.expired() && !weakTile.expired())
            picture = atlas->tileImage(key.z, key.x, key.y, size);
        platform::MainQueue::async([cache, weakTile, key, picture = std::move(picture)] {
            const std::shared_ptr<QZMapTileCache> owner = cache.lock();
            if (!owner)
                return;
            owner->m_landSeaRequests.remove(key);
            if (const QZMapTileRef tile = weakTile.lock())
                owner->setLandSeaPlaceholder(tile, picture);
        });
    });
}

void QZMapTileCache::setLandSeaPlaceholder(const QZMapTileRef& tile, const QImage& picture)
{
    // Real content or a cut of a neighbour may have come first; an empty atlas leaves the tile blank.
    if (picture.isNull() || tile->hasContent() || tileForZoom(tile->z(), tile->x(), tile->y()) != tile)
        return;
    tile->setPlaceholder(platform::Image::fromBitmap(picture), QZMapTile::kLandSeaPlaceholder);
}
