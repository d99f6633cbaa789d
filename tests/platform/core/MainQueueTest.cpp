#include "platform/core/Clock.h"
#include "platform/core/MainQueue.h"

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

using namespace platform;

namespace {

// Runs the main event loop until `done` or a generous bound of turns.
void pumpUntil(const std::atomic<bool>& done)
{
    for (int turn = 0; turn < 100000 && !done; ++turn) {
        MainQueue::drain();
        std::this_thread::yield();
    }
}

} // namespace

TEST(MainQueueTest, BackgroundWorkHopsToTheMainThread)
{
    std::atomic<bool> done{false};
    bool asyncOnMain = false, syncOnMain = false, syncFinishedBeforeReturn = false;
    std::string failure;
    std::thread worker([&] {
        MainQueue::async([&] { asyncOnMain = MainQueue::isMainThread(); });
        bool ran = false;
        MainQueue::sync([&] {
            syncOnMain = MainQueue::isMainThread();
            ran = true;
        });
        syncFinishedBeforeReturn = ran;
        try {
            MainQueue::sync([] { throw std::runtime_error("refused"); });
        } catch (const std::runtime_error& error) {
            failure = error.what(); // reaches the waiting caller, not the event loop
        }
        done = true;
    });
    pumpUntil(done);
    worker.join();
    EXPECT_TRUE(asyncOnMain);
    EXPECT_TRUE(syncOnMain);
    EXPECT_TRUE(syncFinishedBeforeReturn);
    EXPECT_EQ(failure, "refused");
}

TEST(MainQueueTest, DelayedPerformScheduledFromAnotherThreadRunsOnMainByTheClock)
{
    ScopedManualClock clock;
    std::atomic<bool> ranOnMain{false};
    DelayedCall call;
    std::thread worker([&] { call = MainQueue::after(0.25, [&] { ranOnMain = MainQueue::isMainThread(); }); });
    worker.join();
    EXPECT_TRUE(call.isPending());
    clock.advance(0.25);
    EXPECT_TRUE(ranOnMain);
}

TEST(MainQueueTest, DelayedCallsRunDuringANestedEventLoopOfAnother)
{
    // A delayed call that opens a modal loop (an alert, a sheet) must not stall the others.
    std::atomic<bool> outerDone{false};
    bool innerRanInsideLoop = false;
    QEventLoop loop;
    MainQueue::after(0.05, [&] {
        innerRanInsideLoop = loop.isRunning();
        loop.quit();
    });
    MainQueue::after(0.0, [&] {
        QTimer::singleShot(3000, &loop, &QEventLoop::quit); // bound for the failing case
        loop.exec();
        outerDone = true;
    });
    pumpUntil(outerDone);
    EXPECT_TRUE(innerRanInsideLoop);
}
