/*
 * Maps each integer chart type to a row of a static table that holds its untranslated name key,
 * its y value type, its display flags and its athlete-log item keys, and answers the free
 * functions of the chart-type header from that row. Every lookup goes through info(), which turns
 * a number outside 0 to kPVChartTypeCount-1 into a null row. Each function then picks its own
 * fallback: a null name, the decimal value type, the bar display, not stackable, or the first
 * row's key. The smaller enumerations (value, display and summary interval) are named from inline
 * key lists by localizedKey(). The three preference classes get key tables that expose their
 * getters by name.
 */
#include "framework/common/ChartTypes.h"

#include "platform/core/Exception.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"

#include <array>
#include <initializer_list>

namespace {

// Bit flags of a table row, combined with |. Bar is tested before Dot, and BarInHistory asks for
// bars only in history charts (see PVDefaultDisplayTypeForChartType).
enum Flags : unsigned { Bar = 1, Dot = 2, BarInHistory = 4, Stackable = 8 };

struct ChartTypeInfo {
    const char* key;
    // A PVYValueType number; for example, the 3 in the pace and duration rows is
    // PVYValueTypeTimeInterval.
    int yValueType;
    unsigned flags;
    // Empty for rows without athlete-log items, and PVHistoryItemKeysFromAthleteChartType raises
    // for those rows.
    std::initializer_list<const char*> itemKeys;
};

// One row per chart type, in type order.
const std::array<ChartTypeInfo, kPVChartTypeCount> kChartTypes{{
    {"CT:Speed", 0, 0, {}},
    {"CT:Pace", 3, 0, {}},
    {"CT:Duration", 3, Bar | Stackable, {}},
    {"CT:Distance", 0, Bar | Stackable, {}},
    {"CT:Elevation", 0, 0, {}},
    {"CT:Elevation (raw)", 0, 0, {}},
    {"CT:Heart Rate", 1, 0, {}},
    {"CT:Cadence", 1, 0, {}},
    {"CT:Power", 1, 0, {}},
    {"CT:Calories", 1, Bar | Stackable, {}},
    {"CT:Gradient", 2, 0, {}},
    {"CT:Ascent", 0, 0, {}},
    {"CT:Climb", 0, Bar | Stackable, {}},
    {"CT:Rate of Climb", 0, Bar, {}},
    {"CT:Samples", 1, Bar | Stackable, {}},
    {"CT:Energy", 0, Stackable, {}},
    {"CT:Temperature", 0, BarInHistory, {}},
    {"CT:Trimp", 0, 0, {}},
    {"CT:TSL", 0, Bar, {}},
    {"CT:Best Speed", 0, Bar, {}},
    {"CT:Best Pace", 3, Bar, {}},
    {"CT:Best Power", 0, Bar, {}},
    {"CT:LTS", 0, 0, {}},
    {"CT:STS", 0, 0, {}},
    {"CT:SB", 0, 0, {}},
    {"CT:Swim Pace", 3, Bar, {}},
    {"CT:Swim Strokes", 1, Bar, {}},
    {"CT:SWOLF", 0, Bar, {}},
    {"CT:Normalized SWOLF", 0, Bar, {}},
    {"CT:NORMSPEED", 0, 0, {}},
    {"CT:EXP2", 0, 0, {}},
    {"CT:Best Duration", 3, Bar, {}},
    {"CT:Swim Duration", 3, Bar, {}},
    {"CT:Vertical Oscillation", 1, 0, {}},
    {"CT:Stance Time", 1, 0, {}},
    {"CT:Left-Right Balance", 4, Dot, {}},
    {"CT:CS", 0, 0, {}},
    {"CT:ATHLETE:Weight", 0, 0, {"weight"}},
    {"CT:ATHLETE:BMI", 0, 0, {"weight"}},
    {"CT:ATHLETE:HR", 1, 0, {"restingHeartrate", "maximumHeartrate", "recoveryHeartrate"}},
    {"CT:ATHLETE:VO2max", 0, 0, {"VO2max"}},
    {"CT:ATHLETE:Intake", 1, 0, {"calorieIntake"}},
    {"CT:ATHLETE:Fat", 0, 0, {"bodyFatMass"}},
    {"CT:ATHLETE:Fat %", 0, 0, {"bodyFatPercent"}},
    {"CT:ATHLETE:Water", 0, 0, {"totalBodyWater"}},
    {"CT:ATHLETE:Metabolism", 1, 0, {"basalMetabolicRate", "activeMetabolicRate", "calorieIntake"}},
    {"CT:ATHLETE:M. Age", 1, 0, {"metabolicAge"}},
    {"CT:ATHLETE:Bone", 0, 0, {"boneMass"}},
    {"CT:ATHLETE:Muscle", 0, 0, {"muscleMass"}},
    {"CT:ATHLETE:V. Fat", 0, 0, {"visceralFatMass"}},
    {"CT:ATHLETE:V. Fat %", 0, 0, {"visceralFatRating"}},
    {"CT:ATHLETE:Skin", 0, 0, {"skinfold"}},
    {"CT:ATHLETE:BP", 1, 0, {"bloodPressureSystolic", "bloodPressureDiastolic"}},
    {"CT:ATHLETE:Sleep", 0, 0, {"sleepHours"}},
    {"CT:LTP", 3, 0, {"lactateThresholdPace"}},
    {"CT:LTPow", 0, 0, {"lactateThresholdPower"}},
    {"CT:LTTrimp", 1, 0, {"lactateThresholdTrimp"}},
    {"CT:Humidity", 0, 0, {}},
    {"CT:Temperature (apparent)", 0, 0, {}},
    {"CT:ATHLETE:Cholesterol", 0, 0, {"cholesterolLowDensity", "cholesterolHighDensity", "cholesterolTriglyceride"}},
    {"CT:ATHLETE:Blood Sugar", 0, 0, {"bloodSugarFastening", "bloodSugarTolerance"}},
    {"CT:ATHLETE:Bone Density", 0, 0, {"boneDensity"}},
    {"CT:Wind Speed", 0, 0, {}},
    {"CT:Heart Rate % HRmax", 2, 0, {}},
    {"CT:LTSwimP", 3, 0, {"lactateThresholdSwimPace"}},
    {"CT:Heart Rate Variability", 0, 0, {}},
    {"CT:Effective Power", 1, 0, {}},
    {"CT:Gears", 0, Bar, {}},
    {"CT:Descent", 0, Bar | Stackable, {}},
    {"CT:Rate of Descent", 0, Bar, {}},
    {"CT:ATHLETE:HemoglobinA1c", 2, Dot, {"hemoglobinA1c"}},
}};

// Answers null for a negative type or one at or past kPVChartTypeCount, so no caller indexes the
// array out of bounds.
const ChartTypeInfo* info(int type)
{
    return type >= 0 && type < kPVChartTypeCount ? &kChartTypes[static_cast<size_t>(type)] : nullptr;
}

// Localizes keys[index], or returns a null QString when index is out of range; for example, value
// type 5 against the five value-type keys gives null.
QString localizedKey(std::initializer_list<const char*> keys, int index)
{
    if (index < 0 || index >= static_cast<int>(keys.size()))
        return {};
    return platform::localized(QString::fromLatin1(keys.begin()[index]));
}

} // namespace

QString PVLocalizedNameForChartType(int type, bool history)
{
    // Only the samples type in a history chart gets a name outside the table; every other case
    // uses the row's key.
    if (type == PVChartTypeSamples && history)
        return platform::localized(QStringLiteral("CT:Number of Activities"));
    const ChartTypeInfo* row = info(type);
    return row ? platform::localized(QString::fromLatin1(row->key)) : QString();
}

QString PVLocalizedChartTypeName(int type)
{
    return PVLocalizedNameForChartType(type, false);
}

QString PVChartTypeKey(int type)
{
    // Unlike the localized names, the key is never null: an unknown type borrows row 0's key.
    return QString::fromLatin1((info(type) ? info(type) : &kChartTypes[0])->key);
}

QString PVLocalizedNameForChartValueType(int valueType)
{
    return localizedKey({"CVT:Average", "CVT:Minimum", "CVT:Maximum", "CVT:Delta", "CVT:Total"}, valueType);
}

QString PVLocalizedNameForChartDisplayType(int displayType)
{
    return localizedKey({"CDT:Bar", "CDT:Line", "CDT:Dot", "CDT:Pie"}, displayType);
}

QString PVLocalizedNameForSummaryInterval(int interval)
{
    return localizedKey({"UI-WRKS:Daily", "UI-WRKS:Weekly", "UI-WRKS:Monthly", "UI-WRKS:Yearly"}, interval);
}

int PVYValueTypeForChartType(int type)
{
    const ChartTypeInfo* row = info(type);
    // Unknown types are written as plain decimals.
    return row ? row->yValueType : PVYValueTypeDecimal;
}

int PVDefaultDisplayTypeForChartType(int type, bool history)
{
    const ChartTypeInfo* row = info(type);
    if (!row)
        return PVChartDisplayTypeBar;
    // Example: Temperature (16) has only BarInHistory, so a history chart draws bars and an
    // activity chart falls through to Line. Left-Right Balance (35) has Dot and gets Dot. Duration
    // (2) has Bar and gets Bar in both.
    if ((row->flags & Bar) || (history && (row->flags & BarInHistory)))
        return PVChartDisplayTypeBar;
    if (row->flags & Dot)
        return PVChartDisplayTypeDot;
    return PVChartDisplayTypeLine;
}

bool PVChartTypeIsStackable(int type)
{
    const ChartTypeInfo* row = info(type);
    // Only rows that carry Stackable answer true; Energy is stackable although it is drawn as a
    // line by default.
    return row && (row->flags & Stackable);
}

bool PVChartTypeIsNotDuration(int type)
{
    // Compares with Duration only and does no range check, so any out-of-range number answers
    // true.
    return type != PVChartTypeDuration;
}

QStringList PVHistoryItemKeysFromAthleteChartType(int type)
{
    const ChartTypeInfo* row = info(type);
    // Any row with item keys passes, including rows whose key has no ATHLETE prefix, such as
    // CT:LTP. An unknown type or a row with an empty list raises.
    if (!row || row->itemKeys.size() == 0) {
        platform::logLine(QStringLiteral("*** Assertion failure in QStringList PVHistoryItemKeysFromAthleteChartType(int), "
                                            "framework/common/ChartTypes.cpp"));
        platform::raiseAssertion(QStringLiteral("Illegal chart type: Only athlete chart types allowed here"));
    }
    // Keys are copied in table order; for example, blood pressure (52) gives systolic, then
    // diastolic.
    QStringList keys;
    for (const char* key : row->itemKeys)
        keys.append(QString::fromLatin1(key));
    return keys;
}

// Preference menu values

TarvikPrefsPrimaryChartType::TarvikPrefsPrimaryChartType(int type, const QString& name, const QString& verboseName)
    : m_type(type)
    , m_description(name)
    , m_verboseName(verboseName)
{
}

const platform::KeyTable& TarvikPrefsPrimaryChartType::staticKeyTable()
{
    using Self = TarvikPrefsPrimaryChartType;
    // A function-local static, built on the first call under C++ thread-safe static initialization
    // and shared by every instance. It is chained to the base Object table passed to the builder.
    static const platform::KeyTable table =
        platform::KeyTableBuilder<Self>(&Object::staticKeyTable())
            .computed(QStringLiteral("type"), [](const Self& self) { return QVariant(self.type()); })
            .computed(QStringLiteral("description"), [](const Self& self) { return QVariant(self.description()); })
            .computed(QStringLiteral("verboseName"),
                      [](const Self& self) { return self.verboseName().isNull() ? QVariant() : QVariant(self.verboseName()); })
            .computed(QStringLiteral("supportsChartValueTypes"),
                      [](const Self& self) { return QVariant(self.supportsChartValueTypes()); })
            .build();
    return table;
}

const platform::KeyTable& TarvikPrefsChartValueType::staticKeyTable()
{
    using Self = TarvikPrefsChartValueType;
    // Same pattern as above, exposing only type and description.
    static const platform::KeyTable table =
        platform::KeyTableBuilder<Self>(&Object::staticKeyTable())
            .computed(QStringLiteral("type"), [](const Self& self) { return QVariant(self.type()); })
            .computed(QStringLiteral("description"), [](const Self& self) { return QVariant(self.description()); })
            .build();
    return table;
}

const platform::KeyTable& TarvikEnumDescriptionMapping::staticKeyTable()
{
    using Self = TarvikEnumDescriptionMapping;
    // value is an unsigned and is stored in the QVariant as one.
    static const platform::KeyTable table =
        platform::KeyTableBuilder<Self>(&Object::staticKeyTable())
            .computed(QStringLiteral("value"), [](const Self& self) { return QVariant(self.value()); })
            .computed(QStringLiteral("description"), [](const Self& self) { return QVariant(self.description()); })
            .build();
    return table;
}
