/*
 * Keeps the markers placed along one track on the map. The kinds are direction arrows, metric
 * bubbles, stars, highlights and annotations in m_markers (metric ones also in m_metricMarkers),
 * one hover marker with its own metric bubble, a placeholder location marker, a selection marker
 * controller per track selection, and point markers for coordinates selected for editing. The
 * owning track controller calls didUpdateCoordinateMapping whenever the map's coordinate mapping
 * changes, and that drives all placement. Metric bubbles take this object as their delegate: they
 * ask it for metrics and report clicks, which it forwards with the owner to the marker delegate.
 * Delegates are cleared on removal and in the destructor.
 */
#include "framework/map/QZMapTrackMarkerController.h"

#include "framework/map/QZMapCoordinateSelectionPointMarker.h"
#include "framework/map/QZMapDirectionMarker.h"
#include "framework/map/QZMapFixedLocationMarker.h"
#include "framework/map/QZMapHoverMarker.h"
#include "framework/map/QZMapPagingMultilineMetricMarker.h"
#include "framework/map/QZMapPointHighlightMarker.h"
#include "framework/map/QZMapPointHoverMultilineMetricMarker.h"
#include "framework/map/QZMapPreferences.h"
#include "framework/map/QZMapSelectionMarkerController.h"
#include "framework/map/QZMapStarMarker.h"
#include "framework/map/QZMapTrackAnnotationMarker.h"
#include "framework/map/QZMapTrackController.h"
#include "framework/map/QZMapTrackControllerDelegates.h"
#include "platform/graphics/TextDrawing.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

using platform::Color;

namespace {

// Metric markers are stacked at this z-position plus the caller's zOffset, so a zOffset of 3 gives
// 158.
constexpr double kMetricMarkerBaseZPosition = 155.0;

// The coordinate a marker stands on, for the kinds that stand on one.
const QZMapCoordinate* trackMarkerCoordinate(const QZMarker& marker)
{
    // The casts are tried in order and the first match wins; any other marker kind yields nullptr,
    // which hideMarkersNearCoordinateTemporarily counts as not near.
    if (const auto* m = dynamic_cast<const QZMapCoordinateMarker*>(&marker))
        return m->coordinate().get();
    if (const auto* m = dynamic_cast<const QZMapMultilineMetricMarker*>(&marker))
        return m->coordinate().get();
    if (const auto* m = dynamic_cast<const QZMapStarMarker*>(&marker))
        return m->coordinate().get();
    if (const auto* m = dynamic_cast<const QZMapPointHighlightMarker*>(&marker))
        return m->coordinate().get();
    if (const auto* m = dynamic_cast<const QZMapTrackAnnotationMarker*>(&marker))
        return m->coordinate().get();
    return nullptr;
}

// Straight-line distance in map points, e.g. (0,0) to (3,4) gives 5.
double markerPointDistance(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

} // namespace

QZMapTrackMarkerController::QZMapTrackMarkerController(QZMapTrackController* owner, QZMapTrackRef track,
                                                       std::shared_ptr<QZMapPreferences> preferences,
                                                       platform::Layer* parentLayer,
                                                       QZMapTrackControllerMarkerDelegate* delegate)
    : QZMapObject(preferences), m_owner(owner), m_track(std::move(track)), m_parentLayer(parentLayer),
      m_hoverMarker(std::make_shared<QZMapHoverMarker>(preferences, parentLayer)),
      m_hoverMetricMarker(
          std::make_shared<QZMapPointHoverMultilineMetricMarker>(nullptr, nullptr, nullptr, preferences, parentLayer)),
      m_trackLocationMarker(std::make_shared<QZMapFixedLocationMarker>(preferences, parentLayer)),
      m_markerDelegate(delegate)
{
    // The hover bubble is tinted black at half alpha and stays hidden until updateHoverCoordinate
    // gives it a coordinate. Its delegate is this controller, so it can ask for its metrics.
    m_hoverMetricMarker->setTintColor(Color::calibratedWhite(0.0, 0.5));
    m_hoverMetricMarker->hide();
    m_hoverMetricMarker->setDelegate(this);
}

QZMapTrackMarkerController::~QZMapTrackMarkerController()
{
    // Markers outlive this controller only while an animation holds them: they must not call back.
    for (const auto& marker : m_metricMarkers)
        marker->setDelegate(nullptr);
    m_hoverMetricMarker->setDelegate(nullptr);
    // Selection metric markers were given this controller as delegate in addSelection, so they are
    // unhooked too.
    for (const auto& [selection, controller] : m_selections)
        controller->metricMarker()->setDelegate(nullptr);
}

// Tears down every list first (markers, selections, selection points), then takes the three
// always-present markers off their layer while keeping the objects themselves.
void QZMapTrackMarkerController::prepareRemovalFromMap()
{
    removeAllMarkers();
    removeAllSelections();
    removeSelectionPointMarkers();
    m_trackLocationMarker->removeLayer();
    m_hoverMarker->removeLayer();
    m_hoverMetricMarker->removeLayer();
}

void QZMapTrackMarkerController::removeAllMarkers()
{
    // Group and master links are cleared before the layer goes, so no removed marker still refers
    // to another.
    for (const auto& marker : m_markers) {
        marker->setGroup({});
        marker->setGroupMaster(nullptr);
        marker->removeLayer();
    }
    m_markers.clear();
    // m_metricMarkers only holds markers that are also in m_markers (see appendMetricMarker), so
    // it is emptied with them.
    m_metricMarkers.clear();
}

// Placement.

void QZMapTrackMarkerController::didUpdateCoordinateMapping(bool zoomChanged, bool firstUpdate, bool hideMarkers,
                                                            bool showPlaceholder, bool animated)
{
    // While hidden, no placement is done at all; the placeholder below is still handled either
    // way.
    if (hideMarkers) {
        hideAllMarkers();
    } else {
        updateMarkerPlacementAfterZoomChanged(zoomChanged, firstUpdate, animated);
        updateHoverMarkerLocation();
        updateSelectionMarkerLocation();
        updateSelectionPointMarkerLocations();
        // Arrows are rebuilt only after a zoom or the first placement, never while panning or zooming.
        if ((zoomChanged || firstUpdate) && preferences()->performanceMode() == 0)
            updateAutomaticMarkers();
    }
    if (showPlaceholder) {
        // Without extents the placeholder keeps its previous map point; its text is empty when
        // there is no marker delegate.
        const auto& extents = m_owner->trackExtents();
        if (extents)
            m_trackLocationMarker->setMapPoint(extents->centerMapPoint());
        m_trackLocationMarker->setMarkerText(
            m_markerDelegate ? m_markerDelegate->trackControllerNeedsPlaceholderText(*m_owner) : QString());
        m_trackLocationMarker->setNeedsUpdate();
        m_trackLocationMarker->moveIntoPlaceWithAnimation(false);
    } else {
        m_trackLocationMarker->hide();
    }
}

void QZMapTrackMarkerController::updateMarkerPlacementAfterZoomChanged(bool zoomChanged, bool firstUpdate,
                                                                       bool withAnimation)
{
    // Grouping is recomputed only on a zoom or the first update; panning keeps existing groups.
    // Markers are moved without committing, then group masters are committed before the ungrouped
    // ones.
    resetMarkerPlacement(zoomChanged || firstUpdate);
    commitGroupedMarkerLocationsWithAnimation(withAnimation);
    commitUngroupedMarkerLocationsWithAnimation(withAnimation);
}

void QZMapTrackMarkerController::resetMarkerPlacement(bool resetGrouping)
{
    for (const auto& marker : m_markers) {
        if (resetGrouping)
            marker->resetGrouping();
        marker->moveIntoPlaceNotCommittingLocation();
    }
}

void QZMapTrackMarkerController::commitGroupedMarkerLocationsWithAnimation(bool animation)
{
    for (const auto& marker : m_markers) {
        // A marker with members but no master of its own is a group master; members themselves
        // have a master and are skipped here.
        if (marker->group().empty() || marker->groupMaster())
            continue;
        // Members are hidden and the master is moved again, so only the master shows for the
        // group.
        for (const auto& member : marker->group())
            member->hide();
        marker->moveIntoPlaceNotCommittingLocation();
        marker->commitLocationWithAnimation(animation);
    }
}

void QZMapTrackMarkerController::commitUngroupedMarkerLocationsWithAnimation(bool animation)
{
    // Group members have a master and are not committed here, so they stay where
    // commitGroupedMarkerLocationsWithAnimation left them (hidden).
    for (const auto& marker : m_markers)
        if (!marker->groupMaster())
            marker->commitLocationWithAnimation(animation);
}

void QZMapTrackMarkerController::hideMarkers()
{
    for (const auto& marker : m_markers)
        marker->hide();
}

void QZMapTrackMarkerController::hideAllMarkers()
{
    hideMarkers();
    m_hoverMarker->hide();
    hideSelectionMarkers();
    hideSelectionPointMarkers();
}

// Hiding near a point.

void QZMapTrackMarkerController::hideMarkersNearCoordinateTemporarily(const QZMapCoordinate& coordinate, bool)
{
    const QPointF point = coordinate.mapPoint();
    for (const auto& marker : m_markers) {
        const QZMapCoordinate* standsOn = trackMarkerCoordinate(*marker);
        // A marker counts as near when the coordinate it stands on is within kNearDistance map
        // points of the given coordinate.
        const bool near = standsOn && markerPointDistance(standsOn->mapPoint(), point) <= kNearDistance;
        // Arrows near the point are hidden; arrows hidden by an earlier call but no longer near
        // are shown again. Activatable markers are instead activated when near and deactivated
        // otherwise, so each call leaves the state matching the latest point.
        if (auto* direction = dynamic_cast<QZMapDirectionMarker*>(marker.get())) {
            if (near)
                direction->hideTemporarily();
            else if (direction->isTemporarilyHidden())
                direction->show();
        } else if (marker->supportsActivation()) {
            if (near)
                marker->activate();
            else
                marker->deactivate();
        }
    }
}

void QZMapTrackMarkerController::showTemporarilyHiddenMarkers()
{
    // Undoes hideMarkersNearCoordinateTemporarily for every marker: arrows it hid are shown and
    // any active activatable marker is deactivated.
    for (const auto& marker : m_markers) {
        if (auto* direction = dynamic_cast<QZMapDirectionMarker*>(marker.get())) {
            if (direction->isTemporarilyHidden())
                direction->show();
        } else if (marker->supportsActivation() && marker->isActive()) {
            marker->deactivate();
        }
    }
}

// Hover.

void QZMapTrackMarkerController::updateHoverCoordinate(const Ref<QZMapCoordinate>& coordinate,
                                                       const Ref<QZMapCoordinate>& previousCoordinate,
                                                       bool showMetricMarker)
{
    // Hovering the same coordinate again does nothing, so the markers are not re-placed on every
    // mouse move.
    if (m_hoverMarker->coordinate() == coordinate)
        return;
    m_hoverMarker->setCoordinate(coordinate);
    // A null coordinate ends the hover: both hover markers are hidden.
    if (!coordinate) {
        m_hoverMarker->hide();
        m_hoverMetricMarker->hide();
        return;
    }
    m_hoverMarker->setNeedsUpdate();
    m_hoverMarker->moveIntoPlaceWithAnimation(false);
    m_hoverMetricMarker->setCoordinate(coordinate);
    m_hoverMetricMarker->setPreviousCoordinate(previousCoordinate);
    // The coordinate is stored as the represented object;
    // multiLineMetricMarkerNeedsMetricsForRepresentedObject reads it back to ask the delegate for
    // metrics.
    m_hoverMetricMarker->setRepresentedObject(QVariant::fromValue(coordinate));
    m_hoverMetricMarker->setNeedsUpdate();
    // Without showMetricMarker the bubble is updated but not placed; showHoverMetricMarker can
    // place it later.
    if (showMetricMarker)
        m_hoverMetricMarker->moveIntoPlaceWithAnimation(false);
}

bool QZMapTrackMarkerController::isHoverMarkerHidden() const
{
    return m_hoverMarker->isHidden();
}

void QZMapTrackMarkerController::showHoverMetricMarker(bool show)
{
    // The bubble is placed only when it is hidden and has a coordinate, and hidden only when
    // visible; any other combination leaves it as it is.
    if (show && m_hoverMetricMarker->isHidden() && m_hoverMetricMarker->coordinate())
        m_hoverMetricMarker->moveIntoPlaceWithAnimation(false);
    else if (!show && !m_hoverMetricMarker->isHidden())
        m_hoverMetricMarker->hide();
}

void QZMapTrackMarkerController::updateHoverMarkerLocation()
{
    // Called after the mapping changes; the metric bubble is re-placed only while visible.
    if (m_hoverMarker->coordinate())
        m_hoverMarker->moveIntoPlaceWithAnimation(false);
    if (!m_hoverMetricMarker->isHidden() && m_hoverMetricMarker->coordinate())
        m_hoverMetricMarker->moveIntoPlaceWithAnimation(false);
}

void QZMapTrackMarkerController::setHoverEditMode(bool editMode)
{
    m_hoverMarker->setEditMode(editMode);
    // Entering edit mode hides the hover bubble; leaving it does not show the bubble again.
    if (editMode)
        m_hoverMetricMarker->hide();
}

// Selections.

QZMapSelectionMarkerController* QZMapTrackMarkerController::selectionMarkerController(
    const QZMapTrackSelection& selection) const
{
    // Found by identity of the selection object, with a linear search over insertion order.
    for (const auto& [key, controller] : m_selections)
        if (key.get() == &selection)
            return controller.get();
    return nullptr;
}

void QZMapTrackMarkerController::addSelection(const QZMapTrackSelectionRef& selection, bool visible,
                                              const Color& color)
{
    // A null selection or one already added is ignored, so each selection has at most one
    // controller.
    if (!selection || selectionMarkerController(*selection))
        return;
    auto controller = QZMapSelectionMarkerController::mapSelectionMarkersWithMapTrack(m_track, selection, preferences(),
                                                                                     m_parentLayer, visible);
    const auto& metric = controller->metricMarker();
    // The selection stored as represented object routes the bubble's metrics request to
    // trackControllerNeedsMetricsForSelection.
    metric->setRepresentedObject(QVariant::fromValue(selection));
    metric->setDelegate(this);
    // A null colour falls back to the preferences' selection colour.
    metric->setTintColor(color.isNull() ? preferences()->trackSelectionColor() : color);
    m_selections.emplace_back(selection, controller);
    controller->updateIndexes();
    controller->updateHighlights();
}

void QZMapTrackMarkerController::removeSelection(const QZMapTrackSelectionRef& selection)
{
    // Matched by reference equality. The controller is taken off the map and its bubble unhooked
    // before the entry is erased.
    const auto it = std::find_if(m_selections.begin(), m_selections.end(),
                                 [&](const auto& entry) { return entry.first == selection; });
    if (it == m_selections.end())
        return;
    it->second->prepareRemovalFromMap();
    it->second->metricMarker()->setDelegate(nullptr);
    m_selections.erase(it);
}

void QZMapTrackMarkerController::removeAllSelections()
{
    for (const auto& [selection, controller] : m_selections) {
        controller->prepareRemovalFromMap();
        controller->metricMarker()->setDelegate(nullptr);
    }
    m_selections.clear();
}

void QZMapTrackMarkerController::updateSelectionMarkerLocation()
{
    for (const auto& [selection, controller] : m_selections)
        controller->updateMarkerLocation();
}

void QZMapTrackMarkerController::hideSelectionMarkers()
{
    for (const auto& [selection, controller] : m_selections)
        controller->hide();
}

QZMapMultilineMetricMarker* QZMapTrackMarkerController::selectionMetricsAtPoint(QPointF point) const
{
    // Returns the first visible selection, in insertion order, whose metric bubble contains the
    // point; hidden selections are skipped even if the point lies in their frame.
    for (const auto& [selection, controller] : m_selections) {
        if (controller->isHidden())
            continue;
        if (controller->metricMarker()->isPointInTransformedFrame(point))
            return controller->metricMarker().get();
    }
    return nullptr;
}

QZMapTrackSelectionRef QZMapTrackMarkerController::trackSelectionForMetricsMarker(const QZMarker* marker) const
{
    // Reverse lookup from a bubble to its selection; a bubble that belongs to no selection gives
    // nullptr.
    for (const auto& [selection, controller] : m_selections)
        if (controller->metricMarker().get() == marker)
            return selection;
    return nullptr;
}

// Coordinates selected for editing.

void QZMapTrackMarkerController::updateSelectedCoordinates(const std::vector<Ref<QZMapCoordinate>>& coordinates)
{
    // Keys are the coordinates' addresses; values point into the caller's vector and are valid
    // only during this call. Null entries are skipped and duplicates collapse to one key.
    std::unordered_map<const QZMapCoordinate*, const Ref<QZMapCoordinate>*> selected;
    for (const auto& coordinate : coordinates)
        if (coordinate)
            selected.emplace(coordinate.get(), &coordinate);
    // Markers for coordinates no longer selected are removed. For example, with markers for {A,B}
    // and a new set {B,C}, A's marker goes, B's stays and C gets one below.
    for (auto it = m_selectedCoordinateMarkers.begin(); it != m_selectedCoordinateMarkers.end();) {
        if (selected.count(it->first)) {
            ++it;
            continue;
        }
        it->second->removeLayer();
        it = m_selectedCoordinateMarkers.erase(it);
    }
    for (const auto& [key, coordinate] : selected) {
        // Coordinates that already have a marker keep it, and coordinates that are not visible get
        // none.
        if (m_selectedCoordinateMarkers.count(key) || !key->visible())
            continue;
        auto marker = std::make_shared<QZMapCoordinateSelectionPointMarker>(*coordinate, preferences(), m_parentLayer);
        marker->moveIntoPlaceWithAnimation(false);
        m_selectedCoordinateMarkers.emplace(key, std::move(marker));
    }
}

void QZMapTrackMarkerController::updateSelectionPointMarkerLocations()
{
    for (const auto& [coordinate, marker] : m_selectedCoordinateMarkers)
        marker->moveIntoPlaceWithAnimation(false);
}

void QZMapTrackMarkerController::removeSelectionPointMarkers()
{
    for (const auto& [coordinate, marker] : m_selectedCoordinateMarkers)
        marker->removeLayer();
    m_selectedCoordinateMarkers.clear();
}

void QZMapTrackMarkerController::hideSelectionPointMarkers()
{
    for (const auto& [coordinate, marker] : m_selectedCoordinateMarkers)
        marker->hide();
}

QZMapCoordinateSelectionPointMarker*
QZMapTrackMarkerController::selectionPointMarker(const QZMapCoordinate& coordinate) const
{
    // Looked up by the coordinate's address; a coordinate without a point marker gives nullptr.
    const auto it = m_selectedCoordinateMarkers.find(&coordinate);
    return it == m_selectedCoordinateMarkers.end() ? nullptr : it->second.get();
}

// Metric markers.

QZMapMultilineMetricMarker* QZMapTrackMarkerController::metricsAtPoint(QPointF point, bool dragable) const
{
    // Only visible markers of the requested kind (draggable or not) that contain the point are
    // considered. An active one wins at once; otherwise the first hit in insertion order is
    // returned, or nullptr if there is none.
    QZMapMultilineMetricMarker* first = nullptr;
    for (const auto& marker : m_metricMarkers) {
        const bool isDragable = dynamic_cast<QZMapDragableMultilineMetricMarker*>(marker.get()) != nullptr;
        if (marker->isHidden() || isDragable != dragable || !marker->isPointInTransformedFrame(point))
            continue;
        if (marker->isActive())
            return marker.get();
        if (!first)
            first = marker.get();
    }
    return first;
}

void QZMapTrackMarkerController::activateMetrics(QZMarker* marker)
{
    // Leaves the given marker as the only active metric marker; passing a marker not in the list
    // (or null) deactivates them all. Markers without activation support are left alone.
    for (const auto& metric : m_metricMarkers) {
        if (!metric->supportsActivation())
            continue;
        if (metric.get() == marker) {
            if (!metric->isActive())
                metric->activate();
        } else if (metric->isActive()) {
            metric->deactivate();
        }
    }
}

void QZMapTrackMarkerController::didClickOnMetrics(QZMapMultilineMetricMarker& marker, const platform::Event& event)
{
    // The click is forwarded with the owning track controller and the coordinate the bubble stands
    // on; it is dropped when there is no delegate.
    if (m_markerDelegate)
        m_markerDelegate->trackControllerDidClickOnMetricsMarker(*m_owner, marker, marker.coordinate(), event);
}

void QZMapTrackMarkerController::didTearOffMetrics(QZMapMultilineMetricMarker& marker, const platform::Event& event)
{
    // Forwarded like didClickOnMetrics, with the owner and the bubble's coordinate.
    if (m_markerDelegate)
        m_markerDelegate->trackControllerDidTearOffMetrics(*m_owner, marker, marker.coordinate(), event);
}

// Adding markers.

std::shared_ptr<QZMapDirectionMarker>
QZMapTrackMarkerController::addDirectionMarkerForCoordinate(const Ref<QZMapCoordinate>& coordinate,
                                                            const Ref<QZMapCoordinate>& previousCoordinate, bool)
{
    // Direction markers go only into m_markers, not m_metricMarkers, so metricsAtPoint and
    // activateMetrics never see them.
    return appendMarker(
        std::make_shared<QZMapDirectionMarker>(coordinate, previousCoordinate, preferences(), m_parentLayer));
}

template <class T>
std::shared_ptr<T> QZMapTrackMarkerController::appendMetricMarker(std::shared_ptr<T> marker,
                                                                  const Ref<QZMapCoordinate>& coordinate)
{
    // Each metric marker is registered in both lists, and its coordinate is stored so the delegate
    // callback can look up its metrics.
    marker->setDelegate(this);
    marker->setRepresentedObject(QVariant::fromValue(coordinate));
    m_metricMarkers.push_back(marker);
    return appendMarker(std::move(marker));
}

std::shared_ptr<QZMapMultilineMetricMarker>
QZMapTrackMarkerController::addMultilineMetricMarkerForCoordinate(const Ref<QZMapCoordinate>& coordinate,
                                                                  const Ref<QZMapCoordinate>& previousCoordinate,
                                                                  double zOffset)
{
    // The track's current extents are passed to the bubble along with the coordinate pair.
    return appendMetricMarker(std::make_shared<QZMapMultilineMetricMarker>(coordinate, previousCoordinate,
                                                                           m_owner->trackExtents(), preferences(),
                                                                           m_parentLayer,
                                                                           kMetricMarkerBaseZPosition + zOffset),
                              coordinate);
}

std::shared_ptr<QZMapPagingMultilineMetricMarker>
QZMapTrackMarkerController::addPagingMultilineMetricMarkerForCoordinate(const Ref<QZMapCoordinate>& coordinate,
                                                                        const Ref<QZMapCoordinate>& previousCoordinate,
                                                                        double zOffset)
{
    return appendMetricMarker(std::make_shared<QZMapPagingMultilineMetricMarker>(
                                  coordinate, previousCoordinate, m_owner->trackExtents(), preferences(),
                                  m_parentLayer, kMetricMarkerBaseZPosition + zOffset),
                              coordinate);
}

std::shared_ptr<QZMapStarMarker> QZMapTrackMarkerController::addStarMarkerForCoordinate(
    const Ref<QZMapCoordinate>& coordinate, const Color& color)
{
    auto marker = std::make_shared<QZMapStarMarker>(coordinate, preferences(), m_parentLayer);
    // Stars carry only a tint; they are not metric markers.
    marker->setTintColor(color);
    return appendMarker(std::move(marker));
}

std::shared_ptr<QZMapPointHighlightMarker>
QZMapTrackMarkerController::addHighlightMarkerForCoordinate(const Ref<QZMapCoordinate>& coordinate,
                                                            const Ref<QZMapCoordinate>& previousCoordinate,
                                                            const QString& text, const Color& color)
{
    auto marker = std::make_shared<QZMapPointHighlightMarker>(coordinate, previousCoordinate, preferences(),
                                                              m_parentLayer);
    marker->setMarkerText(text);
    marker->setTintColor(color);
    return appendMarker(std::move(marker));
}

std::shared_ptr<QZMapTrackAnnotationMarker>
QZMapTrackMarkerController::addAnnotationMarkerForCoordinate(const Ref<QZMapCoordinate>& coordinate,
                                                             const Ref<QZMapCoordinate>& previousCoordinate,
                                                             const QString& text, const Color& color)
{
    auto marker = std::make_shared<QZMapTrackAnnotationMarker>(coordinate, previousCoordinate, preferences(),
                                                               m_parentLayer);
    // Annotations are set to the normal marker type before their text and tint are applied.
    marker->setType(QZMarkerTypeNormal);
    marker->setMarkerText(text);
    marker->setTintColor(color);
    return appendMarker(std::move(marker));
}

// Showing and removing.

void QZMapTrackMarkerController::revealMarkers(const std::vector<QZMarkerRef>& markers)
{
    for (const auto& marker : markers) {
        // Groupable markers that have a master are skipped, since their master stands in for them.
        if (marker->isGroupable() && marker->groupMaster())
            continue;
        // Markers that cannot reveal themselves are placed with animation instead.
        if (marker->supportsRevealing())
            marker->reveal();
        else
            marker->moveIntoPlaceWithAnimation(true);
    }
}

void QZMapTrackMarkerController::concealMarkers(const std::vector<QZMarkerRef>& markers)
{
    for (const auto& marker : markers)
        marker->conceal();
}

void QZMapTrackMarkerController::removeMarkers(const std::vector<QZMarkerRef>& markers)
{
    // Only group links and list membership are dropped here; unlike removeAllMarkers, removeLayer
    // is not called.
    for (const auto& marker : markers) {
        marker->setGroup({});
        marker->setGroupMaster(nullptr);
        std::erase(m_markers, marker);
        std::erase_if(m_metricMarkers, [&](const auto& metric) { return metric == marker; });
    }
}

// Marker delegates.

std::optional<QZMarkerMetrics>
QZMapTrackMarkerController::multiLineMetricMarkerNeedsMetricsForRepresentedObject(QZMultiLineMetricMarker& marker,
                                                                                  const QVariant& representedObject)
{
    // Without a marker delegate no metrics are supplied.
    if (!m_markerDelegate)
        return std::nullopt;
    // A non-null selection as represented object asks for selection metrics. A null selection
    // falls through to the marker path.
    if (representedObject.canConvert<QZMapTrackSelectionRef>())
        if (auto selection = representedObject.value<QZMapTrackSelectionRef>())
            return m_markerDelegate->trackControllerNeedsMetricsForSelection(*m_owner, selection);
    // Other markers must be track metric bubbles; their coordinate comes from the represented
    // object set in appendMetricMarker or updateHoverCoordinate.
    auto* metric = dynamic_cast<QZMapMultilineMetricMarker*>(&marker);
    if (!metric)
        return std::nullopt;
    return m_markerDelegate->trackControllerNeedsMetricsForMarker(*m_owner, *metric,
                                                                  representedObject.value<Ref<QZMapCoordinate>>());
}

QSizeF QZMapTrackMarkerController::embeddedLayerMarkerNeedsContentSizeForRepresentedObject(
    QZMapEmbeddedLayerMarker&, const QVariant& representedObject)
{
    // The size is measured with the same default text attributes used for drawing below, so the
    // drawn text fits the size returned.
    return platform::textSize(representedObject.toString(), platform::TextAttributes());
}

void QZMapTrackMarkerController::embeddedLayerMarkerNeedsContentDrawnInRect(QZMapEmbeddedLayerMarker& marker,
                                                                            QPainter& painter, const QRectF& rect)
{
    // Draws the represented object's string into the rect with default attributes, matching the
    // size reported above.
    platform::drawText(painter, marker.representedObject().toString(), rect, platform::TextAttributes());
}
