/*
 * Equipment window chart preferences: a history preference set that offers the shared history
 * chart and value types with bar and line display. It seeds one configuration, loads its stored
 * configuration set as the history base does, and keeps grid lines on after every decode.
 */
#include "src/core/library/TarvikDocumentEquipmentPreferences.h"

#include <mutex>

using EquipmentPreferences = TarvikDocumentEquipmentPreferences;
using Item = TarvikDocumentChartConfigurationItem;

const platform::KeyTable& EquipmentPreferences::staticKeyTable()
{
    static const platform::KeyTable table =
        platform::KeyTableBuilder<EquipmentPreferences>(&TarvikDocumentHistoryPreferences::staticKeyTable()).build();
    return table;
}

EquipmentPreferences::TarvikDocumentEquipmentPreferences()
{
    m_showGridLines = true;
    m_primaryChartTypes = historyPrimaryChartTypes();
    // One value list serves both bar and line charts.
    const ValueTypeList valueTypeList = historyValueTypes();
    m_chartValueTypesForBars = valueTypeList;
    m_chartValueTypesForLines = valueTypeList;
    m_chartDisplayTypes = displayTypes({{PVChartDisplayTypeBar, "CDT:Bar"}, {PVChartDisplayTypeLine, "CDT:Line"}});
}

QList<QVariantMap> EquipmentPreferences::defaultChartConfigurationInfos() const
{
    ItemList items;
    for (const int type : {PVChartTypeDuration, PVChartTypeDistance, PVChartTypeSamples})
        items.append(Item::itemWithChartType(type, TarvikChartItemKindDefault, PVChartValueTypeTotal,
                                             PVChartDisplayTypeBar));
    // The empty key is stored but no name, since chartConfigurationInitInfoWithConfig adds a name
    // only when one is given; the three totals are not grouped by activity type.
    return {chartConfigurationInitInfoWithItems(std::move(items), QString(), std::nullopt)};
}

void EquipmentPreferences::registerCoding()
{
    static std::once_flag once;
    std::call_once(once, [] {
        TarvikDocumentHistoryPreferences::registerCoding();
        platform::registerCodingClass<EquipmentPreferences>(
            QStringLiteral("TarvikDocumentEquipmentPreferences"), QStringLiteral("TarvikDocumentHistoryPreferences"),
            &TarvikDocumentHistoryPreferences::decodeHistoryAs<EquipmentPreferences>);
    });
}

void EquipmentPreferences::decodeKeys(platform::KeyedUnarchiver& coder)
{
    TarvikDocumentHistoryPreferences::decodeKeys(coder);
    // Overrides whatever the base decoding set, so grid lines stay on.
    m_showGridLines = true;
}
