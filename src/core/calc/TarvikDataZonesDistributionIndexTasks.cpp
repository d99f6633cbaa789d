/*
 * Turns chart types into process info, picks the activities that a type 1 index task must recount,
 * and builds their zone counters. buildCounters does the counting for both routes. The synchronous
 * route is buildCountersForActivity for an added activity. The task route is
 * backgroundTaskContext, which decodes the task info once into an IndexTaskContext that
 * processBackgroundTaskWithActivity reads for each activity. applyBackgroundTaskResults accepts
 * the QList<CounterRef> that processBackgroundTaskWithActivity returns and stores it with
 * applyCounters.
 */
#include "src/core/calc/TarvikDataZonesDistributionIndex.h"

#include "src/core/calc/ActivityPropertyCalculation.h"
#include "src/core/calc/DataAvailability.h"
#include "src/core/calc/TarvikDataCruncher.h"
#include "src/core/calc/TrackStepDistances.h"
#include "src/core/library/TarvikDocumentVariableConfiguration.h"
#include "src/core/library/TarvikDocumentZones.h"
#include "src/core/library/TarvikDocumentZonesPreferences.h"
#include "src/core/model/Activity.h"

#include "framework/common/AppPreferences.h"
#include "framework/common/ChartTypes.h"

#include "platform/core/Log.h"

namespace {

// One chart type and basis pair decoded from a process-info map.
struct ProcessInfoEntry {
    int chartType;
    int basis;
};

// Example: processInfoForChartTypes({7}) gives the entries {7, 0} and {7, 1}. A non-map entry or a
// missing key becomes 0 through QVariant::toInt.
QList<ProcessInfoEntry> entriesOf(const QVariantList& processInfo)
{
    QList<ProcessInfoEntry> entries;
    entries.reserve(processInfo.size());
    for (const QVariant& entry : processInfo) {
        const QVariantMap map = entry.toMap();
        entries.append({map.value(kTarvikDataZonesDistributionIndexProcessInfoTypeKey).toInt(),
                        map.value(kTarvikDataZonesDistributionIndexProcessInfoBasisKey).toInt()});
    }
    return entries;
}

// Null when the activity has no configuration item, that item has no zones configuration, or no
// zones exist for the chart type. In that case the cruncher receives a null zones pointer.
TarvikDocumentZones::Ref zonesOfActivity(const TarvikDocumentVariableConfiguration& configuration,
                                         const Activity& activity, int chartType)
{
    const auto item = configuration.configurationForActivity(&activity);
    const auto zones = item ? item->zonesConfiguration() : nullptr;
    return zones ? zones->zonesForChartType(chartType) : nullptr;
}

// The record is initialised first and then narrowed to what this activity provides in the given
// distance units.
PVDataAvailability availabilityOf(const Activity& activity, bool metricUnitsForDistance)
{
    PVDataAvailability availability;
    PVDataAvailabilityInit(&availability);
    PVDataAvailabilityRestrictToActivity(activity, &availability, metricUnitsForDistance);
    return availability;
}

// Yields counters in the order of the entries, including counters that stay empty. It yields
// nullopt only when no entry's chart type is available, so callers can leave the index untouched
// in that case.
std::optional<QList<TarvikDocumentZonesCounter::Ref>>
buildCounters(const Activity& activity, const TrackRef& track, const QList<ProcessInfoEntry>& entries,
              const TarvikDocumentVariableConfiguration& configuration, const TarvikAthlete* athlete,
              bool metricUnitsForDistance)
{
    QList<TarvikDocumentZonesCounter::Ref> counters;
    // One table of step distances serves every chart type and basis of the activity.
    std::shared_ptr<const TrackStepDistances> stepDistances;
    for (const ProcessInfoEntry& entry : entries) {
        // A fresh record per entry: both bases of a chart type are counted or skipped together.
        if (!PVChartTypeIsAvailable(unsigned(entry.chartType), availabilityOf(activity, metricUnitsForDistance)))
            continue;
        const TarvikDocumentZones::Ref zones = zonesOfActivity(configuration, activity, entry.chartType);
        auto counter = std::make_shared<TarvikDocumentZonesCounter>(entry.basis, entry.chartType);
        // A step-distance table already shared for the track is preferred. A new one is built only
        // when none is shared, and either one is then reused for the remaining entries. Without a
        // track, both steps are skipped and the cruncher gets a null table.
        if (track && !stepDistances)
            stepDistances = currentRunSharedStepDistances(*track);
        if (track && !stepDistances)
            stepDistances = std::make_shared<const TrackStepDistances>(*track);
        // A cruncher is made for each entry, and its distance units are set before counting so
        // they match the availability check above.
        const auto cruncher = TarvikDataCruncher::cruncherForSummaryWithAthlete(athlete);
        cruncher->setMetricUnitsForDistance(metricUnitsForDistance);
        cruncher->updateDistributionCountersForActivity(activity, track, entry.basis, entry.chartType, zones.get(),
                                                        *counter, stepDistances);
        // Counters are trimmed before they are stored, since the index keeps many of them.
        counter->shrinkToFit();
        counters.append(std::move(counter));
    }
    if (counters.isEmpty())
        return std::nullopt;
    return counters;
}

// What a type 1 task's worker reads instead of the document: the configuration decoded once,
// the entries to count and the distance units when the task started.
struct IndexTaskContext final : TarvikBackgroundTaskContext {
    TarvikDocumentVariableConfiguration::Ref configuration;
    QList<ProcessInfoEntry> entries;
    bool metricUnitsForDistance = true;
};

// The configuration comes from the archived bytes in the info. It may decode to null, in which
// case processing yields nothing. The distance units are read from the preferences here, when the
// context is made.
IndexTaskContext makeContext(const QVariantMap& info)
{
    IndexTaskContext context;
    context.configuration = TarvikDocumentVariableConfiguration::decodeFromArchive(
        info.value(kTarvikDataZonesDistributionBackgroundTaskConfigKey).toByteArray());
    context.entries = entriesOf(info.value(kTarvikDataZonesDistributionBackgroundTaskProcessInfoKey).toList());
    context.metricUnitsForDistance = AppPreferences::sharedPreferences().metricUnitsForDistance();
    return context;
}

} // namespace

QVariantList TarvikDataZonesDistributionIndex::processInfoForChartType(int type)
{
    return processInfoForChartTypes({type});
}

// Types {3, 9} give four maps in the order (3, 0), (3, 1), (9, 0), (9, 1): basis 0 before basis 1
// for each type.
QVariantList TarvikDataZonesDistributionIndex::processInfoForChartTypes(const QList<int>& types)
{
    QVariantList processInfo;
    for (const int type : types)
        for (const int basis : {0, 1})
            processInfo.append(QVariantMap{{kTarvikDataZonesDistributionIndexProcessInfoTypeKey, type},
                                           {kTarvikDataZonesDistributionIndexProcessInfoBasisKey, basis}});
    return processInfo;
}

// With changedZones, an activity with track data is taken only when the changed chart type is
// available for it and its configured zones are that very object, compared by pointer. Without
// changedZones, one available requested type is enough. The task info carries process info for all
// requested types, not only the changed one.
TarvikBackgroundTask::Ref TarvikDataZonesDistributionIndex::makeBackgroundTask(
    const QList<const Activity*>& activities, const TarvikDocumentVariableConfiguration& configuration,
    const QList<int>& distributionChartTypes, const TarvikDocumentZones* changedZones) const
{
    // Dereferences changedZones, so it must be called only when changedZones is set; both call
    // sites check this.
    const auto noMatch = [&] {
        platform::logLine(QStringLiteral("ZonesDistributionIndex: Chart type doesn't match any activities that need updating: %1")
                              .arg(PVLocalizedChartTypeName(changedZones->type())));
        return TarvikBackgroundTask::Ref();
    };
    if (changedZones && !distributionChartTypes.contains(changedZones->type()))
        return noMatch();

    // The units are read once, so every activity is filtered with the same availability rules.
    const bool metric = AppPreferences::sharedPreferences().metricUnitsForDistance();
    QList<const Activity*> taken;
    for (const Activity* activity : activities) {
        if (!activity->hasTrackData())
            continue;
        const PVDataAvailability availability = availabilityOf(*activity, metric);
        bool take = false;
        if (changedZones) {
            take = PVChartTypeIsAvailable(unsigned(changedZones->type()), availability)
                   && zonesOfActivity(configuration, *activity, changedZones->type()).get() == changedZones;
        } else {
            for (const int type : distributionChartTypes)
                if ((take = PVChartTypeIsAvailable(unsigned(type), availability)))
                    break;
        }
        if (take)
            taken.append(activity);
    }
    // When nothing is taken, a set changedZones logs the chart type and a null one logs a plain
    // line; both return null.
    if (taken.isEmpty()) {
        if (changedZones)
            return noMatch();
        platform::logLine(QStringLiteral("ZonesDistributionIndex: No activities require update"));
        return nullptr;
    }
    // The configuration travels archived in the info, so the worker decodes its own copy instead
    // of reading the document.
    const QVariantMap info{{kTarvikDataZonesDistributionBackgroundTaskConfigKey, configuration.encodeInArchive()},
                           {kTarvikDataZonesDistributionBackgroundTaskProcessInfoKey,
                            processInfoForChartTypes(distributionChartTypes)}};
    return TarvikBackgroundTask::backgroundTaskWithType(TarvikBackgroundTaskTypeZonesIndexUpdate, taken, info);
}

std::optional<QList<TarvikDocumentZonesCounter::Ref>> TarvikDataZonesDistributionIndex::buildDistributionCountersForActivity(
    const Activity& activity, const TrackRef& track, const QVariantList& processInfo,
    const TarvikDocumentVariableConfiguration& configuration, const TarvikAthlete* athlete,
    std::optional<bool> metricUnitsForDistance)
{
    // value_or evaluates its argument in every case, so the preferences are read even when units
    // are passed in; the passed value still wins.
    return buildCounters(activity, track, entriesOf(processInfo), configuration, athlete,
                         metricUnitsForDistance.value_or(AppPreferences::sharedPreferences().metricUnitsForDistance()));
}

void TarvikDataZonesDistributionIndex::buildCountersForActivity(const Activity& activity,
                                                                const TarvikDocumentVariableConfiguration& configuration,
                                                                const QVariantList& processInfo,
                                                                const TarvikAthlete* athlete)
{
    // On nullopt the stored counters stay as they are; otherwise applyCounters stores non-empty
    // counters and removes empty ones.
    if (const auto counters = buildDistributionCountersForActivity(activity, activity.track(), processInfo,
                                                                   configuration, athlete))
        applyCounters(*counters, activity.uniqueId());
}

std::shared_ptr<const TarvikBackgroundTaskContext>
TarvikDataZonesDistributionIndex::backgroundTaskContext(const TarvikBackgroundTask& task)
{
    return std::make_shared<const IndexTaskContext>(makeContext(task.info()));
}

std::any TarvikDataZonesDistributionIndex::processBackgroundTaskWithActivity(const Activity& activity,
                                                                             const TrackRef& track, qint32 type,
                                                                             const QVariantMap& info,
                                                                             TarvikAthlete& athlete,
                                                                             const TarvikBackgroundTaskContext* context)
{
    (void)type;
    // A context of another type, or none at all, makes the cast null, and the info is then decoded
    // per call below.
    const auto* captured = dynamic_cast<const IndexTaskContext*>(context);
    // Without a context (a caller outside the processor) the info is read here.
    const IndexTaskContext own = captured ? IndexTaskContext() : makeContext(info);
    const IndexTaskContext& use = captured ? *captured : own;
    // No decoded configuration means an empty result, which applyBackgroundTaskResults ignores.
    if (!use.configuration)
        return {};
    auto counters = buildCounters(activity, track, use.entries, *use.configuration, &athlete,
                                  use.metricUnitsForDistance);
    if (!counters)
        return {};
    return std::any(std::move(*counters));
}

void TarvikDataZonesDistributionIndex::applyBackgroundTaskResults(const std::any& results, Activity& activity,
                                                                  qint32 type, const QVariantMap& info)
{
    (void)type;
    (void)info;
    // The pointer form of any_cast yields null for an empty result or any other stored type, so
    // nothing is applied in those cases.
    if (const auto* counters = std::any_cast<QList<CounterRef>>(&results))
        applyCounters(*counters, activity.uniqueId());
}
