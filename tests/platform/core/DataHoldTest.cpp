/*
 * Tests DataHold, which defers work tied to an owner pointer while a hold on that owner is open.
 * perform and async wait until the outermost end, then run in call order, while the main queue
 * keeps running. A sync from another thread blocks until the hold ends. Firings of a held timer
 * wait too, and are dropped when the timer is destroyed.
 */
#include "platform/core/Clock.h"
#include "platform/core/DataHold.h"
#include "platform/core/MainQueue.h"
#include "platform/core/Timer.h"

#include <QStringList>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

using namespace platform;

namespace {

// Only its address matters: it is the owner key shared by all three tests.
int g_owner = 0;

TEST(DataHold, HeldWorkWaitsAndRunsInOrder)
{
    QStringList ran;
    DataHold::begin(&g_owner);
    DataHold::perform(&g_owner, [&] { ran << "first"; });
    DataHold::async(&g_owner, [&] { ran << "second"; });
    MainQueue::async([&] { ran << "interface"; });
    // Only the main-queue block runs; the two held blocks stay queued.
    MainQueue::drain();
    EXPECT_EQ(ran, QStringList{"interface"});
    // A nested begin/end pair must not release work while the outer hold is still open.
    DataHold::begin(&g_owner); // holds nest
    DataHold::end(&g_owner);
    EXPECT_EQ(ran, QStringList{"interface"});
    DataHold::end(&g_owner);
    EXPECT_EQ(ran, (QStringList{"interface", "first", "second"}));
    DataHold::perform(&g_owner, [&] { ran << "free"; });
    // With no hold open, perform runs at once.
    EXPECT_EQ(ran.last(), QStringLiteral("free"));
    EXPECT_FALSE(DataHold::isHeld(&g_owner));
}

TEST(DataHold, AWorkersHandOverWaitsForTheHold)
{
    bool applied = false;
    bool returned = false;
    DataHold::begin(&g_owner);
    std::thread worker([&] {
        DataHold::sync(&g_owner, [&] { applied = true; });
        returned = true;
    });
    // Pumps the main queue for about 50 ms, so a sync that ignored the hold would have had time to
    // run.
    for (int i = 0; i < 50; ++i) {
        MainQueue::drain();
        QThread::msleep(1);
    }
    EXPECT_FALSE(applied);
    DataHold::end(&g_owner);
    // Keeps the main queue drained until the worker's sync has returned; only then is the thread
    // joined.
    while (!returned)
        MainQueue::drain();
    worker.join();
    EXPECT_TRUE(applied);
}

TEST(DataHold, TimerFiringsWaitAndDropWithTheirTimer)
{
    ScopedManualClock clock;
    int fired = 0;
    auto timer = DataHold::scheduledTimer(1.0, true, &g_owner, [&](Timer&) { ++fired; });
    DataHold::begin(&g_owner);
    // 2.5 s on a 1 s repeating timer makes two firings due, at 1 s and 2 s; both wait for the
    // hold.
    clock.advance(2.5);
    EXPECT_EQ(fired, 0);
    DataHold::end(&g_owner);
    // Both deferred firings run when the hold ends.
    EXPECT_EQ(fired, 2);

    DataHold::begin(&g_owner);
    clock.advance(1.0);
    // The firing due at 3 s was deferred under the hold; destroying the timer drops it, so the
    // count stays 2.
    timer.reset();
    DataHold::end(&g_owner);
    EXPECT_EQ(fired, 2);
}

} // namespace
