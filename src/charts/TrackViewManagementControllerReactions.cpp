// How the map's track manager answers each observed change.
#include "src/charts/TrackViewManagementController.h"

#include "framework/common/AppPreferences.h"
#include "framework/map/QZMapController.h"
#include "framework/map/QZMapPreferences.h"
#include "framework/map/QZMapView.h"
#include "src/charts/TrackViewManagementContexts.h"
#include "src/core/library/TarvikDocumentTrackPreferences.h"
#include "src/core/library/TarvikDocumentVariableConfigurationItem.h"
#include "src/core/library/TarvikDocumentZone.h"
#include "src/core/library/TarvikDocumentZones.h"
#include "src/core/library/TarvikDocumentZonesPreferences.h"
#include "src/core/model/Activity.h"

namespace {
// Contexts are compared by address, not by text, so only the exact context constants match.
bool isReactionContext(const void* context, const char* expected) { return context == expected; }

// Reports whether the key path is one of the listed zoom option keys.
bool isMapZoomOptionKey(const QString& keyPath)
{
    for (const char* key : kTrackViewControllerMapZoomOptionKeys)
        if (keyPath == QLatin1String(key))
            return true;
    return false;
}

// The zone set a stored index names; an index outside the configuration's sets is none.
const TarvikDocumentZones* storedZoneSet(const TarvikDocumentVariableConfiguration::ItemRef& configuration,
                                         qint64 index)
{
    // A missing configuration, or one without a zones configuration, also gives none.
    if (!configuration || !configuration->zonesConfiguration())
        return nullptr;
    const auto& zones = configuration->zonesConfiguration()->zones();
    // Example: with three zone sets, index 3 or -1 gives null and index 2 gives the last set.
    if (index < 0 || index >= qint64(zones.size()))
        return nullptr;
    return zones[qsizetype(index)].get();
}
} // namespace

// Markers of one kind, added to or taken off every track.
void TrackViewManagementController::showMarkersOfKind(bool show, const QString& typeId, bool laps, bool markers,
                                                      bool stops, bool peaks)
{
    // Adding picks the kind through the four flags, while removing goes by the type id, so each
    // caller passes a flag and a type id that name the same kind.
    if (show)
        addMarkers(laps, markers, stops, peaks, false);
    else
        removeUserMarkersWithTypeId(typeId);
}

// Returns true for every track-preference context it knows, even when missing map preferences mean
// nothing changes. Returns false when there are no effective track preferences or the context is
// unknown, so the caller can try the map-preference contexts next.
bool TrackViewManagementController::reactToTrackPreferenceChange(const void* context,
                                                                 const platform::KeyValueChange& change)
{
    const TrackPreferencesRef prefs = effectiveTrackPreferences();
    QZMapPreferences* mapPrefs = m_mapView ? m_mapView->preferences().get() : nullptr;
    if (!prefs)
        return false;
    if (isReactionContext(context, kTrackViewControllerShowDirectionChangeContext)) {
        // Direction markers stay hidden in recorder mode whatever the preference says.
        if (mapPrefs)
            mapPrefs->setShowsDirectionMarkers(prefs->showDirection() && !m_recorderMode);
    } else if (isReactionContext(context, kTrackViewControllerShowMyMarkersChangeContext)) {
        showMarkersOfKind(prefs->showMyMarkers(), kTrackViewControllerMarkerInfoTypeGeneralMarkerKey, false, true,
                          false, false);
    } else if (isReactionContext(context, kTrackViewControllerShowSplitMarkersChangeContext)) {
        showMarkersOfKind(prefs->showSplitMarkers(), kTrackViewControllerMarkerInfoTypeLapKey, true, false, false,
                          false);
    } else if (isReactionContext(context, kTrackViewControllerAbsoluteSplitMetricsChangeContext)) {
        // The lap markers' metrics count from another start now.
        if (prefs->showSplitMarkers()) {
            // The old lap markers are removed first so the rebuilt ones replace them instead of
            // being added alongside them.
            removeUserMarkersWithTypeId(kTrackViewControllerMarkerInfoTypeLapKey);
            addMarkers(true, false, false, false, false);
        }
    } else if (isReactionContext(context, kTrackViewControllerShowStopsChangeContext)) {
        showMarkersOfKind(prefs->showStops(), kTrackViewControllerMarkerInfoTypeStopKey, false, false, true, false);
    } else if (isReactionContext(context, kTrackViewControllerShowPeaksChangeContext)) {
        showMarkersOfKind(prefs->showPeaks(), kTrackViewControllerMarkerInfoTypePeakKey, false, false, false, true);
    } else if (isReactionContext(context, kTrackViewControllerNumberOfPeaksChangeContext)) {
        // Shown peaks follow the new count at once.
        if (prefs->showPeaks()) {
            removeUserMarkersWithTypeId(kTrackViewControllerMarkerInfoTypePeakKey);
            addMarkers(false, false, false, true, false);
        }
    } else if (isReactionContext(context, kTrackViewControllerShowStopDurationChangeContext)) {
        // Takes effect when the stop markers are next set up.
    } else if (isReactionContext(context, kTrackViewControllerShowSegmentsChangeContext)) {
        // Turning segments on adds their markers; turning them off removes both the segment
        // markers and the segment-info markers. In both cases the segment decoration is redone.
        if (prefs->showSegments()) {
            addMarkers(false, false, false, false, true);
        } else {
            removeUserMarkersWithTypeId(kTrackViewControllerMarkerInfoTypeSegmentKey);
            removeUserMarkersWithTypeId(kTrackViewControllerMarkerInfoTypeSegmentInfoKey);
        }
        redoSegmentDecoration();
    } else if (isReactionContext(context, kTrackViewControllerTrackDrawingStyleChangeContext)) {
        if (mapPrefs)
            mapPrefs->setTrackDrawingStyle(prefs->trackDrawingStyle());
    } else if (isReactionContext(context, kTrackViewControllerDecorationChangeContext)) {
        // Tracks added while decoration was off carry no zone colours yet.
        bool wasOn = true;
        // wasOn is set false when the old value is not a number, and then no redecoration happens.
        // Example: an old value of 0 and a new value of 2 redecorates, while 1 to 2 only updates
        // the map style.
        const qint64 oldValue = change.oldValue.toLongLong(&wasOn);
        if (wasOn && oldValue == 0 && prefs->decoration() != 0)
            redecorateTracks();
        if (mapPrefs)
            mapPrefs->setTrackDecorationStyle(prefs->decoration());
    } else if (isReactionContext(context, kTrackViewControllerDecorationOrientationChangeContext)) {
        if (mapPrefs)
            mapPrefs->setTrackDecorationOrientation(prefs->decorationOrientation());
    } else if (isReactionContext(context, kTrackViewControllerPrimaryZonesIndexChangeContext)
               || isReactionContext(context, kTrackViewControllerSecondaryZonesIndexChangeContext)) {
        // Either zone index changing recolours the tracks against the newly chosen zone sets.
        redecorateTracks();
    } else if (isReactionContext(context, kTrackViewControllerAutomaticallyShowPointInfoChangeContext)) {
        if (mapPrefs)
            mapPrefs->setAutomaticallyShowPointInfo(prefs->automaticallyShowPointInfo());
    } else if (isReactionContext(context, kTrackViewControllerTrackOpacityChangeContext)
               || isReactionContext(context, kTrackViewControllerTrackThicknessChangeContext)) {
        if (mapPrefs) {
            // Opacity and thickness are both pushed to the map whenever either one changes.
            mapPrefs->setTrackAlpha(prefs->trackOpacity());
            mapPrefs->setTrackThickness(prefs->trackThickness());
        }
    } else {
        // An unknown context is left for the map-preference reactions.
        return false;
    }
    return true;
}

// Tracks are redecorated only when decoration is on and the changed zone belongs to the primary or
// secondary zone set of the current configuration.
void TrackViewManagementController::zoneItemDidChange(const TarvikDocumentZone& zone)
{
    const TrackPreferencesRef prefs = effectiveTrackPreferences();
    if (!prefs || prefs->decoration() == 0)
        return;
    const TarvikDocumentZones* owner = zone.owner();
    if (!owner)
        return;
    if (owner != storedZoneSet(m_currentConfiguration, prefs->primaryZonesIndex())
        && owner != storedZoneSet(m_currentConfiguration, prefs->secondaryZonesIndex()))
        return;
    // The zone set whose options are changing is redecorated after its did notification.
    if (owner == m_zonesOptionChangingInProgress)
        return;
    redecorateTracks();
}

// Copies map-side changes back into the track preferences, the reverse direction of the
// track-preference reactions. Returns false only for an unknown context; missing preferences still
// count as handled.
bool TrackViewManagementController::reactToMapPreferenceChange(const void* context)
{
    const TrackPreferencesRef prefs = effectiveTrackPreferences();
    QZMapPreferences* mapPrefs = m_mapView ? m_mapView->preferences().get() : nullptr;
    if (isReactionContext(context, kTrackViewManagementControllerMapCollapseSelectionMetricMarkerChangeContext)) {
        if (prefs && mapPrefs)
            prefs->setCollapseSelectionMetrics(mapPrefs->collapseSelectionMetricMarker());
    } else if (isReactionContext(context, kTrackViewManagementControllerMapProviderChangeContext)) {
        if (prefs && mapPrefs)
            prefs->setMapProviderIndex(mapPrefs->currentMapProviderIndex());
    } else if (isReactionContext(context, kTrackViewManagementControllerMapOverlayProviderChangeContext)) {
        if (prefs && mapPrefs) {
            const qsizetype index = mapPrefs->currentMapOverlayProviderIndex();
            // A negative overlay index is stored as kNoOverlay.
            prefs->setMapOverlayProviderIndex(index < 0 ? TarvikDocumentTrackPreferences::kNoOverlay : index);
        }
    } else {
        return false;
    }
    return true;
}

// Contexts are tried in a fixed order: activity, zone, unit and zoom contexts here, then the
// track-preference contexts, then the map-preference contexts. A context that none of these know
// is ignored.
void TrackViewManagementController::observeValueForKeyPath(const QString& keyPath, platform::Object* object,
                                                           const platform::KeyValueChange& change,
                                                           const void* context)
{
    // The two activity contexts split the work by editing state: a change-counter bump redisplays
    // the track only outside editing, and a track change replaces it only while editing.
    if (isReactionContext(context, kTrackViewControllerActivityTrackChangeCounterChangeContext)) {
        // An object that is not an Activity casts to null here.
        const TrackInfoRef info = infoForActivity(dynamic_cast<const Activity*>(object));
        if (info && !(m_mapView && m_mapView->editing()))
            redisplayActivity(info->activity);
    } else if (isReactionContext(context, kTrackViewControllerActivityTrackChangeContext)) {
        const TrackInfoRef info = infoForActivity(dynamic_cast<const Activity*>(object));
        if (info && m_mapView && m_mapView->editing())
            replaceTrackForActivity(info->activity);
    } else if (isReactionContext(context, kTrackViewControllerZoneItemChangeContext)) {
        if (const auto* zone = dynamic_cast<const TarvikDocumentZone*>(object))
            zoneItemDidChange(*zone);
    } else if (isReactionContext(context, kTrackViewControllerUnitOptionsChangeContext)) {
        // The distance units shown on the map follow the app-wide preference.
        if (m_mapView)
            m_mapView->preferences()->setMetricUnitsForDistance(AppPreferences::sharedPreferences().metricUnitsForDistance());
    } else if (isReactionContext(context, kTrackViewControllerMapZoomOptionsChangeContext)) {
        // Under this context, only the listed zoom keys cause an update.
        if (isMapZoomOptionKey(keyPath))
            updateZoomPreferences();
    } else if (!reactToTrackPreferenceChange(context, change)) {
        reactToMapPreferenceChange(context);
    }
}
