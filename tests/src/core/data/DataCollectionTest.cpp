/*
 * Checks that a TarvikData's activity array, its id, type and import-hash indexes, its removed-id
 * set and the equipment counters stay consistent through additions, removals and edits, and that
 * each undo and redo step brings them back. A Snapshot captures these derived views after each
 * step, so the undo loop can compare the live state with the recorded history step by step.
 * Further cases cover how duplicate import hashes are resolved, how the type index follows type
 * changes, what key-value observers receive, that unrecognised undo records are ignored,
 * latest-import marks and clearing, and the zones distribution index.
 */
#include "DataTestSupport.h"

#include "src/core/calc/TarvikBackgroundProcessor.h"
#include "src/core/calc/TarvikDataZonesDistributionIndex.h"
#include "src/core/library/Equipment.h"

using tarvik::test::DataTest;

namespace {

// What must hold together after every step and its undo or redo.
struct Snapshot {
    // Ids in collection order, as ids() returns them; the undo loop sorts them because an undone
    // removal brings the activity back at the end.
    QStringList activities;
    // Keys of the id index, sorted so that hash order cannot affect the comparison.
    QStringList indexedIds;
    QHash<QString, QStringList> byType;
    // Ids of the activities in the import-hash index, sorted; left empty when the index is absent.
    QStringList hashed;
    // An absent removed-id set is stored as empty, so absent and empty compare equal.
    QSet<QString> removed;
    // Unset counters are stored as 0, so "never counted" and "counted back to zero" compare equal.
    qint64 shoeUses = 0;
    double shoeDistance = 0.0;

    bool operator==(const Snapshot&) const = default;
};

class DataCollectionTest : public DataTest {
protected:
    Snapshot snapshot() const
    {
        // Aggregate initialisation fills activities, indexedIds and byType in declaration order;
        // the remaining fields are filled below.
        Snapshot s{ids(), data->activityIndex().keys(), data->activityByTypeIndex()};
        std::sort(s.indexedIds.begin(), s.indexedIds.end());
        // The index is null when no activity carries a hash (see the last case of the import-hash
        // test), so it is checked before being read.
        if (const auto hashes = data->activityImportHashIndex())
            for (const auto& activity : *hashes)
                s.hashed << activity->uniqueId();
        std::sort(s.hashed.begin(), s.hashed.end());
        s.removed = data->removedActivityIds().value_or(QSet<QString>());
        s.shoeUses = shoe->usageCount().value_or(0);
        s.shoeDistance = shoe->distance().value_or(0.0);
        return s;
    }

    void SetUp() override
    {
        DataTest::SetUp();
        // Runs after the base SetUp so that data exists; every test in this fixture can attach
        // this item and read its counters.
        shoe = data->equipmentStore()->addEquipmentNamed(QStringLiteral("Shoe"));
    }

    platform::Ref<Equipment> shoe;
};

TEST_F(DataCollectionTest, EveryUndoAndRedoStepRestoresArrayIndexesAndCounters)
{
    const auto first = activity(5000.0);
    const auto middle = activity(8000.0, 2400.0, QStringLiteral("Biking"));
    const auto last = activity(3000.0);
    // Hashes are made before adding, so the hash index holds all three and the removal below can
    // record middle's hash.
    for (const auto& each : {first, middle, last})
        each->makeImportHash();

    // State 0 is the empty start. Each of the five steps appends one state, giving states 0 to 5.
    QList<Snapshot> states{snapshot()};
    act([&] {
        data->addActivity(first);
        data->addActivity(middle);
        data->addActivity(last);
    });
    states << snapshot();
    EXPECT_EQ(ids(), (QStringList{first->uniqueId(), middle->uniqueId(), last->uniqueId()}));
    EXPECT_EQ(data->activityWithId(middle->uniqueId()), middle);

    // The removal is recorded in three places (removed ids, locally deleted ids, deleted hashes),
    // and the Biking key stays in the type index with an empty list.
    act([&] { data->removeActivities({middle}); });
    states << snapshot();
    EXPECT_EQ(ids(), (QStringList{first->uniqueId(), last->uniqueId()}));
    EXPECT_TRUE(data->removedActivityIds()->contains(middle->uniqueId()));
    EXPECT_TRUE(data->deletedActivityIdsLocal()->contains(middle->uniqueId()));
    EXPECT_TRUE(data->deletedActivityImportHashes()->contains(*middle->importHash()));
    EXPECT_EQ(data->activityByTypeIndex().value(QStringLiteral("Biking")), QStringList());

    act([&] { first->setDistance(6000.0); });
    states << snapshot();
    // Attaching the shoe to last counts one use and takes last's 3000 as the shoe distance.
    act([&] { last->setEquipmentIds({shoe->uniqueId()}); });
    states << snapshot();
    EXPECT_EQ(shoe->usageCount(), 1);
    EXPECT_DOUBLE_EQ(shoe->distance().value_or(0), 3000.0);

    act([&] { data->removeActivities({last}); });
    states << snapshot();
    EXPECT_TRUE(last->equipmentIds().isEmpty()); // cleared first, so the counters fall back
    EXPECT_EQ(shoe->usageCount().value_or(0), 0);

    // Undo walks back through the states; an undone removal comes back at the end.
    for (qsizetype step = states.size() - 2; step >= 0; --step) {
        undo.undo();
        Snapshot expected = states.at(step);
        Snapshot now = snapshot();
        // Only the activity lists are sorted, because a restored activity returns at the end
        // rather than at its old position.
        std::sort(expected.activities.begin(), expected.activities.end());
        std::sort(now.activities.begin(), now.activities.end());
        EXPECT_EQ(now.activities, expected.activities) << "undo to state " << step;
        EXPECT_EQ(now.indexedIds, expected.indexedIds) << "undo to state " << step;
        EXPECT_EQ(now.hashed, expected.hashed) << "undo to state " << step;
        // Undoing an addition is a removal: the package writer must drop its files.
        if (step == 0)
            expected.removed = {first->uniqueId(), middle->uniqueId(), last->uniqueId()};
        EXPECT_EQ(now.removed, expected.removed) << "undo to state " << step;
        EXPECT_EQ(now.shoeUses, expected.shoeUses) << "undo to state " << step;
        EXPECT_DOUBLE_EQ(now.shoeDistance, expected.shoeDistance) << "undo to state " << step;
        // Step 4 undoes the removal of last: it comes back at the end, with the shoe id it had
        // before.
        if (step == 4) {
            EXPECT_EQ(ids().last(), last->uniqueId());
            EXPECT_EQ(last->equipmentIds(), QStringList{shoe->uniqueId()}); // the activity, then its ids
        }
        // Step 1 undoes the removal of middle, which returns after last rather than between first
        // and last.
        if (step == 1)
            EXPECT_EQ(ids(), (QStringList{first->uniqueId(), last->uniqueId(), middle->uniqueId()}));
    }
    EXPECT_FALSE(undo.canUndo());
    EXPECT_TRUE(data->activities().isEmpty());

    // Redo replays steps 1 to 5, checking only the shoe use count and the size of the id index.
    for (qsizetype step = 1; step < states.size(); ++step) {
        undo.redo();
        EXPECT_EQ(snapshot().shoeUses, states.at(step).shoeUses) << "redo to state " << step;
        EXPECT_EQ(data->activityIndex().size(), states.at(step).indexedIds.size()) << "redo to state " << step;
    }
    // After every redo, both removals are applied again, so only first remains, with its edited
    // distance.
    EXPECT_EQ(ids(), (QStringList{first->uniqueId()}));
    EXPECT_DOUBLE_EQ(first->distance().value_or(0), 6000.0);
}

TEST_F(DataCollectionTest, ImportHashIndexKeepsTheFirstUnlessTheLaterWasModifiedAtTheSameMoment)
{
    // Each case gives the modified dates of the two same-hash activities, and says whether the
    // later-added one should own the hash.
    struct Case {
        const char* name;
        std::optional<double> firstModified;
        std::optional<double> laterModified;
        bool laterWins;
    };
    const Case cases[] = {
        {"different dates keep the first", 100.0, 200.0, false},
        {"equal dates take the later", 100.0, 100.0, true},
        {"a later one without date leaves the first", 100.0, std::nullopt, false},
        {"a first one without date gives way", std::nullopt, 100.0, true},
    };
    for (const Case& c : cases) {
        // Uses a fresh data set per case, so that activities from earlier cases cannot share the
        // "same" hash.
        adopt(TarvikData::makeNew());
        const auto a = activity();
        const auto b = activity();
        a->setImportHash(QStringLiteral("same"));
        b->setImportHash(QStringLiteral("same"));
        data->addActivitiesNotUndoable({a, b});
        // The dates are set after adding, and the index read below already reflects them.
        a->setModifiedDate(c.firstModified ? std::optional(platform::Date(*c.firstModified)) : std::nullopt);
        b->setModifiedDate(c.laterModified ? std::optional(platform::Date(*c.laterModified)) : std::nullopt);
        const auto index = data->activityImportHashIndex();
        ASSERT_TRUE(index) << c.name;
        EXPECT_EQ(index->value(QStringLiteral("same")), c.laterWins ? b : a) << c.name;
    }
    // A set whose only activity has no import hash yields no index at all, not an empty one.
    adopt(TarvikData::makeNew());
    data->addActivitiesNotUndoable({activity()});
    EXPECT_FALSE(data->activityImportHashIndex()) << "no activity with a hash";
}

TEST_F(DataCollectionTest, TypeIndexFollowsTypeChangesAndKeepsEmptiedLists)
{
    const auto run = activity();
    act([&] { data->addActivity(run); });
    // A single undoable addition of a plain activity puts it under Running, which the type index
    // then lists.
    EXPECT_EQ(data->activitiesWithType(QStringLiteral("Running")), QStringList{run->uniqueId()});
    act([&] { run->setActivityTypeId(QStringLiteral("Hiking")); });
    // The emptied Running key stays, holding an empty list rather than disappearing.
    EXPECT_EQ(data->activityByTypeIndex().value(QStringLiteral("Running")), QStringList());
    EXPECT_TRUE(data->activityByTypeIndex().contains(QStringLiteral("Running")));
    EXPECT_EQ(data->activitiesWithType(QStringLiteral("Hiking")), QStringList{run->uniqueId()});
    // A type that never had activities yields no list, unlike Running, which was emptied.
    EXPECT_FALSE(data->activitiesWithType(QStringLiteral("Yoga")));
    // Undoing the type change moves the id back, and Hiking keeps an empty list.
    undo.undo();
    EXPECT_EQ(data->activitiesWithType(QStringLiteral("Running")), QStringList{run->uniqueId()});
    EXPECT_EQ(data->activitiesWithType(QStringLiteral("Hiking")), QStringList());
}

TEST_F(DataCollectionTest, ViewsSeeOneInsertionPerBatchAndEachRemoval)
{
    QList<std::pair<platform::ChangeKind, platform::IndexSet>> changes;
    // Records the kind and the indexes of every change to the activities key.
    auto token = data->observe(QStringLiteral("activities"), 0, [&](const platform::KeyValueChange& change) {
        changes.append({change.kind, change.indexes});
    });
    const auto a = activity();
    const auto b = activity();
    const auto c = activity();
    data->addActivitiesNotUndoable({a, b, c});
    act([&] { data->removeActivities({a, c}); });
    ASSERT_EQ(changes.size(), 2);
    EXPECT_EQ(changes[0].first, platform::ChangeKind::Insertion);
    // The three activities added in one batch arrive as one insertion covering indexes 0 to 2.
    EXPECT_EQ(changes[0].second, platform::IndexSet::range(0, 3));
    EXPECT_EQ(changes[1].first, platform::ChangeKind::Removal);
    // Removing a and c is one removal reporting their original indexes 0 and 2.
    EXPECT_EQ(changes[1].second, (platform::IndexSet{0, 2}));
    // At this point only b is left, at index 0, so replacing it with a swaps b out of the id
    // lookup.
    data->replaceObjectInActivitiesAtIndex(0, a);
    EXPECT_EQ(changes.last().first, platform::ChangeKind::Replacement);
    EXPECT_EQ(data->activityWithId(a->uniqueId()), a);
    EXPECT_FALSE(data->activityWithId(b->uniqueId()));
}

TEST_F(DataCollectionTest, ForeignOrUnknownUndoRecordsDoNothing)
{
    const auto run = activity();
    data->addActivitiesNotUndoable({run});
    // Each of these records targets something the data set does not act on: a foreign key, another
    // object, an unknown key, or an empty record.
    data->executeUndo(TarvikData::makeUndoDictionaryForObject(data, QStringLiteral("someOtherKind"),
                                                              platform::kvc::toVariant(run)));
    auto stranger = std::make_shared<Activity>();
    data->executeUndo(TarvikData::makeUndoDictionaryForObject(
        data->equipmentStore(), QStringLiteral("items"), QVariant()));
    data->executeUndo(TarvikData::makeUndoDictionaryForObject(run, QStringLiteral("noSuchKey"), 3.0));
    data->executeUndo(QVariantMap());
    // None of the records changed the collection or registered an undoable step.
    EXPECT_EQ(ids(), QStringList{run->uniqueId()});
    EXPECT_FALSE(undo.canUndo());
}

TEST_F(DataCollectionTest, LatestImportMarksAndClear)
{
    const auto run = activity();
    data->addActivitiesNotUndoable({run});
    EXPECT_FALSE(data->isLatestImportActivity(*run));
    // Marking an activity as part of the latest import marks the document dirty.
    data->addLatestImportActivity(*run);
    EXPECT_TRUE(data->isLatestImportActivity(*run));
    EXPECT_TRUE(data->isDirty());
    // clear empties the collection and leaves the data set no longer observing.
    data->clear();
    EXPECT_TRUE(data->activities().isEmpty());
    EXPECT_FALSE(data->observingData());
}

} // namespace

namespace {

// Scans every counter collection of the index for the id, and returns true on the first hit.
bool zonesIndexHolds(const TarvikDataZonesDistributionIndex& index, const QString& activityId)
{
    for (const auto& counters : index.index())
        if (counters.contains(activityId))
            return true;
    return false;
}

TEST_F(DataCollectionTest, AddedActivitiesAreCountedIntoTheZonesIndexAndRemovedOnesLeaveIt)
{
    // An activity with a 120-point track, so it has data for the zones index.
    const auto ride = Activity::activityWithTrack(lineTrack(120));
    ride->setActivityTypeId(QStringLiteral("Running"));
    ride->updateTrackFlags();
    act([&] { data->addActivity(ride); });
    ASSERT_TRUE(data->zonesDistributionIndex());
    EXPECT_TRUE(zonesIndexHolds(*data->zonesDistributionIndex(), ride->uniqueId()));
    // Removing the activity takes its id out of every counter collection, and undoing the removal
    // puts it back.
    act([&] { data->removeActivities({ride}); });
    EXPECT_FALSE(zonesIndexHolds(*data->zonesDistributionIndex(), ride->uniqueId()));
    undo.undo();
    EXPECT_TRUE(zonesIndexHolds(*data->zonesDistributionIndex(), ride->uniqueId()));
    // The zones updates have finished by the time the assertions run, so the background processor
    // is idle.
    EXPECT_FALSE(data->backgroundProcessor().isBusy());
}

} // namespace
