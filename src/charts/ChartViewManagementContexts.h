/*
 * Defines the observation contexts the chart manager registers with, and three tables that pair
 * each observed key path with its context: one for chart configuration items, one for activities
 * and one for zones. Each context is an inline constexpr variable, so every file that includes the
 * header shares a single address for it, and a context can be matched by pointer.
 */
#pragma once

#include <QString>

// Observation contexts of the chart manager: one per observed key path, so a callback can
// tell what changed without comparing key paths.
inline constexpr char kChartViewManagementUnitOptionsChangeContext[] = "kChartViewManagementUnitOptionsChangeContext";
// This context and the ones through the top zone index appear in none of the tables below. Each
// context's text repeats its own constant name, so no two contexts share their content either.
inline constexpr char kChartViewManagementChartPreferenceNeedingUpdateChangeContext[] =
    "kChartViewManagementChartPreferenceNeedingUpdateChangeContext";
inline constexpr char kChartViewManagementChartPreferenceShowGridLinesChangeContext[] =
    "kChartViewManagementChartPreferenceShowGridLinesChangeContext";
// Named for the selection metrics hidden preference, which the manager shows inverted as the main
// area's show selection metrics setting.
inline constexpr char kChartViewManagementChartPreferenceSelectionMetricsHiddenContext[] =
    "kChartViewManagementChartPreferenceSelectionMetricsHiddenContext";
inline constexpr char kChartViewManagementChartZonesTopZoneIndexChangeContext[] =
    "kChartViewManagementChartZonesTopZoneIndexChangeContext";
// Shared by all three zone key paths in kChartViewManagementZoneKeys, so a change to a zone's
// name, color or maximum reaches the same callback.
inline constexpr char kChartViewManagementChartZoneChangeContext[] = "kChartViewManagementChartZoneChangeContext";
// This one and the next two are paired with the activity key paths in
// kChartViewManagementActivityKeys.
inline constexpr char kChartViewManagementActivityTrackChangeCounterChangeContext[] =
    "kChartViewManagementActivityTrackChangeCounterChangeContext";
inline constexpr char kChartViewManagementActivityUsesSpeedSensorChangeContext[] =
    "kChartViewManagementActivityUsesSpeedSensorChangeContext";
inline constexpr char kChartViewManagementActivityBestSegmentsChangeContext[] =
    "kChartViewManagementActivityBestSegmentsChangeContext";

// The configuration items' key paths, each with a context named after it.
inline constexpr char kChartViewManagementChartConfigurationItemChartTypeChangeContext[] =
    "kChartViewManagementChartConfigurationItemChartTypeChangeContext";
// Each item context from here down appears exactly once in kChartViewManagementItemKeys, matched
// to the key path in its name.
inline constexpr char kChartViewManagementChartConfigurationItemDistributionBasisChangeContext[] =
    "kChartViewManagementChartConfigurationItemDistributionBasisChangeContext";
inline constexpr char kChartViewManagementChartConfigurationItemValueTypeChangeContext[] =
    "kChartViewManagementChartConfigurationItemValueTypeChangeContext";
inline constexpr char kChartViewManagementChartConfigurationItemDisplayTypeChangeContext[] =
    "kChartViewManagementChartConfigurationItemDisplayTypeChangeContext";
inline constexpr char kChartViewManagementChartConfigurationItemBarSplitIndexChangeContext[] =
    "kChartViewManagementChartConfigurationItemBarSplitIndexChangeContext";
inline constexpr char kChartViewManagementChartConfigurationItemShowInactiveLengthsChangeContext[] =
    "kChartViewManagementChartConfigurationItemShowInactiveLengthsChangeContext";
inline constexpr char kChartViewManagementChartConfigurationItemShowAnnotationsChangeContext[] =
    "kChartViewManagementChartConfigurationItemShowAnnotationsChangeContext";
inline constexpr char kChartViewManagementChartConfigurationItemForecastDaysChangeContext[] =
    "kChartViewManagementChartConfigurationItemForecastDaysChangeContext";
inline constexpr char kChartViewManagementChartConfigurationItemSmoothingLevelChangeContext[] =
    "kChartViewManagementChartConfigurationItemSmoothingLevelChangeContext";
// This context covers an item's zones property itself, while edits inside a single zone use the
// shared zone context above.
inline constexpr char kChartViewManagementChartConfigurationItemZonesChangeContext[] =
    "kChartViewManagementChartConfigurationItemZonesChangeContext";
inline constexpr char kChartViewManagementChartConfigurationItemMinYAxisValueChangeContext[] =
    "kChartViewManagementChartConfigurationItemMinYAxisValueChangeContext";
inline constexpr char kChartViewManagementChartConfigurationItemMaxYAxisValueChangeContext[] =
    "kChartViewManagementChartConfigurationItemMaxYAxisValueChangeContext";
inline constexpr char kChartViewManagementChartConfigurationItemShowAverageChangeContext[] =
    "kChartViewManagementChartConfigurationItemShowAverageChangeContext";
inline constexpr char kChartViewManagementChartConfigurationItemSyncWithSelectionChangeContext[] =
    "kChartViewManagementChartConfigurationItemSyncWithSelectionChangeContext";
inline constexpr char kChartViewManagementChartConfigurationItemLegendKindChangeContext[] =
    "kChartViewManagementChartConfigurationItemLegendKindChangeContext";
inline constexpr char kChartViewManagementChartConfigurationItemGroupByActivityTypeChangeContext[] =
    "kChartViewManagementChartConfigurationItemGroupByActivityTypeChangeContext";
inline constexpr char kChartViewManagementChartConfigurationItemStackedGroupsChangeContext[] =
    "kChartViewManagementChartConfigurationItemStackedGroupsChangeContext";

// One row of an observation table. Both pointers refer to string literals or the constants above,
// so the rows own nothing and live as long as the program.
struct ChartViewManagementObservedKey {
    const char* keyPath;
    const char* context;
};

// Seventeen item key paths, each with its own context, so a callback can tell which property of a
// configuration item changed.
inline constexpr ChartViewManagementObservedKey kChartViewManagementItemKeys[] = {
    {"chartType", kChartViewManagementChartConfigurationItemChartTypeChangeContext},
    {"distributionBasis", kChartViewManagementChartConfigurationItemDistributionBasisChangeContext},
    {"valueType", kChartViewManagementChartConfigurationItemValueTypeChangeContext},
    {"displayType", kChartViewManagementChartConfigurationItemDisplayTypeChangeContext},
    {"barSplitIndex", kChartViewManagementChartConfigurationItemBarSplitIndexChangeContext},
    {"showInactiveLengths", kChartViewManagementChartConfigurationItemShowInactiveLengthsChangeContext},
    {"showAnnotations", kChartViewManagementChartConfigurationItemShowAnnotationsChangeContext},
    {"forecastDays", kChartViewManagementChartConfigurationItemForecastDaysChangeContext},
    {"smoothingLevel", kChartViewManagementChartConfigurationItemSmoothingLevelChangeContext},
    {"zones", kChartViewManagementChartConfigurationItemZonesChangeContext},
    {"minYAxisValue", kChartViewManagementChartConfigurationItemMinYAxisValueChangeContext},
    {"maxYAxisValue", kChartViewManagementChartConfigurationItemMaxYAxisValueChangeContext},
    {"showAverage", kChartViewManagementChartConfigurationItemShowAverageChangeContext},
    {"syncWithSelection", kChartViewManagementChartConfigurationItemSyncWithSelectionChangeContext},
    {"legendKind", kChartViewManagementChartConfigurationItemLegendKindChangeContext},
    {"groupByActivityType", kChartViewManagementChartConfigurationItemGroupByActivityTypeChangeContext},
    {"stackedGroups", kChartViewManagementChartConfigurationItemStackedGroupsChangeContext},
};

// Three activity key paths, each with a distinct context.
inline constexpr ChartViewManagementObservedKey kChartViewManagementActivityKeys[] = {
    {"trackChangeCounter", kChartViewManagementActivityTrackChangeCounterChangeContext},
    {"usesSpeedSensorDataIfAvailable", kChartViewManagementActivityUsesSpeedSensorChangeContext},
    {"bestSegments", kChartViewManagementActivityBestSegmentsChangeContext},
};

// Unlike the other tables, every row here shares one context, so a callback learns only that some
// zone property changed, not which one.
inline constexpr ChartViewManagementObservedKey kChartViewManagementZoneKeys[] = {
    {"name", kChartViewManagementChartZoneChangeContext},
    {"color", kChartViewManagementChartZoneChangeContext},
    {"maxValue", kChartViewManagementChartZoneChangeContext},
};
