/*
 * Adds to the history preferences the summary window's chart choices, its window state, and the
 * settings that belong to the active named configuration. The constructor fills the chart type
 * lists and takes the total and delta value types from the two ends of the history value type
 * list. Settings for the active configuration live in that configuration's custom dictionary under
 * short string keys. Typed getters read them through activeCustomConfigurationSettingWithKey and
 * fall back to fixed defaults. Setters go through setActiveSetting, which sends change
 * notifications under the public property name. Archiving writes the history keys first, then the
 * window state and an upgrade marker; decoding an archive without the marker resets every chart
 * layout index.
 */
#include "src/core/library/TarvikDocumentSummaryPreferences.h"

#include "src/core/library/PlainKeyedDecoding.h"

#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/core/Localization.h"

#include <mutex>

using platform::CodedValue;
using Summary = TarvikDocumentSummaryPreferences;
using namespace plaincoding;

namespace {

// Keys inside the active configuration's custom settings dictionary. They differ from the property
// names that observers are notified under.
const QString kIntervalKey = QStringLiteral("interval");
const QString kFilterSelectionIndexKey = QStringLiteral("filterSelectionIndex");
const QString kGroupSelectionValuesKey = QStringLiteral("activityTypeGroupSelectionValues");
const QString kTimelineStartKey = QStringLiteral("timelineSelectionStartDate");
const QString kTimelineEndKey = QStringLiteral("timelineSelectionEndDate");
const QString kShowsLogItemsTableKey = QStringLiteral("showsLogItemsTable");

// Archive keys for the window state, written by encodeWithCoder and read back by decodeKeys.
const QString kShowGridLinesKey = QStringLiteral("showGridLines");
const QString kSummaryCollapsedActivityGroupsKey = QStringLiteral("collapsedActivityGroups");
const QString kCurrentActivityTypesKey = QStringLiteral("currentActivityTypes");
const QString kStartDateKey = QStringLiteral("startDate");
const QString kEndDateKey = QStringLiteral("endDate");
const QString kShowLogTableKey = QStringLiteral("showLogTable");
// Layouts saved before this version do not fit today's charts.
const QString kUpgradedLayoutsKey = QStringLiteral("upgraded_chartLayouts_400_2308");

} // namespace

// The table chains to History's table, so inherited properties stay observable. The two chart
// value types are read-only because the class has no setter for them.
const platform::KeyTable& Summary::staticKeyTable()
{
    static const platform::KeyTable table =
        platform::KeyTableBuilder<Summary>(&History::staticKeyTable())
            .property(QStringLiteral("activeConfigurationFilterSelectionIndex"),
                      &Summary::activeConfigurationFilterSelectionIndex,
                      &Summary::setActiveConfigurationFilterSelectionIndex)
            .property(QStringLiteral("activeConfigurationTimelineSelectionStartDate"),
                      &Summary::activeConfigurationTimelineSelectionStartDate,
                      &Summary::setActiveConfigurationTimelineSelectionStartDate)
            .property(QStringLiteral("activeConfigurationTimelineSelectionEndDate"),
                      &Summary::activeConfigurationTimelineSelectionEndDate,
                      &Summary::setActiveConfigurationTimelineSelectionEndDate)
            .property(QStringLiteral("activeConfigurationShowsLogItemsTable"),
                      &Summary::activeConfigurationShowsLogItemsTable,
                      &Summary::setActiveConfigurationShowsLogItemsTable)
            .property(QStringLiteral("activeConfigurationActivityGroupSelectionValues"),
                      &Summary::activeConfigurationActivityGroupSelectionValues,
                      &Summary::setActiveConfigurationActivityGroupSelectionValues)
            .property(QStringLiteral("currentActivityTypes"), &Summary::currentActivityTypes,
                      &Summary::setCurrentActivityTypes)
            .property(QStringLiteral("startDate"), &Summary::startDate, &Summary::setStartDate)
            .property(QStringLiteral("endDate"), &Summary::endDate, &Summary::setEndDate)
            .property(QStringLiteral("showLogTable"), &Summary::showLogTable, &Summary::setShowLogTable)
            .readOnly(QStringLiteral("totalChartValueType"), &Summary::totalChartValueType)
            .readOnly(QStringLiteral("deltaChartValueType"), &Summary::deltaChartValueType)
            .build();
    return table;
}

Summary::TarvikDocumentSummaryPreferences()
{
    // The primary list comes from the shared history helper. Each other list is built from pairs
    // of a chart type and the localization key of its title.
    const ChartTypeList primary = historyPrimaryChartTypes();
    m_primaryChartTypes = primary;
    m_distributionChartTypes = chartTypes({
        {PVChartTypeSpeed, "CT:Speed"},
        {PVChartTypePace, "CT:Pace"},
        {PVChartTypeHeartRate, "CT:Heart Rate"},
        {PVChartTypeCadence, "CT:Cadence"},
        {PVChartTypePower, "CT:Power"},
    });
    m_bestsChartTypes = chartTypes({
        {PVChartTypeBestSpeed, "CT:Best Speed"},
        {PVChartTypeBestPace, "CT:Best Pace"},
        {PVChartTypeBestPower, "CT:Best Power"},
        {PVChartTypeBestDuration, "CT:Best Duration"},
    });
    m_additionalPrimaryChartTypes = chartTypes({
        {PVChartTypeLTS, "CT:LTS"},
        {PVChartTypeSTS, "CT:STS"},
        {PVChartTypeSB, "CT:SB"},
        {PVChartTypeCS, "CT:CS"},
        {PVChartTypeTrimp, "CT:Trimp"},
        {PVChartTypeTSL, "CT:TSL"},
    });
    m_athleteChartTypes = chartTypes({
        {PVChartTypeAthleteWeight, "CT:ATHLETE:Weight"},
        {PVChartTypeAthleteBMI, "CT:ATHLETE:BMI"},
        {PVChartTypeAthleteHR, "CT:ATHLETE:HR"},
        {PVChartTypeAthleteVO2max, "CT:ATHLETE:VO2max"},
        {PVChartTypeAthleteIntake, "CT:ATHLETE:Intake"},
        {PVChartTypeAthleteMetabolism, "CT:ATHLETE:Metabolism"},
        {PVChartTypeAthleteFat, "CT:ATHLETE:Fat"},
        {PVChartTypeAthleteFatPercent, "CT:ATHLETE:Fat %"},
        {PVChartTypeAthleteWater, "CT:ATHLETE:Water"},
        {PVChartTypeAthleteMetabolicAge, "CT:ATHLETE:M. Age"},
        {PVChartTypeAthleteBone, "CT:ATHLETE:Bone"},
        {PVChartTypeAthleteMuscle, "CT:ATHLETE:Muscle"},
        {PVChartTypeAthleteVisceralFat, "CT:ATHLETE:V. Fat"},
        {PVChartTypeAthleteVisceralFatPercent, "CT:ATHLETE:V. Fat %"},
        {PVChartTypeAthleteSkin, "CT:ATHLETE:Skin"},
        {PVChartTypeAthleteBP, "CT:ATHLETE:BP"},
        {PVChartTypeAthleteSleep, "CT:ATHLETE:Sleep"},
        {PVChartTypeLTP, "CT:LTP"},
        {PVChartTypeLTPow, "CT:LTPow"},
        {PVChartTypeLTTrimp, "CT:LTTrimp"},
        {PVChartTypeLTSwimP, "CT:LTSwimP"},
        {PVChartTypeAthleteCholesterol, "CT:ATHLETE:Cholesterol"},
        {PVChartTypeAthleteBloodSugar, "CT:ATHLETE:Blood Sugar"},
        {PVChartTypeAthleteHemoglobinA1c, "CT:ATHLETE:HemoglobinA1c"},
        {PVChartTypeAthleteBoneDensity, "CT:ATHLETE:Bone Density"},
    });
    // The summary offers no swim chart list.
    m_swimChartTypes = std::nullopt;
    const ValueTypeList valueTypeList = historyValueTypes();
    // One list serves bars and lines; its ends are the total and delta types.
    m_chartValueTypesForBars = valueTypeList;
    m_chartValueTypesForLines = valueTypeList;
    // Example: a value type list [A, B, C] gives total A and delta C, and bars and lines both
    // offer all three. historyValueTypes must not be empty, since first() and last() need an
    // element.
    m_totalChartValueType = valueTypeList.first();
    m_deltaChartValueType = valueTypeList.last();
    m_chartDisplayTypes = displayTypes({
        {PVChartDisplayTypeBar, "CDT:Bar"},
        {PVChartDisplayTypeLine, "CDT:Line"},
        {PVChartDisplayTypeDot, "CDT:Dot"},
    });
}

// ---- settings of the active named configuration ----

void Summary::setActiveCustomConfigurationSettingWithKey(const QString& key, const CodedValue& object)
{
    // When there is no variable configuration or no active configuration, the write is dropped.
    // setActiveSetting still sends its notifications in that case.
    const auto configuration = variableConfiguration() ? variableConfiguration()->activeConfiguration() : nullptr;
    if (!configuration)
        return;
    // The setter edits a copy of the dictionary and hands the whole dictionary back through
    // setCustomConfiguration. A configuration without settings starts from an empty dictionary.
    CodedDictionary settings = configuration->customConfiguration().value_or(CodedDictionary());
    // Removing the key on nil makes later typed reads return their default again.
    if (object.isNil())
        settings.remove(key);
    else
        settings.insert(key, object);
    configuration->setCustomConfiguration(settings);
}

CodedValue Summary::activeCustomConfigurationSettingWithKey(const QString& key) const
{
    const auto configuration = variableConfiguration() ? variableConfiguration()->activeConfiguration() : nullptr;
    // Returns an empty CodedValue when there is no active configuration or it holds no custom
    // dictionary.
    if (!configuration || !configuration->customConfiguration())
        return {};
    return configuration->customConfiguration()->value(key);
}

void Summary::setActiveCustomConfigurationSettingWithKey(const QString& key, qint64 value)
{
    setActiveCustomConfigurationSettingWithKey(key, CodedValue(value));
}

qint64 Summary::activeCustomConfigurationSettingWithKey(const QString& key, qint64 defaultValue) const
{
    const CodedValue value = activeCustomConfigurationSettingWithKey(key);
    // Only a value of Number kind counts. A missing key or a value of another kind yields the
    // default; for example, an unset filter index reads as 9.
    return value.kind() == CodedValue::Kind::Number ? value.toInteger() : defaultValue;
}

void Summary::setActiveSetting(const QString& key, const CodedValue& object, const QString& property)
{
    // Observers watch the property name, not the dictionary key. For example, an interval change
    // writes "interval" but notifies "activeConfigurationInterval".
    willChangeValueForKey(property);
    setActiveCustomConfigurationSettingWithKey(key, object);
    didChangeValueForKey(property);
}

int Summary::activeConfigurationInterval() const
{
    // Reads as 1 when unset, and is narrowed from the stored 64-bit integer to int.
    return int(activeCustomConfigurationSettingWithKey(kIntervalKey, 1));
}

void Summary::setActiveConfigurationInterval(int value)
{
    setActiveSetting(kIntervalKey, CodedValue(value), QStringLiteral("activeConfigurationInterval"));
}

qint64 Summary::activeConfigurationFilterSelectionIndex() const
{
    // Reads as 9 when the active configuration has no stored index.
    return activeCustomConfigurationSettingWithKey(kFilterSelectionIndexKey, 9);
}

void Summary::setActiveConfigurationFilterSelectionIndex(qint64 value)
{
    setActiveSetting(kFilterSelectionIndexKey, CodedValue(value), QStringLiteral("activeConfigurationFilterSelectionIndex"));
}

std::optional<QSet<QString>> Summary::activeConfigurationActivityGroupSelectionValues() const
{
    return stringSetOf(activeCustomConfigurationSettingWithKey(kGroupSelectionValuesKey));
}

void Summary::setActiveConfigurationActivityGroupSelectionValues(const std::optional<QSet<QString>>& values)
{
    setActiveSetting(kGroupSelectionValuesKey, codedStringSet(values), QStringLiteral("activeConfigurationActivityGroupSelectionValues"));
}

std::optional<platform::Date> Summary::activeConfigurationTimelineSelectionStartDate() const
{
    return dateOf(activeCustomConfigurationSettingWithKey(kTimelineStartKey));
}

void Summary::setActiveConfigurationTimelineSelectionStartDate(std::optional<platform::Date> date)
{
    setActiveSetting(kTimelineStartKey, codedDate(date), QStringLiteral("activeConfigurationTimelineSelectionStartDate"));
}

std::optional<platform::Date> Summary::activeConfigurationTimelineSelectionEndDate() const
{
    return dateOf(activeCustomConfigurationSettingWithKey(kTimelineEndKey));
}

void Summary::setActiveConfigurationTimelineSelectionEndDate(std::optional<platform::Date> date)
{
    setActiveSetting(kTimelineEndKey, codedDate(date), QStringLiteral("activeConfigurationTimelineSelectionEndDate"));
}

bool Summary::activeConfigurationShowsLogItemsTable() const
{
    // Read through the integer getter, so the stored value counts only if its coded kind is
    // Number. When the value is unset or of another kind, the result is false.
    return activeCustomConfigurationSettingWithKey(kShowsLogItemsTableKey, 0) != 0;
}

void Summary::setActiveConfigurationShowsLogItemsTable(bool value)
{
    setActiveSetting(kShowsLogItemsTableKey, CodedValue(value), QStringLiteral("activeConfigurationShowsLogItemsTable"));
}

std::optional<QSet<int>> Summary::allowedValueTypesForChartType(int chartType) const
{
    // The range test relies on the order of the chart type values: every type from AthleteWeight
    // through LTTrimp counts, plus the four types listed singly. Example: PVChartTypeAthleteHR
    // yields a set holding only the total type.
    const bool totalOnly = (chartType >= PVChartTypeAthleteWeight && chartType <= PVChartTypeLTTrimp)
                           || chartType == PVChartTypeAthleteCholesterol || chartType == PVChartTypeAthleteBloodSugar
                           || chartType == PVChartTypeAthleteBoneDensity || chartType == PVChartTypeLTSwimP;
    if (totalOnly)
        return QSet<int>{m_totalChartValueType->type()};
    // This is reached only by types the total-only test did not catch. For example, PVChartTypeLTS
    // yields both the total and the delta type.
    switch (chartType) {
    case PVChartTypeLTS:
    case PVChartTypeSTS:
    case PVChartTypeSB:
    case PVChartTypeCS:
    case PVChartTypeAthleteHemoglobinA1c:
        return QSet<int>{m_totalChartValueType->type(), m_deltaChartValueType->type()};
    default:
        // No set means every value type is allowed for this chart type.
        return std::nullopt;
    }
}

// ---- archive ----

void Summary::registerCoding()
{
    // call_once runs the registration once, even if registerCoding is called repeatedly or from
    // several threads. The history class is registered first, and the summary class names it as
    // its parent archive class.
    static std::once_flag once;
    std::call_once(once, [] {
        History::registerCoding();
        platform::registerCodingClass<Summary>(QStringLiteral("TarvikDocumentSummaryPreferences"),
                                               QStringLiteral("TarvikDocumentHistoryPreferences"),
                                               &History::decodeHistoryAs<Summary>);
    });
}

void Summary::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    // The base keys are written first, so a summary archive holds every history key as well.
    History::encodeWithCoder(coder);
    coder.encodeBool(m_showGridLines, kShowGridLinesKey);
    coder.encodeObject(codedStrings(m_collapsedActivityGroups, true), kSummaryCollapsedActivityGroupsKey);
    coder.encodeObject(codedStrings(m_currentActivityTypes), kCurrentActivityTypesKey);
    coder.encodeObject(codedDate(m_startDate), kStartDateKey);
    coder.encodeObject(codedDate(m_endDate), kEndDateKey);
    coder.encodeBool(m_showLogTable, kShowLogTableKey);
    // Always writes true, so archives written from now on never trigger the layout reset in
    // decodeKeys.
    coder.encodeBool(true, kUpgradedLayoutsKey);
}

void Summary::decodeKeys(platform::KeyedUnarchiver& coder)
{
    History::decodeKeys(coder);
    m_showGridLines = decodeBool(coder, kShowGridLinesKey);
    m_showLogTable = decodeBool(coder, kShowLogTableKey);
    // The collapsed groups are replaced only when present; otherwise the list from construction is
    // kept. In contrast, the activity types and dates below become unset when their keys are
    // missing.
    if (std::optional<QStringList> collapsed = decodeStrings(coder, kSummaryCollapsedActivityGroupsKey))
        m_collapsedActivityGroups = *collapsed;
    m_currentActivityTypes = decodeStrings(coder, kCurrentActivityTypesKey);
    m_startDate = decodeDate(coder, kStartDateKey);
    m_endDate = decodeDate(coder, kEndDateKey);
    // This runs after History::decodeKeys. It is skipped when no variable configuration exists, so
    // the layouts are reset only when the marker reads false and there is a configuration to
    // reset.
    if (!decodeBool(coder, kUpgradedLayoutsKey) && variableConfiguration())
        variableConfiguration()->resetAllChartLayoutIndexes();
}
