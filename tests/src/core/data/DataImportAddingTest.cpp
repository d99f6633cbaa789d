// Adding finished imports, phone activities, recorded and manual activities.
#include "DataTestSupport.h"
#include "ImportTracks.h"

#include "src/core/library/Equipment.h"
#include "src/core/library/TarvikActivityType.h"
#include "src/core/model/WeatherData.h"

#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/core/NotificationCenter.h"

using namespace tarvik::test;

namespace {

// Each test starts with an equipment item named Shoe and a weather lookup that records every
// request.
class DataImportAddingTest : public DataTest {
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        shoe = data->equipmentStore()->addEquipmentNamed(QStringLiteral("Shoe"));
        data->setWeatherLookup(weather);
    }

    // The sync manager's two nested groups around a run.
    template <class Edit>
    void sync(Edit edit)
    {
        // Two nested groups with the same name, as a sync run uses; the action-name test shows the
        // outermost name wins.
        undo.beginUndoGrouping();
        undo.setActionName(QStringLiteral("UNDO:Sync"));
        undo.beginUndoGrouping();
        undo.setActionName(QStringLiteral("UNDO:Sync"));
        edit();
        undo.endUndoGrouping();
        undo.endUndoGrouping();
    }

    // Dereferences the lookup without a check, so it is only for type ids the store is known to
    // hold.
    TarvikActivityType& type(const QString& id) { return *data->activityTypeStore()->activityTypeForId(id); }

    platform::Ref<Equipment> shoe;
    std::shared_ptr<RecordingWeatherLookup> weather = std::make_shared<RecordingWeatherLookup>();
};

TEST_F(DataImportAddingTest, ActionIsNamedByTheOutermostGroup)
{
    act([&] { data->addActivitiesUndoable({activity()}); });
    // An import on its own is named Activity Import; inside sync the outer group's name replaces
    // it.
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("UNDO:Activity Import"));

    sync([&] { data->addActivitiesUndoable({activity()}); });
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("UNDO:Sync"));
}

TEST_F(DataImportAddingTest, LatestImportSetsGrowOverOneRunAndAreReplacedByTheNext)
{
    const auto run = activity(), bike = activity(20000.0, 3600.0, QStringLiteral("Biking")), later = activity();
    data->setClearLatestImportActivityIdsWithFirstNewActivity(true);
    // The flag clears the old latest-import set on the first new activity and then resets itself,
    // so the next import adds to the set.
    act([&] { data->addActivitiesUndoable({run}); });
    EXPECT_FALSE(data->clearLatestImportActivityIdsWithFirstNewActivity());
    act([&] { data->addActivitiesUndoable({bike}); });
    EXPECT_EQ(data->latestImportActivityIds(), (QSet<QString>{run->uniqueId(), bike->uniqueId()}));
    EXPECT_EQ(data->latestImportActivityTypeIds(), (QSet<QString>{QStringLiteral("Running"), QStringLiteral("Biking")}));

    // Setting the flag again makes the next import replace both the ids and the type ids.
    data->setClearLatestImportActivityIdsWithFirstNewActivity(true);
    act([&] { data->addActivitiesUndoable({later}); });
    EXPECT_EQ(data->latestImportActivityIds(), QSet<QString>{later->uniqueId()});
    EXPECT_EQ(data->latestImportActivityTypeIds(), QSet<QString>{QStringLiteral("Running")});
    EXPECT_EQ(ids(), (QStringList{run->uniqueId(), bike->uniqueId(), later->uniqueId()}));
    EXPECT_TRUE(data->activityGroups() != nullptr);
}

TEST_F(DataImportAddingTest, OneBatchIsOneInsertionAndPostsTheGroupsNotification)
{
    int insertions = 0;
    const auto observation = data->observe(QStringLiteral("activities"), 0, [&](const platform::KeyValueChange&) {
        ++insertions;
    });
    int notifications = 0;
    const auto token = platform::NotificationCenter::defaultCenter().observe(
        kTarvikDataDidFinishUpdatingActivityGroupsNotificationName, data.get(),
        [&](const platform::Notification&) { ++notifications; });
    act([&] { data->addActivitiesUndoable({activity(), activity(), activity()}); });
    // Three activities in one batch give one change notification and one groups-finished
    // notification.
    EXPECT_EQ(insertions, 1);
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(data->countOfActivities(), 3);
}

TEST_F(DataImportAddingTest, TwoImportsOfOneSyncUndoAsOneStep)
{
    const auto first = activity(), second = activity();
    first->setEquipmentIds({shoe->uniqueId()});
    second->setImportEquipmentIds({QStringLiteral("Shoe")});
    data->setClearLatestImportActivityIdsWithFirstNewActivity(true);
    sync([&] {
        data->addActivitiesUndoable({first});
        // first is counted explicitly, while second's imported name Shoe is resolved to the
        // existing item during its addition, so two uses in total.
        data->takeNoteOfEquipmentWithIds({shoe->uniqueId()}, {first});
        data->addActivitiesUndoable({second});
    });
    EXPECT_EQ(shoe->usageCount(), 2);
    EXPECT_EQ(data->latestImportActivityIds()->size(), 2);

    // One undo reverts both imports, their counts and the latest-import set; one redo brings all
    // of them back.
    undo.undo();
    EXPECT_EQ(data->countOfActivities(), 0);
    EXPECT_EQ(shoe->usageCount().value_or(0), 0);
    EXPECT_FALSE(data->latestImportActivityIds() && !data->latestImportActivityIds()->isEmpty());

    undo.redo();
    EXPECT_EQ(ids(), (QStringList{first->uniqueId(), second->uniqueId()}));
    EXPECT_EQ(shoe->usageCount(), 2);
    EXPECT_EQ(data->latestImportActivityIds(), (QSet<QString>{first->uniqueId(), second->uniqueId()}));
}

TEST_F(DataImportAddingTest, EquipmentNamesBecomeItemsAndAutoAssignmentReplacesThem)
{
    const auto imported = activity();
    // Shoe matches the existing item, and Insole is created; the resolved ids keep the order of
    // the names.
    imported->setImportEquipmentIds({QStringLiteral("Shoe"), QStringLiteral("Insole")});
    act([&] { data->addActivitiesUndoable({imported}); });
    const auto insole = data->equipmentStore()->findEquipmentNamed(QStringLiteral("Insole"));
    ASSERT_TRUE(insole);
    EXPECT_EQ(imported->equipmentIds(), (QStringList{shoe->uniqueId(), insole->uniqueId()}));
    EXPECT_EQ(shoe->usageCount(), 1);

    // A running item that assigns itself, with a part: the item first, then its part.
    const auto racer = data->equipmentStore()->addEquipmentNamed(QStringLiteral("Racer"));
    const auto lace = data->equipmentStore()->addEquipmentNamed(QStringLiteral("Lace"));
    racer->setActivityTypeId(QStringLiteral("Running"));
    racer->setAutoAssign(true);
    // Racer auto-assigns to Running and has Lace as a part, so a recorded run gets Racer and then
    // Lace.
    racer->setPartIds(QStringList{lace->uniqueId()});
    const auto recorded = activity();
    recorded->setImportEquipmentIds({QStringLiteral("Shoe")});
    const auto ride = activity(20000.0, 3600.0, QStringLiteral("Biking"));
    ride->setEquipmentIds({shoe->uniqueId()});
    act([&] {
        data->addRecordedActivity(recorded, false);
        data->addRecordedActivity(ride, false);
    });
    // The auto-assigned items replace the imported Shoe name.
    EXPECT_EQ(recorded->equipmentIds(), (QStringList{racer->uniqueId(), lace->uniqueId()}));
    EXPECT_EQ(ride->equipmentIds(), QStringList{shoe->uniqueId()}) << "no auto-assignable item for its type";
}

TEST_F(DataImportAddingTest, ImportedDataSetAddsOnlyNewItemsAndCountsForKnownOnes)
{
    auto scratch = TarvikData::makeForImport();
    // The same item as the document's, under its id, and a new one.
    const auto sameShoe = platform::KeyedUnarchiver::unarchivedObjectOfClasses(
                              {shoe->codingClassName()}, platform::KeyedArchiver::archivedData(platform::CodedValue(shoe)))
                              .objectAs<Equipment>();
    ASSERT_TRUE(sameShoe);
    sameShoe->setName(QStringLiteral("Old name"));
    scratch->equipmentStore()->addEquipment(sameShoe);
    const auto bike = scratch->equipmentStore()->addEquipmentNamed(QStringLiteral("Bike"));
    const auto run = activity();
    const auto ride = trackActivity(lineTrack(20, platform::Date(800000000.0), 47.0, 8.0), QStringLiteral("Biking"));
    run->setEquipmentIds({shoe->uniqueId()});
    ride->setEquipmentIds({bike->uniqueId()});
    scratch->addActivitiesNotUndoable({run, ride});
    // Biking gets an intensity assignment before the merge, yet the merge below does not turn
    // estimated power on.
    type(QStringLiteral("Biking")).setIntensityAssignment(2);

    const qsizetype itemsBefore = data->equipmentStore()->allEquipmentIds().size();
    // Only Bike is new; the same-id copy neither replaces the document's shoe nor renames it, but
    // its use by run is counted.
    act([&] { data->addTarvikData(*scratch, false); });
    EXPECT_EQ(data->equipmentStore()->allEquipmentIds().size(), itemsBefore + 1);
    EXPECT_EQ(data->equipmentStore()->findEquipmentWithId(shoe->uniqueId()), shoe);
    EXPECT_EQ(shoe->name(), QStringLiteral("Shoe"));
    EXPECT_EQ(shoe->usageCount(), 1);
    EXPECT_FALSE(ride->usesEstimatedPowerInformation()) << "not asked for";

    const auto asked = trackActivity(lineTrack(20, platform::Date(800100000.0), 47.0, 8.0), QStringLiteral("Biking"));
    const auto running = activity();
    act([&] {
        // With the flag true, the Biking ride gets estimated power, while the running activity
        // does not.
        data->addRecordedActivity(asked, true);
        data->addRecordedActivity(running, true);
    });
    EXPECT_TRUE(asked->usesEstimatedPowerInformation());
    EXPECT_FALSE(running->usesEstimatedPowerInformation()) << "its type does not assign intensity by power";
}

TEST_F(DataImportAddingTest, PhoneActivityReplacesItsOldCopyInOneUndoStep)
{
    const auto old = trackActivity(lineTrack(30, platform::Date(800000000.0), 47.0, 8.0));
    old->setNotes(QStringLiteral("before"));
    const auto other = activity();
    act([&] {
        data->addActivity(old);
        data->addActivity(other);
    });
    act([&] { old->setEquipmentIds({shoe->uniqueId()}); });
    // Reset, so the checks below show that the replacement adds no removed id.
    data->setRemovedActivityIds(QSet<QString>());
    // The loader can serve the old track, which the copy loads immediately on arrival.
    loader->trackFiles.insert(old->uniqueId(), *old->makeTrackFileWrapper()->regularFileContents());

    // The phone's copy: same id, no track yet, no place found, no weather.
    const auto received = packageRoundTrip(old);
    ASSERT_EQ(received->uniqueId(), old->uniqueId());
    received->setNotes(QStringLiteral("after"));
    received->setStartLocation(std::nullopt);
    received->setEndLocation(std::nullopt);
    received->setTimeZoneName(QStringLiteral("Asia/Tokyo"));
    ASSERT_FALSE(received->track());
    int notifications = 0;
    const auto token = platform::NotificationCenter::defaultCenter().observe(
        kTarvikDataDidFinishUpdatingActivityGroupsNotificationName, data.get(),
        [&](const platform::Notification&) { ++notifications; });

    // The copy replaces the activity with the same id, so it ends up after other.
    act([&] { data->addActivitiesFromNetworkSync({received}); });
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("UNDO:Activity Import"));
    EXPECT_EQ(ids(), (QStringList{other->uniqueId(), received->uniqueId()}));
    EXPECT_EQ(data->activityWithId(old->uniqueId()), received);
    EXPECT_TRUE(loader->requests.contains(QStringLiteral("immediately")));
    ASSERT_TRUE(received->track());
    // The copy loads its track and gets its start, end and country from it, keeps its own time
    // zone, and is passed to the weather lookup.
    EXPECT_TRUE(received->hasStartEndLocation()) << "taken from the loaded track";
    EXPECT_EQ(received->regionInfoCountryCode(), QStringLiteral("CHE"));
    EXPECT_EQ(received->timeZoneName(), QStringLiteral("Asia/Tokyo"));
    EXPECT_EQ(weather->activities, QStringList{received->uniqueId()});
    // Replacing a phone copy posts no groups-finished notification.
    EXPECT_EQ(notifications, 0);
    EXPECT_EQ(old->equipmentIds(), QStringList{shoe->uniqueId()});
    EXPECT_TRUE(data->removedActivityIds()->isEmpty());
    // old keeps the shoe and the shoe count stays at 1, so the copy's arrival neither adds nor
    // removes a use.
    EXPECT_EQ(shoe->usageCount(), 1) << "the copy takes the old one's place";

    // Undo puts back the old object itself with its notes, again in one step.
    undo.undo();
    EXPECT_EQ(data->activityWithId(old->uniqueId()), old);
    EXPECT_EQ(old->notes(), QStringLiteral("before"));
    EXPECT_EQ(old->equipmentIds(), QStringList{shoe->uniqueId()});
    EXPECT_EQ(data->countOfActivities(), 2);
    EXPECT_TRUE(data->removedActivityIds()->isEmpty());
    EXPECT_EQ(shoe->usageCount(), 1);
}

TEST_F(DataImportAddingTest, ManualActivityCountsItsEquipment)
{
    const auto manual = activity(5000.0, 1800.0);
    manual->setEquipmentIds({shoe->uniqueId()});
    // A manual addition is named New Activity, is editable and counts its equipment; undo removes
    // it and its count.
    act([&] { data->addManualActivity(manual); });
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("UNDO:New Activity"));
    EXPECT_TRUE(manual->editable());
    EXPECT_EQ(manual->equipmentIds(), QStringList{shoe->uniqueId()});
    EXPECT_EQ(shoe->usageCount(), 1);
    undo.undo();
    EXPECT_EQ(shoe->usageCount().value_or(0), 0);
    EXPECT_EQ(data->countOfActivities(), 0);
}

TEST_F(DataImportAddingTest, WithoutLookupTheWeatherRequestsDoNothing)
{
    data->gatherWeatherInformation();
    // With a lookup attached, a whole-set request reaches it with this data set.
    EXPECT_EQ(weather->dataSets, QList<TarvikData*>{data.get()});
    // After the lookup is detached, requests for an activity or for the whole set reach nothing,
    // so the recorder gets no activity.
    data->setWeatherLookup(nullptr);
    const auto lone = activity();
    data->gatherWeatherInformation(*lone);
    data->gatherWeatherInformation();
    EXPECT_TRUE(weather->activities.isEmpty());
}

} // namespace
