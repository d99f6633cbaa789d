/*
 * Tests the equipment store as a whole. It covers adding and removing items with tombstones for
 * deleted ids and how undo and redo treat both. It also covers merging items from a network sync,
 * counter offsets, re-armed checks, part trees with their weight and pictures, and lookups by
 * name, id, index and activity type. Most changes go through act so that undo.undo() and
 * undo.redo() can replay them. The last test attaches an activity to a document that hands out the
 * store, so the activity and a grouping tree read items through it.
 */
#include "EquipmentTestSupport.h"

#include "support/LogCapture.h"

#include <QPainter>

namespace {

// A document whose activities reach this store for their equipment.
class EquipmentDocument : public FakeLibraryDocument {
public:
    // Set by the test to the fixture's store. Activities attached to this document reach the store
    // through equipment(), which returns this pointer.
    const TarvikEquipment* store = nullptr;
    const ActivityEquipmentStore* equipment() const override { return store; }
};

using IdSet = TarvikEquipment::IdSet;

class EquipmentStoreTest : public EquipmentTest {};

TEST_F(EquipmentStoreTest, RemovalTombstonesTheIdAndUndoBringsBackTheSameItem)
{
    const auto shoes = addItem(QStringLiteral("Shoes"), 1000.0);
    MaintenanceCheck::Ref check;
    act([&] {
        check = store->addNewMaintenanceCheckToEquipment(shoes);
        // A tombstone for an unrelated id is seeded so the test can show that removal adds to the
        // set and undo takes back only the removed id.
        store->setDeletedEquipmentIdsLocal(IdSet{QStringLiteral("OLD")});
    });
    EXPECT_TRUE(store->isDirty());

    act([&] { store->removeEquipment(shoes); });
    EXPECT_FALSE(store->findEquipmentWithId(shoes->uniqueId()));
    // Removal clears the item's back-pointer to the store as well as its entry in the store.
    EXPECT_EQ(shoes->tarvikEquipment(), nullptr);
    EXPECT_EQ(store->deletedEquipmentIdsLocal(), (IdSet{QStringLiteral("OLD"), shoes->uniqueId()}));

    // Undo brings back the same object, not a copy, with its back-pointer, counters, checks and
    // the earlier tombstone set.
    undo.undo();
    EXPECT_EQ(store->findEquipmentWithId(shoes->uniqueId()), shoes);
    EXPECT_EQ(shoes->tarvikEquipment(), store.get());
    EXPECT_EQ(shoes->distance(), 1000.0);
    EXPECT_EQ(shoes->maintenanceChecks(), Equipment::CheckList{check});
    EXPECT_EQ(store->deletedEquipmentIdsLocal(), IdSet{QStringLiteral("OLD")});

    undo.redo();
    EXPECT_FALSE(store->findEquipmentWithId(shoes->uniqueId()));
    EXPECT_TRUE(store->deletedEquipmentIdsLocal()->contains(shoes->uniqueId()));
}

TEST_F(EquipmentStoreTest, UndoingAnAdditionTombstonesTheId)
{
    const auto bike = addItem(QStringLiteral("Bike"));
    // Undoing an addition removes the item and tombstones its id, just as a removal does.
    undo.undo();
    EXPECT_TRUE(store->items().isEmpty());
    EXPECT_EQ(store->deletedEquipmentIdsLocal(), IdSet{bike->uniqueId()});
    EXPECT_EQ(store->allDeletedEquipmentIds(), IdSet{bike->uniqueId()});
}

TEST_F(EquipmentStoreTest, TombstonesOfPresentItemsAreDroppedOnReading)
{
    const auto read = equipmentFromArchive(libraryFixture(QStringLiteral("equipment-legacy-forms.archive")));
    ASSERT_TRUE(read);
    // The fixture's global tombstones, as read, are expected to hold only this one id.
    EXPECT_EQ(read->deletedEquipmentIdsGlobal(), IdSet{QStringLiteral("11111111-2222-4333-8444-555555555555")});
    EXPECT_FALSE(read->deletedEquipmentIdsLocal()) << "emptied: none, not an empty set";
    EXPECT_FALSE(read->didUpgradeActivityTypes());
    EXPECT_FALSE(read->observeData());

    // Type names of older archives become type ids, once.
    read->setActivityTypes(types);
    read->upgradeActivityTypesIfNecessary();
    EXPECT_EQ(read->items()[0]->activityTypeId(), QStringLiteral("Running"));
    EXPECT_EQ(read->items()[1]->activityTypeId(), QStringLiteral("Biking"));
    // The upgrade is recorded in the archive, so a store read back from it reports that it has
    // upgraded already.
    EXPECT_TRUE(equipmentFromArchive(archivedEquipment(read))->didUpgradeActivityTypes());
}

TEST_F(EquipmentStoreTest, APhoneItemWithAKnownIdReplacesTheItemWithoutATombstone)
{
    const auto shoes = addItem(QStringLiteral("Shoes"), 1000.0);
    // Two copies of the shoes with the same id, read from archives, stand in for items arriving
    // from a phone.
    const auto fromPhone = equipmentFromArchive(archivedEquipment(store))->items().first();
    fromPhone->setName(QStringLiteral("Shoes (phone)"));
    const auto second = equipmentFromArchive(archivedEquipment(store))->items().first();
    second->setName(QStringLiteral("Shoes (later)"));
    const auto newOne = Equipment::equipmentNamed(QStringLiteral("Helmet"));

    tarvik::test::LogCapture log;
    act([&] { store->addEquipmentFromNetworkSync({fromPhone, second, newOne}); });
    // Of the two items sharing an id, the earlier is dropped with one log line, and the later
    // replaces the stored item.
    EXPECT_EQ(log.lines.size(), 1) << "the earlier of two items with one id is dropped";
    ASSERT_EQ(store->items().size(), 2);
    EXPECT_EQ(store->findEquipmentWithId(shoes->uniqueId()), second);
    EXPECT_EQ(store->findEquipmentWithId(newOne->uniqueId()), newOne);
    EXPECT_FALSE(store->deletedEquipmentIdsLocal()) << "a tombstone would make the phone delete it";

    // Undo restores the original object under the id, again without a tombstone, and redo brings
    // the phone's item back.
    undo.undo();
    EXPECT_EQ(store->items(), TarvikEquipment::ItemList{shoes});
    EXPECT_EQ(store->findEquipmentWithId(shoes->uniqueId()), shoes);
    EXPECT_FALSE(store->deletedEquipmentIdsLocal());
    undo.redo();
    EXPECT_EQ(store->findEquipmentWithId(shoes->uniqueId()), second);
    EXPECT_FALSE(store->deletedEquipmentIdsLocal());
}

TEST_F(EquipmentStoreTest, AnItemWhoseIdIsTakenIsRefused)
{
    const auto shoes = addItem(QStringLiteral("Shoes"));
    const auto copy = equipmentFromArchive(archivedEquipment(store))->items().first();
    tarvik::test::LogCapture log;
    // An item whose id is already in the store is refused with one log line.
    act([&] { store->addEquipment(copy); });
    EXPECT_EQ(store->items(), TarvikEquipment::ItemList{shoes});
    EXPECT_EQ(log.lines.size(), 1);

    IdSet notAdded;
    const auto other = std::make_shared<TarvikEquipment>();
    const auto helmet = Equipment::equipmentNamed(QStringLiteral("Helmet"));
    other->internalAddEquipment(copy);
    other->internalAddEquipment(helmet);
    // Items from another store are added unless their id is taken. The ids that were not added are
    // collected in notAdded.
    act([&] { store->addUniqueItemsFrom(*other, notAdded); });
    EXPECT_EQ(notAdded, IdSet{shoes->uniqueId()});
    EXPECT_EQ(store->findEquipmentWithId(helmet->uniqueId()), helmet);
}

TEST_F(EquipmentStoreTest, ChangesSetTheModifiedDateAndUndoRestoresIt)
{
    const auto shoes = addItem(QStringLiteral("Shoes"));
    const auto before = shoes->modifiedDate();
    // The clock is advanced so that the new modified date differs from the old one.
    clock.advance(60.0);
    act([&] { shoes->setName(QStringLiteral("Racers")); });
    EXPECT_EQ(shoes->modifiedDate(), clock.now());
    undo.undo();
    EXPECT_EQ(shoes->name(), QStringLiteral("Shoes"));
    EXPECT_EQ(shoes->modifiedDate(), before);
}

TEST_F(EquipmentStoreTest, OffsetsMoveTheCountersExceptInARecount)
{
    const auto shoes = addItem(QStringLiteral("Shoes"), 1000.0);
    act([&] { shoes->setInitialDistance(100.0); });
    // Setting an offset adds it to the counter: 1000 + 100 = 1100. Changing it to 150 adds only
    // the difference of 50.
    EXPECT_EQ(shoes->distance(), 1100.0);
    act([&] { shoes->setInitialDistance(150.0); });
    EXPECT_EQ(shoes->distance(), 1150.0);
    undo.undo();
    EXPECT_EQ(shoes->initialDistance(), 100.0);
    EXPECT_EQ(shoes->distance(), 1100.0);
    undo.redo();
    // Undo takes back the 50, and redo adds it once more, not twice.
    EXPECT_EQ(shoes->distance(), 1150.0) << "redo restores the counter once";
    act([&] { shoes->setInitialUsageCount(3); });
    EXPECT_EQ(shoes->usageCount(), 3);

    // A recount sets offsets itself and leaves the counters to its own values.
    const auto ride = equipmentActivity(2000.0, {shoes->uniqueId()});
    act([&] { store->resetCountersForAllItemsUsingAssignedActivitiesFrom({ride}); });
    // The recount keeps the offsets and sets counters from the activities: 2000 + 150 = 2150 m,
    // and 1 + 3 = 4 uses.
    EXPECT_EQ(shoes->distance(), 2150.0);
    EXPECT_EQ(shoes->usageCount(), 4);
}

TEST_F(EquipmentStoreTest, ANewValueReArmsAFiredCheckAndUndoRestoresBoth)
{
    const auto shoes = addItem(QStringLiteral("Shoes"));
    MaintenanceCheck::Ref check;
    act([&] { check = store->addNewMaintenanceCheckToEquipment(shoes); });
    act([&] { check->setFired(true); });
    act([&] { check->setType(MaintenanceCheckTypeUsages); });
    act([&] { check->setFired(true); });
    // A new value re-arms a fired check, and undo restores the old value 10 together with the
    // fired flag.
    act([&] { check->setValue(qint64(20)); });
    EXPECT_FALSE(check->fired());
    undo.undo();
    EXPECT_EQ(check->value().toLongLong(), 10);
    EXPECT_TRUE(check->fired());

    // A type change replays as it was: value and fired flag of before come back too.
    undo.undo();
    undo.undo();
    EXPECT_EQ(check->type(), MaintenanceCheckTypeDistance);
    EXPECT_EQ(check->value(), QVariant(0.0));
    EXPECT_TRUE(check->fired());
    // Redoing the type change sets the usages value 10 again and clears the fired flag.
    undo.redo();
    EXPECT_EQ(check->type(), MaintenanceCheckTypeUsages);
    EXPECT_EQ(check->value().toLongLong(), 10);
    EXPECT_FALSE(check->fired());

    act([&] { store->removeMaintenanceCheck(check, shoes); });
    EXPECT_TRUE(shoes->maintenanceChecks().isEmpty());
    // Removing a check clears its owner, and undo sets it back to the item.
    EXPECT_EQ(check->owner(), nullptr);
    undo.undo();
    EXPECT_EQ(shoes->maintenanceChecks(), Equipment::CheckList{check});
    EXPECT_EQ(check->owner(), shoes.get());
    // The check brought back by undo is still tracked, so this message change can itself be
    // undone.
    act([&] { check->setMessage(QStringLiteral("observed again")); });
    undo.undo();
    EXPECT_FALSE(check->message());
}

TEST_F(EquipmentStoreTest, PartsEndOnCyclesAndWeighOnce)
{
    const auto bike = addItem(QStringLiteral("Bike"));
    const auto wheel = addItem(QStringLiteral("Wheel"));
    const auto tyre = addItem(QStringLiteral("Tyre"));
    act([&] {
        bike->setWeight(8.0);
        wheel->setWeight(1.0);
        tyre->setWeight(0.5);
        bike->setPartIds(QStringList{wheel->uniqueId(), QStringLiteral("MISSING")});
        wheel->setPartIds(QStringList{tyre->uniqueId()});
        // The part graph has a cycle: bike, then wheel, then tyre, and the tyre lists both bike
        // and wheel.
        tyre->setPartIds(QStringList{bike->uniqueId(), wheel->uniqueId()});
    });

    // The search stops at the cycle. It keeps the unknown id "MISSING" and leaves out the ids it
    // was given.
    QStringList parts = store->findPartsOf({bike->uniqueId()});
    parts.sort();
    QStringList expected{wheel->uniqueId(), tyre->uniqueId(), QStringLiteral("MISSING")};
    expected.sort();
    EXPECT_EQ(parts, expected);
    // With wheel and bike given, only tyre and "MISSING" remain as parts.
    EXPECT_EQ(store->findPartsOf({wheel->uniqueId(), bike->uniqueId()}).size(), 2);
    // Each item is weighed once: 8 + 1 + 0.5 = 9.5, and the same total results when the wheel is
    // also listed.
    EXPECT_DOUBLE_EQ(store->weightForEquipmentWithIds({bike->uniqueId()}), 9.5);
    EXPECT_DOUBLE_EQ(store->weightForEquipmentWithIds({bike->uniqueId(), wheel->uniqueId()}), 9.5);
}

TEST_F(EquipmentStoreTest, APartsPictureUnlessTheUserChoseOne)
{
    const auto bike = addItem(QStringLiteral("Bike"));
    const auto wheel = addItem(QStringLiteral("Wheel"));
    act([&] {
        wheel->setPicture(
            platform::Image::drawn(QSizeF(20, 20), 1.0, [](QPainter& p) { p.fillRect(0, 0, 20, 20, Qt::blue); }));
    });
    // Adding a part with a picture gives the bike a picture but does not mark it as chosen by the
    // user.
    act([&] { bike->togglePartId(wheel->uniqueId()); });
    EXPECT_FALSE(bike->picture().isNull());
    EXPECT_FALSE(bike->userAssignedPicture());

    const auto frame = addItem(QStringLiteral("Frame"));
    act([&] {
        frame->setUserAssignedPicture(true);
        frame->togglePartId(wheel->uniqueId());
    });
    // An item whose picture is marked as user-assigned does not take a picture from its parts.
    EXPECT_TRUE(frame->picture().isNull());
}

TEST_F(EquipmentStoreTest, LookupsByNameIdAndActivityType)
{
    const auto shoes = addItem(QStringLiteral("Pegasus"));
    const auto racers = addItem(QStringLiteral("Racers"));
    const auto old = addItem(QStringLiteral("Old Pair"));
    act([&] {
        for (const auto& item : {shoes, racers, old}) {
            item->setAutoAssign(true);
            item->setActivityTypeId(QStringLiteral("Running"));
        }
        old->setRetired(true);
    });

    // Name lookup ignores case.
    EXPECT_EQ(store->findEquipmentNamed(QStringLiteral("pEgAsUs")), shoes);
    EXPECT_FALSE(store->findEquipmentNamed(QStringLiteral("Nothing")));
    // Adding a name that already exists in any case returns the existing item instead of a new
    // one.
    EXPECT_EQ(store->addEquipmentNamed(QStringLiteral("RACERS")), racers);
    // The retired pair is left out even though it is auto-assignable and of the same type.
    EXPECT_EQ(store->autoAssignableItemIdsMatchingActivityTypeId(QStringLiteral("Running")),
              (QStringList{shoes->uniqueId(), racers->uniqueId()}));
    EXPECT_FALSE(store->autoAssignableItemIdsMatchingActivityTypeId(QStringLiteral("Biking")));
    // Unknown ids are skipped, and names follow the given order joined with ", ". An empty result
    // gives none.
    EXPECT_EQ(store->makeEquipmentListForIds({QStringLiteral("X"), racers->uniqueId(), shoes->uniqueId()}),
              QStringLiteral("Racers, Pegasus"));
    EXPECT_FALSE(store->makeEquipmentListForIds({QStringLiteral("X")}));
    EXPECT_FALSE(store->equipmentWithIds({QStringLiteral("X")}));
    EXPECT_EQ(store->equipmentWithIds({old->uniqueId(), QStringLiteral("X"), shoes->uniqueId()}),
              (TarvikEquipment::ItemList{old, shoes}));
    // Indexes are positions in the store's order (shoes 0, old 2), returned in the order the ids
    // were given.
    EXPECT_EQ(store->indexesOfEquipmentIds({old->uniqueId(), shoes->uniqueId()}), (QList<qsizetype>{2, 0}));
    // Index 7 is out of range and is skipped. The ids come back in store order, not in the order
    // the indexes were given.
    EXPECT_EQ(store->equipmentIdsForIndexes({2, 0, 7}), (QStringList{shoes->uniqueId(), old->uniqueId()}));
    // Retired items are left out, so excluding the racers leaves only the shoes.
    QStringList names = store->allUsedEquipmentNamesExcept({racers});
    EXPECT_EQ(names, QStringList{QStringLiteral("Pegasus")});
    // Used items with the retired one left out, ordered by name: Pegasus before Racers.
    EXPECT_EQ(store->usedAndOrderedByNameEquipmentIdsExcept({}), (QStringList{shoes->uniqueId(), racers->uniqueId()}));

    qsizetype groups = -1;
    qsizetype singles = -1;
    act([&] { shoes->setPartIds(QStringList{racers->uniqueId()}); });
    // With the racers as a part of the shoes, the counts are expected to be one group and one
    // single, two in all.
    EXPECT_EQ(store->numberOfActiveEquipmentGroups(&groups, &singles), 2);
    EXPECT_EQ(groups, 1);
    EXPECT_EQ(singles, 1);

    // The activity grouping tree reads names and retired flags through the store.
    const auto lookup = store->itemLookup();
    EXPECT_EQ(lookup->findEquipmentWithId(old->uniqueId())->name, QStringLiteral("Old Pair"));
    EXPECT_TRUE(lookup->findEquipmentWithId(old->uniqueId())->retired);
    EXPECT_FALSE(lookup->findEquipmentWithId(QStringLiteral("X")));
}

TEST_F(EquipmentStoreTest, AssigningByNameAddsWithoutUndoAndCounts)
{
    const auto run = equipmentActivity(5000.0);
    Equipment::Ref made;
    act([&] { made = store->assignEquipmentNamed(QStringLiteral("Trail Shoes"), *run); });
    EXPECT_EQ(run->equipmentIds(), QStringList{made->uniqueId()});
    EXPECT_EQ(made->distance(), 5000.0);
    EXPECT_EQ(made->usageCount(), 1);
    act([&] { EXPECT_EQ(store->assignEquipmentNamed(QStringLiteral("trail shoes"), *run), made); });
    EXPECT_EQ(made->usageCount(), 2);
    undo.undo();
    undo.undo();
    EXPECT_EQ(store->findEquipmentWithId(made->uniqueId()), made) << "the addition is not recorded";
    EXPECT_FALSE(made->usageCount());
}

TEST_F(EquipmentStoreTest, ActivitiesAndTheirTreeReadTheStore)
{
    const auto bike = addItem(QStringLiteral("Bike"));
    const auto wheel = addItem(QStringLiteral("Wheel"));
    act([&] {
        bike->setPartIds(QStringList{wheel->uniqueId()});
        wheel->setRetired(true);
    });
    EquipmentDocument document;
    document.store = store.get();
    const auto ride = equipmentActivity(20000.0);
    ride->setTarvikData(&document);
    // Switching the bike on also assigns its parts, which are found through the document's store.
    ride->switchEquipmentId(bike->uniqueId(), true, false);
    EXPECT_EQ(ride->equipmentIds(), (QStringList{bike->uniqueId(), wheel->uniqueId()})) << "with its parts";
    EXPECT_EQ(ride->equipment(), QStringLiteral("Bike, Wheel"));

    ActivityGroups tree(true, ActivityGroupRootNodeEquipmentShowRetired);
    tree.setTarvikEquipment(store->itemLookup());
    tree.makeGroupsForActivities({ride});
    const auto equipmentRoot = tree.groups()->findNodeOfType(ActivityGroupTypeEquipment);
    ASSERT_TRUE(equipmentRoot);
    // Only the bike gets a node; the retired wheel, though assigned, is not listed.
    EXPECT_EQ(equipmentRoot->nodes().size(), 1) << "retired items hidden: the wheel";
    EXPECT_EQ(equipmentRoot->nodes().first()->title(), QStringLiteral("Bike"));
}

} // namespace
