/*
 * Recomputes one lap's figures. A lap with a valid track range takes them from that range, and
 * original lap data may overload them. Otherwise they come from original lap data alone. Every
 * figure is then written to the lap, and calories come from the athlete when original lap data
 * gave none.
 */
#include "src/core/calc/LapProperties.h"

#include "src/core/calc/ActivityCalories.h"
#include "src/core/calc/OriginalLapData.h"
#include "src/core/calc/TrackStatistics.h"
#include "src/core/model/Activity.h"
#include "src/core/model/LapMetrics.h"

#include <cmath>

namespace {

void writeFigures(LapMetrics& lap, const TrackStatistics& figures, qint64 effectivePower, qint64 calories)
{
    lap.setDuration(figures.duration);
    lap.setRawDuration(figures.rawDuration);
    lap.setDistance(figures.distance);
    lap.setRawDistance(figures.rawDistance);
    // Minimums are written only when found, so the lap otherwise keeps what it held; maximums and
    // averages are always written.
    if (figures.foundMinSpeed())
        lap.setMinSpeed(figures.minSpeed);
    lap.setMaxSpeed(figures.maxSpeed);
    lap.setAverageSpeed(figures.averageSpeed);
    lap.setAscent(figures.ascent);
    lap.setDescent(figures.descent);
    lap.setAverageHeartrate(double(figures.averageHeartrate));
    lap.setAverageCadence(double(figures.averageCadence));
    lap.setAveragePower(double(figures.averagePower));
    if (figures.minHeartrate != TrackStatistics::kNotFoundInteger)
        lap.setMinHeartrate(double(figures.minHeartrate));
    if (figures.minCadence != TrackStatistics::kNotFoundInteger)
        lap.setMinCadence(double(figures.minCadence));
    if (figures.minPower != TrackStatistics::kNotFoundInteger)
        lap.setMinPower(double(figures.minPower));
    lap.setMaxHeartrate(double(figures.maxHeartrate));
    lap.setMaxCadence(double(figures.maxCadence));
    lap.setMaxPower(double(figures.maxPower));
    // Energy is truncated toward zero.
    lap.setTotalEnergy(std::trunc(figures.totalEnergy));
    lap.setEffectivePower(double(effectivePower));
    lap.setCalories(double(calories));
}

void writeExercise(LapMetrics& lap, const LapExercise& exercise)
{
    lap.setExerciseGroup(exercise.exerciseGroup);
    lap.setNumberOfExerciseUnits(exercise.numberOfExerciseUnits);
    lap.setIsActiveExercise(exercise.isActiveExercise);
    lap.setExerciseDescription(exercise.exerciseDescription);
}

} // namespace

void updatePropertiesForLap(Activity& activity, LapMetrics& lap, const TarvikAthlete* athlete,
                            const SharedStepDistances& steps)
{
    TrackStatistics figures;
    qint64 effectivePower = 0;
    qint64 calories = 0;
    LapExercise exercise;
    const qint64 start = lap.trackStartIndex();
    const qint64 end = lap.trackEndIndex();
    // Lap numbers count from 1, while original lap data is indexed from 0.
    const qint64 lapIndex = lap.lapNumber() - 1;
    // A negative start, or an end before the start, marks a lap without a track range.
    if (start >= 0 && end >= start) {
        if (const TrackRef track = activity.track()) {
            calculateAutomaticPropertiesInTrack(activity, *track, start, end, figures, steps.get());
            // Effective power uses the average power just computed, so this call must follow the
            // track figures.
            effectivePower = effectivePowerWithTrack(activity, track, figures.averagePower, start, end, athlete, steps);
        }
        if (activity.usesOriginalLapData())
            exercise = overloadPropertiesUsingOriginalLapDataForLap(activity, lapIndex, figures, calories);
    } else {
        exercise = overloadPropertiesUsingOriginalLapDataForLap(activity, lapIndex, figures, calories);
    }
    writeFigures(lap, figures, effectivePower, calories);
    // Calories from original lap data are kept unless they are 0. Without an athlete, the lap
    // keeps the calories writeFigures set.
    if (athlete && (!activity.usesOriginalLapData() || calories == 0))
        lap.setCalories(double(calculateCaloriesForAthlete(activity, athlete, start, end)));
    // Exercise fields are written only when original lap data supplied them.
    if (exercise.hasExerciseData)
        writeExercise(lap, exercise);
}
