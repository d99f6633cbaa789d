/*
 * Pools premultiplied ARGB32 bitmaps for reuse by exact pixel size under a byte budget: give()
 * appends to the back and evicts from the front while over capacity, and take() removes the newest
 * exact match. One mutex guards the deque and m_bytes, which stays equal to the sum of kept sizes.
 */
#include "platform/graphics/BitmapRecycler.h"

namespace platform {

BitmapRecycler& BitmapRecycler::shared()
{
    static BitmapRecycler* recycler = new BitmapRecycler; // layers may go away during static destruction
    return *recycler;
}

QImage BitmapRecycler::take(QSize pixels)
{
    std::lock_guard lock(m_mutex);
    // The newest first: its pixels are the likeliest to be in the cache still.
    for (auto it = m_kept.rbegin(); it != m_kept.rend(); ++it) {
        if (it->size() != pixels)
            continue;
        QImage bitmap = std::move(*it);
        // std::next(it).base() is the forward iterator to the element just moved from, so erasing
        // it drops the emptied slot.
        m_kept.erase(std::next(it).base());
        m_bytes -= bitmap.sizeInBytes();
        return bitmap;
    }
    return {};
}

void BitmapRecycler::give(QImage bitmap)
{
    if (bitmap.isNull() || !bitmap.isDetached() || bitmap.format() != QImage::Format_ARGB32_Premultiplied)
        return;
    const qint64 bytes = bitmap.sizeInBytes();
    if (bytes < kSmallestBytes || bytes > kCapacityBytes)
        return;
    std::lock_guard lock(m_mutex);
    m_kept.push_back(std::move(bitmap));
    m_bytes += bytes;
    // Since bytes never exceeds the capacity, eviction stops before reaching the buffer just
    // added.
    while (m_bytes > kCapacityBytes) {
        m_bytes -= m_kept.front().sizeInBytes();
        m_kept.pop_front();
    }
}

qint64 BitmapRecycler::keptBytes() const
{
    std::lock_guard lock(m_mutex);
    return m_bytes;
}

void BitmapRecycler::clear()
{
    std::lock_guard lock(m_mutex);
    m_kept.clear();
    m_bytes = 0;
}

} // namespace platform
