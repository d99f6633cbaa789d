/*
 * Runs Operation objects on a pool of worker threads that grows on demand up to a concurrency
 * limit. Each Operation guards its executing and finished flags with its own mutex and keeps
 * cancellation in an atomic; run() does the work, then the completion, and only then marks itself
 * finished and wakes waitUntilFinished callers. OperationQueue keeps a deque of waiting
 * operations, a list of running ones and its counters under one mutex. addOperation appends an
 * operation and may spawn a worker; workerLoop takes operations, runs them with the lock released
 * and signals the idle condition when none is running.
 */
#include "platform/core/OperationQueue.h"

#include "platform/core/Log.h"

#include <QThread>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

// ---------------------------------------------------------------------------
// Operation

struct Operation::State {
    Work work;
    std::function<void()> completion;
    // Atomic, so cancel() works from any thread without the mutex; both run() and the work itself
    // read it.
    std::atomic<bool> cancelled{false};
    mutable std::mutex mutex;
    mutable std::condition_variable finishedChanged;
    bool executing = false;
    bool finished = false;
};

Operation::Operation(Work work) : d(std::make_unique<State>())
{
    d->work = std::move(work);
}

Operation::~Operation() = default;

void Operation::cancel()
{
    d->cancelled.store(true);
}

bool Operation::isCancelled() const
{
    return d->cancelled.load();
}

bool Operation::isExecuting() const
{
    std::lock_guard lock(d->mutex);
    return d->executing;
}

bool Operation::isFinished() const
{
    std::lock_guard lock(d->mutex);
    return d->finished;
}

void Operation::waitUntilFinished() const
{
    std::unique_lock lock(d->mutex);
    d->finishedChanged.wait(lock, [this] { return d->finished; });
}

void Operation::setCompletion(std::function<void()> completion)
{
    d->completion = std::move(completion);
}

void Operation::run()
{
    // An operation cancelled before it starts skips its work but still runs its completion and is
    // marked finished, so its waiters wake.
    if (!isCancelled()) {
        {
            std::lock_guard lock(d->mutex);
            d->executing = true;
        }
        // An exception must not escape a worker thread (that ends the process) nor
        // leave the operation unfinished for its waiters.
        try {
            if (d->work)
                d->work(*this);
        } catch (const std::exception& exception) {
            logLine(QStringLiteral("Operation ended by exception: %1").arg(QString::fromUtf8(exception.what())));
        } catch (...) {
            logLine(QStringLiteral("Operation ended by an unknown exception"));
        }
    }
    if (d->completion) {
        try {
            d->completion();
        } catch (...) {
            logLine(QStringLiteral("Operation completion ended by exception"));
        }
    }
    // finished is set only after the completion returns, so waitUntilFinished also waits for the
    // completion.
    std::lock_guard lock(d->mutex);
    d->executing = false;
    d->finished = true;
    d->finishedChanged.notify_all();
}

// ---------------------------------------------------------------------------
// OperationQueue

namespace {
// Set by each worker thread as it starts; it stays null on other threads, which is what
// currentQueue() then returns.
thread_local OperationQueue* t_currentQueue = nullptr;

int resolvedWidth(int count)
{
    // A count of zero or less means the hardware thread count, floored at 1: on a machine
    // reporting 8 threads, 0 gives 8.
    return count > 0 ? count : std::max(1, QThread::idealThreadCount());
}
} // namespace

struct OperationQueue::Impl {
    mutable std::mutex mutex;
    std::condition_variable workAvailable;
    std::condition_variable idle;
    std::deque<OperationRef> queued;
    std::vector<std::thread> workers;
    std::vector<Operation*> active;
    int maxConcurrent = 1;
    int running = 0;
    int idleWorkers = 0;
    bool suspended = false;
    bool stopping = false;

    // Work may start only while something is queued, the queue is not suspended and fewer than
    // maxConcurrent operations are running.
    bool canStart() const { return !queued.empty() && !suspended && running < maxConcurrent; }
};

OperationQueue::OperationQueue(QString name, int maxConcurrentOperationCount)
    : m_name(std::move(name)), d(std::make_unique<Impl>())
{
    d->maxConcurrent = resolvedWidth(maxConcurrentOperationCount);
}

OperationQueue::~OperationQueue()
{
    cancelAllOperations();
    {
        std::lock_guard lock(d->mutex);
        d->stopping = true;
        // Workers return only once nothing more can start, so clearing suspension lets them drain
        // anything queued after the cancel before the joins.
        d->suspended = false;
    }
    d->workAvailable.notify_all();
    for (std::thread& worker : d->workers)
        worker.join();
}

OperationRef OperationQueue::addOperation(OperationRef operation)
{
    {
        std::lock_guard lock(d->mutex);
        d->queued.push_back(operation);
        // Idle workers take queued work; spawn only when the queue outgrows them.
        if (static_cast<int>(d->queued.size()) > d->idleWorkers && static_cast<int>(d->workers.size()) < d->maxConcurrent)
            d->workers.emplace_back([this] { workerLoop(); });
    }
    d->workAvailable.notify_one();
    return operation;
}

OperationRef OperationQueue::addOperationWithBlock(std::function<void()> block)
{
    return addOperation(std::make_shared<Operation>([block = std::move(block)](Operation&) { block(); }));
}

void OperationQueue::workerLoop()
{
    t_currentQueue = this;
    std::unique_lock lock(d->mutex);
    for (;;) {
        ++d->idleWorkers;
        d->workAvailable.wait(lock, [this] { return d->stopping || d->canStart(); });
        --d->idleWorkers;
        // Because work that can start is taken before stopping is checked, a stopping queue still
        // drains what is queued.
        if (!d->canStart()) {
            if (d->stopping)
                return;
            continue;
        }
        OperationRef operation = std::move(d->queued.front());
        d->queued.pop_front();
        ++d->running;
        d->active.push_back(operation.get());
        // The lock is released while the work runs; the active list lets cancelAllOperations reach
        // this operation meanwhile.
        lock.unlock();
        operation->run();
        lock.lock();
        std::erase(d->active, operation.get());
        operation.reset();
        --d->running;
        if (d->running == 0)
            d->idle.notify_all(); // waiters also return when a suspended queue goes idle
        // Passes the wakeup on when more work could start, so one notify_one from addOperation
        // does not strand other queued operations.
        if (d->canStart())
            d->workAvailable.notify_one();
    }
}

void OperationQueue::cancelAllOperations()
{
    std::deque<OperationRef> dropped;
    {
        std::lock_guard lock(d->mutex);
        // Everything queued is taken under the lock, but run outside it, since completions may
        // call back into this queue.
        dropped.swap(d->queued);
        if (d->running == 0)
            d->idle.notify_all();
    }
    // Cancelled operations that never start still finish, so that waiters wake.
    for (const OperationRef& operation : dropped) {
        operation->cancel();
        operation->run();
    }
    // Running work is told too; it stops when it next checks.
    std::lock_guard lock(d->mutex);
    for (Operation* operation : d->active)
        operation->cancel();
}

void OperationQueue::setSuspended(bool suspended)
{
    {
        std::lock_guard lock(d->mutex);
        d->suspended = suspended;
    }
    // Woken on suspension because waitUntilAllOperationsAreFinished counts a suspended queue with
    // nothing running as finished.
    d->idle.notify_all();
    if (!suspended)
        d->workAvailable.notify_all();
}

bool OperationQueue::isSuspended() const
{
    std::lock_guard lock(d->mutex);
    return d->suspended;
}

void OperationQueue::waitUntilAllOperationsAreFinished()
{
    std::unique_lock lock(d->mutex);
    // Example: suspended with 3 queued and 1 running, a waiter returns when that one finishes;
    // unsuspended, it waits until the queue empties too.
    d->idle.wait(lock, [this] { return d->running == 0 && (d->queued.empty() || d->suspended); });
}

int OperationQueue::operationCount() const
{
    std::lock_guard lock(d->mutex);
    return static_cast<int>(d->queued.size()) + d->running;
}

int OperationQueue::maxConcurrentOperationCount() const
{
    std::lock_guard lock(d->mutex);
    return d->maxConcurrent;
}

void OperationQueue::setMaxConcurrentOperationCount(int count)
{
    {
        std::lock_guard lock(d->mutex);
        d->maxConcurrent = resolvedWidth(count);
        // Raising the limit spawns workers while queued work outnumbers idle ones; lowering it
        // spawns none and lets running operations finish, as canStart then holds new starts back.
        while (static_cast<int>(d->workers.size()) < d->maxConcurrent && static_cast<int>(d->queued.size()) > d->idleWorkers)
            d->workers.emplace_back([this] { workerLoop(); });
    }
    d->workAvailable.notify_all();
}

OperationQueue* OperationQueue::currentQueue()
{
    return t_currentQueue;
}

OperationQueue& sharedOperationQueue()
{
    // Function-local statics are initialised once, under the runtime's lock.
    static OperationQueue* queue = new OperationQueue(QStringLiteral("Shared Operation Queue"));
    return *queue;
}

} // namespace platform
