// A track controller's range selections, its highlighted range and the hover lens.

#include "framework/map/QZMapPreferences.h"
#include "framework/map/QZMapTrackController.h"
#include "framework/map/QZMapTrackMarkerController.h"

#include <algorithm>

// Redraws and tells the delegate only when draggedToIndex returns true for a non-null selection; a
// null selection or a false return leaves the layer and the delegate untouched.
void QZMapTrackController::updateSelection(const QZMapTrackSelectionRef& selection, qint64 draggedToIndex)
{
    if (!selection || !selection->draggedToIndex(draggedToIndex))
        return;
    m_selectionLayer->setNeedsDisplay();
    if (m_selectionDelegate)
        m_selectionDelegate->trackControllerDidUpdateSelection(*this, selection);
}

// Same pattern as the drag overload, gated on updateStartIndex returning true, so an update that
// reports no change triggers no redraw and no delegate call.
void QZMapTrackController::updateSelection(const QZMapTrackSelectionRef& selection, qint64 fromIndex, qint64 toIndex)
{
    if (!selection || !selection->updateStartIndex(fromIndex, toIndex))
        return;
    m_selectionLayer->setNeedsDisplay();
    if (m_selectionDelegate)
        m_selectionDelegate->trackControllerDidUpdateSelection(*this, selection);
}

// Reuses the selection already carrying this identifier and updates it in place; only when none
// matches is a new selection created over fromIndex to toIndex and tagged.
void QZMapTrackController::updateSelectionWithId(const std::shared_ptr<void>& identifier, qint64 fromIndex,
                                                 qint64 toIndex)
{
    if (auto selection = selectionByIdentifier(identifier)) {
        updateSelection(selection, fromIndex, toIndex);
        return;
    }
    // The delegate hears of the new selection before it carries the identifier.
    addSelectionWithStartIndex(fromIndex, toIndex)->setIdentifier(identifier);
}

// Matches by the address the identifier points to, not by contents; a null identifier matches
// nothing, not even selections whose own identifier is null, and the first match in list order
// wins.
QZMapTrackSelectionRef QZMapTrackController::selectionByIdentifier(const std::shared_ptr<void>& identifier) const
{
    if (!identifier)
        return nullptr;
    for (const auto& selection : m_selections)
        if (selection->identifier().get() == identifier.get())
            return selection;
    return nullptr;
}

void QZMapTrackController::removeSelection(const QZMapTrackSelectionRef& selection)
{
    const auto it = std::find(m_selections.begin(), m_selections.end(), selection);
    if (it == m_selections.end())
        return;
    const QZMapTrackSelectionRef removed = selection; // the caller's reference may be the list's own
    if (m_selectionDelegate)
        m_selectionDelegate->trackControllerWillRemoveSelection(*this, removed);
    m_markerController->removeSelection(removed);
    // The iterator found above is not reused: the delegate and marker controller calls in between
    // may change m_selections, which would invalidate it, so the selection is looked up again and
    // erased only if still present.
    const auto still = std::find(m_selections.begin(), m_selections.end(), removed);
    if (still != m_selections.end())
        m_selections.erase(still);
    // Clears the drag reference so a removed selection is never left as the one being dragged.
    if (m_draggedSelection == removed)
        m_draggedSelection = nullptr;
    m_selectionLayer->setNeedsDisplay();
}

void QZMapTrackController::removeAllSelections()
{
    // Copies the list so the delegate receives the full set being removed; it is called even when
    // the list is already empty.
    const std::vector<QZMapTrackSelectionRef> removed = m_selections;
    if (m_selectionDelegate)
        m_selectionDelegate->trackControllerWillRemoveSelections(*this, removed);
    m_markerController->removeAllSelections();
    m_selections.clear();
    m_draggedSelection = nullptr;
    m_selectionLayer->setNeedsDisplay();
}

void QZMapTrackController::removeAllSelectionsWithIds(const std::vector<std::shared_ptr<void>>& identifiers)
{
    // Unknown or null identifiers are skipped; a repeated identifier finds nothing the second time
    // once its selection has been removed.
    for (const auto& identifier : identifiers)
        if (auto selection = selectionByIdentifier(identifier))
            removeSelection(selection);
}

QZMapTrackSelectionRef QZMapTrackController::lastSelection() const
{
    // Null for an empty list, otherwise the selection at the end of list order.
    return m_selections.empty() ? nullptr : m_selections.back();
}

std::vector<Ref<QZMapCoordinate>> QZMapTrackController::coordinatesForSelection(const QZMapTrackSelection& selection,
                                                                                 bool ordered) const
{
    qint64 first = selection.startIndex();
    qint64 last = selection.endIndex();
    // A reversed range gives nothing unless ordered is set, in which case the bounds are swapped:
    // start 5 and end 2 yield coordinates 2 through 5.
    if (last < first) {
        if (!ordered)
            return {};
        std::swap(first, last);
    }
    const qint64 count = numberOfTrackCoordinates();
    if (first < 0 || first >= count)
        return {}; // not a stretch of this track
    // Only the end is clipped to the track: with 10 coordinates, start 8 and end 20 give
    // coordinates 8 and 9, while a start of 10 or more gives nothing.
    last = std::min(last, count - 1);
    return std::vector<Ref<QZMapCoordinate>>(m_track->begin() + first, m_track->begin() + last + 1);
}

void QZMapTrackController::updateSelectionHighlightsForSelection(const QZMapTrackSelection* selection, qint64 index)
{
    // The matching selection gets highlights at index and every other one is reset; a null
    // pointer, or one not in the list, resets them all.
    for (const auto& each : m_selections) {
        if (each.get() == selection)
            each->setHighlights(index);
        else
            each->resetHighlights();
    }
}

void QZMapTrackController::startDraggingSelection(const QZMapTrackSelectionRef& selection)
{
    // The field is set before the delegate is told, so the delegate already sees the new dragged
    // selection.
    m_draggedSelection = selection;
    if (m_selectionDelegate)
        m_selectionDelegate->trackControllerStartedDraggingSelection(*this, selection);
}

void QZMapTrackController::endDraggingSelection()
{
    m_draggedSelection = nullptr;
    if (m_selectionDelegate)
        m_selectionDelegate->trackControllerDidEndDraggingSelection(*this);
}

// The highlighted range.

Ref<QZMapExtents> QZMapTrackController::highlightExtents() const
{
    // Null when the start is negative or the end lies past the last coordinate; the order of start
    // and end is not checked here.
    if (m_trackHighlightStartIndex < 0 || m_trackHighlightEndIndex >= numberOfTrackCoordinates())
        return nullptr;
    return QZMapExtents::mapExtentsWithTrack(*m_track, m_trackHighlightStartIndex, m_trackHighlightEndIndex);
}

// Hover.

void QZMapTrackController::setHighlightCoordinate(const Ref<QZMapCoordinate>& coordinate,
                                                  const Ref<QZMapCoordinate>& previousCoordinate, bool showMetrics)
{
    // Previous coordinate and metrics are passed on only when a previous coordinate exists,
    // metrics are asked for and point info is supported; otherwise only the current coordinate is
    // sent.
    if (previousCoordinate && showMetrics && preferences()->supportsPointInfo())
        m_markerController->updateHoverCoordinate(coordinate, previousCoordinate, true);
    else
        m_markerController->updateHoverCoordinate(coordinate);
}
