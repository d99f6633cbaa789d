// New activities from the tracks of existing ones: split, duplicate, join, merge and the
// developer copies.
#include "DataTestSupport.h"
#include "ImportTracks.h"

#include "support/LogCapture.h"

#include "src/core/library/Equipment.h"
#include "src/core/library/TarvikActivityType.h"

using namespace tarvik::test;

namespace {

// Start time of the cloned tracks, in seconds since the reference date.
constexpr double kCloningStart = 800000000.0;
// Two days in seconds (172800), used both to shift duplicates and as the gap between activities.
constexpr double kTwoDays = 2 * 86400.0;

// Collects each point's time stamp in seconds; an activity without a track gives an empty list.
QList<double> timeStampsOf(const Activity& activity)
{
    QList<double> stamps;
    if (const TrackRef track = activity.track())
        for (const TrackPoint& point : *track)
            stamps << point.timeStamp()->timeIntervalSinceReferenceDate();
    return stamps;
}

class DataCloningTest : public DataTest {
protected:
    // Weather lookups are recorded so that tests can see which new activities asked for weather.
    // The Shoe item is used to check equipment usage counts.
    void SetUp() override
    {
        DataTest::SetUp();
        data->setWeatherLookup(weather);
        shoe = data->equipmentStore()->addEquipmentNamed(QStringLiteral("Shoe"));
    }

    // Adds a straight-line activity with the given point count and start time inside act and
    // returns it; the type id defaults to Running.
    platform::Ref<Activity> added(int points, double start, const QString& typeId = QStringLiteral("Running"))
    {
        auto made = trackActivity(lineTrack(points, platform::Date(start), 47.0, 8.0), typeId);
        act([&] { data->addActivity(made); });
        return made;
    }

    std::shared_ptr<RecordingWeatherLookup> weather = std::make_shared<RecordingWeatherLookup>();
    platform::Ref<Equipment> shoe;
};

TEST_F(DataCloningTest, SplittingGivesTwoPartsThatBothHoldThePointAtTheIndexAndUndoesInOneStep)
{
    const auto source = added(100, kCloningStart);
    const QList<double> before = timeStampsOf(*source);
    TarvikData::ActivityList parts;
    // Splitting 100 points at index 40 puts point 40 into both parts, giving 41 points (0 to 40)
    // and 60 points (40 to 99).
    act([&] { parts = data->createActivitiesBySplittingActivity(*source, 40); });
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0]->numberOfTrackPoints(), 41);
    EXPECT_EQ(parts[1]->numberOfTrackPoints(), 60);
    EXPECT_EQ(timeStampsOf(*parts[0]).back(), before.at(40));
    EXPECT_EQ(timeStampsOf(*parts[1]).front(), before.at(40));
    EXPECT_EQ(parts[1]->date()->timeIntervalSinceReferenceDate(), before.at(40));
    // The part gets a track of its own, and the source's points stay as they were.
    EXPECT_NE(parts[0]->track(), source->track());
    EXPECT_EQ(timeStampsOf(*source), before);
    // The whole split is one undo step, named Splitting Track.
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("UNDO:Splitting Track"));
    EXPECT_EQ(data->countOfActivities(), 3);

    // Undo removes both parts at once, and redo restores them after the source.
    undo.undo();
    EXPECT_EQ(ids(), QStringList{source->uniqueId()});
    undo.redo();
    EXPECT_EQ(ids(), (QStringList{source->uniqueId(), parts[0]->uniqueId(), parts[1]->uniqueId()}));

    // Inside an enclosing group the outer name stands.
    undo.beginUndoGrouping();
    undo.setActionName(QStringLiteral("UNDO:Outer"));
    act([&] { data->createActivitiesBySplittingActivity(*source, 10); });
    undo.endUndoGrouping();
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("UNDO:Outer"));
}

TEST_F(DataCloningTest, SplittingOutsideTheTrackAddsNothing)
{
    const auto source = added(100, kCloningStart);
    // -1 and the track length 100 lie just outside the valid indexes and 5000 lies far outside;
    // none of them adds an activity.
    for (const qsizetype index : {qsizetype(-1), qsizetype(100), qsizetype(5000)}) {
        act([&] { EXPECT_TRUE(data->createActivitiesBySplittingActivity(*source, index).isEmpty()) << index; });
        EXPECT_EQ(data->countOfActivities(), 1) << index;
    }
    // Neither 90, 20 nor -1, 2 is a usable range of the 100-point track, so no activity is made.
    EXPECT_TRUE(data->createActivityByUsingTrackFromActivity(*source, 90, 20, std::nullopt) == nullptr);
    EXPECT_TRUE(data->createActivityByUsingTrackFromActivity(*source, -1, 2, std::nullopt) == nullptr);
    EXPECT_EQ(data->countOfActivities(), 1);
}

TEST_F(DataCloningTest, ADuplicateMovesEveryTimeStampAndCountsAsANewImportOfItsType)
{
    const auto source = added(50, kCloningStart);
    source->setNotes(QStringLiteral("Hill repeats"));
    const QList<double> before = timeStampsOf(*source);
    auto& running = *data->activityTypeStore()->activityTypeForId(QStringLiteral("Running"));
    platform::Ref<Activity> copy;
    // The target date is two days after the source start, so every stamp moves by the same 172800
    // seconds.
    act([&] { copy = data->createActivityByDuplicatingActivity(*source, platform::Date(kCloningStart + kTwoDays)); });
    ASSERT_TRUE(copy);
    QList<double> expected;
    for (const double stamp : before)
        expected << stamp + kTwoDays;
    EXPECT_EQ(timeStampsOf(*copy), expected);
    EXPECT_EQ(timeStampsOf(*source), before);
    EXPECT_EQ(copy->date(), platform::Date(kCloningStart + kTwoDays));
    EXPECT_EQ(copy->notes(), QStringLiteral("Hill repeats"));
    // The copy gets an import hash of its own, and the Running type's import counter records it as
    // one new activity.
    EXPECT_NE(copy->importHash(), source->importHash());
    ASSERT_TRUE(running.importCounter());
    EXPECT_EQ(running.importCounter()->numberOfActivities(), 1);
    // Only the duplicate asks the weather lookup; adding the source did not.
    EXPECT_EQ(weather->activities, QStringList{copy->uniqueId()});
    EXPECT_EQ(data->countOfActivities(), 2);

    // Without a track every property is copied and only the date moves.
    const auto manual = activity(12000.0, 4000.0);
    manual->setDate(platform::Date(kCloningStart));
    act([&] { data->addActivity(manual); });
    platform::Ref<Activity> manualCopy;
    act([&] { manualCopy = data->createActivityByDuplicatingActivity(*manual, platform::Date(kCloningStart + kTwoDays)); });
    ASSERT_TRUE(manualCopy);
    EXPECT_EQ(manualCopy->distance(), 12000.0);
    EXPECT_EQ(manualCopy->duration(), 4000.0);
    EXPECT_EQ(manualCopy->date(), platform::Date(kCloningStart + kTwoDays));
    EXPECT_FALSE(manualCopy->hasTrackData());
    EXPECT_EQ(weather->activities.size(), 1) << "no start location, no weather lookup";
}

TEST_F(DataCloningTest, AJoinBuildsOnTheFirstSelectedWhateverTheDatesAndUndoesInOneStep)
{
    const auto early = added(30, kCloningStart);
    const auto middle = added(30, kCloningStart + 3600.0);
    const auto late = added(30, kCloningStart + 7200.0, QStringLiteral("Biking"));
    late->setNotes(QStringLiteral("Base notes"));
    act([&] { late->setEquipmentIds({shoe->uniqueId()}); });
    const qint64 shoeUses = shoe->usageCount().value_or(0);
    const QVariantMap lapOf[] = {{{"lap", "late"}}, {{"lap", "early"}}, {{"lap", "middle"}}};
    late->setOriginalLapData({lapOf[0]});
    early->setOriginalLapData({lapOf[1]});
    middle->setOriginalLapData({lapOf[2]});
    late->setUsesOriginalLapData(true);
    // The base is chosen by selection order, not by date: late is selected first and becomes the
    // base although it starts two hours after early.
    late->setSelectionOrderIndex(0);
    early->setSelectionOrderIndex(1);
    middle->setSelectionOrderIndex(2);
    const QList<double> earlyStamps = timeStampsOf(*early);

    platform::Ref<Activity> joined;
    // The list is passed in date order to show that list order does not pick the base.
    act([&] { joined = data->createActivityByJoiningActivities({early, middle, late}); });
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->numberOfTrackPoints(), 90);
    // The join starts at the base's first point and takes the base's date, type, notes and
    // equipment.
    EXPECT_EQ(timeStampsOf(*joined).front(), timeStampsOf(*late).front());
    EXPECT_EQ(joined->date(), late->date());
    EXPECT_EQ(joined->activityTypeId(), QStringLiteral("Biking"));
    EXPECT_EQ(joined->notes(), QStringLiteral("Base notes"));
    EXPECT_EQ(joined->equipmentIds(), QStringList{shoe->uniqueId()});
    // The lap data of all three is kept in selection order, but the base's flag for using original
    // lap data is not carried over.
    EXPECT_EQ(joined->originalLapData(), (QVariantList{lapOf[0], lapOf[1], lapOf[2]}));
    EXPECT_FALSE(joined->usesOriginalLapData());
    EXPECT_EQ(shoe->usageCount().value_or(0), shoeUses + 1);
    // The others' points follow the base's in selection order, the sources keep theirs.
    const QList<double> stamps = timeStampsOf(*joined);
    // Although early and middle started before late, the stamps are sorted from late's first
    // point, so their points were moved to after the base's.
    EXPECT_TRUE(std::is_sorted(stamps.begin(), stamps.end()));
    EXPECT_EQ(timeStampsOf(*early), earlyStamps);
    EXPECT_EQ(data->countOfActivities(), 4);

    // A single undo removes the join and its equipment link, which brings the shoe's usage count
    // back.
    undo.undo();
    EXPECT_EQ(data->countOfActivities(), 3);
    EXPECT_EQ(late->equipmentIds(), QStringList{shoe->uniqueId()});
    EXPECT_EQ(joined->equipmentIds(), QStringList{});
    EXPECT_EQ(shoe->usageCount().value_or(0), shoeUses);
    undo.redo();
    EXPECT_EQ(data->countOfActivities(), 4);
    EXPECT_EQ(shoe->usageCount().value_or(0), shoeUses + 1);
}

TEST_F(DataCloningTest, AJoinOfActivitiesWithoutTracksCopiesTheBase)
{
    const auto first = activity(5000.0, 1800.0), second = activity(3000.0, 900.0);
    first->setCalories(300.0);
    second->setCalories(200.0);
    act([&] { data->addActivitiesUndoable({first, second}); });
    first->setSelectionOrderIndex(0);
    second->setSelectionOrderIndex(1);
    platform::Ref<Activity> joined;
    // first is listed second, but it has selection index 0 and is the base, so the result copies
    // its distance of 5000.
    act([&] { joined = data->createActivityByJoiningActivities({second, first}); });
    ASSERT_TRUE(joined);
    EXPECT_FALSE(joined->hasTrackData());
    EXPECT_EQ(joined->distance(), 5000.0);
    // A single activity is not enough to join.
    EXPECT_TRUE(data->createActivityByJoiningActivities({first}) == nullptr);
}

TEST_F(DataCloningTest, AMergeIsMarkedAsLatestImportOnlyWhenEverySourceWas)
{
    for (const bool allLatest : {true, false}) {
        const double start = kCloningStart + (allLatest ? 0.0 : 86400.0);
        auto watch = trackActivity(lineTrack(60, platform::Date(start), 47.0, 8.0, 0.0001, 150.0));
        auto strap = trackActivity(lineTrack(60, platform::Date(start), 47.0, 8.0, 0.0001, 130.0));
        watch->addImportFileHash(QByteArray("watch-file"));
        strap->addImportFileHash(QByteArray("strap-file"));
        data->setClearLatestImportActivityIdsWithFirstNewActivity(true);
        act([&] { data->addActivitiesUndoable({watch, strap}); });
        // In the second run only the watch stays in the latest-import set.
        if (!allLatest)
            data->setLatestImportActivityIds(TarvikData::IdSet{watch->uniqueId()});
        const QList<double> watchStamps = timeStampsOf(*watch);
        platform::Ref<Activity> merged;
        act([&] { merged = data->createActivityByMergingActivities({watch, strap}); });
        ASSERT_TRUE(merged) << allLatest;
        // The merge counts as a latest import only when both sources did, and it takes the import
        // file hashes of both.
        EXPECT_EQ(data->isLatestImportActivity(*merged), allLatest);
        EXPECT_EQ(merged->importFileHashes(), (QSet<QByteArray>{"watch-file", "strap-file"}));
        EXPECT_GT(merged->numberOfTrackPoints(), 0);
        EXPECT_EQ(timeStampsOf(*watch), watchStamps);
        EXPECT_TRUE(data->activityWithId(merged->uniqueId()));
    }
}

TEST_F(DataCloningTest, AMergeWithoutResultAddsNothing)
{
    const auto first = activity(), second = activity();
    act([&] { data->addActivitiesUndoable({first, second}); });
    // Sources without tracks, and an empty list, both give null and add nothing.
    act([&] { EXPECT_TRUE(data->createActivityByMergingActivities({first, second}) == nullptr); });
    act([&] { EXPECT_TRUE(data->createActivityByMergingActivities({}) == nullptr); });
    EXPECT_EQ(data->countOfActivities(), 2);
}

TEST_F(DataCloningTest, TheDeveloperCopiesRepeatTheHistoryBeforeItselfWithoutUndo)
{
    const auto first = added(20, kCloningStart);
    const auto second = added(20, kCloningStart + kTwoDays);
    const qint64 shoeUses = shoe->usageCount().value_or(0);
    second->setEquipmentIds({shoe->uniqueId()});
    // Clears the undo history so that canUndo below shows the copies added no undo actions.
    undo.removeAllActions();
    // The first activity keeps both copies, the second stops after its first.
    QList<double> draws{0.9, 0.9, 0.9, 0.1};
    // Four draws are used in all: 0.9 twice for the first activity, then 0.9 and 0.1 for the
    // second, where 0.1 ends its copies.
    data->setDebugRandomSource([&] { return draws.takeFirst(); });
    LogCapture log;
    // Up to 2 copies for each activity, aiming at 0.8 of the 4 possible copies. Three are made,
    // which gives the 0.750 in the log line below.
    data->debugDoDuplicateAllActivities(2, true, 0.8);
    EXPECT_TRUE(draws.isEmpty());
    ASSERT_EQ(data->countOfActivities(), 5);
    EXPECT_FALSE(undo.canUndo());
    // Each span is four days. The first activity's copies land 4 and 8 days before its date, and
    // the second's single copy lands 8 days before its own date.
    const double span = kTwoDays + kTwoDays;
    QList<double> dates;
    for (qsizetype i = 2; i < 5; ++i)
        dates << data->activities().at(i)->date()->timeIntervalSinceReferenceDate();
    EXPECT_EQ(dates, (QList<double>{kCloningStart - 2 * span, kCloningStart - span, kCloningStart + kTwoDays - 2 * span}));
    EXPECT_EQ(shoe->usageCount().value_or(0), shoeUses + 2);
    EXPECT_TRUE(log.lines.contains(
        QStringLiteral("Created 3 clones from 2 activities with 4 maximum possible (0.750% - wanted 0.800%)")));

    // Removing everything older than the first start drops all three copies, again without any
    // undo action.
    data->debugRemoveActivitiesOlderThan(platform::Date(kCloningStart));
    EXPECT_EQ(ids(), (QStringList{first->uniqueId(), second->uniqueId()}));
    EXPECT_FALSE(undo.canUndo());
}

} // namespace
