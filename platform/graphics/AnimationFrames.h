#pragma once

#include <memory>
#include <unordered_set>
#include <vector>

namespace platform {

class Layer;
class Timer;

// The animation clock: while any layer animates, a 60-per-second timer on
// Clock::current() advances every animating layer; with nothing animating it stops.
class AnimationFrames {
public:
    static constexpr double kFrameInterval = 1.0 / 60.0;
    static AnimationFrames& shared();

    void add(Layer* layer);
    void remove(Layer* layer);
    bool isRunning() const;
    // Advances every animating layer to the clock's time.
    void tick();

private:
    AnimationFrames();
    ~AnimationFrames();
    std::vector<Layer*> m_order;
    std::unordered_set<Layer*> m_members;
    std::unique_ptr<Timer> m_timer;
    double m_nextFrame = 0.0;
};

} // namespace platform
