/*
 * Fixture for sync manager tests. It builds a document's data with undo grouping by event, and a
 * manager with no window and its UI suppressed. It also records every notice whose name starts
 * with the manager's prefix. Tests start a run, then waitUntil or waitForRunEnd turn the event
 * loop until the wanted notice is recorded. noticeNames, lastNotice and count read that record
 * under noticeMutex, the same lock the observer takes. TearDown releases the manager and drains
 * the main queue before dropping the observation, so notices posted while the manager goes away
 * are still recorded.
 */
#pragma once

// A document's data with a real undo manager grouping by event, a sync manager without
// interface and a record of its notices.
#include "src/app/TarvikSyncManager.h"
#include "src/core/data/DataTestSupport.h"

#include "platform/core/MainQueue.h"
#include "platform/core/NotificationCenter.h"
#include "support/TestData.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <mutex>

namespace tarvik::test {

// One captured notice. The object is kept only as an address to compare against and is never
// dereferenced here.
struct RecordedNotice {
    QString name;
    const void* object = nullptr;
    QVariantMap userInfo;
};

class SyncManagerTest : public DataTest {
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        undo.setGroupsByEvent(true);
        manager = std::make_unique<TarvikSyncManager>(data, nullptr);
        manager->setSuppressUI(true);
        // The filter inside the observer drops every notice not named with the manager's prefix,
        // so the record holds only the manager's own notices.
        observation = platform::NotificationCenter::defaultCenter().observe(
            QString(), nullptr, [this](const platform::Notification& notice) {
                if (!notice.name.startsWith(QStringLiteral("kTarvikSyncManager")))
                    return;
                std::lock_guard lock(noticeMutex);
                notices.append({notice.name, notice.object, notice.userInfo});
            });
    }
    void TearDown() override
    {
        // The manager goes first and the queue is drained while the observation still exists, so
        // blocks the manager queued still run and their notices are recorded.
        manager.reset();
        platform::MainQueue::drain();
        observation.reset();
        DataTest::TearDown();
    }

    static QUrl sample(const QString& relative) { return QUrl::fromLocalFile(samplePath(relative)); }

    QStringList noticeNames()
    {
        std::lock_guard lock(noticeMutex);
        QStringList names;
        for (const RecordedNotice& notice : notices)
            names << notice.name;
        return names;
    }
    std::optional<RecordedNotice> lastNotice(const QString& name)
    {
        std::lock_guard lock(noticeMutex);
        // Scans from the end so the most recent notice of that name wins; an empty record or an
        // unmatched name gives nullopt.
        for (qsizetype index = notices.size() - 1; index >= 0; --index)
            if (notices.at(index).name == name)
                return notices.at(index);
        return std::nullopt;
    }
    int count(const QString& name) { return int(noticeNames().count(name)); }

    // Turns the main event loop until `done` answers true (at most a minute).
    template <class Done>
    static bool waitUntil(Done done)
    {
        // 60000 ms is the one-minute limit; each turn processes events for at most 5 ms before
        // `done` is asked again.
        QDeadlineTimer deadline(60000);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Drained after the loop so main-queue work queued by the last events runs before the
        // final answer.
        platform::MainQueue::drain();
        return done();
    }
    // Waits for the next finished notice.
    bool waitForRunEnd()
    {
        // Compares against finishedSeen rather than zero, so each call waits for one more finished
        // notice than the last call saw. For example, after two runs finishedSeen is 2 and the
        // next call waits for a third.
        const int before = finishedSeen;
        const bool ended = waitUntil([&] { return count(kTarvikSyncManagerFinishedDataImportNotificationName) > before; });
        finishedSeen = count(kTarvikSyncManagerFinishedDataImportNotificationName);
        return ended;
    }
    qint64 finishedCount()
    {
        const auto notice = lastNotice(kTarvikSyncManagerFinishedDataImportNotificationName);
        // -1 means no finished notice was recorded, as distinct from a run that imported 0.
        return notice ? notice->userInfo.value(kTarvikSyncManagerFinishedDataImportNumberOfNewActivitiesKey).toLongLong()
                      : -1;
    }
    // After every run, whatever happened in it.
    void expectRunClosed()
    {
        // A run must leave no undo group open, event grouping restored, no import going on and no
        // sheet controller.
        EXPECT_EQ(undo.groupingLevel(), 0);
        EXPECT_TRUE(undo.groupsByEvent());
        EXPECT_FALSE(manager->isCurrentlyImporting());
        EXPECT_EQ(manager->sheetController(), nullptr);
    }

    std::unique_ptr<TarvikSyncManager> manager;
    platform::NotificationObservation observation;
    std::mutex noticeMutex;
    QList<RecordedNotice> notices;
    // Finished notices already counted by waitForRunEnd.
    int finishedSeen = 0;
};

} // namespace tarvik::test
