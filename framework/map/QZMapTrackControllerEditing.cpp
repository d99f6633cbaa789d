// Editing a track: coordinates selected and dragged to new places, their neighbours following
// on a rubber band. While the drag lasts only the map points move; latitude and longitude are
// computed once, when the mouse is released.

#include "framework/drawing/LayerAdditions.h"
#include "framework/map/QZMap.h"
#include "framework/map/QZMapTrackController.h"
#include "framework/map/QZMapTrackMarkerController.h"

#include <algorithm>
#include <cmath>

// Mode.

void QZMapTrackController::setEditing(bool editing)
{
    if (editing == m_editing)
        return;
    if (!editing && (m_draggingInfo || m_draggedReferenceCoordinate)) {
        // A drag cut short by leaving the mode moves nothing.
        const bool moved = m_draggingInfo.has_value();
        endDraggingCoordinate();
        if (moved)
            revertDraggedCoordinateLocations();
    }
    m_editing = editing;
    if (editing) {
        removeAllSelections();
        m_decorationLayerOverlay->removeFromSuperlayer();
        m_decorationLayerOverlay->setHidden(true);
        m_selectionLayer->setHidden(true);
        m_markerController->hideAllMarkers();
        return;
    }
    m_markerController->removeSelectionPointMarkers();
    if (m_parentLayer)
        addSublayerAndUpdateContentsScale(*m_parentLayer, m_decorationLayerOverlay);
    m_decorationLayerOverlay->setHidden(!shouldDisplayTrackDetail(QZMapTrackDetailDecorations));
    m_selectionLayer->setHidden(!shouldDisplayTrackDetail(QZMapTrackDetailSelections));
    m_markerController->didUpdateCoordinateMapping(false, false, false, false, false);
    m_decorationLayerOverlay->setNeedsDisplay();
    m_selectionLayer->setNeedsDisplay();
}

// Selecting coordinates.

void QZMapTrackController::addSelectedCoordinate(const Ref<QZMapCoordinate>& coordinate)
{
    if (m_selectedCoordinateSet.insert(coordinate.get()).second)
        m_selectedCoordinates.push_back(coordinate);
}

void QZMapTrackController::removeSelectedCoordinate(const QZMapCoordinate& coordinate)
{
    if (m_selectedCoordinateSet.erase(&coordinate) == 0)
        return;
    m_selectedCoordinates.erase(std::find_if(m_selectedCoordinates.begin(), m_selectedCoordinates.end(),
                                             [&](const auto& each) { return each.get() == &coordinate; }));
}

void QZMapTrackController::setSelectedCoordinates(const std::vector<Ref<QZMapCoordinate>>& coordinates)
{
    m_selectedCoordinates.clear();
    m_selectedCoordinateSet.clear();
    for (const auto& coordinate : coordinates)
        if (coordinate)
            addSelectedCoordinate(coordinate);
}

void QZMapTrackController::selectedCoordinatesDidChange()
{
    m_markerController->updateSelectedCoordinates(m_selectedCoordinates);
}

bool QZMapTrackController::selectCoordinate(const Ref<QZMapCoordinate>& coordinate, qint64 index,
                                            bool toggleSelection, bool rangeSelection, bool clearSelection)
{
    bool changed = false;
    bool unchanged = false;
    if (!toggleSelection) {
        if (!rangeSelection && !clearSelection && coordinate && isCoordinateSelected(*coordinate)) {
            // A press on a point of a multiple selection keeps it, to drag them all.
            m_lastSelectionClickedIndex = index;
            unchanged = true;
        } else {
            setSelectedCoordinates({});
            changed = true;
        }
    }
    if (!unchanged) {
        const qint64 anchor = m_lastSelectionClickedIndex;
        if (rangeSelection && anchor != -1) {
            // The run from the anchor, which stays; a click on the anchor itself selects that point.
            const qint64 lo = std::min(anchor, index);
            const qint64 hi = std::max(anchor, index);
            if (lo >= 0 && hi < numberOfTrackCoordinates()) {
                for (qint64 i = lo; i <= hi; ++i)
                    addSelectedCoordinate((*m_track)[size_t(i)]);
                changed = true;
            }
        } else if (coordinate) {
            if (toggleSelection && isCoordinateSelected(*coordinate))
                removeSelectedCoordinate(*coordinate);
            else if (!isCoordinateSelected(*coordinate))
                addSelectedCoordinate(coordinate);
            changed = true;
            m_lastSelectionClickedIndex = index;
        }
    }
    selectedCoordinatesDidChange();
    if (m_editorDelegate)
        m_editorDelegate->trackControllerDidSelectCoordinates(*this, m_selectedCoordinates);
    return changed;
}

void QZMapTrackController::selectCoordinates(const std::vector<Ref<QZMapCoordinate>>& coordinates)
{
    setSelectedCoordinates(coordinates);
    selectedCoordinatesDidChange();
    m_lastSelectionClickedIndex = -1;
    if (!coordinates.empty() && coordinates.front()) {
        const auto it = std::find(m_track->begin(), m_track->end(), coordinates.front());
        if (it != m_track->end())
            m_lastSelectionClickedIndex = qint64(it - m_track->begin());
    }
}

void QZMapTrackController::unselectCoordinates()
{
    setSelectedCoordinates({});
    m_lastSelectionClickedIndex = -1;
    selectedCoordinatesDidChange();
}

void QZMapTrackController::cancelCoordinateSelection()
{
    unselectCoordinates();
    endDraggingCoordinate();
    if (m_editorDelegate)
        m_editorDelegate->trackControllerDidSelectCoordinates(*this, m_selectedCoordinates);
}

// Dragging coordinates.

double QZMapTrackController::rubberbandWeight(qint64 distance)
{
    if (distance < -kRubberbandReach || distance > kRubberbandReach)
        return 0.0;
    // A bell with a standard deviation of two indexes, 1 at its centre.
    const double halfDistance = 0.5 * double(distance);
    return std::exp(-0.5 * halfDistance * halfDistance);
}

void QZMapTrackController::prepareForDraggingCoordinate(const Ref<QZMapCoordinate>& coordinate, qint64 trackIndex,
                                                        QPointF referencePoint, bool usingRubberBanding)
{
    m_draggedReferenceCoordinate = coordinate;
    m_draggedReferenceCoordinateIndex = trackIndex;
    m_draggedStartPoint = referencePoint;
    m_dragUsesRubberbanding = usingRubberBanding;
    m_markerController->setHoverEditMode(true);
}

void QZMapTrackController::startDragging()
{
    if (!m_draggingInfo)
        makeDraggingInformation();
}

void QZMapTrackController::makeDraggingInformation()
{
    // Each coordinate takes the largest weight of the selected coordinates within reach (never
    // their sum); one that no selected coordinate reaches stays out, so a drag touches only the
    // few points that move, however long the track.
    const auto& track = *m_track;
    const qint64 count = qint64(track.size());
    std::vector<double> factors(track.size(), 0.0);
    for (qint64 j = 0; j < count; ++j) {
        if (!isCoordinateSelected(*track[size_t(j)]))
            continue;
        for (qint64 k = -kRubberbandReach; k <= kRubberbandReach; ++k)
            if (j + k >= 0 && j + k < count)
                factors[size_t(j + k)] = std::max(factors[size_t(j + k)], rubberbandWeight(k));
    }
    std::vector<QZMapTrackDraggingInfo> infos;
    for (qint64 j = 0; j < count; ++j) {
        const auto& coordinate = track[size_t(j)];
        if (factors[size_t(j)] == 0.0 || !QZMapCoordinateHasFinitePosition(*coordinate))
            continue; // a point never shown is never moved
        const bool selected = isCoordinateSelected(*coordinate);
        QZMapTrackDraggingInfo info(coordinate, j, !selected);
        info.setDragFactor(selected ? 1.0 : factors[size_t(j)]);
        infos.push_back(std::move(info));
    }
    m_draggingInfo = std::move(infos);
}

void QZMapTrackController::draggedCoordinateToLocation(QPointF point)
{
    if (!m_draggingInfo || !m_draggedReferenceCoordinate)
        return;
    const QPointF offset = point - m_draggedReferenceCoordinate->mapPoint();
    for (const auto& info : *m_draggingInfo)
        if (infoMovesNow(info))
            info.coordinate()->setMapPoint(info.coordinate()->mapPoint() + info.dragFactor() * offset);
    placeLayersForDrawing();
    m_markerController->updateHoverMarkerLocation();
    m_markerController->updateSelectionPointMarkerLocations();
}

void QZMapTrackController::coordinateDraggingRubberbandOptionChangedTo(bool rubberBanding)
{
    if (rubberBanding == m_dragUsesRubberbanding)
        return;
    m_dragUsesRubberbanding = rubberBanding;
    if (m_draggingInfo) {
        // The neighbours catch up with their share of the movement so far, or go back.
        QPointF moved;
        for (const auto& info : *m_draggingInfo)
            if (info.coordinate() == m_draggedReferenceCoordinate)
                moved = info.coordinate()->mapPoint() - info.originalMapPoint();
        for (auto& info : *m_draggingInfo) {
            if (!info.isRubberbandPoint())
                continue;
            if (rubberBanding)
                info.coordinate()->setMapPoint(info.originalMapPoint() + info.dragFactor() * moved);
            else
                info.restorePoint();
        }
    }
    m_trackLayer->setNeedsDisplay();
    m_markerController->updateSelectionPointMarkerLocations();
}

void QZMapTrackController::commitNewDraggedCoordinateLocations()
{
    if (!m_draggingInfo)
        return;
    std::vector<Ref<QZMapCoordinate>> moved;
    for (const auto& info : *m_draggingInfo) {
        if (!infoMovesNow(info))
            continue;
        // The exact inverse of the projection: the point lands where the user let it go.
        const auto& coordinate = info.coordinate();
        const auto position = m_map->coordinateAtPoint(coordinate->mapPoint());
        coordinate->setLatitude(position->latitude());
        coordinate->setLongitude(position->longitude());
        moved.push_back(coordinate);
    }
    if (moved.empty())
        return;
    coordinatesMovedInPlace();
    if (m_editorDelegate)
        m_editorDelegate->trackControllerDidMoveCoordinates(*this, moved);
}

void QZMapTrackController::coordinatesMovedInPlace()
{
    m_placedPointBounds.reset(); // the points stand where the drag left them
    m_shownPointRunBoundsMeasured = false;
    updateTrackExtents();
    m_trackChangedSinceDrawing = true; // thinned and drawn anew at the next update
    m_markerController->trackCoordinatesDidChange();
}

void QZMapTrackController::revertDraggedCoordinateLocations()
{
    m_trackChangedSinceDrawing = true; // the drawn line shows the dragged points
    redrawTrack();
    m_markerController->updateHoverMarkerLocation();
}

void QZMapTrackController::endDraggingCoordinate()
{
    m_markerController->setHoverEditMode(false);
    m_draggingInfo.reset();
    m_draggedReferenceCoordinate = nullptr;
    m_draggedReferenceCoordinateIndex = -1;
}
