/*
 * Tests for reading the athlete's log and estimating values from it. They cover the best-guess
 * entry for any date by interpolation and filling, caching of lookups until the log changes, and
 * lookups by calendar-day offset or by the latest entry with a value. They also cover maximum and
 * resting heart rates from age, removing implausible maxima, ages, and basal and active metabolic
 * rates. Most tests use a scratch athlete from initForImport filled by appendToWeightHistory, so
 * no undo manager or observation takes part. The last test installs fake calculations to check
 * that an activity passes its document's athlete through to them.
 */
#include "AthleteTestSupport.h"

#include "platform/core/Clock.h"

namespace {

using platform::Date;

// A scratch athlete holding the entries.
platform::Ref<TarvikAthlete> athleteWith(const TarvikAthlete::ItemList& entries)
{
    // A scratch athlete does not observe its log, so appending entries does not count as undoable
    // edits.
    const auto athlete = TarvikAthlete::initForImport();
    for (const EntryRef& entry : entries)
        athlete->appendToWeightHistory(entry);
    return athlete;
}

// historyItemForDate with best guess always returns a new entry, never one from the log. It
// interpolates between the nearest entries on each side, fills any remaining gaps from other
// entries and falls back to the guesses 80, 60 and 185 when a value is still missing.
TEST(AthleteLookupsTest, TheAthleteOnADate)
{
    const Date may1 = localDate(2024, 5, 1);
    const Date may6 = localDate(2024, 5, 6);
    const Date may11 = localDate(2024, 5, 11);
    const auto restingOnly = [](Date date, AthleteLogNumber resting) { return entryOn(date, {}, resting); };
    struct Case {
        const char* name;
        TarvikAthlete::ItemList log;
        Date asked;
        AthleteLogNumber weight, resting, maximum;
        // A result copied from a single entry keeps that entry's date, while an interpolated
        // result is dated at the asked date.
        Date dated; // a copied entry keeps its own date
    };
    const Case cases[] = {
        {"empty log: the guesses", {}, may6, 80.0, 60, 185, may6},
        {"only entry, later date", {entryOn(may1, 70.0)}, localDate(2024, 6, 1), 70.0, 60, 185, may1},
        {"only entry, earlier date", {entryOn(may1, 70.0)}, localDate(2024, 4, 1), 70.0, 60, 185, may1},
        {"halfway", {entryOn(may1, 70.0, 50), entryOn(may11, 80.0, 61)}, may6, 75.0, 55, 185, may6},
        {"a value on one side is taken unchanged",
         {entryOn(may1, 70.0), restingOnly(may6, 55), entryOn(may11, 80.0)},
         localDate(2024, 5, 8), 80.0, 55, 185, localDate(2024, 5, 8)},
        {"exactly at an entry", {entryOn(may1, 70.0, 50, 190), entryOn(may11, 80.0)}, may1, 70.0, 50, 190, may1},
        {"filled from both sides", {entryOn(may1, {}, 50), entryOn(may6), entryOn(may11, 80.0, {}, 180)}, may6, 80.0,
         50, 180, may6},
    };
    for (const Case& c : cases) {
        const auto athlete = athleteWith(c.log);
        const EntryRef guessed = athlete->historyItemForDate(c.asked, true);
        ASSERT_TRUE(guessed) << c.name;
        EXPECT_EQ(guessed->date(), c.dated) << c.name;
        EXPECT_EQ(guessed->weight(), c.weight) << c.name;
        EXPECT_EQ(guessed->restingHeartrate(), c.resting) << c.name;
        EXPECT_EQ(guessed->maximumHeartrate(), c.maximum) << c.name;
        EXPECT_FALSE(c.log.contains(guessed)) << c.name << ": never a log entry itself";
    }
    // Without best guess and with an empty log, there is no entry to return.
    EXPECT_FALSE(athleteWith({})->historyItemForDate(may6, false));
    // With no date and nothing logged, the best guess is an entry with no date.
    EXPECT_FALSE(athleteWith({})->historyItemForDate(std::nullopt, true)->date());
}

// Lookups are cached: the same object comes back until an entry changes, and a result that needs
// guessed values is made anew for each call.
TEST(AthleteLookupsTest, TheSameObjectUntilTheLogChanges)
{
    const auto athlete = std::make_shared<TarvikAthlete>();
    const EntryRef first = entryOn(localDate(2024, 5, 1), 70.0, 50, 185);
    athlete->undoableAddWeightHistoryItems({first, entryOn(localDate(2024, 5, 11), 80.0)});
    const Date asked = localDate(2024, 5, 6);

    const EntryRef once = athlete->historyItemForDate(asked, false);
    EXPECT_EQ(athlete->historyItemForDate(asked, false), once);
    // The midpoint of 6 May already holds all three values (75, 55, and maximum 185 from one
    // side), so best guess adds nothing and returns the cached object.
    EXPECT_EQ(athlete->historyItemForDate(asked, true), once) << "it holds the three values already";
    // This edit goes through the observing athlete made with make_shared and clears the cache, so
    // the next lookup builds a new entry with resting 52.
    first->setRestingHeartrate(52);
    const EntryRef after = athlete->historyItemForDate(asked, false);
    EXPECT_NE(after, once);
    EXPECT_EQ(after->restingHeartrate(), AthleteLogNumber(52));

    // Best-guess copies are new each time.
    first->setMaximumHeartrate({});
    const EntryRef guessed = athlete->historyItemForDate(asked, true);
    EXPECT_NE(athlete->historyItemForDate(asked, true), guessed);
    EXPECT_EQ(guessed->maximumHeartrate(), AthleteLogNumber(185));
}

// The integer argument moves the asked date by calendar days; with no date, the lookup starts from
// the latest entry.
TEST(AthleteLookupsTest, OffsetsMoveByCalendarDaysAndNoDateMeansTheLatestEntry)
{
    const auto athlete = athleteWith({entryOn(localDate(2024, 5, 1, 8), 70.0), entryOn(localDate(2024, 5, 3, 8), 72.0)});
    // One day before 2 May at 08:00 lands exactly on the 1 May entry, and its own date is kept.
    EXPECT_EQ(athlete->historyItemForDate(localDate(2024, 5, 2, 8), -1, false)->date(), localDate(2024, 5, 1, 8));
    EXPECT_EQ(athlete->historyItemForDate(localDate(2024, 5, 2, 8), -1, false)->weight(), AthleteLogNumber(70.0));
    EXPECT_EQ(athlete->historyItemForDate(std::nullopt, -1, false)->weight(), AthleteLogNumber(72.0));
}

// itemWithValueForKey returns the latest entry, at or before the date, that holds a value for the
// key, whatever the order in which the entries were appended.
TEST(AthleteLookupsTest, LatestEntryWithAValueUpToADate)
{
    const EntryRef first = entryOn(localDate(2024, 5, 1), 70.0);
    first->setLactateThresholdPower(250.0);
    const EntryRef second = entryOn(localDate(2024, 5, 5), 71.0);
    const auto athlete = athleteWith({second, first});
    const QString power = QStringLiteral("lactateThresholdPower");
    EXPECT_EQ(athlete->itemWithValueForKey(power, std::nullopt), first);
    EXPECT_EQ(athlete->itemWithValueForKey(QStringLiteral("weight"), std::nullopt), second);
    // The limit is inclusive: an entry at exactly that moment counts.
    EXPECT_EQ(athlete->itemWithValueForKey(QStringLiteral("weight"), localDate(2024, 5, 5)), second)
        << "an entry of that moment counts";
    EXPECT_EQ(athlete->itemWithValueForKey(QStringLiteral("weight"), localDate(2024, 5, 4)), first);
    // The only power value is on 1 May, so a limit of 30 April finds nothing.
    EXPECT_FALSE(athlete->itemWithValueForKey(power, localDate(2024, 4, 30)));
    EXPECT_FALSE(athlete->itemWithValueForKey(QStringLiteral("VO2max"), std::nullopt));
}

// An entry without a date stays in the log and in the sorted view, but lookups and the current
// item pass over it.
TEST(AthleteLookupsTest, AnUndatedEntryTakesNoPartInLookups)
{
    const auto athlete = athleteWith({std::make_shared<Entry>(std::nullopt), entryOn(localDate(2024, 5, 1), 70.0)});
    EXPECT_EQ(athlete->historyItemForDate(localDate(2024, 4, 1), false)->weight(), AthleteLogNumber(70.0));
    EXPECT_EQ(athlete->sortedWeightHistory().size(), 2);
    EXPECT_EQ(athlete->currentHistoryItem()->weight(), AthleteLogNumber(70.0));
}

// The expected maximum heart rates are whole numbers that fall as age rises, from 201 at age 0 to
// 176 at 70.
TEST(AthleteEstimatesTest, MaximumHeartRateByAge)
{
    const std::pair<double, qint64> expected[] = {{0, 201}, {20, 194}, {30, 190}, {40, 187},
                                                  {50, 183}, {60, 179}, {70, 176}};
    for (const auto& [age, rate] : expected)
        EXPECT_EQ(TarvikAthlete::calculateMaxHeartrateForAge(age), rate) << age;
}

// Maximum and resting rates are computed from age only where they are missing, and a resting rate
// of 0 counts as missing.
TEST(AthleteEstimatesTest, HeartRatesFromTheAgeFillOnlyWhatIsMissing)
{
    const Date day = localDate(2024, 5, 1);
    const auto athlete = TarvikAthlete::initForImport();
    const EntryRef missing = entryOn(day, 70.0, 0);
    const EntryRef known = entryOn(day, 70.0, 45, 175);
    athlete->calculateHeartratesForItems({missing});
    EXPECT_FALSE(missing->maximumHeartrate()) << "nothing without a birthday";

    // At age 30 the maximum is 190, which matches the age table above, and the missing resting
    // rate becomes 62.
    athlete->setBirthDay(day.addingTimeInterval(-30 * 31557600.0));
    athlete->calculateHeartratesForItems({missing, known});
    EXPECT_EQ(missing->maximumHeartrate(), AthleteLogNumber(190));
    EXPECT_EQ(missing->restingHeartrate(), AthleteLogNumber(62));
    EXPECT_EQ(known->maximumHeartrate(), AthleteLogNumber(175));
    EXPECT_EQ(known->restingHeartrate(), AthleteLogNumber(45));
}

// checkMaximumHeartrates reports maxima that are implausible for the athlete's age, and removes
// them only when its argument is true.
TEST(AthleteEstimatesTest, ImplausibleMaximumHeartRates)
{
    const Date day = localDate(2024, 5, 1);
    const EntryRef low = entryOn(day, {}, {}, 160);
    const EntryRef atLimit = entryOn(day, {}, {}, 161);
    const auto athlete = athleteWith({low, atLimit});
    // Without a birthday there is no age to judge by, so nothing is reported and nothing is
    // removed.
    EXPECT_FALSE(athlete->checkMaximumHeartrates(true)) << "no birthday, no limit";
    EXPECT_EQ(low->maximumHeartrate(), AthleteLogNumber(160));

    athlete->setBirthDay(day.addingTimeInterval(-30 * 31557600.0));
    EXPECT_TRUE(athlete->checkMaximumHeartrates(false));
    EXPECT_EQ(low->maximumHeartrate(), AthleteLogNumber(160));
    // At age 30, 160 is removed while 161 is kept; the following check then finds nothing left and
    // returns false.
    EXPECT_TRUE(athlete->checkMaximumHeartrates(true));
    EXPECT_FALSE(low->maximumHeartrate());
    EXPECT_EQ(atLimit->maximumHeartrate(), AthleteLogNumber(161));
    EXPECT_FALSE(athlete->checkMaximumHeartrates(true));
}

// With no birthday, the current age and the age on any date are 0. Given a birthday, ages are
// fractions of the same constant the test scales its times by.
TEST(AthleteEstimatesTest, Ages)
{
    platform::ScopedManualClock clock(Date(40 * 31557600.0));
    const auto athlete = TarvikAthlete::initForImport();
    EXPECT_EQ(athlete->currentAge(), 0.0);
    EXPECT_EQ(athlete->ageInYearsOn(Date(0.0)), 0.0);
    athlete->setBirthDay(Date(0.5 * 31557600.0));
    // The clock is at 40 units and the birthday at 0.5, so the age is 39.5, which truncates to 39
    // as an integer.
    EXPECT_DOUBLE_EQ(athlete->currentAge(), 39.5);
    EXPECT_EQ(athlete->currentAgeInt(), 39);
    EXPECT_DOUBLE_EQ(athlete->ageInYearsOn(Date(10.5 * 31557600.0)), 10.0);
}

// Fixture for metabolic rates: an athlete of gender 0 and size 1.80 whose birthday lies 30 units
// before the test day.
class MetabolicRatesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        athlete->setGender(0);
        athlete->setSize(1.80);
        athlete->setBirthDay(day.addingTimeInterval(-30 * 31557600.0));
    }

    // Builds an entry on the test day with the weight and fat percent given, then fills its rates
    // without overwriting, using the fixed factor and no activities.
    EntryRef estimated(AthleteLogNumber weight, AthleteLogNumber fatPercent, unsigned options, double factor = 1.0)
    {
        const EntryRef entry = entryOn(day, weight);
        entry->setBodyFatPercent(fatPercent);
        athlete->calculateMetabolicRatesForItem(*entry, options, false, factor, {});
        return entry;
    }

    // An activity of `hours` on the day `daysBefore` the entry.
    platform::Ref<Activity> activity(int daysBefore, double hours) const
    {
        auto made = std::make_shared<Activity>();
        made->setDate(day.addingTimeInterval(-daysBefore * 86400.0));
        made->setDuration(hours * 3600.0);
        return made;
    }

    const Date day = localDate(2024, 5, 10, 12);
    platform::Ref<TarvikAthlete> athlete = TarvikAthlete::initForImport();
};

// Basal rate by the chosen formula. At factor 1 the active rate equals the basal rate, and a
// present rate is always an integer.
TEST_F(MetabolicRatesTest, BasalRateByFormula)
{
    const struct {
        AthleteLogNumber weight, fat;
        unsigned options;
        AthleteLogNumber basal;
    } cases[] = {
        {70.0, 20.0, TarvikMetabolicCalculationCunningham, 1570},
        {70.0, {}, TarvikMetabolicCalculationCunningham, 1682}, // Mifflin-St Jeor stands in
        {70.0, 100.0, TarvikMetabolicCalculationCunningham, 360},
        {70.0, {}, TarvikMetabolicCalculationMifflinStJeor, 1682},
        {70.0, {}, TarvikMetabolicCalculationHarrisBenedict, 1727},
        {70.0, {}, 0, 1600},
        {0.0, 20.0, TarvikMetabolicCalculationCunningham, {}},
        {{}, {}, 0, {}},
    };
    for (const auto& c : cases) {
        const EntryRef entry = estimated(c.weight, c.fat, c.options);
        EXPECT_EQ(entry->basalMetabolicRate(), c.basal) << c.options << " " << c.weight.toDouble();
        EXPECT_EQ(entry->activeMetabolicRate(), c.basal) << "factor 1";
        EXPECT_TRUE(!c.basal || entry->basalMetabolicRate().isInteger());
    }

    athlete->setGender(1);
    EXPECT_EQ(estimated(70.0, {}, TarvikMetabolicCalculationMifflinStJeor)->basalMetabolicRate(), AthleteLogNumber(1516));
    EXPECT_EQ(estimated(70.0, {}, 0)->basalMetabolicRate(), AthleteLogNumber(1190));
    athlete->setGender(2);
    // Gender 2 has no formula, so no basal rate is produced.
    EXPECT_FALSE(estimated(70.0, {}, 0)->basalMetabolicRate()) << "no formula for another gender";
}

// Passing factor 0.0 together with activities makes the active rate use the factor derived from
// the activities.
TEST_F(MetabolicRatesTest, ActivityFactorOfTheSevenDaysUpToTheEntry)
{
    // The activities sit 0, 7 and 8 days before the entry and one day after it. The test expects a
    // factor of 1.9 from them, while the total hours count all four: 4 + 8 + 5 + 3 = 20.
    const TarvikAthlete::Activities activities = {activity(0, 4.0), activity(7, 8.0), activity(8, 5.0),
                                                  activity(-1, 3.0)};
    EXPECT_DOUBLE_EQ(TarvikAthlete::activityIntensityRatingFactorForDate(day, activities), 1.9);
    EXPECT_DOUBLE_EQ(TarvikAthlete::totalActiveHoursInActivities(activities), 20.0);

    const EntryRef entry = entryOn(day, 70.0);
    athlete->calculateMetabolicRatesForItem(*entry, 0, false, 0.0, activities);
    // 1600 × 1.9 = 3040.
    EXPECT_EQ(entry->activeMetabolicRate(), AthleteLogNumber(3040));
}

// Without overwrite, a stored basal rate is kept and only the missing active rate is filled.
TEST_F(MetabolicRatesTest, WithoutOverwriteOnlyMissingRatesAreFilled)
{
    const EntryRef entry = entryOn(day, 70.0);
    entry->setBasalMetabolicRate(1500);
    athlete->calculateMetabolicRatesForItems({entry}, 0, false, 1.5, {});
    EXPECT_EQ(entry->basalMetabolicRate(), AthleteLogNumber(1500));
    // 2400 is 1600 × 1.5, the formula's basal rate, not the stored 1500 × 1.5.
    EXPECT_EQ(entry->activeMetabolicRate(), AthleteLogNumber(2400));
    athlete->calculateMetabolicRatesForItems({entry}, 0, true, 1.25, {});
    // With overwrite, both rates are recomputed: 1600 and 1600 × 1.25 = 2000.
    EXPECT_EQ(entry->basalMetabolicRate(), AthleteLogNumber(1600));
    EXPECT_EQ(entry->activeMetabolicRate(), AthleteLogNumber(2000));
}

} // namespace

namespace {

// The calculations as the activity calls them: they read the heart rates of the athlete
// that the activity's document hands over.
class HeartRateReadingCalculations : public ActivityCalculations {
public:
    // The maximum heart rate read from the athlete that was handed over; it stays absent if no
    // athlete is passed.
    AthleteLogNumber maximum;
    void calculateProperties(Activity& activity, TarvikAthlete* athlete, TarvikDocumentPreferences*, bool) override
    {
        // Reads the best-guess entry at the activity's date, so a value is found even with no
        // entry on that exact day.
        if (athlete)
            maximum = athlete->historyItemForDate(activity.date(), true)->maximumHeartrate();
    }
    void calculateSimplifiedPropertiesUsingTrackData(Activity&, TarvikAthlete*, TarvikDocumentPreferences*,
                                                     bool) override
    {
    }
    void updatePropertiesForLap(Activity&, LapMetrics&, TarvikAthlete*) override {}
    void calculatePower(Activity&) override {}
    void resetPower(Activity&) override {}
    void addPowerSegments(Activity&) override {}
    void removePowerSegments(Activity&) override {}
};

// A fake document whose athlete() returns an athlete it owns, so an activity attached to it can
// reach that athlete.
class DocumentWithAthlete : public FakeLibraryDocument {
public:
    platform::Ref<TarvikAthlete> athleteRef = std::make_shared<TarvikAthlete>();
    TarvikAthlete* athlete() const override { return athleteRef.get(); }
};

// Installs the fake calculations, lets the activity recompute itself and checks that the athlete
// of the activity's document reached calculateProperties.
TEST(AthleteLookupsTest, ActivitiesHandTheirDocumentsAthleteToTheCalculations)
{
    const auto calculations = std::make_shared<HeartRateReadingCalculations>();
    ActivityServices::installCalculations(calculations);
    DocumentWithAthlete document;
    // The only entry is on 1 May, so the 3 May activity gets its maximum of 178 by best guess from
    // that single entry.
    document.athleteRef->addNewItem(entryOn(localDate(2024, 5, 1), 70.0, 50, 178));
    const auto activity = std::make_shared<Activity>();
    activity->setDate(localDate(2024, 5, 3));
    activity->setTarvikData(&document);
    activity->updateWithStopDetection(true);
    // Uninstalls the fake before the checks, so that later tests do not use it.
    ActivityServices::installCalculations(nullptr);
    EXPECT_EQ(calculations->maximum, AthleteLogNumber(178));
}

} // namespace
