/*
 * Maps a time in [0, 1] through a cubic Bézier easing curve from (0,0) to (1,1). valueAt solves
 * the curve's x for its parameter and returns y at that parameter. The constructor clamps the
 * control points' x to [0, 1], which keeps x non-decreasing in the parameter, while y is left free
 * so the curve may overshoot.
 */
#include "platform/graphics/TimingFunction.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

// One coordinate of the curve with end points 0 and 1.
double bezier(double t, double p1, double p2)
{
    const double u = 1.0 - t;
    return 3.0 * u * u * t * p1 + 3.0 * u * t * t * p2 + t * t * t;
}

double bezierSlope(double t, double p1, double p2)
{
    const double u = 1.0 - t;
    // This is the derivative of bezier with respect to t, which the Newton steps use.
    return 3.0 * u * u * p1 + 6.0 * u * t * (p2 - p1) + 3.0 * t * t * (1.0 - p2);
}

} // namespace

TimingFunction::TimingFunction(double c1x, double c1y, double c2x, double c2y)
    : m_c1(std::clamp(c1x, 0.0, 1.0), c1y), m_c2(std::clamp(c2x, 0.0, 1.0), c2y)
{
}

double TimingFunction::valueAt(double time) const
{
    const double x = std::clamp(time, 0.0, 1.0);
    // Control points (0,0) and (1,1) give the identity curve, so the value is returned without
    // solving.
    if (m_c1 == QPointF(0, 0) && m_c2 == QPointF(1, 1))
        return x;
    // Solve bezier_x(t) = x: Newton steps, then bisection when the slope is too flat.
    double t = x;
    for (int i = 0; i < 8; ++i) {
        const double error = bezier(t, m_c1.x(), m_c2.x()) - x;
        if (std::abs(error) < 1e-7)
            return bezier(t, m_c1.y(), m_c2.y());
        const double slope = bezierSlope(t, m_c1.x(), m_c2.x());
        // A near-zero slope would make the Newton step far too large, so the code falls back to
        // bisection.
        if (std::abs(slope) < 1e-6)
            break;
        t -= error / slope;
    }
    double low = 0.0, high = 1.0;
    t = x;
    for (int i = 0; i < 60; ++i) {
        const double value = bezier(t, m_c1.x(), m_c2.x());
        if (std::abs(value - x) < 1e-9)
            break;
        (value < x ? low : high) = t;
        t = (low + high) / 2.0;
    }
    return bezier(t, m_c1.y(), m_c2.y());
}

} // namespace platform
