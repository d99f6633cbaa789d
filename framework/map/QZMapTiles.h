#pragma once

#include <QPointF>
#include <QRectF>
#include <QtGlobal>

// What the tile range reads of the map state, and where it sends its requests.
class QZMapTilesMap {
public:
    virtual ~QZMapTilesMap() = default;
    // The visible rectangle in world pixels of the effective zoom, y growing southward.
    virtual QRectF pixelBounds() const = 0;
    // On-screen size of one tile in points.
    virtual double effectiveTileSize() const = 0;
    // The whole tile level shown at the current zoom.
    virtual qint64 effectiveZoom() const = 0;
    virtual double zoom() const = 0;
    virtual double minZoom() const = 0;
    virtual double maxZoom() const = 0;
    // The part of the view no panel covers, in view coordinates with y growing upward.
    virtual QRectF contentLayoutRect() const = 0;
    virtual void loadTileForZoom(qint64 z, qint64 x, qint64 y, bool priority) = 0;
};

// Tile ranges in whole tiles, inclusive.
struct QZMapTileExtents {
    qint64 left = 0, top = 0, right = 0, bottom = 0;
};

// Turns the map's visible rectangle into the tiles to show and asks for each, row by row, the
// tiles under the content area as priority tiles.
class QZMapTiles {
public:
    // The map state owns this object, so it is kept without ownership.
    explicit QZMapTiles(QZMapTilesMap* map) : m_map(map) {}

    bool continuousWorld() const { return m_continuousWorld; }
    void setContinuousWorld(bool continuous) { m_continuousWorld = continuous; }
    bool noWrap() const { return m_noWrap; }
    void setNoWrap(bool noWrap) { m_noWrap = noWrap; }

    // Asks for every tile of the visible range while the zoom is within the map's limits.
    void update();
    // The range of the visible rectangle and the one under the content area; answers the number
    // of tiles of the first.
    qint64 tileExtents(QZMapTileExtents* visible, QZMapTileExtents* content) const;
    void updateFromNWTilePoint(QPointF northWest, QPointF southEast, QPointF priorityNorthWest,
                               QPointF prioritySouthEast);
    // Wraps the column (unless switched off) and drops rows outside the world.
    void addTile(qint64 x, qint64 y, bool priority);
    // Where the first tile's corner lies relative to the visible origin: 0 or negative.
    QPoint topLeftTileOffset() const;

private:
    QZMapTilesMap* m_map;
    bool m_continuousWorld = false;
    bool m_noWrap = false;
};
