#pragma once

#include "platform/core/MainQueue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>

namespace tarvik::test {

// Runs the event loop and the main queue until `done` holds: sockets and handshakes move in
// real time even under a manual clock. False after `milliseconds`.
inline bool waitForEvents(const std::function<bool()>& done, int milliseconds = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        platform::MainQueue::drain();
    }
    return true;
}

// Lets whatever is under way run for a while (to show that something does not happen).
inline void runEventsFor(int milliseconds)
{
    waitForEvents([] { return false; }, milliseconds);
}

} // namespace tarvik::test
