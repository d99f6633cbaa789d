/*
 * Shares one atomic index counter between the caller and helpers queued on the shared operation
 * queue, each taking indexes until the counter passes the count. Helpers count themselves busy
 * under the mutex; after its own share the caller waits for busy to reach zero, then marks the
 * loop closed so that late helpers return without calling makeWorker. The Loop is shared-owned so
 * that such late helpers still find it after the caller has returned.
 */
#include "platform/core/ConcurrentPerform.h"

#include "platform/core/OperationQueue.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace platform {
namespace {

struct Loop {
    qsizetype count = 0;
    std::atomic<qsizetype> next = 0;
    std::mutex mutex;
    std::condition_variable idle;
    int busy = 0;
    // Set once the caller stops waiting; `makeWorker` lives on its stack until then.
    bool closed = false;
    const std::function<ConcurrentBody()>* makeWorker = nullptr;

    void work(const ConcurrentBody& body)
    {
        // next++ hands out each index once; a thread that draws one at or past count simply stops.
        for (qsizetype index = next++; index < count; index = next++)
            body(index);
    }

    // A helper that starts late finds nothing left and touches nothing of the caller's.
    void help()
    {
        ConcurrentBody body;
        {
            std::lock_guard lock(mutex);
            if (closed || next.load() >= count)
                return;
            ++busy;
            body = (*makeWorker)();
        }
        work(body);
        std::lock_guard lock(mutex);
        if (--busy == 0)
            idle.notify_all();
    }
};

void startHelperTree(int count, const std::shared_ptr<const std::function<void()>>& work)
{
    if (count <= 0)
        return;
    sharedOperationQueue().addOperationWithBlock([count, work] {
        const int rest = count - 1;
        // Splits what remains: count 6 runs this operation and queues trees of 3 and 2, so each
        // operation adds at most two more.
        startHelperTree(rest - rest / 2, work);
        startHelperTree(rest / 2, work);
        (*work)();
    });
}

} // namespace

void startHelpers(int count, std::function<void()> work)
{
    startHelperTree(count, std::make_shared<const std::function<void()>>(std::move(work)));
}

void concurrentPerform(qsizetype count, int width, const std::function<ConcurrentBody()>& makeWorker)
{
    if (count <= 0)
        return;
    auto loop = std::make_shared<Loop>();
    loop->count = count;
    loop->makeWorker = &makeWorker;
    // At most width threads and never more than indexes: width 4 and count 2 give one helper, and
    // width 0 counts as 1.
    const qsizetype helpers = std::min<qsizetype>(std::max(width, 1), count) - 1;
    startHelpers(int(helpers), [loop] { loop->help(); });
    ConcurrentBody body;
    {
        std::lock_guard lock(loop->mutex);
        body = makeWorker();
    }
    loop->work(body);
    std::unique_lock lock(loop->mutex);
    loop->idle.wait(lock, [&] { return loop->busy == 0; });
    loop->closed = true;
}

} // namespace platform
