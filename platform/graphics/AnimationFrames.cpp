#include "platform/graphics/AnimationFrames.h"

#include "platform/core/Clock.h"
#include "platform/graphics/Layer.h"
#include "platform/core/Timer.h"

#include <algorithm>
#include <cmath>

namespace platform {

AnimationFrames::AnimationFrames() = default;
AnimationFrames::~AnimationFrames() = default;

AnimationFrames& AnimationFrames::shared()
{
    static AnimationFrames* frames = new AnimationFrames; // layers may outlive static destruction
    return *frames;
}

void AnimationFrames::add(Layer* layer)
{
    if (m_members.insert(layer).second)
        m_order.push_back(layer);
    // Restart when stopped, or when the clock was replaced and the next frame is not due soon.
    const double now = Clock::current().now().timeIntervalSinceReferenceDate();
    if (!isRunning() || std::abs(m_nextFrame - now) > 2 * kFrameInterval) {
        if (m_timer)
            m_timer->invalidate();
        m_nextFrame = now + kFrameInterval;
        m_timer = Timer::scheduled(kFrameInterval, true, [this](Timer&) { tick(); });
    }
}

void AnimationFrames::remove(Layer* layer)
{
    m_members.erase(layer); // m_order is compacted at the next tick
}

bool AnimationFrames::isRunning() const
{
    return m_timer && m_timer->isValid();
}

void AnimationFrames::tick()
{
    const double now = Clock::current().now().timeIntervalSinceReferenceDate();
    m_nextFrame = now + kFrameInterval;
    const std::vector<Layer*> snapshot = m_order;
    for (Layer* layer : snapshot)
        if (m_members.contains(layer)) // still animating and alive
            layer->advanceAnimations(now);
    std::erase_if(m_order, [this](Layer* layer) { return !m_members.contains(layer); });
    if (m_members.empty() && m_timer)
        m_timer->invalidate(); // kept: this may be running inside the timer's own callback
}

} // namespace platform
