/*
 * Turns the map's visible pixel rectangle into an inclusive range of tile indices at the effective
 * tile size and asks the map to load each tile. Tiles under the content layout rect are marked as
 * priority. Unless the world is continuous, columns wrap or are dropped depending on m_noWrap, and
 * rows outside the world are dropped. topLeftTileOffset gives the sub-tile shift at which the
 * first tile is drawn.
 */
#include "framework/map/QZMapTiles.h"

#include <QPoint>
#include <cmath>

namespace {

// floor rather than truncation, so that negative pixel positions fall on negative tiles: -1 / 256
// gives -1, not 0.
qint64 tileIndex(double pixels, double tileSize)
{
    return qint64(std::floor(pixels / tileSize));
}

} // namespace

void QZMapTiles::update()
{
    const double zoom = m_map->zoom();
    if (zoom < m_map->minZoom() || zoom > m_map->maxZoom())
        return;
    QZMapTileExtents visible, content;
    tileExtents(&visible, &content);
    updateFromNWTilePoint(QPointF(visible.left, visible.top), QPointF(visible.right, visible.bottom),
                          QPointF(content.left, content.top), QPointF(content.right, content.bottom));
}

qint64 QZMapTiles::tileExtents(QZMapTileExtents* visible, QZMapTileExtents* content) const
{
    const QRectF bounds = m_map->pixelBounds();
    const double t = m_map->effectiveTileSize();
    // Each side uses the tile under that edge, so the range is inclusive: x 300 and width 600 with
    // t 256 give columns 1 to 3.
    QZMapTileExtents range{tileIndex(bounds.x(), t), tileIndex(bounds.y(), t), tileIndex(bounds.x() + bounds.width(), t),
                           tileIndex(bounds.y() + bounds.height(), t)};
    if (visible)
        *visible = range;
    if (content) {
        // The view's y axis points upward, the pixel axis downward.
        const QRectF area = m_map->contentLayoutRect();
        const double left = bounds.x() + area.x();
        // Moves the content rect onto the downward pixel axis. With a view 800 high and an area at
        // y 0 that is 700 high, the area's top lies 100 below the visible top.
        const double top = bounds.y() + (bounds.height() - (area.y() + area.height()));
        *content = {tileIndex(left, t), tileIndex(top, t), tileIndex(left + area.width(), t),
                    tileIndex(top + area.height(), t)};
    }
    // Counts the visible range only: columns 1 to 3 and rows 0 to 2 give 9 tiles.
    return (range.right - range.left + 1) * (range.bottom - range.top + 1);
}

void QZMapTiles::updateFromNWTilePoint(QPointF northWest, QPointF southEast, QPointF priorityNorthWest,
                                       QPointF prioritySouthEast)
{
    // The points carry whole tile indices, so truncating them gives the range's rows and columns
    // back.
    for (qint64 y = qint64(northWest.y()); y <= qint64(southEast.y()); ++y) {
        for (qint64 x = qint64(northWest.x()); x <= qint64(southEast.x()); ++x) {
            const bool priority = priorityNorthWest.x() <= x && x <= prioritySouthEast.x()
                                  && priorityNorthWest.y() <= y && y <= prioritySouthEast.y();
            addTile(x, y, priority);
        }
    }
}

void QZMapTiles::addTile(qint64 x, qint64 y, bool priority)
{
    const qint64 z = m_map->effectiveZoom();
    // Zooms outside 0 to 30 are ignored, which also keeps the shift that follows within qint64.
    if (z < 0 || z > 30)
        return;
    const qint64 n = qint64(1) << z;
    if (!m_continuousWorld) {
        if (!m_noWrap)
            x = ((x % n) + n) % n;
        else if (x < 0 || x >= n)
            return;
        if (y < 0 || y >= n)
            return;
    }
    m_map->loadTileForZoom(z, x, y, priority);
}

// floor(x / t) * t is the edge of the tile at or before the visible edge, so the offset lies in
// (-t, 0]. For x 300 and t 256 it gives 256 - 300 = -44.
QPoint QZMapTiles::topLeftTileOffset() const
{
    const QRectF bounds = m_map->pixelBounds();
    const double t = m_map->effectiveTileSize();
    return QPoint(int(std::trunc(std::floor(bounds.x() / t) * t - bounds.x())),
                  int(std::trunc(std::floor(bounds.y() / t) * t - bounds.y())));
}
