#pragma once

#include "src/core/calc/TarvikBackgroundTask.h"
#include "src/core/calc/TarvikBackgroundTaskTarget.h"

#include "platform/core/OperationQueue.h"

#include <QList>
#include <any>
#include <memory>

// Posted on the main thread with the processor as object: each time a task starts, and once
// when the processor looks for a next task and finds none.
inline const QString kTarvikBackgroundProcessorTaskStartedNotificationName =
    QStringLiteral("kTarvikBackgroundProcessorTaskStartedNotificationName");
inline const QString kTarvikBackgroundProcessorTaskCompletedNotificationName =
    QStringLiteral("kTarvikBackgroundProcessorTaskCompletedNotificationName");

// One activity's result on its way from the worker to the main thread.
struct TarvikBackgroundTaskResult {
    TarvikBackgroundTask::Ref task;
    QString activityId;
    std::any results;
};

// Runs a document's heavy per-activity work one task at a time, one activity at a time, on
// its serial queue "TarvikBackgroundProcessor Queue". The worker reads only what was captured
// for it when its task started (snapshots, the athlete's clone, the target's context) and the
// tracks it loads; each result is applied on the main thread while the worker waits.
// Everything but the worker loop runs on the main thread.
class TarvikBackgroundProcessor {
public:
    explicit TarvikBackgroundProcessor(TarvikBackgroundProcessorData& data);
    // Cancels every task and waits for the worker, which is never left waiting on the main thread.
    ~TarvikBackgroundProcessor();
    TarvikBackgroundProcessor(const TarvikBackgroundProcessor&) = delete;
    TarvikBackgroundProcessor& operator=(const TarvikBackgroundProcessor&) = delete;

    // Queues the task; starts it at once when none runs.
    void addTask(TarvikBackgroundTask::Ref task);
    // Drops the pending tasks of the type; the current one of that type stops after the
    // activity it is working on, whose result is still applied.
    void cancelTasksOfType(qint32 type);
    bool isBusy() const { return m_currentTask || !m_pendingTasks.isEmpty(); }
    const TarvikBackgroundTask::Ref& currentTask() const { return m_currentTask; }
    const QList<TarvikBackgroundTask::Ref>& pendingTasks() const { return m_pendingTasks; }
    // The serial queue "TarvikBackgroundProcessor Queue".
    platform::OperationQueue& queue() { return *m_queue; }
    // The owner under which results reach the data (platform::DataHold): while a save of the
    // document reads the data, they wait. Null: they are applied at the next turn.
    void setDataHoldOwner(const void* owner);

private:
    struct Shared;

    void startNextTask();
    void resolveActivitiesForTask(TarvikBackgroundTask& task);
    void makeAthleteCloneForTask(TarvikBackgroundTask& task);
    static void runTaskInBackground(const std::shared_ptr<Shared>& shared, const TarvikBackgroundTask::Ref& task);
    static void processActivity(const std::shared_ptr<Shared>& shared, const TarvikBackgroundTask::Ref& task,
                                const TarvikActivitySnapshot& snapshot);
    void applyTaskResult(const TarvikBackgroundTaskResult& result);
    void taskCompleted(const TarvikBackgroundTask::Ref& task);

    TarvikBackgroundProcessorData& m_data;
    std::shared_ptr<Shared> m_shared;
    std::unique_ptr<platform::OperationQueue> m_queue;
    QList<TarvikBackgroundTask::Ref> m_pendingTasks;
    TarvikBackgroundTask::Ref m_currentTask;
};
