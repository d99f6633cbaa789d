#pragma once

#include <QString>
#include <optional>

class Activity;
struct TrackStatistics;

// The exercise description of a strength or interval lap in the device's lap data.
struct LapExercise {
    bool hasExerciseData = false;
    std::optional<double> exerciseGroup;
    std::optional<double> isActiveExercise;
    std::optional<QString> exerciseDescription;
    std::optional<double> numberOfExerciseUnits;
};

// The totals of the lap summaries a device stored with the activity (its originalLapData).
struct OriginalLapTotals {
    double duration = 0.0;     // "totalTime"
    double rawDuration = 0.0;  // "elapsedTime"
    double distance = 0.0;
    double maxSpeed = 0.0;
    qint64 averageHeartrate = 0;
    qint64 averageCadence = 0;
    qint64 averagePower = 0;
    qint64 maxHeartrate = 0;
    qint64 maxCadence = 0;
    qint64 maxPower = 0;
    double ascent = 0.0;
    double descent = 0.0;
    qint64 calories = 0;
    LapExercise exercise;
};

// Adds the lap data of the lap at `lapIndex` (every lap for -1) into `totals`, which the caller
// presets. The heart rate, cadence and power averages are weighted by "totalTime". A value
// that is not a finite number counts as missing.
void calculateOriginalLapDataPropertiesForLap(const Activity& activity, qint64 lapIndex, OriginalLapTotals& totals);

// Replaces the track figures in `figures` (and `calories`) by the lap data's where those are
// positive; a non-zero descent applies as minus its absolute value. Answers the exercise
// description of the lap data.
LapExercise overloadPropertiesUsingOriginalLapDataForLap(const Activity& activity, qint64 lapIndex,
                                                         TrackStatistics& figures, qint64& calories);
