#pragma once

#include <QtGlobal>
#include <functional>
#include <memory>

namespace platform {

// A main-thread timer, one-shot or repeating, timed by Clock::current().
// It stops when invalidated or destroyed.
class Timer {
public:
    using Callback = std::function<void(Timer&)>;

    static std::unique_ptr<Timer> scheduled(double interval, bool repeats, Callback callback);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    void invalidate();
    bool isValid() const;
    double timeInterval() const { return m_interval; }
    // Runs the callback now; a one-shot timer is then invalid.
    void fire();

private:
    Timer(double interval, bool repeats, Callback callback);
    double m_interval;
    bool m_repeats;
    Callback m_callback;
    quint64 m_id = 0;
};

} // namespace platform
