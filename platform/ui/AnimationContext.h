#pragma once

#include "platform/graphics/TimingFunction.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>

class QObject;

namespace platform {

class View;
class Window;

// Animates one property of `owner` in the current context: `apply` gets the eased progress
// (exactly 1 at the end) while the owner lives; a newer animation of the same owner and key
// replaces a running one.
void animateProperty(QObject& owner, const QString& key, const std::function<void(double t)>& apply);

// Groups animated view changes: the animator proxies below animate with the innermost
// group's duration and timing function, and the group's completion runs once every
// animation it started has ended (or been replaced by a newer one of the same property).
// Outside any group changes animate with 0.25 s; a duration of 0 applies them at once.
class AnimationContext {
public:
    static constexpr double kDefaultDuration = 0.25;

    // Runs `changes` in a new group.
    static void runAnimationGroup(const std::function<void(AnimationContext&)>& changes, std::function<void()> completion = {});
    static void beginGrouping();
    static void endGrouping();
    // The innermost group (a default one outside any group).
    static AnimationContext& current();

    double duration() const { return m_duration; }
    void setDuration(double seconds) { m_duration = seconds; }
    const TimingFunction& timingFunction() const { return m_timing; }
    void setTimingFunction(const TimingFunction& timing) { m_timing = timing; }
    void setCompletionHandler(std::function<void()> completion);

    struct Group;
    std::shared_ptr<Group> group() const { return m_group; }

private:
    double m_duration = kDefaultDuration;
    TimingFunction m_timing = TimingFunction::easeInEaseOut();
    std::shared_ptr<Group> m_group;
};

// Animates a view's geometry, alpha and registered numeric properties in the current
// animation context: animator(view).setFrame(rect).
class Animator {
public:
    explicit Animator(View& view) : m_view(view) {}
    void setFrame(const QRectF& frame);
    void setFrameOrigin(QPointF origin);
    void setFrameSize(QSizeF size);
    void setAlphaValue(double alpha);
    // A property the view registered with registerAnimatableProperty.
    void setValue(const QString& property, double value);

private:
    View& m_view;
};

// Animates a window's frame (with display) and alpha value in the current animation context.
class WindowAnimator {
public:
    explicit WindowAnimator(Window& window) : m_window(window) {}
    void setFrame(const QRectF& frame);
    void setAlphaValue(double alpha);

private:
    Window& m_window;
};

inline Animator animator(View& view)
{
    return Animator(view);
}

} // namespace platform
