/*
 * Reads athletes from archives, both ones just written and fixtures in older forms, and checks the
 * profile, the log entries and what loading repairs. The older forms cover renamed keys, zero
 * heart rates that mean none, duplicate entries per date and implausible maximum heart rates. A
 * log capture checks what loading reports, and writing an athlete back uses the current keys.
 */
#include "AthleteTestSupport.h"

#include "support/LogCapture.h"

#include <QPainter>

namespace {

platform::Ref<TarvikAthlete> fixtureAthlete(const char* name)
{
    return athleteFromArchive(libraryFixture(QString::fromLatin1(name)));
}

// Collects one measure from each log entry in log order; an entry without it gives an empty
// number.
QList<AthleteLogNumber> valuesOf(const TarvikAthlete& athlete, AthleteMeasure measure)
{
    QList<AthleteLogNumber> values;
    for (const EntryRef& entry : athlete.weightHistory())
        values << entry->value(measure);
    return values;
}

TEST(AthleteArchiveTest, RoundTripOfProfileLogAndRemovedDates)
{
    const auto athlete = std::make_shared<TarvikAthlete>();
    athlete->setName(QStringLiteral("Kim"));
    athlete->setGender(1);
    athlete->setSize(1.68);
    athlete->setSyncUsingFitbit(true);
    athlete->setLastFitbitTimeStamp(localDate(2024, 5, 2, 6));
    athlete->setPicture(platform::Image::drawn(QSizeF(8, 4), 1.0, [](QPainter& p) { p.fillRect(0, 0, 8, 4, Qt::red); }));
    // The entry is marked with pain so that the round trip covers a flag as well as numbers.
    const EntryRef kept = entryOn(localDate(2024, 5, 1), 61.5, 44);
    kept->setPain(true);
    athlete->undoableAddWeightHistoryItems({kept, entryOn(localDate(2024, 5, 3), 61.0)});
    // Removing the second entry records its date among the removed dates, which must survive the
    // archive.
    athlete->removeWeightHistoryItem(athlete->weightHistory().last());

    const auto read = athleteFromArchive(archivedAthlete(athlete));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->name(), QStringLiteral("Kim"));
    EXPECT_EQ(read->birthDay(), athlete->birthDay());
    // The birthday was never set, so the read one is still the default.
    EXPECT_TRUE(read->birthDayIsDefault());
    EXPECT_EQ(read->gender(), 1);
    EXPECT_EQ(read->size(), 1.68);
    EXPECT_TRUE(read->syncUsingFitbit());
    EXPECT_EQ(read->lastFitbitTimeStamp(), localDate(2024, 5, 2, 6));
    EXPECT_FALSE(read->lastWithingsTimeStamp());
    EXPECT_EQ(read->picture().size(), QSizeF(8, 4));
    EXPECT_EQ(read->removedHistoryItemDates(), athlete->removedHistoryItemDates());
    ASSERT_EQ(read->countOfWeightHistory(), 1);
    // All CSV fields of the kept entry compare equal after reading.
    EXPECT_EQ(read->weightHistory().first()->CSVLineWithKeys(Entry::CSVKeys(), QStringLiteral(";")),
              kept->CSVLineWithKeys(Entry::CSVKeys(), QStringLiteral(";")));
    // The read athlete observes its log right away.
    EXPECT_TRUE(read->observingWeightHistory());
    EXPECT_FALSE(read->maximumHeartratesUpdatedOnLoad());
}

TEST(AthleteArchiveTest, TheCurrentFormWrittenByAnotherWriter)
{
    const auto read = fixtureAthlete("athlete-current-form.archive");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->gender(), 1);
    EXPECT_TRUE(read->syncUsingFitbit());
    EXPECT_EQ(read->removedHistoryItemDates().size(), 1u);
    ASSERT_EQ(read->countOfWeightHistory(), 1);
    const EntryRef entry = read->weightHistory().first();
    EXPECT_EQ(entry->weight(), AthleteLogNumber(68.25));
    EXPECT_TRUE(entry->VO2max().isInteger());
    EXPECT_TRUE(entry->mood().isFloating());
    EXPECT_EQ(entry->thresholdSourceActivityTypeId(), QStringLiteral("Running"));
    EXPECT_EQ(entry->hemoglobinA1c(), AthleteLogNumber(5.4));
    EXPECT_FALSE(read->maximumHeartratesUpdatedOnLoad());
}

TEST(AthleteArchiveTest, OlderKeysOfEntriesAndProfile)
{
    // Captures logging so the test can require that legacy keys load without a single message.
    tarvik::test::LogCapture log;
    const auto read = fixtureAthlete("athlete-legacy-forms.archive");
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->removedHistoryItemDates().empty());
    EXPECT_EQ(read->size(), 1.82);
    EXPECT_EQ(read->picture().size(), QSizeF(5, 2)) << "the legacy image object";
    ASSERT_EQ(read->countOfWeightHistory(), 3);
    const EntryRef zero = read->weightHistory().at(0);
    const EntryRef pictured = read->weightHistory().at(1);
    // A weight of 0 in the legacy form reads as no weight, while the entry's other numbers still
    // load.
    EXPECT_FALSE(zero->weight()) << "a legacy weight of 0 is no weight";
    EXPECT_EQ(zero->restingHeartrate(), AthleteLogNumber(48));
    EXPECT_EQ(pictured->weight(), AthleteLogNumber(72.5));
    EXPECT_TRUE(pictured->weight().isFloating());
    EXPECT_EQ(pictured->notes(), QStringLiteral("Felt strong\non the hills"));
    EXPECT_TRUE(pictured->injured());
    EXPECT_TRUE(pictured->sick());
    EXPECT_EQ(pictured->flagNotes(), QStringLiteral("knee"));
    EXPECT_EQ(pictured->picture().bitmap().pixelColor(1, 1), QColor(20, 200, 40));
    EXPECT_TRUE(read->weightHistory().at(2)->bloodPressureSystolic().isInteger());
    EXPECT_TRUE(log.lines.isEmpty()) << qPrintable(log.lines.join(QLatin1Char('\n')));

    // Written again, the current keys.
    const QByteArray data = archivedAthlete(read);
    // The legacy picture and notes keys are written out under their current names.
    EXPECT_TRUE(data.contains("picture_png"));
    EXPECT_TRUE(data.contains("plainNotes"));
    const auto again = athleteFromArchive(data);
    EXPECT_EQ(again->weightHistory().at(1)->notes(), pictured->notes());
    EXPECT_EQ(again->weightHistory().at(1)->picture().size(), QSizeF(4, 3));
}

TEST(AthleteArchiveTest, ZeroHeartRatesOfOlderLogsMeanNone)
{
    const auto allZero = fixtureAthlete("athlete-before-v23.archive");
    ASSERT_TRUE(allZero);
    // Worked case: in this old log every resting heart rate is 0, so all three read as none, while
    // the maximum rates keep 180.
    EXPECT_EQ(valuesOf(*allZero, AthleteMeasure::RestingHeartrate), QList<AthleteLogNumber>(3));
    EXPECT_EQ(valuesOf(*allZero, AthleteMeasure::MaximumHeartrate), (QList<AthleteLogNumber>{180, 180, 180}));

    const auto oneValue = fixtureAthlete("athlete-before-v23-with-value.archive");
    ASSERT_TRUE(oneValue);
    // Once one entry has a real value (52), the zeros of the other entries stay as 0.
    EXPECT_EQ(valuesOf(*oneValue, AthleteMeasure::RestingHeartrate), (QList<AthleteLogNumber>{0, 0, 0, 52}));
}

TEST(AthleteArchiveTest, DuplicatesOfOlderLogsAreRemovedWithoutLosingNotes)
{
    tarvik::test::LogCapture log;
    const auto read = fixtureAthlete("athlete-duplicates.archive");
    ASSERT_TRUE(read);
    const TarvikAthlete::ItemList& entries = read->weightHistory();
    ASSERT_EQ(entries.size(), 3);
    // For a date with duplicates, the entry carrying the heart rate is the one kept, and the
    // remaining entries still read with their notes.
    EXPECT_EQ(entries.at(0)->restingHeartrate(), AthleteLogNumber(52)) << "the entry with the heart rate stays";
    EXPECT_EQ(entries.at(1)->notes(), QStringLiteral("after the race"));
    EXPECT_EQ(entries.at(2)->notes(), QStringLiteral("sore legs"));
    // Loading logs one line for each date with duplicates, giving how many were dropped, then a
    // line with the total and the time taken in ms.
    ASSERT_EQ(log.lines.size(), 3) << qPrintable(log.lines.join(QLatin1Char('\n')));
    EXPECT_TRUE(log.lines.at(0).startsWith(QStringLiteral("Duplicate log items for date 2020-05-01 08:00:00 +0000: 2")));
    EXPECT_TRUE(log.lines.at(1).startsWith(QStringLiteral("Duplicate log items for date 2020-05-02 08:00:00 +0000: 1")));
    EXPECT_TRUE(log.lines.at(2).startsWith(QStringLiteral("Duplicate log items removed: 3 (")));
    EXPECT_TRUE(log.lines.at(2).endsWith(QStringLiteral("ms)")));
}

TEST(AthleteArchiveTest, ImplausibleMaximumRatesOfOlderLogsAreClearedUntilArchived)
{
    const auto read = fixtureAthlete("athlete-before-v503.archive");
    ASSERT_TRUE(read);
    // The flag reports that loading cleared an implausible maximum rate: the first entry has none,
    // and the second keeps 161.
    EXPECT_TRUE(read->maximumHeartratesUpdatedOnLoad());
    EXPECT_EQ(valuesOf(*read, AthleteMeasure::MaximumHeartrate), (QList<AthleteLogNumber>{{}, 161}));
    // Loading does not dirty the athlete itself.
    EXPECT_FALSE(read->isDirty()) << "the document data marks it";
    archivedAthlete(read);
    // Archiving resets the flag.
    EXPECT_FALSE(read->maximumHeartratesUpdatedOnLoad());
}

TEST(AthleteArchiveTest, ADamagedPartIsAnErrorNotAnAthlete)
{
    platform::Error error;
    // A part with the wrong class yields no athlete and an error with a description.
    EXPECT_FALSE(athleteFromArchive(libraryFixture(QStringLiteral("athlete-wrong-class.archive")), &error));
    EXPECT_FALSE(error.localizedDescription().isEmpty());
}

} // namespace
