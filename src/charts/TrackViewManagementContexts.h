/*
 * These are identities for key-value observation callbacks, one per kind of observed change. Each
 * is an inline constexpr array, so the language gives it a single address across all translation
 * units, and that address can be compared as the context pointer. Because the address is what
 * identifies a context, the text inside each array doesn't affect matching. The track settings'
 * contexts are generated from two X-macro lists, and a last array names the application's map
 * options that affect zooming.
 */
#pragma once

// Observation contexts of the map's track manager: one per observed key path, so a callback can
// tell what changed without comparing key paths.
inline constexpr char kTrackViewControllerUnitOptionsChangeContext[] = "kTrackViewControllerUnitOptionsChangeContext";
inline constexpr char kTrackViewControllerMapZoomOptionsChangeContext[] =
    "kTrackViewControllerMapZoomOptionsChangeContext";
inline constexpr char kTrackViewControllerZoneItemChangeContext[] = "kTrackViewControllerZoneItemChangeContext";
// There are two separate activity-track contexts, one for the change counter and one for the track
// itself, so a callback can tell which of the two fired.
inline constexpr char kTrackViewControllerActivityTrackChangeCounterChangeContext[] =
    "kTrackViewControllerActivityTrackChangeCounterChangeContext";
inline constexpr char kTrackViewControllerActivityTrackChangeContext[] =
    "kTrackViewControllerActivityTrackChangeContext";
inline constexpr char kTrackViewManagementControllerMapCollapseSelectionMetricMarkerChangeContext[] =
    "kTrackViewManagementControllerMapCollapseSelectionMetricMarkerChangeContext";
inline constexpr char kTrackViewManagementControllerMapProviderChangeContext[] =
    "kTrackViewManagementControllerMapProviderChangeContext";
inline constexpr char kTrackViewManagementControllerMapOverlayProviderChangeContext[] =
    "kTrackViewManagementControllerMapOverlayProviderChangeContext";

// The track settings, each with the context named after it.
#define TRACK_VIEW_PREFERENCE_CONTEXT(name, Name)                                                                     \
    inline constexpr char kTrackViewController##Name##ChangeContext[] = "kTrackViewController" #Name "ChangeContext";
// Each entry is (key path, capitalised name). TRACK_VIEW_PREFERENCE_CONTEXT uses only the
// capitalised name, so adding a setting here means adding one line with both spellings.
#define TRACK_VIEW_OBSERVED_PREFERENCES(X)                                                                            \
    X(showDirection, ShowDirection)                                                                                   \
    X(showMyMarkers, ShowMyMarkers)                                                                                   \
    X(showSplitMarkers, ShowSplitMarkers)                                                                             \
    X(absoluteSplitMetrics, AbsoluteSplitMetrics)                                                                     \
    X(showStops, ShowStops)                                                                                           \
    X(showStopDuration, ShowStopDuration)                                                                             \
    X(showPeaks, ShowPeaks)                                                                                           \
    X(numberOfPeaks, NumberOfPeaks)                                                                                   \
    X(showSegments, ShowSegments)                                                                                     \
    X(decorationOrientation, DecorationOrientation)
// Those whose reactions need the old value too.
#define TRACK_VIEW_OBSERVED_PREFERENCES_WITH_OLD(X)                                                                   \
    X(trackDrawingStyle, TrackDrawingStyle)                                                                           \
    X(decoration, Decoration)                                                                                         \
    X(primaryZonesIndex, PrimaryZonesIndex)                                                                           \
    X(secondaryZonesIndex, SecondaryZonesIndex)                                                                       \
    X(automaticallyShowPointInfo, AutomaticallyShowPointInfo)                                                         \
    X(trackOpacity, TrackOpacity)                                                                                     \
    X(trackThickness, TrackThickness)
// This expands one array per entry, 10 from the first list and 7 from the second. For example,
// X(showStops, ShowStops) becomes kTrackViewControllerShowStopsChangeContext[], holding the
// concatenated literal "kTrackViewController" "ShowStops" "ChangeContext". The helper macro is
// undefined straight afterwards so it can't leak into files that include this one.
TRACK_VIEW_OBSERVED_PREFERENCES(TRACK_VIEW_PREFERENCE_CONTEXT)
TRACK_VIEW_OBSERVED_PREFERENCES_WITH_OLD(TRACK_VIEW_PREFERENCE_CONTEXT)
#undef TRACK_VIEW_PREFERENCE_CONTEXT

// The application's map options that change how the map zooms.
inline constexpr const char* kTrackViewControllerMapZoomOptionKeys[] = {
    "mapZoomToSelectedActivity", "mapZoomToPaces", "mapAnimateZoomToTrack", "mapAnimateZoomToPlaces",
    "mapTrackHighlightFocusMode"};
