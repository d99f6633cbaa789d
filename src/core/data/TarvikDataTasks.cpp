/*
 * Runs three kinds of upkeep on the document's data: a timer that refreshes the activity date
 * groups, a pass that recomputes effort for the activities with one intensity assignment, and
 * HealthKit download-state updates handed to the auxiliary properties. Each HealthKit update marks
 * the document dirty only when the auxiliary properties exist; without them it does nothing.
 */
#include "src/core/data/ActivityTrackUse.h"
#include "src/core/data/TarvikData.h"

#include "src/core/calc/ActivityEffort.h"
#include "src/core/library/ActivityGroups.h"

using Data = TarvikData;

// ---- the date-groups timer ----

void Data::startRegularDateGroupsUpdates()
{
    // A second start keeps the running helper; a stop followed by a start builds a fresh one.
    if (m_dateGroupsUpdateHelper)
        return;
    m_dateGroupsUpdateHelper = std::make_unique<TarvikDataDateGroupsUpdateHelper>([this] { dateGroupsUpdateTimerFired(); }, m_dataHoldOwner);
    m_dateGroupsUpdateHelper->startUpdate();
}

void Data::stopRegularDateGroupsUpdates()
{
    if (!m_dateGroupsUpdateHelper)
        return;
    m_dateGroupsUpdateHelper->stopUpdate();
    m_dateGroupsUpdateHelper.reset();
}

void Data::dateGroupsUpdateTimerFired()
{
    // Without activity groups a tick does nothing.
    if (m_activityGroups)
        m_activityGroups->updateDateGroupsForActivities(m_activities);
}

// ---- effort ----

bool Data::canReloadTrackForActivity(const Activity& activity) const
{
    // An activity from an older file keeps its compressed track and can reload without a track
    // file; any other activity needs a track file node for its unique id.
    if (activity.hasLegacyCompressedTrackCache())
        return true;
    return trackWrapperForUniqueId(activity.uniqueId()) != nullptr;
}

qsizetype Data::updateEffortForActivitiesWithIntensityAssignment(int intensityAssignment)
{
    qsizetype updated = 0;
    const auto canReload = [this](const Activity& activity) { return canReloadTrackForActivity(activity); };
    for (const ActivityRef& activity : std::as_const(m_activities)) {
        if (intensityAssignmentForActivity(*activity) != intensityAssignment)
            continue;
        ActivityTrackUse use(*activity, canReload);
        calculateEffortWithAthlete(*activity, m_athlete.get(), intensityAssignment);
        // The track is given up right after the calculation, before the next activity's is taken.
        use.release();
        activity->setSummaryIsDirty(true);
        ++updated;
    }
    // Counts every matching activity, loaded track or not: 3 of 10 activities with assignment 2
    // gives 3.
    return updated;
}

// ---- HealthKit download state ----

void Data::updateHealthKitDownloadStateWithNewWorkoutIds(const QStringList& workoutIds,
                                                         const std::optional<QByteArray>& anchorData)
{
    if (!m_auxiliaryProperties)
        return;
    m_auxiliaryProperties->updateHealthKitDownloadStateWithNewWorkoutIds(workoutIds, anchorData);
    setIsDirty(true);
}

void Data::removeWorkoutIdFromHealthKitDownloadState(const QString& workoutId)
{
    if (!m_auxiliaryProperties)
        return;
    m_auxiliaryProperties->removeWorkoutIdFromHealthKitDownloadState(workoutId);
    setIsDirty(true);
}

void Data::updateHealthKitDownloadStateWithLatestLogDate(std::optional<platform::Date> date)
{
    if (!m_auxiliaryProperties)
        return;
    m_auxiliaryProperties->updateHealthKitDownloadStateWithLatestLogDate(date);
    setIsDirty(true);
}
