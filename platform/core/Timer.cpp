#include "platform/core/Timer.h"

#include "platform/core/Scheduler.h"

namespace platform {

Timer::Timer(double interval, bool repeats, Callback callback)
    : m_interval(interval), m_repeats(repeats && interval > 0.0), m_callback(std::move(callback))
{
}

std::unique_ptr<Timer> Timer::scheduled(double interval, bool repeats, Callback callback)
{
    std::unique_ptr<Timer> timer(new Timer(interval, repeats, std::move(callback)));
    Timer* raw = timer.get();
    timer->m_id = Scheduler::shared().schedule(interval, raw->m_repeats ? interval : 0.0, raw, [raw] { raw->fire(); });
    return timer;
}

Timer::~Timer()
{
    invalidate();
}

void Timer::invalidate()
{
    if (m_id)
        Scheduler::shared().cancel(m_id);
    m_id = 0;
}

bool Timer::isValid() const
{
    return m_id != 0 && Scheduler::shared().isScheduled(m_id);
}

void Timer::fire()
{
    // A one-shot timer fired by hand must not fire again when it falls due.
    if (!m_repeats)
        invalidate();
    // The callback may destroy this timer: keep its captures alive while it runs.
    if (const Callback callback = m_callback)
        callback(*this);
}

} // namespace platform
