#pragma once

#include <mutex>

// A value that one thread may read while another replaces it: readers get a whole copy,
// never a half-replaced value.
template <class T>
class LockedValue {
public:
    LockedValue() = default;
    explicit LockedValue(T value) : m_value(std::move(value)) {}

    T get() const
    {
        std::lock_guard lock(m_mutex);
        return m_value;
    }
    void set(T value)
    {
        std::lock_guard lock(m_mutex);
        m_value = std::move(value);
    }

private:
    mutable std::mutex m_mutex;
    T m_value{};
};
