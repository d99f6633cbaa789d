/*
 * Keeps handlers under one mutex and runs all of them on the first cancel; any handler added later
 * runs at once instead of being stored.
 */
#include "framework/common/URLRequestCancellation.h"

void URLRequestCancellation::cancel()
{
    std::lock_guard lock(m_mutex);
    // The exchange makes a second cancel do nothing, so each handler runs at most once.
    if (m_cancelled.exchange(true))
        return;
    for (const auto& [id, handler] : m_handlers)
        handler();
    m_handlers.clear();
}

quint64 URLRequestCancellation::addHandler(Handler handler)
{
    std::lock_guard lock(m_mutex);
    if (m_cancelled.load()) {
        handler();
        // Stored ids start at 1, so the 0 returned here matches no handler and removing it erases
        // nothing.
        return 0;
    }
    const quint64 id = m_nextId++;
    m_handlers.emplace(id, std::move(handler));
    return id;
}

void URLRequestCancellation::removeHandler(quint64 id)
{
    std::lock_guard lock(m_mutex);
    m_handlers.erase(id);
}
