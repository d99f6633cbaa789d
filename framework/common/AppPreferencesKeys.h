/*
 * Lists every stored application setting once, as X-macro tables: a caller defines a macro X,
 * passes it to a list, and gets one expansion per entry. Lists are split by value type and by
 * whether an entry carries a registered default, because entries with a default take three
 * arguments and those without take two, so one X cannot expand both. Each entry's first token
 * serves both as the stored key string (through #key) and as the getter's name, and "set" is
 * pasted before the second token to name the setter. The hidden-root-node list names a tree,
 * Activity or Equipment, which is pasted into k##Tree##HiddenRootsKey to pick the 32-bit bit set
 * that each per-node switch reads and writes. The runtime currentlyUpdatingGroups flag is raised
 * around every such switch change.
 */
#pragma once

// The stored settings of AppPreferences, one entry each: the user-defaults key (also the
// getter), the setter's name without "set", and the registered default where there is one.

#define TARVIK_BOOL_PREFERENCES(X)                                                       \
    X(setRegionInfoDuringImport, SetRegionInfoDuringImport, true)                        \
    X(findLocationsDuringImport, FindLocationsDuringImport, true)                        \
    X(obtainWeatherInformationDuringImport, ObtainWeatherInformationDuringImport, true)  \
    X(alwaysObtainPastWeather, AlwaysObtainPastWeather, false)                           \
    X(joinActivitiesDuringImport, JoinActivitiesDuringImport, false)                     \
    X(mergeActivitiesDuringImport, MergeActivitiesDuringImport, false)                   \
    X(applyLocationChangeToOtherActivities, ApplyLocationChangeToOtherActivities, true)  \
    X(detectStopsDuringImport, DetectStopsDuringImport, true)                            \
    X(correctElevationDuringImport, CorrectElevationDuringImport, true)                  \
    X(useOriginalLapDataForNewActivities, UseOriginalLapDataForNewActivities, false)     \
    X(useSpeedSensorDataForNewActivities, UseSpeedSensorDataForNewActivities, false)     \
    X(skipImportOfDeletedActivitiesDuringImport, SkipImportOfDeletedActivitiesDuringImport, true) \
    X(useActivityTypePresetDuringImport, UseActivityTypePresetDuringImport, true)        \
    X(importAutoLapsDuringImport, ImportAutoLapsDuringImport, false)                     \
    X(updateTrainingThresholds, UpdateTrainingThresholds, true)                          \
    X(addEstimatedPowerAfterImport, AddEstimatedPowerAfterImport, false)                 \
    X(setRegionInfoForGPSLessActivitiesDuringImport, SetRegionInfoForGPSLessActivitiesDuringImport, true) \
    X(checkFileHashesDuringImport, CheckFileHashesDuringImport, true)                    \
    X(importEmptyActivities, ImportEmptyActivities, false)                               \
    X(importFitlogNameAsRoute, ImportFitlogNameAsRoute, false)                           \
    X(preferBarometricElevationReading, PreferBarometricElevationReading, false)         \
    X(dontSyncUsingLegacyMethod, DontSyncUsingLegacyMethod, false)                       \
    X(restoreOpenDocuments, RestoreOpenDocuments, true)                                  \
    X(restoreMostRecentlyClosedDocument, RestoreMostRecentlyClosedDocument, true)        \
    X(autosaveDocumentsAndDrafts, AutosaveDocumentsAndDrafts, false)                     \
    X(recalculateActivitiesDuringUpgrade, RecalculateActivitiesDuringUpgrade, true)      \
    X(recalculateRegionDuringUpgrade, RecalculateRegionDuringUpgrade, true)              \
    X(suuntoMoveslink1Enabled, SuuntoMoveslink1Enabled, true)                            \
    X(toolsVisible, ToolsVisible, true)                                                  \
    X(toolsTrackViewExpanded, ToolsTrackViewExpanded, true)                              \
    X(toolsChartViewExpanded, ToolsChartViewExpanded, true)                              \
    X(toolsZonesViewExpanded, ToolsZonesViewExpanded, true)                              \
    X(trackPathZonesOnLeftHandSide, TrackPathZonesOnLeftHandSide, false)                 \
    X(hideChartAutomatically, HideChartAutomatically, true)                              \
    X(selectMostRecentActivityAfterLaunch, SelectMostRecentActivityAfterLaunch, true)    \
    X(selectMostRecentActivityAfterImport, SelectMostRecentActivityAfterImport, false)   \
    X(largeSidebar, LargeSidebar, false)                                                 \
    X(autoDismissSyncManagerSheet, AutoDismissSyncManagerSheet, true)                    \
    X(mainToolbarVisible, MainToolbarVisible, true)                                      \
    X(showAchievements, ShowAchievements, true)                                          \
    X(mapZoomToSelectedActivity, MapZoomToSelectedActivity, true)                        \
    X(mapZoomToSelectedSegments, MapZoomToSelectedSegments, true)                        \
    X(mapZoomToPaces, MapZoomToPaces, true)                                              \
    X(mapZoomToPlacesSlightly, MapZoomToPlacesSlightly, false)                           \
    X(mapAnimateZoomToTrack, MapAnimateZoomToTrack, true)                                \
    X(mapAnimateZoomToPlaces, MapAnimateZoomToPlaces, true)                              \
    X(mapInitiallyShowFastestSegment, MapInitiallyShowFastestSegment, true)              \
    X(WiFiSyncAutomatic, WiFiSyncAutomatic, true)                                        \
    X(WiFiSyncSyncDeletions, WiFiSyncSyncDeletions, false)                               \
    X(recorderUsesBluetooth, RecorderUsesBluetooth, true)                                \
    X(recorderUsesGPS, RecorderUsesGPS, true)                                            \
    X(recorderUsesHealthKitMonitor, RecorderUsesHealthKitMonitor, false)

// Booleans with no registered default: two arguments per entry, so they need an X of two
// parameters rather than the three-parameter X used by TARVIK_BOOL_PREFERENCES.
#define TARVIK_BOOL_PREFERENCES_WITHOUT_DEFAULT(X)                       \
    X(showActivityLapDetailsWindow, ShowActivityLapDetailsWindow)       \
    X(recorderShowsBigFontValue, RecorderShowsBigFontValue)             \
    X(recorderUsesHighContrast, RecorderUsesHighContrast)               \
    X(dontAskToAddDemoActivities, DontAskToAddDemoActivities)

// 64-bit signed integers.
#define TARVIK_INTEGER_PREFERENCES(X)                                                    \
    X(inspectorPageIndex, InspectorPageIndex, 0)                                         \
    X(zonesInspectorSelectionIndex, ZonesInspectorSelectionIndex, 0)                     \
    X(trackThumbnailGranularity, TrackThumbnailGranularity, 1)                           \
    X(mapTileCounter, MapTileCounter, 0)                                                 \
    X(metabolismCalculationIndex, MetabolismCalculationIndex, 0)                         \
    X(metabolismActivityLevelIndex, MetabolismActivityLevelIndex, 0)                     \
    X(cloudDownloadLimit, CloudDownloadLimit, 200)                                       \
    X(cloudSyncLimitIndex, CloudSyncLimitIndex, 1)                                       \
    X(currentIPhoneSyncLimitIndex, CurrentIPhoneSyncLimitIndex, 1)                       \
    X(socialPostingChartImageSizeIndex, SocialPostingChartImageSizeIndex, 1)             \
    X(socialPostingMapImageSizeIndex, SocialPostingMapImageSizeIndex, 1)                 \
    X(healthKitItemConsolidationThreshold, HealthKitItemConsolidationThreshold, 300)

// Integers with no registered default, again two arguments per entry; they are kept apart from the
// list above only because they carry no third argument.
#define TARVIK_INTEGER_PREFERENCES_WITHOUT_DEFAULT(X)               \
    X(exportFormatSelectionIndex, ExportFormatSelectionIndex)       \
    X(firstWeekDay, FirstWeekDay)                                   \
    X(activeIOSViewIndex, ActiveIOSViewIndex)                       \
    X(iOSNewUserFormSkipped, IOSNewUserFormSkipped)

// Unsigned settings with defaults, three arguments each like the boolean and integer lists;
// currentActivityJoinThresholdIndex starts at 8, the others at 0.
#define TARVIK_UNSIGNED_PREFERENCES(X)                                                   \
    X(fitlogCategoryImportOption, FitlogCategoryImportOption, 0)                         \
    X(currentActivityJoinThresholdIndex, CurrentActivityJoinThresholdIndex, 8)           \
    X(sidebarBadgeOption, SidebarBadgeOption, 0)

// The two bit sets behind the sidebar's hidden root nodes: each per-node switch in
// TARVIK_HIDDEN_ROOT_NODE_PREFERENCES sets or clears one flag in one of them. The activity set
// starts at 2, so only the bit of value 2 is set, and the equipment set starts at 0, with no bit
// set. Their keys must equal the strings kActivityHiddenRootsKey and kEquipmentHiddenRootsKey
// hold, since switch changes are announced under those keys.
#define TARVIK_INT32_PREFERENCES(X)                                                      \
    X(activityGroupsHiddenRootNodes, ActivityGroupsHiddenRootNodes, 2)                   \
    X(equipmentGroupsHiddenRootNodes, EquipmentGroupsHiddenRootNodes, 0)

// Strings with a registered default; lastImportDirectory has none.
#define TARVIK_STRING_PREFERENCES(X)                                                     \
    X(GRaysWinTecWBTDeviceName, GRaysWinTecWBTDeviceName, "cu.G-Rays2-SPPslave-1")       \
    X(tomTomDeviceName, TomTomDeviceName, "TomTom GPS Watch")

// Strings without a registered default, two arguments per entry, among them the two scope-bar
// contexts of the activity-type and equipment windows.
#define TARVIK_STRING_PREFERENCES_WITHOUT_DEFAULT(X)                                     \
    X(lastImportDirectory, LastImportDirectory)                                          \
    X(activityTypesWindowSelectedScopeBarButtonContext, ActivityTypesWindowSelectedScopeBarButtonContext) \
    X(activityEquipmentWindowSelectedScopeBarButtonContext, ActivityEquipmentWindowSelectedScopeBarButtonContext)

// Arrays of strings.
#define TARVIK_STRING_ARRAY_PREFERENCES(X)                                               \
    X(collapsedAthleteLogPanes, CollapsedAthleteLogPanes)

// Arrays of property-list values, kept for the phone app.
#define TARVIK_ARRAY_PREFERENCES(X)                                                      \
    X(iOSVisibleActivityViewPanes, IOSVisibleActivityViewPanes)                          \
    X(iOSVisibleAthleteViewPanes, IOSVisibleAthleteViewPanes)                            \
    X(knownBluetoothSensors, KnownBluetoothSensors)                                      \
    X(recorderMetricSetup, RecorderMetricSetup)

// Maps keyed by string. lastSelectedActivityIds maps a document id to the id of the activity last
// selected in it, and securityScopedSyncItemURLs maps a folder URL's fully encoded text to that
// folder's absolute local path.
#define TARVIK_DICTIONARY_PREFERENCES(X)                                                 \
    X(lastSelectedActivityIds, LastSelectedActivityIds)                                  \
    X(securityScopedSyncItemURLs, SecurityScopedSyncItemURLs)                            \
    X(pairedSensors, PairedSensors)                                                      \
    X(activityDefaultValuesStore, ActivityDefaultValuesStore)

// Raw byte data; a single entry, with no registered default.
#define TARVIK_DATA_PREFERENCES(X)                                                       \
    X(securityScopedPublishingURLData, SecurityScopedPublishingURLData)

// Settings that live only while the application runs.
#define TARVIK_RUNTIME_BOOL_PREFERENCES(X)                                               \
    X(currentlyUpdatingGroups, CurrentlyUpdatingGroups)                                  \
    X(sessionSyncEverythingFlag, SessionSyncEverythingFlag)

// Runtime integers, two arguments per entry like the runtime booleans above: the selected tab
// index of each details view plus that of the track configuration.
#define TARVIK_RUNTIME_INTEGER_PREFERENCES(X)                                            \
    X(sessionActivityDetailsTabIndex, SessionActivityDetailsTabIndex)                    \
    X(sessionActivityLapDetailsTabIndex, SessionActivityLapDetailsTabIndex)              \
    X(sessionEquipmentDetailsTabIndex, SessionEquipmentDetailsTabIndex)                  \
    X(sessionAthleteItemDetailsTabIndex, SessionAthleteItemDetailsTabIndex)              \
    X(sessionSegmentDetailsTabIndex, SessionSegmentDetailsTabIndex)                      \
    X(selectedTrackConfigurationTabIndex, SelectedTrackConfigurationTabIndex)

// One switch per root node of the sidebar trees over the hidden-root-node bit sets:
// the key, the setter's name without "set", the tree (Activity or Equipment) and the flag.
#define TARVIK_HIDDEN_ROOT_NODE_PREFERENCES(X)                                                                                                                   \
    X(activityGroupsHiddenRootNodesRegion, ActivityGroupsHiddenRootNodesRegion, Activity, ActivityGroupRootNodeRegion)                                           \
    X(activityGroupsHiddenRootNodesLocation, ActivityGroupsHiddenRootNodesLocation, Activity, ActivityGroupRootNodeLocation)                                     \
    X(activityGroupsHiddenRootNodesDate, ActivityGroupsHiddenRootNodesDate, Activity, ActivityGroupRootNodeDate)                                                 \
    X(activityGroupsHiddenRootNodesDistance, ActivityGroupsHiddenRootNodesDistance, Activity, ActivityGroupRootNodeDistance)                                     \
    X(activityGroupsHiddenRootNodesDuration, ActivityGroupsHiddenRootNodesDuration, Activity, ActivityGroupRootNodeDuration)                                     \
    X(activityGroupsHiddenRootNodesRating, ActivityGroupsHiddenRootNodesRating, Activity, ActivityGroupRootNodeRating)                                           \
    X(activityGroupsHiddenRootNodesTag, ActivityGroupsHiddenRootNodesTag, Activity, ActivityGroupRootNodeTag)                                                    \
    X(activityGroupsHiddenRootNodesEquipment, ActivityGroupsHiddenRootNodesEquipment, Activity, ActivityGroupRootNodeEquipment)                                  \
    X(equipmentGroupsHiddenRootNodesMileage, EquipmentGroupsHiddenRootNodesMileage, Equipment, EquipmentGroupRootNodeMileage)                                    \
    X(equipmentGroupsHiddenRootNodesRating, EquipmentGroupsHiddenRootNodesRating, Equipment, EquipmentGroupRootNodeRating)                                       \
    X(equipmentGroupsHiddenRootNodesTag, EquipmentGroupsHiddenRootNodesTag, Equipment, EquipmentGroupRootNodeTag)                                                \
    X(equipmentGroupsHiddenRootNodesBrand, EquipmentGroupsHiddenRootNodesBrand, Equipment, EquipmentGroupRootNodeBrand)                                          \
    X(equipmentGroupsHiddenRootNodesUsage, EquipmentGroupsHiddenRootNodesUsage, Equipment, EquipmentGroupRootNodeUsage)                                          \
    X(activityGroupsHiddenRootNodesRegionLocation, ActivityGroupsHiddenRootNodesRegionLocation, Activity, ActivityGroupRootNodeRegionLocation)                   \
    X(activityGroupsHiddenRootNodesRegionRoute, ActivityGroupsHiddenRootNodesRegionRoute, Activity, ActivityGroupRootNodeRegionRoute)                            \
    X(activityGroupsHiddenRootNodesEquipmentShowRetired, ActivityGroupsHiddenRootNodesEquipmentShowRetired, Activity, ActivityGroupRootNodeEquipmentShowRetired)
