/*
 * Keeps, under one mutex, a table from owner to hold depth and a queue of waiting work. begin and
 * end raise and lower the depth; when it reaches zero, end drains the queue on the main thread,
 * directly or through the main queue. perform runs work at once unless the owner is held or still
 * has work queued, and async, sync, after and scheduledTimer all go through perform once they
 * reach the main thread.
 */
#include "platform/core/DataHold.h"

#include "platform/core/Timer.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSemaphore>
#include <deque>
#include <exception>

namespace platform::DataHold {

namespace {

struct Held {
    int depth = 0;
    std::deque<std::function<void()>> waiting;
};

QMutex& holdMutex()
{
    static QMutex mutex;
    return mutex;
}

QHash<const void*, Held>& holds()
{
    static QHash<const void*, Held> table;
    return table;
}

// Runs the owner's waiting work one item at a time: an item may begin a new hold, which
// keeps the rest waiting behind it.
void runWaiting(const void* owner)
{
    for (;;) {
        std::function<void()> next;
        {
            QMutexLocker locker(&holdMutex());
            auto it = holds().find(owner);
            if (it == holds().end())
                return;
            // An item just run may have begun a new hold; the rest stays queued until that hold's
            // end drains again.
            if (it->depth > 0)
                return;
            if (it->waiting.empty()) {
                // Dropped once drained, so the table keeps only owners with a depth or a queue.
                holds().erase(it);
                return;
            }
            next = std::move(it->waiting.front());
            it->waiting.pop_front();
        }
        // Runs outside the lock, so the work may call begin, perform or end for the same owner
        // without blocking on the mutex.
        next();
    }
}

} // namespace

void begin(const void* owner)
{
    QMutexLocker locker(&holdMutex());
    ++holds()[owner].depth;
}

void end(const void* owner)
{
    {
        QMutexLocker locker(&holdMutex());
        auto it = holds().find(owner);
        // An end without a matching begin is ignored, so the depth never goes below zero.
        if (it == holds().end() || it->depth == 0)
            return;
        --it->depth;
        if (it->depth > 0)
            return;
    }
    if (MainQueue::isMainThread())
        runWaiting(owner);
    else
        MainQueue::async([owner] { runWaiting(owner); });
}

bool isHeld(const void* owner)
{
    QMutexLocker locker(&holdMutex());
    auto it = holds().constFind(owner);
    return it != holds().constEnd() && it->depth > 0;
}

void perform(const void* owner, std::function<void()> work)
{
    {
        QMutexLocker locker(&holdMutex());
        auto it = holds().find(owner);
        // Work that came earlier and still waits runs first, even once the hold has ended.
        if (it != holds().end() && (it->depth > 0 || !it->waiting.empty())) {
            it->waiting.push_back(std::move(work));
            return;
        }
    }
    work();
}

void async(const void* owner, std::function<void()> work)
{
    MainQueue::async([owner, work = std::move(work)]() mutable { perform(owner, std::move(work)); });
}

void sync(const void* owner, const std::function<void()>& work)
{
    if (MainQueue::isMainThread()) {
        perform(owner, work);
        return;
    }
    // Shared pointers keep the semaphore and the exception slot alive for the posted work while
    // the caller blocks on acquire.
    auto done = std::make_shared<QSemaphore>(0);
    auto failure = std::make_shared<std::exception_ptr>();
    async(owner, [work, done, failure] {
        try {
            work();
        } catch (...) {
            *failure = std::current_exception();
        }
        done->release();
    });
    done->acquire();
    if (*failure)
        std::rethrow_exception(*failure);
}

DelayedCall after(double seconds, const void* owner, std::function<void()> work)
{
    return MainQueue::after(seconds, [owner, work = std::move(work)]() mutable { perform(owner, std::move(work)); });
}

std::unique_ptr<Timer> scheduledTimer(double interval, bool repeats, const void* owner, std::function<void(Timer&)> callback)
{
    // The token lives as long as the timer's callback, that is as long as the timer.
    auto token = std::make_shared<char>(0);
    return Timer::scheduled(interval, repeats, [owner, token, callback = std::move(callback)](Timer& timer) {
        // The token is owned through this callback, so the weak pointer tells a firing that waited
        // for the hold whether the timer is gone by the time it runs.
        std::weak_ptr<char> alive = token;
        Timer* firing = &timer;
        perform(owner, [alive, firing, callback] {
            if (alive.lock())
                callback(*firing);
        });
    });
}

} // namespace platform::DataHold
