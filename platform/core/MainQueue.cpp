/*
 * Hands work to the thread of the QCoreApplication. async uses queued posts and sync uses blocking
 * queued calls. Delayed and cancellable calls go through the shared Scheduler, whose ids
 * DelayedCall keeps for cancelling and checking.
 */
#include "platform/core/MainQueue.h"

#include "platform/core/Scheduler.h"

#include <QCoreApplication>
#include <QThread>

#include <exception>

namespace platform {

void DelayedCall::cancel()
{
    // An id of 0 means the call was never scheduled, so there is nothing to cancel.
    if (m_id)
        Scheduler::shared().cancel(m_id);
}

bool DelayedCall::isPending() const
{
    return m_id && Scheduler::shared().isScheduled(m_id);
}

namespace MainQueue {

bool isMainThread()
{
    auto* app = QCoreApplication::instance();
    // Without an application object, no thread counts as the main thread.
    return app && QThread::currentThread() == app->thread();
}

void async(std::function<void()> work)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

void sync(const std::function<void()>& work)
{
    // Running the work inline avoids a blocking queued call from the main thread to itself, which
    // would deadlock.
    if (isMainThread()) {
        work();
        return;
    }
    // An exception must not unwind through the main event loop: it goes back to the waiting caller.
    std::exception_ptr failure;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&work, &failure] {
            try {
                work();
            } catch (...) {
                failure = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (failure)
        std::rethrow_exception(failure);
}

DelayedCall after(double seconds, std::function<void()> work, const void* target)
{
    return DelayedCall(Scheduler::shared().schedule(seconds, 0.0, target, std::move(work)));
}

void cancelAll(const void* target)
{
    Scheduler::shared().cancelTarget(target);
}

void drain()
{
    // Posted events are delivered first and then any other pending events, so work queued by async
    // has run before drain returns.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace MainQueue
} // namespace platform
