/*
 * Keeps every observer in one vector guarded by a mutex. Each entry carries a `removed` flag
 * shared with any copies of it. `post` copies the matching entries under the lock and then calls
 * their handlers with the lock released, skipping any entry whose flag was set after the copy was
 * taken. `NotificationObservation` is a movable token holding a center and an id, and it removes
 * that one entry on `reset`.
 */
#include "platform/NotificationCenter.h"

#include <QMutex>
#include <vector>

namespace platform {

namespace {

struct Entry {
    quint64 id;
    const void* owner;
    QString name;
    const void* object;
    std::shared_ptr<NotificationCenter::Handler> handler;
    // Shared with the copies taken by `post`, so a removal made while a post is running stops a
    // handler that has not yet been called.
    std::shared_ptr<std::atomic<bool>> removed;
};

} // namespace

struct NotificationCenter::Impl {
    QMutex mutex;
    std::vector<Entry> entries;
    // Ids start at 1, so an id of 0 can mark a token that holds no entry.
    quint64 nextId = 1;

    template <class Match>
    void removeWhere(Match match)
    {
        QMutexLocker lock(&mutex);
        std::erase_if(entries, [&](const Entry& entry) {
            if (!match(entry))
                return false;
            // Set under the lock before the entry is erased, so every copy already taken by `post`
            // sees it.
            entry.removed->store(true);
            return true;
        });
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
    const quint64 id = d->nextId++;
    d->entries.push_back({id, owner, name, object, std::make_shared<Handler>(std::move(handler)),
                          std::make_shared<std::atomic<bool>>(false)});
    return id;
}

NotificationObservation NotificationCenter::observe(const QString& name, const void* object, Handler handler)
{
    // No owner, so `removeObserver(owner)` never reaches this entry; only its id, through the
    // returned token, removes it.
    return NotificationObservation(this, addObserver(nullptr, name, object, std::move(handler)));
}

void NotificationCenter::removeObserver(quint64 id)
{
    d->removeWhere([id](const Entry& entry) { return entry.id == id; });
}

void NotificationCenter::removeObserver(const void* owner)
{
    // A null owner would match every entry added by `observe`, so it is ignored here.
    if (owner)
        d->removeWhere([owner](const Entry& entry) { return entry.owner == owner; });
}

void NotificationCenter::removeObserver(const void* owner, const QString& name, const void* object)
{
    d->removeWhere([&](const Entry& entry) {
        // An empty name or a null object widens the match: (owner, "", nullptr) removes all of
        // that owner's entries.
        return entry.owner == owner && (name.isEmpty() || entry.name == name) && (!object || entry.object == object);
    });
}

void NotificationCenter::post(const Notification& notification)
{
    std::vector<Entry> matching;
    {
        // Handlers run only after the lock is released, so a handler may add or remove observers
        // without locking the mutex a second time.
        QMutexLocker lock(&d->mutex);
        for (const Entry& entry : d->entries)
            if ((entry.name.isEmpty() || entry.name == notification.name) && (!entry.object || entry.object == notification.object))
                matching.push_back(entry);
    }
    for (const Entry& entry : matching)
        if (!entry.removed->load())
            (*entry.handler)(notification);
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
    if (this != &other) {
        reset();
        m_center = std::exchange(other.m_center, nullptr);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

void NotificationObservation::reset()
{
    // Moved-from tokens have an id of 0 and remove nothing.
    if (m_center && m_id)
        m_center->removeObserver(m_id);
    m_center = nullptr;
    m_id = 0;
}

} // namespace platform
