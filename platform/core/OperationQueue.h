#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace platform {

class OperationQueue;

// One unit of background work. Work that runs long checks isCancelled() now and then.
class Operation {
public:
    using Work = std::function<void(Operation&)>;

    explicit Operation(Work work);
    ~Operation();
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

    // A cancelled operation that has not started never runs; a running one sees isCancelled().
    void cancel();
    bool isCancelled() const;
    bool isExecuting() const;
    bool isFinished() const;
    void waitUntilFinished() const;

    // Runs on the operation's thread after the work (or after cancellation).
    void setCompletion(std::function<void()> completion);

private:
    friend class OperationQueue;
    void run();
    struct State;
    std::unique_ptr<State> d;
};
using OperationRef = std::shared_ptr<Operation>;

// Runs operations on background threads: at most maxConcurrentOperationCount at once
// (1 makes the queue serial and keeps the order of adding).
class OperationQueue {
public:
    static constexpr int DefaultMaxConcurrentOperationCount = -1; // one per core

    explicit OperationQueue(QString name = {}, int maxConcurrentOperationCount = DefaultMaxConcurrentOperationCount);
    // Cancels what has not started and waits for what runs.
    ~OperationQueue();
    OperationQueue(const OperationQueue&) = delete;
    OperationQueue& operator=(const OperationQueue&) = delete;

    OperationRef addOperation(OperationRef operation);
    OperationRef addOperationWithBlock(std::function<void()> block);

    void cancelAllOperations();
    void setSuspended(bool suspended);
    bool isSuspended() const;
    void waitUntilAllOperationsAreFinished();
    // Operations queued or running.
    int operationCount() const;

    int maxConcurrentOperationCount() const;
    void setMaxConcurrentOperationCount(int count);
    const QString& name() const { return m_name; }

    // The queue whose operation runs on the calling thread, or null.
    static OperationQueue* currentQueue();

private:
    void workerLoop();
    QString m_name;
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The application's one shared background queue, created on first use under a lock.
OperationQueue& sharedOperationQueue();

} // namespace platform
