#pragma once

#include <QtGlobal>
#include <functional>

namespace platform {

// Calls a body for every index in [0, count) on up to `width` threads: the calling thread and
// helpers on the shared operation queue. The caller works too and waits only for the indexes
// that others have already taken, never for a helper that has not started, so it may itself
// run on that queue while the queue is full. `makeWorker` runs once on each taking part (one at
// a time), before its first index, and gives that thread's body, so that each thread can work
// on its own copies of what is not safe to share. Returns when every index is done.
using ConcurrentBody = std::function<void(qsizetype index)>;
void concurrentPerform(qsizetype count, int width, const std::function<ConcurrentBody()>& makeWorker);

// Runs `work` as `count` operations on the shared queue. The caller adds only the first; each
// adds up to two more before it works, so that waking the queue's workers one by one (tens of
// microseconds each on a busy machine) is spread over them instead of delaying the caller.
void startHelpers(int count, std::function<void()> work);

} // namespace platform
