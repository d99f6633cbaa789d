/*
 * Picks a conversion by chart type and applies it only when the matching preference is not metric.
 * Speeds and pace follow the speed preference, distance its own, the elevation types the elevation
 * one and temperatures theirs. With nautical set, speeds and distances take nautical units
 * whatever the preference, and other types pass through.
 */
#include "src/core/calc/ChartDisplayValue.h"

#include "framework/common/AppPreferences.h"
#include "framework/common/ChartTypes.h"
#include "framework/common/transformers/UnitFactors.h"

using namespace unitfactor;

double PVDisplayValueForChartType(int chartType, bool nautical, double value)
{
    const AppPreferences& preferences = AppPreferences::sharedPreferences();
    switch (chartType) {
    case PVChartTypeSpeed:
    case PVChartTypeNormSpeed:
    case PVChartTypeWindSpeed:
        if (nautical)
            return value / kKilometresPerNauticalMile;
        return preferences.metricUnitsForSpeed() ? value : value / kKilometresPerMile;
    case PVChartTypeBestSpeed:
        return preferences.metricUnitsForSpeed() ? value : value / kKilometresPerMile;
    case PVChartTypePace:
    case PVChartTypeBestPace:
        // Pace is time per distance, so the factor multiplies where for speed it divides.
        return preferences.metricUnitsForSpeed() ? value : value * kKilometresPerMile;
    case PVChartTypeDistance:
        if (nautical)
            return value / kKilometresPerNauticalMile;
        return preferences.metricUnitsForDistance() ? value : value / kKilometresPerMile;
    case PVChartTypeElevation:
    case PVChartTypeElevationRaw:
    case PVChartTypeAscent:
    case PVChartTypeClimb:
    case PVChartTypeDescent:
        return preferences.metricUnitsForElevation() ? value : value * kFeetPerMetre;
    case PVChartTypeTemperature:
    case PVChartTypeTemperatureApparent:
        // Celsius to Fahrenheit: 20 °C gives 20 × 1.8 + 32 = 68 °F.
        return preferences.metricUnitsForTemperature() ? value : value * 1.8 + 32.0;
    default:
        return value;
    }
}
