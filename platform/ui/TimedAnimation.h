#pragma once

#include "platform/graphics/TimingFunction.h"
#include "platform/ui/Weak.h"

#include <memory>

namespace platform {

class TimedAnimation;

// Pacing curves, numbered as the platform numbers them.
enum class AnimationCurve { EaseInOut = 0, EaseIn = 1, EaseOut = 2, Linear = 3 };

// Told when a timed animation finishes; the defaults do nothing.
class AnimationDelegate {
public:
    virtual ~AnimationDelegate() = default;
    // After the last frame (progress 1) of an animation that ran to its end.
    virtual void animationDidEnd(TimedAnimation& animation);
    // When stopAnimation ended it early.
    virtual void animationDidStop(TimedAnimation& animation);
};

// An animation driven frame by frame: while it runs, 60 frames a second from the platform
// clock call setCurrentProgress with the linear progress (0 at the start, exactly 1 at the
// last frame); subclasses apply their values there. Starting it never blocks. A running
// animation is kept alive by the frame driver, so its creator may let go of it; make it with
// std::make_shared (or make()). The platform's layer animations are a different thing
// (platform::Animation); this is the timed animation of views and controls.
class TimedAnimation : public std::enable_shared_from_this<TimedAnimation>, public Weakable {
public:
    explicit TimedAnimation(double duration = 0.25, AnimationCurve curve = AnimationCurve::EaseInOut);
    static std::shared_ptr<TimedAnimation> make(double duration, AnimationCurve curve = AnimationCurve::EaseInOut)
    {
        return std::make_shared<TimedAnimation>(duration, curve);
    }
    ~TimedAnimation() override;

    double duration() const { return m_duration; }
    void setDuration(double seconds) { m_duration = seconds; }
    AnimationCurve animationCurve() const { return m_curve; }
    void setAnimationCurve(AnimationCurve curve);
    // Replaces the curve's pacing, for custom control points.
    const TimingFunction& timingFunction() const { return m_timing; }
    void setTimingFunction(const TimingFunction& timing) { m_timing = timing; }
    // Not owned.
    AnimationDelegate* delegate() const { return m_delegate; }
    void setDelegate(AnimationDelegate* delegate) { m_delegate = delegate; }

    // Starts from the beginning, or from where a stop left it.
    void startAnimation();
    // Ends it before its end: no more frames, animationDidStop instead of animationDidEnd.
    void stopAnimation();
    bool isAnimating() const { return m_running; }

    // Linear progress at the last frame, 0…1.
    double currentProgress() const { return m_progress; }
    // Called at every frame; the base stores the progress.
    virtual void setCurrentProgress(double progress);
    // The progress paced by the curve.
    double currentValue() const { return m_timing.valueAt(m_progress); }

    // Runs a frame of every running animation at the clock's time now. The frame timer calls
    // it; a test that moved a manual clock between frames may call it to look at that moment.
    static void runFrame();
    // Whether any animation runs (and so the frame timer).
    static bool anyRunning();

protected:
    // Called once when the animation ended at progress 1, before the delegate hears of it.
    virtual void didEnd() {}
    virtual void didStop() {}

private:
    friend class AnimationRunner;
    // One frame at `now`; answers whether the animation goes on.
    bool frame(double now);
    double m_duration;
    AnimationCurve m_curve;
    TimingFunction m_timing;
    AnimationDelegate* m_delegate = nullptr;
    bool m_running = false;
    double m_progress = 0.0;
    double m_start = 0.0;
};

} // namespace platform
