/*
 * Tests the heart rate calorie equations and the calorie total over ranges of a track.
 * PVCaloriesFromHeartRate gives an expenditure in kJ per minute, divides it by 4.184 for kcal and
 * scales by dt seconds over 60. calculateCaloriesForAthlete adds one such term per interval
 * between neighbouring points and truncates the sum to an integer. The fixture builds tracks with
 * one point a minute and a 30-year-old woman of 60 kg.
 */
#include "CalcTestSupport.h"

#include "src/core/calc/ActivityCalories.h"
#include "src/core/calc/CaloriesFromHeartRate.h"

using namespace tarvik::test;

namespace {

TEST(CaloriesTest, TheFourEquations)
{
    struct Case {
        const char* name;
        qint32 gender;
        double dt, heartrate, weight, age, VO2max;
        double kcal;
    };
    // Each case gives the expected kcal as kJ per minute / 4.184 × dt / 60. The case with dt 120
    // doubles the result and the case with dt 30 halves it.
    const Case cases[] = {
        // E = -20.4022 + 0.4472 × 140 - 0.1263 × 60 + 0.074 × 30 = 36.8478 kJ/min
        {"woman without VO2max", 1, 60, 140, 60, 30, 0, 36.8478 / 4.184},
        {"any gender but 0 takes the women's equations", 7, 60, 140, 60, 30, 0, 36.8478 / 4.184},
        {"man without VO2max", 0, 60, 140, 60, 30, 0, (-55.0969 + 0.6309 * 140 + 0.1988 * 60 + 0.2017 * 30) / 4.184},
        {"man with VO2max", 0, 120, 150, 80, 40, 50,
         (-59.3954 - 36.3781 + 0.634 * 150 + 0.404 * 50 + 0.394 * 80 + 0.271 * 40) / 4.184 * 2},
        {"woman with VO2max", 1, 30, 150, 55, 25, 45,
         (-59.3954 + 0.450 * 150 + 0.380 * 45 + 0.103 * 55 + 0.274 * 25) / 4.184 / 2},
        {"a negative expenditure is 0", 1, 60, 25, 60, 30, 0, 0},
        {"no heart rate", 0, 60, 0, 70, 30, 0, 0},
        {"no weight", 0, 60, 140, 0, 30, 0, 0},
        {"no age", 0, 60, 140, 70, 0, 0, 0},
        {"not a number", 0, 60, kNaN, 70, 30, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(PVCaloriesFromHeartRate(c.gender, c.dt, c.heartrate, c.weight, c.age, c.VO2max), c.kcal, 1e-9)
            << c.name;
    // 36.8478 / 4.184 ≈ 8.807 kcal for one minute.
    EXPECT_NEAR(PVCaloriesFromHeartRate(1, 60, 140, 60, 30, 0), 8.81, 0.005);
}

class ActivityCaloriesTest : public ::testing::Test {
protected:
    // One point a minute with these heart rates (0: none).
    static std::shared_ptr<Activity> activityWithHeartrates(const std::vector<int>& rates)
    {
        SyntheticTrack builder(60.0);
        // The rates are looked up by whole minute, and a rate of 0 becomes no heart rate at that
        // point.
        builder.straight(60.0 * double(rates.size() - 1), 3.0).heartrate([rates](double seconds) {
            const int rate = rates[size_t(seconds / 60.0)];
            return rate ? std::optional<double>(rate) : std::nullopt;
        });
        return activityWithTrack(builder.build());
    }
    static double minuteAt(double heartrate, const AthleteProfile& profile)
    {
        // One minute (dt 60) at that rate for the profile, with its VO2max or none.
        return PVCaloriesFromHeartRate(profile.gender, 60, heartrate, profile.weight.toDouble(), profile.age,
                                       profile.VO2max.toDouble());
    }
    // Gender 1 takes the women's equations; no VO2max and no heart rate limits.
    const AthleteProfile woman{1, 30.0, 60.0, {}, {}, {}};
};

TEST_F(ActivityCaloriesTest, IntervalsTakeTheMeanOfTheirHeartRates)
{
    const auto activity = activityWithHeartrates({0, 150, 150, 10, 130});
    const auto athlete = athleteOn(*activity->date(), woman);
    // The first interval has no earlier rate: 75 bpm. A rate below 20 is missing: the last one stands in.
    const double expected = minuteAt(75, woman) + minuteAt(150, woman) + minuteAt(150, woman) + minuteAt(140, woman);
    EXPECT_EQ(calculateCaloriesForAthlete(*activity, athlete.get(), 0, 4), qint64(expected));
    // The sum is truncated to a whole number, so the test truncates the sum of the exact minutes
    // the same way.
    EXPECT_EQ(calculateCaloriesForAthlete(*activity, athlete.get(), 1, 99), qint64(expected - minuteAt(75, woman)))
        << "the range ends at the track's end; its first point supplies the first rate";
}

TEST_F(ActivityCaloriesTest, AnIntervalStartingAtAStopMarkAddsNothing)
{
    const auto activity = activityWithHeartrates({150, 150, 150});
    const auto athlete = athleteOn(*activity->date(), woman);
    const qint64 moving = calculateCaloriesForAthlete(*activity, athlete.get(), 0, 2);
    (*activity->track())[1].setIsStop(true);
    // Marking point 1 as a stop drops the interval 1→2, so only the first minute counts.
    EXPECT_EQ(calculateCaloriesForAthlete(*activity, athlete.get(), 0, 2), qint64(minuteAt(150, woman)));
    EXPECT_EQ(moving, qint64(2 * minuteAt(150, woman)));
}

TEST_F(ActivityCaloriesTest, AVO2maxOfZeroTakesTheEquationsWithoutIt)
{
    const auto activity = activityWithHeartrates(std::vector<int>(6, 140));
    AthleteProfile withZero = woman;
    withZero.VO2max = 0;
    AthleteProfile withValue = woman;
    withValue.VO2max = 45;
    const auto zero = athleteOn(*activity->date(), withZero);
    const auto none = athleteOn(*activity->date(), woman);
    const auto known = athleteOn(*activity->date(), withValue);
    // Five minutes at 140 bpm: 44.03 kcal without VO2max, 41.9 with 45 ml/kg/min.
    EXPECT_EQ(calculateCaloriesForAthlete(*activity, zero.get(), 0, 5), 44);
    EXPECT_EQ(calculateCaloriesForAthlete(*activity, none.get(), 0, 5), 44);
    EXPECT_EQ(calculateCaloriesForAthlete(*activity, known.get(), 0, 5), 41);
}

TEST_F(ActivityCaloriesTest, NothingToCountGivesZero)
{
    const auto activity = activityWithHeartrates({150, 150, 150});
    const auto athlete = athleteOn(*activity->date(), woman);
    AthleteProfile weightless = woman;
    weightless.weight = 0.0;
    const auto withoutWeight = athleteOn(*activity->date(), weightless);
    struct Case {
        const char* name;
        const TarvikAthlete* athlete;
        qint64 start, end;
    };
    // Each case lacks an athlete, a weight or a valid range of at least two points.
    const Case cases[] = {
        {"no athlete", nullptr, 0, 2},
        {"no weight", withoutWeight.get(), 0, 2},
        {"start after end", athlete.get(), 2, 1},
        {"start beyond the track", athlete.get(), 3, 9},
        {"negative start", athlete.get(), -1, 2},
        {"a single point", athlete.get(), 1, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(calculateCaloriesForAthlete(*activity, c.athlete, c.start, c.end), 0) << c.name;
}

TEST_F(ActivityCaloriesTest, TheWholeTrackSetsOnlyAResult)
{
    const auto withRates = activityWithHeartrates({150, 150, 150});
    const auto athlete = athleteOn(*withRates->date(), woman);
    // Without a range the whole track counts, here two intervals, and the truncated total is
    // stored on the activity.
    calculateCaloriesForAthlete(*withRates, athlete.get());
    EXPECT_EQ(withRates->calories(), double(qint64(2 * minuteAt(150, woman))));

    const auto withoutRates = activityWithHeartrates({0, 0, 0});
    withoutRates->setCalories(123.0);
    // No heart rates give a total of 0, which does not overwrite the stored 123.
    calculateCaloriesForAthlete(*withoutRates, athlete.get());
    EXPECT_EQ(withoutRates->calories(), 123.0) << "a result of 0 keeps what was stored";
}

} // namespace
