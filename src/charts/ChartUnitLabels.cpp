/*
 * Chooses the text shown beside a chart axis for a chart type. Units the user can switch, such as
 * speed, distance, pace, temperature and weight, are read from the shared AppPreferences; fixed
 * units come from localization keys. The nautical flag matters only to the types that check it.
 */
#include "src/charts/ChartViewManagementController.h"

#include "framework/common/AppPreferences.h"
#include "framework/common/ChartTypes.h"
#include "platform/core/Localization.h"

// The unit shown beside a series' axis; null for counts, indexes and stress figures.
QString ChartViewManagementController::unitLabelForChartType(int chartType, bool useNauticalUnits)
{
    // Fetched once up front, even for chart types whose unit is a fixed localized key.
    const AppPreferences& preferences = AppPreferences::sharedPreferences();
    // Turns a Latin-1 key such as "UNIT:bpm" into the localized unit text; every fixed unit below
    // goes through it.
    const auto unit = [](const char* key) { return platform::localized(QString::fromLatin1(key)); };
    switch (chartType) {
    case PVChartTypeSpeed:
    case PVChartTypeWindSpeed:
        return useNauticalUnits ? preferences.nauticalSpeedUnitName() : preferences.speedUnitName();
    // Best speed always takes the plain speed unit, whatever useNauticalUnits is.
    case PVChartTypeBestSpeed:
        return preferences.speedUnitName();
    case PVChartTypePace:
    case PVChartTypeBestPace:
    case PVChartTypeLTP:
        return preferences.paceUnitName();
    case PVChartTypeDuration:
    case PVChartTypeBestDuration:
    case PVChartTypeSwimDuration:
        return unit("UNIT:h:m:s");
    // Like speed, distance switches to the nautical name only when the caller asks for it.
    case PVChartTypeDistance:
        return useNauticalUnits ? preferences.nauticalDistanceUnitName() : preferences.distanceUnitName();
    // Elevation and every climb or descent measure, their rates included, share the small distance
    // unit.
    case PVChartTypeElevation:
    case PVChartTypeElevationRaw:
    case PVChartTypeAscent:
    case PVChartTypeClimb:
    case PVChartTypeRateOfClimb:
    case PVChartTypeDescent:
    case PVChartTypeRateOfDescent:
        return preferences.smallDistanceUnitName();
    case PVChartTypeHeartRate:
    case PVChartTypeAthleteHR:
    case PVChartTypeHeartRateVariability:
        return unit("UNIT:bpm");
    case PVChartTypeCadence:
        return unit("UNIT:rpm");
    case PVChartTypePower:
    case PVChartTypeBestPower:
    case PVChartTypeLTPow:
    case PVChartTypeEffectivePower:
        return unit("UNIT:watt");
    case PVChartTypeCalories:
    case PVChartTypeAthleteIntake:
    case PVChartTypeAthleteMetabolism:
        return unit("UNIT:kcal");
    // Ratios of several kinds, from gradient to HbA1c, share the localized percent unit.
    case PVChartTypeGradient:
    case PVChartTypeLeftRightBalance:
    case PVChartTypeAthleteFatPercent:
    case PVChartTypeAthleteWater:
    case PVChartTypeAthleteVisceralFatPercent:
    case PVChartTypeHumidity:
    case PVChartTypeHeartRatePercentHRmax:
    case PVChartTypeAthleteHemoglobinA1c:
        return unit("UNIT:%");
    case PVChartTypeEnergy:
        return unit("UNIT:kJ");
    case PVChartTypeTemperature:
    case PVChartTypeTemperatureApparent:
        return preferences.temperatureUnitName();
    case PVChartTypeTrimp:
    case PVChartTypeLTTrimp:
        return unit("UNIT:bpms");
    case PVChartTypeSwimPace:
    case PVChartTypeLTSwimP:
        return preferences.swimPaceUnitName();
    case PVChartTypeSwimStrokes:
        return unit("UNIT:#/length");
    case PVChartTypeVerticalOscillation:
    case PVChartTypeAthleteSkin:
        return unit("UNIT:mm");
    case PVChartTypeStanceTime:
        return unit("UNIT:ms");
    // Body composition masses (fat, bone, muscle, visceral fat) follow the weight unit preference,
    // not a fixed key.
    case PVChartTypeAthleteWeight:
    case PVChartTypeAthleteFat:
    case PVChartTypeAthleteBone:
    case PVChartTypeAthleteMuscle:
    case PVChartTypeAthleteVisceralFat:
        return preferences.weightUnitName();
    case PVChartTypeAthleteVO2max:
        return unit("UNIT:ml/kg/min");
    case PVChartTypeAthleteMetabolicAge:
        return unit("UNIT:Years");
    case PVChartTypeAthleteBP:
        return unit("UNIT:mmHG");
    case PVChartTypeAthleteSleep:
        return unit("UNIT:Hours");
    case PVChartTypeAthleteCholesterol:
        return preferences.cholesterolUnitName();
    case PVChartTypeAthleteBloodSugar:
        return preferences.bloodSugarUnitName();
    // Any chart type not listed, unknown values included, gets a default-constructed QString.
    default:
        return {};
    }
}
