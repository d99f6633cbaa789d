#pragma once

#include <QPointF>

namespace platform {

// Pacing of an animation: a cubic Bezier from (0, 0) to (1, 1) through two control points.
class TimingFunction {
public:
    TimingFunction() = default; // linear
    TimingFunction(double c1x, double c1y, double c2x, double c2y);

    static TimingFunction linear() { return {}; }
    static TimingFunction easeIn() { return {0.42, 0.0, 1.0, 1.0}; }
    static TimingFunction easeOut() { return {0.0, 0.0, 0.58, 1.0}; }
    static TimingFunction easeInEaseOut() { return {0.42, 0.0, 0.58, 1.0}; }
    // The pacing of most system animations.
    static TimingFunction systemDefault() { return {0.25, 0.1, 0.25, 1.0}; }

    QPointF controlPoint1() const { return m_c1; }
    QPointF controlPoint2() const { return m_c2; }
    // Progress of the value (y) at a fraction of the time (x), both in 0...1.
    double valueAt(double time) const;

    bool operator==(const TimingFunction&) const = default;

private:
    QPointF m_c1{0.0, 0.0};
    QPointF m_c2{1.0, 1.0};
};

} // namespace platform
