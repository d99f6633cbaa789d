#pragma once

#include "src/core/calc/ActivityEffort.h"
#include "src/core/calc/TrackStatistics.h"

#include "src/core/model/Track.h"

class Activity;
class TarvikAthlete;

// The figures of a selected track range for the quick metrics, segment matches and the
// energy update: the statistics (with point averaging, the speed at the end stands as the
// average speed), the calories with an athlete and the effective power when positive. The
// caller presets the calories and the effective power.
struct QuickStatistics {
    TrackStatistics figures;
    qint64 calories = 0;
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
