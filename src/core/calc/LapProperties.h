#pragma once

#include "src/core/calc/ActivityEffort.h"

class Activity;
class LapMetrics;
class TarvikAthlete;

// Computes and sets the lap's figures: from the statistics of its track range (overloaded by
// the device's lap data when the activity uses it), or from the lap data alone for a lap
// without a range. With an athlete, calories come from the lap's heart rates unless the lap
// data in use give them.
void updatePropertiesForLap(Activity& activity, LapMetrics& lap, const TarvikAthlete* athlete,
                            const SharedStepDistances& steps = {});
