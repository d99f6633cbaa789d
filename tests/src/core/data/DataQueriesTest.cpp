// Queries, equipment usage, region information and recalculation over a data set.
#include "DataTestSupport.h"
#include "ImportTracks.h"

#include "src/core/library/Equipment.h"
#include "src/core/library/TarvikAthlete.h"
#include "src/core/library/TarvikActivityType.h"

#include "framework/map/QZMapCountryIndex.h"

#include "platform/core/FileWrapper.h"

#include <QTimeZone>

using namespace tarvik::test;

namespace {

// Dates in these tests count back whole days from 800000000.0, one kDay per day.
constexpr double kDay = 86400.0;

class DataQueriesTest : public DataTest {
protected:
    // Ten activities, the newest in the middle of the collection.
    TarvikData::ActivityList tenDays()
    {
        TarvikData::ActivityList list;
        // Days ago, listed out of order so collection order differs from date order. Day 1 is the
        // newest and day 10 the oldest.
        for (int day : {3, 1, 9, 10, 2, 8, 4, 7, 5, 6}) {
            auto made = activity();
            made->setDate(platform::Date(800000000.0 - day * kDay));
            list << made;
        }
        data->addActivitiesNotUndoable(list);
        return list;
    }

    // Turns a result back into day numbers, so the activity dated 800000000.0 − 3 × kDay reads as
    // 3. An absent list gives an empty one.
    static QList<double> daysAgo(const std::optional<TarvikData::ActivityList>& list)
    {
        QList<double> days;
        for (const auto& each : list.value_or(TarvikData::ActivityList()))
            days << (800000000.0 - each->date()->timeIntervalSinceReferenceDate()) / kDay;
        return days;
    }

    platform::Ref<Activity> startingAt(double latitude, double longitude, platform::Date date,
                                       const QString& typeId = QStringLiteral("Running"))
    {
        auto made = activity(10000.0, 3600.0, typeId);
        made->setStartLocation(GeoCoordinate(latitude, longitude, 500, 500));
        made->setEndLocation(GeoCoordinate(latitude, longitude, 500, 500));
        made->setDate(date);
        return made;
    }
};

// Expected results by option. Option 4 with 3 gives the three newest from oldest to newest; with
// 20 it gives all in collection order; with 0 it gives none. Options 2 and 1 with 7 both give days
// 10, 9 and 8, while option 2 with 10 and option 1 with 20 give none. Option 3 with 3 gives the
// first three in collection order, and option 5 gives nothing.
TEST_F(DataQueriesTest, SelectionOptions)
{
    const auto list = tenDays();
    EXPECT_EQ(data->activitiesMatchingSelectionOption(0, 0), list);
    EXPECT_EQ(daysAgo(data->activitiesMatchingSelectionOption(4, 3)), (QList<double>{3, 2, 1}));
    EXPECT_EQ(data->activitiesMatchingSelectionOption(4, 20), list) << "all, in collection order";
    EXPECT_FALSE(data->activitiesMatchingSelectionOption(4, 0));
    EXPECT_FALSE(data->activitiesMatchingSelectionOption(2, 10));
    EXPECT_EQ(daysAgo(data->activitiesMatchingSelectionOption(2, 7)), (QList<double>{10, 9, 8}));
    EXPECT_EQ(daysAgo(data->activitiesMatchingSelectionOption(1, 7)), (QList<double>{10, 9, 8}));
    EXPECT_FALSE(data->activitiesMatchingSelectionOption(1, 20)) << "nothing before the cut-off";
    EXPECT_EQ(daysAgo(data->activitiesMatchingSelectionOption(1, 0)),
              (QList<double>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1}))
        << "every activity before the cut-off: all of them";
    EXPECT_EQ(daysAgo(data->activitiesMatchingSelectionOption(3, 3)), (QList<double>{3, 1, 2}));
    EXPECT_FALSE(data->activitiesMatchingSelectionOption(5, 3));
}

// The deleted-id query is absent while both sets are empty and otherwise returns their union. The
// hash query is absent until some activity has hashes. It then returns the union, so "y", held by
// both activities, appears once, and plain adds nothing.
TEST_F(DataQueriesTest, IdsDeletedIdsAndImportFileHashes)
{
    EXPECT_TRUE(data->allActivityIds().isEmpty());
    EXPECT_FALSE(data->allDeletedActivityIds());
    data->setDeletedActivityIdsGlobal(QSet<QString>());
    EXPECT_FALSE(data->allDeletedActivityIds()) << "both sets empty";
    data->setDeletedActivityIdsLocal(QSet<QString>{QStringLiteral("b")});
    data->setDeletedActivityIdsGlobal(QSet<QString>{QStringLiteral("a")});
    EXPECT_EQ(data->allDeletedActivityIds(), (QSet<QString>{QStringLiteral("a"), QStringLiteral("b")}));

    EXPECT_FALSE(data->allImportFileHashes());
    const auto first = activity(), second = activity(), plain = activity();
    first->setImportFileHashes(QSet<QByteArray>{"x", "y"});
    second->setImportFileHashes(QSet<QByteArray>{"y", "z"});
    second->setRecordedOnIOSDevice(true);
    data->addActivitiesNotUndoable({first, second, plain});
    EXPECT_EQ(data->allImportFileHashes(), (QSet<QByteArray>{"x", "y", "z"}));
    EXPECT_EQ(data->allActivityIds().size(), 3);
    EXPECT_EQ(data->allIOSDeviceRecordedActivities(), TarvikData::ActivityList{second});
}

// State 2 means some but not all of the list use the bike. The first toggle adds the bike and its
// part, the chain, to every activity, giving state 1. The second removes both everywhere. An empty
// list gives state 0.
TEST_F(DataQueriesTest, ToggleAddsToAllUnlessAllUseItThenRemovesWithParts)
{
    const auto bike = data->equipmentStore()->addEquipmentNamed(QStringLiteral("Bike"));
    const auto chain = data->equipmentStore()->addEquipmentNamed(QStringLiteral("Chain"));
    bike->setPartIds(QStringList{chain->uniqueId()});
    TarvikData::ActivityList five;
    for (int i = 0; i < 5; ++i)
        five << activity();
    data->addActivitiesNotUndoable(five);
    five[1]->setEquipmentIds({bike->uniqueId()});
    five[3]->setEquipmentIds({bike->uniqueId()});
    EXPECT_EQ(TarvikData::usageStateForEquipmentId(bike->uniqueId(), five), 2);
    EXPECT_EQ(data->activitiesUsingEquipment(*bike), (TarvikData::ActivityList{five[1], five[3]}));

    TarvikData::toggleEquipmentId(bike->uniqueId(), five);
    EXPECT_EQ(TarvikData::usageStateForEquipmentId(bike->uniqueId(), five), 1);
    EXPECT_EQ(five[0]->equipmentIds(), (QStringList{bike->uniqueId(), chain->uniqueId()}));

    TarvikData::toggleEquipmentId(bike->uniqueId(), five);
    for (const auto& each : five)
        EXPECT_TRUE(each->equipmentIds().isEmpty());
    EXPECT_FALSE(data->activitiesUsingEquipment(*bike));
    EXPECT_EQ(TarvikData::usageStateForEquipmentId(bike->uniqueId(), {}), 0);
}

// Regions come from the shared country index. The index per type holds two entries, one for
// Running and one for Biking. An activity without a zone, handed that index in a separate import
// set, takes the newest Running region. Munich, dated 750000000, is newer than Paris, dated
// 700000000. It also gets the system time zone.
TEST_F(DataQueriesTest, RegionComesFromThePlaceIndexOrTheNewestOfTheType)
{
    ASSERT_TRUE(QZMapCountryIndex::sharedIndex()) << "resources/places/world.index is missing";
    const auto older = startingAt(48.8566, 2.3522, platform::Date(700000000.0));   // Paris
    const auto newer = startingAt(48.1755, 11.5518, platform::Date(750000000.0));  // Munich
    const auto ride = startingAt(41.9028, 12.4964, platform::Date(760000000.0), QStringLiteral("Biking"));
    data->addActivitiesNotUndoable({older, newer, ride});
    data->updateRegionInformation(false, std::nullopt, false, nullptr);
    EXPECT_EQ(newer->regionInfoCountryCode(), QStringLiteral("DEU"));
    EXPECT_EQ(older->regionInfoCountryCode(), QStringLiteral("FRA"));

    const auto index = data->regionActivityTypeIndex();
    ASSERT_TRUE(index);
    EXPECT_EQ(index->size(), 2);

    const auto indoor = activity();
    indoor->setTimeZoneName(QString());
    auto scratch = TarvikData::makeForImport();
    scratch->addActivitiesNotUndoable({indoor});
    scratch->updateRegionInformation(false, index, false);
    EXPECT_EQ(indoor->regionInfoCountryCode(), QStringLiteral("DEU")) << "the newest run's region";
    EXPECT_EQ(indoor->regionInfoCity(), QStringLiteral("München"));
    EXPECT_EQ(indoor->timeZoneName(), QString::fromUtf8(QTimeZone::systemTimeZoneId()));
    EXPECT_TRUE(TarvikData::makeForImport()->regionActivityTypeIndex() == std::nullopt);
}

// Here time zones are updated with the type store. Running is moved to the zone of its position,
// Biking, set to always use local time, keeps Tokyo, and the activity without a zone gets the
// system zone.
TEST_F(DataQueriesTest, TypesOnLocalTimeKeepTheirZone)
{
    data->activityTypeStore()->activityTypeForId(QStringLiteral("Biking"))->setAlwaysUsesLocalTimezone(true);
    const auto run = startingAt(48.1755, 11.5518, platform::Date(750000000.0));
    const auto ride = startingAt(48.1755, 11.5518, platform::Date(750000000.0), QStringLiteral("Biking"));
    run->setTimeZoneName(QStringLiteral("Asia/Tokyo"));
    ride->setTimeZoneName(QStringLiteral("Asia/Tokyo"));
    const auto zoneless = activity();
    zoneless->setTimeZoneName(QString());
    data->addActivitiesNotUndoable({run, ride, zoneless});
    data->updateRegionInformation(false, std::nullopt, true, data->activityTypeStore().get());
    EXPECT_EQ(run->timeZoneName(), QStringLiteral("Europe/Berlin"));
    EXPECT_EQ(ride->timeZoneName(), QStringLiteral("Asia/Tokyo"));
    EXPECT_EQ(zoneless->timeZoneName(), QString::fromUtf8(QTimeZone::systemTimeZoneId()));
}

class RecalculationTest : public DataQueriesTest {
protected:
    void SetUp() override
    {
        DataQueriesTest::SetUp();
        // The tracks wrapper stands as the package's track folder, which stored() fills with index
        // details.
        data->setPackageWrappers(platform::FileWrapper::directory(), tracks, platform::FileWrapper::directory());
    }

    // An activity whose track lies in the package only.
    platform::Ref<Activity> stored()
    {
        const auto ride = trackActivity(lineTrack(120, platform::Date(790000000.0), 47.0, 8.0, 0.0002, 150.0));
        // The loader can serve the points by id only from these file contents. The round trip
        // below leaves the activity without them.
        loader->trackFiles.insert(ride->uniqueId(), *ride->makeTrackFileWrapper()->regularFileContents());
        auto read = packageRoundTrip(ride);
        TarvikData::makeIndexDetailWrapperInRootWrapper(tracks, read->uniqueId())
            ->addFileWrapper(platform::FileWrapper::regularFile(QByteArray("x"), read->uniqueId()));
        data->addActivitiesNotUndoable({read});
        // Cleared after adding, so the data set sees an activity whose track already matches the
        // package.
        read->setTrackIsDirty(false);
        return read;
    }

    platform::FileWrapperRef tracks = platform::FileWrapper::directory();
};

// Calculating two activities leaves neither track loaded but still yields a distance and, once a
// birthday exists, a trimp. The loader receives six requests across "copy" and "immediately" for
// the two activities. The debug pass over all activities must not leave a track loaded either.
TEST_F(RecalculationTest, EveryPassHoldsOneTrackAndLeavesNoneLoaded)
{
    const auto first = stored(), second = stored();
    data->athleteRef()->setBirthDay(platform::Date(-300000000.0));
    data->calculatePropertiesForActivities({first, second}, true);
    EXPECT_FALSE(first->track());
    EXPECT_FALSE(second->track());
    EXPECT_GT(first->distance().value_or(0), 1000.0);
    EXPECT_GT(first->trimp().value_or(0), 0.0) << "effort after the thresholds";
    EXPECT_EQ(loader->requests.count(QStringLiteral("copy")) + loader->requests.count(QStringLiteral("immediately")),
              6);

    data->DEBUGCalculateSegmentsThresholdsAndEffortPropertiesForAllActivities();
    EXPECT_FALSE(first->track());
    data->updateAllTrackFlags();
}

} // namespace
