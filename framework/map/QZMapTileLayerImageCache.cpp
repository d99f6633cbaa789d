/*
 * Keeps each tile's image already scaled to the pixel size a layer draws it at, so later frames
 * reuse the scaled copy instead of filtering the source again. imageForTile either returns a
 * matching entry or rebuilds it, then calls trim. An entry matches only when its weak tile pointer
 * still locks to the same tile, the source bitmap's cache key is the same, and the size and scale
 * agree. An entry counts as shown while its bitmap is not detached, meaning another copy shares
 * its data. trim drops entries whose tile is gone, then evicts unshown entries by oldest lastUse
 * until their bytes fit m_spareBytes.
 */
#include "framework/map/QZMapTileLayerImageCache.h"

#include <QPainter>

#include <algorithm>
#include <vector>

// The source is drawn once into a bitmap of exactly `pixels` and tagged with `scale`, so its size
// in points is pixels divided by scale: 512 × 512 pixels at scale 2 is 256 × 256 points.
platform::Image QZMapTileLayerImageCache::scaled(const platform::Image& image, QSize pixels, double scale)
{
    if (image.isNull() || pixels.isEmpty() || scale <= 0.0 || image.pixelSize() == pixels)
        return image;
    QImage bitmap(pixels, QImage::Format_ARGB32_Premultiplied);
    if (bitmap.isNull())
        return image; // no memory for it: drawn scaled as before
    bitmap.fill(Qt::transparent);
    QPainter painter(&bitmap);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Source composition writes the filtered pixels, alpha included, as they are instead of
    // blending them over the transparent fill.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QRectF(QPointF(), QSizeF(pixels)), image.bitmap());
    painter.end();
    return platform::Image::fromBitmap(bitmap, scale);
}

platform::Image QZMapTileLayerImageCache::imageForTile(const QZMapTileRef& tile, const platform::Image& image,
                                                       QSize pixels, double scale)
{
    if (!tile || image.isNull() || pixels.isEmpty() || image.pixelSize() == pixels)
        return scaled(image, pixels, scale);
    const qint64 sourceKey = image.bitmap().cacheKey();
    // operator[] adds a default entry for a tile not seen before; its empty weak pointer fails the
    // lock check below, so the entry is always filled.
    Entry& entry = m_entries[tile.get()];
    // The clock advances on every request, hit or miss, so trim evicts by the last time a tile was
    // asked for.
    entry.lastUse = ++m_clock;
    // Comparing the locked pointer as well as the address key keeps a new tile at a reused address
    // from getting another tile's image.
    if (entry.tile.lock() == tile && entry.sourceKey == sourceKey && entry.pixels == pixels
        && std::abs(entry.image.scale() - scale) < 1e-9)
        return entry.image;
    entry.tile = tile;
    entry.sourceKey = sourceKey;
    entry.pixels = pixels;
    entry.image = scaled(image, pixels, scale);
    // The result is copied out before trim, because trim may erase entries from the hash.
    const platform::Image result = entry.image;
    trim();
    return result;
}

// Only lastUse is refreshed and the entry stays, so it becomes the newest spare image and the last
// one trim removes; a tile with no entry is ignored.
void QZMapTileLayerImageCache::tileLeftView(const QZMapTile& tile)
{
    const auto entry = m_entries.find(&tile);
    if (entry != m_entries.end())
        entry->lastUse = ++m_clock;
}

qint64 QZMapTileLayerImageCache::spareBytes() const
{
    qint64 bytes = 0;
    for (const Entry& entry : m_entries)
        if (!isShown(entry))
            bytes += entry.image.bitmap().sizeInBytes();
    return bytes;
}

void QZMapTileLayerImageCache::trim()
{
    // Pairs sort by lastUse first, so the oldest unshown entries come first.
    std::vector<std::pair<quint64, const QZMapTile*>> spare;
    qint64 bytes = 0;
    for (auto entry = m_entries.begin(); entry != m_entries.end();) {
        if (entry->tile.expired()) {
            entry = m_entries.erase(entry);
            continue;
        }
        if (!isShown(*entry)) {
            spare.emplace_back(entry->lastUse, entry.key());
            bytes += entry->image.bitmap().sizeInBytes();
        }
        ++entry;
    }
    // With the default budget of 32 MiB, three unshown 256 × 256 ARGB images take 3 × 262144 bytes
    // and all of them stay.
    if (bytes <= m_spareBytes)
        return;
    std::sort(spare.begin(), spare.end());
    for (const auto& [lastUse, key] : spare) {
        // Stops once the rest fits, so only as many of the oldest entries go as the budget needs.
        if (bytes <= m_spareBytes)
            break;
        const auto entry = m_entries.find(key);
        bytes -= entry->image.bitmap().sizeInBytes();
        m_entries.erase(entry);
    }
}
