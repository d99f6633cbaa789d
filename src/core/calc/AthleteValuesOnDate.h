#pragma once

#include "platform/core/Date.h"

#include <optional>

class TarvikAthlete;

// What the calorie and TRIMP calculations take of the athlete on an activity's date: the log
// as looked up with best guesses, the age and the gender. All 0 (and the TRIMP weighting 1.0)
// without an athlete.
struct AthleteValuesOnDate {
    double age = 0.0;
    double weight = 0.0;
    qint32 gender = 0;
    qint64 VO2max = 0;
    double maximumHeartrate = 0.0;
    double restingHeartrate = 0.0;
    // The TRIMP weighting: 1.92 for gender 0, 1.67 for any other.
    double trimpFactor = 1.0;

    static AthleteValuesOnDate read(const TarvikAthlete* athlete, std::optional<platform::Date> date);
};
