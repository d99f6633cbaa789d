/*
 * Tests NotificationCenter matching and observer lifetime. observe returns a token whose reset or
 * destruction removes the registration, while addObserver and removeObserver work under an owner
 * pointer. post reaches each observer whose name and object both match, where an empty name or
 * null object matches anything. The threaded tests check two things: removal waits for a delivery
 * already running on another thread, and posting from several threads survives observers being
 * added and freed meanwhile.
 */
#include "platform/core/NotificationCenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace platform;

TEST(NotificationCenterTest, NotificationReachesOnlyObserversOfItsNameAndObject)
{
    NotificationCenter center;
    // Only the addresses are compared, so two equal ints serve as distinct senders.
    const int sender = 0, otherSender = 0;
    QStringList heard;
    auto byName = center.observe(QStringLiteral("Saved"), nullptr, [&](const Notification&) { heard << QStringLiteral("name"); });
    auto byBoth = center.observe(QStringLiteral("Saved"), &sender, [&](const Notification& n) {
        heard << QStringLiteral("both:") + n.userInfo.value(QStringLiteral("count")).toString();
    });
    auto byObject = center.observe(QString(), &sender, [&](const Notification& n) { heard << QStringLiteral("object:") + n.name; });
    auto otherName = center.observe(QStringLiteral("Loaded"), nullptr, [&](const Notification&) { heard << QStringLiteral("wrong"); });

    center.post(QStringLiteral("Saved"), &sender, {{QStringLiteral("count"), 3}});
    // The expected order is the order the observers were registered.
    EXPECT_EQ(heard, (QStringList{QStringLiteral("name"), QStringLiteral("both:3"), QStringLiteral("object:Saved")}));

    heard.clear();
    // From another sender only the name-only observer hears; the ones bound to sender stay silent.
    center.post(QStringLiteral("Saved"), &otherSender);
    EXPECT_EQ(heard, QStringList{QStringLiteral("name")});
}

TEST(NotificationCenterTest, RemovedObserversHearNothingEvenDuringDelivery)
{
    NotificationCenter center;
    const int owner = 0;
    int first = 0, second = 0;
    center.addObserver(&owner, QStringLiteral("Tick"), nullptr, [&](const Notification&) {
        ++first;
        // Removing the owner mid-delivery keeps the second observer from hearing even this post,
        // and the first from hearing again.
        center.removeObserver(&owner);
    });
    center.addObserver(&owner, QStringLiteral("Tick"), nullptr, [&](const Notification&) { ++second; });
    center.post(QStringLiteral("Tick"));
    center.post(QStringLiteral("Tick"));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);

    int tokenCalls = 0;
    {
        // The token ends its registration at the scope's end, so only the post inside counts.
        auto token = center.observe(QStringLiteral("Tick"), nullptr, [&](const Notification&) { ++tokenCalls; });
        center.post(QStringLiteral("Tick"));
    }
    center.post(QStringLiteral("Tick"));
    EXPECT_EQ(tokenCalls, 1);
}

TEST(NotificationCenterTest, RemovalWaitsForDeliveryUnderWayOnAnotherThread)
{
    NotificationCenter center;
    std::atomic<bool> entered{false}, left{false};
    auto token = center.observe(QStringLiteral("Progress"), nullptr, [&](const Notification&) {
        entered = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        left = true; // stands for touching the observer's own state
    });
    std::thread poster([&] { center.post(QStringLiteral("Progress")); });
    // Spins until the poster thread is inside the callback.
    while (!entered)
        std::this_thread::yield();
    // reset must block until the running callback returns, which is why left is already true.
    token.reset(); // after this the observer may be destroyed
    EXPECT_TRUE(left);
    poster.join();
}

TEST(NotificationCenterTest, ConcurrentPostingAndObserverChurn)
{
    NotificationCenter center;
    std::atomic<int> heard{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> posters;
    for (int i = 0; i < 3; ++i)
        posters.emplace_back([&] {
            while (!stop)
                center.post(QStringLiteral("Step"));
        });
    for (int i = 0; i < 200; ++i) {
        auto counter = std::make_unique<std::atomic<int>>(0);
        // The callback holds a raw pointer to a counter that is freed right after reset. That
        // pointer stays valid only if reset waits out any delivery in progress.
        auto token = center.observe(QStringLiteral("Step"), nullptr, [&heard, raw = counter.get()](const Notification&) {
            ++*raw;
            ++heard;
        });
        std::this_thread::yield();
        token.reset();
        counter.reset(); // destroyed right after removal while posts go on
    }
    stop = true;
    for (std::thread& poster : posters)
        poster.join();
    // The count is timing-dependent. The test checks that churn under concurrent posts runs to
    // completion.
    EXPECT_GE(heard.load(), 0);
}
