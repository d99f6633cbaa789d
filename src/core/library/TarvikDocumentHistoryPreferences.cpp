/*
 * Shared base for history chart preferences: it builds each instance's configuration set from the
 * virtual defaultChartConfigurationInfos, turning item lists into init info maps. It archives that
 * set unless a subclass turns storing off. Registration installs decodeHistoryAs, which seeds the
 * defaults first and then decodes. An archived set therefore replaces the defaults, while an
 * archive holding only the older single chart configuration adds it beside them under a new key.
 * It also holds the chart and value type lists shared by the summary and equipment windows.
 */
#include "src/core/library/TarvikDocumentHistoryPreferences.h"

#include "src/core/library/PlainKeyedDecoding.h"

#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/core/Localization.h"

#include <QUuid>
#include <mutex>

using History = TarvikDocumentHistoryPreferences;
using Item = TarvikDocumentChartConfigurationItem;

namespace {

// Current archive key for the whole configuration set.
const QString kVariableConfigurationKey = QStringLiteral("variableConfiguration");
// Before named configurations the summary kept one chart configuration.
const QString kHistoryConfigurationKey = QStringLiteral("historyConfiguration");

} // namespace

const platform::KeyTable& History::staticKeyTable()
{
    // Built once and chained onto the base chart table. activeConfigurationInterval goes through
    // lambdas so the virtual getter and setter dispatch to the subclass; a non-integer value
    // becomes 0 through toInt.
    static const platform::KeyTable table =
        platform::KeyTableBuilder<History>(&TarvikDocumentBaseChartPreferences::staticKeyTable())
            .property(QStringLiteral("showGridLines"), &History::showGridLines, &History::setShowGridLines)
            .readOnly(QStringLiteral("variableConfiguration"), &History::variableConfiguration)
            .computed(QStringLiteral("activeConfigurationInterval"),
                      [](const History& self) { return QVariant(self.activeConfigurationInterval()); },
                      [](History& self, const QVariant& value) { self.setActiveConfigurationInterval(value.toInt()); })
            .build();
    return table;
}

void History::makeVariableConfiguration()
{
    // Replaces any existing set rather than adding to it. The virtual call picks the subclass
    // defaults, which is why make calls this after the object is fully constructed; from inside a
    // constructor it would reach only this class's list.
    m_variableConfiguration = TarvikDocumentVariableConfiguration::initEmpty();
    for (const QVariantMap& info : defaultChartConfigurationInfos())
        m_variableConfiguration->addChartConfigurationWithInfo(info);
}

TarvikDocumentChartConfiguration::Ref History::chartConfigurationWithItems(ItemList items)
{
    return TarvikDocumentChartConfiguration::configurationWithItems(std::move(items));
}

QVariantMap History::chartConfigurationInitInfoWithConfig(const TarvikDocumentChartConfiguration::Ref& config,
                                                          const std::optional<QString>& key,
                                                          const std::optional<QString>& name)
{
    QVariantMap info;
    // Builds the map in steps and stops at the first missing part: a null config gives an empty
    // map, no key gives only the configuration, and a name is kept only with a key. For example,
    // key "Log" with no name yields two entries.
    if (!config)
        return info;
    info.insert(kTarvikDocumentVariableConfigurationChartConfigurationsInitConfigurationInfoKey,
                platform::kvc::toVariant(config));
    if (!key)
        return info;
    info.insert(kTarvikDocumentVariableConfigurationChartConfigurationsInitKeyInfoKey, *key);
    if (name)
        info.insert(kTarvikDocumentVariableConfigurationChartConfigurationsInitNameInfoKey, *name);
    return info;
}

QVariantMap History::chartConfigurationInitInfoWithItems(ItemList items, const std::optional<QString>& key,
                                                         const std::optional<QString>& name)
{
    return chartConfigurationInitInfoWithConfig(chartConfigurationWithItems(std::move(items)), key, name);
}

QVariantMap History::defaultInfo(const QString& key, const char* nameKey, ItemList items)
{
    // A null nameKey gives no name; otherwise the name is the localized text for that key. The key
    // is always passed, even when empty, so it is always stored.
    const std::optional<QString> name =
        nameKey ? std::optional(platform::localized(QString::fromLatin1(nameKey))) : std::nullopt;
    return chartConfigurationInitInfoWithItems(std::move(items), key, name);
}

QList<QVariantMap> History::defaultChartConfigurationInfos() const
{
    // Standard has the empty key; the other four have fixed keys that a stored active key can
    // name. Training stress here uses no smoothing or forecast and adds TRIMP, the athlete log
    // uses 0.1 smoothing with heart rate, and Bests includes duration.
    return {
        defaultInfo(QString(), "TrainingSummary:Configuration:Standard", defaultStandardConfigurationItems()),
        defaultInfo(QStringLiteral("Conditions"), "TrainingSummary:Configuration:Conditions",
                    defaultConditionsConfigurationItems()),
        defaultInfo(QStringLiteral("Training"), "TrainingSummary:Configuration:Training",
                    defaultTrainingStressConfigurationItems()),
        defaultInfo(QStringLiteral("Log"), "TrainingSummary:Configuration:Athlete Log",
                    defaultAthleteLogConfigurationItems()),
        defaultInfo(QStringLiteral("Bests"), "TrainingSummary:Configuration:Bests",
                    defaultBestsConfigurationItemsWithDuration(true)),
    };
}

History::ItemList History::defaultStandardConfigurationItems() const
{
    // Four ungrouped bars: average speed, and total distance, duration and climb.
    return {
        Item::itemWithChartType(PVChartTypeSpeed, TarvikChartItemKindDefault, PVChartValueTypeAverage, PVChartDisplayTypeBar),
        Item::itemWithChartType(PVChartTypeDistance, TarvikChartItemKindDefault, PVChartValueTypeTotal, PVChartDisplayTypeBar),
        Item::itemWithChartType(PVChartTypeDuration, TarvikChartItemKindDefault, PVChartValueTypeTotal, PVChartDisplayTypeBar),
        Item::itemWithChartType(PVChartTypeClimb, TarvikChartItemKindDefault, PVChartValueTypeTotal, PVChartDisplayTypeBar),
    };
}

History::ItemList History::defaultConditionsConfigurationItems()
{
    ItemList items;
    for (const int type : {PVChartTypeTemperatureApparent, PVChartTypeHumidity, PVChartTypeWindSpeed})
        items.append(Item::itemWithChartType(type, TarvikChartItemKindDefault, PVChartValueTypeTotal,
                                             PVChartDisplayTypeLine));
    return items;
}

History::ItemList History::defaultTrainingStressConfigurationItemsWithSmoothing(double smoothing, qint64 forecastDays,
                                                                              bool addTrimp)
{
    ItemList items;
    // Smoothing and forecast days go only to the three stress lines; the optional TRIMP item uses
    // the athlete kind with average values and the factory's defaults for the rest.
    for (const int type : {PVChartTypeLTS, PVChartTypeSTS, PVChartTypeSB})
        items.append(Item::itemWithChartType(type, TarvikChartItemKindDefault, PVChartValueTypeTotal,
                                             PVChartDisplayTypeLine, smoothing, forecastDays));
    if (addTrimp)
        items.append(Item::itemWithChartType(PVChartTypeLTTrimp, TarvikChartItemKindAthlete, PVChartValueTypeAverage,
                                             PVChartDisplayTypeLine));
    return items;
}

History::ItemList History::defaultTrainingStressConfigurationItems()
{
    // History defaults: no smoothing, no forecast, TRIMP added.
    return defaultTrainingStressConfigurationItemsWithSmoothing(0.0, 0, true);
}

History::ItemList History::defaultAthleteLogConfigurationItemsWithSmoothing(double smoothing, bool addHeartrates)
{
    ItemList items;
    // Smoothing applies to weight, BMI and metabolism; the optional heart rate item is not
    // smoothed.
    for (const int type : {PVChartTypeAthleteWeight, PVChartTypeAthleteBMI, PVChartTypeAthleteMetabolism})
        items.append(Item::itemWithChartType(type, TarvikChartItemKindAthlete, PVChartValueTypeTotal,
                                             PVChartDisplayTypeLine, smoothing));
    if (addHeartrates)
        items.append(Item::itemWithChartType(PVChartTypeAthleteHR, TarvikChartItemKindAthlete, PVChartValueTypeTotal,
                                             PVChartDisplayTypeLine));
    return items;
}

History::ItemList History::defaultAthleteLogConfigurationItems()
{
    return defaultAthleteLogConfigurationItemsWithSmoothing(0.1, true);
}

History::ItemList History::defaultBestsConfigurationItemsWithDuration(bool duration)
{
    ItemList items;
    // All bests items are bar averages of the bests kind; the duration item is appended last when
    // asked for.
    for (const int type : {PVChartTypeBestSpeed, PVChartTypeBestPace, PVChartTypeBestPower})
        items.append(Item::itemWithChartType(type, TarvikChartItemKindBests, PVChartValueTypeAverage,
                                             PVChartDisplayTypeBar));
    if (duration)
        items.append(Item::itemWithChartType(PVChartTypeBestDuration, TarvikChartItemKindBests,
                                             PVChartValueTypeAverage, PVChartDisplayTypeBar));
    return items;
}

void History::registerCoding()
{
    static std::once_flag once;
    // The once flag makes repeat calls no-ops. The base class and VariableConfiguration are
    // registered first so the superclass name resolves and the nested configuration set can be
    // decoded.
    std::call_once(once, [] {
        TarvikDocumentBaseChartPreferences::registerCoding();
        TarvikDocumentVariableConfiguration::registerCoding();
        platform::registerCodingClass<History>(QStringLiteral("TarvikDocumentHistoryPreferences"),
                                               QStringLiteral("TarvikDocumentBaseChartPreferences"),
                                               &History::decodeHistoryAs<History>);
    });
}

void History::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    TarvikDocumentBaseChartPreferences::encodeWithCoder(coder);
    // Skipped for subclasses that rebuild their set on load, so their archives hold no
    // configuration set.
    if (shouldLoadAndStoreVariableConfiguration())
        coder.encodeObject(platform::CodedValue(m_variableConfiguration), kVariableConfigurationKey);
}

void History::decodeKeys(platform::KeyedUnarchiver& coder)
{
    TarvikDocumentBaseChartPreferences::decodeKeys(coder);
    // Returns after base decoding, leaving the set seeded by make untouched.
    if (!shouldLoadAndStoreVariableConfiguration())
        return;
    // A stored set replaces the seeded defaults as a whole; only when it is absent or not of that
    // class does the legacy key get a chance.
    if (auto stored = plaincoding::decodeObjectAs<TarvikDocumentVariableConfiguration>(
            coder, QStringLiteral("TarvikDocumentVariableConfiguration"), kVariableConfigurationKey))
        m_variableConfiguration = std::move(stored);
    else
        adoptLegacyHistoryConfiguration(coder);
}

void History::adoptLegacyHistoryConfiguration(platform::KeyedUnarchiver& coder)
{
    const platform::CodedValue legacy =
        plaincoding::decodeObject(coder, platform::ArchiveClass::Object, kHistoryConfigurationKey);
    // The legacy value may be a chart configuration or an item wrapping one; an item's chart
    // configuration takes precedence.
    TarvikDocumentChartConfiguration::Ref chartConfiguration = legacy.objectAs<TarvikDocumentChartConfiguration>();
    if (const auto item = legacy.objectAs<TarvikDocumentVariableConfigurationItem>())
        chartConfiguration = item->chartConfiguration();
    // Nothing usable under the legacy key leaves only the defaults.
    if (!chartConfiguration)
        return;
    // A fresh uppercase UUID without braces, so the adopted configuration cannot collide with the
    // fixed default keys.
    const QString key = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const auto item = m_variableConfiguration->addChartConfigurationWithInfo(chartConfigurationInitInfoWithConfig(
        chartConfiguration, key, platform::localized(QStringLiteral("TrainingSummary:Configuration:New Config"))));
    // Marked only when the add returned an item; a null result leaves nothing to mark.
    if (item)
        item->setDontResetLayoutIndex(true);
}

// The summary and the equipment window offer the same chart types and value types.
History::ChartTypeList History::historyPrimaryChartTypes()
{
    // Each pair is a chart type and the localization key of its label.
    return chartTypes({
        {PVChartTypeSpeed, "CT:Speed"},
        {PVChartTypePace, "CT:Pace"},
        {PVChartTypeDuration, "CT:Duration"},
        {PVChartTypeDistance, "CT:Distance"},
        {PVChartTypeClimb, "CT:Climb"},
        {PVChartTypeRateOfClimb, "CT:Rate of Climb"},
        {PVChartTypeDescent, "CT:Descent"},
        {PVChartTypeRateOfDescent, "CT:Rate of Descent"},
        {PVChartTypeHeartRate, "CT:Heart Rate"},
        {PVChartTypeCalories, "CT:Calories"},
        {PVChartTypeSamples, "CT:Number of Activities"},
        {PVChartTypeEnergy, "CT:Energy"},
        {PVChartTypeTemperature, "CT:Temperature"},
        {PVChartTypeTemperatureApparent, "CT:Temperature (apparent)"},
        {PVChartTypeHumidity, "CT:Humidity"},
        {PVChartTypeWindSpeed, "CT:Wind Speed"},
        {PVChartTypeHeartRateVariability, "CT:Heart Rate Variability"},
        {PVChartTypePower, "CT:Power"},
        {PVChartTypeEffectivePower, "CT:Effective Power"},
    });
}

History::ValueTypeList History::historyValueTypes()
{
    // The equipment window uses this one list for both its bar and line value types.
    return valueTypes({
        {PVChartValueTypeTotal, "CVT:Total"},
        {PVChartValueTypeAverage, "CVT:Average"},
        {PVChartValueTypeMinimum, "CVT:Minimum"},
        {PVChartValueTypeMaximum, "CVT:Maximum"},
        {PVChartValueTypeDelta, "CVT:Delta"},
    });
}
