/*
 * Reads the lap summaries that a device stored with an activity, a list of maps keyed by names
 * such as "totalTime", and folds them into the figures computed from the track.
 * calculateOriginalLapDataPropertiesForLap sums or maximises the fields of one lap or of every lap
 * into OriginalLapTotals. overloadPropertiesUsingOriginalLapDataForLap calls it on fresh totals
 * and copies the positive results over the track figures. The helpers in the anonymous namespace
 * read each map value as a number and treat anything that is not a finite number as missing.
 */
#include "src/core/calc/OriginalLapData.h"

#include "src/core/calc/TrackStatistics.h"
#include "src/core/model/Activity.h"

#include "platform/core/VariantNumbers.h"

#include <algorithm>
#include <cmath>

namespace {

// A finite number under the key; 0 for a missing key or any other value.
double numberFor(const QVariantMap& lap, const QString& key)
{
    const QVariant value = lap.value(key);
    if (!platform::isNumberVariant(value))
        return 0.0;
    const double number = value.toDouble();
    return std::isfinite(number) ? number : 0.0;
}

// The value is clamped to ±9e18, which lies inside the qint64 range, before it is truncated toward
// zero; 72.9 gives 72 and -3.5 gives -3.
qint64 integerFor(const QVariantMap& lap, const QString& key)
{
    return qint64(std::trunc(std::clamp(numberFor(lap, key), -9.0e18, 9.0e18)));
}

// Unlike numberFor, this tells a missing value apart from zero and also accepts a bool, so true
// reads as 1.0.
std::optional<double> optionalNumberFor(const QVariantMap& lap, const QString& key)
{
    const QVariant value = lap.value(key);
    const bool number = platform::isNumberVariant(value) || value.typeId() == QMetaType::Bool;
    if (!number || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return value.toDouble();
}

// Only the fields that are present overwrite the exercise. hasExerciseData is reassigned on every
// call, so after an all-laps loop it reflects the last lap read, while the optional fields keep
// any values taken from earlier laps.
void readExercise(const QVariantMap& lap, LapExercise& exercise)
{
    const auto group = optionalNumberFor(lap, QStringLiteral("exerciseGroup"));
    const auto units = optionalNumberFor(lap, QStringLiteral("numberOfExerciseUnits"));
    const auto active = optionalNumberFor(lap, QStringLiteral("isActiveExercise"));
    const QVariant description = lap.value(QStringLiteral("exerciseDescription"));
    const bool hasDescription = description.typeId() == QMetaType::QString;
    exercise.hasExerciseData = group || units || active || hasDescription;
    if (group)
        exercise.exerciseGroup = group;
    if (units)
        exercise.numberOfExerciseUnits = units;
    if (active)
        exercise.isActiveExercise = active;
    if (hasDescription)
        exercise.exerciseDescription = description.toString();
}

} // namespace

void calculateOriginalLapDataPropertiesForLap(const Activity& activity, qint64 lapIndex, OriginalLapTotals& totals)
{
    const QVariantList& laps = activity.originalLapData();
    double weightingTime = 0.0;
    double heartrateSum = 0.0;
    double cadenceSum = 0.0;
    double powerSum = 0.0;
    // With lapIndex -1 every lap is read; an index past the end of the list reads none, and totals
    // stay as the caller preset them.
    for (qsizetype index = 0; index < laps.size(); ++index) {
        if (lapIndex != -1 && index != lapIndex)
            continue;
        const QVariantMap lap = laps[index].toMap();
        const double time = numberFor(lap, QStringLiteral("totalTime"));
        totals.duration += time;
        totals.rawDuration += numberFor(lap, QStringLiteral("elapsedTime"));
        totals.distance += numberFor(lap, QStringLiteral("distance"));
        totals.ascent += numberFor(lap, QStringLiteral("totalAscent"));
        totals.descent += numberFor(lap, QStringLiteral("totalDescent"));
        totals.calories += integerFor(lap, QStringLiteral("calories"));
        totals.maxSpeed = std::max(totals.maxSpeed, numberFor(lap, QStringLiteral("maxSpeed")));
        // Maxima compare against the preset totals, so they never fall below what the caller put
        // in.
        totals.maxHeartrate = std::max(totals.maxHeartrate, integerFor(lap, QStringLiteral("maxHeartrate")));
        totals.maxCadence = std::max(totals.maxCadence, integerFor(lap, QStringLiteral("maxCadence")));
        totals.maxPower = std::max(totals.maxPower, integerFor(lap, QStringLiteral("maxPower")));
        // Averages are weighted by moving time. For example, a 600 s lap at 140 bpm and a 300 s
        // lap at 170 bpm give (84000 + 51000) / 900 = 150.
        weightingTime += time;
        heartrateSum += numberFor(lap, QStringLiteral("avgHeartrate")) * time;
        cadenceSum += numberFor(lap, QStringLiteral("avgCadence")) * time;
        powerSum += numberFor(lap, QStringLiteral("avgPower")) * time;
        readExercise(lap, totals.exercise);
    }
    // When no lap has a positive "totalTime", the averages keep their preset values and no
    // division by zero happens.
    if (weightingTime > 0.0) {
        totals.averageHeartrate = qint64(std::trunc(heartrateSum / weightingTime));
        totals.averageCadence = qint64(std::trunc(cadenceSum / weightingTime));
        totals.averagePower = qint64(std::trunc(powerSum / weightingTime));
    }
}

LapExercise overloadPropertiesUsingOriginalLapDataForLap(const Activity& activity, qint64 lapIndex,
                                                         TrackStatistics& figures, qint64& calories)
{
    OriginalLapTotals totals;
    calculateOriginalLapDataPropertiesForLap(activity, lapIndex, totals);
    // The generic lambda serves both double and qint64 figures; a zero or missing value from the
    // lap data keeps the track's figure.
    const auto replace = [](auto& figure, auto value) {
        if (value > 0)
            figure = value;
    };
    replace(figures.distance, totals.distance);
    // The lap data has only one distance, so it also replaces the raw distance.
    replace(figures.rawDistance, totals.distance);
    replace(figures.duration, totals.duration);
    replace(figures.rawDuration, totals.rawDuration);
    replace(figures.maxSpeed, totals.maxSpeed);
    replace(figures.averageHeartrate, totals.averageHeartrate);
    replace(figures.maxHeartrate, totals.maxHeartrate);
    replace(figures.averageCadence, totals.averageCadence);
    replace(figures.maxCadence, totals.maxCadence);
    replace(figures.averagePower, totals.averagePower);
    replace(figures.maxPower, totals.maxPower);
    replace(figures.ascent, totals.ascent);
    replace(calories, totals.calories);
    // The descent is stored as a negative number whatever its sign in the lap data, so 120 and
    // -120 both give -120.
    if (totals.descent != 0.0)
        figures.descent = -std::fabs(totals.descent);
    // The average speed is recomputed only when both totals are positive; otherwise the track's
    // value stays.
    if (totals.distance > 0.0 && totals.duration > 0.0)
        figures.averageSpeed = totals.distance / totals.duration;
    // Answers an empty LapExercise unless some lap carried exercise fields.
    return totals.exercise.hasExerciseData ? totals.exercise : LapExercise{};
}
