#pragma once

#include "src/core/library/TarvikActivityType.h"
#include "src/core/model/Track.h"

#include <QString>
#include <memory>

class Activity;
class TarvikAthlete;
class TrackStepDistances;

// The effort of an activity: training intensity (its normalised load relative to the athlete's
// threshold on the day before), training stress, the heart-rate TRIMP and, for power, the
// effective (normalised) power. How intensity is measured follows the intensity assignment of
// the activity's type (TarvikIntensityAssignment).

// The track's crunchers take `steps`, the step-distance table of this calculation run, when
// it was made for the track.
using SharedStepDistances = std::shared_ptr<const TrackStepDistances>;

// (mean over the 30 s splits of the chart type of (value × pointFactor)^4)^¼ goes to
// `normalizedValue`; the answer is that over the threshold. 0, and `normalizedValue`
// untouched, without splits.
double calculateTrainingIntensityWithTrack(const Activity& activity, const TrackRef& track,
                                           const TarvikAthlete* athlete, int chartType, double threshold,
                                           double pointFactor, qint64 startIndex, qint64 endIndex,
                                           double* normalizedValue, const SharedStepDistances& steps = {});

// The intensity for the assignment, against the athlete's threshold on the day before the
// activity; for power the normalised power goes to `effectivePower`.
double calculateTrainingIntensityWithTrack(const Activity& activity, const TrackRef& track,
                                           const TarvikAthlete* athlete, qint64 startIndex, qint64 endIndex,
                                           int intensityAssignment, int speedChartType, double* effectivePower,
                                           const SharedStepDistances& steps = {});
// The same with normalized speed.
double calculateTrainingIntensityWithTrack(const Activity& activity, const TrackRef& track,
                                           const TarvikAthlete* athlete, qint64 startIndex, qint64 endIndex,
                                           int intensityAssignment, double* effectivePower,
                                           const SharedStepDistances& steps = {});

// Hours × intensity² × 100 (the cube for swimming).
double calculateTrainingStressLevelWithTrainingIntensity(const Activity& activity, double intensity,
                                                         int intensityAssignment);

double calculateThresholdPowerFrom20MinutesMaxPower(double power);

// The summed per-point TRIMP of the range.
double calculateTrimpWithAthlete(const Activity& activity, const TarvikAthlete* athlete, qint64 startIndex,
                                 qint64 endIndex, const SharedStepDistances& steps = {});

// Sets "trainingIntensity", "effectivePower" (power only; removed otherwise) and
// "trainingStressLevel" for the range; nothing for assignment 0.
void calculateEffortWithAthlete(Activity& activity, const TarvikAthlete* athlete, qint64 startIndex, qint64 endIndex,
                                int intensityAssignment, const SharedStepDistances& steps = {});
// Sets "trimp" and then the effort of the whole track; a trackless activity gets its effort
// for swimming pace only.
void calculateEffortWithAthlete(Activity& activity, const TarvikAthlete* athlete, int intensityAssignment,
                                const SharedStepDistances& steps = {});

// The normalised power of the range, rounded; 0 below an average of 1 W, without athlete or
// when none can be computed.
qint64 effectivePowerWithTrack(const Activity& activity, const TrackRef& track, qint64 averagePower, qint64 fromIndex,
                               qint64 toIndex, const TarvikAthlete* athlete, const SharedStepDistances& steps = {});

// Records new thresholds for the athlete from the activity's best segments.
void updateThresholdMeasuresForAthlete(const Activity& activity, TarvikAthlete* athlete, int intensityAssignment);

// Adds a log entry on the activity's date with the value for the key when it is greater than
// the latest recorded one, or smaller and at least 14 days after it.
void conditionallyUpdateThresholdValueForKey(const Activity& activity, const QString& key, TarvikAthlete* athlete,
                                             double value);
