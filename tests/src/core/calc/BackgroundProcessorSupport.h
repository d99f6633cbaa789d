#pragma once

// The background processor's surroundings in tests and benchmarks: a data root double holding
// real activities with in-memory tracks, its notifications in order, and waiting on the main
// thread's event loop with a time-out that only guards against a hang.

#include "fixtures/SyntheticTrack.h"

#include "src/core/calc/TarvikBackgroundProcessor.h"
#include "src/core/library/TarvikAthlete.h"
#include "src/core/model/Activity.h"

#include "platform/core/MainQueue.h"
#include "platform/core/NotificationCenter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace tarvik::test {

// Runs the main thread's event loop until `done` holds; false after the time-out.
template <class Predicate>
bool runMainLoopUntil(Predicate done, int timeoutMilliseconds = 60000)
{
    QTimer wake; // processEvents also returns now and then without a posted event
    wake.start(50);
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done()) {
        if (elapsed.elapsed() > timeoutMilliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// A gate that worker code waits at until the test opens it.
class Gate {
public:
    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    void waitUntilOpen()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

class FakeProcessorData : public TarvikBackgroundProcessorData {
public:
    QHash<QString, platform::Ref<Activity>> activityIndex() const override { return activities; }
    platform::Ref<Activity> activityWithId(const QString& uniqueId) const override { return activities.value(uniqueId); }
    TarvikAthlete& athlete() const override { return *athleteRef; }
    TarvikBackgroundTaskTarget* backgroundTaskTarget(qint32 type) const override
    {
        if (type == 1 && typeOneTarget)
            return typeOneTarget;
        return type >= 0 && type <= 2 ? target : nullptr;
    }

    // Activities with in-memory tracks of `points` one-second samples.
    QList<platform::Ref<Activity>> addActivities(int count, double seconds = 30.0)
    {
        QList<platform::Ref<Activity>> made;
        for (int index = 0; index < count; ++index) {
            auto activity = activityWithTrack(SyntheticTrack().straight(seconds, 3.0).heartrate(constant(140)).build());
            activities.insert(activity->uniqueId(), activity);
            made.append(activity);
        }
        return made;
    }

    QHash<QString, platform::Ref<Activity>> activities;
    platform::Ref<TarvikAthlete> athleteRef = std::make_shared<TarvikAthlete>();
    TarvikBackgroundTaskTarget* target = nullptr;
    TarvikBackgroundTaskTarget* typeOneTarget = nullptr;
};

// The processor's notifications in the order they came, with isBusy at each.
struct NotificationLog {
    explicit NotificationLog(const TarvikBackgroundProcessor& processor)
    {
        auto& center = platform::NotificationCenter::defaultCenter();
        for (const QString& name : {kTarvikBackgroundProcessorTaskStartedNotificationName,
                                    kTarvikBackgroundProcessorTaskCompletedNotificationName})
            tokens.push_back(center.observe(name, &processor, [this, &processor](const platform::Notification& note) {
                names.append(note.name == kTarvikBackgroundProcessorTaskStartedNotificationName ? QStringLiteral("started")
                                                                                                : QStringLiteral("completed"));
                busy.append(processor.isBusy());
            }));
    }
    int completedCount() const { return int(names.count(QStringLiteral("completed"))); }

    std::vector<platform::NotificationObservation> tokens;
    QStringList names;
    QList<bool> busy;
};

} // namespace tarvik::test
