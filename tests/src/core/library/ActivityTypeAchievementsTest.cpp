/*
 * Tests the achievement rules of activity types: which before-to-after changes reach a threshold
 * for the count, distance and duration keys, and how the distance step follows category, distance
 * units and the nautical flag. It also covers how an import fills the import and totals counters
 * and the pending set, and how counters add, describe and archive themselves. Types come from a
 * fresh TarvikActivityTypes store. ScopedDistanceUnits picks kilometres or miles for the length of
 * its scope, so which scope is open when a step is read decides the result.
 */
#include "LibraryTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Distances here are in metres and durations in seconds: in the counter test, three activities of
// 1500 and 7200 print as 4500m and 6h.
constexpr double kKilometre = 1000.0;
constexpr double kMile = 1609.344;
constexpr double kHour = 3600.0;

// The library's key constants, bound once so the case table stays short.
const QString& countKey = kTarvikActivityTypeAchievementNumberOfActivitiesKey;
const QString& distanceKey = kTarvikActivityTypeAchievementDistanceKey;
const QString& durationKey = kTarvikActivityTypeAchievementDurationKey;

TEST(ActivityTypeAchievementsTest, ThresholdsOfEachKey)
{
    const ScopedDistanceUnits kilometres(true);
    const auto store = std::make_shared<TarvikActivityTypes>();
    const auto biking = store->activityTypeForId(QStringLiteral("Biking"));
    struct Case {
        const QString& key;
        double before;
        double after;
        bool reached;
    };
    // A case is reached when after lands on or passes a threshold that before had not reached. For
    // example, 20 to 25 reaches the count threshold 25, but 5 to 6 reaches nothing new. Biking
    // distance steps every 1500 km, so 1499 to 1501 km crosses 1500 km, while 1501 to 2999 km
    // stops short of 3000 km. Duration steps every 50 h. An unknown key is never reached, even
    // across 1e12.
    const Case cases[] = {
        {countKey, 4, 5, true},       {countKey, 20, 25, true},   {countKey, 26, 49, false},
        {countKey, 49, 50, true},     {countKey, 50, 99, false},  {countKey, 0, 30, true},
        {countKey, 5, 6, false},      {countKey, 99, 100, true},
        {distanceKey, 1499 * kKilometre, 1501 * kKilometre, true},
        {distanceKey, 1501 * kKilometre, 2999 * kKilometre, false},
        {durationKey, 49 * kHour + 59 * 60, 50 * kHour + 60, true},
        {durationKey, 0, 49 * kHour, false},
        // The 5 and 25 thresholds belong to the count alone.
        {durationKey, 4, 5, false},
        {QStringLiteral("unknown"), 0, 1e12, false},
    };
    // The streamed text names the failing case, since the loop alone would not show which row
    // broke.
    for (const Case& c : cases)
        EXPECT_EQ(biking->accomplishedAchievementWithKey(c.key, c.before, c.after), c.reached)
            << qPrintable(c.key) << " " << c.before << " -> " << c.after;
}

TEST(ActivityTypeAchievementsTest, DistanceStepsByCategoryUnitsAndNauticalUnits)
{
    const auto store = std::make_shared<TarvikActivityTypes>();
    const auto biking = store->activityTypeForId(QStringLiteral("Biking"));
    const auto walking = store->activityTypeForId(QStringLiteral("Walking"));
    {
        const ScopedDistanceUnits kilometres(true);
        EXPECT_DOUBLE_EQ(biking->distanceAchievementStep(), 1500 * kKilometre);
        EXPECT_DOUBLE_EQ(walking->distanceAchievementStep(), 500 * kKilometre);
        // The biking step stays at 1500 km with nautical units on, so its category step is chosen
        // before the nautical one.
        biking->setUsesNauticalUnits(true); // the biking step comes first
        EXPECT_DOUBLE_EQ(biking->distanceAchievementStep(), 1500 * kKilometre);
        walking->setUsesNauticalUnits(true);
        // 1852 km is 1000 nautical miles of 1852 m each.
        EXPECT_DOUBLE_EQ(walking->distanceAchievementStep(), 1852 * kKilometre);
    }
    // Cleared so that under miles walking gets its plain mile step rather than the nautical one.
    walking->setUsesNauticalUnits(false);
    const ScopedDistanceUnits miles(false); // read at every call
    EXPECT_DOUBLE_EQ(biking->distanceAchievementStep(), 1000 * kMile);
    EXPECT_DOUBLE_EQ(walking->distanceAchievementStep(), 300 * kMile);
    EXPECT_TRUE(biking->accomplishedAchievementWithKey(distanceKey, 999 * kMile, 1001 * kMile));
    // The threshold follows the units now in force: 1499 to 1501 km is about 931 to 933 miles,
    // which is below the 1000-mile step.
    EXPECT_FALSE(biking->accomplishedAchievementWithKey(distanceKey, 1499 * kKilometre, 1501 * kKilometre));
    // The duration and count steps do not depend on distance units.
    EXPECT_DOUBLE_EQ(walking->durationAchievementStep(), 50 * kHour);
    EXPECT_EQ(walking->numberOfActivitiesAchievementStep(), 50);
}

TEST(ActivityTypeAchievementsTest, AnImportReachesEachKeyOnceAndConsumingCountsDistanceAndDuration)
{
    const ScopedDistanceUnits kilometres(true);
    FakeLibraryDocument document;
    document.types = std::make_shared<TarvikActivityTypes>();
    const auto running = document.types->activityTypeForId(QStringLiteral("Running"));

    QStringList ids;
    // The import counter is reset first so that it counts only this import.
    running->resetImportCounter();
    for (int i = 0; i < 30; ++i) {
        ids << document.add(20 * kKilometre, 2 * kHour);
        running->takeNoteOfNewActivityImport(*document.activities.value(ids.last()));
    }
    ids << QStringLiteral("no such activity"); // counted, adds nothing
    // Totals are built from every id, so the unknown id still adds one activity (31), while the
    // 600 km comes from the 30 real ones at 20 km each.
    running->calculateAchievementsWithActivities(ids, document);
    ASSERT_TRUE(running->totalsCounter());
    EXPECT_EQ(running->totalsCounter()->numberOfActivities(), 31);
    EXPECT_DOUBLE_EQ(running->totalsCounter()->sumDistance(), 600 * kKilometre);
    EXPECT_EQ(running->importCounter()->numberOfActivities(), 30);
    EXPECT_EQ(running->pendingAchievements(), (QSet<QString>{countKey, distanceKey, durationKey}));
    EXPECT_EQ(idsOf(*document.types->activityTypesWithPendingAchievements()), QStringList{QStringLiteral("Running")});

    // A second import that reaches only the count keeps each key once.
    running->resetImportCounter();
    // After a reset there is no import counter at all, not an empty one.
    EXPECT_FALSE(running->importCounter());
    for (int i = 0; i < 19; ++i) {
        // Activities with no distance and no duration. They bring the id list to 50, which reaches
        // a count threshold again.
        ids << document.add(std::nullopt, std::nullopt);
        running->takeNoteOfNewActivityImport(*document.activities.value(ids.last()));
    }
    running->calculateAchievementsWithActivities(ids, document);
    // The pending keys form a set, so reaching the count key a second time still leaves three
    // keys.
    EXPECT_EQ(running->pendingAchievements().size(), 3);

    running->consumePendingAchievements();
    // Consuming the pending set counts only the distance and duration keys. Three keys add 2, the
    // count key alone adds 0, and count plus distance adds 1.
    EXPECT_EQ(running->numberOfAchievements(), 2);
    EXPECT_TRUE(running->pendingAchievements().isEmpty());

    running->setPendingAchievements({countKey});
    running->consumePendingAchievements();
    EXPECT_EQ(running->numberOfAchievements(), 2);
    EXPECT_TRUE(running->pendingAchievements().isEmpty());

    running->setPendingAchievements({countKey, distanceKey});
    running->consumePendingAchievements();
    EXPECT_EQ(running->numberOfAchievements(), 3);
}

TEST(ActivityTypeAchievementsTest, NothingWithoutBothCounters)
{
    const auto store = std::make_shared<TarvikActivityTypes>();
    const auto rowing = store->activityTypeForId(QStringLiteral("Rowing"));
    // There is a totals counter but no import counter, so nothing can become pending.
    rowing->setTotalsCounter(std::make_shared<TarvikActivityTypeAchievementCounter>(30, 0, 0));
    rowing->calculateAccomplishedAchievements();
    EXPECT_TRUE(rowing->pendingAchievements().isEmpty());
}

TEST(ActivityTypeAchievementsTest, CounterOperationsAndDescription)
{
    FakeLibraryDocument document;
    const auto id = document.add(1500.0, 7200.0);
    const Activity& activity = *document.activities.value(id);
    const auto counter = TarvikActivityTypeAchievementCounter::counterWithActivity(activity);
    // counterByAddingActivity returns a new counter and leaves the original at 1. count() then
    // adds in place, bringing the total to 3 and the duration to 3 × 7200 s = 21600 s.
    const auto more = counter->counterByAddingActivity(activity);
    EXPECT_EQ(counter->numberOfActivities(), 1);
    EXPECT_EQ(more->numberOfActivities(), 2);
    EXPECT_DOUBLE_EQ(more->sumDistance(), 3000.0);
    more->count(activity);
    EXPECT_DOUBLE_EQ(more->sumDuration(), 21600.0);
    EXPECT_TRUE(more->debugDescription().startsWith(QStringLiteral("<TarvikActivityTypeAchievementCounter: 0x")));
    EXPECT_TRUE(more->debugDescription().endsWith(QStringLiteral(" { num: 3; dist: 4500m; dur: 6h }")))
        << qPrintable(more->debugDescription());

    // The classes must be registered before unarchiving by class name.
    registerLibraryClasses();
    const QByteArray data = platform::KeyedArchiver::archivedData(platform::CodedValue(more));
    const auto read = platform::KeyedUnarchiver::unarchivedObjectOfClasses(
                          {QStringLiteral("TarvikActivityTypeAchievementCounter")}, data)
                          .objectAs<TarvikActivityTypeAchievementCounter>();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->numberOfActivities(), 3);
    EXPECT_DOUBLE_EQ(read->sumDistance(), 4500.0);
}

} // namespace
