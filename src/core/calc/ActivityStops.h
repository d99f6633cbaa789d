#pragma once

#include <QtGlobal>

class Activity;
class TrackStepDistances;

// The stop and split marks of an activity's loaded track. A stop mark starts a pause (the
// interval after the point is not moving); forced stops come from the importers; a split
// mark ends a lap. The marks change in place: the caller tells the activity that its track
// changed once it is done with them.

// Marks pauses where the speed from the last positioned point falls below the threshold (m/s).
// A step longer than the long gap sets `hasLongIntervals` (never cleared here); with
// `useMetrics` it is a pause when its speed exceeds three times the activity's maximum speed.
// Each pass replaces the stop marks of the one before.
void findStopsWithThreshold(Activity& activity, double threshold, bool useMetrics, bool* hasLongIntervals,
                            const TrackStepDistances* steps = nullptr);

// Removes the speed-detected stops and keeps the pauses that forced stops make.
void clearAllStops(Activity& activity);

// Removes split marks that cannot end a lap: in runs, at the very start and near the end.
// Nothing changes when at least half of the points carry one.
void cleanupSplits(Activity& activity);

// The lap around a track index by split marks; false for an index outside the track.
bool findLapBoundariesForIndex(const Activity& activity, qint64 index, qint64& start, qint64& end);
