#pragma once

#include "platform/core/Date.h"

#include <QtGlobal>
#include <functional>
#include <memory>

namespace platform {

class ManualClock;

// The main thread's list of delayed work, timed by Clock::current(). With the system
// clock a Qt timer wakes it; with a manual clock the test's advance() runs what is due.
// Used by MainQueue::after and Timer; other code calls those.
class Scheduler {
public:
    using Id = quint64;

    static Scheduler& shared();

    // Runs `work` on the main thread after `delay` seconds, then every `repeatInterval`
    // seconds when that is positive. `target` groups entries for cancelTarget().
    Id schedule(double delay, double repeatInterval, const void* target, std::function<void()> work);
    void cancel(Id id);
    void cancelTarget(const void* target);
    bool isScheduled(Id id) const;

    void clockChanged();
    void advanceManualClock(ManualClock& clock, Date until);

    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

private:
    Scheduler();
    ~Scheduler();
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace platform
