/*
 * Exercises the coordinator that loads tracks of a saved package's activities in the background.
 * SetUp saves three activities with 40, 41 and 42 points, reopens the package, and keeps the
 * reopened document's coordinator. makeTrackAvailable queues a load that waits kLoadDelay on the
 * test clock before running, and its track arrives through the main queue. Tests therefore advance
 * the clock and drain the queue to let a load finish. The tests cover relinquishing before and
 * during a load, stale results after the main thread changed the track, load-only and immediate
 * reads, damaged files, batched loads, and teardown with loads still pending.
 */
#include "PackageTestSupport.h"

#include "support/LogCapture.h"

#include "src/core/calc/ActivityPropertyCalculation.h"

#include <functional>

namespace tarvik::test {
namespace {

class TrackCoordinatorTest : public PackageTest {
protected:
    void SetUp() override
    {
        PackageTest::SetUp();
        for (int i = 0; i < 3; ++i)
            addActivityWithTrack(40 + i, 700000000.0 + i * 3600.0);
        ASSERT_TRUE(save());
        // The document is replaced by the reopened one, so tracks must come from the package's
        // files rather than from memory.
        data = open();
        ASSERT_TRUE(data);
        // The cast yields null, and the assert fails, when the document uses some other
        // coordinator type.
        coordinator = dynamic_cast<TarvikDataTrackCoordinator*>(data->trackCoordinator());
        ASSERT_TRUE(coordinator);
    }

    platform::Ref<Activity> at(int index) const { return data->activities().at(index); }

    // Lets queued loads pass their pause on the test clock until `done`.
    template <class Done>
    bool runLoadsUntil(Done done)
    {
        return spinUntil([&] {
            // Each poll advances the clock by one full delay, so a queued load can start on the
            // next drain.
            clock.advance(TarvikDataTrackCoordinator::kLoadDelay);
            return done();
        });
    }

    // Time enough for another load, had one been queued.
    void runLoadsAWhile()
    {
        // No condition is checked: these 100 rounds only give any leftover load the chance to
        // arrive, so the test can show that none does.
        for (int i = 0; i < 100; ++i) {
            clock.advance(TarvikDataTrackCoordinator::kLoadDelay);
            platform::MainQueue::drain();
            QThread::msleep(1);
        }
    }

    TarvikDataTrackCoordinator* coordinator = nullptr;
};

TEST_F(TrackCoordinatorTest, ABackgroundLoadWaitsItsTurnAndArrivesOnTheMainThread)
{
    const auto ride = at(0);
    EXPECT_TRUE(ride->makeTrackAvailable());
    // A second request while one is pending still answers true but queues nothing, as the count of
    // one shows.
    EXPECT_TRUE(ride->makeTrackAvailable());
    EXPECT_TRUE(coordinator->hasPendingLoadForActivity(*ride));
    EXPECT_EQ(coordinator->queue().operationCount(), 1);
    // Without the clock moving the load waits.
    QThread::msleep(30);
    platform::MainQueue::drain();
    EXPECT_FALSE(ride->track());
    ASSERT_TRUE(runLoadsUntil([&] { return ride->track() != nullptr; }));
    EXPECT_EQ(ride->track()->size(), 40u);
    EXPECT_FALSE(coordinator->hasPendingLoadForActivity(*ride));
    // Once the track is loaded, a new request answers false.
    EXPECT_FALSE(ride->makeTrackAvailable()); // loaded already
}

TEST_F(TrackCoordinatorTest, ALoadRelinquishedBeforeItStartsNeverRuns)
{
    const auto first = at(0);
    const auto second = at(1);
    first->makeTrackAvailable();
    second->makeTrackAvailable();
    EXPECT_EQ(coordinator->queue().operationCount(), 2);
    // Relinquishing a load before it starts removes it from the coordinator's entries at once.
    EXPECT_TRUE(second->relinquishTrack());
    EXPECT_FALSE(coordinator->hasPendingLoadForActivity(*second));
    ASSERT_TRUE(runLoadsUntil([&] { return first->track() != nullptr; }));
    runLoadsAWhile();
    EXPECT_FALSE(second->track());
    EXPECT_EQ(coordinator->queue().operationCount(), 0);
}

TEST_F(TrackCoordinatorTest, ALoadRelinquishedWhileItRunsIsDroppedAndANewRequestBringsTheTrack)
{
    const auto ride = at(0);
    ride->makeTrackAvailable();
    const platform::OperationRef running = coordinator->pendingOperationForActivity(*ride);
    ASSERT_TRUE(spinUntil([&] { return running->isExecuting(); }));
    // The running operation is not stopped. The new request that follows must get a new operation
    // rather than reuse it.
    ride->relinquishTrack(); // too late to stop it
    ride->makeTrackAvailable();
    EXPECT_NE(coordinator->pendingOperationForActivity(*ride), running);
    ASSERT_TRUE(runLoadsUntil([&] { return running->isFinished(); }));
    platform::MainQueue::drain();
    // The finished, relinquished operation must not remove the entry that belongs to the newer
    // request.
    EXPECT_TRUE(coordinator->hasPendingLoadForActivity(*ride)); // the newer request's entry stays
    ASSERT_TRUE(runLoadsUntil([&] { return !coordinator->hasPendingLoadForActivity(*ride); }));
    ASSERT_TRUE(ride->track());
    EXPECT_EQ(ride->track()->size(), 40u);
}

QList<double> heartRatesAndAltitudes(const Track& track)
{
    QList<double> values;
    for (const TrackPoint& point : track)
        values << point.heartrate().doubleValue() << point.coordinate().altitude();
    return values;
}

// A background load is under way when the main thread needs the track at once and changes
// it; the background result, read from the file before the change, must not replace it.
class StaleTrackLoadTest : public TrackCoordinatorTest,
                           public ::testing::WithParamInterface<std::function<void(Activity&)>> {
};

TEST_P(StaleTrackLoadTest, AStaleBackgroundResultLeavesTheNewerTrackAlone)
{
    const auto ride = at(1);
    ride->makeTrackAvailable();
    const platform::OperationRef running = coordinator->pendingOperationForActivity(*ride);
    ASSERT_TRUE(spinUntil([&] { return running->isExecuting(); }));
    // The change is applied while the background read is executing, so its result was read from
    // the file before the change.
    GetParam()(*ride);
    const TrackRef changed = ride->track();
    ASSERT_TRUE(changed);
    const QList<double> expected = heartRatesAndAltitudes(*changed);
    ASSERT_TRUE(runLoadsUntil([&] { return running->isFinished(); }));
    runLoadsAWhile();
    // The same track object stays, not just equal values.
    EXPECT_EQ(ride->track(), changed);
    EXPECT_EQ(heartRatesAndAltitudes(*ride->track()), expected);
    EXPECT_FALSE(coordinator->hasPendingLoadForActivity(*ride));
}

// Each parameter changes the track on the main thread in its own way: a single point edit, and a
// recalculation.
INSTANTIATE_TEST_SUITE_P(
    Changes, StaleTrackLoadTest,
    ::testing::Values(
        [](Activity& ride) {
            // A point edit.
            ASSERT_TRUE(ride.makeTrackAvailableImmediately());
            ride.modifyTrackPoint(3, QStringLiteral("heartrate"), 199);
            ASSERT_EQ(ride.track()->at(3).heartrate().integerValue(), 199);
            ASSERT_TRUE(ride.trackIsDirty());
        },
        [](Activity& ride) {
            // A recalculation loads the track at once and smooths its altitudes.
            const double stored = 400.0 + 7;
            calculatePropertiesForAthlete(ride, nullptr, nullptr, false);
            ASSERT_TRUE(ride.track());
            ASSERT_NE(ride.track()->at(7).coordinate().altitude(), stored);
        }));

TEST_F(TrackCoordinatorTest, ALoadOnlyCallCancelsThePendingLoadAndAnswersACopy)
{
    const auto ride = at(2);
    ride->makeTrackAvailable();
    // A load-only read answers a copy without setting the activity's track, and cancels the load
    // queued just before.
    const TrackRef copy = ride->trackOrLoadedTrackData();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->size(), 42u);
    EXPECT_FALSE(ride->track());
    EXPECT_FALSE(coordinator->hasPendingLoadForActivity(*ride));
    runLoadsAWhile();
    EXPECT_FALSE(ride->track());
    // An immediate load sets the track before it returns.
    EXPECT_TRUE(ride->makeTrackAvailableImmediately());
    ASSERT_TRUE(ride->track());
    EXPECT_EQ(ride->track()->size(), 42u);
}

TEST_F(TrackCoordinatorTest, WithoutPackageTreeOrCompressedTrackNothingLoads)
{
    auto document = TarvikData::makeNew();
    // The document from makeNew has no package tree, so the activity from packageRoundTrip has
    // nowhere to load its track from.
    auto summaryOnly = packageRoundTrip(Activity::activityWithTrack(numberedTrack(10, 700000000.0)));
    document->addActivitiesNotUndoable({summaryOnly});
    auto* own = dynamic_cast<TarvikDataTrackCoordinator*>(document->trackCoordinator());
    ASSERT_TRUE(own);
    EXPECT_FALSE(own->loadInfoForActivity(*summaryOnly, false));
    summaryOnly->makeTrackAvailable();
    EXPECT_FALSE(own->hasPendingLoadForActivity(*summaryOnly));
    EXPECT_FALSE(summaryOnly->trackOrLoadedTrackData());

    // The compressed track an activity of an older file keeps serves instead.
    auto legacy = Activity::activityWithTrack(numberedTrack(12, 700000000.0));
    document->addActivitiesNotUndoable({legacy});
    legacy->compressTrack();
    // Only the compressed copy is left, and the load info must point to it as a compressed cache.
    legacy->setTrack(nullptr);
    const auto info = own->loadInfoForActivity(*legacy, true);
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->compressedCache);
    EXPECT_TRUE(legacy->makeTrackAvailableImmediately());
    ASSERT_TRUE(legacy->track());
    EXPECT_EQ(legacy->track()->size(), 12u);
}

TEST_F(TrackCoordinatorTest, ADamagedTrackFileEndsTheLoadWithoutTrack)
{
    const auto ride = at(1);
    // The file is overwritten before LogCapture starts, so the first captured line comes from the
    // load's decoding.
    writeFile(activityFile(packagePath(), "tracks", ride->uniqueId()), "not an archive");
    LogCapture log;
    ride->makeTrackAvailable();
    ASSERT_TRUE(runLoadsUntil([&] { return !coordinator->hasPendingLoadForActivity(*ride); }));
    EXPECT_FALSE(ride->track());
    // The load still ends, leaving no pending entry and no track, and logs the decoding failure
    // with the activity's id.
    EXPECT_TRUE(log.lines.first().startsWith("Exception while trying to decode wrapper contents " + ride->uniqueId()));
}

TEST_F(TrackCoordinatorTest, SeveralTracksLoadTogetherAsEachWouldAlone)
{
    writeFile(activityFile(packagePath(), "tracks", at(1)->uniqueId()), "not an archive");
    at(2)->makeTrackAvailable(); // a queued load, overtaken
    LogCapture log;
    // The list holds a duplicate and a null. The damaged track of at(1) stays absent while the
    // others load, and the queued load of at(2) is dropped.
    Activity::makeTracksAvailableImmediately({at(0), at(1), at(2), at(0), nullptr});
    ASSERT_TRUE(at(0)->track());
    EXPECT_EQ(at(0)->track()->size(), 40u);
    EXPECT_FALSE(at(1)->track());
    ASSERT_TRUE(at(2)->track());
    EXPECT_EQ(at(2)->track()->size(), 42u);
    EXPECT_FALSE(coordinator->hasPendingLoadForActivity(*at(2)));
    // A track already there is kept, not read again.
    const TrackRef loaded = at(0)->track();
    Activity::makeTracksAvailableImmediately({at(0)});
    EXPECT_EQ(at(0)->track(), loaded);
    // Letting the clock run shows that the overtaken queued load never arrives and replaces the
    // track afterwards.
    runLoadsAWhile();
    EXPECT_EQ(at(2)->track()->size(), 42u);
}

TEST_F(TrackCoordinatorTest, TeardownWithLoadsPendingStopsThem)
{
    for (int i = 0; i < 3; ++i)
        at(i)->makeTrackAvailable();
    QThread::msleep(10);
    data.reset(); // waits for nothing: the running load gives up its pause
    platform::MainQueue::drain();
    // The test makes no assertions: it passes if teardown, the drains and the clock moving
    // afterwards neither crash nor hang.
    clock.advance(1.0);
    platform::MainQueue::drain();
}

} // namespace
} // namespace tarvik::test
