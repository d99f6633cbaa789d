#pragma once

#include "platform/graphics/TimingFunction.h"

#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace platform {

// A value an animation moves between: a number, a point, a rectangle or an affine transform.
using AnimationValue = std::variant<std::monostate, double, QPointF, QRectF, QTransform>;

// Interpolates two values of one kind at progress t (0 gives `from`, 1 gives `to`).
// Transforms move by translation, rotation, scale and shear, so a rotation stays a rotation.
AnimationValue interpolate(const AnimationValue& from, const AnimationValue& to, double t);

// Timing shared by every animation. Times are seconds of Clock::current().
class Animation {
public:
    virtual ~Animation() = default;
    virtual std::shared_ptr<Animation> copy() const = 0;

    // A duration of 0 or less takes the transaction's duration when the animation is added.
    double duration() const { return m_duration; }
    void setDuration(double seconds) { m_duration = seconds; }
    // Seconds since the reference date; 0 means "when added to a layer".
    double beginTime() const { return m_beginTime; }
    void setBeginTime(double time) { m_beginTime = time; }
    double repeatCount() const { return m_repeatCount; }
    void setRepeatCount(double count) { m_repeatCount = count; }
    bool autoreverses() const { return m_autoreverses; }
    void setAutoreverses(bool on) { m_autoreverses = on; }
    bool isRemovedOnCompletion() const { return m_removedOnCompletion; }
    void setRemovedOnCompletion(bool on) { m_removedOnCompletion = on; }
    // Unset takes the transaction's timing function when the animation is added.
    const std::optional<TimingFunction>& timingFunction() const { return m_timingFunction; }
    void setTimingFunction(std::optional<TimingFunction> function) { m_timingFunction = function; }
    // Called once with true when it ran to its end, false when removed before.
    void setDidStop(std::function<void(bool finished)> didStop) { m_didStop = std::move(didStop); }
    const std::function<void(bool)>& didStop() const { return m_didStop; }

    // Whole active time: duration × repeats, doubled when autoreversing.
    double activeDuration() const;
    // Eased progress (0...1) at `elapsed` seconds after the begin time.
    double progressAt(double elapsed) const;

private:
    double m_duration = 0.0;
    double m_beginTime = 0.0;
    double m_repeatCount = 0.0;
    bool m_autoreverses = false;
    bool m_removedOnCompletion = true;
    std::optional<TimingFunction> m_timingFunction;
    std::function<void(bool)> m_didStop;
};

// Animates one layer property (its key path) from one value to another. An unset
// `from` starts at the value shown before it, an unset `to` ends at the model value.
class BasicAnimation : public Animation {
public:
    explicit BasicAnimation(QString keyPath = {}) : m_keyPath(std::move(keyPath)) {}
    static std::shared_ptr<BasicAnimation> make(const QString& keyPath) { return std::make_shared<BasicAnimation>(keyPath); }
    std::shared_ptr<Animation> copy() const override { return std::make_shared<BasicAnimation>(*this); }

    const QString& keyPath() const { return m_keyPath; }
    void setKeyPath(const QString& keyPath) { m_keyPath = keyPath; }
    const AnimationValue& fromValue() const { return m_from; }
    void setFromValue(AnimationValue value) { m_from = std::move(value); }
    const AnimationValue& toValue() const { return m_to; }
    void setToValue(AnimationValue value) { m_to = std::move(value); }

    // The value at `elapsed` seconds; `underlying` is what shows without this animation,
    // `model` the property's model value.
    AnimationValue valueAt(double elapsed, const AnimationValue& underlying, const AnimationValue& model) const;

private:
    QString m_keyPath;
    AnimationValue m_from;
    AnimationValue m_to;
};

// A cross-fade of a layer's contents. Given as the layer's action for the key "contents" (by its
// delegate or its actions table), it runs whenever the contents change, by setContents or by a
// display after setNeedsDisplay: the old contents fade out while the new ones fade in, and the
// renderer (the layer host widget and renderToImage alike) draws the mix. Layers without one
// change their contents at once, as before.
class ContentsFadeTransition : public Animation {
public:
    static std::shared_ptr<ContentsFadeTransition> make(double duration, std::optional<TimingFunction> timing = {})
    {
        auto transition = std::make_shared<ContentsFadeTransition>();
        transition->setDuration(duration);
        transition->setTimingFunction(timing);
        return transition;
    }
    std::shared_ptr<Animation> copy() const override { return std::make_shared<ContentsFadeTransition>(*this); }
};

} // namespace platform
