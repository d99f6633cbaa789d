/*
 * Builds and runs frame animations in one of four forms: the factories fill in the form's fields,
 * and the platform, pacing linearly, calls setCurrentProgress at each frame. That override eases
 * the progress by the animation's curve, then either writes interpolated values through
 * QZAnimatedObject key paths or hands the eased number to a weakly held target. Stopping, through
 * this class or its base, sets m_stopped, after which frames change nothing.
 */
#include "framework/controls/QZValueAnimation.h"

#include "framework/common/GeometryFunctions.h"
#include "framework/controls/QZEasing.h"

#include <cmath>

// A missing key reads as a null QVariant, which gives 0 for a value and an empty key path. Each
// entry keeps its own object, so one frame can move several objects.
std::shared_ptr<QZValueAnimation> QZValueAnimation::makeWithAnimations(double duration, unsigned curve,
                                                                       QVariantList animations, bool roundValue)
{
    auto animation = std::make_shared<QZValueAnimation>(duration, curve);
    animation->m_form = Form::List;
    animation->m_roundValue = roundValue;
    for (const QVariant& item : animations) {
        const QVariantMap entry = item.toMap();
        animation->m_animations.push_back({QZAnimatedObject::fromVariant(entry.value(kQZValueAnimationObjectKey)),
                                           entry.value(kQZValueAnimationKeyPathKey).toString(),
                                           entry.value(kQZValueAnimationStartValueKey).toDouble(),
                                           entry.value(kQZValueAnimationEndValueKey).toDouble()});
    }
    return animation;
}

std::shared_ptr<QZValueAnimation> QZValueAnimation::makeWithValues(double duration, unsigned curve,
                                                                   QZAnimatedObject object, QString keyPath,
                                                                   double startValue, double endValue, bool roundValue)
{
    auto animation = makeForKeyPath(duration, curve, Form::Values, std::move(object), std::move(keyPath), roundValue);
    animation->m_startValue = startValue;
    animation->m_endValue = endValue;
    return animation;
}

std::shared_ptr<QZValueAnimation> QZValueAnimation::makeWithPoints(double duration, unsigned curve,
                                                                   QZAnimatedObject object, QString keyPath,
                                                                   QPointF startPoint, QPointF endPoint, bool roundValue)
{
    auto animation = makeForKeyPath(duration, curve, Form::Points, std::move(object), std::move(keyPath), roundValue);
    animation->m_startPoint = startPoint;
    animation->m_endPoint = endPoint;
    return animation;
}

std::shared_ptr<QZValueAnimation> QZValueAnimation::makeForKeyPath(double duration, unsigned curve, Form form,
                                                                   QZAnimatedObject object, QString keyPath, bool roundValue)
{
    auto animation = std::make_shared<QZValueAnimation>(duration, curve);
    animation->m_form = form;
    animation->m_object = std::move(object);
    animation->m_keyPath = std::move(keyPath);
    animation->m_roundValue = roundValue;
    return animation;
}

std::shared_ptr<QZValueAnimation> QZValueAnimation::makeWithTarget(double duration, unsigned curve,
                                                                   QZValueAnimationDelegate* target, QVariant context)
{
    auto animation = std::make_shared<QZValueAnimation>(duration, curve);
    animation->m_form = Form::Target;
    animation->m_target = target;
    animation->m_context = std::move(context);
    return animation;
}

std::shared_ptr<QZValueAnimation> QZValueAnimation::makeWithTarget(double duration, unsigned curve,
                                                                   std::shared_ptr<QZValueAnimationDelegate> target,
                                                                   QVariant context)
{
    // The raw-pointer overload sets up the weak reference, and the shared pointer is kept as well,
    // so the target lives at least as long as the animation holds it.
    auto animation = makeWithTarget(duration, curve, target.get(), std::move(context));
    animation->m_heldTarget = std::move(target);
    return animation;
}

// The platform paces linearly: the easing is this animation's own.
QZValueAnimation::QZValueAnimation(double duration, unsigned curve)
    : TimedAnimation(duration, platform::AnimationCurve::Linear), m_curve(curve)
{
}

double QZValueAnimation::cubicProgressFromLinearProgress(double progress) const
{
    return QZCubicProgress(m_curve, progress);
}

void QZValueAnimation::setAnimationTarget(QZValueAnimationDelegate* target)
{
    m_target = target;
    // The held reference is kept only when the same target is set again; any other target, or
    // null, releases it, and the new target is only watched.
    if (m_heldTarget.get() != target)
        m_heldTarget.reset();
}

void QZValueAnimation::stopAnimation()
{
    // The flag is set before the base stop, so any frame delivered from then on, including one
    // during the base class's own stopping, applies nothing.
    m_stopped = true;
    TimedAnimation::stopAnimation();
}

void QZValueAnimation::setCurrentProgress(double progress)
{
    // The base records the progress first, even when the animation is stopped, and currentProgress
    // then returns that value for easing.
    TimedAnimation::setCurrentProgress(progress);
    if (m_stopped)
        return;
    // Narrowed as the platform's progress is: every value of the frame uses this one number.
    const double eased = static_cast<float>(cubicProgressFromLinearProgress(currentProgress()));
    switch (m_form) {
    case Form::List:
        setAnimationsProgress(eased);
        break;
    case Form::Points: {
        // Each coordinate moves by the same eased fraction, and rounding, when requested, comes
        // after the interpolation.
        QPointF point(m_startPoint.x() + eased * (m_endPoint.x() - m_startPoint.x()),
                      m_startPoint.y() + eased * (m_endPoint.y() - m_startPoint.y()));
        if (m_roundValue)
            point = QZRoundPoint(point);
        setObjectValue(point);
        break;
    }
    case Form::Target:
        // The target is held weakly, so once it is gone the frame does nothing.
        if (QZValueAnimationDelegate* target = m_target.get())
            target->valueAnimation(*this, eased, m_context);
        break;
    case Form::Values:
        // For example, going from 0 to 10 at eased progress 0.35 gives 3.5, which is set as 4 with
        // rounding.
        setObjectValue(rounded(m_startValue + eased * (m_endValue - m_startValue)));
        break;
    }
}

void QZValueAnimation::setAnimationsProgress(double progress)
{
    // Entries are applied in list order, so if two name the same object and key path, the later
    // one's value is what remains after the frame. For example, start 100, end 200 and progress
    // 0.5 give 150.
    for (const ListEntry& entry : m_animations)
        entry.object.setValueForKeyPath(rounded(progress * (entry.endValue - entry.startValue) + entry.startValue),
                                        entry.keyPath);
}

void QZValueAnimation::setObjectValue(const QVariant& value)
{
    m_object.setValueForKeyPath(value, m_keyPath);
}

double QZValueAnimation::rounded(double value) const
{
    return m_roundValue ? std::round(value) : value;
}
