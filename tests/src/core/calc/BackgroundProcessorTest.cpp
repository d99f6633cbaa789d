/*
 * Tests the background processor, which runs tasks one after another: each activity is processed
 * on a worker and its result is applied on the main thread. RecordingTarget stands in for the real
 * work and records both sides. Its hooks let a test block the worker with a Gate, or act in the
 * middle of an apply, for example by cancelling a task or removing an activity. Each test pumps
 * the main loop with runMainLoopUntil until NotificationLog sees one "completed". It then compares
 * processed and applied ids, notification names, busy flags and log lines. The archive tests
 * round-trip a task through the keyed archiver and check that forged archives with values of the
 * wrong kind are refused.
 */
#include "BackgroundProcessorSupport.h"

#include "support/LogCapture.h"

#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"

#include <gtest/gtest.h>
#include <set>

using namespace tarvik::test;

namespace {

// Records what the worker processed and what the main thread applied; hooks let a test act
// at a given activity (on the worker before processing, on the main thread while applying).
class RecordingTarget : public TarvikBackgroundTaskTarget {
public:
    // Runs on the worker. The hook is called before the mutex is taken, so a hook that blocks
    // never holds the lock that processedIds() needs on the main thread. An id listed in
    // nilResults gives an empty std::any. Any other id gives "type/id", for example "1/<id>", and
    // the apply side checks that this text ends with the id.
    std::any processBackgroundTaskWithActivity(const Activity& activity, const TrackRef& track, qint32 type,
                                               const QVariantMap&, TarvikAthlete&,
                                               const TarvikBackgroundTaskContext*) override
    {
        const QString id = activity.uniqueId();
        if (beforeProcessing)
            beforeProcessing(id);
        {
            std::lock_guard lock(mutex);
            processed.append(id);
            // Both flags only ever go from true to false, so one call on the main thread, or one
            // call with a document object, fails the whole test.
            processedOffMainThread = processedOffMainThread && !platform::MainQueue::isMainThread();
            // originals holds the addresses of the document's own activities, so a match here
            // means the worker was handed the original instead of a copy.
            processedCopies = processedCopies && !originals.contains(&activity);
            // Sums the points of every track loaded, which one test compares against the expected
            // total over all activities.
            pointsSeen += qint64(track->size());
        }
        // An empty result marks "nothing to apply"; the test for such activities expects them to
        // be missing from applied.
        if (nilResults.contains(id))
            return {};
        return std::any(QStringLiteral("%1/%2").arg(type).arg(id));
    }
    // Runs on the main thread. The id is appended before whileApplying runs, so a hook that
    // cancels here still finds the current activity counted as applied.
    void applyBackgroundTaskResults(const std::any& results, Activity& activity, qint32, const QVariantMap&) override
    {
        EXPECT_TRUE(platform::MainQueue::isMainThread());
        EXPECT_TRUE(std::any_cast<QString>(results).endsWith(activity.uniqueId()));
        applied.append(activity.uniqueId());
        if (whileApplying)
            whileApplying(activity.uniqueId());
    }
    // Returns a copy taken under the lock, because the worker may be appending at the same time.
    QStringList processedIds()
    {
        std::lock_guard lock(mutex);
        return processed;
    }

    std::function<void(const QString&)> beforeProcessing; // worker
    std::function<void(const QString&)> whileApplying;    // main thread
    // nilResults and originals are filled before the processor is created and are only read after
    // that, so the worker reads them without the mutex.
    std::set<QString> nilResults;
    std::set<const Activity*> originals;
    // Touched only on the main thread, so it needs no lock.
    QStringList applied;

    // Guards processed, both flags and pointsSeen, which the worker writes.
    std::mutex mutex;
    QStringList processed;
    bool processedOffMainThread = true;
    bool processedCopies = true;
    qint64 pointsSeen = 0;
};


// target is declared before data, so it already exists when the constructor stores its address as
// the data's target. log collects log lines for the whole test.
class BackgroundProcessorTest : public ::testing::Test {
protected:
    BackgroundProcessorTest() { data.target = &target; }

    // Every task gets the same info map; the recording target ignores it.
    TarvikBackgroundTask::Ref taskOver(qint32 type, const QList<platform::Ref<Activity>>& activities)
    {
        return TarvikBackgroundTask::backgroundTaskWithType(type, activities, QVariantMap{{QStringLiteral("k"), 1}});
    }
    static QStringList idsOf(const QList<platform::Ref<Activity>>& activities)
    {
        QStringList ids;
        for (const auto& activity : activities)
            ids.append(activity->uniqueId());
        return ids;
    }

    RecordingTarget target;
    FakeProcessorData data;
    LogCapture log;
};

} // namespace

// The Gate holds the worker inside the first task, so the second addTask is made while the first
// task is still running.
TEST_F(BackgroundProcessorTest, TasksRunOneAfterAnotherWithStartedStartedCompleted)
{
    const auto first = data.addActivities(3);
    const auto second = data.addActivities(2);
    for (const auto& activity : data.activities)
        target.originals.insert(activity.get());
    Gate gate;
    target.beforeProcessing = [&](const QString&) { gate.waitUntilOpen(); };

    TarvikBackgroundProcessor processor(data);
    NotificationLog notifications(processor);
    EXPECT_FALSE(processor.isBusy());
    processor.addTask(taskOver(1, first));
    EXPECT_TRUE(processor.isBusy());
    // "started" is sent synchronously by the first addTask, before any event loop has run.
    EXPECT_EQ(notifications.names, QStringList{QStringLiteral("started")});

    // Added while the first runs, the second only waits.
    processor.addTask(taskOver(2, second));
    // The second task waits in the queue and sends nothing until the first one ends.
    EXPECT_EQ(processor.pendingTasks().size(), 1);
    EXPECT_EQ(notifications.names.size(), 1);

    gate.open();
    ASSERT_TRUE(runMainLoopUntil([&] { return notifications.completedCount() == 1; }));
    // Each task sends one "started", but only one "completed" is sent, once the queue runs dry;
    // busy stays true until that last notification.
    EXPECT_EQ(notifications.names, (QStringList{"started", "started", "completed"}));
    EXPECT_EQ(notifications.busy, (QList<bool>{true, true, false}));
    EXPECT_FALSE(processor.isBusy());
    // Activities are applied in task order, and within each task in list order.
    EXPECT_EQ(target.applied, idsOf(first) + idsOf(second));
    EXPECT_EQ(target.processedIds(), target.applied);
    // The worker read copies, never the document's activities, and loaded whole tracks.
    EXPECT_TRUE(target.processedOffMainThread);
    EXPECT_TRUE(target.processedCopies);
    // The expected total is 5 activities times the point count of one track, which relies on every
    // added activity having a track of the same length.
    EXPECT_EQ(target.pointsSeen, 5 * qint64(data.activities.begin().value()->track()->size()));
    // Type 1 is logged as "Zones Index Update" and type 2 as "Update Segment Matches", each with
    // the number of activities.
    EXPECT_TRUE(log.lines.contains(QStringLiteral("Running background task: Zones Index Update (3 activities)")));
    EXPECT_TRUE(log.lines.contains(QStringLiteral("Running background task: Update Segment Matches (2 activities)")));
}

// The type 2 task starts at once and is held by the gate. The pending queue is then type 1, keep
// (type 0), type 1.
TEST_F(BackgroundProcessorTest, CancellingATypeDropsItsPendingTasksFromTheBack)
{
    const auto activities = data.addActivities(1);
    Gate gate;
    target.beforeProcessing = [&](const QString&) { gate.waitUntilOpen(); };
    TarvikBackgroundProcessor processor(data);
    NotificationLog notifications(processor);
    processor.addTask(taskOver(2, activities));
    const auto keep = taskOver(0, activities);
    processor.addTask(taskOver(1, activities));
    processor.addTask(keep);
    processor.addTask(taskOver(1, activities));

    // Both pending type 1 tasks go, which matches "Canceled 2". The running task is type 2, so the
    // current task is not cancelled.
    processor.cancelTasksOfType(1);
    EXPECT_EQ(processor.pendingTasks(), QList<TarvikBackgroundTask::Ref>{keep});
    EXPECT_TRUE(log.lines.contains(QStringLiteral("Background Processor: Canceled 2 scheduled tasks")));
    EXPECT_FALSE(log.lines.contains(QStringLiteral("Background Processor: Canceling current task")));

    gate.open();
    ASSERT_TRUE(runMainLoopUntil([&] { return notifications.completedCount() == 1; }));
    // Only the type 2 task and keep run, giving two "started" notifications.
    EXPECT_EQ(notifications.names, (QStringList{"started", "started", "completed"}));
}

TEST_F(BackgroundProcessorTest, CancellingTheCurrentTaskAppliesItsActivityAndStartsTheNext)
{
    const auto ten = data.addActivities(10);
    const auto next = data.addActivities(1);
    TarvikBackgroundProcessor processor(data);
    NotificationLog notifications(processor);
    // Cancels from inside the apply of the third activity, while the type 1 task is still the
    // current task.
    target.whileApplying = [&](const QString& id) {
        if (id == ten[2]->uniqueId())
            processor.cancelTasksOfType(1);
    };
    processor.addTask(taskOver(1, ten));
    processor.addTask(taskOver(0, next));
    ASSERT_TRUE(runMainLoopUntil([&] { return notifications.completedCount() == 1; }));

    // ten[0..2] are applied, including ten[2], whose apply was already under way. The other 7 of
    // the 10 are dropped, and the type 0 task then runs normally.
    EXPECT_EQ(target.applied, idsOf(ten.mid(0, 3)) + idsOf(next));
    EXPECT_TRUE(log.lines.contains(QStringLiteral("Background Processor: Canceling current task")));
    EXPECT_TRUE(std::any_of(log.lines.begin(), log.lines.end(), [](const QString& line) {
        return line.startsWith(QStringLiteral("Background Processor: Task finished - 7 activities left unprocessed ("));
    }));
    EXPECT_EQ(notifications.names, (QStringList{"started", "started", "completed"}));
}

// The queue is suspended, so the task's worker cannot start before the cancel lands.
TEST_F(BackgroundProcessorTest, ATaskCancelledBeforeItsWorkerBeganProcessesNothingAndCompletes)
{
    const auto activities = data.addActivities(4);
    TarvikBackgroundProcessor processor(data);
    NotificationLog notifications(processor);
    processor.queue().setSuspended(true);
    processor.addTask(taskOver(1, activities));
    processor.cancelTasksOfType(1);
    processor.queue().setSuspended(false);
    ASSERT_TRUE(runMainLoopUntil([&] { return notifications.completedCount() == 1; }));
    // Nothing was processed, yet the task still completes and reports all 4 activities as
    // unprocessed.
    EXPECT_TRUE(target.processedIds().isEmpty());
    EXPECT_FALSE(processor.isBusy());
    EXPECT_TRUE(std::any_of(log.lines.begin(), log.lines.end(), [](const QString& line) {
        return line.startsWith(QStringLiteral("Background Processor: Task finished - 4 activities left unprocessed"));
    }));
}

// Activity [1] blocks on the worker until the main thread has removed it from the document during
// the apply of [0]. Activity [2] returns an empty result.
TEST_F(BackgroundProcessorTest, ResultsOfActivitiesThatLeftTheDocumentOrGaveNothingAreNotApplied)
{
    const auto activities = data.addActivities(4);
    const QString removed = activities[1]->uniqueId();
    const QString nothing = activities[2]->uniqueId();
    target.nilResults.insert(nothing);
    Gate removedOnMainThread;
    target.beforeProcessing = [&](const QString& id) {
        if (id == removed)
            removedOnMainThread.waitUntilOpen();
    };
    target.whileApplying = [&](const QString& id) {
        // While the first result is applied the worker waits; the second activity leaves then.
        if (id == activities[0]->uniqueId()) {
            data.activities.remove(removed);
            removedOnMainThread.open();
        }
    };
    TarvikBackgroundProcessor processor(data);
    NotificationLog notifications(processor);
    processor.addTask(taskOver(1, activities));
    ASSERT_TRUE(runMainLoopUntil([&] { return notifications.completedCount() == 1; }));
    // The worker still processes all 4 activities, including the removed one. Only [0] and [3] are
    // applied: [1] is no longer in the document and [2] has no result.
    EXPECT_EQ(target.processedIds().size(), 4);
    EXPECT_EQ(target.applied, (QStringList{activities[0]->uniqueId(), activities[3]->uniqueId()}));
}

TEST_F(BackgroundProcessorTest, MissingActivitiesAndTracksAreSkipped)
{
    const auto activities = data.addActivities(1);
    // A default Activity is put in the document without a track.
    const auto trackless = std::make_shared<Activity>();
    data.activities.insert(trackless->uniqueId(), trackless);
    TarvikBackgroundProcessor processor(data);
    NotificationLog notifications(processor);

    // Only removed activities: 0 activities, and the task completes.
    auto gone = TarvikBackgroundTask::backgroundTaskWithType(1, data.addActivities(2), {});
    for (const QString& id : gone->activityIds())
        data.activities.remove(id);
    processor.addTask(gone);
    // The activity without a track is skipped, and only activities[0] reaches the target.
    processor.addTask(taskOver(1, {trackless, activities[0]}));
    // One "completed" covers both tasks, because it is sent only after the queue empties.
    ASSERT_TRUE(runMainLoopUntil([&] { return notifications.completedCount() == 1; }));
    EXPECT_TRUE(log.lines.contains(QStringLiteral("Running background task: Zones Index Update (0 activities)")));
    EXPECT_EQ(target.processedIds(), QStringList{activities[0]->uniqueId()});
    EXPECT_EQ(target.applied, QStringList{activities[0]->uniqueId()});
}

TEST_F(BackgroundProcessorTest, UnknownTypesWalkTheirActivitiesWithoutATarget)
{
    TarvikBackgroundProcessor processor(data);
    NotificationLog notifications(processor);
    processor.addTask(taskOver(7, data.addActivities(2)));
    ASSERT_TRUE(runMainLoopUntil([&] { return notifications.completedCount() == 1; }));
    EXPECT_TRUE(target.processedIds().isEmpty());
    // Type 7 has no name, which leaves two spaces after the colon, and no target is called for it.
    EXPECT_TRUE(log.lines.contains(QStringLiteral("Running background task:  (2 activities)")));
}

TEST_F(BackgroundProcessorTest, DestroyingABusyProcessorReturnsAndAppliesNothingMore)
{
    const auto activities = data.addActivities(5);
    std::mutex mutex;
    std::condition_variable changed;
    bool firstProcessed = false;
    // The hook is called at the start of each processing call, so the first call releases the wait
    // below.
    target.beforeProcessing = [&](const QString&) {
        std::lock_guard lock(mutex);
        firstProcessed = true;
        changed.notify_all();
    };
    {
        TarvikBackgroundProcessor processor(data);
        processor.addTask(taskOver(1, activities));
        processor.addTask(taskOver(2, activities));
        // The main thread runs no events here, so the worker ends up waiting on its hand-over.
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return firstProcessed; });
    }
    // Runs whatever main-thread work was queued before the destructor, so a result handed over
    // late would show up in applied.
    platform::MainQueue::drain();
    EXPECT_TRUE(target.applied.isEmpty());
    EXPECT_LE(target.processedIds().size(), 1);
}

TEST(BackgroundTaskArchive, ATaskReadBackEqualsItsOriginal)
{
    // Registers the task class for coding before the unarchiver is asked for it by class name.
    TarvikBackgroundTask::registerCoding();
    // The info mixes raw bytes with a list of maps, to check that nested values come back as the
    // same kinds.
    const QVariantMap info{{QStringLiteral("config"), QByteArray("\x01\x02", 2)},
                           {QStringLiteral("processInfo"), QVariantList{QVariantMap{{QStringLiteral("t"), 3}}}}};
    const auto task = std::make_shared<TarvikBackgroundTask>(1, QStringList{"a", "b"}, info);
    const QByteArray data = platform::KeyedArchiver::archivedData(platform::CodedValue(task));
    const auto read = platform::KeyedUnarchiver::unarchivedObjectOfClasses({QStringLiteral("TarvikBackgroundTask")},
                                                                          data, QStringLiteral("root"), nullptr, false)
                          .objectAs<TarvikBackgroundTask>();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->type(), 1);
    EXPECT_EQ(read->activityIds(), (QStringList{"a", "b"}));
    EXPECT_EQ(read->info().value(QStringLiteral("config")).toByteArray(), QByteArray("\x01\x02", 2));
    EXPECT_EQ(read->info().value(QStringLiteral("processInfo")).toList().first().toMap().value(QStringLiteral("t")).toInt(), 3);
}

namespace {

// An archive of the task's class with the given values under its keys.
class ForgedTask : public platform::Coding {
public:
    // Writes a TarvikBackgroundTask archive under the real class name and keys, but with any
    // values. This lets the refused cases reach the task's decoder.
    ForgedTask(platform::CodedValue type, platform::CodedValue ids, platform::CodedValue info)
        : m_type(std::move(type)), m_ids(std::move(ids)), m_info(std::move(info))
    {
    }
    QString codingClassName() const override { return QStringLiteral("TarvikBackgroundTask"); }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override
    {
        // Numbers inline, as the archiver writes them; anything else as an object.
        if (m_type.kind() == platform::CodedValue::Kind::Number && m_type.scalar().typeId() == QMetaType::Double)
            coder.encodeDouble(m_type.toDouble(), QStringLiteral("type"));
        else if (m_type.kind() == platform::CodedValue::Kind::Number)
            coder.encodeInteger(m_type.toInteger(), QStringLiteral("type"));
        else
            coder.encodeObject(m_type, QStringLiteral("type"));
        // The ids and info are always written as objects, whatever their kind.
        coder.encodeObject(m_ids, QStringLiteral("activityIds"));
        coder.encodeObject(m_info, QStringLiteral("info"));
    }

private:
    platform::CodedValue m_type, m_ids, m_info;
};

} // namespace

// Each refused case changes one value of the accepted "plain" case: a type that is text, a real
// number or missing, ids that are not an array of strings, or info holding an object or a
// non-string key.
TEST(BackgroundTaskArchive, TasksWithValuesOfOtherKindsAreRefused)
{
    using platform::CodedValue;
    TarvikBackgroundTask::registerCoding();
    const CodedValue ids = CodedValue::array({CodedValue("a")});
    const CodedValue info = CodedValue::dictionary({CodedValue("k")}, {CodedValue(1)});
    // A whole task object, nested inside info to check that objects there are refused.
    const CodedValue otherTask(std::make_shared<TarvikBackgroundTask>(0, QStringList{}, QVariantMap{}));
    struct Case {
        const char* what;
        CodedValue type, ids, info;
        bool accepted;
    };
    const Case cases[] = {
        {"plain", CodedValue(qint64(2)), ids, info, true},
        {"text type", CodedValue("1"), ids, info, false},
        {"real type", CodedValue(1.5), ids, info, false},
        {"no type", CodedValue(), ids, info, false},
        {"number id", CodedValue(qint64(2)), CodedValue::array({CodedValue(qint64(3))}), info, false},
        {"ids no array", CodedValue(qint64(2)), CodedValue("a"), info, false},
        {"object in info", CodedValue(qint64(2)), ids, CodedValue::dictionary({CodedValue("k")}, {otherTask}), false},
        {"number key in info", CodedValue(qint64(2)), ids, CodedValue::dictionary({CodedValue(qint64(1))}, {CodedValue(1)}), false},
    };
    LogCapture log;
    for (const Case& c : cases) {
        const QByteArray data = platform::KeyedArchiver::archivedData(
            CodedValue(std::make_shared<ForgedTask>(c.type, c.ids, c.info)));
        const auto read = platform::KeyedUnarchiver::unarchivedObjectOfClasses(
                              {QStringLiteral("TarvikBackgroundTask")}, data, QStringLiteral("root"), nullptr, false)
                              .objectAs<TarvikBackgroundTask>();
        // The case name is streamed into the message, so a failure shows which case broke.
        EXPECT_EQ(bool(read), c.accepted) << c.what;
    }
}
