#include "framework/common/URLRequestCancellation.h"
#include "framework/map/QZMapHostLimiter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

TEST(QZMapHostLimiterTest, ACancelledWaitGivesUpAndLeavesTheLineToTheOthers)
{
    const QString host = QStringLiteral("slots.example.org");
    auto first = std::make_unique<QZMapHostSlot>(host);
    const QZMapHostSlot second(host);
    ASSERT_TRUE(first->acquired() && second.acquired());

    auto cancellation = std::make_shared<URLRequestCancellation>();
    std::atomic<int> third{-1};
    std::thread waiting([&] { third = QZMapHostSlot(host, cancellation).acquired() ? 1 : 0; });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(third.load(), -1); // both slots are taken
    cancellation->cancel();
    waiting.join();
    EXPECT_EQ(third.load(), 0);

    // The cancelled caller left the line: the next one gets the slot the first frees.
    std::atomic<bool> fourth{false};
    std::thread next([&] { fourth = QZMapHostSlot(host).acquired(); });
    first.reset();
    next.join();
    EXPECT_TRUE(fourth.load());

    // A cancellation that has fired takes no slot, not even a free one.
    EXPECT_FALSE(QZMapHostSlot(host, cancellation).acquired());
}
