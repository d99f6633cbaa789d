/*
 * These tests cover the training-effort calculations. They check the stress level for a given
 * intensity, threshold power from a 20-minute best, and calculateEffortWithAthlete under each
 * intensity assignment. They also check when updateThresholdMeasuresForAthlete records a new
 * threshold from best segments. The fixture makes an athlete with one log entry moved back a given
 * number of days and holding one measure. It also makes a swim without a track and a ride with a
 * synthetic track of constant power and heart rate.
 */
#include "CalcTestSupport.h"

#include "src/core/calc/ActivityEffort.h"
#include "src/core/calc/BestSegments.h"
#include "src/core/model/ActivitySegment.h"

using namespace tarvik::test;

namespace {

class ActivityEffortTest : public ::testing::Test {
protected:
    // An athlete whose log, a week before the day, holds the threshold.
    platform::Ref<TarvikAthlete> athleteWithThreshold(platform::Date day, AthleteMeasure measure, double value,
                                                      double daysBefore = 7)
    {
        // The first entry of the athlete's log is moved back a number of days, at 86400 seconds
        // each, and given the measure. Clearing the cached sorted history makes the changed date
        // take effect.
        auto athlete = athleteOn(day, profile);
        const auto item = athlete->weightHistory().first();
        item->setDate(day.addingTimeInterval(-daysBefore * 86400.0));
        item->setValue(measure, value);
        athlete->clearCachedSortedWeightHistory();
        return athlete;
    }
    // The swim has a date, one hour and an average speed, but no track.
    static std::shared_ptr<Activity> swim(double averageSpeed)
    {
        auto activity = std::make_shared<Activity>();
        activity->setDate(SyntheticTrack::startDate());
        activity->setDuration(3600.0);
        activity->setAverageSpeed(averageSpeed);
        return activity;
    }
    // The ride holds constant power and a heart rate of 140 for the given seconds.
    static std::shared_ptr<Activity> ride(double watts, double seconds = 3600)
    {
        return activityWithTrack(
            SyntheticTrack(2.0).straight(seconds, 8.0).power(constant(watts)).heartrate(constant(140)).build());
    }
    // Each recorded threshold adds one log entry, so the history size counts the records.
    static qsizetype historySize(const TarvikAthlete& athlete) { return athlete.weightHistory().size(); }

    ScopedUnitOptions units{kMetricUnits};
    const AthleteProfile profile{0, 35.0, 75.0, {}, 190, 50};
};

TEST_F(ActivityEffortTest, StressLevel)
{
    const auto activity = swim(1.0);
    // For one hour, run pace gives 0.9 squared times 100, which is 81. Swim pace gives 0.8 cubed
    // times 100, which is 51.2. A 300 W best over 20 minutes gives 285, which is 95 percent.
    EXPECT_NEAR(calculateTrainingStressLevelWithTrainingIntensity(*activity, 0.9, TarvikIntensityAssignmentRunPace),
                81.0, 1e-9);
    EXPECT_NEAR(calculateTrainingStressLevelWithTrainingIntensity(*activity, 0.8, TarvikIntensityAssignmentSwimPace),
                51.2, 1e-9);
    EXPECT_EQ(calculateThresholdPowerFrom20MinutesMaxPower(300.0), 285.0);
}

TEST_F(ActivityEffortTest, SwimWithoutTrackGetsItsEffort)
{
    const auto activity = swim(1.2);
    const auto athlete =
        athleteWithThreshold(*activity->date(), AthleteMeasure::LactateThresholdSwimPace, 1.2);
    // A swim speed of 1.2 against a threshold of 1.2 gives intensity 1.0, and one hour at 1.0
    // gives a stress level of 100.
    calculateEffortWithAthlete(*activity, athlete.get(), TarvikIntensityAssignmentSwimPace);
    EXPECT_NEAR(*activity->trainingIntensity(), 1.0, 1e-12);
    EXPECT_NEAR(*activity->trainingStressLevel(), 100.0, 1e-9);
    EXPECT_FALSE(activity->trimp()) << "no track, no TRIMP";
    EXPECT_FALSE(activity->effectivePower());

    const auto run = swim(3.0);
    // A run without a track gets no intensity, even though the athlete has a threshold.
    calculateEffortWithAthlete(*run, athlete.get(), TarvikIntensityAssignmentRunPace);
    EXPECT_FALSE(run->trainingIntensity()) << "without a track only swimming gets its effort";
}

TEST_F(ActivityEffortTest, RunWithoutThresholdHasNoIntensity)
{
    const auto activity = activityWithTrack(SyntheticTrack(2.0).straight(1200, 3.5).heartrate(constant(150)).build());
    activity->setDuration(1200.0);
    activity->setEffectivePower(210.0);
    const auto athlete = athleteOn(*activity->date(), profile);
    calculateEffortWithAthlete(*activity, athlete.get(), TarvikIntensityAssignmentRunPace);
    // With no threshold, intensity and stress are set to 0 rather than left empty. The TRIMP still
    // comes from the heart rate.
    EXPECT_EQ(activity->trainingIntensity(), 0.0);
    EXPECT_EQ(activity->trainingStressLevel(), 0.0);
    EXPECT_FALSE(activity->effectivePower()) << "removed for every assignment but power";
    EXPECT_GT(*activity->trimp(), 0.0);
}

TEST_F(ActivityEffortTest, RunningPaceAgainstTheThreshold)
{
    const auto activity = activityWithTrack(SyntheticTrack(2.0).straight(1200, 3.6).altitude(constant(50)).build());
    activity->setDuration(1200.0);
    const auto athlete = athleteWithThreshold(*activity->date(), AthleteMeasure::LactateThresholdPace, 4.0);
    calculateEffortWithAthlete(*activity, athlete.get(), TarvikIntensityAssignmentRunPace);
    // A speed of 3.6 against a threshold of 4.0 gives 0.9. Over 1200 s that is a third of the
    // hourly 81, which is 27.
    EXPECT_NEAR(*activity->trainingIntensity(), 0.9, 1e-6);
    EXPECT_NEAR(*activity->trainingStressLevel(), 1200.0 / 3600.0 * 81.0, 1e-4);
}

TEST_F(ActivityEffortTest, AssignmentZeroSetsOnlyTheTrimp)
{
    const auto activity = ride(200, 600);
    // With no assignment only the TRIMP is set. The other three stay empty.
    calculateEffortWithAthlete(*activity, athleteOn(*activity->date(), profile).get(), TarvikIntensityAssignmentNone);
    EXPECT_GT(*activity->trimp(), 0.0);
    EXPECT_FALSE(activity->trainingIntensity());
    EXPECT_FALSE(activity->trainingStressLevel());
    EXPECT_FALSE(activity->effectivePower());
}

TEST_F(ActivityEffortTest, PowerGivesTheEffectivePower)
{
    const auto activity = ride(200);
    activity->setDuration(3600.0);
    const auto athlete = athleteWithThreshold(*activity->date(), AthleteMeasure::LactateThresholdPower, 250.0);
    calculateEffortWithAthlete(*activity, athlete.get(), TarvikIntensityAssignmentPower);
    // A constant 200 W makes the effective power 200. Against 250 the intensity is 0.8, giving 0.8
    // squared times 100, which is 64 for the hour. Effective power is 0 with zero power or with no
    // athlete.
    EXPECT_EQ(activity->effectivePower(), 200.0);
    EXPECT_NEAR(*activity->trainingIntensity(), 0.8, 1e-9);
    EXPECT_NEAR(*activity->trainingStressLevel(), 64.0, 1e-6);
    EXPECT_EQ(effectivePowerWithTrack(*activity, activity->track(), 200, 0, 900, athlete.get()), 200);
    EXPECT_EQ(effectivePowerWithTrack(*activity, activity->track(), 0, 0, 900, athlete.get()), 0);
    EXPECT_EQ(effectivePowerWithTrack(*activity, activity->track(), 200, 0, 900, nullptr), 0);

    // Switching to the TRIMP assignment removes the effective power set above.
    calculateEffortWithAthlete(*activity, athlete.get(), TarvikIntensityAssignmentTrimp);
    EXPECT_FALSE(activity->effectivePower());
}

TEST_F(ActivityEffortTest, HeartRateIntensityIsTheTrimpRateOverTheThresholdRate)
{
    const auto activity = ride(0, 1800);
    activity->setDuration(1800.0);
    const auto athlete = athleteOn(*activity->date(), profile);
    calculateEffortWithAthlete(*activity, athlete.get(), TarvikIntensityAssignmentTrimp);
    EXPECT_EQ(activity->trainingIntensity(), 0.0) << "no TRIMP threshold";
    const double trimp = *activity->trimp();
    // The hourly threshold is set to twice the half hour's TRIMP, so the hourly rate equals the
    // threshold and the intensity is 1.0.
    const auto withThreshold = athleteWithThreshold(*activity->date(), AthleteMeasure::LactateThresholdTrimp, 2.0 * trimp);
    calculateEffortWithAthlete(*activity, withThreshold.get(), TarvikIntensityAssignmentTrimp);
    EXPECT_NEAR(*activity->trainingIntensity(), 1.0, 1e-9) << "half an hour at the hourly threshold rate";
}

TEST_F(ActivityEffortTest, ThresholdsFromBestSegments)
{
    const auto activity = std::make_shared<Activity>();
    activity->setDate(SyntheticTrack::startDate());
    // The type-6 segment holds 300 over 1200, and the type-3 segment holds 4.2 over 2400.
    activity->setBestSegments({TarvikActivitySegment::activitySegmentWithOfType(6, 1200.0, 300.0, 0, 600, std::nullopt),
                               TarvikActivitySegment::activitySegmentWithOfType(3, 2400.0, 4.2, 0, 600, std::nullopt)});
    const auto lower = athleteWithThreshold(*activity->date(), AthleteMeasure::LactateThresholdPower, 250.0);
    updateThresholdMeasuresForAthlete(*activity, lower.get(), TarvikIntensityAssignmentPower);
    // From the 300 W segment the athlete's log gains 285 under the activity's own date.
    const auto recorded = lower->itemWithValueForKey(QStringLiteral("lactateThresholdPower"), activity->date());
    ASSERT_TRUE(recorded);
    EXPECT_EQ(recorded->lactateThresholdPower().toDouble(), 285.0);
    EXPECT_EQ(recorded->date(), activity->date());

    // An older 300 W record blocks the lower 285 when it is 13 days back, but not when it is 14
    // days back.
    const auto recent = athleteWithThreshold(*activity->date(), AthleteMeasure::LactateThresholdPower, 300.0, 13);
    updateThresholdMeasuresForAthlete(*activity, recent.get(), TarvikIntensityAssignmentPower);
    EXPECT_EQ(historySize(*recent), 1) << "a lower value within 14 days is not recorded";
    const auto older = athleteWithThreshold(*activity->date(), AthleteMeasure::LactateThresholdPower, 300.0, 14);
    updateThresholdMeasuresForAthlete(*activity, older.get(), TarvikIntensityAssignmentPower);
    EXPECT_EQ(historySize(*older), 2);

    const auto runner = athleteWithThreshold(*activity->date(), AthleteMeasure::LactateThresholdPace, 3.0);
    updateThresholdMeasuresForAthlete(*activity, runner.get(), TarvikIntensityAssignmentRunPace);
    // The 2400 m segment leaves the pace unrecorded. At 2500 m the pace is recorded once, and
    // recording the same value again adds nothing.
    EXPECT_EQ(historySize(*runner), 1) << "a flat stretch of 2400 m is too short";
    activity->setBestSegments({TarvikActivitySegment::activitySegmentWithOfType(3, 2500.0, 4.2, 0, 600, std::nullopt)});
    updateThresholdMeasuresForAthlete(*activity, runner.get(), TarvikIntensityAssignmentRunPace);
    EXPECT_EQ(historySize(*runner), 2);
    updateThresholdMeasuresForAthlete(*activity, runner.get(), TarvikIntensityAssignmentRunPace);
    EXPECT_EQ(historySize(*runner), 2) << "the same value again changes nothing";
}

} // namespace
