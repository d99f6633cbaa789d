// The segment store as the target of background tasks: finding matches (type 0) and refreshing
// the averages of stored ones (type 2) on the real processor and its worker thread.

#include "BackgroundProcessorSupport.h"
#include "CalcTestSupport.h"

#include "src/core/calc/TarvikSegments.h"

#include "platform/core/UndoManager.h"

#include <gtest/gtest.h>

using tarvik::test::SyntheticTrack;

namespace {

// One segment-added notification as observed: the segment id and the activity ids from its user
// info. The defaulted equality lets a test compare the whole posted list, order included.
struct PostedTask {
    QString segmentId;
    QStringList activityIds;
    bool operator==(const PostedTask&) const = default;
};

platform::Ref<Activity> activityOf(const SyntheticTrack& builder)
{
    auto activity = tarvik::test::activityWithTrack(builder.build());
    // Extents and start/end location are recomputed after the track is attached, so the box tests
    // in these tests see where the activity runs.
    activity->recalculateExtentsAndStartEndLocation();
    return activity;
}

// North 3 km, back south, north again: the northbound stretch 1.5-2.5 km twice, the southbound
// one once.
platform::Ref<Activity> thereAndBack()
{
    // Each leg is 300 s at 10 m/s, 3 km with one point a second: northbound over indexes 0-300,
    // southbound over 300-600, northbound again over 600-900.
    return activityOf(SyntheticTrack()
                          .straight(300, 10.0, 0.0)
                          .straight(300, 10.0, 180.0)
                          .straight(300, 10.0, 0.0)
                          .heartrate(tarvik::test::constant(140)));
}

class SegmentBackgroundTasks : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Undo groups then open and close only where a test calls begin/endUndoGrouping.
        undo.setGroupsByEvent(false);
        store->setUndoManager(&undo);
        // With the store observing data and set as the fake data's target, finished tasks apply
        // their results to it.
        store->startObservingData();
        data.target = store.get();
        // Only added-notifications posted by this store are recorded, each as a PostedTask in
        // arrival order.
        observation = platform::NotificationCenter::defaultCenter().observe(
            kTarvikSegmentAddedNotificationName, store.get(), [this](const platform::Notification& note) {
                posted.append({note.userInfo.value(kTarvikSegmentNotificationSegmentIdKey).toString(),
                               note.userInfo.value(kTarvikSegmentNotificationActivityIdsKey).toStringList()});
            });
    }
    void add(const platform::Ref<Activity>& activity) { data.activities.insert(activity->uniqueId(), activity); }
    // Segments added outside undo, as a document holds them when a task runs.
    void hold(const TarvikSegments::ItemList& segments)
    {
        store->addSegments(segments);
        // Clearing undo, the dirty flag and the posted list afterwards means each assertion sees
        // only what the task itself does.
        undo.removeAllActions();
        store->setIsDirty(false);
        posted.clear();
    }
    void run(const TarvikBackgroundTask::Ref& task)
    {
        // The log is created before the task is queued so that the task's completion is logged;
        // the main loop then runs until one completion is seen.
        tarvik::test::NotificationLog log(processor);
        processor.addTask(task);
        ASSERT_TRUE(tarvik::test::runMainLoopUntil([&] { return log.completedCount() > 0; }));
    }

    platform::UndoManager undo;
    TarvikSegments::Ref store = std::make_shared<TarvikSegments>();
    tarvik::test::FakeProcessorData data;
    // Declared after data, which it is constructed from, so data is built first.
    TarvikBackgroundProcessor processor{data};
    QList<PostedTask> posted;
    platform::NotificationObservation observation;
};

} // namespace

TEST_F(SegmentBackgroundTasks, FindingPostsOneNotificationPerSegmentInTheOrderReached)
{
    const auto ride = thereAndBack();
    add(ride);
    const auto northbound = TarvikSegments::makeSegmentForActivity(*ride, 150, 250, false);
    const auto southbound = TarvikSegments::makeSegmentForActivity(*ride, 350, 450, false);
    // Held southbound first, yet the notifications arrive northbound first, because the ride
    // reaches index 150 before index 350.
    hold({southbound, northbound});

    run(store->makeBackgroundTaskForActivities({ride}, false));
    EXPECT_EQ(posted, (QList<PostedTask>{{northbound->uniqueId(), {ride->uniqueId()}},
                                     {southbound->uniqueId(), {ride->uniqueId()}}}));
    ASSERT_EQ(northbound->matches().size(), 2);
    // The second northbound pass starts 150 points into the third leg: 600 + 150 = 750.
    EXPECT_EQ(northbound->matches()[1]->startIndex(), 750);
    EXPECT_EQ(northbound->matches()[0]->averageHeartrate(), 140);
    EXPECT_EQ(southbound->matches().size(), 1);
    // Three in all: two northbound matches and one southbound.
    EXPECT_EQ(store->matchInfosForActivity(*ride).size(), 3);
    // Background results are saved but leave the user's undo steps alone.
    EXPECT_FALSE(undo.canUndo());
    EXPECT_TRUE(store->isDirty());
}

TEST_F(SegmentBackgroundTasks, TheCheckDropsBoxHitsWhoseTrackTestFails)
{
    const auto model = activityOf(SyntheticTrack().straight(300, 10.0));
    const auto segment = TarvikSegments::makeSegmentForActivity(*model, 50, 250, false);
    // Inside its box, but the pass swerves out of the segment's box.
    const auto swerve = activityOf(
        SyntheticTrack().straight(100, 10.0).straight(30, 10.0, 90.0).straight(30, 10.0, 270.0).straight(200, 10.0));
    add(swerve);
    hold({segment});
    const auto task = store->makeBackgroundTaskForActivities({swerve}, true);
    // With the extent check on, the swerve still passes the box test and joins the task; only the
    // track test rejects it later, since its 300 m eastward leg leaves the segment's box.
    ASSERT_EQ(task->activityIds(), QStringList{swerve->uniqueId()});
    run(task);
    EXPECT_TRUE(posted.isEmpty());
    EXPECT_TRUE(segment->matches().isEmpty());
}

TEST_F(SegmentBackgroundTasks, ThePriorityActivityComesFirstWithoutTheBoxTest)
{
    const auto model = activityOf(SyntheticTrack().straight(300, 10.0));
    const auto segment = TarvikSegments::makeSegmentForActivity(*model, 50, 250, false);
    const auto east = activityOf(SyntheticTrack().straight(300, 10.0, 90.0));
    const auto withoutPositions = tarvik::test::activityWithTrack(Track(5));
    hold({segment});

    // The priority activity east goes first even though its box misses the northbound segment; the
    // activity without positions is dropped and model stays.
    const auto task = store->makeBackgroundTaskForActivities({withoutPositions, model, east},
                                                             TarvikSegments::ItemList{segment}, east, false);
    EXPECT_EQ(task->type(), 0);
    EXPECT_EQ(task->activityIds(), (QStringList{east->uniqueId(), model->uniqueId()}));
    EXPECT_EQ(task->info().value(kTarvikSegmentsBackgroundTaskSegmentsKey).toStringList(),
              QStringList{segment->uniqueId()});
    EXPECT_EQ(task->info().value(kTarvikSegmentsBackgroundTaskCheckExtentsKey), QVariant(false));
    // As the priority activity, even one without positions is kept.
    EXPECT_EQ(store->makeBackgroundTaskForActivities({withoutPositions}, std::nullopt, withoutPositions, false)
                  ->activityIds(),
              QStringList{withoutPositions->uniqueId()});
    // Without a priority activity and with the check on, neither activity passes.
    EXPECT_TRUE(store->makeBackgroundTaskForActivities({withoutPositions, east}, true)->activityIds().isEmpty());

    // Adding segments queues their task, the current activity first.
    add(model);
    add(east);
    const auto second = TarvikSegments::makeSegmentForActivity(*model, 10, 120, false);
    tarvik::test::NotificationLog log(processor);
    undo.beginUndoGrouping();
    // Passing activities, a priority activity and the processor makes addSegments queue a finding
    // task itself.
    store->addSegments({second}, {model, east}, east, processor);
    undo.endUndoGrouping();
    ASSERT_TRUE(tarvik::test::runMainLoopUntil([&] { return log.completedCount() > 0; }));
    // Only model runs over the new segment's 100-1200 m stretch; east heads east.
    EXPECT_EQ(second->matches().size(), 1);
    EXPECT_TRUE(undo.canUndo()); // the addition itself
}

TEST_F(SegmentBackgroundTasks, UpdatingMatchesKeepsFieldsTheTrackNoLongerGives)
{
    const auto ride = activityOf(SyntheticTrack().straight(300, 10.0).heartrate(tarvik::test::constant(140)));
    const auto other = activityOf(SyntheticTrack().straight(300, 10.0));
    add(ride);
    add(other);
    const auto segment = TarvikSegments::makeSegmentForActivity(*ride, 50, 250, false);
    hold({segment});
    // A stored match over indexes 50-250, 200 s and 2000 m, given a power average that the track
    // cannot supply.
    auto stored = TarvikSegmentMatchInfo::matchInfoWithSegmentId(segment->uniqueId(), std::nullopt, 50, 250, 200.0,
                                                                 2000.0);
    stored->setAveragePower(250);
    store->addMatchInfo(stored, *ride);
    undo.removeAllActions();
    store->setIsDirty(false);

    // Only ride holds a stored match, so other is left out of the refresh task, and the task
    // carries no info.
    const auto task = store->makeBackgroundTaskForUpdatingMatchInfoPropertiesWithActivities({other, ride});
    EXPECT_EQ(task->type(), 2);
    EXPECT_EQ(task->activityIds(), QStringList{ride->uniqueId()});
    EXPECT_TRUE(task->info().isEmpty());
    run(task);
    // Heart rate comes from the track, the power average is kept, and the timestamp is that of the
    // point at the start index.
    EXPECT_EQ(stored->averageHeartrate(), 140);
    EXPECT_EQ(stored->averagePower(), 250);
    EXPECT_EQ(stored->timestamp(), (*ride->track())[50].timeStamp());
    EXPECT_FALSE(undo.canUndo());
    EXPECT_TRUE(store->isDirty());
    EXPECT_TRUE(posted.isEmpty());
}

TEST_F(SegmentBackgroundTasks, AResultForASegmentRemovedMeanwhileRecordsNothing)
{
    const auto ride = thereAndBack();
    const auto segment = TarvikSegments::makeSegmentForActivity(*ride, 150, 250, false);
    hold({segment});
    const auto task = store->makeBackgroundTaskForActivities({ride}, false);
    // The context is taken before the segment is removed, and the worker then reads it.
    const auto context = store->backgroundTaskContext(*task);
    // The worker reads the copy taken at the start, whatever happens to the segment.
    store->removeSegmentWithId(segment->uniqueId());
    const std::any results = store->processBackgroundTaskWithActivity(*ride, ride->track(), 0, task->info(),
                                                                      *data.athleteRef, context.get());
    ASSERT_TRUE(results.has_value());
    // Cleared so that only what applying the results posts is checked.
    posted.clear();
    store->applyBackgroundTaskResults(results, *ride, 0, task->info());
    EXPECT_TRUE(posted.isEmpty());
    EXPECT_TRUE(store->matchInfosForActivity(*ride).isEmpty());
    EXPECT_TRUE(segment->matches().isEmpty());
    // A call for task type 1 with empty info and no context yields no result.
    EXPECT_FALSE(store->processBackgroundTaskWithActivity(*ride, ride->track(), 1, {}, *data.athleteRef, nullptr)
                     .has_value());
}
