#include "platform/ui/TimedAnimation.h"

#include "platform/core/Clock.h"
#include "platform/core/Timer.h"
#include "platform/ui/ReportException.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform {
namespace {

constexpr double kFrameInterval = 1.0 / 60.0;

double animationClockNow()
{
    return Clock::current().now().timeIntervalSinceReferenceDate();
}

TimingFunction pacing(AnimationCurve curve)
{
    switch (curve) {
    case AnimationCurve::EaseInOut: return TimingFunction::easeInEaseOut();
    case AnimationCurve::EaseIn: return TimingFunction::easeIn();
    case AnimationCurve::EaseOut: return TimingFunction::easeOut();
    case AnimationCurve::Linear: break;
    }
    return TimingFunction::linear();
}

} // namespace

// Holds the running animations and ticks them at 60 frames a second while there are any.
class AnimationRunner {
public:
    static AnimationRunner& shared()
    {
        static AnimationRunner* runner = new AnimationRunner; // animations may outlive static destruction
        return *runner;
    }

    void add(std::shared_ptr<TimedAnimation> animation)
    {
        m_running.push_back(std::move(animation));
        // Restart when stopped, or when the clock was replaced and the next frame is not due soon.
        const double time = animationClockNow();
        if (!m_timer || !m_timer->isValid() || std::abs(m_nextFrame - time) > 2 * kFrameInterval) {
            if (m_timer)
                m_timer->invalidate();
            m_nextFrame = time + kFrameInterval;
            m_timer = Timer::scheduled(kFrameInterval, true, [this](Timer&) { tick(); });
        }
    }

    void remove(const TimedAnimation* animation)
    {
        std::erase_if(m_running, [&](const std::shared_ptr<TimedAnimation>& a) { return a.get() == animation; });
        stopWhenIdle();
    }

    void tick()
    {
        const double time = animationClockNow();
        m_nextFrame = time + kFrameInterval;
        // Frames may start, stop or drop animations: work on a snapshot that keeps them alive.
        const std::vector<std::shared_ptr<TimedAnimation>> snapshot = m_running;
        for (const auto& animation : snapshot) {
            if (!animation->isAnimating())
                continue;
            bool goesOn = false, failed = true;
            runReportingException("running an animation frame", [&] {
                goesOn = animation->frame(time);
                failed = false;
            });
            if (failed && animation->isAnimating()) {
                // A frame that throws ends its animation.
                runReportingException("stopping an animation", [&] { animation->stopAnimation(); });
                continue;
            }
            if (goesOn)
                continue;
            // Only this entry: an end handler may have started the animation again.
            if (auto it = std::find(m_running.begin(), m_running.end(), animation); it != m_running.end())
                m_running.erase(it);
        }
        stopWhenIdle();
    }

    bool empty() const { return m_running.empty(); }

private:
    void stopWhenIdle()
    {
        if (m_running.empty() && m_timer)
            m_timer->invalidate(); // kept: this may run inside the timer's own callback
    }
    std::vector<std::shared_ptr<TimedAnimation>> m_running;
    std::unique_ptr<Timer> m_timer;
    double m_nextFrame = 0.0;
};

void AnimationDelegate::animationDidEnd(TimedAnimation&) {}
void AnimationDelegate::animationDidStop(TimedAnimation&) {}

TimedAnimation::TimedAnimation(double duration, AnimationCurve curve) : m_duration(duration), m_curve(curve), m_timing(pacing(curve)) {}

TimedAnimation::~TimedAnimation()
{
    if (m_running)
        AnimationRunner::shared().remove(this); // one its creator held and dropped while running
}

void TimedAnimation::setAnimationCurve(AnimationCurve curve)
{
    m_curve = curve;
    m_timing = pacing(curve);
}

void TimedAnimation::startAnimation()
{
    if (m_running)
        return;
    if (m_progress >= 1.0)
        m_progress = 0.0;
    m_start = animationClockNow() - m_progress * std::max(m_duration, 0.0);
    m_running = true;
    setCurrentProgress(m_progress);
    // Kept alive by the runner when shared; otherwise its creator keeps it (and the
    // destructor takes it out of the runner).
    std::shared_ptr<TimedAnimation> held = weak_from_this().lock();
    if (!held)
        held = std::shared_ptr<TimedAnimation>(std::shared_ptr<void>(), this);
    AnimationRunner::shared().add(std::move(held));
}

void TimedAnimation::stopAnimation()
{
    if (!m_running)
        return;
    const std::shared_ptr<TimedAnimation> keep = weak_from_this().lock();
    m_running = false;
    AnimationRunner::shared().remove(this);
    didStop();
    if (m_delegate)
        m_delegate->animationDidStop(*this);
}

void TimedAnimation::setCurrentProgress(double progress)
{
    m_progress = std::clamp(progress, 0.0, 1.0);
}

bool TimedAnimation::frame(double time)
{
    const double progress = m_duration > 0.0 ? std::clamp((time - m_start) / m_duration, 0.0, 1.0) : 1.0;
    setCurrentProgress(progress);
    if (!m_running)
        return false; // stopped by its own frame
    if (progress < 1.0)
        return true;
    m_running = false;
    didEnd();
    if (m_delegate)
        m_delegate->animationDidEnd(*this);
    return false;
}

void TimedAnimation::runFrame()
{
    AnimationRunner::shared().tick();
}

bool TimedAnimation::anyRunning()
{
    return !AnimationRunner::shared().empty();
}

} // namespace platform
