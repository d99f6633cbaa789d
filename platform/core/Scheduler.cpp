#include "platform/core/Scheduler.h"

#include "platform/core/Clock.h"

#include <QCoreApplication>
#include <QMutex>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace platform {

struct Scheduler::Impl {
    struct Entry {
        double repeatInterval = 0.0;
        const void* target = nullptr;
        std::shared_ptr<std::function<void()>> work;
    };
    using Key = std::pair<Date, Id>; // due time, then order of scheduling

    mutable QMutex mutex;
    std::map<Key, Entry> entries;
    std::map<Id, Date> dueById;
    Id nextId = 1;
    // Entries being run, innermost last (work may spin a nested event loop that runs more),
    // so that a cancel from inside one sticks.
    struct Running {
        Id id;
        const void* target;
        bool cancelled;
    };
    std::vector<Running> running;
    QTimer* timer = nullptr; // lives on the main thread

    void eraseLocked(Id id)
    {
        for (Running& run : running)
            if (run.id == id)
                run.cancelled = true;
        auto found = dueById.find(id);
        if (found == dueById.end())
            return;
        entries.erase({found->second, id});
        dueById.erase(found);
    }

    // Takes the earliest entry due at or before `now`.
    bool takeDue(Date now, Key& key, Entry& entry)
    {
        QMutexLocker lock(&mutex);
        if (entries.empty() || entries.begin()->first.first > now)
            return false;
        key = entries.begin()->first;
        entry = entries.begin()->second;
        entries.erase(entries.begin());
        dueById.erase(key.second);
        running.push_back({key.second, entry.target, false});
        return true;
    }

    // A repeating timer that fell behind fires once for the time it missed and goes on at its
    // next interval after `earliest`, as the platform's timers do; replaying every missed
    // interval could take forever after a jump of the clock.
    void finishRun(const Key& key, const Entry& entry, Date earliest)
    {
        QMutexLocker lock(&mutex);
        auto run = std::find_if(running.begin(), running.end(), [&](const Running& r) { return r.id == key.second; });
        const bool cancelled = run != running.end() && run->cancelled;
        if (run != running.end())
            running.erase(run);
        if (entry.repeatInterval <= 0.0 || cancelled)
            return;
        Date next = key.first.addingTimeInterval(entry.repeatInterval);
        if (next <= earliest) {
            const double behind = earliest.timeIntervalSinceReferenceDate() - key.first.timeIntervalSinceReferenceDate();
            next = key.first.addingTimeInterval((std::floor(behind / entry.repeatInterval) + 1.0) * entry.repeatInterval);
        }
        entries.emplace(Key{next, key.second}, entry);
        dueById.emplace(key.second, next);
    }

    void runDue(Date now)
    {
        Key key;
        Entry entry;
        while (takeDue(now, key, entry)) {
            rearm(); // a nested event loop inside the work still runs what falls due
            (*entry.work)();
            finishRun(key, entry, now);
        }
    }

    void ensureTimer()
    {
        if (timer)
            return;
        timer = new QTimer(QCoreApplication::instance());
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, timer, [this] {
            if (!Clock::current().isManual())
                runDue(Clock::current().now());
            rearm();
        });
    }

    // Arms the Qt timer for the earliest entry; only with the system clock.
    void rearm()
    {
        auto* app = QCoreApplication::instance();
        if (!app)
            return;
        if (QThread::currentThread() != app->thread()) {
            QMetaObject::invokeMethod(app, [this] { rearm(); }, Qt::QueuedConnection);
            return;
        }
        ensureTimer();
        Date earliest;
        {
            QMutexLocker lock(&mutex);
            if (entries.empty() || Clock::current().isManual()) {
                timer->stop();
                return;
            }
            earliest = entries.begin()->first.first;
        }
        const double delay = earliest.timeIntervalSinceDate(Clock::current().now());
        timer->start(delay <= 0.0 ? 0 : static_cast<int>(std::min(delay * 1000.0 + 0.5, 2.0e9)));
    }
};

Scheduler::Scheduler() : d(std::make_unique<Impl>()) {}
Scheduler::~Scheduler() = default;

Scheduler& Scheduler::shared()
{
    static Scheduler* scheduler = new Scheduler; // outlives the application object
    return *scheduler;
}

Scheduler::Id Scheduler::schedule(double delay, double repeatInterval, const void* target, std::function<void()> work)
{
    Id id;
    {
        QMutexLocker lock(&d->mutex);
        id = d->nextId++;
        const Date due = Clock::current().now().addingTimeInterval(std::max(0.0, delay));
        d->entries.emplace(Impl::Key{due, id},
                           Impl::Entry{repeatInterval, target, std::make_shared<std::function<void()>>(std::move(work))});
        d->dueById.emplace(id, due);
    }
    d->rearm();
    return id;
}

void Scheduler::cancel(Id id)
{
    QMutexLocker lock(&d->mutex);
    d->eraseLocked(id);
}

void Scheduler::cancelTarget(const void* target)
{
    if (!target)
        return; // untargeted calls belong to no one
    QMutexLocker lock(&d->mutex);
    std::vector<Id> ids;
    for (Impl::Running& run : d->running)
        if (run.target == target)
            run.cancelled = true;
    for (const auto& [key, entry] : d->entries)
        if (entry.target == target)
            ids.push_back(key.second);
    for (Id id : ids)
        d->eraseLocked(id);
}

bool Scheduler::isScheduled(Id id) const
{
    QMutexLocker lock(&d->mutex);
    return d->dueById.contains(id)
        || std::any_of(d->running.begin(), d->running.end(), [id](const Impl::Running& run) { return run.id == id && !run.cancelled; });
}

void Scheduler::clockChanged()
{
    d->rearm();
}

void Scheduler::advanceManualClock(ManualClock& clock, Date until)
{
    Impl::Key key;
    Impl::Entry entry;
    // Firings due within this advance all run, each at its own time; only what was already
    // overdue when the advance began is collapsed.
    const Date start = clock.m_now;
    while (d->takeDue(until, key, entry)) {
        if (key.first > clock.m_now)
            clock.m_now = key.first;
        (*entry.work)();
        d->finishRun(key, entry, start);
    }
    if (until > clock.m_now)
        clock.m_now = until;
}

} // namespace platform
