/*
 * Keeps observer entries in a list under a mutex and delivers posted notifications synchronously
 * on the posting thread. post copies the matching entries while locked and calls their handlers
 * after unlocking, so handlers may add, remove or post. Each entry carries a shared Deliveries
 * record: a delivery registers its thread before calling the handler, and removal marks the record
 * removed and then waits until deliveries on other threads have ended. NotificationObservation
 * tokens hold a center and an id and remove their entry when reset or destroyed.
 */
#include "platform/core/NotificationCenter.h"

#include <QMutex>
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

namespace {

// Deliveries of one observation under way. Removal waits for those on other threads, so
// that an observer may be destroyed as soon as it is removed; a handler that removes its
// own observation does not wait for itself.
class Deliveries {
public:
    bool begin()
    {
        std::lock_guard lock(m_mutex);
        // Once the entry has been removed, no new delivery starts, even from a copy that post took
        // before the removal.
        if (m_removed)
            return false;
        // Thread ids are kept instead of a count, so removeAndWait can tell deliveries on its own
        // thread from those on other threads.
        m_active.push_back(std::this_thread::get_id());
        return true;
    }
    void end()
    {
        std::lock_guard lock(m_mutex);
        // Only one id of this thread is erased, so nested deliveries of the same entry on one
        // thread end one at a time.
        m_active.erase(std::find(m_active.begin(), m_active.end(), std::this_thread::get_id()));
        m_ended.notify_all();
    }
    void removeAndWait()
    {
        std::unique_lock lock(m_mutex);
        m_removed = true;
        const auto self = std::this_thread::get_id();
        // Waits until only this thread's own deliveries remain. A handler that removes its own
        // observation sees just its own id and returns at once.
        m_ended.wait(lock, [&] { return std::all_of(m_active.begin(), m_active.end(), [&](auto id) { return id == self; }); });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ended;
    std::vector<std::thread::id> m_active;
    bool m_removed = false;
};

struct Entry {
    quint64 id;
    const void* owner;
    QString name;
    const void* object;
    // Shared so that the copy taken by post keeps the handler alive after the entry has been
    // erased.
    std::shared_ptr<NotificationCenter::Handler> handler;
    std::shared_ptr<Deliveries> deliveries;
};

} // namespace

struct NotificationCenter::Impl {
    QMutex mutex;
    std::vector<Entry> entries;
    quint64 nextId = 1;

    template <class Match>
    void removeWhere(Match match)
    {
        std::vector<std::shared_ptr<Deliveries>> removed;
        {
            QMutexLocker lock(&mutex);
            // The removed entries' Deliveries records are collected here and waited on only after
            // the lock is released.
            std::erase_if(entries, [&](const Entry& entry) {
                if (!match(entry))
                    return false;
                removed.push_back(entry.deliveries);
                return true;
            });
        }
        // Outside the center's lock: handlers under way may post or remove themselves.
        for (const auto& deliveries : removed)
            deliveries->removeAndWait();
    }
};

NotificationCenter::NotificationCenter() : d(std::make_unique<Impl>()) {}
NotificationCenter::~NotificationCenter() = default;

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter* center = new NotificationCenter; // used until the process ends
    return *center;
}

quint64 NotificationCenter::addObserver(const void* owner, const QString& name, const void* object, Handler handler)
{
    QMutexLocker lock(&d->mutex);
    // Ids start at 1, so an id of 0 can mark an empty token.
    const quint64 id = d->nextId++;
    d->entries.push_back({id, owner, name, object, std::make_shared<Handler>(std::move(handler)),
                          std::make_shared<Deliveries>()});
    return id;
}

NotificationObservation NotificationCenter::observe(const QString& name, const void* object, Handler handler)
{
    return NotificationObservation(this, addObserver(nullptr, name, object, std::move(handler)));
}

void NotificationCenter::removeObserver(quint64 id)
{
    d->removeWhere([id](const Entry& entry) { return entry.id == id; });
}

void NotificationCenter::removeObserver(const void* owner)
{
    if (owner)
        d->removeWhere([owner](const Entry& entry) { return entry.owner == owner; });
}

void NotificationCenter::removeObserver(const void* owner, const QString& name, const void* object)
{
    d->removeWhere([&](const Entry& entry) {
        // An empty name or a null object act as wildcards for removal as well.
        return entry.owner == owner && (name.isEmpty() || entry.name == name) && (!object || entry.object == object);
    });
}

void NotificationCenter::post(const Notification& notification)
{
    std::vector<Entry> matching;
    {
        QMutexLocker lock(&d->mutex);
        // An entry matches when its name is empty or equal to the posted name, and its object is
        // null or equal to the sender. For example, an entry for name X with a null object
        // receives X from every sender.
        for (const Entry& entry : d->entries)
            if ((entry.name.isEmpty() || entry.name == notification.name) && (!entry.object || entry.object == notification.object))
                matching.push_back(entry);
    }
    for (const Entry& entry : matching) {
        if (!entry.deliveries->begin())
            continue;
        // Ends the delivery even when the handler throws, so a waiting remover is not left
        // blocked.
        struct End {
            Deliveries& deliveries;
            ~End() { deliveries.end(); }
        } end{*entry.deliveries};
        (*entry.handler)(notification);
    }
}

void NotificationCenter::post(const QString& name, const void* object, const QVariantMap& userInfo)
{
    post(Notification{name, object, userInfo});
}

NotificationObservation::NotificationObservation(NotificationObservation&& other) noexcept
    : m_center(std::exchange(other.m_center, nullptr)), m_id(std::exchange(other.m_id, 0))
{
}

NotificationObservation& NotificationObservation::operator=(NotificationObservation&& other) noexcept
{
    // Without this check, self-assignment would remove the very observation the token keeps.
    if (this != &other) {
        reset();
        m_center = std::exchange(other.m_center, nullptr);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

void NotificationObservation::reset()
{
    // An id of 0 marks an empty or moved-from token, which has nothing to remove.
    if (m_center && m_id)
        m_center->removeObserver(m_id);
    m_center = nullptr;
    m_id = 0;
}

} // namespace platform
