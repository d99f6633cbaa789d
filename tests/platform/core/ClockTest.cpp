/*
 * Tests delayed calls and timers against a manual clock that moves only when it is advanced, and
 * once against the system clock. ScopedManualClock sets the time for its scope, and advance moves
 * that time forward, running the MainQueue calls and Timer firings that fall due, in due order. A
 * call may carry an owner pointer, which MainQueue::cancelAll uses to drop only that owner's
 * calls.
 */
#include "platform/core/Clock.h"
#include "platform/core/MainQueue.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Timer.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(ClockTest, DelayedPerformFiresOnTestClockWithoutWaitingAndNotAfterCancel)
{
    // Manual time starts 1000 seconds after the reference date.
    ScopedManualClock clock(Date(1000.0));
    int fired = 0, cancelledFired = 0;
    MainQueue::after(2.0, [&] { ++fired; });
    DelayedCall cancelled = MainQueue::after(1.0, [&] { ++cancelledFired; });
    EXPECT_TRUE(cancelled.isPending());
    cancelled.cancel();
    EXPECT_FALSE(cancelled.isPending());

    // At 1.5 seconds the call due at 2 has not run; 0.5 more brings it due.
    clock.advance(1.5);
    EXPECT_EQ(fired, 0);
    clock.advance(0.5);
    EXPECT_EQ(fired, 1);
    clock.advance(10.0);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(cancelledFired, 0);
    // 1000 + 1.5 + 0.5 + 10 gives 1012.
    EXPECT_EQ(Date::now(), Date(1012.0));
}

TEST(ClockTest, DelayedCallsRunInDueOrderAndSeeTheirDueTime)
{
    // Without a start date the clock starts at 0, as the due times 1.0 and 3.0 seen by the
    // callbacks show.
    ScopedManualClock clock;
    std::vector<std::pair<int, double>> order;
    MainQueue::after(3.0, [&] { order.emplace_back(3, Date::now().timeIntervalSinceReferenceDate()); });
    MainQueue::after(1.0, [&] { order.emplace_back(1, Date::now().timeIntervalSinceReferenceDate()); });
    // Two calls due at the same time run in the order they were scheduled.
    MainQueue::after(1.0, [&] { order.emplace_back(2, Date::now().timeIntervalSinceReferenceDate()); });
    clock.advance(5.0);
    const std::vector<std::pair<int, double>> expected{{1, 1.0}, {2, 1.0}, {3, 3.0}};
    EXPECT_EQ(order, expected);
}

TEST(ClockTest, CancelAllDropsOnlyTheTargetsCalls)
{
    ScopedManualClock clock;
    int a = 0, b = 0;
    // Two separate ints give two distinct owner addresses.
    const int ownerA = 0, ownerB = 0;
    MainQueue::after(0.25, [&] { ++a; }, &ownerA);
    MainQueue::after(0.25, [&] { ++b; }, &ownerB);
    MainQueue::cancelAll(&ownerA);
    clock.advance(1.0);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
}

TEST(ClockTest, RepeatingTimerFiresOncePerIntervalUntilInvalidated)
{
    ScopedManualClock clock;
    int ticks = 0;
    auto timer = Timer::scheduled(1.0, true, [&](Timer& t) {
        if (++ticks == 3)
            t.invalidate();
    });
    // By 2.5 seconds the timer has fired at 1 and at 2.
    clock.advance(2.5);
    EXPECT_EQ(ticks, 2);
    EXPECT_TRUE(timer->isValid());
    clock.advance(10.0);
    // The third firing invalidates the timer, so ten more seconds add no firings.
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(timer->isValid());
}

TEST(ClockTest, RepeatingTimerFarBehindTheClockFiresOnceThenKeepsItsInterval)
{
    int ticks = 0;
    std::unique_ptr<Timer> timer;
    {
        ScopedManualClock earlier;
        timer = Timer::scheduled(1.0, true, [&](Timer&) { ++ticks; });
    }
    // A clock that starts long after the timer's due time: the missed firings collapse into one.
    ScopedManualClock clock(Date(8.0e8));
    clock.advance(2.5);
    EXPECT_EQ(ticks, 3); // once for the missed time, then at 8e8 + 1 and 8e8 + 2
    clock.advance(1.0);
    EXPECT_EQ(ticks, 4);
    timer->invalidate();
}

TEST(ClockTest, SystemClockDelayRunsFromEventLoop)
{
    bool fired = false;
    // Uses the real clock: drains the event loop until the call runs or two seconds pass.
    MainQueue::after(0.01, [&] { fired = true; });
    const auto deadline = Date::now().addingTimeInterval(2.0);
    while (!fired && Date::now() < deadline)
        MainQueue::drain();
    EXPECT_TRUE(fired);
}

TEST(ClockTest, TimerMayBeDestroyedOrCancelledFromItsOwnCallback)
{
    ScopedManualClock clock;
    // Destroyed in its own callback: the callback's captures stay alive until it returns.
    auto probe = std::make_shared<int>(0);
    std::weak_ptr<int> weakProbe = probe;
    bool probeAliveAfterReset = false;
    std::unique_ptr<Timer> timer;
    // The callback holds the only reference to probe, so the probe dies with the callback.
    timer = Timer::scheduled(1.0, true, [&, probe = std::move(probe)](Timer&) {
        timer.reset();
        probeAliveAfterReset = !weakProbe.expired();
    });
    clock.advance(5.0);
    // The probe was still alive inside the callback after the reset, and gone once the callback
    // returned.
    EXPECT_TRUE(probeAliveAfterReset);
    EXPECT_TRUE(weakProbe.expired());

    // Cancelling by owner from inside a repeating callback stops it.
    int ticks = 0;
    const int owner = 0;
    // A repeating call owned by owner; the cancelAll in its first run stops every later run.
    Scheduler::shared().schedule(1.0, 1.0, &owner, [&] {
        ++ticks;
        MainQueue::cancelAll(&owner);
    });
    clock.advance(5.0);
    EXPECT_EQ(ticks, 1);
}

TEST(ClockTest, OneShotTimerFiredByHandDoesNotFireAgain)
{
    ScopedManualClock clock;
    int fired = 0;
    auto timer = Timer::scheduled(1.0, false, [&](Timer&) { ++fired; });
    // Firing a one-shot timer by hand runs it and invalidates it, so reaching its due time later
    // runs nothing.
    timer->fire();
    EXPECT_FALSE(timer->isValid());
    clock.advance(2.0);
    EXPECT_EQ(fired, 1);
}

TEST(ClockTest, CancelAllWithoutOwnerKeepsUnownedCalls)
{
    ScopedManualClock clock;
    bool fired = false;
    MainQueue::after(1.0, [&] { fired = true; });
    // A null owner matches no call, so the unowned call still runs.
    MainQueue::cancelAll(nullptr);
    clock.advance(2.0);
    EXPECT_TRUE(fired);
}
