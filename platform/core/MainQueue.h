#pragma once

#include <QtGlobal>
#include <functional>

namespace platform {

// A delayed perform on the main thread that can be cancelled before it runs.
class DelayedCall {
public:
    DelayedCall() = default;
    explicit DelayedCall(quint64 id) : m_id(id) {}
    void cancel();
    bool isPending() const;
    explicit operator bool() const { return m_id != 0; }

private:
    quint64 m_id = 0;
};

// Work for the main thread, which owns the interface and all document data.
namespace MainQueue {

bool isMainThread();

// Runs `work` on the main thread at a later turn of its event loop.
void async(std::function<void()> work);

// Runs `work` on the main thread while the caller waits; runs it at once on the main thread.
void sync(const std::function<void()>& work);

// Runs `work` on the main thread after `seconds` of Clock::current() time.
// `target` lets cancelAll() drop every pending call of one owner (coalescing).
DelayedCall after(double seconds, std::function<void()> work, const void* target = nullptr);
void cancelAll(const void* target);

// For tests: runs everything already posted to the main thread.
void drain();

} // namespace MainQueue
} // namespace platform
