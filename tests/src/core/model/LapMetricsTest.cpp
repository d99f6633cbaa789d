// Laps: their own metrics, the activity's answers, and their archive.
#include "ActivityTestDoubles.h"

#include "src/core/model/WeatherData.h"

#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"

#include <gtest/gtest.h>

namespace {

TEST(LapMetrics, StartDateComesFromTheTrackWhenItCan)
{
    // lineTrack(10, 1000.0) comes from the test doubles, and the expectation below puts point 3 at
    // 1003 s. So a lap's start date is the time of its start point whenever that index lies on the
    // track.
    const auto activity = Activity::activityWithTrack(lineTrack(10, 1000.0));
    activity->setDate(platform::Date(5.0));
    EXPECT_EQ(LapMetrics(activity.get(), 3, 6, 1).startDate(), platform::Date(1003.0));
    // Indexes 12 to 14 lie past the ten points, a start of -1 lies before the track, and a null
    // track has no points at all. Each of these falls back to the activity's own date of 5 s.
    EXPECT_EQ(LapMetrics(activity.get(), 12, 14, 1).startDate(), platform::Date(5.0));
    EXPECT_EQ(LapMetrics(activity.get(), -1, -1, 1).startDate(), platform::Date(5.0));
    activity->setTrack(nullptr);
    EXPECT_EQ(LapMetrics(activity.get(), 3, 6, 1).startDate(), platform::Date(5.0));
}

TEST(LapMetrics, NoDataIgnoresEnergyAndExercises)
{
    // A lap with no activity still keeps the values set on it. Total energy and the exercise group
    // are left out of hasNoData, while a max power counts as data.
    LapMetrics lap(nullptr, 0, 1, 1);
    lap.setTotalEnergy(100.0);
    lap.setExerciseGroup(2.0);
    EXPECT_TRUE(lap.hasNoData());
    lap.setMaxPower(300.0);
    EXPECT_FALSE(lap.hasNoData());
}

TEST(LapMetrics, PacesFromSpeeds)
{
    LapMetrics lap(nullptr, 0, 1, 1);
    EXPECT_EQ(lap.averagePace(), 0.0);
    lap.setAverageSpeed(4.0);
    // Pace is seconds per kilometre taken from metres per second, so 1000 / 4.0 gives 250. With no
    // average speed set, the pace reads 0.
    EXPECT_DOUBLE_EQ(lap.averagePace(), 250.0);
}

TEST(LapMetrics, AnswersLikeItsActivity)
{
    const auto activity = Activity::activityWithTrack(lineTrack(4));
    activity->setTrimp(55.0);
    activity->setLocation(QStringLiteral("Park"));
    activity->updateTrackFlags();
    // TRIMP and track flags are answered from the activity. The activity's keys location and laps
    // give no value through the lap, and making the lap editable sets the activity's own flag.
    LapMetrics lap(activity.get(), 0, 3, 1);
    EXPECT_TRUE(lap.isLap());
    EXPECT_EQ(lap.trimp(), 55.0);
    EXPECT_EQ(lap.hasTrackFlag(TrackFlagHeartrate), activity->hasHeartrateTrackInformation());
    EXPECT_FALSE(lap.valueForKey(QStringLiteral("location")).isValid());
    EXPECT_FALSE(lap.valueForKey(QStringLiteral("laps")).isValid());
    lap.setEditable(true);
    EXPECT_TRUE(activity->editable());
}

TEST(LapMetrics, DataTestsByKeyAreTheActivitys)
{
    const auto activity = Activity::activityWithTrack(lineTrack(4));
    activity->setAverageHeartrate(140.0);
    activity->updateTrackFlags();
    const LapMetrics lap(activity.get(), 0, 3, 1);
    const LapMetrics orphan(nullptr, 0, 3, 1);
    // Each key must give exactly the activity's value through the lap, and false through a lap
    // whose activity is null.
    const char* const keys[] = {
        "hasTrackData", "hasHeartrateInformation", "hasDistanceInformation", "hasWeatherInformation",
        "hasTrackDataCoordinatesInformation", "hasTrackTimingInformation", "hasHeartrateTrackInformation",
        "hasPowerTrackInformation", "hasGearInformation", "hasTrackDataAndElevationInformation",
    };
    for (const char* key : keys) {
        const QString name = QString::fromLatin1(key);
        EXPECT_EQ(lap.valueForKey(name), activity->valueForKey(name)) << key;
        EXPECT_FALSE(orphan.valueForKey(name).toBool()) << key;
    }
    EXPECT_TRUE(lap.hasTrackDataCoordinatesInformation());
    EXPECT_TRUE(lap.hasHeartrateInformation());
    EXPECT_FALSE(lap.hasPowerTrackInformation());
}

TEST(LapMetrics, LapsTakenOverAnswerForTheirNewActivity)
{
    const auto first = Activity::activityWithTrack(lineTrack(4));
    const auto second = Activity::activityWithTrack(lineTrack(4, 5000.0));
    first->prepareLapsWithAthlete(nullptr);
    ASSERT_EQ(first->laps().size(), 1);
    // setLaps points each handed-over lap at the new activity, so its start date is read from the
    // second track, which starts at 5000 s.
    second->setLaps(first->laps());
    EXPECT_EQ(second->laps().first()->activity(), second.get());
    EXPECT_EQ(second->laps().first()->startDate(), platform::Date(5000.0));
}

TEST(LapMetrics, ALapOutlivingItsActivityAnswersWithoutIt)
{
    auto activity = Activity::activityWithTrack(lineTrack(4));
    activity->updateTrackFlags();
    activity->prepareLapsWithAthlete(nullptr);
    const platform::Ref<LapMetrics> lap = activity->laps().first();
    const platform::Ref<TarvikWeatherData> weather = activity->weatherData();
    // Only the lap and weather references are kept. Once the activity is gone, both report a null
    // activity, and the lap answers with no start date and no coordinates.
    activity.reset();
    EXPECT_EQ(lap->activity(), nullptr);
    EXPECT_FALSE(lap->startDate());
    EXPECT_FALSE(lap->hasTrackDataCoordinatesInformation());
    EXPECT_EQ(weather->activity(), nullptr);
}

TEST(LapMetrics, ArchiveKeepsEveryFieldAndFixesPositiveDescents)
{
    // Coding is registered first so that the unarchiver can build a LapMetrics from its class
    // name.
    LapMetrics::registerCoding();
    const auto lap = LapMetrics::lapMetricsWithActivity(nullptr, 3, 9, 2);
    lap->setDistance(1000.0);
    lap->setDescent(35.0);
    lap->setIsActiveExercise(1.0);
    lap->setExerciseDescription(QStringLiteral("intervals"));
    lap->setNumberOfExerciseUnits(4.0);
    const QByteArray data = platform::KeyedArchiver::archivedData(platform::CodedValue(lap));
    const auto copy = platform::KeyedUnarchiver::unarchivedObjectOfClasses({QStringLiteral("LapMetrics")}, data)
                          .objectAs<LapMetrics>();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->trackStartIndex(), 3);
    EXPECT_EQ(copy->trackEndIndex(), 9);
    EXPECT_EQ(copy->lapNumber(), 2);
    EXPECT_EQ(copy->distance(), 1000.0);
    // A positive descent of 35 written to the archive is read back as -35. An already negative
    // descent passes unchanged, as the second round trip below shows.
    EXPECT_EQ(copy->descent(), -35.0);
    EXPECT_FALSE(copy->averageHeartrate());
    EXPECT_EQ(copy->exerciseDescription(), QStringLiteral("intervals"));
    EXPECT_EQ(copy->numberOfExerciseUnits(), 4.0);

    copy->setDescent(-35.0);
    const auto again = platform::KeyedUnarchiver::unarchivedObjectOfClasses(
                           {QStringLiteral("LapMetrics")}, platform::KeyedArchiver::archivedData(platform::CodedValue(copy)))
                           .objectAs<LapMetrics>();
    EXPECT_EQ(again->descent(), -35.0);
}

} // namespace
