#include "framework/map/QZMapHostLimiter.h"

#include <QHash>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace {

// Per host: the slots in use and the callers waiting, served first come, first served.
struct Host {
    int inUse = 0;
    std::deque<quint64> waiting;
};

struct HostSlots {
    std::mutex mutex;
    std::condition_variable freed;
    QHash<QString, Host> hosts;
    quint64 nextTicket = 0;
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
    const quint64 ticket = all.nextTicket++;
    all.hosts[m_host].waiting.push_back(ticket);
    all.freed.wait(lock, [&] {
        const Host& entry = all.hosts[m_host];
        return entry.inUse < kMaximumConnectionsPerHost && entry.waiting.front() == ticket;
    });
    Host& entry = all.hosts[m_host];
    entry.waiting.pop_front();
    ++entry.inUse;
    lock.unlock();
    all.freed.notify_all(); // the next in line may fit as well
}

QZMapHostSlot::~QZMapHostSlot()
{
    HostSlots& all = hostSlots();
    {
        std::lock_guard lock(all.mutex);
        Host& entry = all.hosts[m_host];
        if (--entry.inUse <= 0 && entry.waiting.empty())
            all.hosts.remove(m_host);
    }
    all.freed.notify_all();
}
