// A track controller's hit tests and its answers to the mouse and the keys.

#include "framework/map/QZMapDragableMultilineMetricMarker.h"
#include "framework/map/QZMapPreferences.h"
#include "framework/map/QZMapSelectionMultilineMetricMarker.h"
#include "framework/map/QZMapTrackController.h"
#include "framework/map/QZMapTrackMarkerController.h"
#include "platform/ui/Event.h"
#include "platform/ui/PoofEffect.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include <QCursor>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// True when any bit of the given flag is set in the event's modifier flags.
bool eventHasFlag(const platform::Event& event, platform::EventModifierFlag flag)
{
    return (event.modifierFlags() & flag) != 0;
}

// Squared distance, used only for comparing against other squared distances.
double squaredPointDistance(QPointF a, QPointF b)
{
    const double dx = a.x() - b.x();
    const double dy = a.y() - b.y();
    return dx * dx + dy * dy;
}

// Where the mouse is on the screen (y up), for the poof effect: from the event's window, else
// the pointer itself.
QPointF screenPointOfEvent(const platform::Event& event)
{
    if (const platform::Window* window = event.window())
        return window->convertPointToScreen(event.locationInWindow());
    return platform::Screen::screenFromQtGlobal(QPointF(QCursor::pos()));
}

// Null both when the marker is gone and when it is not a T.
template <class T>
T* lockedMarker(const std::weak_ptr<QZMarker>& marker)
{
    return dynamic_cast<T*>(marker.lock().get());
}

} // namespace

// Hit tests.

qint64 QZMapTrackController::mapCoordinateIndexNearPoint(QPointF point) const
{
    // Before the coordinates are placed there are no map points to test, so nothing is hit.
    if (!m_coordinatesPlaced)
        return -1;
    // Squared distances: the nearest is the same, without a root per point.
    double nearest = kCoordinateHitDistance * kCoordinateHitDistance;
    // Starting at the squared hit distance, only points strictly closer than
    // kCoordinateHitDistance can be found.
    if (!m_placedPointBounds || m_draggingInfo) // dragged points may be anywhere
        return nearestShownCoordinateInRange(point, 0, m_track->size(), &nearest);
    // Runs of points that all lie far from the pointer are passed by unread; the boxes allow
    // for points nudged by up to a point since they were measured.
    const double reach = kCoordinateHitDistance + kMouseDownSnapDistance;
    // A pointer outside the box of all placed points, widened by the reach, can hit nothing, and
    // no run is measured.
    if (!m_placedPointBounds->adjusted(-reach, -reach, reach, reach).contains(point))
        return -1;
    // Measured at most once until the flag is cleared, when coordinates are moved in place.
    measureShownPointRuns();
    qint64 found = -1;
    for (size_t run = 0; run < m_shownPointRunBounds.size(); ++run) {
        const QRectF& bounds = m_shownPointRunBounds[run];
        // A run with no visible point has a null box and is skipped.
        if (bounds.isNull() || !bounds.adjusted(-reach, -reach, reach, reach).contains(point))
            continue;
        // Run r covers indexes from r times the run length up to the next run's start; the last
        // run may be shorter.
        const size_t begin = run * kHitTestRunLength;
        // The shared nearest distance means a run reports a point only when it beats every point
        // found in earlier runs.
        const qint64 index = nearestShownCoordinateInRange(point, begin,
                                                           std::min(begin + kHitTestRunLength, m_track->size()),
                                                           &nearest);
        if (index >= 0)
            found = index; // runs in track order: a later run wins only when strictly nearer
    }
    return found;
}

// Scans indexes begin up to end, skipping hidden points; the strict comparison keeps the earlier
// index on a tie, and *nearest is lowered to each better distance.
qint64 QZMapTrackController::nearestShownCoordinateInRange(QPointF point, size_t begin, size_t end,
                                                           double* nearest) const
{
    qint64 found = -1;
    const auto& track = *m_track;
    for (size_t i = begin; i < end; ++i) {
        const QZMapCoordinate& coordinate = *track[i];
        if (!coordinate.visible())
            continue;
        const double distance = squaredPointDistance(coordinate.mapPoint(), point);
        if (distance < *nearest) {
            *nearest = distance;
            found = qint64(i);
        }
    }
    return found;
}

void QZMapTrackController::measureShownPointRuns() const
{
    if (m_shownPointRunBoundsMeasured)
        return;
    m_shownPointRunBoundsMeasured = true;
    const auto& track = *m_track;
    // Rounds up, so 250 points with a run length of 100 give 3 runs, the last one holding 50.
    m_shownPointRunBounds.assign((track.size() + kHitTestRunLength - 1) / kHitTestRunLength, QRectF());
    for (size_t run = 0; run < m_shownPointRunBounds.size(); ++run) {
        double left = 0, right = 0, bottom = 0, top = 0;
        bool any = false;
        const size_t end = std::min((run + 1) * kHitTestRunLength, track.size());
        for (size_t i = run * kHitTestRunLength; i < end; ++i) {
            const QZMapCoordinate& coordinate = *track[i];
            if (!coordinate.visible())
                continue;
            const QPointF p = coordinate.mapPoint();
            // The first visible point seeds the box, so a run's box never starts at the origin.
            if (!any) {
                left = right = p.x();
                bottom = top = p.y();
                any = true;
            }
            left = std::min(left, p.x());
            right = std::max(right, p.x());
            bottom = std::min(bottom, p.y());
            top = std::max(top, p.y());
        }
        // A run of one point still gets a box, though it has no area.
        if (any)
            m_shownPointRunBounds[run] = QRectF(QPointF(left, bottom), QPointF(right, top)).adjusted(-0.5, -0.5, 0.5, 0.5);
    }
}

// Accepts the end at this index when it is closer than kSelectionEndHitDistance and strictly
// closer than the best so far, updating that best; otherwise returns the running best,
// defaultResult.
QZMapTrackSelectionRef QZMapTrackController::testSelection(const QZMapTrackSelectionRef& selection, qint64 index,
                                                           QPointF point, qint64* currentMinIndex,
                                                           double* currentMinimumDistance,
                                                           const QZMapTrackSelectionRef& defaultResult) const
{
    const auto coordinate = coordinateAtIndex(index);
    if (!coordinate)
        return defaultResult; // an end outside the track stands nowhere
    const double distance = std::hypot(coordinate->mapPoint().x() - point.x(), coordinate->mapPoint().y() - point.y());
    if (distance >= kSelectionEndHitDistance || distance >= *currentMinimumDistance)
        return defaultResult;
    *currentMinimumDistance = distance;
    *currentMinIndex = index;
    return selection;
}

QZMapTrackSelectionRef QZMapTrackController::findSelectionAndIndexNearMousePoint(QPointF point, qint64* index) const
{
    if (!m_coordinatesPlaced)
        return nullptr;
    // Any real distance is below this start, so the first end within hit distance is always
    // accepted.
    double minimum = std::numeric_limits<float>::max();
    qint64 nearestIndex = -1;
    QZMapTrackSelectionRef found;
    // Start before end, and selections in order: on an equal distance the earlier end keeps the
    // hit.
    for (const auto& selection : m_selections) {
        found = testSelection(selection, selection->startIndex(), point, &nearestIndex, &minimum, found);
        found = testSelection(selection, selection->endIndex(), point, &nearestIndex, &minimum, found);
    }
    // The out index is written only when an end was found.
    if (found && index)
        *index = nearestIndex;
    return found;
}

QPointF QZMapTrackController::verifiedMouseDownPoint(QPointF point) const
{
    // The box is square, not round: with a snap distance of 3 and the last move at (100,100), a
    // press at (102,97) is taken as (100,100).
    if (m_lastMouseMovedPoint && std::abs(point.x() - m_lastMouseMovedPoint->x()) <= kMouseDownSnapDistance
        && std::abs(point.y() - m_lastMouseMovedPoint->y()) <= kMouseDownSnapDistance)
        return *m_lastMouseMovedPoint;
    return point;
}

QZMapDragableMultilineMetricMarker* QZMapTrackController::dragableMetricsAtPoint(QPointF point) const
{
    // Selection bubbles are looked up first; a hit of a type that cannot be dragged yields null.
    if (auto* selectionMetrics = m_markerController->selectionMetricsAtPoint(point))
        return dynamic_cast<QZMapDragableMultilineMetricMarker*>(selectionMetrics);
    return dynamic_cast<QZMapDragableMultilineMetricMarker*>(m_markerController->metricsAtPoint(point, true));
}

void QZMapTrackController::setCursorToPointingHand()
{
    if (m_controller)
        m_controller->trackControllerSetCursor(platform::Cursor::pointingHand());
}

// Mouse-down.

bool QZMapTrackController::respondToClickOrTapAtPoint(QPointF point, const platform::Event& event)
{
    // Per-press state is reset before anything can return, so a stale bubble or cancel from an
    // earlier press never reaches the mouse-up.
    const QPointF p = verifiedMouseDownPoint(point);
    const bool command = eventHasFlag(event, platform::CommandKeyMask);
    const bool shift = eventHasFlag(event, platform::ShiftKeyMask);
    m_mouseDownChangedSelection = false;
    m_pressCancelled = false;
    m_clickedDragableMetrics.reset();
    m_clickedFixedMetrics.reset();

    // In editing only track coordinates answer; Command toggles a point, Shift selects a run, and
    // Control turns rubber banding off for the drag.
    if (m_editing) {
        const qint64 index = mapCoordinateIndexNearPoint(p);
        const auto coordinate = coordinateAtIndex(index);
        if (!coordinate)
            return false;
        setHighlightCoordinate(coordinate);
        m_mouseDownChangedSelection = selectCoordinate(coordinate, index, command, shift, false);
        prepareForDraggingCoordinate(coordinate, index, p, !eventHasFlag(event, platform::ControlKeyMask));
        return true;
    }

    // A selection end, then a bubble that can be dragged, then a fixed bubble, then the track.
    qint64 index = -1;
    bool metricsHit = false;
    // A selection end wins over everything; bubbles and the track are tested only when no end is
    // near.
    QZMapTrackSelectionRef selection = findSelectionAndIndexNearMousePoint(p, &index);
    if (!selection) {
        if (auto* dragable = dragableMetricsAtPoint(p)) {
            m_clickedDragableMetrics = dragable->weak_from_this();
            dragable->respondToClickOrTapAtPoint(p);
            metricsHit = true;
        } else if (auto* fixed = m_markerController->metricsAtPoint(p, false)) {
            m_clickedFixedMetrics = fixed->weak_from_this();
            metricsHit = true;
        } else {
            index = mapCoordinateIndexNearPoint(p);
        }
    }

    const bool selectionsShown = shouldDisplayTrackDetail(QZMapTrackDetailSelections);
    if (index >= 0) {
        if (selectionsShown) {
            // A press on a selection end drags that end rather than starting a new selection.
            if (selection) {
                selection->startDragAtIndex(index);
            } else {
                // A plain press drops every selection; Command keeps them and adds one, Shift
                // stretches the last selection to this index.
                if (!command && !shift)
                    removeAllSelections();
                if (shift && lastSelection()) {
                    selection = lastSelection();
                    updateSelection(selection, index);
                } else {
                    selection = addSelectionWithStartIndex(index, index);
                }
            }
            selection->setHighlights(index);
        }
        // Any hover highlight is cleared once the press lands on the track or an end.
        setHighlightCoordinate(nullptr);
    }
    if (selectionsShown)
        startDraggingSelection(index >= 0 ? selection : nullptr);
    // True when the press hit a coordinate, an end or a bubble, false otherwise.
    return index >= 0 || metricsHit;
}

// Mouse-up.

bool QZMapTrackController::respondToClickOrTapEndAtPoint(QPointF point, const platform::Event& event)
{
    // The release is tested again, with no snapping to the last move point.
    const qint64 index = mapCoordinateIndexNearPoint(point);
    QZMapMultilineMetricMarker* metricsHere = dragableMetricsAtPoint(point);
    if (!metricsHere)
        metricsHere = m_markerController->metricsAtPoint(point, false);
    if (index >= 0)
        setCursorToPointingHand();

    // A bubble pressed on may have been deleted since; then its pointer is null.
    auto* pressedDragable = lockedMarker<QZMapDragableMultilineMetricMarker>(m_clickedDragableMetrics);
    auto* pressedFixed = lockedMarker<QZMapMultilineMetricMarker>(m_clickedFixedMetrics);
    if (m_editing) {
        if (m_pressCancelled) {
            // Escape ended this press: it neither commits nor selects.
        } else if (m_draggingInfo) {
            commitNewDraggedCoordinateLocations();
        } else if (const auto coordinate = coordinateAtIndex(index);
                   coordinate && !m_mouseDownChangedSelection && !eventHasFlag(event, platform::CommandKeyMask)
                   && !eventHasFlag(event, platform::ShiftKeyMask)) {
            // A plain press on an already selected point kept the multiple selection for dragging;
            // released without a drag, it leaves only that point selected.
            selectCoordinate(coordinate, index, false, false, true);
        }
        // Every editing release ends the drag, committed, cancelled or not begun.
        endDraggingCoordinate();
    } else if (pressedDragable) {
        clickEndedOnDragableMetrics(*pressedDragable, point, event);
    } else if (pressedFixed && pressedFixed == metricsHere) {
        m_markerController->didClickOnMetrics(*pressedFixed, event);
    } else if (!pressedFixed && shouldDisplayTrackDetail(QZMapTrackDetailSelections)) {
        endDraggingSelection();
    }
    // Cleared so a later move or drag does not act on this press's bubble.
    m_clickedDragableMetrics.reset();
    m_clickedFixedMetrics.reset();
    m_pressCancelled = false;
    return index >= 0 || metricsHere;
}

void QZMapTrackController::clickEndedOnDragableMetrics(QZMapDragableMultilineMetricMarker& marker, QPointF point,
                                                       const platform::Event& event)
{
    auto* selectionMetrics = dynamic_cast<QZMapSelectionMultilineMetricMarker*>(&marker);
    // False means the bubble was not dragged, so the release is a click.
    if (!marker.respondToClickOrTapEndAtPoint(point)) {
        // A click: a selection's bubble folds or unfolds, any other one is the application's.
        if (selectionMetrics)
            selectionMetrics->toggle();
        else
            m_markerController->didClickOnMetrics(marker, event);
        return;
    }
    // Only a drag that tore the bubble off removes it or tells the application.
    if (!marker.didTearOff())
        return; // dragged, but it snapped back
    if (selectionMetrics) {
        if (auto selection = m_markerController->trackSelectionForMetricsMarker(&marker)) {
            // Tearing off a selection's bubble removes the selection itself, with a puff of smoke
            // where the mouse is.
            removeSelection(selection);
            platform::showPoofEffect(screenPointOfEvent(event));
        }
    } else {
        m_markerController->didTearOffMetrics(marker, event);
    }
    setCursorToPointingHand();
}

// Mouse moved without a button.

bool QZMapTrackController::respondToMoveToPoint(QPointF point, const platform::Event& event)
{
    // Remembered so a following press close to this point snaps to it.
    m_lastMouseMovedPoint = point;
    const bool option = eventHasFlag(event, platform::OptionKeyMask);
    qint64 index = -1;
    const QZMapTrackSelectionRef selection = findSelectionAndIndexNearMousePoint(point, &index);
    if (!selection)
        index = mapCoordinateIndexNearPoint(point);
    const auto coordinate = coordinateAtIndex(index);
    // With Option held, the coordinate before the hovered one also goes to the highlight; at index
    // 0 there is none.
    const auto previous = option && index > 0 ? coordinateAtIndex(index - 1) : nullptr;

    bool taken = true;
    if (selection) {
        setHighlightCoordinate(nullptr);
        // An end found by the hit test always has a coordinate, since testSelection accepts only
        // indexes that have one.
        m_markerController->hideMarkersNearCoordinateTemporarily(*coordinate, true);
        setCursorToPointingHand();
    } else if (auto* dragable = dragableMetricsAtPoint(point)) {
        setHighlightCoordinate(nullptr, previous, option);
        setCursorToPointingHand();
        // Hovering a selection's bubble deactivates other bubbles but does not activate it.
        if (dynamic_cast<QZMapSelectionMultilineMetricMarker*>(dragable)) {
            m_markerController->activateMetrics(nullptr);
        } else {
            m_markerController->activateMetrics(dragable);
            dragable->respondToMoveToPoint(point);
        }
    } else if (auto* fixed = m_markerController->metricsAtPoint(point, false)) {
        setCursorToPointingHand();
        m_markerController->activateMetrics(fixed);
    } else {
        setHighlightCoordinate(coordinate, previous, option);
        if (coordinate) {
            m_markerController->hideMarkersNearCoordinateTemporarily(*coordinate, true);
            setCursorToPointingHand();
        } else {
            m_markerController->showTemporarilyHiddenMarkers();
            m_markerController->activateMetrics(nullptr);
            // Nothing under the pointer: hidden markers come back and the move is left to others.
            taken = false;
        }
    }
    // Only a hovered selection end is drawn highlighted.
    updateSelectionHighlightsForSelection(selection.get(), index);
    // False only when the pointer is over no end, bubble or coordinate.
    return taken;
}

// Mouse dragged.

void QZMapTrackController::respondToDragToPoint(QPointF point, const platform::Event&)
{
    if (m_editing) {
        // Nothing moves after Escape, without a pressed point, or when no coordinate is selected.
        if (m_pressCancelled || !m_draggedReferenceCoordinate || !hasSelectedCoordinates())
            return;
        // Dragging information is built at the first drag event, so a press without movement ends
        // as a selection click, not a move.
        startDragging();
        if (m_draggingInfo && !m_draggingInfo->empty())
            draggedCoordinateToLocation(point);
        return;
    }
    // A pressed draggable bubble follows the pointer, and the cursor shows whether letting go now
    // would tear it off.
    if (auto* dragable = lockedMarker<QZMapDragableMultilineMetricMarker>(m_clickedDragableMetrics)) {
        dragable->respondToDragToPoint(point);
        if (m_controller)
            m_controller->trackControllerSetCursor(dragable->didTearOff() ? platform::Cursor::disappearingItem()
                                                                          : platform::Cursor::pointingHand());
        return;
    }
    // A drag that began on a fixed bubble does nothing.
    if (!m_clickedFixedMetrics.expired())
        return;
    const qint64 index = mapCoordinateIndexNearPoint(point);
    const auto coordinate = coordinateAtIndex(index);
    if (!coordinate) {
        m_markerController->showTemporarilyHiddenMarkers();
        setHighlightCoordinate(nullptr);
        return;
    }
    if (shouldDisplayTrackDetail(QZMapTrackDetailSelections) && m_draggedSelection)
        updateSelection(m_draggedSelection, index);
    m_markerController->hideMarkersNearCoordinateTemporarily(*coordinate, true);
}

// Keys.

bool QZMapTrackController::keyDown(const platform::Event& event)
{
    // Only Escape, and only while editing, is handled here.
    if (!m_editing || event.characters() != QString(QChar(platform::KeyCharacter::Escape)))
        return false;
    // During a drag Escape puts the points back; otherwise it clears the coordinate selection.
    if (m_draggingInfo) {
        endDraggingCoordinate();
        revertDraggedCoordinateLocations();
    } else {
        cancelCoordinateSelection();
    }
    m_pressCancelled = true; // the button may still be down: the rest of the press does nothing
    return true;
}

bool QZMapTrackController::flagsChanged(const platform::Event& event)
{
    const bool option = eventHasFlag(event, platform::OptionKeyMask);
    // While a point is pressed in editing, holding Control switches the rubber band off and
    // releasing it back on.
    if (m_editing && m_draggedReferenceCoordinate) {
        coordinateDraggingRubberbandOptionChangedTo(!eventHasFlag(event, platform::ControlKeyMask));
        return false;
    }
    // Option shows nothing more while the hover marker is hidden.
    if (option && m_markerController->isHoverMarkerHidden())
        return false;
    if (preferences()->supportsPointInfo())
        m_markerController->showHoverMetricMarker(option);
    // Modifier changes are never reported as taken.
    return false;
}
