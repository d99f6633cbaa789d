#pragma once

// A chart value in the model's chart unit (speed in km/h, pace in seconds per km, distance in
// km, elevation in m, temperature in °C) turned into the unit the user chose, read from the
// application preferences at every call. With `nautical` speeds (speed, normalized speed, wind)
// become knots and distances nautical miles; the best speed never does.
double PVDisplayValueForChartType(int chartType, bool nautical, double value);
