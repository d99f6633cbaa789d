/*
 * Tests an operation queue that runs a fixed number of operations at once. The tests cover order
 * and one-at-a-time running at width 1, cancellation of queued and running work, the width limit
 * on a wider queue, the shared instance, exceptions thrown by an operation, and waiting on a
 * suspended queue. Each test builds its own queue and adds work with addOperation or
 * addOperationWithBlock. It then blocks in waitUntilAllOperationsAreFinished before checking what
 * the blocks wrote. Flags that cross threads are atomics, and yield loops pass control between the
 * test thread and a running operation.
 */
#include "platform/core/OperationQueue.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace platform;

TEST(OperationQueueTest, SerialQueueRunsInOrderOnOneThreadAtATime)
{
    // Width 1 makes the queue serial, so order can be a plain vector; maxSeen then confirms that
    // no two blocks overlapped.
    OperationQueue queue(QStringLiteral("serial"), 1);
    std::vector<int> order;
    std::atomic<int> concurrent{0}, maxSeen{0};
    for (int i = 0; i < 50; ++i) {
        queue.addOperationWithBlock([&, i] {
            const int now = ++concurrent;
            // A plain load-then-store max is enough because this test expects no overlap; the
            // wide-queue test needs a compare-exchange loop instead.
            maxSeen = std::max(maxSeen.load(), now);
            // Inside a block, currentQueue reports the queue running it; back on the test thread
            // after the wait it must be null.
            EXPECT_EQ(OperationQueue::currentQueue(), &queue);
            order.push_back(i);
            --concurrent;
        });
    }
    queue.waitUntilAllOperationsAreFinished();
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(order[static_cast<size_t>(i)], i);
    EXPECT_EQ(maxSeen.load(), 1);
    EXPECT_EQ(OperationQueue::currentQueue(), nullptr);
}

TEST(OperationQueueTest, CancelledQueuedOperationNeverRunsButFinishes)
{
    OperationQueue queue(QStringLiteral("serial"), 1);
    // Suspending first keeps the operation queued, so the cancel arrives before it can start.
    queue.setSuspended(true);
    bool ran = false, completed = false;
    auto operation = std::make_shared<Operation>([&](Operation&) { ran = true; });
    operation->setCompletion([&] { completed = true; });
    queue.addOperation(operation);
    operation->cancel();
    queue.setSuspended(false);
    // A cancelled operation must still become finished and run its completion, or this wait would
    // never return.
    operation->waitUntilFinished();
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_FALSE(ran);
    EXPECT_TRUE(completed);
    EXPECT_TRUE(operation->isFinished());
}

TEST(OperationQueueTest, CancelAllDropsQueuedWorkAndTellsRunningWork)
{
    OperationQueue queue(QStringLiteral("serial"), 1);
    std::atomic<bool> started{false}, sawCancel{false};
    std::atomic<int> laterRuns{0};
    // The operation polls its own isCancelled, so it ends only when cancelAllOperations reaches it
    // while it is running.
    queue.addOperation(std::make_shared<Operation>([&](Operation& self) {
        started = true;
        while (!self.isCancelled())
            std::this_thread::yield();
        sawCancel = true;
    }));
    for (int i = 0; i < 5; ++i)
        queue.addOperationWithBlock([&] { ++laterRuns; });
    // Waiting for started ensures the first operation is running and the five blocks are still
    // queued behind it when everything is cancelled.
    while (!started)
        std::this_thread::yield();
    queue.cancelAllOperations();
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(sawCancel);
    EXPECT_EQ(laterRuns.load(), 0);
    // Cancelled queued operations leave the queue, so the count drops to zero rather than staying
    // at five.
    EXPECT_EQ(queue.operationCount(), 0);
}

TEST(OperationQueueTest, ConcurrentQueueRespectsItsWidth)
{
    OperationQueue queue(QStringLiteral("wide"), 3);
    std::atomic<int> concurrent{0}, maxSeen{0}, done{0};
    for (int i = 0; i < 30; ++i) {
        queue.addOperationWithBlock([&] {
            const int now = ++concurrent;
            int seen = maxSeen.load();
            // Raises maxSeen to now unless a higher value is already stored; a failed exchange
            // reloads seen and retries.
            while (now > seen && !maxSeen.compare_exchange_weak(seen, now)) {
            }
            // The sleep keeps blocks overlapping long enough for at least two to run together,
            // which the lower bound of 2 requires.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            --concurrent;
            ++done;
        });
    }
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(done.load(), 30);
    EXPECT_LE(maxSeen.load(), 3);
    EXPECT_GE(maxSeen.load(), 2);
}

TEST(OperationQueueTest, SharedQueueIsOneInstance)
{
    OperationQueue* seen[4] = {};
    std::vector<std::thread> threads;
    // Four threads race to fetch the shared queue, and every one must get the same address.
    for (auto& slot : seen)
        threads.emplace_back([&slot] { slot = &sharedOperationQueue(); });
    for (auto& thread : threads)
        thread.join();
    for (auto* queue : seen)
        EXPECT_EQ(queue, &sharedOperationQueue());
}

TEST(OperationQueueTest, ThrowingOperationFinishesAndTheQueueGoesOn)
{
    // Captures log output so the test can check that the thrown message is logged exactly once.
    tarvik::test::LogCapture log;
    OperationQueue queue(QStringLiteral("throwing"), 1);
    bool completed = false;
    auto failing = std::make_shared<Operation>([](Operation&) { throw std::runtime_error("broken input"); });
    failing->setCompletion([&] { completed = true; });
    queue.addOperation(failing);
    std::atomic<bool> later{false};
    // Queued behind the throwing operation at width 1, so it runs only if the queue carries on
    // after the exception.
    queue.addOperationWithBlock([&] { later = true; });
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(failing->isFinished());
    EXPECT_TRUE(completed);
    EXPECT_TRUE(later);
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines.first().contains(QStringLiteral("broken input")));
}

TEST(OperationQueueTest, WaitReturnsWhenSuspendedQueueHasNothingRunning)
{
    OperationQueue queue(QStringLiteral("suspended"), 1);
    std::atomic<bool> started{false}, release{false};
    queue.addOperationWithBlock([&] {
        started = true;
        while (!release)
            std::this_thread::yield();
    });
    while (!started)
        std::this_thread::yield();
    // Suspension here holds back queued work but leaves the block that already started running.
    queue.setSuspended(true);
    std::atomic<bool> ranQueued{false};
    queue.addOperationWithBlock([&] { ranQueued = true; });
    // The release comes from another thread while the test thread waits, so the wait returns when
    // the running block ends, though one operation stays queued.
    std::thread releaser([&] { release = true; });
    queue.waitUntilAllOperationsAreFinished();
    releaser.join();
    EXPECT_FALSE(ranQueued);
    // The held-back block still counts as an operation until it runs.
    EXPECT_EQ(queue.operationCount(), 1);
    queue.setSuspended(false);
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(ranQueued);
}
