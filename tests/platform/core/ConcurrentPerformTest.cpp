/*
 * Tests concurrentPerform, which spreads indices 0..count-1 over up to a given number of workers.
 * The factory is called at most once per thread, and the body it returns runs only on that thread.
 * Each index is visited exactly once, and the calling thread always takes part. When the shared
 * queue is suspended the caller finishes alone, and a zero count calls nothing. startHelpers is
 * checked to run exactly count closures, all on the shared OperationQueue.
 */
#include "platform/core/ConcurrentPerform.h"
#include "platform/core/OperationQueue.h"

#include <gtest/gtest.h>

#include <QThread>
#include <atomic>
#include <mutex>
#include <set>
#include <vector>

using namespace platform;

TEST(ConcurrentPerformTest, EveryIndexOnceEachThreadWithItsOwnWorker)
{
    constexpr qsizetype count = 2000;
    // One atomic counter per index, so a visit that is doubled or missed ends as a value other
    // than 1.
    std::vector<std::atomic<int>> done(count);
    std::mutex mutex;
    std::set<Qt::HANDLE> threads;
    std::atomic<int> workers = 0;
    concurrentPerform(count, 4, [&]() -> ConcurrentBody {
        ++workers;
        const Qt::HANDLE owner = QThread::currentThreadId();
        {
            std::lock_guard lock(mutex);
            // insert reports false in .second when the thread id is already present, which would
            // mean the factory ran twice on one thread.
            EXPECT_TRUE(threads.insert(owner).second) << "a second worker on one thread";
        }
        // owner is captured by value because the factory's frame is gone when the body runs; each
        // call must still be on that same thread.
        return [&, owner](qsizetype index) {
            EXPECT_EQ(QThread::currentThreadId(), owner);
            ++done[size_t(index)];
        };
    });
    for (const auto& each : done)
        EXPECT_EQ(each.load(), 1);
    EXPECT_GE(workers.load(), 1);
    // 4 is the width passed to concurrentPerform, so no more workers than that may exist.
    EXPECT_LE(workers.load(), 4);
    // The calling thread must have made a worker of its own, not only waited for helpers.
    EXPECT_TRUE(threads.count(QThread::currentThreadId()));
}

TEST(ConcurrentPerformTest, TheCallerFinishesAloneWhenNoHelperCanStart)
{
    // As when every thread of the shared queue is busy (with callers like this one).
    OperationQueue& queue = sharedOperationQueue();
    // With the queue suspended no helper can start, so all 100 indices fall to the caller.
    queue.setSuspended(true);
    std::atomic<int> workers = 0;
    qsizetype sum = 0;
    concurrentPerform(100, 8, [&]() -> ConcurrentBody {
        ++workers;
        // sum is a plain qsizetype, shared only because a single worker is expected to exist here.
        return [&](qsizetype index) { sum += index; };
    });
    // 0 + 1 + ... + 99 = 100 * 99 / 2 = 4950.
    EXPECT_EQ(sum, 4950);
    EXPECT_EQ(workers.load(), 1);
    // The helpers that start late find nothing left and make no worker.
    queue.setSuspended(false);
    // Helpers queued while suspended now run; they must find every index taken and return without
    // calling the factory.
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(workers.load(), 1);
}

TEST(ConcurrentPerformTest, NothingToDoCallsNothing)
{
    bool called = false;
    concurrentPerform(0, 8, [&]() -> ConcurrentBody {
        called = true;
        return [](qsizetype) {};
    });
    EXPECT_FALSE(called);
}

TEST(ConcurrentPerformTest, StartedHelpersRunExactlyTheirCountOnTheQueue)
{
    OperationQueue& queue = sharedOperationQueue();
    for (const int count : {0, 1, 2, 3, 7, 20}) {
        std::atomic<int> runs = 0;
        std::atomic<int> offQueue = 0;
        // Each count, zero included, is run once and checked separately.
        startHelpers(count, [&] {
            if (OperationQueue::currentQueue() != &queue)
                ++offQueue;
            ++runs;
        });
        // Waiting on the queue ensures every queued run has finished before the counters are read.
        queue.waitUntilAllOperationsAreFinished();
        EXPECT_EQ(runs.load(), count) << count;
        EXPECT_EQ(offQueue.load(), 0) << count;
    }
}
