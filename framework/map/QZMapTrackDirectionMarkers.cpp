// The direction arrows a track marker controller spreads along its track: about every 150
// pixels of track, at most one in each 64-pixel cell of a grid over the track's extents, never
// in a cell another visible marker holds and never near a cell's border.

#include "framework/map/QZMapDirectionMarker.h"
#include "framework/map/QZMapPreferences.h"
#include "framework/map/QZMapTrackController.h"
#include "framework/map/QZMapTrackMarkerController.h"
#include "platform/graphics/Transaction.h"

#include <QRectF>

#include <cmath>

using platform::Transaction;

namespace {

double directionPointDistance(QPointF a, QPointF b)
{
    // Straight-line distance between two map points, in map-point units.
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

std::vector<QZMarkerRef> directionMarkersAmong(const std::vector<QZMarkerRef>& markers)
{
    // Keeps only markers whose dynamic type is a direction marker, in their original order.
    std::vector<QZMarkerRef> found;
    for (const auto& marker : markers)
        if (dynamic_cast<QZMapDirectionMarker*>(marker.get()))
            found.push_back(marker);
    return found;
}

} // namespace

void QZMapTrackMarkerController::initializeDirectionMarkerGridWithExtents(QPointF southWestPoint,
                                                                          QPointF northEastPoint)
{
    // Clears every reserved cell, so each call starts a fresh grid; with 64-wide cells, an extent
    // 200 wide gives ceil(3.125) = 4 columns, and rows are derived the same way from the height.
    m_directionMarkerGrid.clear();
    m_directionMarkerGridColumns = qint64(std::ceil((northEastPoint.x() - southWestPoint.x()) / kDirectionGridCellSize));
    m_directionMarkerGridRows = qint64(std::ceil((northEastPoint.y() - southWestPoint.y()) / kDirectionGridCellSize));
}

QPoint QZMapTrackMarkerController::gridPointForPoint(QPointF point, QPointF offsetPoint) const
{
    // Truncation rounds toward zero, so a point half a cell left of or below the offset lands in
    // cell 0 rather than -1.
    return QPoint(int(std::trunc((point.x() - offsetPoint.x()) / kDirectionGridCellSize)),
                  int(std::trunc((point.y() - offsetPoint.y()) / kDirectionGridCellSize)));
}

bool QZMapTrackMarkerController::directionGridCellAvailableForGridPoint(QPoint gridPoint) const
{
    // Cells are keyed as row times column count plus column, so the column count from
    // initializeDirectionMarkerGridWithExtents must be set before any lookup or reservation.
    return !m_directionMarkerGrid.count(m_directionMarkerGridColumns * gridPoint.y() + gridPoint.x());
}

void QZMapTrackMarkerController::reserveSpaceForGridPoint(QPoint gridPoint)
{
    m_directionMarkerGrid.insert(m_directionMarkerGridColumns * gridPoint.y() + gridPoint.x());
}

void QZMapTrackMarkerController::reserveSpaceForExistingMarkersInDirectionGridWithOffset(QPointF offset,
                                                                                         QPointF northEastOffset)
{
    Q_UNUSED(northEastOffset) // cells are bounded by the grid itself (below), not by its size in pixels
    for (const auto& marker : m_markers) {
        // Hidden markers and markers without a layer frame do not claim a cell.
        if (marker->isHidden() || marker->layerFrame().isNull())
            continue;
        const QPoint grid = gridPointForPoint(marker->layerPosition(), offset);
        // Only cells inside the grid: one right of it would stand for a cell of the next row.
        if (grid.x() >= 0 && grid.y() >= 0 && grid.x() < m_directionMarkerGridColumns
            && grid.y() < m_directionMarkerGridRows)
            reserveSpaceForGridPoint(grid);
    }
}

std::shared_ptr<QZMapDirectionMarker>
QZMapTrackMarkerController::addDirectionMarkerForCoordinate(const Ref<QZMapCoordinate>& coordinate,
                                                            const Ref<QZMapCoordinate>& prevCoordinate,
                                                            QPoint gridPoint, bool animated)
{
    reserveSpaceForGridPoint(gridPoint);
    return addDirectionMarkerForCoordinate(coordinate, prevCoordinate, animated);
}

const std::vector<double>& QZMapTrackMarkerController::cumulativeLengths()
{
    // The cache is rebuilt only when its size differs from the track's size.
    if (m_cumulativeLengths.size() == m_track->size())
        return m_cumulativeLengths;
    m_cumulativeLengths.assign(m_track->size(), 0.0);
    double length = 0.0;
    const QZMapCoordinate* previous = nullptr;
    for (size_t i = 0; i < m_track->size(); ++i) {
        const QZMapCoordinate& coordinate = *(*m_track)[i];
        // Coordinates without a finite position add no length and are not used as the next
        // segment's start: for finite A, non-finite B and finite C the lengths are 0, 0, |AC|.
        if (QZMapCoordinateHasFinitePosition(coordinate)) {
            if (previous)
                length += previous->distanceTo(coordinate);
            previous = &coordinate;
        }
        m_cumulativeLengths[i] = length;
    }
    return m_cumulativeLengths;
}

void QZMapTrackMarkerController::addDirectionMarkers(bool animated)
{
    const auto& extents = m_owner->trackExtents();
    if (!extents || !m_track || m_track->empty())
        return;
    const QPointF southWest = extents->southWest()->mapPoint();
    const QPointF northEast = extents->northEast()->mapPoint();
    const double diagonal = directionPointDistance(southWest, northEast);
    // Also returns when the diagonal is NaN, since the comparison is then false; a track spanning
    // no more than one cell gets no arrows.
    if (!(diagonal > kDirectionGridCellSize))
        return;
    initializeDirectionMarkerGridWithExtents(southWest, northEast);
    // Converts the pixel spacing into track distance: a diagonal of 1000 pixels spanning 5000
    // distance units gives 5 per pixel, so a 150-pixel spacing becomes 750.
    const double spacing = extents->southWest()->distanceTo(*extents->northEast()) / diagonal * kDirectionMarkerSpacing;
    reserveSpaceForExistingMarkersInDirectionGridWithOffset(southWest, northEast - southWest);

    const std::vector<double>& lengths = cumulativeLengths();
    std::vector<QZMarkerRef> added;
    // sum holds the track length since the last placed arrow and is reset only when one is placed,
    // so points rejected for a taken cell or a border keep accumulating and the next eligible
    // point gets the arrow.
    double sum = 0.0;
    for (size_t i = 1; i < m_track->size(); ++i) {
        const Ref<QZMapCoordinate>& coordinate = (*m_track)[i];
        sum += lengths[i] - lengths[i - 1];
        if (sum < spacing || !QZMapCoordinateHasFinitePosition(*coordinate))
            continue;
        const QPointF point = coordinate->mapPoint();
        const QPoint grid = gridPointForPoint(point, southWest);
        if (!directionGridCellAvailableForGridPoint(grid))
            continue;
        const QRectF cell(southWest + QPointF(grid.x(), grid.y()) * kDirectionGridCellSize,
                          QSizeF(kDirectionGridCellSize, kDirectionGridCellSize));
        const double inset = kDirectionMarkerCellInset;
        // Points lying within the inset of their cell's border are skipped, which keeps arrows
        // away from cell edges.
        if (!cell.adjusted(inset, inset, -inset, -inset).contains(point))
            continue;
        added.push_back(addDirectionMarkerForCoordinate(coordinate, (*m_track)[i - 1], grid, animated));
        sum = 0.0;
    }
    if (added.empty())
        return;
    // Animated arrows are revealed together; otherwise each is put straight into place without
    // animation.
    if (animated) {
        revealMarkers(added);
    } else {
        for (const auto& marker : added)
            marker->moveIntoPlaceWithAnimation(false);
    }
}

void QZMapTrackMarkerController::removeDirectionMarkers(bool animated)
{
    const std::vector<QZMarkerRef> found = directionMarkersAmong(m_markers);
    if (found.empty())
        return;
    Transaction::begin();
    if (animated) {
        // The fade lasts 0.25 seconds, and the markers are removed only in the completion block
        // after it.
        Transaction::setAnimationDuration(0.25);
        // Drops exactly these markers when the fade ends, whatever the list holds by then.
        std::weak_ptr<bool> alive = m_lifetime;
        Transaction::setCompletionBlock([this, alive, found] {
            if (!alive.expired())
                removeMarkers(found);
        });
        concealMarkers(found);
    } else {
        // With actions disabled, the layers disappear at once and the markers are dropped in the
        // same transaction.
        Transaction::setDisableActions(true);
        for (const auto& marker : found)
            marker->removeLayer();
        removeMarkers(found);
    }
    Transaction::commit();
}

void QZMapTrackMarkerController::updateAutomaticMarkers()
{
    // Existing automatic markers are always cleared first; arrows are added back without animation
    // only when not editing and the preference asks for them.
    removeAutomaticMarkers();
    if (!m_owner->editing() && preferences()->showsDirectionMarkers())
        addDirectionMarkers(false);
}
