#include "framework/map/QZMapHostLimiter.h"

#include <QHash>
#include <condition_variable>
#include <mutex>

namespace {

struct HostSlots {
    std::mutex mutex;
    std::condition_variable freed;
    QHash<QString, int> inUse;
};

HostSlots& hostSlots()
{
    static HostSlots table;
    return table;
}

} // namespace

QZMapHostSlot::QZMapHostSlot(const QString& host) : m_host(host.toLower())
{
    HostSlots& all = hostSlots();
    std::unique_lock lock(all.mutex);
    all.freed.wait(lock, [&] { return all.inUse.value(m_host) < kMaximumConnectionsPerHost; });
    ++all.inUse[m_host];
}

QZMapHostSlot::~QZMapHostSlot()
{
    HostSlots& all = hostSlots();
    {
        std::lock_guard lock(all.mutex);
        if (--all.inUse[m_host] <= 0)
            all.inUse.remove(m_host);
    }
    all.freed.notify_all();
}
