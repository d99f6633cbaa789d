/*
 * Owns the map's track controllers and handles adding, removing, zooming and relaying them out.
 * The m_needsUpdate flag is set before a zoom and cleared by setFramesForTrackController. When the
 * zoom changes the bounds, the layout that change triggers clears the flag; if the flag is still
 * set afterwards, the code lays the tracks out itself. Each zoom passes through canZoom, so a map
 * with no pixel size never fits. A removed track that is pressed at the time is kept alive by a
 * main-queue task, so a call still running inside it can return.
 */
#include "framework/map/QZMapController.h"

#include "framework/map/QZMap.h"
#include "framework/map/QZMapPlacesController.h"
#include "framework/map/QZMapPreferences.h"
#include "framework/map/QZMapTrackController.h"
#include "platform/graphics/Transaction.h"

#include <algorithm>

QZMapTrackController* QZMapController::addTrack(QZMapTrackRef coordinates, bool zoomToTrack,
                                                QZMapTrackControllerSelectionDelegate* selectionDelegate,
                                                QZMapTrackControllerMarkerDelegate* markerDelegate,
                                                QZMapTrackControllerEditorDelegate* editorDelegate,
                                                bool willUpdateLater)
{
    // The controller owns the new track through a unique_ptr. The raw pointer returned below stays
    // valid only until the track is removed.
    m_trackControllers.push_back(std::make_unique<QZMapTrackController>(preferences(), m_map, this,
                                                                        std::move(coordinates), m_rootLayer.get(),
                                                                        selectionDelegate, markerDelegate,
                                                                        editorDelegate));
    QZMapTrackController* trackController = m_trackControllers.back().get();
    // A new track starts in the controller's current editing state.
    trackController->setEditing(m_editing);
    // With willUpdateLater set, neither zoom nor layout happens here; the caller must later call
    // updateTrackOfController or zoomToTrackOfController.
    if (!willUpdateLater) {
        // The zoom's bounds change lays the track out; a map that needs no change does it here.
        m_needsUpdate = true;
        const Ref<QZMapExtents>& extents = trackController->trackExtents();
        if (zoomToTrack && extents)
            zoomToExtents(*extents, preferences()->animateZoomToTrack(), kTrackZoomDuration);
        if (m_needsUpdate)
            setFramesForTrackController(*trackController);
    }
    return trackController;
}

void QZMapController::removeTrackController(QZMapTrackController* trackController)
{
    const auto it = std::find_if(m_trackControllers.begin(), m_trackControllers.end(),
                                 [trackController](const auto& held) { return held.get() == trackController; });
    // A pointer that is not held here is ignored.
    if (it == m_trackControllers.end())
        return;
    // The press state is cleared before removal, so it never refers to a track that has left the
    // list.
    const bool pressed = m_clickedTrackController == trackController;
    if (pressed)
        cleanupTrackingStatus();
    std::unique_ptr<QZMapTrackController> removed = std::move(*it);
    // The track is erased from the list before prepareRemovalFromMap, so later loops over
    // m_trackControllers no longer reach it.
    m_trackControllers.erase(it);
    removed->prepareRemovalFromMap();
    // A delegate may remove the pressed track while that track is still reporting the press.
    if (pressed)
        platform::MainQueue::async([held = std::shared_ptr<QZMapTrackController>(std::move(removed))] {});
}

void QZMapController::removeAllTracks()
{
    // Presence of a press is read first, because cleanupTrackingStatus may reset
    // m_clickedTrackController.
    const bool pressed = m_clickedTrackController != nullptr;
    cleanupTrackingStatus();
    auto removed = std::make_shared<std::vector<std::unique_ptr<QZMapTrackController>>>(std::move(m_trackControllers));
    // The moved-from vector is cleared, so the member is known to be empty.
    m_trackControllers.clear();
    for (const auto& trackController : *removed)
        trackController->prepareRemovalFromMap();
    // With no press, the last shared_ptr goes out of scope at return and every removed controller
    // is destroyed there.
    if (pressed)
        platform::MainQueue::async([removed] {});
}

void QZMapController::updateTrackOfController(QZMapTrackController& trackController)
{
    setFramesForTrackController(trackController);
}

void QZMapController::zoomToTrackOfController(QZMapTrackController& trackController)
{
    // Unlike addTrack, the fit passes a duration of 0.0.
    m_needsUpdate = true;
    if (const Ref<QZMapExtents>& extents = trackController.trackExtents())
        zoomToExtents(*extents, preferences()->animateZoomToTrack(), 0.0);
    // No bounds change happened: the track is laid out here.
    if (m_needsUpdate)
        setFramesForTrackController(trackController);
}

void QZMapController::scrollToTrackOfController(QZMapTrackController& trackController)
{
    const Ref<QZMapExtents> extents = trackController.highlightExtents();
    if (!extents)
        return;
    // Preference value 1 pans and keeps the zoom; any other value fits the highlight, animated
    // over kHighlightFitDuration.
    if (preferences()->trackHighlightFocusMode() == 1)
        m_map->panToExtents(*extents);
    else
        m_map->fitExtents(*extents, true, kHighlightFitDuration);
}

bool QZMapController::hasAnyTrackSelection() const
{
    return std::any_of(m_trackControllers.begin(), m_trackControllers.end(),
                       [](const auto& trackController) { return trackController->haveSelections(); });
}

bool QZMapController::removeAllTrackControllerSelections()
{
    // Returns true when at least one track had selections to clear.
    bool removed = false;
    for (const auto& trackController : m_trackControllers) {
        if (!trackController->haveSelections())
            continue;
        trackController->removeAllSelections();
        removed = true;
    }
    return removed;
}

bool QZMapController::removeAllTrackControllerCoordinateSelections()
{
    bool cancelled = false;
    for (const auto& trackController : m_trackControllers) {
        // Only tracks in editing mode that have selected coordinates are cancelled.
        if (!trackController->editing() || !trackController->hasSelectedCoordinates())
            continue;
        trackController->cancelCoordinateSelection();
        cancelled = true;
    }
    return cancelled;
}

bool QZMapController::currentSelectionController(QZMapTrackController** controller,
                                                 std::vector<Ref<QZMapCoordinate>>* coordinates) const
{
    // The first track in list order that has a non-null last selection wins. Both out-params are
    // optional, and on false they are left untouched.
    for (const auto& trackController : m_trackControllers) {
        if (!trackController->haveSelections())
            continue;
        const QZMapTrackSelectionRef selection = trackController->lastSelection();
        if (!selection)
            continue;
        if (controller)
            *controller = trackController.get();
        if (coordinates)
            *coordinates = trackController->coordinatesForSelection(*selection, true);
        return true;
    }
    return false;
}

qint64 QZMapController::visibleTrackpoints() const
{
    qint64 count = 0;
    // Walks every coordinate of every track, skipping null entries, so the cost grows with the
    // total point count.
    for (const auto& trackController : m_trackControllers)
        for (const auto& coordinate : *trackController->track())
            if (coordinate && coordinate->visible())
                ++count;
    return count;
}

qint64 QZMapController::totalTrackpoints() const
{
    qint64 count = 0;
    for (const auto& trackController : m_trackControllers)
        count += trackController->numberOfTrackCoordinates();
    return count;
}

// Layout.

void QZMapController::setFramesForTrackController(QZMapTrackController& trackController, const QRectF& mapBounds,
                                                  bool updateVisibleCoordinatesOnly, bool zoomChanged)
{
    // The flag is cleared even when the map has no extents and nothing is laid out, which tells
    // callers the layout step has run.
    m_needsUpdate = false;
    const Ref<QZMapExtents> extents = m_map->extents();
    if (extents)
        trackController.updateTrackInFrame(mapBounds, extents, updateVisibleCoordinatesOnly, zoomChanged);
}

void QZMapController::setFramesForTrackController(QZMapTrackController& trackController)
{
    // Single-track layout always updates every coordinate and treats the zoom as changed.
    setFramesForTrackController(trackController, containerBounds(), false, true);
}

void QZMapController::setFramesForAllTrackControllers()
{
    // The bounds are read once and shared by all tracks, which are laid out with the controller's
    // current m_zoomChanged.
    const QRectF bounds = containerBounds();
    for (const auto& trackController : m_trackControllers)
        setFramesForTrackController(*trackController, bounds, false, m_zoomChanged);
}

void QZMapController::updateTrackBounds()
{
    if (!m_map->extents())
        return;
    // The scoped transaction covers the whole relayout and ends at return.
    platform::ScopedTransaction noAnimation(true);
    setFramesForAllTrackControllers();
}

// Zooming.

bool QZMapController::canZoom() const
{
    const QSizeF size = m_map->pixelSize();
    // A zero or negative size on either axis blocks every zoom path.
    return size.width() > 0 && size.height() > 0;
}

void QZMapController::zoomIn()
{
    if (canZoom())
        m_map->zoomIn();
}

void QZMapController::zoomOut()
{
    if (canZoom())
        m_map->zoomOut();
}

void QZMapController::zoomToExtents(const QZMapExtents& extents, bool animated, double duration)
{
    if (canZoom())
        m_map->fitExtents(extents, animated, duration);
}

bool QZMapController::zoomAllWithOption(int option, const Ref<QZMapExtents>& extents)
{
    Ref<QZMapExtents> target;
    bool preferred = false;
    const bool hasTracks = !m_trackControllers.empty();
    // With tracks present, given extents win. Otherwise the target is the union of the places'
    // extents and each track's extents. Without tracks, given extents are not used, and only
    // places can set a target.
    if (hasTracks) {
        preferred = preferences()->animateZoomToTrack();
        if (extents) {
            target = extents;
        } else {
            if (m_placesController->hasPlaces())
                target = m_placesController->fullExtentsForPlaces();
            for (const auto& trackController : m_trackControllers) {
                const Ref<QZMapExtents>& trackExtents = trackController->trackExtents();
                if (!trackExtents)
                    continue;
                // The first non-null extents start the union. For example, places plus two tracks
                // give places ∪ track1 ∪ track2.
                target = target ? target->mapExtentsByAddingExtents(*trackExtents) : trackExtents;
            }
        }
    } else if (m_placesController->hasPlaces()) {
        preferred = preferences()->animateZoomToPlaces();
        target = m_placesController->fullExtentsForPlaces();
    }
    bool animated = preferred;
    // The flags are tested in this order. For example, ZoomAllAnimated together with
    // ZoomAllNotAnimated animates, and an option with no flag keeps the preference.
    if (option & ZoomAllAnimatedAsPreferred)
        animated = preferred;
    else if (option & ZoomAllAnimated)
        animated = true;
    else if (option & ZoomAllNotAnimated)
        animated = false;

    bool zoomed = false;
    if (target && canZoom()) {
        // The flag is set only when tracks exist, so the fit's bounds change can lay them out. If
        // nothing is fitted, the flag keeps its earlier value.
        m_needsUpdate = hasTracks;
        m_map->fitExtents(*target, animated, kTrackZoomDuration);
        zoomed = true;
    }
    // The fit caused no bounds change, or nothing was fitted while a layout was still owed, so
    // every track is laid out here.
    if (m_needsUpdate)
        setFramesForAllTrackControllers();
    return zoomed;
}
