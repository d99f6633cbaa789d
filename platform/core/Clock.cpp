/*
 * Picks the process-wide time source: an atomically installed clock when one is set, otherwise one
 * system clock reading Qt's current time. Installing a clock and advancing a manual one both go
 * through the shared scheduler, so pending timers and delayed work follow the new time.
 */
#include "platform/core/Clock.h"

#include "platform/core/Scheduler.h"

#include <QDateTime>
#include <atomic>

namespace platform {
namespace {

class SystemClock final : public Clock {
public:
    Date now() const override
    {
        return Date::fromUnixTime(static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0);
    }
};

SystemClock& systemClock()
{
    static SystemClock clock;
    return clock;
}

std::atomic<Clock*>& installedClock()
{
    static std::atomic<Clock*> clock{nullptr};
    return clock;
}

} // namespace

Clock& Clock::current()
{
    // Acquire pairs with the release in install, so a thread that sees the pointer also sees the
    // clock it points to fully built.
    Clock* clock = installedClock().load(std::memory_order_acquire);
    return clock ? *clock : systemClock();
}

void Clock::install(Clock* clock)
{
    installedClock().store(clock, std::memory_order_release);
    Scheduler::shared().clockChanged();
}

void ManualClock::advance(double seconds)
{
    Scheduler::shared().advanceManualClock(*this, m_now.addingTimeInterval(seconds));
}

ScopedManualClock::ScopedManualClock(Date start) : ManualClock(start)
{
    Clock::install(this);
}

ScopedManualClock::~ScopedManualClock()
{
    Clock::install(nullptr);
}

} // namespace platform
