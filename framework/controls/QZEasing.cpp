/*
 * Easing curves that divide elapsed time t by duration d, shape that fraction, then scale it by
 * change c from start b; the in-out curves switch formulas at half the duration, and one helper
 * maps a numbered curve over plain progress.
 */
#include "framework/controls/QZEasing.h"

#include <cmath>

namespace {

double cube(double value)
{
    return std::pow(value, 3.0);
}

} // namespace

double QZEaseInQuad(double t, double b, double c, double d)
{
    const double s = t / d;
    return c * s * s + b;
}

double QZEaseOutQuad(double t, double b, double c, double d)
{
    const double s = t / d;
    // Equals b + c·s·(2 − s): with b = 0, c = 100 and s = 0.5 it gives 75.
    return b - c * s * (s - 2.0);
}

double QZEaseInOutQuad(double t, double b, double c, double d)
{
    const double s = t / (d * 0.5);
    if (s < 1.0)
        return c * 0.5 * s * s + b;
    const double u = s - 1.0;
    // In the second half u runs from 0 to 1, giving b + c/2·(1 + u(2 − u)), which is b + c at t =
    // d.
    return -c * 0.5 * (u * (u - 2.0) - 1.0) + b;
}

double QZEaseInCubic(double t, double b, double c, double d)
{
    return c * cube(t / d) + b;
}

double QZEaseOutCubic(double t, double b, double c, double d)
{
    return c * (cube(t / d - 1.0) + 1.0) + b;
}

double QZEaseInOutCubic(double t, double b, double c, double d)
{
    const double s = t / (d * 0.5);
    if (s < 1.0)
        return c * 0.5 * cube(s) + b;
    return c * 0.5 * (cube(s - 2.0) + 2.0) + b;
}

double QZCubicProgress(unsigned curve, double p)
{
    switch (curve) {
    case 0: {
        const double q = 2.0 * p;
        // Matches QZEaseInOutCubic with b = 0, c = 1, d = 1: p = 0.25 gives q = 0.5 and 0.0625.
        return q < 1.0 ? 0.5 * cube(q) : 0.5 * (cube(q - 2.0) + 2.0);
    }
    case 1: return cube(p);
    // p = 0.5 gives −0.125 + 1 = 0.875.
    case 2: return cube(p - 1.0) + 1.0;
    default: return p;
    }
}
