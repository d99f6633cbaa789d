#pragma once

#include "src/core/model/Track.h"

#include <limits>

class Activity;
class TrackStepDistances;

// The summary figures of a stretch of an activity's track, from one pass over it. SI units;
// the descent is negative. The minimum speed and the three integer minima keep their preset
// (the largest double or integer: "not found") unless a value was found; every other figure
// is always written.
struct TrackStatistics {
    static constexpr double kNotFound = std::numeric_limits<double>::max();
    static constexpr qint64 kNotFoundInteger = std::numeric_limits<qint64>::max();

    double duration = 0.0;     // moving time, s
    double rawDuration = 0.0;  // elapsed time, s
    double distance = 0.0;     // moving distance, m
    double rawDistance = 0.0;  // total distance, m
    double minSpeed = kNotFound;
    double maxSpeed = 0.0;
    double averageSpeed = 0.0;
    double lastSpeed = 0.0;
    double ascent = 0.0;
    double descent = 0.0;
    double lowElevation = 0.0;
    double highElevation = 0.0;
    double averageGradient = 0.0;
    double maxGradient = 0.0;
    qint64 averageHeartrate = 0;
    qint64 averageCadence = 0;
    qint64 averagePower = 0;
    qint64 minHeartrate = kNotFoundInteger;
    qint64 minCadence = kNotFoundInteger;
    qint64 minPower = kNotFoundInteger;
    qint64 maxHeartrate = 0;
    qint64 maxCadence = 0;
    qint64 maxPower = 0;
    double totalEnergy = 0.0;  // J

    bool foundMinSpeed() const { return minSpeed < kNotFound; }
};

// Fills `results` with the figures of the track range [startIndex, endIndex] (clipped to the
// track). Which points give altitudes and distances follows the activity's track flags; an
// empty range leaves the presets, with the activity's duration as moving and elapsed time.
// Geodesic distances come from `steps` when it was made for this track.
void calculateAutomaticPropertiesInTrack(const Activity& activity, const Track& track, qint64 startIndex,
                                         qint64 endIndex, TrackStatistics& results,
                                         const TrackStepDistances* steps = nullptr);

// The heart rate, cadence and power in force at the index: each kind that the activity
// records is filled from the nearest point at or before the index with a valid reading of
// it; a kind not recorded or not found is left untouched. Nothing for a negative index.
void fillDataBackwardsUsingTrack(const Activity& activity, const Track& track, qint64 startIndex, qint64& heartRate,
                                 qint64& cadence, qint64& power);

// Rise over run of the corrected altitudes between the point and the one before it (at
// index 0, the one after it); 0 without two points, for an index outside the track or when
// the points are at the same place.
double gradientAtTrackIndex(const Activity& activity, qint64 index);
