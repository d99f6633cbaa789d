#pragma once

#include "platform/core/Timer.h"

#include <functional>
#include <memory>

// A repeating 60 s timer on the platform clock that lets the document data refresh its
// date groups, whose members change with the calendar. Main thread only.
class TarvikDataDateGroupsUpdateHelper {
public:
    static constexpr double kInterval = 60.0;

    explicit TarvikDataDateGroupsUpdateHelper(std::function<void()> fired) : m_fired(std::move(fired)) {}
    ~TarvikDataDateGroupsUpdateHelper() { stopUpdate(); }

    // A second start keeps the running timer.
    void startUpdate();
    void stopUpdate();
    bool isRunning() const { return m_timer != nullptr; }

private:
    std::function<void()> m_fired;
    std::unique_ptr<platform::Timer> m_timer;
};
