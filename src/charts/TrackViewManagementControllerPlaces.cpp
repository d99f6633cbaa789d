// Places: one pin per activity at its start location, shown when no selected activity has a track.
#include "src/charts/TrackViewManagementController.h"

#include "framework/common/AppPreferences.h"
#include "framework/map/QZMap.h"
#include "framework/map/QZMapController.h"
#include "framework/map/QZMapPlace.h"
#include "framework/map/QZMapPreferences.h"
#include "framework/map/QZMapView.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/model/Activity.h"
#include "src/core/model/GeoCoordinateMapConversion.h"

namespace {
// Duration passed with every zoom to the places' extents; whether the zoom animates comes from the
// map view's preferences.
constexpr double kPlacesZoomDuration = 2.0;
// Zooming out slightly shows the places' surroundings.
constexpr double kPlacesSlightZoomOutLevels = -2.0;

// The box of all the places' extents; null when none has extents.
Ref<QZMapExtents> fullExtentsOfPlaces(const std::vector<QZMapPlaceRef>& places)
{
    // Places without extents are skipped, so the box covers only places that have them; if none
    // do, the caller zooms nowhere.
    std::vector<Ref<QZMapExtents>> extents;
    for (const QZMapPlaceRef& place : places)
        if (place->extents())
            extents.push_back(place->extents());
    return extents.empty() ? nullptr : QZMapExtents::mapExtentsWithExtents(extents);
}
} // namespace

// Returns null when there is no activity, no map controller, or no start location that converts to
// a map coordinate. Otherwise the map controller makes the place, titled with the activity's
// location and carrying the activity itself as its attached object.
std::shared_ptr<QZMapPlace> TrackViewManagementController::placeForActivity(const ActivityRef& activity,
                                                                           bool forUpdate)
{
    if (!activity || !m_mapView || !m_mapView->controller())
        return nullptr;
    const std::optional<GeoCoordinate> start = activity->startLocation();
    const Ref<QZMapCoordinate> coordinate = start ? mapCoordinate(*start) : nullptr;
    if (!coordinate)
        return nullptr;
    // An activity with no extents of its own gets the coordinate's five-hundred-metre box, so
    // zooming to a single place still covers an area.
    Ref<QZMapExtents> extents = mapExtents(activity->extents());
    if (!extents)
        extents = coordinate->fiveHundretMeterPointExtents();
    // With no activity types, or a type that has no colour, the colour stays null and then becomes
    // opaque white.
    platform::Color color = m_activityTypes ? m_activityTypes->colorForId(activity->activityTypeId().value_or(QString())) : platform::Color();
    if (color.isNull())
        color = platform::Color::calibratedWhite(1.0, 1.0);
    return m_mapView->controller()->makePlaceAtCoordinate(*coordinate, extents, activity->location().value_or(QString()), color,
                                                          std::shared_ptr<void>(activity), forUpdate);
}

void TrackViewManagementController::showPlacesForActivities(const ActivityList& activities, bool forceZoom,
                                                            bool preventZoom)
{
    if (!m_mapView || !m_mapView->controller())
        return;
    QZMapController& controller = *m_mapView->controller();
    std::vector<QZMapPlaceRef> places;
    for (const ActivityRef& activity : activities)
        if (auto place = placeForActivity(activity, false))
            places.push_back(std::move(place));
    // When no activity yields a place, the places left from an earlier call are cleared rather
    // than kept.
    if (places.empty()) {
        controller.removeAllPlaces(false);
        return;
    }
    if (!preventZoom) {
        const AppPreferences& preferences = AppPreferences::sharedPreferences();
        // Zooming to all places takes priority over the slight zoom-out. forceZoom overrides the
        // preference, but preventZoom skips both kinds of zoom.
        if (preferences.mapZoomToPaces() || forceZoom) {
            if (const Ref<QZMapExtents> extents = fullExtentsOfPlaces(places))
                controller.zoomToExtents(*extents, m_mapView->preferences()->animateZoomToPlaces(), kPlacesZoomDuration);
        } else if (preferences.mapZoomToPlacesSlightly()) {
            controller.map().zoomWithLevels(kPlacesSlightZoomOutLevels, true);
        }
    }
    controller.setPlaces(places, !forceZoom);
    controller.hideNavigationButton();
}

void TrackViewManagementController::updatePlaceForActivity(const ActivityRef& activity)
{
    // The returned place is discarded; it is made with forUpdate set, and then the controller is
    // asked to refresh its places.
    placeForActivity(activity, true);
    if (m_mapView && m_mapView->controller())
        m_mapView->controller()->updatePlaces(true);
}
