#pragma once

#include "platform/core/Date.h"

namespace platform {

// The time source of every delay, timer and animation. The system clock is the
// default; tests install a ManualClock and move time themselves.
class Clock {
public:
    virtual ~Clock() = default;
    virtual Date now() const = 0;
    // True when time moves only by advance(): scheduled work then waits for the test.
    virtual bool isManual() const { return false; }

    static Clock& current();
    // Installs a clock for the whole process; nullptr restores the system clock.
    static void install(Clock* clock);
};

// A clock that stands still until advanced. Advancing runs, in due order and on the
// calling (main) thread, every delayed perform and timer that falls due on the way.
class ManualClock : public Clock {
public:
    explicit ManualClock(Date start = Date(0.0)) : m_now(start) {}
    Date now() const override { return m_now; }
    bool isManual() const override { return true; }

    void advance(double seconds);

private:
    friend class Scheduler;
    Date m_now;
};

// Installs a manual clock for the lifetime of a test.
class ScopedManualClock : public ManualClock {
public:
    explicit ScopedManualClock(Date start = Date(0.0));
    ~ScopedManualClock() override;
    ScopedManualClock(const ScopedManualClock&) = delete;
    ScopedManualClock& operator=(const ScopedManualClock&) = delete;
};

} // namespace platform
