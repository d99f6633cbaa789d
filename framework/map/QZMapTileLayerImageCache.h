#pragma once

#include "framework/map/QZMapTile.h"
#include "platform/graphics/Image.h"

#include <QHash>
#include <QSize>

// Tile images already scaled to the pixel size their layers show them at. A pan keeps the zoom,
// so each shown tile is scaled once (when it arrives or the zoom changes) and then copied pixel
// for pixel at every frame instead of being filtered again. Images of tiles that left the view
// are kept, least recently used first out, up to a budget, for when the view comes back; images
// a layer still shows do not count against it. Main thread only.
class QZMapTileLayerImageCache {
public:
    static constexpr qint64 kDefaultSpareBytes = 32 * 1024 * 1024;

    explicit QZMapTileLayerImageCache(qint64 spareBytes = kDefaultSpareBytes) : m_spareBytes(spareBytes) {}

    // The tile's image at `pixels` (its scale: pixels per point); the image itself when it has that
    // size already, null without one.
    platform::Image imageForTile(const QZMapTileRef& tile, const platform::Image& image, QSize pixels, double scale);
    // A layer let the tile go: its image is the most recently used of the spare ones.
    void tileLeftView(const QZMapTile& tile);

    qsizetype count() const { return m_entries.size(); }
    // Spare bytes: images that no layer shows.
    qint64 spareBytes() const;

    // The image filtered to `pixels` as a scaled QPainter::drawImage filters it.
    static platform::Image scaled(const platform::Image& image, QSize pixels, double scale);

private:
    struct Entry {
        std::weak_ptr<QZMapTile> tile; // a new tile at a freed address is not this one
        qint64 sourceKey = 0;
        QSize pixels;
        platform::Image image;
        quint64 lastUse = 0;
    };

    static bool isShown(const Entry& entry) { return !entry.image.bitmap().isDetached(); }
    void trim();

    QHash<const QZMapTile*, Entry> m_entries;
    qint64 m_spareBytes;
    quint64 m_clock = 0;
};
