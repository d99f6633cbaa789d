/*
 * Connects the controller to its collaborators for the lifetime of a map view. The constructor
 * registers with the selection coordinator and starts the application-wide observations, and the
 * destructor undoes both, then detaches tracks, the map view and the configuration. Attaching a
 * map view sets this object as its update delegate, fills in its unit labels, copies the
 * document's track settings and the application's zoom options into it, and then observes it.
 * Switching configuration moves the zone and track-settings observers to the new configuration and
 * copies its settings into the map again.
 */
#include "src/charts/TrackViewManagementController.h"

#include "framework/common/AppPreferences.h"
#include "framework/map/QZMapController.h"
#include "framework/map/QZMapInfoService.h"
#include "framework/map/QZMapPreferences.h"
#include "framework/map/QZMapView.h"
#include "platform/core/Localization.h"
#include "src/charts/TarvikChartSelectionCoordinator.h"
#include "src/core/library/TarvikDocumentTrackPreferences.h"
#include "src/core/library/TarvikDocumentVariableConfigurationItem.h"
#include "src/core/model/Activity.h"


// The initial location and zoom arguments are unnamed and go unused here.
TrackViewManagementController::TrackViewManagementController(TarvikChartSelectionCoordinator* selectionCoordinator,
                                                             TarvikDocumentVariableConfiguration::Ref configuration,
                                                             platform::Ref<TarvikAthlete> athlete,
                                                             platform::Ref<TarvikSegments> segments,
                                                             platform::Ref<TarvikActivityTypes> activityTypes,
                                                             const Ref<QZMapCoordinate>&, double)
    : m_selectionCoordinator(selectionCoordinator)
    , m_variableConfiguration(std::move(configuration))
    , m_athlete(std::move(athlete))
    , m_segments(std::move(segments))
    , m_activityTypes(std::move(activityTypes))
{
    if (m_selectionCoordinator)
        m_selectionCoordinator->setTrackController(this);
    startObserving();
}

TrackViewManagementController::~TrackViewManagementController()
{
    // Observation is ended and the coordinator's back-pointer cleared before anything else is torn
    // down. The two setters that follow, called with null, each run their own detaching branch.
    stopObserving();
    if (m_selectionCoordinator)
        m_selectionCoordinator->setTrackController(nullptr);
    removeAllTrackInfos();
    setMapView(nullptr);
    setCurrentConfiguration(nullptr);
}

void TrackViewManagementController::setVariableConfiguration(TarvikDocumentVariableConfiguration::Ref configuration)
{
    m_variableConfiguration = std::move(configuration);
}

TrackViewManagementController::TrackPreferencesRef TrackViewManagementController::effectiveTrackPreferences() const
{
    // Fixed preferences, when present, override whatever the current configuration holds.
    if (m_fixedTrackPreferences)
        return m_fixedTrackPreferences;
    return m_currentConfiguration ? m_currentConfiguration->trackConfiguration() : nullptr;
}

void TrackViewManagementController::setMapView(QZMapView* mapView)
{
    // Setting the same view again returns early, which keeps observers and the delegate from being
    // added twice.
    if (mapView == m_mapView.data())
        return;
    // m_mapView is a QPointer, so if the old view has already been destroyed, data() is null and
    // this cleanup is skipped.
    if (QZMapView* old = m_mapView.data()) {
        old->controller()->shutdown();
        removeObserversFromMapPreferences();
        old->controller()->setMapUpdateDelegate(nullptr);
    }
    m_mapView = mapView;
    if (!mapView)
        return;
    mapView->controller()->setMapUpdateDelegate(this);
    // The units and labels come first, then the track settings, then the zoom options, and the
    // observers are added last.
    prepareMapPreferences();
    updateMapPreferences();
    updateZoomPreferences();
    addObserversForMapPreferences();
}

void TrackViewManagementController::prepareMapPreferences()
{
    QZMapPreferences& preferences = *m_mapView->preferences();
    preferences.setAutoresizesMap(true);
    // Only the distance unit is read from the application; the unit names are localised strings.
    preferences.setMetricUnitsForDistance(AppPreferences::sharedPreferences().metricUnitsForDistance());
    preferences.setMetricUnitsKilometers(platform::localized(QStringLiteral("UNIT:km")));
    preferences.setMetricUnitsMeters(platform::localized(QStringLiteral("UNIT:m")));
    preferences.setImperialUnitsMiles(platform::localized(QStringLiteral("UNIT:mi.")));
    preferences.setImperialUnitsFeet(platform::localized(QStringLiteral("UNIT:ft")));
    // Nothing goes to a map-info service unless one is configured; without one the built-in
    // tile sources give the open providers their tiles.
    QZMapInfoService::setupMapInfoService(preferences, QZMapInfoService::BuiltInTileSources::Used);
}

void TrackViewManagementController::setCurrentConfiguration(ConfigurationRef configuration)
{
    if (configuration == m_currentConfiguration)
        return;
    if (m_currentConfiguration) {
        removeObserversFromZones(m_currentConfiguration->zonesConfiguration());
        // This runs before the swap, so it removes observers from the preferences that were
        // effective under the old configuration.
        removeObserversFromTrackPreferences(effectiveTrackPreferences());
    }
    m_currentConfiguration = std::move(configuration);
    // With a null configuration, the old observers are gone and the map keeps its last settings.
    if (!m_currentConfiguration)
        return;
    addObserversForZones(m_currentConfiguration->zonesConfiguration());
    addObserversForTrackPreferences(effectiveTrackPreferences());
    updateMapPreferences();
}

void TrackViewManagementController::setCurrentConfigurationForActivities(const ActivityList& activities)
{
    // Without a variable configuration, the current configuration stays as it is.
    if (!m_variableConfiguration)
        return;
    const ActivityRef primary = primaryActivityWithNewActivities(activities);
    setCurrentConfiguration(m_variableConfiguration->configurationForActivity(primary.get()));
}

TrackViewManagementController::ActivityRef
TrackViewManagementController::primaryActivityWithNewActivities(const ActivityList& newActivities) const
{
    ActivityRef primary;
    auto consider = [&primary](const ActivityRef& activity) {
        // Null entries are skipped, and the lowest selectionOrderIndex wins. Because the
        // comparison is strict, a tie keeps the first one seen, and new activities are considered
        // before displayed ones. For example, new activities with indices 3 and 1 plus a displayed
        // one with 1 give the new activity with index 1.
        if (activity && (!primary || activity->selectionOrderIndex() < primary->selectionOrderIndex()))
            primary = activity;
    };
    for (const ActivityRef& activity : newActivities)
        consider(activity);
    for (const auto& [key, info] : m_activityTracks)
        consider(info->activity);
    return primary;
}

void TrackViewManagementController::updateMapPreferences()
{
    if (!m_mapView)
        return;
    TrackPreferencesRef track = effectiveTrackPreferences();
    // If there are neither fixed nor current track settings, it falls back to the active
    // configuration's settings; if those are missing too, the map is left untouched.
    if (!track && m_variableConfiguration) {
        if (const auto active = m_variableConfiguration->activeConfiguration())
            track = active->trackConfiguration();
    }
    if (!track)
        return;
    QZMapPreferences& preferences = *m_mapView->preferences();
    preferences.setCurrentMapProviderByIndex(track->mapProviderIndex());
    // Recorder mode hides direction markers whatever the setting says.
    preferences.setShowsDirectionMarkers(track->showDirection() && !m_recorderMode);
    preferences.setTrackDecorationStyle(track->decoration());
    preferences.setTrackDecorationOrientation(track->decorationOrientation());
    preferences.setCollapseSelectionMetricMarker(track->collapseSelectionMetrics());
    preferences.setTrackDrawingStyle(track->trackDrawingStyle());
    preferences.setAutomaticallyShowPointInfo(track->automaticallyShowPointInfo());
    preferences.setTrackAlpha(track->trackOpacity());
    preferences.setTrackThickness(track->trackThickness());
}

void TrackViewManagementController::updateZoomPreferences()
{
    if (!m_mapView)
        return;
    const AppPreferences& app = AppPreferences::sharedPreferences();
    QZMapPreferences& preferences = *m_mapView->preferences();
    // These values come from the shared application preferences, not from the document's track
    // settings.
    preferences.setAnimateZoomToTrack(app.mapAnimateZoomToTrack());
    preferences.setAnimateZoomToPlaces(app.mapAnimateZoomToPlaces());
    preferences.setTrackHighlightFocusMode(app.mapTrackHighlightFocusMode());
}
