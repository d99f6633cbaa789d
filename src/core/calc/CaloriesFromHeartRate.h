#pragma once

#include <QtGlobal>

// Kilocalories burnt over `dt` seconds at a mean heart rate (bpm), by the energy-expenditure
// equations of Keytel et al. (2005): gender 0 takes the men's pair, any other value the women's;
// the pair with VO2max (ml/kg/min) only when it is above 0. Weight in kg, age in years. 0 when
// the heart rate, weight or age is not above 0; never negative.
double PVCaloriesFromHeartRate(qint32 gender, double dt, double heartrate, double weight, double age, double VO2max);
