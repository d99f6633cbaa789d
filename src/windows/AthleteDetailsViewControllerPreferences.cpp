/*
 * Supplies the default chart configuration for the small athlete details chart.
 */
#include "src/windows/AthleteDetailsViewControllerPreferences.h"

#include "framework/common/ChartTypes.h"

QList<QVariantMap> AthleteDetailsViewControllerPreferences::defaultChartConfigurationInfos() const
{
    using Item = TarvikDocumentChartConfigurationItem;
    ItemList items;
    // Three line items in this order, each taking the total of the athlete's weight, BMI or heart
    // rate.
    for (const int type : {PVChartTypeAthleteWeight, PVChartTypeAthleteBMI, PVChartTypeAthleteHR})
        items.append(Item::itemWithChartType(type, TarvikChartItemKindAthlete, PVChartValueTypeTotal, PVChartDisplayTypeLine));
    return {chartConfigurationInitInfoWithItems(std::move(items), QString(), std::nullopt)};
}
