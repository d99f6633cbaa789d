/*
 * Counts every beep atomically and runs the installed handler, if there is one. The handler is
 * copied under the mutex and called after the mutex is released, so a handler may replace itself.
 */
#include "platform/core/Beep.h"

#include <QMutex>
#include <atomic>

namespace platform {

namespace {
QMutex handlerLock;
BeepHandler& handler()
{
    static BeepHandler instance;
    return instance;
}
std::atomic<int> beeps{0};
} // namespace

void beep()
{
    ++beeps;
    BeepHandler current;
    {
        QMutexLocker locker(&handlerLock);
        current = handler();
    }
    if (current)
        current();
}

void setBeepHandler(BeepHandler newHandler)
{
    QMutexLocker locker(&handlerLock);
    handler() = std::move(newHandler);
}

int beepCount()
{
    return beeps.load();
}

} // namespace platform
