/*
 * Hands place lists to the places controller, measured against the map's current extents. While
 * the controller is in performance mode, the newest list is parked in m_pendingPlaces.
 * revealOrUpdatePlaces later shows that list animated, or else refreshes the places already shown
 * for the new extents. Removal empties the parked list as well, so places deferred earlier cannot
 * reappear afterwards.
 */
#include "framework/map/QZMapController.h"

#include "framework/map/QZMap.h"
#include "framework/map/QZMapPlacesController.h"

#include <algorithm>

void QZMapController::setPlaces(const std::vector<QZMapPlaceRef>& places, bool animated)
{
    // While the map moves the places wait; a later list replaces an earlier one.
    if (inPerformanceMode()) {
        m_pendingPlaces = places;
        return;
    }
    // With no extents known yet, the list is neither revealed nor kept pending, so it is dropped.
    if (const Ref<QZMapExtents> extents = m_map->extents())
        m_placesController->revealPlaces(places, *extents, animated);
}

void QZMapController::revealOrUpdatePlaces()
{
    // Still in performance mode: any parked list stays parked for a later call.
    if (inPerformanceMode())
        return;
    if (!m_pendingPlaces.empty()) {
        // The list is moved into a local and the member cleared, so the member is empty again
        // before setPlaces runs.
        const std::vector<QZMapPlaceRef> places = std::move(m_pendingPlaces);
        m_pendingPlaces.clear();
        // Parked lists are always revealed animated, whatever flag the original setPlaces call
        // carried.
        setPlaces(places, true);
    } else if (m_placesController->hasPlaces()) {
        if (const Ref<QZMapExtents> extents = m_map->extents())
            m_placesController->updatePlacesInExtents(*extents);
    }
}

void QZMapController::removeAllPlaces(bool animated)
{
    removeAllPlaces(animated, {});
}

// The animated flag is not used here; removal is left entirely to the places controller.
void QZMapController::removeAllPlaces(bool, std::function<void()> completionHandler)
{
    // Clearing the parked list keeps a list deferred during performance mode from showing after
    // everything was removed.
    m_pendingPlaces.clear();
    m_placesController->removeAllWithCompletionHandler(std::move(completionHandler));
}

void QZMapController::updatePlaces(bool recluster)
{
    m_placesController->updateCoordinatesAndClusters(recluster);
}

QZMapPlaceRef QZMapController::makePlaceAtCoordinate(const QZMapCoordinate& coordinate, Ref<QZMapExtents> extents,
                                                     const QString& label, const platform::Color& color,
                                                     QZMapPlaceRepresentedObject representedObject,
                                                     bool updateIfExisting)
{
    return m_placesController->makePlaceAtCoordinate(coordinate, std::move(extents), label, color,
                                                     std::move(representedObject), updateIfExisting);
}

Ref<QZMapExtents> QZMapController::fullExtentsForPlaces() const
{
    return m_placesController->fullExtentsForPlaces();
}

bool QZMapController::containsOnlyPlacesRepresentingCoordinates() const
{
    // Any track makes the answer false, whatever places are shown.
    if (!m_trackControllers.empty())
        return false;
    return m_placesController->containsOnlyPlacesRepresentingCoordinates();
}

void QZMapController::showSetLocationPlacemarkerAtCoordinate(const QZMapCoordinate& coordinate,
                                                             const platform::Color& color)
{
    // The marker box is capped at the width the map shows. For example, a map 300 m across with a
    // larger kSetLocationPlaceLength gives a 300 m box.
    double length = kSetLocationPlaceLength;
    if (const Ref<QZMapExtents> shown = m_map->extents())
        length = std::min(length, shown->longitudeSpanMeters());
    const Ref<QZMapExtents> extents = coordinate.pointExtentsWithApproximateLength(length);
    // The place represents a copy of the coordinate, and updateIfExisting is false, so a new place
    // is always made.
    const QZMapPlaceRef place = makePlaceAtCoordinate(coordinate, extents, QString(), color,
                                                      std::make_shared<QZMapCoordinate>(coordinate), false);
    // Replaces every shown place with this single marker.
    setPlaces({place}, true);
    // The zoom is skipped when no extents could be built.
    if (extents)
        zoomToExtents(*extents, true, kTrackZoomDuration);
}
