// Pointer events, highlight, selections and sections of the series display controller.

#include "framework/chart/QZChartHorizontalAxis.h"
#include "framework/chart/QZChartMarkerController.h"
#include "framework/chart/QZChartMeasurementController.h"
#include "framework/chart/QZChartPreferences.h"
#include "framework/chart/QZChartSeries.h"
#include "framework/chart/QZChartSeriesDisplayController.h"
#include "platform/graphics/Transaction.h"
#include "platform/ui/Event.h"

#include <cmath>
#include <optional>

using platform::Layer;

namespace {

// Trims this many units off the top of the horizontal axis rect (y + 6, height − 6) while the
// bottom edge stays put. For example, an axis rect at y 400 with height 30 gives a section band
// from 406 to 430.
constexpr double kSectionRectBottomInset = 6.0;
// Differences of up to half a unit between the wanted and the stored thumb-drag offset are
// ignored, so rounding alone never moves the drag origin.
constexpr double kThumbOvershootTolerance = 0.5;

// A null event counts as no modifier held, so calls without an event never add to or extend a
// selection.
bool modifierDown(const platform::Event* event, unsigned mask)
{
    return event && (event->modifierFlags() & mask) != 0;
}

} // namespace

// Hit testing ----------------------------------------------------------------------------

Layer* QZChartSeriesDisplayController::layerForPoint(QPointF point, QPointF* convertedPoint) const
{
    // A held press sticks to its layer: until release or exit, every point goes to the drag layer,
    // whatever lies under it now.
    Layer* layer = m_dragLayer;
    if (!layer) {
        // Tried in this order, so where frames overlap the vertical axis wins over the horizontal
        // axis, which wins over the content.
        if (m_verticalAxisLayer && isPointInLayerFrame(point, verticalAxisLayerFrame()))
            layer = m_verticalAxisLayer.get();
        else if (m_horizontalAxisLayer && isPointInLayerFrame(point, horizontalAxisLayerFrame()))
            layer = m_horizontalAxisLayer.get();
        else if (m_contentLayer && isPointInLayerFrame(point, contentLayerFrame()))
            layer = m_contentLayer.get();
    }
    // A layer taken out of the tree (no area) takes no events.
    if (layer && !layer->superlayer())
        layer = nullptr;
    // The out-point is written only when a layer is found; otherwise the caller's value stays as
    // it was.
    if (layer && convertedPoint)
        *convertedPoint = convertPointToLayer(point, layer);
    return layer;
}

QPointF QZChartSeriesDisplayController::convertPointToLayer(QPointF point, const Layer* layer) const
{
    if (!layer)
        return point;
    // Without a parent layer, the point is taken as already being in the layer's space.
    QPointF converted = m_parentLayer ? layer->convertPointFrom(point, m_parentLayer.get()) : point;
    // Content points are shifted into value space by the content origin and the scroll offset.
    // With the content rect at (40, 10), x offset −200 and y offset 0, a converted (100, 50)
    // becomes (100 − (40 − 200), 50 − 10) = (260, 40).
    if (layer == m_contentLayer.get())
        converted -= m_contentRect.topLeft() + QPointF(effectiveScrollOffset().x(), m_scrollOffset.y());
    return converted;
}

std::shared_ptr<QZChartPoint> QZChartSeriesDisplayController::findChartDataPointByPoint(QPointF point,
                                                                                        qint64* valueIndex,
                                                                                        QZChartSeries** pointSeries) const
{
    qint64 index = 0;
    QZChartSeries* found = nullptr;
    // The point serves as its own movement reference, with both flags false, for plain hover and
    // click lookups.
    std::shared_ptr<QZChartPoint> hit = m_series->findChartDataPointByPoint(point, point, index, false, false, found);
    // valueIndex is written on a miss too (0 unless the series sets it); pointSeries is written
    // only on a hit.
    if (valueIndex)
        *valueIndex = index;
    if (hit && pointSeries)
        *pointSeries = found;
    return hit;
}

std::shared_ptr<QZChartPoint> QZChartSeriesDisplayController::findChartDataPointByPoint(
    QPointF point, QPointF movementReferencePoint, qint64* valueIndex, QZChartSeries* inSeries, bool findByXValueOnly,
    QZChartSeries** pointSeries) const
{
    qint64 index = 0;
    // inSeries seeds the series written back, and the flag handed down is true only when no series
    // is given. A drag on a dragged selection passes that selection's series here.
    QZChartSeries* found = inSeries;
    std::shared_ptr<QZChartPoint> hit = m_series->findChartDataPointByPoint(point, movementReferencePoint, index,
                                                                            inSeries == nullptr, findByXValueOnly, found);
    if (valueIndex)
        *valueIndex = index;
    if (hit && pointSeries)
        *pointSeries = found;
    return hit;
}

bool QZChartSeriesDisplayController::handlesClickOrTapInChartAtPoint(QPointF point, const platform::Event*) const
{
    // True only when the point hits the horizontal axis layer. During a held press, that means the
    // press began there, since layerForPoint returns the drag layer.
    return m_horizontalAxisLayer && layerForPoint(point, nullptr) == m_horizontalAxisLayer.get();
}

bool QZChartSeriesDisplayController::isPointInSelectionMarker(QPointF point) const
{
    return m_markerController && m_markerController->selectionForMarkersAtPoint(point, nullptr) != nullptr;
}

bool QZChartSeriesDisplayController::isPointInSection(QPointF point) const
{
    if (m_series->sections().empty() || !m_horizontalAxisLayer)
        return false;
    QPointF converted;
    return layerForPoint(point, &converted) == m_horizontalAxisLayer.get() && isPointInSectionRect(converted);
}

bool QZChartSeriesDisplayController::isAddSelectionMaskInEvent(const platform::Event* event)
{
    return modifierDown(event, platform::CommandKeyMask);
}

bool QZChartSeriesDisplayController::isExtendSelectionMaskInEvent(const platform::Event* event)
{
    return modifierDown(event, platform::ShiftKeyMask);
}

// Events --------------------------------------------------------------------------------

std::shared_ptr<QZChartPoint> QZChartSeriesDisplayController::respondToMoveAtPoint(QPointF point)
{
    // Selection markers take precedence. Hovering one highlights that selection at the handle
    // under the pointer, clears every other highlight and returns null.
    std::shared_ptr<QZChartPoint> handlePoint;
    if (m_markerController) {
        if (auto selection = m_markerController->selectionForMarkersAtPoint(point, &handlePoint)) {
            selection->setHighlights(handlePoint.get());
            clearHighlightSettingNewHighlight(false, true, true, true, selection.get(), true, true);
            return nullptr;
        }
    }
    QPointF converted;
    Layer* layer = layerForPoint(point, &converted);
    // Over the content, the nearest data point is looked up in value coordinates and becomes the
    // highlight. The found point is returned, or null on a miss.
    if (layer && layer == m_contentLayer.get()) {
        qint64 valueIndex = 0;
        std::shared_ptr<QZChartPoint> found = findChartDataPointByPoint(converted, &valueIndex, nullptr);
        updateHighlightMarkerForPoint(found, valueIndex, point);
        setHorizonalAxisCenterPoint(point);
        // Keeps the highlight point just set (clearHighlightPoint is false) and clears selection,
        // scroller and section highlights.
        clearHighlightSettingNewHighlight(false, true, false, true, nullptr, true, true);
        return found;
    }
    if (layer && layer == m_horizontalAxisLayer.get()) {
        // Hovering the thumb shows state 1 and hides any section highlight. Elsewhere on the axis,
        // the section under the pointer, if any, is highlighted.
        if (m_horizontalAxis->scrollerThumbRect().contains(converted)) {
            setScrollerState(1);
            setHighlightSectionIndex(kNotFound);
        } else {
            setScrollerState(0);
            setHighlightSectionIndex(isPointInSectionRect(converted) ? sectionIndexForPointInHorizontalAxis(converted)
                                                                     : kNotFound);
        }
        setHorizonalAxisCenterPoint(point);
        // The scroller and section flags are false here, so the states just set survive while the
        // point and selection highlights are cleared.
        clearHighlightSettingNewHighlight(false, true, true, true, nullptr, false, false);
        return nullptr;
    }
    // Outside every layer, the axis center point is reset to a null point and all highlights are
    // cleared.
    setHorizonalAxisCenterPoint(QPointF());
    clearHighlightSettingNewHighlight(false, true, true, true, nullptr, true, true);
    return nullptr;
}

bool QZChartSeriesDisplayController::respondToClickOrTapAtPoint(QPointF point, const platform::Event* event)
{
    // Each press starts with no dragged selection; the branches below set it again where needed.
    m_draggedSelection.reset();
    m_draggingSelectionHandle = false;
    QPointF converted;
    Layer* layer = layerForPoint(point, &converted);
    std::shared_ptr<QZChartPoint> handlePoint;
    // Markers are tested in parent coordinates before the layer is considered, so a handle that
    // hangs over an axis still starts a content drag.
    std::shared_ptr<QZChartSeriesSelection> handle =
        m_markerController ? m_markerController->selectionForMarkersAtPoint(point, &handlePoint) : nullptr;

    // A marker or content press needs the content layer to exist. The drag then runs in the
    // content layer, with the origin stored in value coordinates.
    if ((handle || (layer && layer == m_contentLayer.get())) && m_contentLayer) {
        m_dragLayer = m_contentLayer.get();
        m_dragOrigin = convertPointToLayer(point, m_contentLayer.get());
        if (handle) {
            m_draggedSelection = handle;
            m_draggingSelectionHandle = true;
            handle->startDragAtPoint(handlePoint.get());
            // The bounce of 1 on press pairs with the bounce of −1 on release.
            m_markerController->bounceSelection(handle.get(), 1);
            return true;
        }
        std::shared_ptr<QZChartSeriesSelection> last = lastSelection();
        // Shift extends the newest selection to the point under the press, but only for series
        // whose points are not individual datasets. If no point is hit, it falls through and
        // starts a new selection.
        if (last && isExtendSelectionMaskInEvent(event) && last->series() &&
            !last->series()->pointsRepresentIndividualDatasets()) {
            m_draggedSelection = last;
            std::shared_ptr<QZChartPoint> end =
                findChartDataPointByPoint(m_dragOrigin, m_dragOrigin, nullptr, last->series().get(), false, nullptr);
            if (end) {
                moveSelectionEndToPoint(end);
                return true;
            }
        }
        // Passes the origin in value coordinates, which the click handler searches in directly.
        respondToClickOrTapInChartAtPoint(m_dragOrigin, event);
        return true;
    }
    if (layer && layer == m_horizontalAxisLayer.get()) {
        m_dragLayer = layer;
        m_dragOrigin = converted;
        respondToClickOrTapInHorizontalAxisAtPoint(converted, event);
        // Remembers the section under the press; release selects it only if this value is still
        // set and matches.
        m_clickedSectionIndex = sectionIndexForPointInHorizontalAxis(converted);
        return true;
    }
    if (layer && layer == m_verticalAxisLayer.get()) {
        m_dragLayer = layer;
        m_dragOrigin = converted;
        respondToClickOrTapInVerticalAxisAtPoint(converted);
        return true;
    }
    return layer != nullptr;
}

bool QZChartSeriesDisplayController::respondToDoubleClickOrTapAtPoint(QPointF point, const platform::Event*)
{
    // Only the horizontal axis reacts to double clicks, recentering on the point in parent
    // coordinates.
    if (!m_horizontalAxisLayer || layerForPoint(point, nullptr) != m_horizontalAxisLayer.get())
        return false;
    setHorizonalAxisCenterPoint(point);
    return true;
}

void QZChartSeriesDisplayController::respondToClickOrTapInChartAtPoint(QPointF point, const platform::Event* event)
{
    // Nothing happens when preferences forbid selection, not even clearing highlights.
    if (!preferences()->allowsSelection())
        return;
    qint64 valueIndex = 0;
    QZChartSeries* pointSeries = nullptr;
    std::shared_ptr<QZChartPoint> found = findChartDataPointByPoint(point, &valueIndex, &pointSeries);
    // A miss, or the clear-bubble preference, clears highlights with animation before the new
    // selection starts.
    if (!found || preferences()->clearBubbleOnClick())
        clearHighlightsAnimated(true);
    std::shared_ptr<QZChartSeries> selected = m_series;
    // The sub-series that owns the hit becomes the selection's series; otherwise the selection
    // goes to the main series.
    for (const std::shared_ptr<QZChartSeries>& sub : m_series->subSeries())
        if (sub.get() == pointSeries)
            selected = sub;
    // On a miss, startSelectionWithIdentifier clears all selections (unless Command is held) and
    // adds none, so clicking empty space deselects.
    startSelectionInSeries(selected, found, isAddSelectionMaskInEvent(event), true, true);
    // A hit means later drags move the selection end by x only.
    m_draggingSelectionHandle = found != nullptr;
}

void QZChartSeriesDisplayController::respondToClickOrTapInHorizontalAxisAtPoint(QPointF point, const platform::Event*)
{
    if (m_horizontalAxis->scrollerThumbRect().contains(point))
        setScrollerState(2);
}

void QZChartSeriesDisplayController::respondToMouseDragToPoint(QPointF point, double timestamp,
                                                               const platform::Event* event)
{
    if (!m_dragLayer)
        return;
    // Converted through the drag layer, so pointer positions outside that layer still map onto it.
    const QPointF converted = convertPointToLayer(point, m_dragLayer);
    if (m_dragLayer == m_contentLayer.get()) {
        if (m_draggedSelection) {
            QZChartSeries* pointSeries = nullptr;
            std::shared_ptr<QZChartPoint> found =
                findChartDataPointByPoint(converted, m_dragOrigin, nullptr, m_draggedSelection->series().get(),
                                          m_draggingSelectionHandle, &pointSeries);
            if (found && pointSeries && !pointSeries->pointsRepresentIndividualDatasets())
                moveSelectionEndToPoint(found);
            return;
        }
        // Display types 1 and 2 start a selection on drag when none is being dragged.
        // startSelectionWithIdentifier sets m_draggedSelection, so the following events take the
        // branch above and extend it.
        const int type = m_series->displayType();
        if ((type == 1 || type == 2) && preferences()->allowsSelection()) {
            QZChartSeries* pointSeries = nullptr;
            std::shared_ptr<QZChartPoint> found =
                findChartDataPointByPoint(converted, m_dragOrigin, nullptr, nullptr, false, &pointSeries);
            if (found && pointSeries && !pointSeries->pointsRepresentIndividualDatasets()) {
                std::shared_ptr<QZChartSeries> selected = m_series;
                for (const std::shared_ptr<QZChartSeries>& sub : m_series->subSeries())
                    if (sub.get() == pointSeries)
                        selected = sub;
                startSelectionInSeries(selected, found, isAddSelectionMaskInEvent(event), true, true);
                m_draggingSelectionHandle = true;
            }
        }
        return;
    }
    if (m_dragLayer != m_horizontalAxisLayer.get())
        return;
    // Any horizontal-axis drag cancels the pending section click.
    m_clickedSectionIndex = kNotFound;
    // The origin moves with the pointer, so delta is the movement since the previous event.
    const double delta = converted.x() - m_dragOrigin.x();
    m_dragOrigin.setX(converted.x());
    if (m_scrollerState == 2) {
        const double zoom = effectiveHorizontalZoom();
        m_dragDeltaPixelsPerSecond = 0.0;
        m_dragTimestamp = timestamp;
        // The offset moves opposite to the pointer, scaled by zoom: at zoom 3, a pointer step of
        // +10 asks for an offset 30 lower.
        const double target = m_scrollOffset.x() - delta * zoom;
        setNewScrollOffset(QPointF(target, m_scrollOffset.y()));
        // Held at a limit: the pointer has to come back over the overshoot first.
        const double overshoot = m_scrollOffset.x() - target;
        // Worked case: zoom 3, stored x 0, and a pointer step of −10 from o asks for 30. If the
        // stored x stays at 0, the overshoot is −30 and the origin goes from o − 10 back to o, the
        // pointer x where the limit was hit. Zoom 0 skips this step to avoid dividing by it.
        if (std::abs(overshoot) > kThumbOvershootTolerance && zoom != 0.0)
            m_dragOrigin.setX(m_dragOrigin.x() - overshoot / zoom);
        return;
    }
    // Other axis drags go through setNewScrollOffsetByDelta together with their timestamp.
    setNewScrollOffsetByDelta(delta, timestamp);
}

void QZChartSeriesDisplayController::respondToClickOrTapEndAtPoint(QPointF point, double timestamp)
{
    // Ends the drag before the drag layer and timestamp are cleared below.
    dragEndedAtTimestamp(timestamp);
    QPointF converted;
    Layer* layer = layerForPoint(point, &converted);
    // Release decides the final states: scroller state 1 over the thumb, else 0. A section is
    // selected only when release lands in the same section as the press and no drag came in
    // between.
    int state = 0;
    qint64 section = kNotFound;
    if (layer && layer == m_horizontalAxisLayer.get()) {
        if (m_horizontalAxis->scrollerThumbRect().contains(converted)) {
            state = 1;
        } else if (isPointInSectionRect(converted) && !m_series->sections().empty() &&
                   m_clickedSectionIndex != kNotFound &&
                   sectionIndexForPointInHorizontalAxis(converted) == m_clickedSectionIndex) {
            selectSectionWithIndex(m_clickedSectionIndex);
            section = m_clickedSectionIndex;
        }
    }
    setScrollerState(state);
    m_dragLayer = nullptr;
    m_dragTimestamp = 0.0;
    if (m_draggedSelection) {
        // The dragged selection keeps its highlight only while the pointer is still on its own
        // markers.
        std::shared_ptr<QZChartSeriesSelection> underPoint =
            m_markerController ? m_markerController->selectionForMarkersAtPoint(point, nullptr) : nullptr;
        if (underPoint != m_draggedSelection)
            m_draggedSelection->setHighlights(nullptr);
        if (m_markerController)
            m_markerController->bounceSelection(m_draggedSelection.get(), -1);
    }
    m_draggedSelection.reset();
    // A selected section stays highlighted; every other release clears the section highlight.
    setHighlightSectionIndex(section);
    m_clickedSectionIndex = kNotFound;
}

void QZChartSeriesDisplayController::respondToMouseExit()
{
    // Leaving drops every highlight and any press in progress, without selecting a section.
    clearHighlights();
    setScrollerState(0);
    m_dragLayer = nullptr;
    m_dragTimestamp = 0.0;
    m_draggedSelection.reset();
}

// Highlight ------------------------------------------------------------------------------

void QZChartSeriesDisplayController::clearHighlightSettingNewHighlight(bool newHighlight, bool animated,
                                                                       bool clearHighlightPoint, bool clearSelection,
                                                                       const QZChartSeriesSelection* exceptSelection,
                                                                       bool clearScrollerHighlights,
                                                                       bool clearSectionHighlights)
{
    // With neither the point nor the selections to clear, the call does nothing, and the scroller
    // and section flags are ignored as well.
    if (!clearHighlightPoint && !clearSelection)
        return;
    // For a non-animated clear, the transaction is held until return, so all changes below fall
    // inside it, in the same way updateHighlightPoint wraps its redraw.
    std::optional<platform::ScopedTransaction> still;
    if (!animated)
        still.emplace(true);
    if (clearHighlightPoint) {
        if (m_highlightPoint) {
            m_highlightPoint->highlighted = false;
            if (m_markerController)
                m_markerController->annotationMarkerForPoint(m_highlightPoint.get(), false);
        }
        m_highlightPoint.reset();
        m_highlightPointIndex = 0;
        // When a new highlight is about to be set, the layer and marker stay up, so they are not
        // hidden between the old point and the new one.
        if (!newHighlight) {
            if (m_highlightLayer)
                m_highlightLayer->setHidden(true);
            if (m_markerController)
                m_markerController->clearHighlightPointMarker();
        }
    }
    // exceptSelection keeps its highlight; every other selection loses it.
    if (clearSelection)
        for (const std::shared_ptr<QZChartSeriesSelection>& selection : *m_selections)
            if (selection.get() != exceptSelection)
                selection->setHighlights(nullptr);
    if (clearScrollerHighlights)
        setScrollerState(0);
    if (clearSectionHighlights)
        setHighlightSectionIndex(kNotFound);
}

void QZChartSeriesDisplayController::clearHighlightSettingNewHighlight(bool newHighlight, bool animated,
                                                                       bool clearHighlightPoint, bool clearSelection)
{
    clearHighlightSettingNewHighlight(newHighlight, animated, clearHighlightPoint, clearSelection, nullptr, true, true);
}

void QZChartSeriesDisplayController::clearHighlightsAnimated(bool animated)
{
    clearHighlightSettingNewHighlight(false, animated, true, true);
}

void QZChartSeriesDisplayController::clearHighlights()
{
    clearHighlightSettingNewHighlight(false, true, true, true);
}

void QZChartSeriesDisplayController::updateHighlightMarkerForPoint(const std::shared_ptr<QZChartPoint>& point,
                                                                   qint64 valueIndex, QPointF)
{
    // Skips when nothing changed: the same point at the same index, or null both before and now.
    // The mouse point is unused.
    if (point == m_highlightPoint && (!point || valueIndex == m_highlightPointIndex))
        return;
    // Passing whether a new point follows keeps the highlight layer shown across the swap.
    clearHighlightSettingNewHighlight(point != nullptr, true, true, true);
    if (!point)
        return;
    updateHighlightPoint(point, valueIndex);
    updateHighlightMarker();
}

void QZChartSeriesDisplayController::updateHighlightPoint(const std::shared_ptr<QZChartPoint>& point, qint64 valueIndex)
{
    // point must not be null, because it is dereferenced below.
    m_highlightPoint = point;
    m_highlightPointIndex = valueIndex;
    // The point carries its own highlight flag and index, and clearHighlightSettingNewHighlight
    // resets the flag.
    point->highlighted = true;
    point->highlightedValueIndex = valueIndex;
    platform::ScopedTransaction still(true);
    if (m_highlightLayer) {
        m_highlightLayer->setNeedsDisplay();
        m_highlightLayer->setHidden(false);
    }
}

void QZChartSeriesDisplayController::updateHighlightMarker()
{
    // Needs both a marker controller and a highlight point. The top bar height is handed on to the
    // marker controller.
    if (!m_markerController || !m_highlightPoint)
        return;
    m_markerController->updateHighlightMarkerForPoint(m_highlightPoint, m_highlightPointIndex, m_topBarHeight);
    m_markerController->annotationMarkerForPoint(m_highlightPoint.get(), true);
}

void QZChartSeriesDisplayController::setScrollerState(int state)
{
    // Redraws the axis only on an actual change, and the section index setter below does the same.
    if (state == m_scrollerState)
        return;
    m_scrollerState = state;
    if (m_horizontalAxisLayer)
        m_horizontalAxisLayer->setNeedsDisplay();
}

void QZChartSeriesDisplayController::setHighlightSectionIndex(qint64 index)
{
    if (index == m_highlightSectionIndex)
        return;
    m_highlightSectionIndex = index;
    if (m_horizontalAxisLayer)
        m_horizontalAxisLayer->setNeedsDisplay();
}

// Selections -----------------------------------------------------------------------------

void QZChartSeriesDisplayController::startSelectionWithIdentifier(const QVariant& identifier,
                                                                  const std::shared_ptr<QZChartSeries>& selectedSeries,
                                                                  const std::shared_ptr<QZChartPoint>& fromPoint,
                                                                  const std::shared_ptr<QZChartPoint>& toPoint,
                                                                  bool addingNewSelection, bool highlightingEndPoint,
                                                                  bool showMetrics)
{
    // Replacing removes every selection first, telling the delegate before they go.
    if (!addingNewSelection)
        removeAllSelections();
    // Cleared even when adding, so a start that stops early leaves no selection being dragged.
    m_draggedSelection.reset();
    // A null start point or series stops here, after any clearing above.
    if (!fromPoint || !selectedSeries)
        return;
    auto selection = QZChartSeriesSelection::selectionWithSeries(selectedSeries, fromPoint);
    if (identifier.isValid())
        selection->setIdentifier(identifier);
    // Without an end point, the selection covers the start point alone.
    selection->setEndPoint(toPoint ? toPoint : fromPoint);
    m_selections->push_back(selection);
    if (m_selectionLayer)
        m_selectionLayer->setNeedsDisplay();
    // Markers are added only for series whose points are not individual datasets and whose display
    // type is not 3.
    if (m_markerController && !selectedSeries->pointsRepresentIndividualDatasets() && selectedSeries->displayType() != 3)
        m_markerController->addSelection(selection, highlightingEndPoint, showMetrics);
    if (QZChartSeriesDelegate* delegate = m_series->delegate())
        delegate->chartSeriesDidAddSelection(*selectedSeries, selection, *m_selections);
    if (m_measurementController)
        m_measurementController->setSelectionStartPoint(selection->startPoint(), selection->endPoint());
    // The new selection becomes the dragged one, so further drags extend it.
    m_draggedSelection = selection;
}

void QZChartSeriesDisplayController::startSelectionInSeries(const std::shared_ptr<QZChartSeries>& series,
                                                            const std::shared_ptr<QZChartPoint>& point,
                                                            bool addingNewSelection, bool highlightingEndPoint,
                                                            bool showMetrics)
{
    startSelectionWithIdentifier(QVariant(), series, point, point, addingNewSelection, highlightingEndPoint,
                                 showMetrics);
}

void QZChartSeriesDisplayController::updateSelection(const std::shared_ptr<QZChartSeriesSelection>& selection,
                                                     const std::shared_ptr<QZChartPoint>& fromPoint,
                                                     const std::shared_ptr<QZChartPoint>& toPoint)
{
    if (!selection)
        return;
    bool changed = false;
    {
        platform::ScopedTransaction still(true);
        // With single-point selection, both ends become toPoint.
        const std::shared_ptr<QZChartPoint>& start = preferences()->singlePointSelection() ? toPoint : fromPoint;
        // The delegate and measurement controller are told only when setStartPoint reports a
        // change, and only after the transaction has closed.
        changed = selection->setStartPoint(start, toPoint);
        if (changed && m_selectionLayer)
            m_selectionLayer->setNeedsDisplay();
    }
    if (changed)
        didUpdateSelection(selection);
}

void QZChartSeriesDisplayController::updateSelection(const std::shared_ptr<QZChartSeriesSelection>& selection,
                                                     const std::shared_ptr<QZChartPoint>& toPoint)
{
    if (!selection)
        return;
    // Single-point selection moves both ends instead of dragging one.
    if (preferences()->singlePointSelection()) {
        updateSelection(selection, toPoint, toPoint);
        return;
    }
    bool changed = false;
    {
        platform::ScopedTransaction still(true);
        changed = selection->draggedToPoint(toPoint);
        if (changed && m_selectionLayer)
            m_selectionLayer->setNeedsDisplay();
    }
    if (changed)
        didUpdateSelection(selection);
}

void QZChartSeriesDisplayController::moveSelectionEndToPoint(const std::shared_ptr<QZChartPoint>& point)
{
    if (m_draggedSelection)
        updateSelection(m_draggedSelection, point);
}

void QZChartSeriesDisplayController::didUpdateSelection(const std::shared_ptr<QZChartSeriesSelection>& selection)
{
    if (m_measurementController)
        m_measurementController->setSelectionStartPoint(selection->startPoint(), selection->endPoint());
    if (QZChartSeriesDelegate* delegate = m_series->delegate())
        delegate->chartSeriesDidUpdateSelection(selection->series() ? *selection->series() : *m_series, selection,
                                                *m_selections);
}

void QZChartSeriesDisplayController::removeSelection(const std::shared_ptr<QZChartSeriesSelection>& selection)
{
    if (!selection)
        return;
    // The marker controller lets go first; no delegate is called on this path.
    if (m_markerController)
        m_markerController->removeSelection(selection.get());
    // std::erase drops every entry equal to this pointer, not just the first.
    std::erase(*m_selections, selection);
    if (m_draggedSelection == selection)
        m_draggedSelection.reset();
    if (m_selectionLayer)
        m_selectionLayer->setNeedsDisplay();
}

void QZChartSeriesDisplayController::removeAllSelections()
{
    if (QZChartSeriesDelegate* delegate = m_series->delegate())
        delegate->chartSeriesWillRemoveAllSelections(QZChartSeriesSelections(*m_selections));
    if (m_markerController)
        m_markerController->removeAllSelections();
    m_selections->clear();
    m_draggedSelection.reset();
    if (m_selectionLayer)
        m_selectionLayer->setNeedsDisplay();
}

std::shared_ptr<QZChartSeriesSelection> QZChartSeriesDisplayController::lastSelection() const
{
    // Returns the newest selection, since additions push to the back, or null when the list is
    // empty.
    return m_selections->empty() ? nullptr : m_selections->back();
}

std::shared_ptr<QZChartSeriesSelection> QZChartSeriesDisplayController::selectionWithIdentifier(const QVariant& identifier) const
{
    // Linear search: the first selection with an equal identifier wins.
    for (const std::shared_ptr<QZChartSeriesSelection>& selection : *m_selections)
        if (selection->identifier() == identifier)
            return selection;
    return nullptr;
}

bool QZChartSeriesDisplayController::ownsPoint(const std::shared_ptr<QZChartPoint>& point,
                                               const std::shared_ptr<QZChartSeries>& series) const
{
    if (!point || !series || !containsSeries(series.get()))
        return false;
    const qint64 index = point->pointIndex();
    // The index must be in range and the series must hold this very object there; a point with
    // index 5 in a series of 3 is rejected.
    return index >= 0 && index < series->count() && series->pointAtIndex(index) == point;
}

void QZChartSeriesDisplayController::updateSelectionWithId(const QVariant& identifier,
                                                           const std::shared_ptr<QZChartSeries>& series,
                                                           const std::shared_ptr<QZChartPoint>& fromPoint,
                                                           const std::shared_ptr<QZChartPoint>& toPoint)
{
    // A hidden controller ignores every request.
    if (!m_isVisible || !ownsPoint(fromPoint, series) || !ownsPoint(toPoint, series))
        return;
    // An existing identifier moves its ends. A new one adds a selection alongside the others,
    // without end highlight or metrics.
    if (std::shared_ptr<QZChartSeriesSelection> selection = selectionWithIdentifier(identifier))
        updateSelection(selection, fromPoint, toPoint);
    else
        startSelectionWithIdentifier(identifier, series, fromPoint, toPoint, true, false, false);
}

void QZChartSeriesDisplayController::removeSelectionsWithIds(const QVariantList& identifiers)
{
    // Identifiers with no matching selection are skipped.
    for (const QVariant& identifier : identifiers)
        if (std::shared_ptr<QZChartSeriesSelection> selection = selectionWithIdentifier(identifier))
            removeSelection(selection);
}

// Sections -------------------------------------------------------------------------------

bool QZChartSeriesDisplayController::isPointInSectionRect(QPointF point) const
{
    const QRectF rect(m_horizontalAxisPositionRect.x(), m_horizontalAxisPositionRect.y() + kSectionRectBottomInset,
                      m_horizontalAxisPositionRect.width(), m_horizontalAxisPositionRect.height() - kSectionRectBottomInset);
    return rect.contains(point);
}

double QZChartSeriesDisplayController::xUnitsForPointInHorizontalAxis(QPointF point) const
{
    // Maps an axis x onto the series' units across the zoomed width. With axis x 50, width 400,
    // zoom 2, scroll −200 and 100 total units, a point at x 250 gives 100 × (250 − 50 + 200) / 800
    // = 50.
    const double width = m_horizontalAxisPositionRect.width() * effectiveHorizontalZoom();
    // A zero or negative width returns 0 instead of dividing.
    if (width <= 0.0)
        return 0.0;
    return m_series->totalUnits() * (point.x() - m_horizontalAxisPositionRect.x() - effectiveScrollOffset().x()) / width;
}

qint64 QZChartSeriesDisplayController::sectionIndexForPointInHorizontalAxis(QPointF point) const
{
    const QZChartSections& sections = m_series->sections();
    if (sections.empty())
        return kNotFound;
    const double units = xUnitsForPointInHorizontalAxis(point);
    double sum = 0.0;
    // Bounds are inclusive at both ends, so a point on a boundary goes to the earlier section:
    // with sections [10, 20, 30], 10 gives 0 and 25 gives 1.
    for (size_t index = 0; index < sections.size(); ++index) {
        if (units >= sum && units <= sum + sections[index]->units)
            return qint64(index);
        sum += sections[index]->units;
    }
    // Past the end, up to one more last-section width still counts as the last section: with [10,
    // 20, 30], 75 gives 2, while 95 or any negative value gives kNotFound.
    if (units > sum && units <= sum + sections.back()->units)
        return qint64(sections.size() - 1);
    return kNotFound;
}

bool QZChartSeriesDisplayController::findChartDataPointRangeFromStartUnits(double startUnits, double endUnits,
                                                                           std::shared_ptr<QZChartPoint>* startPoint,
                                                                           std::shared_ptr<QZChartPoint>* endPoint) const
{
    const QZChartPoints& points = m_series->pointsData();
    if (points.empty())
        return false;
    // Bar series (type 0) anchor each point at its start; other types anchor it at its end.
    const bool bars = m_series->displayType() == 0;
    std::shared_ptr<QZChartPoint> first, last;
    double firstSum = 0.0;
    double sum = 0.0;
    // Worked case, bars of 10 units and a range of 15 to 35. Point 1 starts 5 before 15, which is
    // not under the half width of 5, so point 2 (20 to 30) is the start. Its end at 30 is before
    // 35, and point 3 ends 5 past 35 and is refused, so the range is point 2 alone.
    for (const std::shared_ptr<QZChartPoint>& point : points) {
        const double units = QZChartSeries::effectiveUnits(*point);
        const double start = bars ? sum : sum + units;
        const double half = units / 2.0;
        // A single point spanning the whole range is returned as both ends.
        if (startUnits >= sum && sum + units >= endUnits) {
            *startPoint = point;
            *endPoint = point;
            return true;
        }
        // The range starts at the first point whose anchor is at or past startUnits, or less than
        // half its width before it.
        if (!first && (start - startUnits >= 0.0 || std::abs(start - startUnits) < half)) {
            first = point;
            firstSum = sum;
        }
        // Each later point whose end is at or before endUnits, or less than half its width past
        // it, becomes the end.
        if (first && (endUnits - (sum + units) >= 0.0 || std::abs(endUnits - (sum + units)) < half))
            last = point;
        sum += units;
        // Stops once the running sum passes endUnits.
        if (sum > endUnits)
            break;
    }
    if (!first)
        return false;
    // With no end found, the start point must reach endUnits on its own to serve as both ends.
    if (!last) {
        if (firstSum + QZChartSeries::effectiveUnits(*first) < endUnits)
            return false;
        last = first;
    }
    *startPoint = first;
    *endPoint = last;
    return true;
}

void QZChartSeriesDisplayController::selectSectionWithIndex(qint64 index)
{
    const QZChartSections& sections = m_series->sections();
    if (index < 0 || index >= qint64(sections.size()))
        return;
    // The section starts at the sum of the sections before it: with [10, 20, 30], index 2 spans 30
    // to 60.
    double start = 0.0;
    for (qint64 i = 0; i < index; ++i)
        start += sections[size_t(i)]->units;
    std::shared_ptr<QZChartPoint> first, last;
    // Replaces all selections with one across the section, showing metrics. If no points fit, the
    // existing selections are left untouched.
    if (findChartDataPointRangeFromStartUnits(start, start + sections[size_t(index)]->units, &first, &last))
        startSelectionWithIdentifier(QVariant(), m_series, first, last, false, false, true);
}
