/*
 * Tests the NotificationCenter's matching of notifications against each observer's name and
 * sender, and the removal of observers, both from inside a callback during delivery and through
 * the token that observe returns, which stops observation when it leaves scope.
 */
#include "platform/NotificationCenter.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(NotificationCenterTest, NotificationReachesOnlyObserversOfItsNameAndObject)
{
    NotificationCenter center;
    // Only the addresses matter: two ints give two distinct senders.
    const int sender = 0, otherSender = 0;
    QStringList heard;
    // A null object matches any sender, an empty name matches any name, and an observer that gives
    // both needs both.
    auto byName = center.observe(QStringLiteral("Saved"), nullptr, [&](const Notification&) { heard << QStringLiteral("name"); });
    auto byBoth = center.observe(QStringLiteral("Saved"), &sender, [&](const Notification& n) {
        heard << QStringLiteral("both:") + n.userInfo.value(QStringLiteral("count")).toString();
    });
    auto byObject = center.observe(QString(), &sender, [&](const Notification& n) { heard << QStringLiteral("object:") + n.name; });
    auto otherName = center.observe(QStringLiteral("Loaded"), nullptr, [&](const Notification&) { heard << QStringLiteral("wrong"); });

    center.post(QStringLiteral("Saved"), &sender, {{QStringLiteral("count"), 3}});
    // Handlers run in registration order, each gets the userInfo, and the "Loaded" observer stays
    // silent.
    EXPECT_EQ(heard, (QStringList{QStringLiteral("name"), QStringLiteral("both:3"), QStringLiteral("object:Saved")}));

    heard.clear();
    center.post(QStringLiteral("Saved"), &otherSender);
    // From another sender only the name-only observer hears.
    EXPECT_EQ(heard, QStringList{QStringLiteral("name")});
}

TEST(NotificationCenterTest, RemovedObserversHearNothingEvenDuringDelivery)
{
    NotificationCenter center;
    const int owner = 0;
    int first = 0, second = 0;
    center.addObserver(&owner, QStringLiteral("Tick"), nullptr, [&](const Notification&) {
        ++first;
        // Removes every observer of this owner during the first post.
        center.removeObserver(&owner);
    });
    center.addObserver(&owner, QStringLiteral("Tick"), nullptr, [&](const Notification&) { ++second; });
    center.post(QStringLiteral("Tick"));
    center.post(QStringLiteral("Tick"));
    EXPECT_EQ(first, 1);
    // The second handler never runs, not even later in the same post.
    EXPECT_EQ(second, 0);

    int tokenCalls = 0;
    {
        // The token ends the observation when it leaves scope.
        auto token = center.observe(QStringLiteral("Tick"), nullptr, [&](const Notification&) { ++tokenCalls; });
        center.post(QStringLiteral("Tick"));
    }
    center.post(QStringLiteral("Tick"));
    // Only the post inside the scope is heard.
    EXPECT_EQ(tokenCalls, 1);
}
