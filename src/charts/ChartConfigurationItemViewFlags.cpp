/*
 * Answers the popover's questions about which rows show, what the slider and forecast texts read
 * and which value types are offered, each worked out on demand from the configuration item, the
 * chart preferences and the zones preferences rather than stored. The key table publishes every
 * answer under a key name and ties it to the item key paths it reads, so the binding layer
 * re-reads it when those paths change. Only groupByControlsHidden is held here; it is set from
 * outside and announced through setAndNotify. The value-type index is the one writable key, and
 * writing it writes the item's value type.
 */
#include "src/charts/ChartConfigurationItemViewFlags.h"

#include "framework/common/AppPreferences.h"
#include "framework/common/ChartTypes.h"
#include "framework/common/transformers/TimeIntervalValueTransformer.h"
#include "platform/core/IndexSet.h"
#include "platform/core/Localization.h"
#include "src/core/library/TarvikDocumentChartPreferences.h"

using namespace platform;

const KeyTable& ChartConfigurationItemViewFlags::staticKeyTable()
{
    // A function-local static runs the builder once, on first use, and every later call returns
    // the same table.
    static const KeyTable table = [] {
        using Self = ChartConfigurationItemViewFlags;
        // Chains to Object's table, so keys declared there keep resolving on this class.
        KeyTableBuilder<Self> builder(&Object::staticKeyTable());
        // Every answer key is read-only here; computed wraps the value-type list for the binding
        // layer, and valueTypeIndex alone has a setter.
        builder.readOnly(QStringLiteral("configurationItem"), &Self::configurationItem)
            .readOnly(QStringLiteral("groupByControlsHidden"), &Self::groupByControlsHidden)
            .readOnly(QStringLiteral("smoothingControlsHidden"), &Self::smoothingControlsHidden)
            .readOnly(QStringLiteral("barSplitControlsHidden"), &Self::barSplitControlsHidden)
            .readOnly(QStringLiteral("sliderValueDescriptionHidden"), &Self::sliderValueDescriptionHidden)
            .readOnly(QStringLiteral("sliderValueDescription"), &Self::sliderValueDescription)
            .readOnly(QStringLiteral("zonesControlsHidden"), &Self::zonesControlsHidden)
            .readOnly(QStringLiteral("averageControlsEnabled"), &Self::averageControlsEnabled)
            .readOnly(QStringLiteral("optionLessConfiguringItemLabelHidden"), &Self::optionLessConfiguringItemLabelHidden)
            .readOnly(QStringLiteral("bestsBasisConfigurationHidden"), &Self::bestsBasisConfigurationHidden)
            .readOnly(QStringLiteral("historyGroupControlsHidden"), &Self::historyGroupControlsHidden)
            .readOnly(QStringLiteral("historySmoothingControlsHidden"), &Self::historySmoothingControlsHidden)
            .readOnly(QStringLiteral("historyStackedGroupsControlsHidden"), &Self::historyStackedGroupsControlsHidden)
            .readOnly(QStringLiteral("historyForecastControlsHidden"), &Self::historyForecastControlsHidden)
            .readOnly(QStringLiteral("historyForecastDaysDescription"), &Self::historyForecastDaysDescription)
            .computed(QStringLiteral("chartValueTypes"),
                      [](const Self& self) { return kvc::toVariant(self.chartValueTypes()); })
            .property(QStringLiteral("valueTypeIndex"), &Self::valueTypeIndex, &Self::setValueTypeIndex);
        // Keys missing from these lists are never re-announced when the item changes; a new answer
        // that reads an item key needs its path added here.
        const QString displayType = QStringLiteral("configurationItem.displayType");
        builder.dependsOn(QStringLiteral("smoothingControlsHidden"), {displayType})
            .dependsOn(QStringLiteral("barSplitControlsHidden"), {displayType})
            .dependsOn(QStringLiteral("sliderValueDescription"),
                       {QStringLiteral("configurationItem.barSplitIndex"), displayType,
                        QStringLiteral("configurationItem.smoothingLevel")})
            .dependsOn(QStringLiteral("historyGroupControlsHidden"), {QStringLiteral("groupByControlsHidden")})
            .dependsOn(QStringLiteral("historyForecastDaysDescription"), {QStringLiteral("configurationItem.forecastDays")})
            .dependsOn(QStringLiteral("chartValueTypes"), {displayType})
            .dependsOn(QStringLiteral("valueTypeIndex"), {displayType, QStringLiteral("configurationItem.valueType")});
        return builder.build();
    }();
    return table;
}

ChartConfigurationItemViewFlags::ChartConfigurationItemViewFlags(
    TarvikDocumentChartConfigurationItem::Ref configurationItem,
    std::shared_ptr<TarvikDocumentBaseChartPreferences> chartPreferences,
    TarvikDocumentZonesPreferences::Ref zonesPreferences, bool groupByControlsHidden)
    : m_configurationItem(std::move(configurationItem)),
      m_chartPreferences(std::move(chartPreferences)),
      m_zonesPreferences(std::move(zonesPreferences)),
      m_groupByControlsHidden(groupByControlsHidden)
{
}

bool ChartConfigurationItemViewFlags::isStressItem() const
{
    // Null when there is no item, so the stress-only rows count as hidden without one.
    return m_configurationItem && m_configurationItem->isStressChartItem();
}

bool ChartConfigurationItemViewFlags::smoothingControlsHidden() const
{
    // With no item the type falls to -1, which matches neither line nor dot, so the smoothing row
    // hides.
    const int type = m_configurationItem ? m_configurationItem->displayType() : -1;
    return type != PVChartDisplayTypeLine && type != PVChartDisplayTypeDot;
}

bool ChartConfigurationItemViewFlags::barSplitControlsHidden() const
{
    return !m_configurationItem || m_configurationItem->displayType() != PVChartDisplayTypeBar;
}

QString ChartConfigurationItemViewFlags::sliderValueDescription() const
{
    // Only the full chart preferences know the basis and split steps; any other preferences
    // object, a missing item or a non-bar series gives an empty text.
    const auto* preferences = dynamic_cast<const TarvikDocumentChartPreferences*>(m_chartPreferences.get());
    if (!preferences || !m_configurationItem || m_configurationItem->displayType() != PVChartDisplayTypeBar)
        return {};
    const int basis = preferences->chartBasis();
    // The item keeps an index, and the preferences turn it into a split value for the current
    // basis.
    const double split = preferences->chartSplitValueForBasis(basis, m_configurationItem->barSplitIndex());
    // A positive split on a time basis reads as a compact time interval.
    if (split > 0 && basis == PVChartBasisTime) {
        VerboseCompactTimeIntervalValueTransformer transformer;
        transformer.setStandaloneFormat(true);
        return transformer.stringForTimeInterval(split);
    }
    // A positive split on a distance basis reads in the user's distance unit: a fraction of a unit
    // uses the two-decimal format, anything from one up the whole-number format.
    if (split > 0 && basis == PVChartBasisDistance) {
        const QString unit = AppPreferences::sharedPreferences().distanceUnitName();
        return split < 1 ? localizedFormat(QStringLiteral("METR-DIST:%.2f\\U200A%@"), split, unit)
                         : localizedFormat(QStringLiteral("METR-DIST0:%.0f\\U200A%@"), split, unit);
    }
    // Any other split, including a positive one on another basis, is read as a lap setting: -4 or
    // below gives the quarter-lap text, -3 or -2 the half-lap text, and -1 or above the plain laps
    // text.
    if (split <= -4)
        return localized(QStringLiteral("UI:Laps:Quarter"));
    if (split <= -2)
        return localized(QStringLiteral("UI:Laps:Half"));
    return localized(QStringLiteral("UI:Laps"));
}

bool ChartConfigurationItemViewFlags::zonesControlsHidden() const
{
    // Hidden unless there are zones preferences, an item, and zones for the item's chart type.
    return !m_zonesPreferences || !m_configurationItem ||
           !m_zonesPreferences->zonesForChartType(m_configurationItem->chartType());
}

bool ChartConfigurationItemViewFlags::optionLessConfiguringItemLabelHidden() const
{
    // The label shows only for the best-duration chart type.
    return !m_configurationItem || m_configurationItem->chartType() != PVChartTypeBestDuration;
}

bool ChartConfigurationItemViewFlags::bestsBasisConfigurationHidden() const
{
    // Always the opposite of the label, so with an item exactly one of the two shows; with no item
    // the label hides and the bests basis row shows.
    return !optionLessConfiguringItemLabelHidden();
}

bool ChartConfigurationItemViewFlags::historyGroupControlsHidden() const
{
    // Either a stress item or the flag set from outside hides the grouping row.
    return isStressItem() || m_groupByControlsHidden;
}

bool ChartConfigurationItemViewFlags::historySmoothingControlsHidden() const
{
    // The smoothing and forecast history rows belong to stress items only.
    return !isStressItem();
}

bool ChartConfigurationItemViewFlags::historyStackedGroupsControlsHidden() const
{
    return !m_configurationItem || !PVChartTypeIsStackable(m_configurationItem->chartType());
}

bool ChartConfigurationItemViewFlags::historyForecastControlsHidden() const
{
    return !isStressItem();
}

QString ChartConfigurationItemViewFlags::historyForecastDaysDescription() const
{
    // Returning here also covers a missing item, since a shown forecast row needs a stress item,
    // so the dereference below always has one.
    if (historyForecastControlsHidden())
        return {};
    const qint64 days = m_configurationItem->forecastDays();
    // Examples: 0 gives the zero-days text, 1 or -1 the singular, and 2 or -5 the plural.
    if (days == 0)
        return localized(QStringLiteral("UNIT:zero-days"));
    if (days == 1 || days == -1)
        return localized(QStringLiteral("UNIT:day"));
    return localized(QStringLiteral("UNIT:days"));
}

ChartConfigurationItemViewFlags::ValueTypeList ChartConfigurationItemViewFlags::chartValueTypes() const
{
    // Without preferences or an item nothing is offered, and valueTypeIndex then finds nothing.
    if (!m_chartPreferences || !m_configurationItem)
        return {};
    // Bar series take the bar list; lines, dots and any other display type take the line list.
    const auto& types = m_configurationItem->displayType() == PVChartDisplayTypeBar
                            ? m_chartPreferences->chartValueTypesForBars()
                            : m_chartPreferences->chartValueTypesForLines();
    // The preferences may have no list at all; that also reads as empty.
    return types.value_or(ValueTypeList());
}

qsizetype ChartConfigurationItemViewFlags::valueTypeIndex() const
{
    // With no item there is nothing to match, so the answer is NotFound.
    if (!m_configurationItem)
        return IndexSet::NotFound;
    const ValueTypeList types = chartValueTypes();
    // The first entry with the item's value type wins, and null entries are skipped. For example,
    // with the list [A, B, C] and the item at B's type, the index is 1.
    for (qsizetype i = 0; i < types.size(); ++i)
        if (types[i] && types[i]->type() == m_configurationItem->valueType())
            return i;
    return IndexSet::NotFound;
}

void ChartConfigurationItemViewFlags::setValueTypeIndex(qsizetype index)
{
    const ValueTypeList types = chartValueTypes();
    // A position past either end or on a null entry leaves the item as it is.
    if (!m_configurationItem || index < 0 || index >= types.size() || !types[index])
        return;
    // Writing the item's value type re-announces valueTypeIndex through its dependency on
    // configurationItem.valueType.
    m_configurationItem->setValueType(types[index]->type());
}
