#pragma once

#include <QImage>
#include <QSize>

#include <deque>
#include <mutex>

namespace platform {

// Keeps the pixel buffers of drawn contents that went away (a layer scrolled out, a layer
// drawn again at another size) for the next drawing of the same pixel size. A fresh buffer
// costs a page fault per 4 KiB at its first touch, many times what clearing one already in
// use costs; views that make and drop layers as they scroll would pay that every step.
// Bounded in bytes, the oldest buffers dropped first. Safe from any thread.
class BitmapRecycler {
public:
    static constexpr qint64 kCapacityBytes = qint64(64) << 20;
    // Smaller buffers come from memory the allocator already reuses.
    static constexpr qint64 kSmallestBytes = qint64(64) << 10;

    static BitmapRecycler& shared();

    // A kept premultiplied ARGB32 buffer of exactly `pixels`, with its old pixels; null when none.
    QImage take(QSize pixels);
    // Keeps `bitmap` when nothing else holds its pixels and it is worth keeping.
    void give(QImage bitmap);
    qint64 keptBytes() const;
    void clear();

private:
    BitmapRecycler() = default;
    mutable std::mutex m_mutex;
    std::deque<QImage> m_kept; // oldest first
    qint64 m_bytes = 0;
};

} // namespace platform
