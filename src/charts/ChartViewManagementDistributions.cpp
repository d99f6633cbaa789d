// Distribution (pie per zone or gear), bests and swim-length series of the activity chart.
#include "src/charts/ChartViewManagementController.h"

#include "framework/common/ChartTypes.h"
#include "framework/drawing/ChartColors.h"
#include "platform/core/Localization.h"
#include "src/core/calc/BestsEntry.h"
#include "src/core/calc/TarvikDataCruncher.h"
#include "src/core/model/Activity.h"

namespace {
constexpr int kDistributionDisplayTypePie = 3;

// Copies the chart type's color list, in the same order, into the std::vector that the series'
// setChartColors takes.
std::vector<platform::Color> seriesColorsForChartType(int chartType)
{
    const QList<platform::Color> colors = colorsForChartType(chartType);
    return {colors.begin(), colors.end()};
}

// Gets the index of the activity's last track point by subtracting one from the track size, or
// gives -1 when there is no track. An empty track also gives -1 (0 minus 1). This is the default
// end of a distribution range and the limit for widening it.
qint64 lastTrackIndexOf(const Activity& activity)
{
    const TrackRef track = activity.track();
    return track ? static_cast<qint64>(track->size()) - 1 : -1;
}
} // namespace

// ---- distributions ------------------------------------------------------------------------------

ChartViewManagementController::SeriesRef ChartViewManagementController::setupDistributionChartSeries(SeriesRef series,
                                                                                                     const ItemRef& item)
{
    const bool isNew = !series;
    const QString identifier = QStringLiteral("%1/Distribution").arg(PVChartTypeKey(item->chartType()));
    // Only an existing series in activities mode whose item follows the selection keeps its stored
    // range. A new series always starts with the whole track.
    const bool syncRange = !isNew && item->syncWithSelection() && m_mode == ModeActivities;
    // With keepRange false the whole track is counted, from 0 to lastTrackIndexOf; a 500-point
    // track gives 0..499. With keepRange true the range stored on the target is recounted. That
    // range is the one the previous addOrUpdateDistributionSeries wrote, so it may already have
    // been widened.
    const auto fill = [&](QZChartSeries& target, const ActivityRef& activity, bool keepRange) {
        qint64 from = 0;
        qint64 to = lastTrackIndexOf(*activity);
        if (keepRange) {
            from = target.distributionStartIndex();
            to = target.distributionEndIndex();
        }
        addOrUpdateDistributionSeries(target, item, activity, from, to);
        target.setRepresentedObject(seriesRepresentedObjectForConfigurationItem(item, activity));
    };
    if (isNew)
        series = makeActivitySeries(identifier, false);
    // With several activities the parent series holds only the item's represented object and its
    // settings, and each activity gets its own sub series. A sub series keeps its range only when
    // the callback reports it as reused, because a fresh sub series has no stored range.
    if (m_currentActivities.size() > 1) {
        series->setRepresentedObject(seriesRepresentedObjectForConfigurationItem(item));
        setupDistributionSeriesSettings(*series, item);
        fillSubSeriesPerActivity(*series, identifier, false,
                                 [&](QZChartSeries& sub, const ActivityRef& activity, bool reused) {
                                     fill(sub, activity, syncRange && reused);
                                 });
    } else {
        // The single-activity path needs m_currentActivities to be non-empty.
        fill(*series, m_currentActivities.first(), syncRange);
    }
    // Only a newly made series is added to the main area. An existing series is updated in place.
    if (isNew && m_chartMainArea)
        m_chartMainArea->addSeries(series);
    return series;
}

void ChartViewManagementController::addOrUpdateDistributionSeries(QZChartSeries& series, const ItemRef& item,
                                                                  const ActivityRef& activity, qint64 fromIndex,
                                                                  qint64 toIndex)
{
    const int chartType = item->chartType();
    const TarvikDocumentZones::Ref zones = m_currentConfiguration && m_currentConfiguration->zonesConfiguration()
                                               ? m_currentConfiguration->zonesConfiguration()->zonesForChartType(chartType)
                                               : nullptr;
    // Settings are applied before the early return, so the series gets its title and colors even
    // when no points are counted.
    setupDistributionSeriesSettings(series, item);
    // Gears need no zones. Any other chart type without zones returns here, and the series'
    // earlier points and stored range are left as they were.
    if (!zones && chartType != PVChartTypeGears)
        return;
    std::unique_ptr<TarvikDataCruncher> cruncher = TarvikDataCruncher::cruncherForActivity(*activity, m_athlete.get());
    cruncher->setStrictlyUseMetricUnits(true);
    // Coordinates are used for distance when the track has track data with timing, or when it
    // lacks distance with timing.
    cruncher->setUseCoordinatesForDistanceCalculation(m_dataAvailability.trackHasTrackDataAndTimingInformation ||
                                                      !m_dataAvailability.trackHasDistanceAndTimingInformation);
    cruncher->setUseSpeedDataIfAvailable(activity->usesSpeedSensorDataIfAvailable());
    // A synced distribution is recounted on every move of a selection: the track's steps are
    // measured once, not on each recount.
    shareStepDistances(*cruncher, *activity);
    int basis = item->distributionBasis();
    // Basis 0 is replaced by 1 when neither kind of timing information is available. Any other
    // basis passes through unchanged.
    if (basis == 0 && !m_dataAvailability.trackHasTrackDataAndTimingInformation &&
        !m_dataAvailability.trackHasDistanceAndTimingInformation)
        basis = 1;
    int legend = item->legendKind();
    // Legend kinds 1 and 3 are reset to 0 on a sub series. The gears rule below then runs on the
    // result, so a gears sub series asked for legend 1 ends with legend 2.
    if (series.superSeries() && (legend == 1 || legend == 3))
        legend = 0;
    if (legend == 0 && chartType == PVChartTypeGears)
        legend = 2;
    double constant = 0.0;
    // Without zones, which here can only be the gears case, the factor stays 1.0 and the constant
    // stays 0.0.
    const double factor = zones ? zones->zonesValueFactorForActivity(*activity, m_athlete.get(), &constant) : 1.0;
    const qint64 lastIndex = lastTrackIndexOf(*activity);
    // The lambda captures fromIndex and toIndex by reference, so each widening step below is seen
    // by the next generate call.
    const auto generate = [&] {
        return cruncher->generateDistributionForBasis(basis, chartType, item->valueType(), zones.get(), factor, constant,
                                                      legend, fromIndex, toIndex);
    };
    QZChartPoints points = generate();
    // A selection too short to count anything is widened: the end first, then the start.
    if (points.empty() && toIndex < lastIndex) {
        ++toIndex;
        points = generate();
    }
    if (points.empty() && fromIndex > 0) {
        --fromIndex;
        points = generate();
    }
    // The widened range is what gets stored, so a later synced recount starts from it rather than
    // from the original selection.
    series.setDistributionStartIndex(fromIndex);
    series.setDistributionEndIndex(toIndex);
    // Old points are removed first, so the new points replace them rather than merging.
    series.removeAllPoints();
    series.addPoints(std::move(points));
}

void ChartViewManagementController::setupDistributionSeriesSettings(QZChartSeries& series, const ItemRef& item)
{
    const int chartType = item->chartType();
    // Every distribution series gets this display type, whatever display type the item holds.
    series.setDisplayType(kDistributionDisplayTypePie);
    series.setChartColors(seriesColorsForChartType(chartType));
    series.setTag(chartType);
    series.setDisplaysAccessoryButton(m_seriesConfigurable);
    series.setSupportsZoom(false);
    series.setUnitStartValue(0.0);
    series.setUnitValue(1.0);
    series.setXValueType(0);
    series.setYValueType(2);
    const QString name = PVLocalizedChartTypeName(chartType);
    // Gears use the bare localized name. Every other type puts the name into the "CTZ:%@ Zones"
    // format.
    series.setTitle(chartType == PVChartTypeGears ? name : platform::localizedFormat(QStringLiteral("CTZ:%@ Zones"), name));
    if (m_showAxisUnitLabels)
        series.setUnitLabel(unitLabelForChartType(chartType, false));
}

// ---- bests ------------------------------------------------------------------------------------

QList<TarvikBestsList> ChartViewManagementController::collectSegmentsForAllActivities() const
{
    // Activities with no best segments are skipped. The list index therefore need not match the
    // index in m_currentActivities.
    QList<TarvikBestsList> all;
    for (const ActivityRef& activity : m_currentActivities)
        if (!activity->bestSegments().isEmpty())
            all.append(TarvikBestsList(activity->bestSegments().begin(), activity->bestSegments().end()));
    return all;
}

ChartViewManagementController::SeriesRef ChartViewManagementController::setupBestsChartSeries(SeriesRef series,
                                                                                              const ItemRef& item)
{
    const bool isNew = !series;
    const QString identifier = PVChartTypeKey(item->chartType());
    const bool several = m_currentActivities.size() > 1;
    // The comparison lists are built only with several activities. A single activity is compared
    // against an empty list.
    const QList<TarvikBestsList> comparison = several ? collectSegmentsForAllActivities() : QList<TarvikBestsList>();
    // Each activity gets its own cruncher. Points are cleared before generating, so when
    // generateBestsForBasis returns nothing the target is left empty.
    const auto fill = [&](QZChartSeries& target, const ActivityRef& activity) {
        std::unique_ptr<TarvikDataCruncher> cruncher = TarvikDataCruncher::cruncherForActivity(*activity, m_athlete.get());
        setupBestsSeriesSettings(target, item);
        target.removeAllPoints();
        if (auto points = cruncher->generateBestsForBasis(item->distributionBasis(), item->chartType(), comparison))
            target.addPoints(std::move(*points));
        target.setRepresentedObject(seriesRepresentedObjectForConfigurationItem(item, activity));
        target.setSupportsZoom(false);
    };
    if (isNew)
        series = makeActivitySeries(identifier, true);
    if (several) {
        series->setRepresentedObject(seriesRepresentedObjectForConfigurationItem(item));
        setupBestsSeriesSettings(*series, item);
        // setupDefaultMultiSeriesColor runs after fill, which has already set the chart type's
        // colors through setupBestsSeriesSettings.
        fillSubSeriesPerActivity(*series, identifier, true, [&](QZChartSeries& sub, const ActivityRef& activity, bool) {
            fill(sub, activity);
            setupDefaultMultiSeriesColor(sub, *activity);
        });
    } else {
        fill(*series, m_currentActivities.first());
    }
    if (isNew && m_chartMainArea)
        m_chartMainArea->addSeries(series);
    return series;
}

void ChartViewManagementController::setupBestsSeriesSettings(QZChartSeries& series, const ItemRef& item)
{
    const int chartType = item->chartType();
    series.setDisplayType(item->displayType());
    series.setChartColors(seriesColorsForChartType(chartType));
    series.setTag(chartType);
    series.setDisplaysAccessoryButton(m_seriesConfigurable);
    series.setSupportsZoom(false);
    series.setUnitStartValue(0.0);
    series.setUnitValue(1.0);
    series.setUseCustomTextLabelsOnXAxis(true);
    series.setCenterLablesOnXAxis(true);
    series.setYValueType(PVYValueTypeForChartType(chartType));
    series.setTitle(PVLocalizedChartTypeName(chartType));
    series.setPointsRepresentIndividualDatasets(true);
    if (m_showAxisUnitLabels)
        series.setUnitLabel(unitLabelForChartType(chartType, false));
}

// ---- swim lengths -------------------------------------------------------------------------------

ChartViewManagementController::SeriesRef ChartViewManagementController::setupSwimChartSeries(SeriesRef series,
                                                                                             const ItemRef& item)
{
    const bool isNew = !series;
    const QString identifier = PVChartTypeKey(item->chartType());
    const auto fill = [&](QZChartSeries& target, const ActivityRef& activity) {
        std::unique_ptr<TarvikDataCruncher> cruncher = TarvikDataCruncher::cruncherForActivity(*activity, m_athlete.get());
        setupSwimSeriesSettings(target, item);
        target.removeAllPoints();
        // Whether inactive lengths and annotations appear comes straight from the item.
        target.addPoints(cruncher->generateLapSequenceForBasis(item->distributionBasis(), item->chartType(),
                                                               item->showInactiveLengths(), item->showAnnotations()));
        target.setRepresentedObject(seriesRepresentedObjectForConfigurationItem(item, activity));
    };
    if (isNew)
        series = makeActivitySeries(identifier, true);
    if (m_currentActivities.size() > 1) {
        series->setRepresentedObject(seriesRepresentedObjectForConfigurationItem(item));
        setupSwimSeriesSettings(*series, item);
        fillSubSeriesPerActivity(*series, identifier, true,
                                 [&](QZChartSeries& sub, const ActivityRef& activity, bool) { fill(sub, activity); });
    } else {
        fill(*series, m_currentActivities.first());
    }
    if (isNew && m_chartMainArea)
        m_chartMainArea->addSeries(series);
    return series;
}

void ChartViewManagementController::setupSwimSeriesSettings(QZChartSeries& series, const ItemRef& item)
{
    const int chartType = item->chartType();
    const int basis = item->distributionBasis();
    // Swim series always use display type 0, whatever the item's display type.
    series.setDisplayType(0);
    series.setChartColors(seriesColorsForChartType(chartType));
    series.setTag(chartType);
    series.setDisplaysAccessoryButton(m_seriesConfigurable);
    // Unlike distribution and bests series, zoom here follows m_seriesSupportZoom.
    series.setSupportsZoom(m_seriesSupportZoom);
    series.setUnitStartValue(0.0);
    series.setUnitValue(1.0);
    series.setYValueType(PVYValueTypeForChartType(chartType));
    // Basis 1 maps to x value type 3 and basis 0 maps to 1. Any other basis leaves the series' x
    // value type as it was.
    if (basis == 1)
        series.setXValueType(3);
    else if (basis == 0)
        series.setXValueType(1);
    series.setTitle(PVLocalizedChartTypeName(chartType));
    if (m_showAxisUnitLabels)
        series.setUnitLabel(unitLabelForChartType(chartType, false));
}
