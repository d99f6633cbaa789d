#pragma once

#include <QtGlobal>

#include <atomic>
#include <mutex>
#include <utility>

namespace platform {

// A value that many threads read all the time and that rarely changes (installed services,
// loaded tables). Each thread reads its own copy, taken again under the lock after a change,
// so that reads on many threads neither queue on a lock nor write to shared memory. Every
// change takes a generation unique among all values of the type: a thread that reads two
// values of one type only copies more often.
template <class T>
class ThreadCopied {
public:
    explicit ThreadCopied(T value = T()) : m_value(std::move(value)) {}
    ThreadCopied(const ThreadCopied&) = delete;
    ThreadCopied& operator=(const ThreadCopied&) = delete;

    // This thread's copy of the current value. The reference stays good until this thread
    // reads a value of the same type again.
    const T& read() const
    {
        thread_local Copy own;
        if (own.generation != m_generation.load(std::memory_order_acquire)) {
            std::lock_guard lock(m_mutex);
            own.value = m_value;
            own.generation = m_generation.load(std::memory_order_relaxed);
        }
        return own.value;
    }

    // Moves on with every change; unique among all values of the type.
    quint64 generation() const { return m_generation.load(std::memory_order_acquire); }

    // Calls `change` with the value under the lock and returns what it returns; every thread
    // copies the value again at its next read.
    template <class Change>
    decltype(auto) change(Change&& change)
    {
        std::lock_guard lock(m_mutex);
        const Publish publish(m_generation);
        return std::forward<Change>(change)(m_value);
    }

private:
    struct Copy {
        quint64 generation = 0;
        T value;
    };

    // Moves the generation on when the change is over (also when it returns early).
    class Publish {
    public:
        explicit Publish(std::atomic<quint64>& generation) : m_generation(generation) {}
        ~Publish() { m_generation.store(nextGeneration(), std::memory_order_release); }

    private:
        std::atomic<quint64>& m_generation;
    };

    static quint64 nextGeneration()
    {
        static std::atomic<quint64> last{0};
        return last.fetch_add(1, std::memory_order_relaxed) + 1;
    }

    mutable std::mutex m_mutex;
    T m_value;
    std::atomic<quint64> m_generation{nextGeneration()};
};

} // namespace platform
