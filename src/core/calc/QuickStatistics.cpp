/*
 * Computes the figures of a track range: statistics from calculateAutomaticPropertiesInTrack, then
 * calories when an athlete is given and effective power when a track exists.
 * quickStatsForLapAtTrackIndex finds the lap around an index and hands its range to
 * quickStatsInTrack.
 */
#include "src/core/calc/QuickStatistics.h"

#include "src/core/calc/ActivityCalories.h"
#include "src/core/calc/ActivityStops.h"
#include "src/core/model/Activity.h"

bool quickStatsInTrack(const Activity& activity, const TrackRef& track, qint64 fromIndex, qint64 toIndex,
                       bool pointAverage, QuickStatistics& stats, const TarvikAthlete* athlete,
                       const SharedStepDistances& steps)
{
    TrackStatistics& figures = stats.figures;
    // Without a track, an empty Track is passed instead, and the step distances are not used.
    if (track)
        calculateAutomaticPropertiesInTrack(activity, *track, fromIndex, toIndex, figures, steps.get());
    else
        calculateAutomaticPropertiesInTrack(activity, Track(), fromIndex, toIndex, figures);
    if (pointAverage)
        figures.averageSpeed = figures.lastSpeed;
    if (athlete)
        stats.calories = calculateCaloriesForAthlete(activity, athlete, fromIndex, toIndex);
    // Effective power is derived from the average power just computed, and it is only computed
    // when a track is present; a zero or negative result leaves the preset value.
    const qint64 effectivePower =
        track ? effectivePowerWithTrack(activity, track, figures.averagePower, fromIndex, toIndex, athlete, steps) : 0;
    if (effectivePower > 0)
        stats.effectivePower = effectivePower;
    return true;
}

bool quickStatsForLapAtTrackIndex(const Activity& activity, qint64 index, QuickStatistics& stats,
                                  const TarvikAthlete* athlete)
{
    qint64 start = 0;
    qint64 end = 0;
    if (!findLapBoundariesForIndex(activity, index, start, end))
        return false;
    // Uses the activity's own track without shared step distances, so the step distances are not
    // reused from anywhere.
    return quickStatsInTrack(activity, activity.track(), start, end, false, stats, athlete);
}
