#include "src/core/calc/TarvikBackgroundProcessor.h"

#include "src/core/library/TarvikAthlete.h"
#include "src/core/model/Activity.h"

#include "platform/core/DataHold.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/NotificationCenter.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <condition_variable>
#include <mutex>

// What the processor and its worker share. `processor` is read and cleared on the main thread
// only; the worker reads `closed` under the lock.
struct TarvikBackgroundProcessor::Shared {
    std::mutex mutex;
    std::condition_variable changed;
    bool closed = false;
    TarvikBackgroundProcessor* processor = nullptr;
    const void* dataHoldOwner = nullptr; // guarded by the lock

    bool isClosed()
    {
        std::lock_guard lock(mutex);
        return closed;
    }

    // Worker: runs `work` on the main thread with the processor, unless it has shut down. The
    // worker posts under the lock and the main thread takes it first, so that everything the
    // worker did before posting is ordered before the work (also for tools that cannot see
    // inside the event loop).
    void postToMainThread(const std::shared_ptr<Shared>& self, std::function<void(TarvikBackgroundProcessor&)> work)
    {
        std::lock_guard lock(mutex);
        platform::DataHold::async(dataHoldOwner, [self, work = std::move(work)] {
            {
                std::lock_guard ordered(self->mutex);
            }
            TarvikBackgroundProcessor* owner = self->processor;
            if (!owner)
                return;
            try {
                work(*owner);
            } catch (const std::exception& exception) {
                platform::logLine(QStringLiteral("Background Processor: Main-thread step failed: %1")
                                      .arg(QString::fromUtf8(exception.what())));
            }
        });
    }

    // Worker: the same, waiting until the work has returned or the processor has shut down.
    void runOnMainThreadAndWait(const std::shared_ptr<Shared>& self, std::function<void(TarvikBackgroundProcessor&)> work)
    {
        auto done = std::make_shared<bool>(false); // guarded by the lock
        postToMainThread(self, [self, done, work = std::move(work)](TarvikBackgroundProcessor& owner) {
            // Also when the work throws: the worker must not wait for good.
            const auto signal = qScopeGuard([&] {
                std::lock_guard lock(self->mutex);
                *done = true;
                self->changed.notify_all();
            });
            work(owner);
        });
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return *done || closed; });
    }
};

void TarvikBackgroundProcessor::setDataHoldOwner(const void* owner)
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->dataHoldOwner = owner;
}

TarvikBackgroundProcessor::TarvikBackgroundProcessor(TarvikBackgroundProcessorData& data)
    : m_data(data),
      m_shared(std::make_shared<Shared>()),
      m_queue(std::make_unique<platform::OperationQueue>(QStringLiteral("TarvikBackgroundProcessor Queue"), 1))
{
    m_shared->processor = this;
}

TarvikBackgroundProcessor::~TarvikBackgroundProcessor()
{
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->closed = true;
    }
    m_shared->processor = nullptr;
    m_shared->changed.notify_all();
    if (m_currentTask)
        m_currentTask->cancel();
    m_queue->cancelAllOperations();
    m_queue.reset(); // joins the worker, which no longer waits on the main thread
}

void TarvikBackgroundProcessor::addTask(TarvikBackgroundTask::Ref task)
{
    if (!task)
        return;
    m_pendingTasks.append(std::move(task));
    if (!m_currentTask)
        startNextTask();
}

void TarvikBackgroundProcessor::cancelTasksOfType(qint32 type)
{
    qsizetype removed = 0;
    for (qsizetype position = m_pendingTasks.size() - 1; position >= 0; --position)
        if (m_pendingTasks[position]->type() == type) {
            m_pendingTasks.removeAt(position);
            ++removed;
        }
    if (m_currentTask && m_currentTask->type() == type) {
        platform::logLine(QStringLiteral("Background Processor: Canceling current task"));
        m_currentTask->cancel();
    }
    if (removed > 0)
        platform::logLine(QStringLiteral("Background Processor: Canceled %1 scheduled tasks").arg(removed));
}

void TarvikBackgroundProcessor::startNextTask()
{
    if (m_pendingTasks.isEmpty()) {
        platform::NotificationCenter::defaultCenter().post(kTarvikBackgroundProcessorTaskCompletedNotificationName, this);
        return;
    }
    m_currentTask = m_pendingTasks.takeFirst();
    TarvikBackgroundTask::Ref task = m_currentTask;
    makeAthleteCloneForTask(*task);
    resolveActivitiesForTask(*task);
    TarvikBackgroundTaskTarget* target = m_data.backgroundTaskTarget(task->type());
    task->setTarget(target);
    if (target)
        task->setContext(target->backgroundTaskContext(*task));
    m_queue->addOperationWithBlock([shared = m_shared, task] { runTaskInBackground(shared, task); });
    platform::NotificationCenter::defaultCenter().post(kTarvikBackgroundProcessorTaskStartedNotificationName, this);
}

void TarvikBackgroundProcessor::resolveActivitiesForTask(TarvikBackgroundTask& task)
{
    // One table for the whole task: the data root's index is a copy.
    const QHash<QString, platform::Ref<Activity>> index = m_data.activityIndex();
    auto snapshots = std::make_shared<TarvikActivitySnapshots>(task.athleteClone().get());
    std::vector<TarvikActivitySnapshot>& resolved = task.resolvedActivities();
    resolved.clear();
    resolved.reserve(size_t(task.activityIds().size()));
    for (const QString& id : task.activityIds()) {
        const platform::Ref<Activity> activity = index.value(id);
        if (!activity)
            continue;
        if (std::optional<TarvikActivitySnapshot> snapshot = snapshots->snapshotOf(activity))
            resolved.push_back(std::move(*snapshot));
    }
    task.setSnapshots(std::move(snapshots));
}

void TarvikBackgroundProcessor::makeAthleteCloneForTask(TarvikBackgroundTask& task)
{
    platform::Ref<TarvikAthlete> clone = TarvikAthlete::initForImport();
    clone->copyDataForImportFrom(m_data.athlete());
    task.setAthleteClone(std::move(clone));
}

void TarvikBackgroundProcessor::runTaskInBackground(const std::shared_ptr<Shared>& shared,
                                                    const TarvikBackgroundTask::Ref& task)
{
    std::vector<TarvikActivitySnapshot>& activities = task->resolvedActivities();
    const qsizetype count = qsizetype(activities.size());
    platform::logLine(QStringLiteral("Running background task: %1 (%2 activities)")
                          .arg(TarvikBackgroundTask::nameForType(task->type()))
                          .arg(count));
    QElapsedTimer elapsed;
    elapsed.start();
    // By position: the list is never shifted.
    qsizetype next = 0;
    while (next < count && !task->isCancelled() && !shared->isClosed()) {
        processActivity(shared, task, activities[size_t(next)]);
        activities[size_t(next)] = {}; // the copy goes before the next track is loaded
        ++next;
    }
    platform::logLine(QStringLiteral("Background Processor: Task finished - %1 activities left unprocessed (%2s)")
                          .arg(count - next)
                          .arg(double(elapsed.nsecsElapsed()) / 1e9, 0, 'f', 2));
    shared->postToMainThread(shared, [task](TarvikBackgroundProcessor& owner) { owner.taskCompleted(task); });
}

void TarvikBackgroundProcessor::processActivity(const std::shared_ptr<Shared>& shared,
                                                const TarvikBackgroundTask::Ref& task,
                                                const TarvikActivitySnapshot& snapshot)
{
    const qint32 type = task->type();
    TarvikBackgroundTaskTarget* target = task->target();
    if (!target || type < TarvikBackgroundTaskTypeFindSegments || type > TarvikBackgroundTaskTypeUpdateSegmentMatches)
        return;
    std::any results;
    try {
        const TrackRef track = snapshot.loadTrack ? snapshot.loadTrack() : nullptr;
        if (!track || track->empty())
            return;
        results = target->processBackgroundTaskWithActivity(*snapshot.activity, track, type, task->info(),
                                                            *task->athleteClone(), task->context().get());
    } catch (const std::exception& exception) {
        platform::logLine(QStringLiteral("Background Processor: Skipped activity %1: %2")
                              .arg(snapshot.uniqueId, QString::fromUtf8(exception.what())));
        return;
    }
    if (!results.has_value())
        return;
    TarvikBackgroundTaskResult result{task, snapshot.uniqueId, std::move(results)};
    // The worker waits, so the result on its stack outlives the work; a shut-down processor
    // runs no work.
    shared->runOnMainThreadAndWait(shared, [&result](TarvikBackgroundProcessor& owner) { owner.applyTaskResult(result); });
}

void TarvikBackgroundProcessor::applyTaskResult(const TarvikBackgroundTaskResult& result)
{
    const qint32 type = result.task->type();
    TarvikBackgroundTaskTarget* target = m_data.backgroundTaskTarget(type);
    // The activity may have left the document while its result was on the way.
    const platform::Ref<Activity> activity = m_data.activityWithId(result.activityId);
    if (!target || !activity)
        return;
    target->applyBackgroundTaskResults(result.results, *activity, type, result.task->info());
}

void TarvikBackgroundProcessor::taskCompleted(const TarvikBackgroundTask::Ref& task)
{
    if (task != m_currentTask)
        return;
    m_currentTask.reset();
    startNextTask();
}
