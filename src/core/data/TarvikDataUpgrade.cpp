#include "src/core/data/ActivityTrackUse.h"
#include "src/core/data/TarvikData.h"

#include "src/core/calc/ActivityPropertyCalculation.h"
#include "src/core/calc/TarvikBackgroundProcessor.h"
#include "src/core/calc/TarvikDataZonesDistributionIndex.h"
#include "src/core/calc/TarvikSegments.h"
#include "src/core/library/TarvikAthlete.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/library/TarvikEquipment.h"

#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UndoManager.h"

#include "framework/map/QZMapCountryIndex.h"

#include <QRandomGenerator>
#include <algorithm>
#include <future>
#include <optional>

using Data = TarvikData;

namespace {

// The first version whose documents need no conversion.
constexpr int kCurrentDataVersion = 5;
// The copies of the developer duplication start this long before the history they repeat.
constexpr double kDuplicationSpanPadding = 172800.0;

// Undo stays off for the whole conversion, whatever leaves it early.
class UpgradeUndoPause {
public:
    UpgradeUndoPause(TarvikData& data, platform::UndoManager* undo) : m_data(data), m_undo(undo)
    {
        m_data.setUndoDisabled(true);
        if (m_undo)
            m_undo->disableUndoRegistration();
    }
    ~UpgradeUndoPause()
    {
        if (m_undo)
            m_undo->enableUndoRegistration();
        m_data.setUndoDisabled(false);
    }
    UpgradeUndoPause(const UpgradeUndoPause&) = delete;
    UpgradeUndoPause& operator=(const UpgradeUndoPause&) = delete;

private:
    TarvikData& m_data;
    platform::UndoManager* m_undo;
};

// Activities without a date first, then the newest first.
bool isListedBeforeForSegmentRecalculation(const TarvikData::ActivityRef& a, const TarvikData::ActivityRef& b)
{
    if (!a->date() || !b->date())
        return !a->date() && b->date();
    return *a->date() > *b->date();
}

// The place index takes a good part of a second to read: it loads on a thread of its own while
// the first tracks are read, instead of holding up the first region lookup. The index is made
// once per process under the function-local static's guard, so a lookup that comes first waits
// for this load rather than starting its own; the returned future waits for it at the latest.
std::future<void> startLoadingPlaceIndexIfNeeded(bool updateRegion, const TarvikData::ActivityList& activities)
{
    const bool anyPlaced = std::any_of(activities.begin(), activities.end(), [](const TarvikData::ActivityRef& each) {
        return each->hasTrackDataCoordinatesInformation();
    });
    if (!updateRegion || !anyPlaced)
        return {};
    return std::async(std::launch::async, [] { QZMapCountryIndex::sharedIndex(); });
}

} // namespace

// ---- the conversion of an older document ----

void Data::upgradeDataFromPreviousVersion(int version, int options)
{
    UpgradeUndoPause pause(*this, m_undoManager);
    const bool recalculate = version <= 3;
    const bool zonesCounted = recalculate && m_zonesDistributionIndex && m_preferences &&
                              m_preferences->summaryPreferences() && m_preferences->variableConfiguration();
    const QVariantList processInfo =
        zonesCounted ? TarvikDataZonesDistributionIndex::processInfoForChartTypes(
                           m_preferences->summaryPreferences()->distributionChartTypesConstants())
                     : QVariantList();
    if (m_segments)
        m_segments->removeAllSegmentMatches();
    const bool updateRegion = recalculate || (options & TarvikDataUpgradeRecalculateRegion);
    const auto canReload = [this](const Activity& each) { return canReloadTrackForActivity(each); };
    const ActivityList activities = m_activities;
    const std::future<void> placeIndexLoad = startLoadingPlaceIndexIfNeeded(updateRegion, activities);
    const qsizetype total = activities.size();
    for (qsizetype step = 0; step < total; ++step) {
        platform::NotificationCenter::defaultCenter().post(
            kTarvikDataUpgradeStepNotificationName, this,
            {{kTarvikDataUpgradeProgressStepKey, qint64(step)}, {kTarvikDataUpgradeProgressTotalStepsKey, qint64(total)}});
        Activity& activity = *activities.at(step);
        // One track in memory at a time: this one is given up before the next is loaded.
        ActivityTrackUse use(activity, canReload);
        const TrackRef track = use.track();
        if (activity.hasTrackData() && !track) {
            platform::logLine(QStringLiteral("Upgrade: the track of activity %1 could not be read; its summary is kept")
                                  .arg(activity.uniqueId()));
            continue;
        }
        activity.updateTrackFlags();
        // The properties, the effort and the zone counting share one table of step distances.
        std::optional<ActivityCalculationRun> run;
        if (track)
            run.emplace(*track);
        if (updateRegion && track && !track->empty()) {
            activity.recalculateExtentsAndStartEndLocation();
            activity.updateRegionInformation(true, track.get(), true);
        }
        if (recalculate) {
            // The best segments come with the properties (whatever the option), for the same
            // athlete: a second pass over the track for them would compute them again.
            calculatePropertiesForAthlete(activity, m_athlete.get(), m_preferences.get(), false,
                                          options & TarvikDataUpgradeRecalculateActivities);
            if (options & TarvikDataUpgradeUpdateTrainingThresholds)
                updateAthleteThresholdsForActivity(activity);
            if (options & TarvikDataUpgradeRecalculateActivities)
                updateEffortForActivity(activity);
            if (zonesCounted)
                m_zonesDistributionIndex->buildCountersForActivity(activity, *m_preferences->variableConfiguration(),
                                                                   processInfo, m_athlete.get());
        }
        if (m_segments)
            m_segments->updateSegmentsForActivity(activity, track, m_athlete.get());
        // The observation that marks changes for saving is off during the conversion.
        activity.setSummaryIsDirty(true);
    }
    if (m_equipment) {
        m_equipment->resetCountersForAllItemsUsingAssignedActivitiesFrom(m_activities);
        m_equipment->updatePartsPicturesForAllGroupItems();
        m_equipment->setIsDirty(true);
    }
    resetActivityGroups();
    if (version < kCurrentDataVersion && m_preferences) {
        m_preferences->setActivityCollectionGroupByKey(QStringLiteral("dateGroup"));
        m_preferences->setActivityCollectionGroupByAscending(false);
        m_preferences->setIsDirty(true);
    }
    if (m_segments)
        m_segments->setIsDirty(true);
    if (m_athlete)
        m_athlete->setIsDirty(true);
    setIsDirty(true);
}

// ---- segment tasks after opening ----

void Data::startUpgradeTasksIfNecessary()
{
    if (!m_segments)
        return;
    if (m_segments->requiresSegmentRecalculationV50())
        startSegmentsRecalculation();
    else if (m_segments->requiresMatchInfoUpgrade())
        startSegmentsMatchInfoUpgradeTask();
}

void Data::startSegmentsRecalculation()
{
    ActivityList selected;
    for (const ActivityRef& activity : std::as_const(m_activities))
        if (activity->hasTrackDataCoordinatesInformation())
            selected.append(activity);
    if (selected.isEmpty() || !m_segments)
        return;
    std::stable_sort(selected.begin(), selected.end(), isListedBeforeForSegmentRecalculation);
    m_segments->removeAllSegmentMatches();
    startSegmentsUpdateSegmentsTaskWithActivities(selected);
}

void Data::startSegmentsUpdateSegmentsTaskWithActivities(const ActivityList& activities)
{
    if (!m_segments)
        return;
    if (TarvikBackgroundTask::Ref task = m_segments->makeBackgroundTaskForActivities(activities, true))
        backgroundProcessor().addTask(std::move(task));
}

void Data::startSegmentsMatchInfoUpgradeTask()
{
    if (!m_segments)
        return;
    if (TarvikBackgroundTask::Ref task = m_segments->makeBackgroundTaskForUpdatingMatchInfoPropertiesWithActivities(m_activities))
        backgroundProcessor().addTask(std::move(task));
}

// ---- developer operations ----

void Data::debugRemoveActivitiesOlderThan(platform::Date date)
{
    platform::IndexSet older;
    for (qsizetype index = 0; index < m_activities.size(); ++index)
        if (const auto& when = m_activities.at(index)->date(); when && *when < date)
            older.addIndex(index);
    removeActivitiesWithIndexesNotUndoable(older);
}

// The whole history repeats `copies` times before itself, each repetition one span earlier.
void Data::debugDoDuplicateAllActivities(int copies, bool skipRandomly, double keepPercentage)
{
    ActivityList dated;
    for (const ActivityRef& activity : activitiesSortedByDate())
        if (activity->date())
            dated.append(activity);
    if (copies <= 0 || dated.isEmpty())
        return;
    if (m_undoManager)
        m_undoManager->disableUndoRegistration();
    const double span =
        dated.back()->date()->timeIntervalSinceDate(*dated.front()->date()) + kDuplicationSpanPadding;
    const std::function<double()> random =
        m_debugRandomSource ? m_debugRandomSource : [] { return QRandomGenerator::global()->generateDouble(); };
    const auto canReload = [this](const Activity& each) { return canReloadTrackForActivity(each); };
    ActivityList made;
    for (const ActivityRef& activity : std::as_const(dated)) {
        ActivityTrackUse use(*activity, canReload);
        const qsizetype count = use.track() ? qsizetype(use.track()->size()) : 0;
        for (int j = 0; j < copies; ++j) {
            if (skipRandomly && random() < 1.0 - keepPercentage)
                break;
            const platform::Date start(activity->date()->timeIntervalSinceReferenceDate() - (copies - j) * span);
            if (ActivityRef copy = internalCreateActivityByUsingTrackFromActivity(*activity, 0, count, start, true))
                made.append(copy);
        }
    }
    const qint64 maximum = qint64(copies) * dated.size();
    platform::logLine(QStringLiteral("Created %1 clones from %2 activities with %3 maximum possible (%4% - wanted %5%)")
                          .arg(made.size())
                          .arg(dated.size())
                          .arg(maximum)
                          .arg(double(made.size()) / double(maximum), 0, 'f', 3)
                          .arg(keepPercentage, 0, 'f', 3));
    internalAddClonedActivitiesNotUndoable(made);
    if (m_undoManager)
        m_undoManager->enableUndoRegistration();
}
