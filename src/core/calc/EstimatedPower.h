#pragma once

#include "src/core/calc/CrunchedPoints.h"

#include <QtGlobal>

class Activity;
class TarvikAthlete;

// Power estimated from speed, gradient and the mass of rider and equipment, for rides without
// a power meter; set and removed as one undoable edit of the track.

inline const QString kPowerCalculationUndoActionName = QStringLiteral("UNDO:Power Calculation");

// Air resistance plus gravity and rolling resistance, in W; never negative, 0 for NaN.
double powerWithSpeed(double speed, double gradient, double mass);

// The position of the point that starts at the track index, searched forward from `from` and
// given up at the first point starting beyond it; -1 when there is none.
qsizetype chartPointWithTrackIndex(qint64 trackIndex, qsizetype from, const CrunchedValues& points);

// With the athlete and the equipment weight of the activity's document.
void calculatePower(Activity& activity);
void calculatePowerWithAthlete(Activity& activity, TarvikAthlete* athlete, double equipmentWeight);
// Removes every point's power; no edit when no point has power.
void resetPower(Activity& activity);
