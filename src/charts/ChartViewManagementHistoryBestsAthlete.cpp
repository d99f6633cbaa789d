// The bests of the period (one sub-series per activity type when grouped) and the curves of
// the athlete log in the history chart.
#include "src/charts/ChartViewManagementController.h"

#include "framework/common/ChartTypes.h"
#include "framework/drawing/ChartColors.h"
#include "platform/core/Exception.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "src/charts/TarvikChartSelectionCoordinator.h"
#include "src/core/calc/BestsEntry.h"
#include "src/core/calc/TarvikDataCruncher.h"
#include "src/core/library/TarvikActivityType.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/library/TarvikAthlete.h"
#include "src/core/model/Activity.h"

#include <algorithm>

namespace {
// Builds the history-chart series for bests items and for athlete-log items.
// setupHistoryBestsSeries reuses the given series or creates one, styles it with
// prepareHistoryBestsSeries and fills it from a summary cruncher. The fill is either one flat
// point list or one sub-series per activity type, using the groups from
// activitiesDividedBySortedActivityType. setupHistoryAthleteSeries asks a cruncher over the sorted
// athlete history for calendar points and shows them as a timeline. Both add a series to the main
// area only when they created it, and a null return means no series for the item.
constexpr double kAthleteMaxValueAxisFactor = 1.01;
constexpr double kAthleteMinValueAxisFactor = 0.99;
constexpr int kAthleteTimelineType = 1;

// Copies the framework's QList of colors into the std::vector that setChartColors takes.
std::vector<platform::Color> historyColorsForChartType(int chartType)
{
    const QList<platform::Color> colors = colorsForChartType(chartType);
    return {colors.begin(), colors.end()};
}

// A grouped bests series keeps its points only in its sub-series, so counting the parent's points
// alone would treat every grouped series as empty.
bool bestsSeriesHasPoints(const QZChartSeries& series)
{
    return series.count() > 0 || std::any_of(series.subSeries().begin(), series.subSeries().end(),
                                             [](const auto& sub) { return sub->count() > 0; });
}
} // namespace

// ---- bests ----------------------------------------------------------------------------------------

QList<ChartViewManagementController::ActivityList> ChartViewManagementController::activitiesDividedBySortedActivityType(
    const ActivityList& activities) const
{
    // The type id identifies a group and the display name is used only for sorting.
    struct Group {
        QString typeId;
        QString name;
        ActivityList activities;
    };
    QList<Group> groups;
    for (const ActivityRef& activity : activities) {
        // Activities without a type id share the empty id and so form one group together.
        const QString typeId = activity->activityTypeId().value_or(QString());
        // The linear search keeps groups in first-seen order before sorting, at a cost of groups ×
        // activities comparisons.
        auto found = std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.typeId == typeId; });
        if (found == groups.end()) {
            // The name falls back to the raw id when there is no type library or it has no
            // localized name for the id.
            const std::optional<QString> name = m_activityTypes ? m_activityTypes->localizedNameForId(typeId) : std::nullopt;
            groups.append({typeId, name.value_or(typeId), {}});
            found = groups.end() - 1;
        }
        found->activities.append(activity);
    }
    // The sort is stable, so groups whose names compare equal keep their first-seen order. For
    // example, types seen as "Run", "Bike", "Run" give the groups Bike, then Run.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const Group& a, const Group& b) { return QString::localeAwareCompare(a.name, b.name) < 0; });
    QList<ActivityList> divided;
    divided.reserve(groups.size());
    // The groups are local, so their lists can be moved out instead of copied.
    for (Group& group : groups)
        divided.append(std::move(group.activities));
    return divided;
}

// Holds the settings a bests series and each of its sub-series share, so a sub-series looks like
// its parent. X starts at 0 and steps by 1, and the X axis uses centered custom text labels, so
// each point takes one labelled slot instead of a measured x value.
void ChartViewManagementController::prepareHistoryBestsSeries(QZChartSeries& series, const ItemRef& item) const
{
    const int chartType = item->chartType();
    series.setDisplaysAccessoryButton(m_seriesConfigurable);
    series.setSupportsZoom(false);
    series.setRepresentedObject(seriesRepresentedObjectForConfigurationItem(item));
    series.setDisplayType(item->displayType());
    series.setTag(chartType);
    series.setUnitStartValue(0.0);
    series.setUnitValue(1.0);
    series.setUnitMinIncrease(1.0);
    series.setUseCustomTextLabelsOnXAxis(true);
    series.setCenterLablesOnXAxis(true);
    series.setYValueType(PVYValueTypeForChartType(chartType));
    series.setTitle(PVLocalizedChartTypeName(chartType));
    series.setPointsRepresentIndividualDatasets(true);
    series.setPreventMultiValueColorShading(true);
    if (m_showAxisUnitLabels)
        series.setUnitLabel(unitLabelForChartType(chartType, false));
}

// A null series means create one. The delegate and colors are set only then, while the shared
// settings are reapplied on every call. Old sub-series and points are removed before refilling, so
// a rebuild never stacks new data on old.
ChartViewManagementController::SeriesRef ChartViewManagementController::setupHistoryBestsSeries(SeriesRef series,
                                                                                               const ItemRef& item)
{
    const int chartType = item->chartType();
    const QString identifier = PVChartTypeKey(chartType);
    const bool isNew = !series;
    if (isNew) {
        series = QZChartMainArea::makeSeriesWithIdentifier(identifier);
        series->setDelegate(m_activitySelectionCoordinator);
        series->setChartColors(historyColorsForChartType(chartType));
    }
    prepareHistoryBestsSeries(*series, item);
    series->removeSubSeries();
    series->removeAllPoints();
    // The cruncher is owned by this call and is destroyed when the method returns.
    const std::unique_ptr<TarvikDataCruncher> cruncher = TarvikDataCruncher::cruncherForSummaryWithAthlete(m_athlete.get());
    if (item->groupByActivityType()) {
        // Collected once and handed to every group's computation. The ungrouped branch passes an
        // empty list instead.
        const QList<TarvikBestsList> comparison = collectSegmentsForAllActivities();
        for (const ActivityList& group : activitiesDividedBySortedActivityType(m_currentActivities)) {
            SeriesRef sub = QZChartMainArea::makeSeriesWithIdentifier(identifier);
            sub->setDelegate(m_activitySelectionCoordinator);
            prepareHistoryBestsSeries(*sub, item);
            // Calling first() is safe because each group gets an activity at the moment the group
            // is created.
            const std::optional<QString> typeId = group.first()->activityTypeId();
            // Without a type library or a type id, the sub-series gets a default-constructed
            // color.
            sub->addColor(m_activityTypes && typeId ? m_activityTypes->colorForId(*typeId) : platform::Color());
            // When the cruncher returns no points, the sub-series is still added, just empty.
            if (auto points = cruncher->bestsChartFromOrderedActivities(group, item->distributionBasis(), chartType,
                                                                        m_activityTypes.get(), comparison))
                sub->addPoints(std::move(*points));
            series->addSubSeries(sub);
        }
    } else if (auto points = cruncher->bestsChartFromOrderedActivities(m_currentActivities, item->distributionBasis(),
                                                                         chartType, m_activityTypes.get(), {})) {
        series->addPoints(std::move(*points));
    }
    // With m_skipEmptyHistorySeries set, a series without a single point, whether its own or in a
    // sub-series, yields nullptr, and a newly made one is never added to the main area.
    if (m_skipEmptyHistorySeries && !bestsSeriesHasPoints(*series))
        return nullptr;
    // A reused series is not added again. Without a main area the series is returned but not
    // shown.
    if (isNew && m_chartMainArea)
        m_chartMainArea->addSeries(series);
    return series;
}

// ---- athlete log ------------------------------------------------------------------------------------

ChartViewManagementController::SeriesRef ChartViewManagementController::setupHistoryAthleteSeries(SeriesRef series,
                                                                                                 const ItemRef& item)
{
    const int chartType = item->chartType();
    QStringList keys;
    try {
        keys = PVHistoryItemKeysFromAthleteChartType(chartType);
    } catch (const platform::Exception&) {
        // Only a damaged document gives an athlete item a chart type of activities; the rest
        // of the chart still shows.
        platform::logLine(QStringLiteral("Chart: skipped an athlete-log item of chart type %1").arg(chartType));
        return nullptr;
    }
    // Without a body size a BMI has no value (the cruncher answers NaN for a size of 0).
    const double parameter =
        chartType == PVChartTypeAthleteBMI ? (m_athlete ? m_athlete->size().value_or(0.0) : 0.0) : 1.0;
    // Filled by the cruncher as an out value. When it stays empty, the timeline starts at 0
    // further down.
    std::optional<platform::Date> firstDate;
    // The cruncher here is a temporary and lives only for this statement.
    std::optional<QZChartPoints> points = TarvikDataCruncher::cruncherForSortedHistory(m_athleteHistory)
                                              ->calendarChartForAthleteHistoryWithChartType(chartType, keys, parameter,
                                                                                            nullptr, firstDate);
    const bool isNew = !series;
    if (isNew) {
        series = QZChartMainArea::makeSeriesWithIdentifier(PVChartTypeKey(chartType));
        series->setDelegate(m_athleteSelectionCoordinator);
    }
    // Unlike the bests series, every setting, colors included, is reapplied on each call, whether
    // the series is new or reused.
    series->setMaxValueAxisFactor(kAthleteMaxValueAxisFactor);
    series->setMinValueAxisFactor(kAthleteMinValueAxisFactor);
    series->setDisplaysAccessoryButton(m_seriesConfigurable);
    series->setSupportsZoom(m_seriesSupportZoom);
    series->setRepresentedObject(seriesRepresentedObjectForConfigurationItem(item));
    series->setChartColors(historyColorsForChartType(chartType));
    series->setUnitValue(1.0);
    series->setUnitMinIncrease(1.0);
    series->setDisplayType(item->displayType());
    series->setXValueType(0);
    series->setYValueType(PVYValueTypeForChartType(chartType));
    series->setLinePointOrigin(0);
    series->setCenterLablesOnXAxis(true);
    series->setTitle(PVLocalizedChartTypeName(chartType));
    if (m_showAxisUnitLabels)
        series->setUnitLabel(unitLabelForChartType(chartType, false));
    // X values count from the first date of the history, in seconds since the reference date.
    series->setUnitStartValue(firstDate ? firstDate->timeIntervalSinceReferenceDate() : 0.0);
    series->setIsTimeline(true);
    series->setTimelineType(kAthleteTimelineType);
    // Several curves (blood pressure) would hide each other when filled.
    series->setDoNotFill(keys.size() > 1);
    // Old points are dropped even when the cruncher returned none, which leaves an empty series.
    series->removeAllPoints();
    if (points)
        series->addPoints(std::move(*points));
    // Smoothing is applied only to line and dot displays, after the points are in place.
    if (item->displayType() == PVChartDisplayTypeLine || item->displayType() == PVChartDisplayTypeDot)
        applySmoothing(*series, item);
    if (isNew && m_chartMainArea)
        m_chartMainArea->addSeries(series);
    return series;
}
