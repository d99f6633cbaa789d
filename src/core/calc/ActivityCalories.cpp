/*
 * Sums heart-rate calories over each interval of a track range, using the athlete's age, weight,
 * gender and VO2max read for the activity's date. The second overload covers the whole track and
 * stores the result only when it is positive.
 */
#include "src/core/calc/ActivityCalories.h"

#include "src/core/calc/CaloriesFromHeartRate.h"
#include "src/core/calc/TrackPointTiming.h"
#include "src/core/calc/AthleteValuesOnDate.h"
#include "src/core/model/Activity.h"

#include <algorithm>
#include <cmath>

qint64 calculateCaloriesForAthlete(const Activity& activity, const TarvikAthlete* athlete, qint64 startIndex,
                                   qint64 endIndex)
{
    const TrackRef track = activity.track();
    const qint64 count = track ? qint64(track->size()) : 0;
    const AthleteValuesOnDate values = AthleteValuesOnDate::read(athlete, activity.date());
    // The negated comparisons also reject NaN age or weight.
    if (!(values.age > 0.0) || !(values.weight > 0.0) || startIndex > endIndex || startIndex < 0 || startIndex >= count)
        return 0;

    const qint64 last = std::min(endIndex, count - 1);
    double sum = 0.0;
    double lastHeartrate = 0.0;
    const TrackPoint* previous = nullptr;
    for (qint64 index = startIndex; index <= last; ++index) {
        const TrackPoint& point = (*track)[size_t(index)];
        const bool valid = point.isHeartrateValid();
        // The first point only seeds lastHeartrate. lastHeartrate starts at 0, so an interval
        // before the first valid reading averages with 0; for example, a first valid reading of
        // 140 gives a mean of 70.
        if (previous && !previous->isStop()) {
            // A missing reading repeats the last valid one. Example: 120 followed by an invalid
            // reading averages to 120.
            const double heartrate = valid ? double(point.heartrate().integerValue()) : lastHeartrate;
            sum += PVCaloriesFromHeartRate(values.gender, secondsBetween(point, *previous),
                                           (heartrate + lastHeartrate) / 2.0, values.weight, values.age,
                                           double(values.VO2max));
        }
        if (valid)
            lastHeartrate = double(point.heartrate().integerValue());
        previous = &point;
    }
    return qint64(std::trunc(sum));
}

void calculateCaloriesForAthlete(Activity& activity, const TarvikAthlete* athlete)
{
    // For an empty track the end index is -1; the start 0 is then past it, so the result is 0 and
    // the activity's calories stay unchanged.
    const qint64 calories = calculateCaloriesForAthlete(activity, athlete, 0, activity.countOfTrack() - 1);
    if (calories > 0)
        activity.setCalories(double(calories));
}
