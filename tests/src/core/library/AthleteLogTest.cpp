/*
 * Tests for the athlete's weight history log as changed through the undo manager of the
 * AthleteWithUndo fixture. They cover the bracketing of bulk-addition notifications, the set of
 * removed dates, undo and redo of entry edits with their derived values, and one entry per day
 * when setting today's values. They also check the sorted, indexed and accumulated views, and
 * observers of the list. The fixture's act runs each change as its own undo step, and undo steps
 * back through those in reverse order. The last test builds its own athlete and undo manager to
 * check that an import scratch copy records neither undo steps nor changes.
 */
#include "AthleteTestSupport.h"

#include "framework/common/DateAdditions.h"
#include "platform/core/Clock.h"

namespace {

using AthleteLogTest = AthleteWithUndo;

// A default athlete is given a birthday exactly twenty years before the clock's current time. A
// scratch athlete made for import has no birthday, no age and does not observe its log.
TEST(AthleteTest, ANewAthleteIsTwentyYearsOldByDefault)
{
    // 29 February is used on purpose: 2004 is a leap year too, so the same day and time exists
    // twenty years earlier.
    platform::ScopedManualClock clock(localDate(2024, 2, 29, 14, 5));
    const TarvikAthlete athlete;
    EXPECT_EQ(athlete.birthDay(), localDate(2004, 2, 29, 14, 5));
    EXPECT_TRUE(athlete.birthDayIsDefault());
    EXPECT_EQ(athlete.gender(), 0);
    EXPECT_TRUE(athlete.weightHistory().isEmpty());
    EXPECT_TRUE(athlete.observingWeightHistory());
    EXPECT_EQ(athlete.currentAgeInt(), 20);

    const auto scratch = TarvikAthlete::initForImport();
    EXPECT_FALSE(scratch->birthDay());
    EXPECT_FALSE(scratch->observingWeightHistory());
    EXPECT_FALSE(scratch->currentAgeInt());
}

// Bulk additions post one will-begin and did-end pair, and nested brackets post only the outermost
// pair.
TEST_F(AthleteLogTest, BulkAdditionsPostOnePairHoweverDeep)
{
    BulkNotifications notifications(*athlete);
    // A single addNewItem posts no bulk notification.
    act([&] { athlete->addNewItem(entryOn(localDate(2024, 5, 1), 70.0)); });
    EXPECT_EQ(notifications.willCount, 0);

    act([&] {
        athlete->undoableAddWeightHistoryItems(
            {entryOn(localDate(2024, 5, 2)), entryOn(localDate(2024, 5, 3)), entryOn(localDate(2024, 5, 4))});
    });
    EXPECT_EQ(notifications.willCount, 1);
    EXPECT_EQ(notifications.didCount, 1);

    // The explicit outer bracket and the import inside it count as one pair: the import's own
    // did-end is held back until the outer bracket closes.
    act([&] {
        athlete->sendAddMultipleEntryWillBeginNotification();
        athlete->importHistoryItems({entryOn(localDate(2024, 5, 5)), entryOn(localDate(2024, 5, 6))}, true);
        EXPECT_EQ(notifications.didCount, 1) << "not before the outer bracket ends";
        athlete->sendAddMultipleEntryDidEndNotification();
    });
    EXPECT_EQ(notifications.willCount, 2);
    EXPECT_EQ(notifications.didCount, 2);
    // 1 + 3 + 2 additions give six entries.
    EXPECT_EQ(athlete->countOfWeightHistory(), 6);
}

// removedHistoryItemDates follows removals, and undoing an addition also records the entries'
// dates as removed; a redo clears them again.
TEST_F(AthleteLogTest, RemovedDatesFollowAdditionsRemovalsAndTheirUndo)
{
    const EntryRef first = entryOn(localDate(2024, 5, 1), 70.0);
    const EntryRef second = entryOn(localDate(2024, 5, 2), 71.0);
    act([&] { athlete->undoableAddWeightHistoryItems({first, second}); });
    EXPECT_TRUE(athlete->isDirty());

    // Removing an entry records its date, and undoing that removal forgets the date.
    act([&] { athlete->removeWeightHistoryItem(first); });
    EXPECT_EQ(athlete->removedHistoryItemDates(), std::set{*first->date()});
    EXPECT_EQ(athlete->weightHistory(), TarvikAthlete::ItemList{second});
    undo.undo();
    EXPECT_TRUE(athlete->removedHistoryItemDates().empty());
    EXPECT_EQ(athlete->countOfWeightHistory(), 2);

    // Undoing the addition of both entries counts as removing them, so both dates are recorded.
    undo.undo(); // the addition
    EXPECT_TRUE(athlete->weightHistory().isEmpty());
    EXPECT_EQ(athlete->removedHistoryItemDates(), (std::set{*first->date(), *second->date()}));
    undo.redo();
    EXPECT_EQ(athlete->countOfWeightHistory(), 2);
    EXPECT_TRUE(athlete->removedHistoryItemDates().empty());

    // Entries of the log are observed again after the redo.
    act([&] { second->setWeight(72.0); });
    // The weight edit after the redo produced an undo step, which shows that the entries re-added
    // by the redo are observed again.
    undo.undo();
    EXPECT_EQ(second->weight(), AthleteLogNumber(71.0));
}

// Removing an object that is not in the log does nothing, even if its date matches an entry in the
// log.
TEST_F(AthleteLogTest, RemovingEntriesThatAreNotInTheLogRecordsNothing)
{
    act([&] { athlete->addNewItem(entryOn(localDate(2024, 5, 1), 70.0)); });
    athlete->setIsDirty(false);
    // A new entry on the same date as the logged one is a different object, so nothing is removed,
    // the athlete does not become dirty and no undo step is made.
    act([&] { athlete->removeWeightHistoryItems({entryOn(localDate(2024, 5, 1))}); });
    EXPECT_FALSE(athlete->isDirty());
    EXPECT_TRUE(athlete->removedHistoryItemDates().empty());
    undo.undo(); // the addition: the removal left no step of its own
    EXPECT_TRUE(athlete->weightHistory().isEmpty());
}

// Undo of an edit restores the earlier value, or the absence of a value, and each changed value
// bumps historyUpdateCounter once.
TEST_F(AthleteLogTest, UndoRestoresAnEditedValueAlsoToNoValue)
{
    const EntryRef entry = entryOn(localDate(2024, 5, 1), 70.0);
    act([&] { athlete->addNewItem(entry); });
    const qint64 counter = athlete->historyUpdateCounter();
    act([&] {
        entry->setWeight(71.5);
        entry->setRestingHeartrate(48);
    });
    // Two value edits inside one act raise the counter by two but undo as a single step.
    EXPECT_EQ(athlete->historyUpdateCounter(), counter + 2);
    undo.undo();
    EXPECT_EQ(entry->weight(), AthleteLogNumber(70.0));
    // The resting heart rate was absent before the edit, and undo makes it absent again rather
    // than zero.
    EXPECT_FALSE(entry->restingHeartrate());
    undo.redo();
    EXPECT_EQ(entry->restingHeartrate(), AthleteLogNumber(48));
}

// A weight edit and the fat mass it derives are one undo step. Redoing replays both values without
// recording a new adjustment.
TEST_F(AthleteLogTest, AWeightEditAndItsFatMassAdjustmentUndoAsOneStep)
{
    const EntryRef entry = entryOn(localDate(2024, 5, 1), 80.0);
    // The percent is set before the entry is logged and without an adjustment, so no fat mass
    // exists at first.
    entry->setBodyFatPercent(20.0);
    act([&] { athlete->addNewItem(entry); });
    act([&] { entry->setWeight(100.0); });
    // Changing the weight to 100 with 20 % fat derives a fat mass of 20 inside the same step.
    EXPECT_DOUBLE_EQ(entry->bodyFatMass().toDouble(), 20.0);
    undo.undo();
    EXPECT_EQ(entry->weight(), AthleteLogNumber(80.0));
    EXPECT_FALSE(entry->bodyFatMass());
    EXPECT_EQ(entry->bodyFatPercent(), AthleteLogNumber(20.0));
    undo.redo();
    EXPECT_EQ(entry->weight(), AthleteLogNumber(100.0));
    EXPECT_DOUBLE_EQ(entry->bodyFatMass().toDouble(), 20.0);
    undo.undo();
    EXPECT_FALSE(entry->bodyFatMass()) << "the redo recorded no adjustment of its own";
}

// Setting today's value reuses the latest value or today's entry where it can, and otherwise adds
// one entry for now that copies the latest entry's other values.
TEST_F(AthleteLogTest, SettingTodaysValue)
{
    platform::ScopedManualClock clock(localDate(2024, 5, 10, 9, 0));
    const EntryRef older = entryOn(localDate(2024, 5, 1), 70.0, 50, 185);
    act([&] { athlete->addNewItem(older); });

    // 70 is already the latest weight, so no entry is added.
    act([&] { athlete->setCurrentWeight(70.0); });
    EXPECT_EQ(athlete->countOfWeightHistory(), 1) << "the latest value already";

    // A different weight adds an entry dated at the clock's time.
    act([&] { athlete->setCurrentWeight(69.0); });
    ASSERT_EQ(athlete->countOfWeightHistory(), 2);
    const EntryRef today = athlete->currentHistoryItem();
    EXPECT_EQ(today->date(), localDate(2024, 5, 10, 9, 0));
    EXPECT_EQ(today->restingHeartrate(), AthleteLogNumber(50)) << "the latest entry's other values";
    EXPECT_EQ(today->maximumHeartrate(), AthleteLogNumber(185));

    act([&] {
        today->setBloodPressureSystolic(118);
        today->setNotes(QStringLiteral("after the long run"));
    });
    // An hour later is still the same day, so the next changes go into today's entry instead of
    // adding another one.
    clock.advance(3600);
    act([&] {
        athlete->setCurrentWeight(68.5);
        athlete->setCurrentRestingHeartrate(AthleteLogNumber());
    });
    ASSERT_EQ(athlete->countOfWeightHistory(), 2) << "one entry for the day";
    EXPECT_EQ(athlete->currentHistoryItem(), today);
    EXPECT_EQ(today->weight(), AthleteLogNumber(68.5));
    EXPECT_EQ(today->bloodPressureSystolic(), AthleteLogNumber(118));
    EXPECT_EQ(today->notes(), QStringLiteral("after the long run"));
    // The two setters ran in one act, so a single undo brings back 69.
    undo.undo();
    EXPECT_EQ(today->weight(), AthleteLogNumber(69.0));
}

// With its last argument true, addItemToHistoryForDate puts the new entry in place of the entry
// already logged for that day; undo restores the earlier one.
TEST_F(AthleteLogTest, AddingForADayCanReplaceThatDaysEntry)
{
    const EntryRef morning = entryOn(localDate(2024, 5, 1, 7), 70.0);
    act([&] { athlete->addNewItem(morning); });
    EntryRef evening;
    act([&] { evening = athlete->addItemToHistoryForDate(localDate(2024, 5, 1, 20), 71.0, 52, {}, {}, true); });
    EXPECT_EQ(athlete->weightHistory(), TarvikAthlete::ItemList{evening});
    EXPECT_EQ(evening->restingHeartrate(), AthleteLogNumber(52));
    undo.undo();
    EXPECT_EQ(athlete->weightHistory(), TarvikAthlete::ItemList{morning});
}

// Views of the log: sorting by date, the latest entry, lookup by day, the date index, whether a
// key has any value, and the accumulated latest entry.
TEST_F(AthleteLogTest, ViewsOfTheLog)
{
    const EntryRef third = entryOn(localDate(2024, 5, 3), 72.0);
    const EntryRef first = entryOn(localDate(2024, 5, 1), 70.0, 50);
    const EntryRef second = entryOn(localDate(2024, 5, 2));
    // The entries are added out of date order, so the sorted view and the current item are not
    // just the order of insertion.
    act([&] { athlete->undoableAddWeightHistoryItems({third, first, second}); });
    EXPECT_EQ(athlete->sortedWeightHistory(), (TarvikAthlete::ItemList{first, second, third}));
    EXPECT_EQ(athlete->currentHistoryItem(), third);
    // Lookup by date matches by day: 23:59 on 2 May still finds the entry logged at the start of
    // that day.
    EXPECT_EQ(athlete->findWeightByDate(localDate(2024, 5, 2, 23, 59)), second);
    EXPECT_FALSE(athlete->findWeightByDate(localDate(2024, 5, 4)));
    EXPECT_EQ(athlete->historyIndex().value(localDate(2024, 5, 1)), first);
    EXPECT_TRUE(athlete->historyAvailableForKey(QStringLiteral("restingHeartrate")));
    EXPECT_FALSE(athlete->historyAvailableForKey(QStringLiteral("VO2max")));

    // The accumulated entry completes the latest from the earlier ones, until a change.
    const EntryRef accumulated = athlete->currentAccumulatedHistoryItem();
    EXPECT_EQ(accumulated->restingHeartrate(), AthleteLogNumber(50));
    // Repeated calls give the same object while nothing changes.
    EXPECT_EQ(athlete->currentAccumulatedHistoryItem(), accumulated);
    act([&] { second->setRestingHeartrate(55); });
    // After 2 May gets a resting rate, the accumulated entry is rebuilt and takes that nearer
    // value, 55.
    EXPECT_EQ(athlete->currentAccumulatedHistoryItem()->restingHeartrate(), AthleteLogNumber(55));

    // Clearing a key removes its values from every entry, so afterward the key counts as having no
    // history.
    act([&] { athlete->clearHistoryForKey(QStringLiteral("restingHeartrate")); });
    EXPECT_FALSE(athlete->historyAvailableForKey(QStringLiteral("restingHeartrate")));
    EXPECT_FALSE(first->restingHeartrate());
}

// Observers of weightHistory are expected to see one insertion for each added entry but a single
// removal for the two entries removed together.
TEST_F(AthleteLogTest, ObserversOfTheListLearnEveryInsertionAndRemoval)
{
    QList<platform::ChangeKind> changes;
    auto observation = athlete->observe(QStringLiteral("weightHistory"), 0,
                                        [&](const platform::KeyValueChange& change) { changes << change.kind; });
    const EntryRef a = entryOn(localDate(2024, 5, 1));
    const EntryRef b = entryOn(localDate(2024, 5, 2));
    act([&] { athlete->undoableAddWeightHistoryItems({a, b}); });
    act([&] { athlete->undoableRemoveWeightHistoryItems({a, b}); });
    EXPECT_EQ(changes, (QList{platform::ChangeKind::Insertion, platform::ChangeKind::Insertion,
                              platform::ChangeKind::Removal}));
}

// A scratch copy made for import copies the athlete's settings, its removed dates and copies of
// its entries marked as pre-existing. It does not observe anything or record undo steps.
TEST(AthleteTest, AScratchCopyHoldsCopiesMarkedPreExistingAndRecordsNothing)
{
    platform::UndoManager undo;
    // Grouping is manual here, so that the addition and the removal form one explicit group.
    undo.setGroupsByEvent(false);
    const auto athlete = std::make_shared<TarvikAthlete>();
    athlete->setUndoManager(&undo);
    athlete->setGender(1);
    athlete->setSize(1.7);
    undo.beginUndoGrouping();
    athlete->undoableAddWeightHistoryItems({entryOn(localDate(2024, 5, 1), 70.0), entryOn(localDate(2024, 5, 2))});
    // Removing the 2 May entry leaves one entry and one removed date, both of which the scratch
    // copy must take over.
    athlete->removeWeightHistoryItem(athlete->weightHistory().last());
    undo.endUndoGrouping();

    const auto scratch = TarvikAthlete::initForImport();
    scratch->copyDataForImportFrom(*athlete);
    EXPECT_EQ(scratch->birthDay(), athlete->birthDay());
    EXPECT_EQ(scratch->gender(), 1);
    EXPECT_EQ(scratch->size(), 1.7);
    EXPECT_EQ(scratch->removedHistoryItemDates(), athlete->removedHistoryItemDates());
    ASSERT_EQ(scratch->countOfWeightHistory(), 1);
    const EntryRef copy = scratch->weightHistory().first();
    // The scratch log holds a different object carrying the same values, not the athlete's own
    // entry.
    EXPECT_NE(copy, athlete->weightHistory().first());
    EXPECT_TRUE(copy->isPreExisting());
    EXPECT_EQ(copy->weight(), AthleteLogNumber(70.0));

    // An importer's new entry: no observation, no undo.
    scratch->appendToWeightHistory(entryOn(localDate(2024, 6, 1), 69.0));
    copy->setWeight(75.0);
    // Neither the append nor the edit moves the scratch athlete's counter or makes it dirty.
    EXPECT_EQ(scratch->historyUpdateCounter(), 0);
    EXPECT_FALSE(scratch->isDirty());
    // Detaches the undo manager that lives on this test's stack before the test ends.
    athlete->setUndoManager(nullptr);
}

} // namespace
