// The installed calculations as every thread sees them.
#include "ActivityTestDoubles.h"

#include "src/core/model/ActivityServices.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Reads the installed calculations on a fresh thread and joins it before returning, so the value
// is written before the caller reads it.
std::shared_ptr<ActivityCalculations> calculationsOnAnotherThread()
{
    std::shared_ptr<ActivityCalculations> seen;
    std::thread([&] { seen = ActivityServices::calculations(); }).join();
    return seen;
}

TEST(ActivityServices, EveryThreadSeesTheLatestInstalledCalculations)
{
    const auto first = std::make_shared<RecordingCalculations>();
    const auto second = std::make_shared<RecordingCalculations>();
    ActivityServices::installCalculations(first);
    EXPECT_EQ(ActivityServices::calculations(), first);
    // A thread that asked before asks again after the next installation.
    std::shared_ptr<ActivityCalculations> before;
    std::shared_ptr<ActivityCalculations> after;
    std::mutex mutex;
    std::condition_variable changed;
    bool asked = false;
    bool installed = false;
    // The worker reads once, then blocks until the second installation, so its second read is sure
    // to come after it.
    std::thread worker([&] {
        before = ActivityServices::calculations();
        std::unique_lock lock(mutex);
        asked = true;
        changed.notify_all();
        changed.wait(lock, [&] { return installed; });
        after = ActivityServices::calculations();
    });
    {
        std::unique_lock lock(mutex);
        // The main thread waits until the worker has read, so that first read sees the first
        // installation.
        changed.wait(lock, [&] { return asked; });
    }
    ActivityServices::installCalculations(second);
    {
        // The flag is set under the mutex before the notification, so the worker's wait predicate
        // cannot miss it.
        std::lock_guard lock(mutex);
        installed = true;
    }
    changed.notify_all();
    worker.join();
    EXPECT_EQ(before, first);
    EXPECT_EQ(after, second);
    EXPECT_EQ(ActivityServices::calculations(), second);
    EXPECT_EQ(calculationsOnAnotherThread(), second);
    // Removing them leaves calculations that do nothing, never none.
    ActivityServices::installCalculations(nullptr);
    const auto none = ActivityServices::calculations();
    // Installing nullptr still leaves a non-null object in place, different from the last one, and
    // it is the same on every thread.
    ASSERT_TRUE(none);
    EXPECT_NE(none, second);
    EXPECT_EQ(calculationsOnAnotherThread(), none);
}

} // namespace
