/*
 * Turns a mean heart rate over an interval into kilocalories with linear equations per gender in
 * heart rate, weight and age, adding VO2max to the equation only when it is positive.
 */
#include "src/core/calc/CaloriesFromHeartRate.h"

namespace {

constexpr double kKilojoulesPerKilocalorie = 4.184;

// Energy expenditure in kJ per minute.
double energyExpenditure(qint32 gender, double heartrate, double weight, double age, double VO2max)
{
    const bool men = gender == 0;
    if (VO2max > 0.0)
        return men ? -59.3954 - 36.3781 + 0.634 * heartrate + 0.404 * VO2max + 0.394 * weight + 0.271 * age
                   : -59.3954 + 0.450 * heartrate + 0.380 * VO2max + 0.103 * weight + 0.274 * age;
    return men ? -55.0969 + 0.6309 * heartrate + 0.1988 * weight + 0.2017 * age
               : -20.4022 + 0.4472 * heartrate - 0.1263 * weight + 0.074 * age;
}

} // namespace

double PVCaloriesFromHeartRate(qint32 gender, double dt, double heartrate, double weight, double age, double VO2max)
{
    // Written as "not above 0" so that NaN gives 0 as well.
    if (!(heartrate > 0.0) || !(weight > 0.0) || !(age > 0.0))
        return 0.0;
    // kJ per minute over 4.184 gives kcal per minute, times dt/60 minutes: 41.84 kJ/min over 30 s
    // gives 10 × 0.5 = 5 kcal.
    const double kcal = energyExpenditure(gender, heartrate, weight, age, VO2max) / kKilojoulesPerKilocalorie * dt / 60.0;
    return kcal < 0.0 ? 0.0 : kcal;
}
