#pragma once

#include "platform/core/Object.h"

#include <QString>
#include <QStringList>

// The chart types every chart, chart configuration, zone set and dashboard tile
// names its curve by. Stored as plain integers: the numbers never change.
enum PVChartType : int {
    PVChartTypeSpeed = 0,
    PVChartTypePace = 1,
    PVChartTypeDuration = 2,
    PVChartTypeDistance = 3,
    PVChartTypeElevation = 4,
    PVChartTypeElevationRaw = 5,
    PVChartTypeHeartRate = 6,
    PVChartTypeCadence = 7,
    PVChartTypePower = 8,
    PVChartTypeCalories = 9,
    PVChartTypeGradient = 10,
    PVChartTypeAscent = 11,
    PVChartTypeClimb = 12,
    PVChartTypeRateOfClimb = 13,
    PVChartTypeSamples = 14,
    PVChartTypeEnergy = 15,
    PVChartTypeTemperature = 16,
    PVChartTypeTrimp = 17,
    PVChartTypeTSL = 18,
    PVChartTypeBestSpeed = 19,
    PVChartTypeBestPace = 20,
    PVChartTypeBestPower = 21,
    PVChartTypeLTS = 22,
    PVChartTypeSTS = 23,
    PVChartTypeSB = 24,
    PVChartTypeSwimPace = 25,
    PVChartTypeSwimStrokes = 26,
    PVChartTypeSWOLF = 27,
    PVChartTypeNormalizedSWOLF = 28,
    PVChartTypeNormSpeed = 29,
    PVChartTypeEXP2 = 30,
    PVChartTypeBestDuration = 31,
    PVChartTypeSwimDuration = 32,
    PVChartTypeVerticalOscillation = 33,
    PVChartTypeStanceTime = 34,
    PVChartTypeLeftRightBalance = 35,
    PVChartTypeCS = 36,
    PVChartTypeAthleteWeight = 37,
    PVChartTypeAthleteBMI = 38,
    PVChartTypeAthleteHR = 39,
    PVChartTypeAthleteVO2max = 40,
    PVChartTypeAthleteIntake = 41,
    PVChartTypeAthleteFat = 42,
    PVChartTypeAthleteFatPercent = 43,
    PVChartTypeAthleteWater = 44,
    PVChartTypeAthleteMetabolism = 45,
    PVChartTypeAthleteMetabolicAge = 46,
    PVChartTypeAthleteBone = 47,
    PVChartTypeAthleteMuscle = 48,
    PVChartTypeAthleteVisceralFat = 49,
    PVChartTypeAthleteVisceralFatPercent = 50,
    PVChartTypeAthleteSkin = 51,
    PVChartTypeAthleteBP = 52,
    PVChartTypeAthleteSleep = 53,
    PVChartTypeLTP = 54,
    PVChartTypeLTPow = 55,
    PVChartTypeLTTrimp = 56,
    PVChartTypeHumidity = 57,
    PVChartTypeTemperatureApparent = 58,
    PVChartTypeAthleteCholesterol = 59,
    PVChartTypeAthleteBloodSugar = 60,
    PVChartTypeAthleteBoneDensity = 61,
    PVChartTypeWindSpeed = 62,
    PVChartTypeHeartRatePercentHRmax = 63,
    PVChartTypeLTSwimP = 64,
    PVChartTypeHeartRateVariability = 65,
    PVChartTypeEffectivePower = 66,
    PVChartTypeGears = 67,
    PVChartTypeDescent = 68,
    PVChartTypeRateOfDescent = 69,
    PVChartTypeAthleteHemoglobinA1c = 70,
};
inline constexpr int kPVChartTypeCount = 71;

enum PVChartValueType : int {
    PVChartValueTypeAverage = 0,
    PVChartValueTypeMinimum = 1,
    PVChartValueTypeMaximum = 2,
    PVChartValueTypeDelta = 3,
    PVChartValueTypeTotal = 4,
};

enum PVChartDisplayType : int {
    PVChartDisplayTypeBar = 0,
    PVChartDisplayTypeLine = 1,
    PVChartDisplayTypeDot = 2,
    PVChartDisplayTypePie = 3,
};

enum PVSummaryInterval : int {
    PVSummaryIntervalDaily = 0,
    PVSummaryIntervalWeekly = 1,
    PVSummaryIntervalMonthly = 2,
    PVSummaryIntervalYearly = 3,
};

// Which quantity the x axis runs over.
enum PVChartBasis : int {
    PVChartBasisDistance = 0,
    PVChartBasisTime = 1,
};

// How a series writes its numbers (the chart series' yValueType).
enum PVYValueType : int {
    PVYValueTypeDecimal = 0,
    PVYValueTypeInteger = 1,
    PVYValueTypePercentage = 2,
    PVYValueTypeTimeInterval = 3,
    PVYValueTypeOwnTransformer = 4,
};

// `history` is true for history (calendar) charts, false for activity charts.
// Names are null for numbers outside the enumerations.
QString PVLocalizedNameForChartType(int type, bool history);
QString PVLocalizedChartTypeName(int type);
// The untranslated key, also the identifier of series and saved layouts; "CT:Speed"
// for any number outside the table.
QString PVChartTypeKey(int type);
QString PVLocalizedNameForChartValueType(int valueType);
QString PVLocalizedNameForChartDisplayType(int displayType);
QString PVLocalizedNameForSummaryInterval(int interval);
int PVYValueTypeForChartType(int type);
int PVDefaultDisplayTypeForChartType(int type, bool history);
bool PVChartTypeIsStackable(int type);
bool PVChartTypeIsNotDuration(int type);
// The athlete-log item keys an athlete chart type draws, in series order. Any other
// type is a programming error and raises.
QStringList PVHistoryItemKeysFromAthleteChartType(int type);

// One chart type of a preferences menu.
class TarvikPrefsPrimaryChartType : public platform::Object {
    PLATFORM_KEY_TABLE
public:
    TarvikPrefsPrimaryChartType(int type, const QString& name, const QString& verboseName = {});
    static platform::Ref<TarvikPrefsPrimaryChartType> tarvikPrefsPrimaryChartTypeWithType(int type, const QString& name,
                                                                                          const QString& verboseName = {})
    {
        return std::make_shared<TarvikPrefsPrimaryChartType>(type, name, verboseName);
    }

    int type() const { return m_type; }
    const QString& description() const { return m_description; }
    // An addition to the name; null when there is none.
    const QString& verboseName() const { return m_verboseName; }
    bool supportsChartValueTypes() const { return m_type != PVChartTypeDuration; }

private:
    int m_type;
    QString m_description;
    QString m_verboseName;
};

class TarvikPrefsChartValueType : public platform::Object {
    PLATFORM_KEY_TABLE
public:
    TarvikPrefsChartValueType(int type, const QString& name) : m_type(type), m_description(name) {}
    static platform::Ref<TarvikPrefsChartValueType> tarvikPrefsChartValueTypeWithType(int type, const QString& name)
    {
        return std::make_shared<TarvikPrefsChartValueType>(type, name);
    }

    int type() const { return m_type; }
    const QString& description() const { return m_description; }

private:
    int m_type;
    QString m_description;
};

// Any enumeration value with its display name.
class TarvikEnumDescriptionMapping : public platform::Object {
    PLATFORM_KEY_TABLE
public:
    TarvikEnumDescriptionMapping(unsigned value, const QString& name) : m_value(value), m_description(name) {}
    static platform::Ref<TarvikEnumDescriptionMapping> mappingWithValue(unsigned value, const QString& name)
    {
        return std::make_shared<TarvikEnumDescriptionMapping>(value, name);
    }

    unsigned value() const { return m_value; }
    const QString& description() const { return m_description; }

private:
    unsigned m_value;
    QString m_description;
};
