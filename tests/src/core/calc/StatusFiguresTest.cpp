/*
 * Checks the status figures that TarvikDataStatus builds for activities, equipment and athlete
 * history. Each figure is an entry map stored under its status key, holding the key, a name, a
 * value and a formatted text, and, when compared with an earlier set, a relative change and a
 * comparison text. Helpers build activities from optional figures and read one entry's value or
 * text. The fixture holds metric units and the US English locale for each test, so expected texts
 * are predictable, and gives the status object a fresh athlete whose weight history the
 * performance test fills.
 */
#include "CalcTestSupport.h"
#include "FormattingTestSupport.h"

#include "src/core/calc/TarvikDataStatus.h"
#include "src/core/library/Equipment.h"
#include "src/core/library/TarvikAthlete.h"

using namespace tarvik::test;

namespace {

// Every figure is optional and empty by default, so designated initializers name only what a case
// needs, and the rest stay unset on the activity.
struct Figures {
    std::optional<double> distance = {};
    std::optional<double> duration = {};
    std::optional<double> ascent = {};
    std::optional<double> descent = {};
    std::optional<double> speed = {};
    std::optional<double> power = {};
    std::optional<double> calories = {};
    std::optional<platform::Date> date = {};
};

// Copies every figure, empty or NaN ones included, so cases can test missing and invalid values.
platform::Ref<Activity> activityWithFigures(const Figures& figures)
{
    auto activity = std::make_shared<Activity>();
    activity->setDistance(figures.distance);
    activity->setDuration(figures.duration);
    activity->setAscent(figures.ascent);
    activity->setDescent(figures.descent);
    activity->setAverageSpeed(figures.speed);
    activity->setAveragePower(figures.power);
    activity->setCalories(figures.calories);
    activity->setDate(figures.date);
    return activity;
}

// A missing key gives an empty map, so value() then reads 0 and text() an empty string.
QVariantMap statusEntry(const StatusProperties& properties, const QString& key)
{
    return properties.value(key).toMap();
}

QString text(const StatusProperties& properties, const QString& key)
{
    return statusEntry(properties, key).value(kTarvikDataStatusFormattedValueKey).toString();
}

double value(const StatusProperties& properties, const QString& key)
{
    return statusEntry(properties, key).value(kTarvikDataStatusValueKey).toDouble();
}

// Metric units and American English.
class StatusFiguresTest : public ::testing::Test {
protected:
    // Passing false selects the short duration texts. comparingTo, when given, is the earlier set
    // that relative changes are measured against.
    StatusProperties figuresOf(const TarvikDataStatus::Activities& activities,
                               const StatusProperties* comparingTo = nullptr) const
    {
        return status.activityStatusPropertiesWithActivities(activities, false, comparingTo);
    }

    ScopedUnitOptions units{kMetricUnits};
    ScopedLocale locale{QLocale(QLocale::English, QLocale::UnitedStates)};
    // The status object reads this athlete, and the performance test appends to its weight
    // history.
    platform::Ref<TarvikAthlete> athlete = TarvikAthlete::initForImport();
    TarvikDataStatus status{athlete.get()};
    // A fixed UTC moment that dated cases and the activity-level spans are built from.
    const platform::Date day = utcDate(2026, 3, 12, 8);
};

// Without activities only the count entry exists, holding 0, the name "Activities" and the text
// "0". It has no relative change because nothing is compared. At verbosity 2 the messages read "No
// activities" and "No equipment".
TEST_F(StatusFiguresTest, AnEmptyCollectionHasOnlyTheCount)
{
    const StatusProperties properties = figuresOf({});
    EXPECT_EQ(properties.keys(), QStringList{kTarvikDataStatusNumberOfActivitiesKey});
    const QVariantMap count = statusEntry(properties, kTarvikDataStatusNumberOfActivitiesKey);
    EXPECT_EQ(count.value(kTarvikDataStatusValueKey).toLongLong(), 0);
    EXPECT_EQ(count.value(kTarvikDataStatusNameKey).toString(), "Activities");
    EXPECT_EQ(count.value(kTarvikDataStatusFormattedValueKey).toString(), "0");
    EXPECT_FALSE(count.contains(kTarvikDataStatusRelativeChangeValueKey));
    EXPECT_EQ(status.activityStatusMessageWithActivities({}, false, 2), "No activities");
    EXPECT_EQ(status.equipmentStatusMessageWithEquipment({}, false, 2), "No equipment");
}

TEST_F(StatusFiguresTest, TotalsMaximaAveragesAndTheOldestDate)
{
    const StatusProperties properties = figuresOf({
        activityWithFigures({.distance = 10000, .duration = 3000, .ascent = 100, .descent = -200, .speed = 3.0, .power = 200,
                      .calories = 500.7, .date = day}),
        activityWithFigures({.distance = 30000, .duration = 6000, .ascent = -50, .descent = 150, .speed = 5.0, .power = 100,
                      .calories = 300, .date = day.addingTimeInterval(86400)}),
        // Absent and NaN figures count as 0.
        activityWithFigures({.distance = kNaN, .duration = std::nullopt, .speed = kNaN, .power = kNaN, .calories = kNaN}),
    });
    // The third activity counts as 0, so it adds nothing to the total distance of 40000. The
    // average of 20000 is over two activities, so a zero distance is left out of the divisor, and
    // the same holds for the average duration: 9000 over two gives 4500.
    EXPECT_EQ(value(properties, kTarvikDataStatusNumberOfActivitiesKey), 3);
    EXPECT_EQ(value(properties, kTarvikDataStatusTotalDistanceKey), 40000);
    EXPECT_EQ(text(properties, kTarvikDataStatusTotalDistanceKey), hair("40.00_km"));
    EXPECT_EQ(value(properties, kTarvikDataStatusMaxDistanceKey), 30000);
    EXPECT_EQ(value(properties, kTarvikDataStatusAverageDistanceKey), 20000);
    EXPECT_EQ(value(properties, kTarvikDataStatusTotalDurationKey), 9000);
    EXPECT_EQ(value(properties, kTarvikDataStatusAverageDurationKey), 4500);
    // The average speed is total distance over total duration, 40000 / 9000 m/s, not the mean of
    // the stored speeds 3 and 5.
    EXPECT_DOUBLE_EQ(value(properties, kTarvikDataStatusAverageSpeedKey), 40000.0 / 9000.0);
    EXPECT_EQ(value(properties, kTarvikDataStatusMinimumSpeedKey), 3.0);
    EXPECT_EQ(value(properties, kTarvikDataStatusMaximumSpeedKey), 5.0);
    // The maximum speed of 5 m/s shows as 18.0 km/h, and as a pace it is 200 s per km, shown as
    // 3:20 min/km.
    EXPECT_EQ(text(properties, kTarvikDataStatusMaximumSpeedKey), hair("18.0_km/h"));
    EXPECT_EQ(text(properties, kTarvikDataStatusMaximumPaceKey), hair("3:20_min/km"));
    // Power is weighted by distance: (10000 × 200 + 30000 × 100) / 40000 = 125 W. The NaN power is
    // not taken as a minimum of 0, so the minimum is 100.
    EXPECT_DOUBLE_EQ(value(properties, kTarvikDataStatusAveragePowerKey), (10000.0 * 200 + 30000.0 * 100) / 40000.0);
    EXPECT_EQ(text(properties, kTarvikDataStatusAveragePowerKey), hair("125_W"));
    EXPECT_EQ(value(properties, kTarvikDataStatusMinumumPowerKey), 100);
    // Ascents add by size, so 100 and -50 give 150, and descents add as negative sizes, so -200
    // and 150 give -350.
    EXPECT_EQ(value(properties, kTarvikDataStatusTotalAscentKey), 150);
    EXPECT_EQ(value(properties, kTarvikDataStatusTotalDescentKey), -350);
    EXPECT_EQ(text(properties, kTarvikDataStatusTotalDescentKey), hair("-350_m"));
    EXPECT_EQ(text(properties, kTarvikDataStatusTotalAscentKey), hair("150_m"));
    // The 0.7 of 500.7 does not show: both the value and the text read 800.
    EXPECT_EQ(statusEntry(properties, kTarvikDataStatusTotalCaloriesKey).value(kTarvikDataStatusValueKey).toLongLong(), 800);
    EXPECT_EQ(text(properties, kTarvikDataStatusTotalCaloriesKey), hair("800_kcal"));

    // The oldest date has no text, so its entry stops at the value.
    const QVariantMap oldest = statusEntry(properties, kTarvikDataStatusOldestActivityDateKey);
    EXPECT_EQ(oldest.keys(), (QStringList{kTarvikDataStatusKeyKey, kTarvikDataStatusNameKey, kTarvikDataStatusValueKey}));
    // The oldest of the two dates is day itself.
    EXPECT_EQ(oldest.value(kTarvikDataStatusValueKey).value<platform::Date>(), day);
}

// A duration with no distance still yields an average speed of 0 with the text 0.0 km/h, plus
// average pace and maximum speed entries. The minimum speed, minimum pace and average power are
// left out rather than filled from an initial extreme. A distance with no duration yields no
// speed, pace or total duration entries at all.
TEST_F(StatusFiguresTest, SpeedEntriesNeedADuration)
{
    StatusProperties properties = figuresOf({activityWithFigures({.duration = 1800})});
    EXPECT_EQ(value(properties, kTarvikDataStatusAverageSpeedKey), 0.0);
    EXPECT_EQ(text(properties, kTarvikDataStatusAverageSpeedKey), hair("0.0_km/h"));
    EXPECT_TRUE(properties.contains(kTarvikDataStatusAveragePaceKey));
    EXPECT_TRUE(properties.contains(kTarvikDataStatusMaximumSpeedKey));
    // No activity had a speed: the lowest speed is unknown, not the largest double.
    EXPECT_FALSE(properties.contains(kTarvikDataStatusMinimumSpeedKey));
    EXPECT_FALSE(properties.contains(kTarvikDataStatusMinimumPaceKey));
    EXPECT_FALSE(properties.contains(kTarvikDataStatusAveragePowerKey));

    properties = figuresOf({activityWithFigures({.distance = 5000})});
    for (const QString& key : {kTarvikDataStatusAverageSpeedKey, kTarvikDataStatusMaximumSpeedKey,
                               kTarvikDataStatusAveragePaceKey, kTarvikDataStatusTotalDurationKey})
        EXPECT_FALSE(properties.contains(key)) << key.toStdString();
}

TEST_F(StatusFiguresTest, ActivityLevelFollowsTheHoursPerWeek)
{
    // 3 hours on one day: one week.
    const StatusProperties oneDay = figuresOf({activityWithFigures({.duration = 5400, .date = day}),
                                               activityWithFigures({.duration = 5400, .date = day.addingTimeInterval(3600)})});
    // Three hours within one day count as a single week, so this is 3 hours per week, level 7.0,
    // shown as "7.0".
    EXPECT_EQ(value(oneDay, kTarvikDataStatusAthleteActivityLevelKey), 7.0);
    EXPECT_EQ(text(oneDay, kTarvikDataStatusAthleteActivityLevelKey), "7.0");

    struct Case {
        double hours;
        double days;
        double level;
    };
    // Fourteen days and a bit are two weeks; 15 days and a bit, 16 days: still two.
    for (const Case& row : {Case{30, 14.5, 10}, Case{26, 14.1, 9.5}, Case{10, 14, 7.5}, Case{2, 14, 6},
                            Case{1.6, 15.2, 5}, Case{0.5, 7, 3}, Case{0.3, 7, 2}, Case{0.4, 6, 2}, Case{0.1, 7, 1}, Case{0.0, 7, 0}})
        EXPECT_EQ(TarvikDataStatus::activityLevel(row.hours * 3600, day, day.addingTimeInterval(row.days * 86400)),
                  row.level)
            << row.hours << " hours over " << row.days << " days";
    // A single undated 600-second activity gets no level entry.
    EXPECT_FALSE(figuresOf({activityWithFigures({.duration = 600})}).contains(kTarvikDataStatusAthleteActivityLevelKey));
}

TEST_F(StatusFiguresTest, ComparisonGivesBothTextsAndTheRelativeChange)
{
    // The earlier set is figured first and passed to the later one as the base for comparison.
    const StatusProperties earlier = figuresOf({activityWithFigures({.distance = 10000, .duration = 3600, .date = day})});
    const StatusProperties later = figuresOf({activityWithFigures({.distance = 12000, .duration = 3600, .date = day})}, &earlier);
    const QVariantMap distance = statusEntry(later, kTarvikDataStatusTotalDistanceKey);
    // The change is (12000 - 10000) / 10000 = 0.2, and the comparison text joins the old and new
    // texts with "->".
    EXPECT_NEAR(distance.value(kTarvikDataStatusRelativeChangeValueKey).toDouble(), 0.2, 1e-12);
    EXPECT_EQ(distance.value(kTarvikDataStatusFormattedWithComparisonValueKey).toString(), hair("10.00_km -> 12.00_km"));
    EXPECT_EQ(value(later, kTarvikDataStatusTotalDurationKey), 3600);
    // Equal durations give a change of 0, while the date entry carries no change at all.
    EXPECT_EQ(statusEntry(later, kTarvikDataStatusTotalDurationKey).value(kTarvikDataStatusRelativeChangeValueKey).toDouble(), 0.0);
    EXPECT_FALSE(statusEntry(later, kTarvikDataStatusOldestActivityDateKey).contains(kTarvikDataStatusRelativeChangeValueKey));

    // An earlier 0, or no earlier entry at all: NaN, and the new text alone.
    StatusProperties zero;
    // An earlier set holding a total distance of 0.0, built by hand without any comparison of its
    // own.
    TarvikDataStatus::addStatusToDictionary(zero, kTarvikDataStatusTotalDistanceKey, QStringLiteral("Total"), 0.0,
                                            hair("0.00_km"), nullptr);
    const QVariantMap againstZero = statusEntry(figuresOf({activityWithFigures({.distance = 12000})}, &zero),
                                          kTarvikDataStatusTotalDistanceKey);
    // Dividing by an earlier 0 gives NaN.
    EXPECT_TRUE(std::isnan(againstZero.value(kTarvikDataStatusRelativeChangeValueKey).toDouble()));
    const StatusProperties none;
    const StatusProperties againstNothing = figuresOf({activityWithFigures({.distance = 12000})}, &none);
    const QVariantMap unmatched = statusEntry(againstNothing, kTarvikDataStatusTotalDistanceKey);
    EXPECT_TRUE(std::isnan(unmatched.value(kTarvikDataStatusRelativeChangeValueKey).toDouble()));
    // When the earlier set lacks the entry, the comparison text is the new text alone.
    EXPECT_EQ(text(againstNothing, kTarvikDataStatusTotalDistanceKey),
              unmatched.value(kTarvikDataStatusFormattedWithComparisonValueKey).toString());
}

// Equipment entries count "items". Distances add to 1,000,000 m. The average duration of 300000
// comes from the shoe alone, so the bike without a duration is left out of the divisor. No speed,
// pace, power or calorie entries are made.
TEST_F(StatusFiguresTest, EquipmentHasNoSpeedPowerOrCalories)
{
    auto shoe = std::make_shared<Equipment>();
    shoe->setDistance(800000.0);
    shoe->setDuration(300000.0);
    shoe->setAscent(5000.0);
    shoe->setDescent(-4900.0);
    shoe->setDate(day);
    auto bike = std::make_shared<Equipment>();
    bike->setDistance(200000.0);
    const StatusProperties properties = status.equipmentStatusPropertiesWithEquipment({shoe, bike}, false, nullptr);
    EXPECT_EQ(statusEntry(properties, kTarvikDataStatusNumberOfActivitiesKey).value(kTarvikDataStatusNameKey).toString(), "items");
    EXPECT_EQ(value(properties, kTarvikDataStatusTotalDistanceKey), 1000000.0);
    EXPECT_EQ(value(properties, kTarvikDataStatusAverageDurationKey), 300000.0);
    EXPECT_EQ(value(properties, kTarvikDataStatusTotalDescentKey), -4900.0);
    for (const QString& key : {kTarvikDataStatusAverageSpeedKey, kTarvikDataStatusMaximumSpeedKey,
                               kTarvikDataStatusAveragePaceKey, kTarvikDataStatusAveragePowerKey,
                               kTarvikDataStatusMinumumPowerKey, kTarvikDataStatusTotalCaloriesKey})
        EXPECT_FALSE(properties.contains(key)) << key.toStdString();
    // At verbosity 0 the message joins the count, the distance and the duration text; at verbosity
    // 3 only the count remains, here in the singular.
    EXPECT_EQ(status.equipmentStatusMessageWithEquipment({shoe, bike}, false, 0),
              hair("2 items, 1,000.00_km, ") + text(properties, kTarvikDataStatusTotalDurationKey));
    EXPECT_EQ(status.equipmentStatusMessageWithEquipment({shoe}, false, 3), "1 item");
}

TEST_F(StatusFiguresTest, AthletePerformanceReadsTheLatestThresholdsOnOrBeforeTheDate)
{
    // Weight history entries dated by the caller; each sets only the thresholds a case needs.
    auto entryOn = [](platform::Date date) {
        return std::make_shared<TarvikAthleteWeightHistoryItem>(date);
    };
    const auto first = entryOn(day);
    first->setLactateThresholdPace(4.0);
    first->setLactateThresholdPower(250);
    const auto second = entryOn(day.addingTimeInterval(10 * 86400));
    second->setLactateThresholdTrimp(95.6);
    second->setLactateThresholdPower(260);
    athlete->appendToWeightHistory(first);
    athlete->appendToWeightHistory(second);

    // Before the first entry there is nothing to read.
    EXPECT_TRUE(status.athletePerformanceEndingAtDate(day.addingTimeInterval(-86400), nullptr).isEmpty());
    // One day after the first entry only its pace and power exist, which makes two entries.
    const StatusProperties early = status.athletePerformanceEndingAtDate(day.addingTimeInterval(86400), nullptr);
    EXPECT_EQ(early.size(), 2);
    EXPECT_EQ(value(early, kTarvikDataStatusAthleteLactateThresholdPaceKey), 4.0);
    EXPECT_EQ(text(early, kTarvikDataStatusAthleteLactateThresholdPowerKey), hair("250_W"));

    // Twenty days on, the power comes from the second entry: (260 - 250) / 250 = 0.04. The pace,
    // absent there, is still read from the first. The trimp of 95.6 shows as "95".
    const StatusProperties late = status.athletePerformanceEndingAtDate(day.addingTimeInterval(20 * 86400), &early);
    EXPECT_EQ(late.size(), 3);
    EXPECT_EQ(text(late, kTarvikDataStatusAthleteLactateThresholdTrimpKey), "95");
    EXPECT_EQ(value(late, kTarvikDataStatusAthleteLactateThresholdPowerKey), 260);
    EXPECT_NEAR(statusEntry(late, kTarvikDataStatusAthleteLactateThresholdPowerKey)
                    .value(kTarvikDataStatusRelativeChangeValueKey)
                    .toDouble(),
                0.04, 1e-12);
    EXPECT_EQ(text(late, kTarvikDataStatusAthleteLactateThresholdPaceKey),
              text(early, kTarvikDataStatusAthleteLactateThresholdPaceKey));

    // This overload takes an end date instead of the long-form flag and adds the athlete's
    // threshold entries to the activity entries.
    const StatusProperties both = status.activityStatusPropertiesWithActivities(
        {activityWithFigures({.distance = 5000, .duration = 1500, .date = day})}, day.addingTimeInterval(86400), nullptr);
    EXPECT_TRUE(both.contains(kTarvikDataStatusTotalDistanceKey));
    EXPECT_TRUE(both.contains(kTarvikDataStatusAthleteLactateThresholdPaceKey));
    // Without an athlete there is no performance to read.
    EXPECT_TRUE(TarvikDataStatus(nullptr).athletePerformanceEndingAtDate(day, nullptr).isEmpty());
}

TEST_F(StatusFiguresTest, StatusTextsByVerbosity)
{
    const TarvikDataStatus::Activities activities{
        activityWithFigures({.distance = 10000, .duration = 3600, .ascent = 100, .descent = -90, .calories = 700}),
        activityWithFigures({.distance = 5000, .duration = 1800})};
    const StatusProperties properties = figuresOf(activities);
    const QString distance = text(properties, kTarvikDataStatusTotalDistanceKey);
    const QString duration = text(properties, kTarvikDataStatusTotalDurationKey);
    // Verbosity 0 gives the count, distance and duration. Level 1 adds calories, and level 2 adds
    // the total ascent and descent. Level 3 gives the count alone.
    EXPECT_EQ(TarvikDataStatus::activityStatusTextBlocksWithProperties(properties, 0),
              (QStringList{"2 activities", distance, duration}));
    EXPECT_EQ(TarvikDataStatus::activityStatusTextBlocksWithProperties(properties, 1),
              (QStringList{"2 activities", distance, duration, hair("700_kcal")}));
    EXPECT_EQ(TarvikDataStatus::activityStatusTextBlocksWithProperties(properties, 2),
              (QStringList{"2 activities", distance, duration, hair("700_kcal"), hair("100_m"), hair("-90_m")}));
    EXPECT_EQ(TarvikDataStatus::activityStatusTextBlocksWithProperties(properties, 3), QStringList{"2 activities"});
    // The message is the verbosity-0 blocks joined with ", ".
    EXPECT_EQ(status.activityStatusMessageWithActivities(activities, false, 0),
              QStringList({"2 activities", distance, duration}).join(", "));
    // Missing entries are skipped.
    EXPECT_EQ(status.activityStatusTextBlocksWithActivities({activityWithFigures({.distance = 3000})}, 2),
              (QStringList{"1 activity", hair("3.00_km")}));
    // Long intervals only change the duration texts.
    const StatusProperties longForm = status.activityStatusPropertiesWithActivities(activities, true, nullptr);
    // Long intervals leave the distance text as it was and change only the duration text.
    EXPECT_EQ(text(longForm, kTarvikDataStatusTotalDistanceKey), distance);
    EXPECT_NE(text(longForm, kTarvikDataStatusTotalDurationKey), duration);
}

} // namespace
