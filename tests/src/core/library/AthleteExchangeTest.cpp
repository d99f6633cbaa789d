/*
 * Tests exchanging athlete log entries as CSV text, through file imports, through imports of dated
 * measure groups, and by merging an athlete read from a phone or from an import run. Imports skip
 * dates the log already has or that were deleted, and they complete existing entries only where
 * the run supplies candidates. An import forms one named undo step only when it adds something.
 * The AthleteWithUndo fixture provides the athlete, the undo manager and act, which wraps one
 * group.
 */
#include "AthleteTestSupport.h"

#include "platform/core/Localization.h"

namespace {

using platform::Date;
using AthleteExchangeTest = AthleteWithUndo;

// Builds one measure group as the import reads it: the date under "date" plus the given keys and
// values.
QVariantMap withings(Date date, std::initializer_list<std::pair<const char*, QVariant>> values)
{
    QVariantMap measure{{QStringLiteral("date"), QVariant::fromValue(date)}};
    for (const auto& [key, value] : values)
        measure.insert(QString::fromLatin1(key), value);
    return measure;
}

TEST(AthleteTextTest, EntriesAsTextSortedByDate)
{
    // No entries give no text at all.
    EXPECT_FALSE(TarvikAthlete::CSVStringFromHistoryItems({}));
    const EntryRef later = entryOn(localDate(2024, 5, 2), 71.0, 50);
    const EntryRef earlier = entryOn(localDate(2024, 5, 1), 70.0);
    const std::optional<QString> text = TarvikAthlete::CSVStringFromHistoryItems({later, earlier});
    ASSERT_TRUE(text);
    // Worked case: a header and two rows, with the earlier day first even though it was passed
    // second. Weights print with two decimals and the resting rate as an integer.
    const QStringList lines = text->split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines.at(0).startsWith(QStringLiteral("date;weight;restingHeartrate;")));
    EXPECT_EQ(lines.at(0).split(QLatin1Char(';')), Entry::CSVKeys());
    EXPECT_EQ(lines.at(1).split(QLatin1Char(';')).at(1), QStringLiteral("70.00"));
    EXPECT_EQ(lines.at(2).split(QLatin1Char(';')).mid(1, 2), (QStringList{"71.00", "50"}));
    // Lines are joined by newlines, not terminated by them.
    EXPECT_FALSE(text->endsWith(QLatin1Char('\n')));
}

TEST_F(AthleteExchangeTest, ImportingTheSameEntriesTwiceAddsThemOnce)
{
    const auto entries = [] {
        return TarvikAthlete::ItemList{entryOn(localDate(2024, 5, 1), 70.0), entryOn(localDate(2024, 5, 2), 70.5)};
    };
    // Counts the bulk-change notifications the athlete posts.
    BulkNotifications notifications(*athlete);
    act([&] { EXPECT_EQ(athlete->importHistoryItems(entries(), true), 2); });
    // An import that adds entries names the undo action.
    EXPECT_EQ(undo.undoActionName(), platform::localized(QStringLiteral("UNDO:Athlete Import")));
    EXPECT_EQ(notifications.willCount, 1);

    act([&] {
        athlete->addNewItem(entryOn(localDate(2024, 4, 1)));
        undo.setActionName(QStringLiteral("Edit"));
    });
    // Both dates exist now, so nothing is added.
    act([&] { EXPECT_EQ(athlete->importHistoryItems(entries(), true), 0); });
    EXPECT_EQ(athlete->countOfWeightHistory(), 3);
    EXPECT_EQ(notifications.willCount, 1) << "nothing added, nothing posted";
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Edit")) << "and no action named";
}

TEST_F(AthleteExchangeTest, InsideASyncRunsOwnGroupsTheRunNamesTheAction)
{
    undo.beginUndoGrouping();
    undo.beginUndoGrouping();
    // Inside an outer group, the import's name is replaced by the one the run sets afterwards.
    athlete->importHistoryItems({entryOn(localDate(2024, 5, 1), 70.0)}, true);
    undo.setActionName(QStringLiteral("Sync"));
    undo.endUndoGrouping();
    undo.endUndoGrouping();
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Sync"));
}

TEST_F(AthleteExchangeTest, AnEntryOfADeletedDateIsNotImported)
{
    const EntryRef deleted = entryOn(localDate(2024, 5, 1), 70.0);
    act([&] { athlete->addNewItem(deleted); });
    act([&] { athlete->removeWeightHistoryItem(deleted); });
    // The removal recorded the date, so an import of that date is skipped even though the log is
    // empty.
    act([&] { EXPECT_EQ(athlete->importHistoryItems({entryOn(localDate(2024, 5, 1), 70.0)}, true), 0); });
    EXPECT_TRUE(athlete->weightHistory().isEmpty());
}

TEST_F(AthleteExchangeTest, RicherEntriesCompleteExistingOnesOnlyWithCandidates)
{
    const Date day = localDate(2024, 5, 1);
    const EntryRef weightOnly = entryOn(day, 70.0);
    const EntryRef withFat = entryOn(localDate(2024, 5, 2), 71.0);
    withFat->setBodyFatPercent(18.0);
    act([&] { athlete->undoableAddWeightHistoryItems({weightOnly, withFat}); });

    // A file import: the run filters without candidates.
    const auto richer = [&] {
        EntryRef entry = entryOn(day, 69.0);
        entry->setBodyFatPercent(19.0);
        entry->setMuscleMass(30.0);
        return entry;
    };
    // Without candidates, the filter drops entries for existing dates even when they carry more
    // data.
    EXPECT_TRUE(athlete->filterHistoryItems({richer(), entryOn(localDate(2024, 5, 2), 71.0)}, nullptr).isEmpty());

    const QList<QVariantMap> measures = {
        withings(day, {{"weight", 70.0}, {"fatpct", 19.0}, {"musclemass", 30.0}, {"pulse", 51}}),
        withings(localDate(2024, 5, 2), {{"weight", 71.0}}),
    };
    // The measure import does complete entries. The weight-only entry gains a resting rate of 51,
    // body fat of 19 %, muscle mass of 30 and a derived fat mass of 70 × 0.19 = 13.3. The second
    // day's group brings nothing new, so the count is 1 and no entry is added.
    act([&] { EXPECT_EQ(athlete->importWithingsHistory(measures, true), 1); });
    EXPECT_EQ(weightOnly->restingHeartrate(), AthleteLogNumber(51));
    EXPECT_DOUBLE_EQ(weightOnly->bodyFatPercent().toDouble(), 19.0);
    EXPECT_DOUBLE_EQ(weightOnly->bodyFatMass().toDouble(), 13.3);
    EXPECT_EQ(weightOnly->muscleMass(), AthleteLogNumber(30.0));
    // Completion fills only what the import supplies, so the other entry gains no muscle mass.
    EXPECT_FALSE(withFat->muscleMass());
    EXPECT_EQ(athlete->countOfWeightHistory(), 2);
    // One undo removes all the completed values.
    undo.undo();
    EXPECT_FALSE(weightOnly->bodyFatPercent());
    EXPECT_FALSE(weightOnly->muscleMass());
}

TEST_F(AthleteExchangeTest, WithingsGroupsMergeByDate)
{
    const Date day = localDate(2024, 5, 1);
    const QList<QVariantMap> measures = {
        withings(localDate(2024, 5, 3), {{"weight", 72.0}, {"pulse", "sixty"}}),
        withings(day, {{"weight", 70.0}}),
        withings(day, {{"bloodpressure_sys", 121}, {"bloodpressure_dia", 79}}),
        withings(localDate(2024, 5, 2), {{"fatpct", 20.0}}),
        {{QStringLiteral("weight"), 69.0}},
    };
    // Of five groups, the one without a date is dropped and the two for the first day merge,
    // leaving three in date order. The merged group has four keys: the date, the weight and both
    // blood pressures.
    const QList<QVariantMap> merged = TarvikAthlete::consolidateWithingsHistory(measures);
    ASSERT_EQ(merged.size(), 3);
    EXPECT_EQ(merged.first().value(QStringLiteral("date")).value<Date>(), day);
    EXPECT_EQ(merged.first().size(), 4);

    // Two entries result, because the fat-only group has no weight and makes none.
    act([&] { EXPECT_EQ(athlete->importWithingsHistory(measures, true), 2); });
    const TarvikAthlete::ItemList& sorted = athlete->sortedWeightHistory();
    ASSERT_EQ(sorted.size(), 2) << "a group of body fat alone makes no entry";
    EXPECT_EQ(sorted.at(0)->weight(), AthleteLogNumber(70.0));
    EXPECT_EQ(sorted.at(0)->bloodPressureSystolic(), AthleteLogNumber(121));
    EXPECT_EQ(sorted.at(0)->bloodPressureDiastolic(), AthleteLogNumber(79));
    // The pulse "sixty" is not a number, so the third day has no resting rate.
    EXPECT_FALSE(sorted.at(1)->restingHeartrate()) << "a value that is no number is none";
    EXPECT_EQ(TarvikAthlete::consolidateWithingsHistory({}).size(), 0);
    EXPECT_EQ(athlete->importWithingsHistory({withings(day, {{"fatpct", 20.0}})}, true), 0);
}

TEST_F(AthleteExchangeTest, WithingsFatValuesCompleteEachOther)
{
    // Worked case: 80 kg at 25 % fat gives a fat mass of 80 × 0.25 = 20.
    act([&] { athlete->importWithingsHistory({withings(localDate(2024, 5, 1), {{"weight", 80.0}, {"fatpct", 25.0}})}, false); });
    EXPECT_DOUBLE_EQ(athlete->currentHistoryItem()->bodyFatMass().toDouble(), 20.0);
}

TEST_F(AthleteExchangeTest, ThePhonesAthleteIsMergedIn)
{
    const Date kept = localDate(2024, 5, 1);
    const Date deletedOnPhone = localDate(2024, 5, 2);
    const Date neverHere = localDate(2024, 5, 3);
    const EntryRef local = entryOn(kept, 70.0);
    const EntryRef doomed = entryOn(deletedOnPhone, 71.0);
    act([&] { athlete->undoableAddWeightHistoryItems({local, doomed}); });
    // One local timestamp is earlier than the phone's and the other is later.
    athlete->setLastWithingsTimeStamp(localDate(2024, 5, 1, 6));
    athlete->setLastFitbitTimeStamp(localDate(2024, 5, 9, 6));

    const auto phone = TarvikAthlete::initForImport();
    phone->setName(QStringLiteral("Kim"));
    phone->setSize(1.75);
    phone->setGender(1);
    phone->setLastWithingsTimeStamp(localDate(2024, 5, 2, 6));
    phone->setLastFitbitTimeStamp(localDate(2024, 5, 8, 6));
    phone->setLastRunKeeperTimeStamp(localDate(2024, 5, 7, 6));
    phone->undoableAddWeightHistoryItems({entryOn(deletedOnPhone, 71.0), entryOn(neverHere, 72.0),
                                          entryOn(localDate(2024, 5, 4), 72.5)});
    // Removing the phone's first two entries records their dates as deleted on the phone.
    phone->undoableRemoveWeightHistoryItems(phone->weightHistory().mid(0, 2));
    const EntryRef richer = entryOn(kept, 70.0, 48);
    phone->appendToWeightHistory(richer);

    // The merge removes the local entry for a date deleted on the phone and takes over both
    // deleted dates. It completes the kept entry with the phone's heart rate of 48 and adds the
    // phone's new day. The name and size are taken but the gender is not. Each timestamp keeps the
    // later of the two, and the one set only on the phone is taken as it is.
    act([&] { athlete->updateAthleteWithDataFrom(*phone); });
    EXPECT_FALSE(athlete->weightHistory().contains(doomed));
    EXPECT_EQ(athlete->removedHistoryItemDates(), (std::set{deletedOnPhone, neverHere}));
    EXPECT_EQ(local->restingHeartrate(), AthleteLogNumber(48));
    EXPECT_EQ(athlete->countOfWeightHistory(), 2);
    EXPECT_EQ(athlete->currentHistoryItem()->weight(), AthleteLogNumber(72.5));
    EXPECT_EQ(athlete->name(), QStringLiteral("Kim"));
    EXPECT_EQ(athlete->size(), 1.75);
    EXPECT_EQ(athlete->gender(), 0) << "not taken";
    EXPECT_EQ(athlete->lastWithingsTimeStamp(), localDate(2024, 5, 2, 6)) << "later";
    EXPECT_EQ(athlete->lastFitbitTimeStamp(), localDate(2024, 5, 9, 6)) << "earlier, not taken";
    EXPECT_EQ(athlete->lastRunKeeperTimeStamp(), localDate(2024, 5, 7, 6));

    // A later import of the dates deleted on the phone adds nothing; the removal undoes.
    act([&] { EXPECT_EQ(athlete->importHistoryItems({entryOn(neverHere, 72.0)}, true), 0); });
    // The import added nothing, so this undo reverts the merge and brings the removed entry back.
    undo.undo();
    EXPECT_TRUE(athlete->weightHistory().contains(doomed));
}

TEST_F(AthleteExchangeTest, AnImportRunsScratchLogIsFilteredAgainstTheDocument)
{
    act([&] { athlete->addNewItem(entryOn(localDate(2024, 5, 1), 70.0)); });
    const auto scratch = TarvikAthlete::initForImport();
    // The scratch athlete copies the document's data for the run before it reads entries.
    scratch->copyDataForImportFrom(*athlete);
    const EntryRef fresh = entryOn(localDate(2024, 5, 2), 71.0);
    scratch->appendToWeightHistory(fresh);
    scratch->appendToWeightHistory(entryOn(localDate(2024, 5, 1), 70.0, 50)); // read again from a file
    // Filtered against the document without candidates, only the new day remains; the re-read
    // entry for an existing day is dropped despite its heart rate.
    scratch->setWeightHistory(athlete->filterHistoryItems(scratch->weightHistory(), nullptr));
    EXPECT_EQ(scratch->weightHistory(), TarvikAthlete::ItemList{fresh});

    // Importing from the scratch athlete adds the one remaining entry.
    act([&] { EXPECT_EQ(athlete->importHistoryItemsFromAthlete(*scratch), 1); });
    EXPECT_EQ(athlete->countOfWeightHistory(), 2);
}

} // namespace
