// The history chart (mode 1): one series per item over calendar intervals, training stress
// day by day, zone distributions per interval, stacked by activity type or by equipment.
#include "src/charts/ChartViewManagementController.h"

#include "framework/common/ChartTypes.h"
#include "framework/drawing/ChartColors.h"
#include "framework/drawing/ColorAdditions.h"
#include "framework/drawing/QZColors.h"
#include "platform/core/Localization.h"
#include "src/charts/TarvikChartSelectionCoordinator.h"
#include "src/core/calc/TarvikDataCruncher.h"
#include "src/core/library/Equipment.h"
#include "src/core/library/TarvikDocumentHistoryPreferences.h"
#include "src/core/library/TarvikEquipment.h"
#include "src/core/model/Activity.h"

namespace {
// Default timeline type in HistoryPointsResult. The stress branch keeps it, and the other branch
// overwrites it with historyTimelineTypeForInterval.
constexpr int kHistoryStressTimelineType = 1;

bool historySeriesHasPoints(const QZChartSeries& series)
{
    return series.count() > 0;
}

QVariantList historyValueInfos(const QList<QVariantMap>& infos)
{
    QVariantList list;
    list.reserve(infos.size());
    for (const QVariantMap& info : infos)
        list.append(info);
    return list;
}

// Holds the output of either branch of setupHistoryDefaultSeries until it is applied to the
// series. When the cruncher gives no first date, the unit start value becomes 0.
struct HistoryPointsResult {
    std::optional<QZChartPoints> points;
    std::optional<platform::Date> firstDate;
    QList<platform::Color> colors;
    QList<QVariantMap> valueInfos;
    int timelineType = kHistoryStressTimelineType;
};
} // namespace

// Intervals outside the four listed get 2, the same as weekly. Monthly, for example, gives 3.
int ChartViewManagementController::historyTimelineTypeForInterval(int interval)
{
    switch (interval) {
    case PVSummaryIntervalDaily:
        return 1;
    case PVSummaryIntervalWeekly:
        return 2;
    case PVSummaryIntervalMonthly:
        return 3;
    case PVSummaryIntervalYearly:
        return 5;
    default:
        return 2;
    }
}

bool ChartViewManagementController::setupHistoryChart()
{
    // The delegates are set before the configuration check, so they stay set even when this
    // returns false.
    m_chartMainArea->setSeriesButtonDelegate(this);
    m_chartMainArea->setSeriesRemovalDelegate(this);
    buildCurveAddItems();
    m_chartMainArea->setWantsToolButton(!m_curveAddItems.isEmpty());
    const TarvikDocumentChartConfiguration::Ref chartConfiguration =
        m_currentConfiguration ? m_currentConfiguration->chartConfiguration() : nullptr;
    if (!chartConfiguration)
        return false;
    // The series cut the same activities by the same interval: the first cut serves them all.
    TarvikHistoryRangesCut rangesCut;
    m_historyRangesCut = &rangesCut;
    bool madeAny = false;
    // Every item is set up even after one has produced a series. The result is true if any item
    // returned a non-null series.
    for (const ItemRef& item : chartConfiguration->items())
        if (setupHistorySeries(nullptr, item))
            madeAny = true;
    m_historyRangesCut = nullptr;
    return madeAny;
}

ChartViewManagementController::SeriesRef ChartViewManagementController::setupHistorySeries(SeriesRef series,
                                                                                          const ItemRef& item)
{
    if (!item)
        return nullptr;
    SeriesRef result;
    switch (item->kind()) {
    case TarvikChartItemKindDefault:
    case TarvikChartItemKindDistribution:
        result = setupHistoryDefaultSeries(std::move(series), item);
        break;
    case TarvikChartItemKindBests:
        // Decides on its own whether an empty series stays.
        return setupHistoryBestsSeries(std::move(series), item);
    case TarvikChartItemKindAthlete:
        result = setupHistoryAthleteSeries(std::move(series), item);
        break;
    default:
        // Swim lengths have no history.
        return nullptr;
    }
    // An empty default or athlete series stays in the chart; it only does not count as made.
    if (result && m_skipEmptyHistorySeries && !historySeriesHasPoints(*result))
        return nullptr;
    return result;
}

// ---- default and zone-distribution series ------------------------------------------------------

QList<platform::Color> ChartViewManagementController::orderedEquipmentColors() const
{
    // Builds one color per id, in m_equipmentIds order, from each equipment's selection order
    // index. An id with no matching equipment gets white, so the list length always equals the id
    // count once there is equipment.
    QList<platform::Color> colors;
    if (!m_equipment || m_equipmentIds.isEmpty())
        return colors;
    for (const QString& equipmentId : m_equipmentIds) {
        const TarvikEquipment::ItemRef equipment = m_equipment->findEquipmentWithId(equipmentId);
        colors.append(equipment ? colorForMultiSeriesChartSeriesWithIndex(equipment->selectionOrderIndex())
                                : platform::Color::white());
    }
    return colors;
}

ChartViewManagementController::SeriesRef ChartViewManagementController::setupHistoryDefaultSeries(SeriesRef series,
                                                                                                 const ItemRef& item)
{
    const int chartType = item->chartType();
    const bool distribution = item->kind() == TarvikChartItemKindDistribution;
    const QString name = PVLocalizedNameForChartType(chartType, true);
    const QString title = distribution ? platform::localizedFormat(QStringLiteral("CTZ:%@ Zones"), name) : name;
    const QList<platform::Color> typeColors = colorsForChartType(chartType);
    const platform::Color baseColor = typeColors.value(0);
    // Without history preferences the interval falls back to weekly.
    const int interval = m_historyPreferences ? m_historyPreferences->activeConfigurationInterval() : PVSummaryIntervalWeekly;
    const std::unique_ptr<TarvikDataCruncher> cruncher = TarvikDataCruncher::cruncherForSummaryWithAthlete(m_athlete.get());

    HistoryPointsResult result;
    const bool stress = item->isStressChartItem();
    bool stackedByEquipment = false;
    if (stress) {
        // The stress builds up from every activity; the filter only limits what is visible.
        const bool windowed = m_unfilteredActivities && !m_currentActivities.isEmpty();
        result.points = cruncher->calendarStressChartFromOrderedActivities(
            windowed ? *m_unfilteredActivities : m_currentActivities, chartType, item->valueType(),
            windowed ? m_currentActivities.first().get() : nullptr, windowed ? m_currentActivities.last().get() : nullptr,
            item->forecastDays(), result.firstDate);
        // Colors depend on the case. CS takes all of the type's colors, a positive forecast adds
        // gray after the base color, and otherwise the list stays empty until the base color is
        // appended below.
        if (chartType == PVChartTypeCS)
            result.colors = typeColors;
        else if (item->forecastDays() > 0)
            result.colors = {baseColor, QZColors::gray30()};
    } else {
        const QList<platform::Color> equipmentColors = orderedEquipmentColors();
        const bool hasEquipment = m_equipment && !m_equipmentIds.isEmpty();
        // Stacking by equipment takes precedence, and it turns off stacking by activity type.
        stackedByEquipment = hasEquipment && equipmentColors.size() == m_equipmentIds.size();
        TarvikDataCruncher::CalendarChartRequest request;
        request.stackedByActivityType = item->groupByActivityType() && !stackedByEquipment;
        request.activityTypes = m_activityTypes.get();
        request.stackedByEquipment = stackedByEquipment;
        if (stackedByEquipment)
            request.equipmentIds = m_equipmentIds;
        request.orderedEquipmentColors = equipmentColors;
        request.equipment = m_equipment.get();
        request.chartType = chartType;
        request.chartValueType = item->valueType();
        request.interval = interval;
        request.hidesEmptyIntervals = m_forceHidesEmptyGroups;
        // Empty intervals become NaN for every display type except line.
        request.useNaNValuesForEmptyIntervals = item->displayType() != PVChartDisplayTypeLine;
        request.buildDistributionHistory = distribution;
        request.distributionBasis = item->distributionBasis();
        request.relativeDistribution = item->showAverage();
        request.zonesDistributionIndex = m_zonesDistributionIndex.get();
        request.variableConfiguration = m_variableConfigurationForDistributionHistory.get();
        request.numberOfAdditionalEndRanges = 0;
        request.sharedRangesCut = m_historyRangesCut;
        TarvikDataCruncher::CalendarChartLegend legend;
        result.points = cruncher->calendarChartPointsFromOrderedActivities(m_currentActivities, request, legend);
        result.firstDate = legend.firstDateInTimeline;
        result.colors = legend.colors;
        result.valueInfos = legend.valueInfos;
        result.timelineType = historyTimelineTypeForInterval(interval);
    }

    const bool isNew = !series;
    if (isNew) {
        series = QZChartMainArea::makeSeriesWithIdentifier(
            distribution ? QStringLiteral("%1%2").arg(PVChartTypeKey(chartType), QStringLiteral("/Distribution"))
                         : PVChartTypeKey(chartType));
        series->setDelegate(m_activitySelectionCoordinator);
    }
    // The base color is appended after the cruncher's colors, desaturated when the item groups by
    // activity type.
    result.colors.append(item->groupByActivityType() ? desaturatedColor(baseColor) : baseColor);
    series->setDisplaysAccessoryButton(m_seriesConfigurable);
    series->setSupportsZoom(m_seriesSupportZoom);
    series->setRepresentedObject(seriesRepresentedObjectForConfigurationItem(item));
    series->setDisplaysAverage(false);

    // Non-CS stress series always stack and treat multi-values as non-overlapping. Distributions
    // always stack. Other series stack only with grouped stacking or equipment, and only when the
    // chart type is stackable.
    if (stress && chartType != PVChartTypeCS) {
        series->setAssumeMultiValuesAreNonOverlapping(true);
        series->setUsePointSumForRollingInterpolation(true);
        series->setStackedDisplay(true);
    } else if (distribution) {
        series->setStackedDisplay(true);
    } else {
        series->setAssumeMultiValuesAreNonOverlapping(false);
        series->setUsePointSumForRollingInterpolation(false);
        const bool stackedGroups = item->groupByActivityType() && item->stackedGroups();
        series->setStackedDisplay((stackedGroups || stackedByEquipment) && PVChartTypeIsStackable(chartType));
    }

    QString unitLabel;
    // The unit follows the distribution mode. showAverage, which also requested a relative
    // distribution, gives percentages; otherwise the basis picks time or distance.
    if (distribution) {
        series->setDisplayType(PVChartDisplayTypeBar);
        if (item->showAverage()) {
            unitLabel = platform::localized(QStringLiteral("UNIT:%"));
            series->setYValueType(PVYValueTypePercentage);
        } else if (item->distributionBasis() == PVChartBasisTime) {
            unitLabel = unitLabelForChartType(PVChartTypeDuration, false);
            series->setYValueType(PVYValueTypeTimeInterval);
        } else {
            unitLabel = unitLabelForChartType(PVChartTypeDistance, false);
            series->setYValueType(PVYValueTypeDecimal);
        }
    } else {
        series->setDisplayType(item->displayType());
        series->setYValueType(PVYValueTypeForChartType(chartType));
        unitLabel = unitLabelForChartType(chartType, false);
    }

    series->setChartColors(std::vector<platform::Color>(result.colors.begin(), result.colors.end()));
    series->setValueNames({});
    series->setValueInfos(historyValueInfos(result.valueInfos));
    series->setUnitValue(1.0);
    series->setUnitMinIncrease(1.0);
    series->setCenterLablesOnXAxis(true);
    series->setTitle(title);
    // The x axis starts at the first timeline date, in seconds since the reference date, or at 0
    // when there is no date.
    series->setUnitStartValue(result.firstDate ? result.firstDate->timeIntervalSinceReferenceDate() : 0.0);
    series->setIsTimeline(true);
    series->setTimelineType(result.timelineType);
    if (m_showAxisUnitLabels)
        series->setUnitLabel(unitLabel);
    series->setXValueType(0);
    series->setDoNotFill(chartType == PVChartTypeCS);
    // Points are replaced, not appended. When the cruncher gave no points the series ends up
    // empty.
    series->removeAllPoints();
    if (result.points)
        series->addPoints(std::move(*result.points));
    // Smoothing applies only to line or dot series that are not distributions.
    if (!distribution && (item->displayType() == PVChartDisplayTypeLine || item->displayType() == PVChartDisplayTypeDot))
        applySmoothing(*series, item);
    if (isNew && m_chartMainArea)
        m_chartMainArea->addSeries(series);
    return series;
}
