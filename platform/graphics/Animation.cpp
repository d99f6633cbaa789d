/*
 * Computes animated values. interpolate blends two AnimationValues of the same alternative, and
 * blends transforms part by part: it splits each into translation, rotation, shear and scale,
 * blends those, and rebuilds the matrix. Animation::progressAt turns elapsed time into eased
 * progress, taking repeats and autoreversing into account. BasicAnimation::valueAt fills an unset
 * endpoint from the underlying or model value, then blends at that progress.
 */
#include "platform/graphics/Animation.h"

#include <cmath>

namespace platform {
namespace {

double mix(double a, double b, double t)
{
    return a + (b - a) * t;
}

// An affine transform as translation, rotation, scale and shear along x.
struct Decomposed {
    double tx, ty, sx, sy, angle, shear;
};

Decomposed decompose(const QTransform& m)
{
    // Normalises the first column to get the x scale, removes its component from the second column
    // to get the shear, and takes what is left as the y scale. Example: scale(2, 3) has a=2, b=0,
    // c=0, d=3, which gives sx=2, shear=0, sy=3 and angle=0.
    double a = m.m11(), b = m.m12(), c = m.m21(), d = m.m22();
    double sx = std::hypot(a, b);
    double sy = 0.0, shear = 0.0, angle = 0.0;
    if (sx > 0.0) {
        a /= sx;
        b /= sx;
        shear = a * c + b * d;
        c -= a * shear;
        d -= b * shear;
        sy = std::hypot(c, d);
        if (sy > 0.0)
            shear /= sy;
        if (a * d - b * c < 0.0) { // mirrored: carry it in the x scale
            sx = -sx;
            a = -a;
            b = -b;
        }
        angle = std::atan2(b, a);
    } else {
        sy = std::hypot(c, d);
    }
    return {m.dx(), m.dy(), sx, sy, angle, shear};
}

QTransform compose(const Decomposed& p)
{
    // Each QTransform call here acts on points before the ones already applied. A point is
    // therefore scaled first, then sheared, rotated and translated, which reverses the order
    // decompose removed them in.
    QTransform t;
    t.translate(p.tx, p.ty);
    t.rotateRadians(p.angle);
    t.shear(p.shear, 0.0);
    t.scale(p.sx, p.sy);
    return t;
}

QTransform interpolateTransform(const QTransform& from, const QTransform& to, double t)
{
    const Decomposed a = decompose(from);
    Decomposed b = decompose(to);
    // Turn the short way round.
    const double pi = 3.14159265358979323846;
    // Example: a at 170° and b at -170° differ by 340°, so b becomes 190° and the blend passes
    // through 180° instead of through 0°.
    if (b.angle - a.angle > pi)
        b.angle -= 2 * pi;
    else if (a.angle - b.angle > pi)
        b.angle += 2 * pi;
    return compose({mix(a.tx, b.tx, t), mix(a.ty, b.ty, t), mix(a.sx, b.sx, t), mix(a.sy, b.sy, t),
                    mix(a.angle, b.angle, t), mix(a.shear, b.shear, t)});
}

} // namespace

AnimationValue interpolate(const AnimationValue& from, const AnimationValue& to, double t)
{
    // Values of different kinds, including an unset one, are not blended: the result stays `from`
    // until t reaches 1.
    if (from.index() != to.index())
        return t < 1.0 ? from : to;
    if (auto* a = std::get_if<double>(&from))
        return mix(*a, std::get<double>(to), t);
    if (auto* a = std::get_if<QPointF>(&from)) {
        const QPointF& b = std::get<QPointF>(to);
        return QPointF(mix(a->x(), b.x(), t), mix(a->y(), b.y(), t));
    }
    if (auto* a = std::get_if<QRectF>(&from)) {
        const QRectF& b = std::get<QRectF>(to);
        return QRectF(mix(a->x(), b.x(), t), mix(a->y(), b.y(), t), mix(a->width(), b.width(), t),
                      mix(a->height(), b.height(), t));
    }
    if (auto* a = std::get_if<QTransform>(&from))
        return interpolateTransform(*a, std::get<QTransform>(to), t);
    // Only reached when both are unset, so the result is unset too.
    return to;
}

double Animation::activeDuration() const
{
    // A repeat count of 0 or less counts as one pass. Example: duration 2, repeatCount 3 and
    // autoreverses give 2 × 3 × 2 = 12 seconds.
    const double repeats = m_repeatCount > 0.0 ? m_repeatCount : 1.0;
    return std::max(0.0, m_duration) * repeats * (m_autoreverses ? 2.0 : 1.0);
}

double Animation::progressAt(double elapsed) const
{
    // A duration of 0 or less counts as finished from the start.
    if (m_duration <= 0.0)
        return 1.0;
    const double active = activeDuration();
    const double clamped = std::clamp(elapsed, 0.0, active);
    const double cycle = m_autoreverses ? 2.0 * m_duration : m_duration;
    double inCycle = std::fmod(clamped, cycle);
    // At or past the end, fmod would wrap back to the cycle start, so this keeps the final
    // position. Example: duration 1 and repeatCount 2 give fmod(2, 1) = 0, so inCycle becomes 1.
    // With repeatCount 1.5 it becomes 0.5.
    if (clamped >= active && clamped > 0.0)
        inCycle = std::fmod(active, cycle) == 0.0 ? cycle : std::fmod(active, cycle);
    double linear = inCycle / m_duration;
    // The second half of an autoreversing cycle runs backwards: inCycle 1.5 with duration 1 gives
    // 0.5 on the way back.
    if (m_autoreverses && linear > 1.0)
        linear = 2.0 - linear;
    linear = std::clamp(linear, 0.0, 1.0);
    return m_timingFunction ? m_timingFunction->valueAt(linear) : linear;
}

AnimationValue BasicAnimation::valueAt(double elapsed, const AnimationValue& underlying, const AnimationValue& model) const
{
    const AnimationValue& from = std::holds_alternative<std::monostate>(m_from) ? underlying : m_from;
    const AnimationValue& to = std::holds_alternative<std::monostate>(m_to) ? model : m_to;
    return interpolate(from, to, progressAt(elapsed));
}

} // namespace platform
