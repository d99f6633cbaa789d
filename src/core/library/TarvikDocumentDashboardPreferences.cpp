/*
 * Dashboard chart preferences: a history preference set whose key table adds the dashboard's
 * periods, status tiles and deselected activity types. Its default configurations differ from the
 * summary's in order and smoothing. Its archive stores those fields plus the active configuration
 * key, but never the configurations themselves. Decoding goes through the factory installed by
 * registerCoding, which seeds the default configurations before decodeKeys runs, so a stored
 * active key can be checked against them.
 */
#include "src/core/library/TarvikDocumentDashboardPreferences.h"

#include "src/core/library/PlainKeyedDecoding.h"

#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/core/Localization.h"

#include <mutex>

using platform::CodedValue;
using Dashboard = TarvikDocumentDashboardPreferences;
using Item = TarvikDocumentChartConfigurationItem;
using namespace plaincoding;

namespace {

// Archive keys; each matches its key table property name except the active configuration key,
// which has no property of its own.
const QString kDeselectedActivityTypeIdsKey = QStringLiteral("deselectedActivityTypeIds");
const QString kInfoKeysKey = QStringLiteral("infoKeys");
const QString kStartDateKey = QStringLiteral("startDate");
const QString kEndDateKey = QStringLiteral("endDate");
const QString kComparisonStartDateKey = QStringLiteral("comparisonStartDate");
const QString kComparisonEndDateKey = QStringLiteral("comparisonEndDate");
const QString kActiveConfigurationKeyKey = QStringLiteral("varcfg_activeConfigurationKey");

} // namespace

// Built once on first call and chained onto the history table, so lookups fall back to inherited
// properties; currentInterval is read-only because it has no setter.
const platform::KeyTable& Dashboard::staticKeyTable()
{
    static const platform::KeyTable table =
        platform::KeyTableBuilder<Dashboard>(&TarvikDocumentHistoryPreferences::staticKeyTable())
            .property(QStringLiteral("deselectedActivityTypeIds"), &Dashboard::deselectedActivityTypeIds,
                      &Dashboard::setDeselectedActivityTypeIds)
            .property(QStringLiteral("infoKeys"), &Dashboard::infoKeys, &Dashboard::setInfoKeys)
            .property(QStringLiteral("startDate"), &Dashboard::startDate, &Dashboard::setStartDate)
            .property(QStringLiteral("endDate"), &Dashboard::endDate, &Dashboard::setEndDate)
            .property(QStringLiteral("comparisonStartDate"), &Dashboard::comparisonStartDate,
                      &Dashboard::setComparisonStartDate)
            .property(QStringLiteral("comparisonEndDate"), &Dashboard::comparisonEndDate,
                      &Dashboard::setComparisonEndDate)
            .readOnly(QStringLiteral("currentInterval"), &Dashboard::currentInterval)
            .build();
    return table;
}

// Same five sets as the history default, but Training comes before Conditions. Training stress
// gets 0.2 smoothing with a 30-day forecast and no TRIMP item, the athlete log drops the heart
// rate item, and Bests has no duration item.
QList<QVariantMap> Dashboard::defaultChartConfigurationInfos() const
{
    return {
        defaultInfo(QString(), "TrainingSummary:Configuration:Standard", defaultStandardConfigurationItems()),
        defaultInfo(QStringLiteral("Training"), "TrainingSummary:Configuration:Training",
                    defaultTrainingStressConfigurationItemsWithSmoothing(0.2, 30, false)),
        defaultInfo(QStringLiteral("Conditions"), "TrainingSummary:Configuration:Conditions",
                    defaultConditionsConfigurationItems()),
        defaultInfo(QStringLiteral("Log"), "TrainingSummary:Configuration:Athlete Log",
                    defaultAthleteLogConfigurationItemsWithSmoothing(0.1, false)),
        defaultInfo(QStringLiteral("Bests"), "TrainingSummary:Configuration:Bests",
                    defaultBestsConfigurationItemsWithDuration(false)),
    };
}

Dashboard::ItemList Dashboard::defaultStandardConfigurationItems() const
{
    ItemList items;
    // Three bar totals split and stacked by activity type, in place of the history's four
    // ungrouped bars.
    for (const int type : {PVChartTypeDuration, PVChartTypeDistance, PVChartTypeSamples}) {
        auto item = Item::itemWithChartType(type, TarvikChartItemKindDefault, PVChartValueTypeTotal, PVChartDisplayTypeBar);
        item->setGroupByActivityType(true);
        item->setStackedGroups(true);
        items.append(std::move(item));
    }
    return items;
}

platform::Ref<TarvikEnumDescriptionMapping> Dashboard::currentInterval() const
{
    // Value 1 matches the weekly entry of the history's interval numbering.
    return TarvikEnumDescriptionMapping::mappingWithValue(1, platform::localized(QStringLiteral("UI-WRKS:Weekly")));
}

void Dashboard::registerCoding()
{
    static std::once_flag once;
    // Registers the parent first so its class exists when this one names it as superclass; the
    // factory seeds the default configurations before decoding keys.
    std::call_once(once, [] {
        TarvikDocumentHistoryPreferences::registerCoding();
        platform::registerCodingClass<Dashboard>(QStringLiteral("TarvikDocumentDashboardPreferences"),
                                                 QStringLiteral("TarvikDocumentHistoryPreferences"),
                                                 &TarvikDocumentHistoryPreferences::decodeHistoryAs<Dashboard>);
    });
}

void Dashboard::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    // Parent keys go first; the parent skips the configuration set here because
    // shouldLoadAndStoreVariableConfiguration is false.
    TarvikDocumentHistoryPreferences::encodeWithCoder(coder);
    coder.encodeObject(codedStringSet(m_deselectedActivityTypeIds), kDeselectedActivityTypeIdsKey);
    coder.encodeObject(codedStrings(m_infoKeys), kInfoKeysKey);
    coder.encodeObject(codedDate(m_startDate), kStartDateKey);
    coder.encodeObject(codedDate(m_endDate), kEndDateKey);
    coder.encodeObject(codedDate(m_comparisonStartDate), kComparisonStartDateKey);
    coder.encodeObject(codedDate(m_comparisonEndDate), kComparisonEndDateKey);
    // Only an active key that is set is written, so an unset key leaves the archive key absent.
    if (const std::optional<QString>& key = variableConfiguration()->activeConfigurationKey())
        coder.encodeObject(CodedValue(*key), kActiveConfigurationKeyKey);
}

void Dashboard::decodeKeys(platform::KeyedUnarchiver& coder)
{
    TarvikDocumentHistoryPreferences::decodeKeys(coder);
    m_deselectedActivityTypeIds = decodeStringSet(coder, kDeselectedActivityTypeIdsKey);
    m_infoKeys = decodeStrings(coder, kInfoKeysKey);
    m_startDate = decodeDate(coder, kStartDateKey);
    m_endDate = decodeDate(coder, kEndDateKey);
    m_comparisonStartDate = decodeDate(coder, kComparisonStartDateKey);
    m_comparisonEndDate = decodeDate(coder, kComparisonEndDateKey);
    // A stored key is applied only if the freshly seeded defaults still hold a configuration with
    // that key; otherwise the active key stays as seeding left it.
    const std::optional<QString> activeKey = decodeString(coder, kActiveConfigurationKeyKey);
    if (activeKey && variableConfiguration()->containsConfigurationWithKey(*activeKey))
        variableConfiguration()->setActiveConfigurationKey(activeKey);
}
