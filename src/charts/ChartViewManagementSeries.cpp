// The default (track) series of the activity chart: one series per item, or a parent with one
// sub-series per activity, with the common settings, smoothing, axis limits and zones.
#include "src/charts/ChartViewManagementController.h"

#include "framework/common/AppPreferences.h"
#include "framework/common/ChartTypes.h"
#include "framework/common/transformers/LeftRightBalanceValueTransformer.h"
#include "framework/drawing/ChartColors.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "src/charts/TarvikChartSelectionCoordinator.h"
#include "src/charts/ChartSeriesPointsGeneration.h"
#include "src/core/calc/ChartDisplayValue.h"
#include "src/core/calc/TarvikDataCruncher.h"
#include "src/core/calc/TarvikSegments.h"
#include "src/core/calc/TrackStepDistances.h"
#include "src/core/library/TarvikActivityType.h"
#include "src/core/library/TarvikDocumentChartPreferences.h"
#include "src/core/model/Activity.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// Display-type codes as stored on configuration items. Bars also decide the split distance and the
// bar flag of a points request.
constexpr int kChartDisplayTypeBars = 0;
constexpr int kChartDisplayTypeLine = 1;
constexpr int kChartDisplayTypeDots = 2;
constexpr int kYValueTypeWithoutPresetLimits = 4;

// Null when the activity's type is not a TarvikActivityType. Callers treat that as "no nautical
// units".
std::shared_ptr<TarvikActivityType> seriesActivityTypeOf(const Activity& activity)
{
    return std::dynamic_pointer_cast<TarvikActivityType>(activity.activityType());
}
} // namespace

// ---- kinds ----------------------------------------------------------------------------------

ChartViewManagementController::SeriesRef ChartViewManagementController::setupActivitySeries(SeriesRef series,
                                                                                            const ItemRef& item)
{
    // Returns null for a null item, for an athlete item (after logging it), when no activities are
    // current, and for kinds without a setup. Otherwise it passes the series (null means create
    // one) to that kind's setup.
    if (!item)
        return nullptr;
    if (item->kind() == TarvikChartItemKindAthlete) {
        logSkippedAthleteItem(*item);
        return nullptr;
    }
    if (m_currentActivities.isEmpty())
        return nullptr;
    switch (item->kind()) {
    case TarvikChartItemKindDefault:
        return setupDefaultChartSeries(std::move(series), item);
    case TarvikChartItemKindDistribution:
        return setupDistributionChartSeries(std::move(series), item);
    case TarvikChartItemKindBests:
        return setupBestsChartSeries(std::move(series), item);
    case TarvikChartItemKindSwim:
        return setupSwimChartSeries(std::move(series), item);
    default:
        return nullptr;
    }
}

// Only a damaged document puts an athlete-log item into an activity chart; the rest of the
// chart still shows.
void ChartViewManagementController::logSkippedAthleteItem(const TarvikDocumentChartConfigurationItem& item)
{
    // Logs only the item's chart type number.
    platform::logLine(QStringLiteral("Chart: skipped an athlete-log item (chart type %1) in an activity chart")
                          .arg(item.chartType()));
}

// ---- represented objects -------------------------------------------------------------------

QVariantMap ChartViewManagementController::seriesRepresentedObjectForConfigurationItem(const ItemRef& item,
                                                                                      const ActivityRef& activity)
{
    // The item is always stored. The activity is stored only when given, so a multi-activity
    // parent series carries just its item, and activityRepresentedBySeries returns null for it.
    QVariantMap object;
    object.insert(kChartViewManagementControllerRepresentedObjectItemKey, QVariant::fromValue(platform::ObjectRef(item)));
    if (activity)
        object.insert(kChartViewManagementControllerRepresentedObjectActivityKey,
                      QVariant::fromValue(platform::ObjectRef(activity)));
    return object;
}

ChartViewManagementController::ActivityRef ChartViewManagementController::activityRepresentedBySeries(
    const QZChartSeries& series)
{
    // Null when the map lacks the key or the stored object is not an Activity.
    const QVariant value =
        series.representedObject().toMap().value(kChartViewManagementControllerRepresentedObjectActivityKey);
    return std::dynamic_pointer_cast<Activity>(platform::kvc::toObject(value));
}

ChartViewManagementController::ItemRef ChartViewManagementController::itemRepresentedBySeries(const QZChartSeries& series)
{
    const QVariant value = series.representedObject().toMap().value(kChartViewManagementControllerRepresentedObjectItemKey);
    return std::dynamic_pointer_cast<TarvikDocumentChartConfigurationItem>(platform::kvc::toObject(value));
}

// ---- units ----------------------------------------------------------------------------------

bool ChartViewManagementController::allActivitiesUseNauticalUnits() const
{
    // Also true for an empty activity list, since all_of holds vacuously. Activities whose type is
    // not a TarvikActivityType count as non-nautical.
    return std::all_of(m_currentActivities.begin(), m_currentActivities.end(), [](const ActivityRef& activity) {
        const auto type = seriesActivityTypeOf(*activity);
        return type && type->usesNauticalUnits();
    });
}

bool ChartViewManagementController::allActivitiesHaveGearChangeInfo() const
{
    // True for an empty list as well.
    return std::all_of(m_currentActivities.begin(), m_currentActivities.end(),
                       [](const ActivityRef& activity) { return activity->hasGearInformation(); });
}

// ---- default series ---------------------------------------------------------------------------

ChartViewManagementController::SeriesRef ChartViewManagementController::makeActivitySeries(const QString& identifier,
                                                                                           bool withDelegate) const
{
    // With a delegate, the series reports its selection events to the activity selection
    // coordinator.
    SeriesRef series = QZChartMainArea::makeSeriesWithIdentifier(identifier);
    if (withDelegate)
        series->setDelegate(m_activitySelectionCoordinator);
    return series;
}

void ChartViewManagementController::fillSubSeriesPerActivity(
    QZChartSeries& parent, const QString& identifier, bool withDelegate,
    const std::function<void(QZChartSeries&, const ActivityRef&, bool reused)>& fill)
{
    // Existing sub-series are reused only when their count matches the activity count, and then by
    // position. Example: 3 sub-series and 2 activities remove all three and create two new ones.
    // The fill callback is told which case applied.
    const bool reuse = static_cast<qsizetype>(parent.subSeries().size()) == m_currentActivities.size();
    if (!reuse)
        parent.removeSubSeries();
    for (qsizetype i = 0; i < m_currentActivities.size(); ++i) {
        SeriesRef sub = reuse ? parent.subSeries()[std::size_t(i)] : makeActivitySeries(identifier, withDelegate);
        if (!reuse)
            parent.addSubSeries(sub);
        fill(*sub, m_currentActivities[i], reuse);
    }
}

// Non-bar items get 0. Without chart preferences the split is -1. A positive split is scaled by
// m_baseUnit; for example, 5 with a base unit of 1000 gives 5000.
double ChartViewManagementController::defaultSeriesSplitDistance(const TarvikDocumentChartConfigurationItem& item) const
{
    if (item.displayType() != kChartDisplayTypeBars)
        return 0.0;
    double split =
        m_chartPreferences ? m_chartPreferences->chartSplitValueForBasis(m_chartBasis, item.barSplitIndex()) : -1.0;
    // Zero and negative values stand for laps and stay as they are.
    if (split > 0.0)
        split *= m_baseUnit;
    return split;
}

bool ChartViewManagementController::defaultSeriesCanUseNauticalUnits() const
{
    // One activity may use nautical units on its own. Several do so only when every one of them
    // does, so they share a unit.
    return m_currentActivities.size() <= 1 || allActivitiesUseNauticalUnits();
}

ChartViewManagementController::SeriesRef ChartViewManagementController::setupDefaultChartSeries(SeriesRef series,
                                                                                                const ItemRef& item)
{
    // With one activity, the series itself holds that activity's points. With several, the series
    // becomes a parent that carries only the item and the common settings, plus one sub-series per
    // activity colored by its selection order.
    const double split = defaultSeriesSplitDistance(*item);
    const bool several = m_currentActivities.size() > 1;
    const bool canUseNauticalUnits = defaultSeriesCanUseNauticalUnits();
    const bool isNew = !series;
    const QString identifier = PVChartTypeKey(item->chartType());
    if (!several) {
        if (isNew)
            series = makeActivitySeries(identifier, true);
        addOrUpdateDefaultSeries(*series, item, m_currentActivities.first(), split, canUseNauticalUnits);
    } else {
        if (isNew)
            series = makeActivitySeries(identifier, true);
        series->setRepresentedObject(seriesRepresentedObjectForConfigurationItem(item));
        setupDefaultSeries(*series, item, split, canUseNauticalUnits);
        fillSubSeriesPerActivity(*series, identifier, true, [&](QZChartSeries& sub, const ActivityRef& activity, bool) {
            addOrUpdateDefaultSeries(sub, item, activity, split, canUseNauticalUnits);
            setupDefaultMultiSeriesColor(sub, *activity);
        });
    }
    // Smoothing is applied to the returned series for line and dot displays only.
    if (item->displayType() == kChartDisplayTypeLine || item->displayType() == kChartDisplayTypeDots)
        applySmoothing(*series, item);
    // Only a series created here is added to the main area; a passed-in series is assumed to be
    // there already.
    if (isNew && m_chartMainArea)
        m_chartMainArea->addSeries(series);
    return series;
}

// Nautical units need both the permission from the caller and a type that uses them.
bool ChartViewManagementController::usesNauticalUnitsForActivity(const Activity& activity, bool canUseNauticalUnits)
{
    const auto type = seriesActivityTypeOf(activity);
    return canUseNauticalUnits && type && type->usesNauticalUnits();
}

std::unique_ptr<TarvikDataCruncher> ChartViewManagementController::makeDefaultSeriesCruncher(
    const TarvikDocumentChartConfigurationItem& item, const Activity& activity, bool nautical,
    bool* allowsDuplicateSectionLabels)
{
    // Builds and configures a cruncher for one item and activity. Coordinates are used for
    // distance when the track has track data with timing, or when it lacks distance with timing.
    // *allowsDuplicateSectionLabels is only ever set to true, so callers must start it at false.
    std::unique_ptr<TarvikDataCruncher> cruncher = TarvikDataCruncher::cruncherForActivity(activity, m_athlete.get());
    cruncher->setUseCoordinatesForDistanceCalculation(m_dataAvailability.trackHasTrackDataAndTimingInformation ||
                                                      !m_dataAvailability.trackHasDistanceAndTimingInformation);
    cruncher->setUseSpeedDataIfAvailable(activity.usesSpeedSensorDataIfAvailable());
    cruncher->setUseNauticalUnits(nautical);
    // Runs before any generation so the cruncher either reuses a kept step-distance table or
    // leaves its own for later crunchers.
    shareStepDistances(*cruncher, activity);
    const int subdivision = m_chartPreferences ? m_chartPreferences->subdivision() : 0;
    const auto type = seriesActivityTypeOf(activity);
    // Subdivision 2 splits by segment matches and subdivision 1 by activity sections. Any other
    // value adds no sections.
    if (subdivision == 2 && m_segments) {
        auto matches = m_segments->matchInfosForActivity(activity);
        if (!matches.isEmpty()) {
            // Sorted by start index; the stable sort keeps matches with equal starts in their
            // found order.
            std::stable_sort(matches.begin(), matches.end(),
                             [](const auto& a, const auto& b) { return a->startIndex() < b->startIndex(); });
            cruncher->setOrderedSegmentMatchInfos(matches);
            cruncher->setSegments(m_segments);
            cruncher->setGenerateSegmentSections(true);
            *allowsDuplicateSectionLabels = true;
        }
    } else if (subdivision == 1 && type) {
        cruncher->setActivitySectionFormatString(
            platform::localizedFormat(QStringLiteral("COLLECTION-PART:%@ %%ld"), type->localizedActivityPartName()));
        cruncher->setGenerateActivitySections(true);
    }
    // Gear-change annotations are never added to bar displays.
    if (item.displayType() != kChartDisplayTypeBars && item.supportsAnnotations() && item.showAnnotations())
        cruncher->setAddGearChangeAnnotations(true);
    return cruncher;
}

chartpoints::Request ChartViewManagementController::defaultSeriesRequest(const TarvikDocumentChartConfigurationItem& item,
                                                                         double splitDistance) const
{
    // Request fields in order: the bar flag, the basis, the split distance, the chart type and the
    // value type.
    return {item.displayType() == kChartDisplayTypeBars, m_chartBasis, splitDistance, item.chartType(), item.valueType()};
}

// Generates the points for every default item and activity pair at once. Example: 2 default items
// and 3 activities make 6 jobs. Results are stored under raw item and activity pointers for
// addOrUpdateDefaultSeries to take.
void ChartViewManagementController::generateDefaultSeriesPointsAhead(const QList<ItemRef>& items)
{
    m_generatedDefaultPoints.clear();
    // Missing step tables are made and kept before any cruncher is built, so shareStepDistances
    // hands each job a kept table.
    if (m_chartBasis == 0) {
        // The tables every curve of an activity reads, measured first and side by side.
        std::vector<TrackRef> missing;
        for (const ActivityRef& activity : m_currentActivities)
            if (const TrackRef track = activity->track(); track && !m_stepDistances.tableForTrack(track))
                missing.push_back(track);
        const auto tables = chartpoints::makeStepDistanceTables(missing);
        for (size_t i = 0; i < missing.size(); ++i)
            m_stepDistances.keep(missing[i], tables[i]);
    }
    const bool canUseNauticalUnits = defaultSeriesCanUseNauticalUnits();
    std::vector<chartpoints::Job> jobs;
    std::vector<GeneratedPointsKey> keys;
    std::vector<bool> duplicateLabels;
    for (const ItemRef& item : items) {
        if (!item || item->kind() != TarvikChartItemKindDefault)
            continue;
        const double split = defaultSeriesSplitDistance(*item);
        for (const ActivityRef& activity : m_currentActivities) {
            bool duplicates = false;
            auto cruncher = makeDefaultSeriesCruncher(
                *item, *activity, usesNauticalUnitsForActivity(*activity, canUseNauticalUnits), &duplicates);
            jobs.push_back({std::move(cruncher), defaultSeriesRequest(*item, split)});
            keys.push_back({item.get(), activity.get()});
            duplicateLabels.push_back(duplicates);
        }
    }
    // The cache stays empty in this case, so each series generates its points inline; the
    // crunchers built above are dropped.
    if (jobs.size() < 2)
        return; // nothing to gain over making it where it is used
    std::vector<chartpoints::Result> results = chartpoints::generateSideBySide(jobs, m_athlete.get());
    for (size_t i = 0; i < jobs.size(); ++i)
        m_generatedDefaultPoints[keys[i]] = GeneratedDefaultPoints{std::move(results[i]), duplicateLabels[i]};
}

void ChartViewManagementController::addOrUpdateDefaultSeries(QZChartSeries& series, const ItemRef& item,
                                                             const ActivityRef& activity, double splitDistance,
                                                             bool canUseNauticalUnits)
{
    // A cached result is taken once and erased. Otherwise the points are generated now. The cached
    // path keeps the split distance used when it was generated.
    const bool nautical = usesNauticalUnitsForActivity(*activity, canUseNauticalUnits);
    GeneratedDefaultPoints generated;
    const auto ahead = m_generatedDefaultPoints.find({item.get(), activity.get()});
    if (ahead != m_generatedDefaultPoints.end()) {
        generated = std::move(ahead->second);
        m_generatedDefaultPoints.erase(ahead);
    } else {
        const auto cruncher = makeDefaultSeriesCruncher(*item, *activity, nautical, &generated.allowsDuplicateSectionLabels);
        generated.result = chartpoints::generate(*cruncher, defaultSeriesRequest(*item, splitDistance));
    }
    // Only ever turns the flag on; a series that allowed duplicate labels keeps doing so.
    if (generated.allowsDuplicateSectionLabels)
        series.setAllowsDuplicateSectionLabels(true);
    setupDefaultSeries(series, item, splitDistance, nautical);
    series.removeAllPoints();
    if (generated.result.points)
        series.addPoints(std::move(*generated.result.points));
    series.setSections(std::move(generated.result.sections));
    // Carries both item and activity, which the selection and zone code read back.
    series.setRepresentedObject(seriesRepresentedObjectForConfigurationItem(item, activity));
    series.setDisplaysAverage(item->showAverage());
    // Zones go last because they read the represented activity that was just set.
    updateZonesOfChartSeries(series, item, activity.get());
}

// Only distance-basis (basis 0) generation takes part. A kept table is handed to the cruncher.
// Otherwise the cruncher's own table is kept for later crunchers and for quickMetricsForActivity.
void ChartViewManagementController::shareStepDistances(TarvikDataCruncher& cruncher, const Activity& activity)
{
    // Only distance-basis generations walk the step distances.
    const TrackRef track = activity.track();
    if (m_chartBasis != 0 || !track)
        return;
    if (const auto kept = m_stepDistances.tableForTrack(track)) {
        cruncher.setTrackStepDistances(kept);
        return;
    }
    m_stepDistances.keep(track, cruncher.trackStepDistances());
}

// Applies the settings shared by single series and multi-activity parents. Basis 1 uses x value
// type 3, unit 1 and a minimum step of 30. Other bases use x value type 0, with unit and minimum
// step depending on the metric-distance preference.
void ChartViewManagementController::setupDefaultSeries(QZChartSeries& series, const ItemRef& item,
                                                       double splitDistance, bool useNauticalUnits)
{
    const int chartType = item->chartType();
    series.setDisplayType(item->displayType());
    const QList<platform::Color> colors = colorsForChartType(chartType);
    series.setChartColors(std::vector<platform::Color>(colors.begin(), colors.end()));
    series.setTag(chartType);
    series.setSupportsZoom(m_seriesSupportZoom);
    series.setDisplaysAccessoryButton(m_seriesConfigurable);
    series.setSupportsMetrics(true);
    series.setUnitStartValue(0.0);
    double defaultMinimumIncrease;
    if (m_chartBasis == 1) {
        series.setXValueType(3);
        series.setUnitValue(1.0);
        defaultMinimumIncrease = 30.0;
    } else {
        series.setXValueType(0);
        if (AppPreferences::sharedPreferences().metricUnitsForDistance()) {
            series.setUnitValue(0.001);
            defaultMinimumIncrease = 0.1;
        } else {
            series.setUnitValue(0.000621371192237334);
            defaultMinimumIncrease = 0.16093440000000003;
        }
    }
    // A positive split overrides the default minimum step, and units then grow in multiples of it.
    // Example: split 5000 gives a minimum step of 5000 with multiples on.
    series.setUnitMinIncrease(splitDistance > 0.0 ? splitDistance : defaultMinimumIncrease);
    series.setIncreaseUnitsInMultiplesOfUnitMinIncrease(splitDistance > 0.0);
    series.setYValueType(PVYValueTypeForChartType(chartType));
    if (chartType == PVChartTypeLeftRightBalance)
        series.setNumberTransformer(std::make_shared<TarvikLeftRightBalanceValueTransformer>());
    series.setTitle(PVLocalizedChartTypeName(chartType));
    // Must follow setYValueType, because setupSeriesMinMaxYValue reads the y value type to decide
    // whether item limits apply.
    setupSeriesMinMaxYValue(series, item);
    if (m_showAxisUnitLabels)
        series.setUnitLabel(unitLabelForChartType(chartType, useNauticalUnits));
}

void ChartViewManagementController::setupDefaultMultiSeriesColor(QZChartSeries& series, const Activity& activity)
{
    // Each activity gets the color for its selection order index. Shading is turned off so the
    // whole curve keeps that one color.
    series.setChartColors({colorForMultiSeriesChartSeriesWithIndex(activity.selectionOrderIndex())});
    series.setPreventMultiValueColorShading(true);
}

void ChartViewManagementController::applySmoothing(QZChartSeries& series, const ItemRef& item) const
{
    // A smoothing level of zero or below leaves the points as generated. The smoothing width
    // depends on the chart basis.
    if (item->smoothingLevel() <= 0.0)
        return;
    series.prepareForApplyingRollingInterpolation();
    series.applyRollingInterpolation(item->smoothingWidthForBasis(m_chartBasis), true);
}

void ChartViewManagementController::setupSeriesMinMaxYValue(QZChartSeries& series, const ItemRef& item) const
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN stands for "no preset limit". Type 4 ignores the item's limits, and an item without a
    // limit also gets NaN.
    if (series.yValueType() == kYValueTypeWithoutPresetLimits) {
        series.setPresetMinAxisValue(nan);
        series.setPresetMaxAxisValue(nan);
        return;
    }
    series.setPresetMinAxisValue(item->minYAxisValue().value_or(nan));
    series.setPresetMaxAxisValue(item->maxYAxisValue().value_or(nan));
}

// ---- zones ------------------------------------------------------------------------------------

void ChartViewManagementController::updateZonesOfChartSeries(QZChartSeries& series, const ItemRef& item,
                                                             const Activity* activity)
{
    // Cleared first so stale zones go even when nothing new is added. Nothing is added without a
    // configuration, zones configuration, zone-enabled item or activity.
    series.clearZones();
    if (!m_currentConfiguration || !m_currentConfiguration->zonesConfiguration() || !item->zones() || !activity)
        return;
    const TarvikDocumentZones::Ref zones = m_currentConfiguration->zonesConfiguration()->zonesForChartType(item->chartType());
    if (!zones)
        return;
    double constant = 0.0;
    // Each zone bound becomes maxValue * factor + constant before conversion to a display value.
    const double factor = zones->zonesValueFactorForActivity(*activity, m_athlete.get(), &constant);
    series.setZonesMirrorNegative(zones->mirrorNegativeValues());
    const auto& items = zones->items();
    // With fewer than two zones none are added, though the mirror flag is already set.
    if (items.size() < 2)
        return;
    const auto type = seriesActivityTypeOf(*activity);
    // Nautical here is decided by the activity's type alone.
    const bool nautical = type && type->usesNauticalUnits();
    for (qsizetype i = 0; i < items.size(); ++i) {
        const auto& zone = items[i];
        // The loop stops at the first null or hidden zone, so later zones are not shown even if
        // visible.
        if (!zone || !zone->visible())
            break;
        // The top zone, or the final item, gets the largest double as an open upper bound and ends
        // the loop. Example: 5 zones with the third hidden add only the first two, both with
        // finite bounds.
        const bool last = zone->topZone() || i == items.size() - 1;
        const double maxValue =
            last ? std::numeric_limits<double>::max()
                 : PVDisplayValueForChartType(item->chartType(), nautical, zone->maxValue() * factor + constant);
        series.addZone(zone->name(), zone->color(), maxValue);
        if (last)
            break;
    }
}

void ChartViewManagementController::updateZonesOfChartSeries(QZChartSeries& series, const ItemRef& item)
{
    // A series that carries an activity is zoned for it. A parent that carries only its item is
    // left as is, while each of its sub-series is cleared and zoned for its own activity.
    if (const ActivityRef activity = activityRepresentedBySeries(series))
        updateZonesOfChartSeries(series, item, activity.get());
    for (const SeriesRef& sub : series.subSeries())
        updateZonesOfChartSeries(*sub, item);
}
