/*
 * Tests the objects that accompany a TarvikData. The auxiliary properties keep the HealthKit
 * download state, and the selection choices are derived from activities and equipment. Also tested
 * are the light data set made for imports and ActivityTrackUse, which loads an activity's track
 * for one job and drops it at scope end only when it can be read again. TrackUseTest puts each
 * activity's track file into the test loader, round-trips the activity through the package and,
 * when asked, registers a file under the tracks wrapper that canReloadTrackForActivity consults.
 */
#include "DataTestSupport.h"

#include "src/core/data/ActivityTrackUse.h"
#include "src/core/library/TarvikAthlete.h"
#include "src/core/library/TarvikDocumentPreferences.h"

using platform::CodedValue;
using tarvik::test::DataTest;

namespace {

using DataCompanionsTest = DataTest;

// Reads the pending-workout list from the state and sorts it, so the comparisons do not depend on
// stored order.
QStringList pendingWorkouts(const TarvikDataAuxiliaryProperties& properties)
{
    QStringList ids;
    for (const CodedValue& member : properties.healthKitDownloadState()
                                        .valueForKey(kTarvikAuxiliaryPropertiesHealthKitDownloadStatePendingWorkoutIdsKey)
                                        .items())
        ids << member.toString();
    std::sort(ids.begin(), ids.end());
    return ids;
}

TEST_F(DataCompanionsTest, HealthKitStateKeepsPendingWorkoutsAndStoresNothingForUnknownOnes)
{
    TarvikDataAuxiliaryProperties& properties = *data->auxiliaryProperties();
    // Counts notifications for healthKitDownloadState, which fire each time a new state is stored.
    int stored = 0;
    auto token = properties.observe(QStringLiteral("healthKitDownloadState"), 0,
                                    [&](const platform::KeyValueChange&) { ++stored; });
    // With no state stored yet, removing a workout id stores nothing.
    properties.removeWorkoutIdFromHealthKitDownloadState(QStringLiteral("w1"));
    EXPECT_EQ(stored, 0) << "no state, nothing stored";

    // Clears the dirty flag, so the check below shows that the update itself set it.
    data->setIsDirty(false);
    data->updateHealthKitDownloadStateWithNewWorkoutIds({QStringLiteral("w1"), QStringLiteral("w2")},
                                                        QByteArray("anchor"));
    EXPECT_TRUE(data->isDirty());
    EXPECT_EQ(pendingWorkouts(properties), (QStringList{"w1", "w2"}));
    EXPECT_EQ(properties.healthKitDownloadState()
                  .valueForKey(kTarvikAuxiliaryPropertiesHealthKitDownloadStateAnchorDataKey)
                  .toData(),
              QByteArray("anchor"));

    stored = 0;
    // An id that is not pending leaves the state unstored, while removing the pending w1 stores it
    // exactly once.
    properties.removeWorkoutIdFromHealthKitDownloadState(QStringLiteral("w9"));
    EXPECT_EQ(stored, 0) << "not pending, nothing stored";
    properties.removeWorkoutIdFromHealthKitDownloadState(QStringLiteral("w1"));
    EXPECT_EQ(stored, 1);
    EXPECT_EQ(pendingWorkouts(properties), QStringList{"w2"});

    // An empty id list with no anchor clears the anchor but keeps w2 pending; the latest log date
    // is stored alongside.
    data->updateHealthKitDownloadStateWithNewWorkoutIds({}, std::nullopt);
    data->updateHealthKitDownloadStateWithLatestLogDate(platform::Date(10.0));
    const CodedValue state = properties.healthKitDownloadState();
    EXPECT_TRUE(state.valueForKey(kTarvikAuxiliaryPropertiesHealthKitDownloadStateAnchorDataKey).isNil());
    EXPECT_EQ(state.valueForKey(kTarvikAuxiliaryPropertiesHealthKitDownloadStateLatestLogDateKey).toDate(),
              platform::Date(10.0));
    EXPECT_EQ(pendingWorkouts(properties), QStringList{"w2"});
}

TEST_F(DataCompanionsTest, ChoiceListsAreDistinctNonEmptyAndSorted)
{
    const auto a = activity();
    const auto b = activity();
    const auto c = activity();
    a->setLocation(QStringLiteral("Zurich"));
    b->setLocation(QString());
    c->setLocation(QStringLiteral("Zurich"));
    a->setTags({QStringLiteral("tempo"), QStringLiteral("hills")});
    c->setTags({QStringLiteral("hills"), QStringLiteral("Alps")});
    b->setRoute(QStringLiteral("Lakeside"));
    // Locations here are Zurich, empty and Zurich; tags are tempo, hills, hills and Alps; only b
    // has a route.
    data->addActivitiesNotUndoable({a, b, c});
    data->equipmentStore()->addEquipmentNamed(QStringLiteral("Trail shoe"));

    TarvikSelectionChoices& choices = *data->selectionChoices();
    // The empty location is dropped and the duplicate Zurich merged; the tags collapse to three
    // distinct values.
    EXPECT_EQ(choices.locations(), QStringList{"Zurich"});
    EXPECT_EQ(choices.tags().size(), 3);
    EXPECT_TRUE(choices.tags().contains(QStringLiteral("Alps")));
    EXPECT_EQ(choices.routes(), QStringList{"Lakeside"});
    // No activity has a mood, so the list is empty, while equipment descriptions yield nothing at
    // all.
    EXPECT_TRUE(choices.moodDescriptions().isEmpty());
    EXPECT_EQ(choices.equipmentNames(), QStringList{"Trail shoe"});
    EXPECT_FALSE(choices.equipmentDescriptions());

    // A location changed after the first request shows up at once, sorted in with the rest.
    c->setLocation(QStringLiteral("Bern"));
    EXPECT_EQ(choices.locations(), (QStringList{"Bern", "Zurich"})) << "computed on every request";
}

TEST_F(DataCompanionsTest, AnImportDataSetIsLightAndQuiet)
{
    const auto scratch = TarvikData::makeForImport();
    // The import set has no observation, preferences, auxiliary properties, choices or removed-id
    // set, but it does have an athlete.
    EXPECT_FALSE(scratch->observingData());
    EXPECT_FALSE(scratch->preferencesRef());
    EXPECT_FALSE(scratch->auxiliaryProperties());
    EXPECT_FALSE(scratch->selectionChoices());
    EXPECT_FALSE(scratch->removedActivityIds());
    ASSERT_TRUE(scratch->athleteRef());

    int announced = 0;
    auto token = scratch->observe(QStringLiteral("preferences"), 0, [&](const platform::KeyValueChange&) { ++announced; });
    // Handing it the document's preferences announces exactly one change of the preferences key.
    scratch->usePreferences(data->preferencesRef());
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(scratch->preferences(), data->preferences());

    const auto run = activity();
    // Adding still fills the collection, but the activity gets no link back to the scratch set.
    scratch->addActivity(run);
    EXPECT_EQ(scratch->activities().size(), 1);
    EXPECT_FALSE(run->tarvikData()) << "the scratch set observes nothing";
}

class TrackUseTest : public DataTest {
protected:
    // An observed activity whose track sits in the package, not in memory.
    platform::Ref<Activity> stored(bool inPackage = true)
    {
        // Each call builds a new 20-point activity, so repeated calls give separate activities
        // with their own ids.
        auto ride = Activity::activityWithTrack(lineTrack(20));
        ride->setActivityTypeId(QStringLiteral("Running"));
        const auto file = ride->makeTrackFileWrapper();
        // The loader serves the track file under the activity's id whenever the track is loaded
        // later.
        loader->trackFiles.insert(ride->uniqueId(), *file->regularFileContents());
        auto read = packageRoundTrip(ride);
        // A placeholder file under the id in the tracks wrapper is what lets
        // canReloadTrackForActivity report the track as readable again.
        if (inPackage)
            TarvikData::makeIndexDetailWrapperInRootWrapper(tracks, read->uniqueId())
                ->addFileWrapper(platform::FileWrapper::regularFile(QByteArray("x"), read->uniqueId()));
        data->addActivitiesNotUndoable({read});
        // Cleared after adding, so a track counts as edited only when a test marks it dirty.
        read->setTrackIsDirty(false);
        return read;
    }

    void SetUp() override
    {
        DataTest::SetUp();
        // Tracks is the middle wrapper, the one canReloadTrackForActivity looks in.
        data->setPackageWrappers(platform::FileWrapper::directory(), tracks, platform::FileWrapper::directory());
    }

    platform::FileWrapperRef tracks = platform::FileWrapper::directory();
    std::function<bool(const Activity&)> canReload = [this](const Activity& a) { return data->canReloadTrackForActivity(a); };
};

TEST_F(TrackUseTest, ATrackLoadedForOneJobIsDroppedWhenItCanBeReadAgain)
{
    const auto ride = stored();
    {
        // The use loads the 20 points for its scope and drops them at scope end, while the track
        // stays available for loading.
        ActivityTrackUse use(*ride, canReload);
        ASSERT_TRUE(use.track());
        EXPECT_EQ(use.track()->size(), 20u);
    }
    EXPECT_FALSE(ride->track());
    EXPECT_TRUE(ride->hasTrackAvailableForLoading());
}

TEST_F(TrackUseTest, TracksWithChangesLoadedElsewhereOrNotStoredStay)
{
    const auto edited = stored();
    {
        ActivityTrackUse use(*edited, canReload);
        // Marked dirty while in use, so the track must survive the end of the scope.
        edited->setTrackIsDirty(true);
    }
    EXPECT_TRUE(edited->track()) << "unsaved changes are never dropped";

    const auto open = stored();
    // Already loaded before the use begins, so the use loads nothing and leaves the track in
    // place.
    open->makeTrackAvailableImmediately();
    {
        ActivityTrackUse use(*open, canReload);
        EXPECT_FALSE(use.didLoad());
    }
    EXPECT_TRUE(open->track()) << "loaded by someone else";

    // Without the placeholder file the track cannot be read again, so it is kept.
    const auto unsaved = stored(false);
    {
        ActivityTrackUse use(*unsaved, canReload);
    }
    EXPECT_TRUE(unsaved->track()) << "nowhere to read it from again";
}

TEST_F(TrackUseTest, EffortUpdatesVisitEachTrackAndLeaveNoneLoaded)
{
    const auto first = stored();
    const auto second = stored();
    auto swim = activity(1000.0, 1200.0, QStringLiteral("Swimming"));
    data->addActivitiesNotUndoable({swim});
    data->athleteRef()->setBirthDay(platform::Date(-300000000.0));
    // The two stored runs are counted, not the swim, and neither run keeps its track loaded
    // afterwards.
    EXPECT_EQ(data->updateEffortForActivitiesWithIntensityAssignment(data->intensityAssignmentForActivity(*first)), 2);
    EXPECT_FALSE(first->track());
    EXPECT_FALSE(second->track());
    EXPECT_TRUE(first->summaryIsDirty());
}

} // namespace
