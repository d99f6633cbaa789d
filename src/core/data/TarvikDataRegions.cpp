#include "src/core/data/ActivityTrackUse.h"
#include "src/core/data/TarvikData.h"

#include "src/core/calc/ActivityEffort.h"
#include "src/core/calc/ActivityPropertyCalculation.h"
#include "src/core/calc/TarvikSegments.h"
#include "src/core/library/TarvikActivityType.h"
#include "src/core/library/TarvikActivityTypes.h"

#include <QTimeZone>

#include <algorithm>

using Data = TarvikData;

// ---- region information ----

std::optional<Data::RegionInfoIndex> Data::regionActivityTypeIndex() const
{
    ActivityList newestFirst = m_activities;
    std::stable_sort(newestFirst.begin(), newestFirst.end(), [](const ActivityRef& a, const ActivityRef& b) {
        return a->dateCompareReverse(*b) == platform::OrderedAscending;
    });
    RegionInfoIndex index;
    for (const ActivityRef& activity : std::as_const(newestFirst)) {
        const std::optional<QString> typeId = activity->activityTypeId();
        if (!typeId || index.contains(*typeId) || !activity->hasRegionInformation())
            continue;
        if (std::optional<QVariantMap> info = activity->regionInfoDictionary())
            index.insert(*typeId, std::move(*info));
    }
    if (index.isEmpty())
        return std::nullopt;
    return index;
}

void Data::updateRegionInformation(bool overwrite, const std::optional<RegionInfoIndex>& regionInfoIndex,
                                   bool updateTimezone, const TarvikActivityTypes* activityTypes)
{
    const QString systemZone = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    for (const ActivityRef& activity : std::as_const(m_activities)) {
        const std::optional<QString> typeId = activity->activityTypeId();
        const auto type = activityTypes && typeId ? activityTypes->activityTypeForId(*typeId) : nullptr;
        const bool zoneFromRegion = updateTimezone && !(type && type->alwaysUsesLocalTimezone());
        const TrackRef track = activity->track();
        activity->updateRegionInformation(overwrite, track.get(), zoneFromRegion);
        // Also when the region gave none: an activity without a zone shows wrong times of day.
        if (activity->timeZoneName().isEmpty())
            activity->setTimeZoneName(systemZone);
        if (regionInfoIndex && typeId && !activity->hasRegionInformation() && !activity->startLocation()) {
            const auto info = regionInfoIndex->constFind(*typeId);
            if (info != regionInfoIndex->constEnd())
                activity->copyRegionInformationFromInfoDictionary(*info);
        }
    }
}

void Data::updateAllTrackFlags()
{
    for (const ActivityRef& activity : std::as_const(m_activities))
        activity->updateTrackFlags();
}

// ---- thresholds, effort and recalculation ----

void Data::updateAthleteThresholdsForActivity(const Activity& activity)
{
    if (const int assignment = intensityAssignmentForActivity(activity))
        updateThresholdMeasuresForAthlete(activity, m_athlete.get(), assignment);
}

void Data::updateEffortForActivity(Activity& activity)
{
    calculateEffortWithAthlete(activity, m_athlete.get(), intensityAssignmentForActivity(activity));
}

// Each pass loads a track for its turn only, so that thousands of activities never sit in
// memory together; effort still comes after every threshold update of the list.
void Data::calculatePropertiesForActivities(const ActivityList& activities, bool updatingTrainingThresholds)
{
    const auto canReload = [this](const Activity& activity) { return canReloadTrackForActivity(activity); };
    const ActivityList list = activities;
    for (const ActivityRef& activity : list) {
        ActivityTrackUse use(*activity, canReload);
        activity->updateTrackFlags();
        calculatePropertiesForAthlete(*activity, m_athlete.get(), m_preferences.get(), false);
    }
    if (updatingTrainingThresholds)
        for (const ActivityRef& activity : list) {
            ActivityTrackUse use(*activity, canReload);
            updateAthleteThresholdsForActivity(*activity);
        }
    for (const ActivityRef& activity : list) {
        ActivityTrackUse use(*activity, canReload);
        updateEffortForActivity(*activity);
    }
}

void Data::DEBUGCalculateSegmentsThresholdsAndEffortPropertiesForActivity(Activity& activity)
{
    ActivityTrackUse use(activity, [this](const Activity& each) { return canReloadTrackForActivity(each); });
    if (m_segments)
        m_segments->updateSegmentsForActivity(activity, use.track(), m_athlete.get());
    updateAthleteThresholdsForActivity(activity);
    updateEffortForActivity(activity);
}

void Data::DEBUGCalculateSegmentsThresholdsAndEffortPropertiesForAllActivities()
{
    for (const ActivityRef& activity : ActivityList(m_activities))
        DEBUGCalculateSegmentsThresholdsAndEffortPropertiesForActivity(*activity);
}
