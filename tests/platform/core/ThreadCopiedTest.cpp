#include "platform/core/ThreadCopied.h"

#include <QString>
#include <gtest/gtest.h>

#include <thread>

using platform::ThreadCopied;

namespace {

TEST(ThreadCopied, EachReadSeesItsOwnValueAndTheLatestChange)
{
    // Two values of one type share each thread's copy: reading them in turn must never answer
    // with the other's value.
    ThreadCopied<QString> first(QStringLiteral("first"));
    ThreadCopied<QString> second(QStringLiteral("second"));
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(first.read(), QStringLiteral("first"));
        EXPECT_EQ(second.read(), QStringLiteral("second"));
    }
    // A thread that read before a change reads the change next time.
    QString seen;
    std::thread([&] { seen = first.read(); }).join();
    EXPECT_EQ(seen, QStringLiteral("first"));
    EXPECT_EQ(first.change([](QString& value) {
        value = QStringLiteral("changed");
        return value.size();
    }),
              7);
    EXPECT_EQ(first.read(), QStringLiteral("changed"));
    EXPECT_EQ(second.read(), QStringLiteral("second"));
    std::thread([&] { seen = first.read(); }).join();
    EXPECT_EQ(seen, QStringLiteral("changed"));
}

} // namespace
