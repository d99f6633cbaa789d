/*
 * Builds and edits single chart series items. The constructor sets the display defaults, and the
 * key table exposes every stored field to observers together with derived names, colour and flags.
 * The display-type and value-type setters work together so that switching a bar series to a line
 * or dots resets a value type that only bars offer. Two file-local predicates sort chart types
 * into training-stress and athlete-log groups, and both the default value type and the smoothing
 * width are chosen from those groups before anything else.
 */
#include "src/core/library/TarvikDocumentChartConfigurationItem.h"

#include "framework/common/ChartTypes.h"
#include "framework/drawing/ChartColors.h"
#include "platform/core/Localization.h"

using Item = TarvikDocumentChartConfigurationItem;

namespace {

// Fourteen days in seconds (14 × 86400 = 1,209,600): the base smoothing window of training-stress
// charts, before it is multiplied by the smoothing level.
constexpr double kStressSmoothingWidth = 14 * 86400.0;
// Thirty days in seconds (2,592,000), the base window for athlete-log and threshold charts.
constexpr double kAthleteSmoothingWidth = 30 * 86400.0;
// Metres per smoothing level for other charts on a distance basis; the next constant is seconds
// per level on a time basis.
constexpr double kDistanceSmoothingWidth = 200.0;
constexpr double kTimeSmoothingWidth = 120.0;
// Index 3 of the chart preferences' split values, the pair {0.4, 90}: bars of 0.4 distance units
// or 90 seconds.
constexpr qint64 kDefaultBarSplitIndex = 3;

// Long-term, short-term, balance and the combined training-stress chart.
bool isStressChartType(int type)
{
    return type == PVChartTypeLTS || type == PVChartTypeSTS || type == PVChartTypeSB || type == PVChartTypeCS;
}

// Athlete-log and threshold values: one value a day at most.
bool isAthleteLogChartType(int type)
{
    // The range test relies on every chart-type constant from athlete weight through LTTrimp lying
    // between those two values; the types listed after it fall outside that range and are named
    // one by one.
    return (type >= PVChartTypeAthleteWeight && type <= PVChartTypeLTTrimp) || type == PVChartTypeAthleteCholesterol
           || type == PVChartTypeAthleteBloodSugar || type == PVChartTypeAthleteBoneDensity
           || type == PVChartTypeLTSwimP || type == PVChartTypeAthleteHemoglobinA1c;
}

} // namespace

const platform::KeyTable& Item::staticKeyTable()
{
    // Built once on first use. The dependsOn entries make observers of a derived key hear a change
    // whenever its source key changes; for example, setting chartType also notifies chartTypeName
    // and chartTypeColor.
    static const platform::KeyTable table =
        platform::KeyTableBuilder<Item>(&Object::staticKeyTable())
            .property(QStringLiteral("chartType"), &Item::chartType, &Item::setChartType)
            .property(QStringLiteral("kind"), &Item::kind, &Item::setKind)
            .property(QStringLiteral("distributionBasis"), &Item::distributionBasis, &Item::setDistributionBasis)
            .property(QStringLiteral("legendKind"), &Item::legendKind, &Item::setLegendKind)
            .property(QStringLiteral("valueType"), &Item::valueType, &Item::setValueType)
            .property(QStringLiteral("displayType"), &Item::displayType, &Item::setDisplayType)
            .property(QStringLiteral("smoothingLevel"), &Item::smoothingLevel, &Item::setSmoothingLevel)
            .property(QStringLiteral("barSplitIndex"), &Item::barSplitIndex, &Item::setBarSplitIndex)
            .property(QStringLiteral("zones"), &Item::zones, &Item::setZones)
            .property(QStringLiteral("showAverage"), &Item::showAverage, &Item::setShowAverage)
            .property(QStringLiteral("syncWithSelection"), &Item::syncWithSelection, &Item::setSyncWithSelection)
            .property(QStringLiteral("groupByActivityType"), &Item::groupByActivityType, &Item::setGroupByActivityType)
            .property(QStringLiteral("stackedGroups"), &Item::stackedGroups, &Item::setStackedGroups)
            .property(QStringLiteral("showInactiveLengths"), &Item::showInactiveLengths, &Item::setShowInactiveLengths)
            .property(QStringLiteral("showAnnotations"), &Item::showAnnotations, &Item::setShowAnnotations)
            .property(QStringLiteral("minYAxisValue"), &Item::minYAxisValue, &Item::setMinYAxisValue)
            .property(QStringLiteral("maxYAxisValue"), &Item::maxYAxisValue, &Item::setMaxYAxisValue)
            .property(QStringLiteral("forecastDays"), &Item::forecastDays, &Item::setForecastDays)
            .readOnly(QStringLiteral("chartTypeName"), &Item::chartTypeName)
            .readOnly(QStringLiteral("valueTypeName"), &Item::valueTypeName)
            .readOnly(QStringLiteral("displayTypeName"), &Item::displayTypeName)
            .computed(QStringLiteral("chartTypeColor"),
                      [](const Item& item) {
                          // A chart type with an empty colour list gives a null colour, which is
                          // exposed as an empty QVariant rather than as a colour value.
                          const platform::Color color = item.chartTypeColor();
                          return color.isNull() ? QVariant() : QVariant::fromValue(color);
                      })
            .readOnly(QStringLiteral("isStressChartItem"), &Item::isStressChartItem)
            .readOnly(QStringLiteral("supportsAnnotations"), &Item::supportsAnnotations)
            .dependsOn(QStringLiteral("chartTypeName"), {QStringLiteral("chartType")})
            .dependsOn(QStringLiteral("valueTypeName"), {QStringLiteral("valueType")})
            .dependsOn(QStringLiteral("displayTypeName"), {QStringLiteral("displayType")})
            .dependsOn(QStringLiteral("chartTypeColor"), {QStringLiteral("chartType")})
            .dependsOn(QStringLiteral("supportsAnnotations"), {QStringLiteral("displayType")})
            .build();
    return table;
}

// Fields not set here keep their in-class defaults: distribution basis 0, average, grouping,
// stacking and annotations off, and no fixed y-axis ends.
Item::TarvikDocumentChartConfigurationItem(int chartType, int kind, int valueType, int displayType, double smoothing,
                                           qint64 forecastDays)
    : m_chartType(chartType),
      m_kind(kind),
      m_legendKind(chartType == PVChartTypeGears ? 1 : 0),
      m_valueType(valueType),
      m_displayType(displayType),
      m_smoothingLevel(smoothing),
      m_barSplitIndex(kDefaultBarSplitIndex),
      m_zones(true),
      m_syncWithSelection(true),
      m_showInactiveLengths(true),
      m_forecastDays(forecastDays)
{
}

Item::Ref Item::itemWithChartType(int chartType, int kind, int valueType, int displayType, double smoothing,
                                  qint64 forecastDays)
{
    return std::make_shared<Item>(chartType, kind, valueType, displayType, smoothing, forecastDays);
}

// Goes through the general factory, so smoothing and forecast days are 0, then replaces the zones
// flag that the constructor set to true; the setter notifies like any other change.
Item::Ref Item::itemWithChartType(int chartType, int kind, int valueType, int displayType, bool zones)
{
    Ref item = itemWithChartType(chartType, kind, valueType, displayType);
    item->setZones(zones);
    return item;
}

// Example: a heart-rate chart is in neither group and gets the average; the short-term stress
// chart gets the total.
int Item::defaultChartValueTypeForChartType(int chartType)
{
    return isStressChartType(chartType) || isAthleteLogChartType(chartType) ? PVChartValueTypeTotal
                                                                            : PVChartValueTypeAverage;
}

// Adjusts only on a change from bar to line or dots, judged by comparing the requested display
// type with the stored one, so it must run before m_displayType is replaced. Example: a heart-rate
// bar series showing the maximum and switched to a line gives the average, its default. One
// showing delta, or already showing the average, keeps its value.
int Item::adjustedValueTypeForDisplayType(int displayType, int valueType) const
{
    const bool barBecomesLineOrDots = (displayType == PVChartDisplayTypeLine || displayType == PVChartDisplayTypeDot)
                                      && m_displayType == PVChartDisplayTypeBar;
    if (!barBecomesLineOrDots)
        return valueType;
    const int defaultValueType = defaultChartValueTypeForChartType(m_chartType);
    // The requested value is kept when the stored one already equals the type's default or when
    // delta is asked for; anything else falls back to the default.
    return m_valueType == defaultValueType || valueType == PVChartValueTypeDelta ? valueType : defaultValueType;
}

void Item::setValueType(int value)
{
    // Passes the stored display type as both the new one and the old one, so the bar-to-line test
    // never holds here and the value is stored as given; the comparison only skips a notification
    // when nothing changes.
    const int adjusted = adjustedValueTypeForDisplayType(m_displayType, value);
    if (adjusted != m_valueType)
        setAndNotify(m_valueType, adjusted, QStringLiteral("valueType"));
}

void Item::setDisplayType(int value)
{
    if (value == m_displayType)
        return;
    // Worked out before the display type is stored, because the adjustment looks for the old
    // display type being bar. Observers hear displayType first and valueType second, and valueType
    // only when it changed.
    const int adjusted = adjustedValueTypeForDisplayType(value, m_valueType);
    setAndNotify(m_displayType, value, QStringLiteral("displayType"));
    if (adjusted != m_valueType)
        setValueType(adjusted);
}

// Example: a heart-rate chart at smoothing level 2 gives 200 × 2 = 400 m by distance and 120 × 2 =
// 240 s by time. Level 0 always gives 0, and so does any other chart type on a basis that is
// neither distance nor time.
double Item::smoothingWidthForBasis(int basis) const
{
    double width = 0.0;
    // The two history groups are tested first, so stress and athlete-log charts ignore the basis
    // entirely.
    if (isStressChartType(m_chartType))
        width = kStressSmoothingWidth;
    else if (isAthleteLogChartType(m_chartType))
        width = kAthleteSmoothingWidth;
    else if (basis == PVChartBasisDistance)
        width = kDistanceSmoothingWidth;
    else if (basis == PVChartBasisTime)
        width = kTimeSmoothingWidth;
    return width * m_smoothingLevel;
}

Item::Ref Item::copy() const
{
    // Copies each stored field one by one into a fresh default item, so a field added to the class
    // must be added here as well as to the key table and to the coding.
    auto item = std::make_shared<Item>();
    item->m_chartType = m_chartType;
    item->m_kind = m_kind;
    item->m_distributionBasis = m_distributionBasis;
    item->m_legendKind = m_legendKind;
    item->m_valueType = m_valueType;
    item->m_displayType = m_displayType;
    item->m_smoothingLevel = m_smoothingLevel;
    item->m_barSplitIndex = m_barSplitIndex;
    item->m_zones = m_zones;
    item->m_showAverage = m_showAverage;
    item->m_syncWithSelection = m_syncWithSelection;
    item->m_groupByActivityType = m_groupByActivityType;
    item->m_stackedGroups = m_stackedGroups;
    item->m_showInactiveLengths = m_showInactiveLengths;
    item->m_showAnnotations = m_showAnnotations;
    item->m_minYAxisValue = m_minYAxisValue;
    item->m_maxYAxisValue = m_maxYAxisValue;
    item->m_forecastDays = m_forecastDays;
    return item;
}

QString Item::chartTypeName() const
{
    // The key falls back to speed for numbers outside the chart types.
    return platform::localized(PVChartTypeKey(m_chartType));
}

QString Item::valueTypeName() const
{
    return PVLocalizedNameForChartValueType(m_valueType);
}

QString Item::displayTypeName() const
{
    return PVLocalizedNameForChartDisplayType(m_displayType);
}

platform::Color Item::chartTypeColor() const
{
    // Only the first colour of the type's list is used.
    const QList<platform::Color> colors = colorsForChartType(m_chartType);
    return colors.isEmpty() ? platform::Color() : colors.first();
}

bool Item::isStressChartItem() const
{
    return isStressChartType(m_chartType);
}

bool Item::supportsAnnotations() const
{
    // Annotations need a line or dots, so a bar series reports no support; this is why the key
    // table ties this key to displayType.
    return m_displayType == PVChartDisplayTypeLine || m_displayType == PVChartDisplayTypeDot;
}
