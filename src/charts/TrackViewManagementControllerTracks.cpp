/*
 * Keeps the map's activity tracks in step with a list of wanted activities. showActivities
 * compares that list with m_activityTracks, removes tracks that are no longer wanted, adds map
 * track controllers for new activities, then recolours all tracks and zooms. Each shown activity
 * has one TrackInfo, keyed by its map track controller's dictionary key, holding the activity, its
 * converted coordinate track, a quick-metrics controller and the map track controller. Lookups by
 * activity scan that map linearly. Later calls append or replace points, highlight a lap or remove
 * tracks, and each one does nothing when the activity has no TrackInfo.
 */
#include "src/charts/TrackViewManagementController.h"

#include "framework/common/AppPreferences.h"
#include "framework/drawing/ChartColors.h"
#include "framework/map/QZMapController.h"
#include "framework/map/QZMapTrackController.h"
#include "framework/map/QZMapView.h"
#include "src/charts/ChartSeriesPointsGeneration.h"
#include "src/charts/TarvikChartSelectionCoordinator.h"
#include "src/charts/TarvikQuickMetricsController.h"
#include "src/core/calc/TarvikSegment.h"
#include "src/core/library/TarvikDocumentTrackPreferences.h"
#include "src/core/model/Activity.h"
#include "src/core/model/GeoCoordinateMapConversion.h"
#include "src/core/model/LapMetrics.h"

#include <algorithm>

// Stale tracks are removed before new ones are added, and colours are reset only after both steps,
// because resetTrackColors depends on the final number of shown tracks. When the map will zoom to
// the selection afterwards, new tracks are added without an immediate per-track update.
void TrackViewManagementController::showActivities(const ActivityList& activities,
                                                   const QList<platform::Ref<TarvikSegment>>& segments)
{
    // Both lists stay empty when the filter finds nothing, because it only writes lists that are
    // non-empty.
    ActivityList newActivities;
    TrackInfoList infosToRemove;
    filterNewAndRemoveOldActivities(activities, &newActivities, &infosToRemove);
    removeTracksForInfos(infosToRemove);

    const AppPreferences& app = AppPreferences::sharedPreferences();
    const bool zoomToSelection = app.mapZoomToSelectedActivity();
    const bool zoomToSegments = app.mapZoomToSelectedSegments();
    showNewActivities(newActivities, !zoomToSelection);
    resetTrackColors();

    // joined stays null without segments or when no segment yields extents. Example: two segments
    // with extents A and B give A joined with B.
    Ref<QZMapExtents> joined;
    if (zoomToSegments) {
        for (const auto& segment : segments) {
            const Ref<QZMapExtents> extents = segment ? mapExtents(segment->extents()) : nullptr;
            if (!extents)
                continue;
            joined = joined ? joined->mapExtentsByAddingExtents(*extents) : extents;
        }
    }
    // The map zooms for the selection even with null extents, but for segments only when some
    // extents were joined.
    if (m_mapView && (zoomToSelection || (zoomToSegments && joined)))
        m_mapView->controller()->zoomAllWithOption(1, joined);
}

void TrackViewManagementController::showNewActivities(const ActivityList& activities, bool updateImmediately)
{
    // Step-distance tables are prepared before any track is added.
    setCurrentConfigurationForActivities(activities);
    prepareStepDistancesForActivities(activities);
    const bool recorder = m_mapView && m_mapView->preferences()->recorderMode();
    for (const ActivityRef& activity : activities) {
        // Outside recorder mode, activities without coordinate information get no track; in
        // recorder mode they start empty and receive points later.
        if (activity && (recorder || activity->hasTrackDataCoordinatesInformation()))
            addActivity(activity, updateImmediately);
    }
}

void TrackViewManagementController::prepareStepDistancesForActivities(const ActivityList& activities)
{
    // shown collects every track already on the map plus every incoming one, so
    // keepOnlyUnchangedTracks is given the full set of tracks that are still in use.
    std::vector<TrackRef> shown;
    for (const auto& [key, info] : m_activityTracks)
        shown.push_back(info->activity->track());
    std::vector<TrackRef> missing;
    const TrackPreferencesRef prefs = effectiveTrackPreferences();
    // In recorder mode, or with decoration 0, no new tables are built, although pruning still
    // happens.
    const bool decorated = !m_recorderMode && prefs && prefs->decoration() != 0;
    for (const ActivityRef& activity : activities) {
        const TrackRef track = activity ? activity->track() : nullptr;
        if (!track)
            continue;
        shown.push_back(track);
        // A table is built only for a decorated track that has coordinates and no existing table.
        if (decorated && activity->hasTrackDataCoordinatesInformation() && !m_stepDistances.tableForTrack(track))
            missing.push_back(track);
    }
    m_stepDistances.keepOnlyUnchangedTracks(shown);
    // makeStepDistanceTables is built in one batch, and its results pair with missing by position.
    const auto tables = chartpoints::makeStepDistanceTables(missing);
    for (size_t i = 0; i < missing.size(); ++i)
        m_stepDistances.keep(missing[i], tables[i]);
}

void TrackViewManagementController::addActivity(const ActivityRef& activity, bool updateImmediately)
{
    if (!activity || !m_mapView)
        return;
    const Track::size_type pointCount = activity->track() ? activity->track()->size() : 0;
    // The whole track is converted from point 0. When there are no points, an empty track is used
    // instead, so the recorder-mode case below still has a track to show.
    QZMapTrackRef converted = pointCount ? convertedTrackFromActivityTrack(*activity->track(), 0)
                                         : std::make_shared<QZMapExtents::Track>();
    // A track without one valid coordinate shows nothing (recorder mode adds points later).
    const bool recorder = m_mapView->preferences()->recorderMode();
    if (converted->empty() && !recorder)
        return;

    auto metrics = std::make_shared<TarvikQuickMetricsController>(m_athlete);
    metrics->setActivity(activity);
    // The dynamic_cast yields null when the selection coordinator does not implement the map
    // delegate interface; addTrack then receives a null delegate.
    auto* selectionDelegate = dynamic_cast<QZMapTrackControllerSelectionDelegate*>(m_selectionCoordinator);
    QZMapTrackController* mapTrack =
        m_mapView->controller()->addTrack(converted, true, selectionDelegate, this, this, true);
    // When the map refuses the track, nothing is stored and no observers are added.
    if (!mapTrack)
        return;
    mapTrack->setRepresentedObject(activity);

    auto info = std::make_shared<TrackInfo>();
    info->activity = activity;
    info->track = converted;
    info->metricsController = std::move(metrics);
    info->mapTrackController = mapTrack;
    // The TrackInfo is keyed by the controller, so infoForTrackController finds it directly;
    // lookups by activity must scan.
    m_activityTracks[dictionaryKeyForTrackController(mapTrack)] = info;

    // Decoration, segments and markers are applied only outside recorder mode and only when
    // effective preferences exist.
    if (!m_recorderMode) {
        if (const TrackPreferencesRef prefs = effectiveTrackPreferences()) {
            if (prefs->decoration() != 0)
                decorateTrackOfTrackController(*mapTrack);
            if (prefs->showSegments())
                decorateSegmentsOfTrackController(*mapTrack);
            setupMarkersForTrackController(*mapTrack, prefs->showSplitMarkers(), prefs->showMyMarkers(),
                                           prefs->showStops(), prefs->showPeaks(), prefs->showSegments(), std::nullopt,
                                           activity, false);
        }
    }
    // Every stored activity gets observers here; removeTrackForInfo removes them again.
    addObserversForActivity(activity);
    if (updateImmediately)
        m_mapView->controller()->updateTrackOfController(*mapTrack);
}

void TrackViewManagementController::redisplayActivity(const ActivityRef& activity)
{
    // Any existing track is removed first. If the activity now fails addActivity's checks, it ends
    // up with no track at all.
    if (const TrackInfoRef info = infoForActivity(activity.get()))
        removeTrackForInfo(info);
    addActivity(activity, true);
}

void TrackViewManagementController::appendNewTrackPointsForActivity(const ActivityRef& activity)
{
    const TrackInfoRef info = infoForActivity(activity.get());
    if (!info || !m_mapView || !activity->track())
        return;
    QZMapTrackController& mapTrack = *info->mapTrackController;
    qint64 start = 0;
    // Conversion resumes after the track point that the last map coordinate represents. Example:
    // if the last coordinate represents point 41, conversion starts at 42. Without a last
    // coordinate or a found index, the whole track is converted from 0.
    if (const Ref<QZMapCoordinate> last = mapTrack.lastCoordinate()) {
        const qint64 lastIndex = trackPointIndexFromCoordinateRepresentedObject(*last);
        if (lastIndex != TrackViewManagementPointIndexInfo::kNotFound)
            start = lastIndex + 1;
    }
    const QZMapTrackRef added = convertedTrackFromActivityTrack(*activity->track(), start);
    mapTrack.addCoordinatesToTrack(*added);
    m_mapView->controller()->updateTrackOfController(mapTrack);
}

void TrackViewManagementController::replaceTrackForActivity(const ActivityRef& activity)
{
    const TrackInfoRef info = infoForActivity(activity.get());
    if (!info || !m_mapView)
        return;
    QZMapTrackController& mapTrack = *info->mapTrackController;
    // The selection is cleared so that no selection refers to coordinates that are about to be
    // replaced. An activity without a track is replaced by an empty one.
    mapTrack.selectCoordinates({});
    const QZMapTrackRef converted = activity->track() ? convertedTrackFromActivityTrack(*activity->track(), 0)
                                                      : std::make_shared<QZMapExtents::Track>();
    mapTrack.replaceCoordinates(*converted);
    m_mapView->controller()->updateTrackOfController(mapTrack);
}

void TrackViewManagementController::removeTrackForInfo(const TrackInfoRef& info)
{
    if (!info)
        return;
    removeObserversForActivity(info->activity);
    // The key is computed while info still holds the controller, before the entry is erased.
    const void* key = dictionaryKeyForTrackController(info->mapTrackController);
    // Dropped before the map track goes, so that its pointer never names a freed controller.
    m_activityTracks.erase(key);
    if (m_mapView)
        m_mapView->controller()->removeTrackController(info->mapTrackController);
}

void TrackViewManagementController::removeTracksForInfos(const TrackInfoList& infos)
{
    for (const TrackInfoRef& info : infos)
        removeTrackForInfo(info);
}

void TrackViewManagementController::removeAllTrackInfos()
{
    // The infos are copied out first because removeTrackForInfo erases entries from
    // m_activityTracks, and erasing while iterating the map would invalidate the loop.
    TrackInfoList infos;
    for (const auto& [key, info] : m_activityTracks)
        infos.append(info);
    removeTracksForInfos(infos);
}

TrackViewManagementController::ActivityList TrackViewManagementController::allDisplayedActivities() const
{
    ActivityList activities;
    for (const auto& [key, info] : m_activityTracks)
        activities.append(info->activity);
    return activities;
}

TrackViewManagementController::TrackInfoRef TrackViewManagementController::infoForActivity(const Activity* activity) const
{
    // Matching is by pointer identity with the stored activity.
    for (const auto& [key, info] : m_activityTracks) {
        if (info->activity.get() == activity)
            return info;
    }
    return nullptr;
}

TrackViewManagementController::TrackInfoRef
TrackViewManagementController::infoForTrackController(const QZMapTrackController* controller) const
{
    const auto found = m_activityTracks.find(dictionaryKeyForTrackController(controller));
    return found == m_activityTracks.end() ? nullptr : found->second;
}

void TrackViewManagementController::filterNewAndRemoveOldActivities(const ActivityList& activities,
                                                                    ActivityList* newActivities,
                                                                    TrackInfoList* infosToRemove) const
{
    TrackInfoList remove;
    for (const auto& [key, info] : m_activityTracks) {
        // Each stored activity absent from the new list is queued for removal; each listed
        // activity without a TrackInfo counts as new.
        if (!activities.contains(info->activity))
            remove.append(info);
    }
    ActivityList added;
    for (const ActivityRef& activity : activities) {
        if (!infoForActivity(activity.get()))
            added.append(activity);
    }
    // Outputs are written only when non-empty and may be null, so callers must pass empty lists.
    if (infosToRemove && !remove.isEmpty())
        *infosToRemove = remove;
    if (newActivities && !added.isEmpty())
        *newActivities = added;
}

void TrackViewManagementController::showLap(const LapMetrics* lap, const Activity* activity)
{
    if (!infoForActivity(activity))
        return;
    // A null lap clears the highlight instead of setting one.
    if (!lap)
        removeTrackHighlightOfActivity(activity);
    else
        highlightTrackOfActivity(activity, lap->trackStartIndex(), lap->trackEndIndex());
}

void TrackViewManagementController::removeTrackHighlightOfActivity(const Activity* activity)
{
    if (const TrackInfoRef info = infoForActivity(activity))
        info->mapTrackController->removeTrackHighlights();
}

void TrackViewManagementController::highlightTrackOfActivity(const Activity* activity, qint64 fromIndex, qint64 toIndex)
{
    const TrackInfoRef info = infoForActivity(activity);
    if (!info)
        return;
    // A lap may end past the last recorded point; its highlight then ends at the last one.
    const qint64 lastIndex = activity->track() ? qint64(activity->track()->size()) - 1 : -1;
    // from searches forward and to searches backward for points with valid coordinates. Example:
    // with a 300-point track, a lap from 10 to 500 clamps its end to 299 and searches back from
    // there.
    const qint64 from = activity->trackPointIndexWithValidCoordinateBeginningAtIndex(fromIndex, 1);
    const qint64 to = activity->trackPointIndexWithValidCoordinateBeginningAtIndex(std::min(toIndex, lastIndex), -1);
    platform::IndexSet indexes;
    // Negative or not-found indexes are dropped; when from equals to, the set holds one index.
    for (const qint64 index : {from, to}) {
        if (index >= 0 && index != TrackViewManagementPointIndexInfo::kNotFound)
            indexes.addIndex(index);
    }
    // Track-point indexes are mapped to positions in the converted track, and the highlight needs
    // two distinct positions, so a one-point range highlights nothing.
    const platform::IndexSet positions = mappedIndexes(indexes, *info->track, false);
    if (positions.count() < 2)
        return;
    info->mapTrackController->highlightTrackFromIndex(positions.firstIndex(), positions.lastIndex());
    if (m_mapView)
        m_mapView->controller()->scrollToTrackOfController(*info->mapTrackController);
}

void TrackViewManagementController::resetTrackColors()
{
    // A single track gets the default colour; with two or more tracks, each colour comes from the
    // activity's selection order index.
    const bool several = m_activityTracks.size() >= 2;
    for (const auto& [key, info] : m_activityTracks) {
        info->mapTrackController->setTrackColor(
            several ? colorForMultiSeriesChartSeriesWithIndex(info->activity->selectionOrderIndex()) : platform::Color());
    }
}
