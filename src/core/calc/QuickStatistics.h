#pragma once

#include "src/core/calc/ActivityEffort.h"

#include "src/core/model/Track.h"

class Activity;
class TarvikAthlete;

// The figures of a selected track range for the quick metrics, segment matches and the
// energy update. Calories only with an athlete and effective power only when positive; the
// caller presets both.
struct QuickStatistics {
    double duration = 0.0;     // moving time, s
    double distance = 0.0;     // moving distance, m
    double rawDuration = 0.0;  // elapsed time, s
    double rawDistance = 0.0;  // total distance, m
    double averageSpeed = 0.0; // the speed at the end with pointAverage
    double maxSpeed = 0.0;
    double ascent = 0.0;
    double descent = 0.0;
    double lowElevation = 0.0;
    double highElevation = 0.0;
    double averageGradient = 0.0;
    double maxGradient = 0.0;
    qint64 calories = 0;
    qint64 averageHeartrate = 0;
    qint64 averageCadence = 0;
    qint64 averagePower = 0;
    double energy = 0.0;
    qint64 effectivePower = 0;
};

// The statistics of [fromIndex, toIndex] of the track. Always true.
bool quickStatsInTrack(const Activity& activity, const TrackRef& track, qint64 fromIndex, qint64 toIndex,
                       bool pointAverage, QuickStatistics& stats, const TarvikAthlete* athlete,
                       const SharedStepDistances& steps = {});

// The same over the lap around the index (without point averaging); false for an index
// outside the activity's loaded track.
bool quickStatsForLapAtTrackIndex(const Activity& activity, qint64 index, QuickStatistics& stats,
                                  const TarvikAthlete* athlete);
