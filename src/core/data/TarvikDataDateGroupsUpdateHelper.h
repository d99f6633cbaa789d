#pragma once

#include "platform/core/Timer.h"

#include <functional>
#include <memory>

// A repeating 60 s timer on the platform clock that lets the document data refresh its
// date groups, whose members change with the calendar. Main thread only.
class TarvikDataDateGroupsUpdateHelper {
public:
    static constexpr double kInterval = 60.0;

    // A firing while the owner's data is held (platform::DataHold) waits for the hold to end.
    explicit TarvikDataDateGroupsUpdateHelper(std::function<void()> fired, const void* dataHoldOwner = nullptr)
        : m_fired(std::move(fired)), m_dataHoldOwner(dataHoldOwner)
    {
    }
    ~TarvikDataDateGroupsUpdateHelper() { stopUpdate(); }

    // A second start keeps the running timer.
    void startUpdate();
    void stopUpdate();
    bool isRunning() const { return m_timer != nullptr; }

private:
    std::function<void()> m_fired;
    const void* m_dataHoldOwner;
    std::unique_ptr<platform::Timer> m_timer;
};
