#pragma once

#include <QtGlobal>

class Activity;
class TarvikAthlete;

// Calories of an activity from its loaded track's heart rates, with the athlete's weight,
// age, gender and VO2max on the activity's date.

// Whole kilocalories of the track range from `startIndex` to `endIndex` (clipped to the
// track), truncated. Each interval takes the mean of its two heart rates, the last valid
// one standing in for a missing one; an interval that starts at a stop mark adds nothing.
// 0 without an athlete, age or weight, for an empty range or a start outside the track.
qint64 calculateCaloriesForAthlete(const Activity& activity, const TarvikAthlete* athlete, qint64 startIndex,
                                   qint64 endIndex);

// The whole track; sets the activity's calories only when the result is above 0.
void calculateCaloriesForAthlete(Activity& activity, const TarvikAthlete* athlete);
