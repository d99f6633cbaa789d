#pragma once

#include <QList>

class Activity;
class TrackStepDistances;

// The corrected altitudes of an activity's loaded track, rebuilt from the raw ones before its
// figures are computed. They change in place: the caller tells the activity its track changed.

// Smoothed along the distance travelled, or over neighbouring samples for altitude
// recordings without positions. Points without a valid coordinate get 0 first.
void smoothenAltitudes(Activity& activity, const TrackStepDistances* steps = nullptr);
// Every positioned point takes its raw altitude again.
void moveRawAltitudesToAltitudes(Activity& activity);
void zeroInvalidCoordinateAltitudes(Activity& activity);
// The raw altitude of the first positioned point with a non-zero one; 0 when there is none.
double firstNonZeroAltitudeRaw(const Activity& activity);
// The sample-based smoothing (a centred mean over 19 samples).
void simpleSmoothenAltitudes(Activity& activity);
// The centred mean of 2n − 1 values at each position, the ends padded with n − 1 copies of
// the first and the last value.
QList<double> simpleSmoothenedCopyOfValues(const QList<double>& values, int smoothFactor);
