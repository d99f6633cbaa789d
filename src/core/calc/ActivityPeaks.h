#pragma once

#include <QList>
#include <QtGlobal>

class Activity;
class TrackStepDistances;

// The notable summits of an activity's track, by the corrected altitudes and with pauses
// left out of the shape test.

// One entry of the altitude profile: a positioned point.
struct PeakProfileEntry {
    double gradient = 0.0; // rise over run from the previous entry
    double altitude = 0.0;
    qint64 trackIndex = 0;
    bool isStop = false;
};

// Replaces the activity's "trackPeakIndexes": up to 10, the highest first.
void calculatePeaks(Activity& activity, const TrackStepDistances* steps = nullptr);

// No higher entry and at most 2 entries sloping the wrong way among the 15 nearest entries
// outside pauses on each side.
bool isTallPeak(const QList<PeakProfileEntry>& profile, qsizetype index);
bool isTallPeak(const QList<PeakProfileEntry>& profile, qsizetype index, int direction);
