/*
 * Holds a process-wide table, guarded by one mutex, that counts the slots in use for each
 * lower-cased host and queues waiting callers as tickets in arrival order. The constructor takes a
 * ticket and waits on the shared condition variable until its ticket is at the front and the host
 * has fewer than two slots in use, or until the cancellation fires. It then takes the slot or
 * gives up. The destructor frees a taken slot. Both drop a host's entry once it is idle and wake
 * every waiter.
 */
#include "framework/map/QZMapHostLimiter.h"

#include "framework/common/URLRequestCancellation.h"

#include <QHash>
#include <algorithm>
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

// Erases the entry only when nothing is in use and nobody waits, so the table does not grow with
// every host ever asked for.
void forgetIdleHost(HostSlots& all, const QString& host)
{
    const auto entry = all.hosts.constFind(host);
    if (entry != all.hosts.constEnd() && entry->inUse <= 0 && entry->waiting.empty())
        all.hosts.erase(entry);
}

} // namespace

QZMapHostSlot::QZMapHostSlot(const QString& host, const std::shared_ptr<URLRequestCancellation>& cancellation)
    : m_host(host.toLower())
{
    HostSlots& all = hostSlots();
    // Taken under the table's lock, so the wake-up cannot fall between a check and the wait.
    const quint64 handler = cancellation ? cancellation->addHandler([&all] {
        std::lock_guard lock(all.mutex);
        all.freed.notify_all();
    })
                                         : 0;
    const auto cancelled = [&] { return cancellation && cancellation->isCancelled(); };
    {
        std::unique_lock lock(all.mutex);
        const quint64 ticket = all.nextTicket++;
        all.hosts[m_host].waiting.push_back(ticket);
        all.freed.wait(lock, [&] {
            const Host& entry = all.hosts[m_host];
            return cancelled() || (entry.inUse < kMaximumConnectionsPerHost && entry.waiting.front() == ticket);
        });
        Host& entry = all.hosts[m_host];
        // The ticket is searched for rather than popped from the front, because a cancelled waiter
        // may sit anywhere in the queue.
        entry.waiting.erase(std::find(entry.waiting.begin(), entry.waiting.end(), ticket));
        m_acquired = !cancelled();
        if (m_acquired)
            ++entry.inUse;
        else
            forgetIdleHost(all, m_host);
    }
    all.freed.notify_all(); // the next in line may fit as well
    if (cancellation)
        cancellation->removeHandler(handler);
}

QZMapHostSlot::~QZMapHostSlot()
{
    if (!m_acquired)
        return;
    HostSlots& all = hostSlots();
    {
        std::lock_guard lock(all.mutex);
        // Only a constructor that set m_acquired got here, so this undoes exactly one increment
        // made under the same lock.
        --all.hosts[m_host].inUse;
        forgetIdleHost(all, m_host);
    }
    all.freed.notify_all();
}
