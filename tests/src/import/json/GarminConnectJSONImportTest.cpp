/*
 * Imports Garmin Connect JSON through a JSON-only import and checks the resulting activity, its
 * lap maps and its track points. Two tests import fixtures whole, and one edits a fixture's
 * summary before importing it. The rest call JSONImport's static helpers directly, for the earlier
 * summary layout and for swim stroke names. Fixture loading and the activity and lap lookups come
 * from JSONTestSupport.
 */
#include "framework/common/ServiceJSONKeys.h"
#include "platform/core/Localization.h"
#include "tests/src/import/json/JSONTestSupport.h"

#include <QJsonArray>
#include <gtest/gtest.h>

using namespace tarvik::test;

namespace {

// Turns a TrackPointNumber into an optional double, empty when the number tests false. EXPECT_EQ
// can then compare it with a plain number, and an absent value shows up as a mismatch.
std::optional<double> garminNumber(const TrackPointNumber& number)
{
    return number ? std::optional(number.doubleValue()) : std::nullopt;
}

} // namespace

TEST(GarminConnectJSONImport, RunWithLapsAndDetailMetrics)
{
    auto data = jsonOnlyImport();
    ASSERT_TRUE(data->importFromData(jsonFixture(QStringLiteral("garminconnect.json"))));
    ASSERT_EQ(data->data().countOfActivities(), 1);
    Activity& run = importedActivity(*data, 0);
    // utcDate builds the expected start in UTC, apart from the time zone name the activity keeps,
    // which is checked below.
    EXPECT_EQ(run.date(), utcDate(2017, 7, 14, 2, 40));
    // Duration 0 falls back to the moving duration.
    EXPECT_EQ(run.duration(), 3600);
    EXPECT_EQ(run.distance(), 10000);
    EXPECT_EQ(run.calories(), 650);
    EXPECT_EQ(run.activityTypeId(), typeIdFor(*data, QStringLiteral("Running")));
    // The imported notes join two texts with a blank line between them.
    EXPECT_EQ(run.notes(), QStringLiteral("Tempo\n\nHot"));
    EXPECT_EQ(run.timeZoneName(), QStringLiteral("Europe/Paris"));

    ASSERT_EQ(run.originalLapData().size(), 2);
    const QVariantMap first = importedLap(*data, 0, 0);
    EXPECT_EQ(first.value(QStringLiteral("avgCadence")).toLongLong(), 85);
    EXPECT_EQ(first.value(QStringLiteral("maxCadence")).toLongLong(), 95);
    // A calorie count of 0 is kept as a 0 in the first lap, whereas the second lap has no calories
    // key at all.
    EXPECT_EQ(first.value(QStringLiteral("calories")).toLongLong(), 0);
    EXPECT_EQ(first.value(QStringLiteral("avgHeartrate")).toLongLong(), 150);
    EXPECT_EQ(first.value(QStringLiteral("elapsedTime")).toDouble(), 1810);
    EXPECT_EQ(first.value(QStringLiteral("totalAscent")).toLongLong(), 30);
    const QVariantMap second = importedLap(*data, 0, 1);
    EXPECT_EQ(second.value(QStringLiteral("avgCadence")).toLongLong(), 88);
    // A value missing from a lap leaves no key, so callers must test contains rather than read a
    // 0.
    EXPECT_FALSE(second.contains(QStringLiteral("avgHeartrate")));
    EXPECT_FALSE(second.contains(QStringLiteral("calories")));

    // Samples without a time stamp or values add nothing; descriptors are taken in index order.
    const TrackRef track = run.track();
    ASSERT_EQ(track->size(), 3u);
    const TrackPoint& point = (*track)[0];
    EXPECT_EQ(point.timeStamp(), platform::Date::fromUnixTime(1500000000));
    EXPECT_DOUBLE_EQ(point.temperature().doubleValue(), 20);
    EXPECT_EQ(garminNumber(point.heartrate()), 150);
    EXPECT_DOUBLE_EQ(point.verticalOscillation().doubleValue(), 0.095);
    EXPECT_DOUBLE_EQ(point.stanceTime().doubleValue(), 0.25);
    EXPECT_EQ(garminNumber(point.leftRightBalance()), 48);
    EXPECT_DOUBLE_EQ(point.speed().doubleValue(), 10);
    EXPECT_DOUBLE_EQ(point.coordinate().latitude(), 48.85);
    EXPECT_EQ(garminNumber(point.cadence()), 85);
    // The first point carries every detail metric checked above, yet its distance stays empty.
    EXPECT_FALSE(point.distance());
    EXPECT_EQ(garminNumber((*track)[1].heartrate()), 152);
    // A short sample: the values it has.
    EXPECT_EQ(garminNumber((*track)[2].heartrate()), 153);
    // The short third sample has a heart rate but no speed, so only what it holds is set.
    EXPECT_FALSE((*track)[2].speed());
    // Lap starts are splits.
    EXPECT_TRUE((*track)[0].isSplitPoint());
    EXPECT_FALSE((*track)[1].isSplitPoint());
    EXPECT_TRUE((*track)[2].isSplitPoint());
}

TEST(GarminConnectJSONImport, PoolSwimGivesLengthsInExerciseGroups)
{
    auto data = jsonOnlyImport();
    ASSERT_TRUE(data->importFromData(jsonFixture(QStringLiteral("garminconnect-pool-swim.json"))));
    ASSERT_EQ(data->data().countOfActivities(), 1);
    Activity& swim = importedActivity(*data, 0);
    // Added although its duration is 0, without the details' track, as a swim.
    EXPECT_FALSE(swim.track() && !swim.track()->empty());
    EXPECT_EQ(swim.activityTypeId(), data->activityTypes()->swimmingActivityTypeId());
    ASSERT_EQ(swim.originalLapData().size(), 3);
    const QVariantMap freestyle = importedLap(*data, 0, 0);
    // The first two laps share exerciseGroup 0, and the rest lap after them is group 1. The rest
    // lap is not active and has no stroke description.
    EXPECT_EQ(freestyle.value(QStringLiteral("exerciseGroup")).toLongLong(), 0);
    EXPECT_EQ(freestyle.value(QStringLiteral("distance")).toDouble(), 25);
    EXPECT_EQ(freestyle.value(QStringLiteral("exerciseDescription")).toString(), QStringLiteral("Freestyle"));
    EXPECT_EQ(freestyle.value(QStringLiteral("numberOfExerciseUnits")).toLongLong(), 20);
    EXPECT_TRUE(freestyle.value(QStringLiteral("isActiveExercise")).toBool());
    EXPECT_EQ(importedLap(*data, 0, 1).value(QStringLiteral("exerciseGroup")).toLongLong(), 0);
    const QVariantMap rest = importedLap(*data, 0, 2);
    EXPECT_EQ(rest.value(QStringLiteral("exerciseGroup")).toLongLong(), 1);
    EXPECT_EQ(rest.value(QStringLiteral("distance")).toDouble(), 20);
    EXPECT_FALSE(rest.value(QStringLiteral("isActiveExercise")).toBool());
    EXPECT_FALSE(rest.contains(QStringLiteral("exerciseDescription")));
}

TEST(GarminConnectJSONImport, WithoutASummaryStartTheWrapperIsRefused)
{
    QJsonObject root = jsonFixtureObject(QStringLiteral("garminconnect.json"));
    QJsonObject wrapper = root.value(kQZGarminConnectRootJSONObjectName).toObject();
    QJsonObject summary = wrapper.value(kQZGarminConnectActivitySummaryJSONObjectName).toObject();
    QJsonObject summaryDTO = summary.value(QLatin1String("summaryDTO")).toObject();
    // startTimeGMT is replaced with a number and activityTypeDTO with the type key "tennis". The
    // import must then refuse the wrapper and add no activity.
    summaryDTO.insert(QStringLiteral("startTimeGMT"), 1500000000);
    summary.insert(QStringLiteral("summaryDTO"), summaryDTO);
    summary.insert(QStringLiteral("activityTypeDTO"), QJsonObject{{QStringLiteral("typeKey"), QStringLiteral("tennis")}});
    wrapper.insert(kQZGarminConnectActivitySummaryJSONObjectName, summary);
    root.insert(kQZGarminConnectRootJSONObjectName, wrapper);
    auto data = jsonOnlyImport();
    // importFromObject takes the edited root as a variant map instead of reading the fixture file.
    EXPECT_FALSE(data->importFromObject(root.toVariantMap()));
    EXPECT_EQ(data->data().countOfActivities(), 0);
    // The key "tennis" maps to no activity type, so no id comes back.
    EXPECT_FALSE(JSONImport::activityTypeIdFromGarminConnectActivityType(QStringLiteral("tennis")));
}

TEST(GarminConnectJSONImport, TheEarlierSummaryLayoutReadsValuesWithTheirUnits)
{
    // Wraps a value in the earlier layout's object with value and uom keys.
    const auto value = [](const QJsonValue& number, const char* unit) {
        return QJsonObject{{QStringLiteral("value"), number}, {QStringLiteral("uom"), QString::fromLatin1(unit)}};
    };
    auto data = jsonOnlyImport();
    std::optional<platform::Date> timestamp;
    // Values arrive as strings or numbers, one of them padded with spaces. " 10.5 " kilometers
    // must become 10500 meters, 650.7 kilocalories must become 650, and the moving duration of 0
    // falls back to the string "3600".
    const QJsonObject activity{{QStringLiteral("BeginTimestamp"), value(QStringLiteral("2017-07-14T02:40:00.000Z"), "gmt")},
                               {QStringLiteral("SumMovingDuration"), value(0, "second")},
                               {QStringLiteral("SumDuration"), value(QStringLiteral("3600"), "second")},
                               {QStringLiteral("SumDistance"), value(QStringLiteral(" 10.5 "), "kilometer")},
                               {QStringLiteral("SumEnergy"), value(650.7, "kilocalorie")}};
    // With false, the values land in the kept() start date and the stored() totals. The later
    // calls with true each append one lap map to TCXLapData.
    ASSERT_TRUE(JSONImport::importGarminConnectJSONSummaryOld(*data, activity, false, &timestamp));
    EXPECT_EQ(timestamp, utcDate(2017, 7, 14, 2, 40));
    EXPECT_EQ(data->kept().TCXStartDate, utcDate(2017, 7, 14, 2, 40));
    EXPECT_EQ(data->stored().TCXTotalTimeSeconds, 3600); // the moving duration of 0 falls back
    EXPECT_EQ(data->stored().TCXDistanceMeters, 10500);
    EXPECT_EQ(data->stored().TCXCalories, 650);
    // An object with none of the keys is refused.
    EXPECT_FALSE(JSONImport::importGarminConnectJSONSummaryOld(*data, QJsonObject{}, false, &timestamp));

    // Laps: the double cadence halved, else the bike cadences; only values of 0 or more.
    timestamp.reset();
    // EndTimestamp 1500000000000 is read as milliseconds, giving Unix time 1500000000. 36 km/h
    // becomes an avgSpeed of 10 m/s, and the double cadences 170 and 191 halve to 85 and 95. The
    // heart rate "x" is not a number, so the lap gets no avgHeartrate key.
    const QJsonObject run{{QStringLiteral("EndTimestamp"), value(1500000000000.0, "gmt")},
                          {QStringLiteral("WeightedMeanSpeed"), value(36, "kph")},
                          {QStringLiteral("WeightedMeanDoubleCadence"), value(170, "stepsPerMinute")},
                          {QStringLiteral("MaxDoubleCadence"), value(191, "stepsPerMinute")},
                          {QStringLiteral("WeightedMeanHeartRate"), value(QStringLiteral("x"), "bpm")}};
    // When a lap has both a double cadence of 170 and a bike cadence of 88.7, it keeps the bike
    // value 88, not 85.
    const QJsonObject ride{{QStringLiteral("EndTimestamp"), value(0, "gmt")},
                           {QStringLiteral("WeightedMeanDoubleCadence"), value(170, "stepsPerMinute")},
                           {QStringLiteral("WeightedMeanBikeCadence"), value(88.7, "rpm")},
                           {QStringLiteral("MaxBikeCadence"), value(101, "rpm")}};
    ASSERT_TRUE(JSONImport::importGarminConnectJSONSummaryOld(*data, run, true, &timestamp));
    EXPECT_EQ(timestamp, platform::Date::fromUnixTime(1500000000));
    timestamp.reset();
    ASSERT_TRUE(JSONImport::importGarminConnectJSONSummaryOld(*data, ride, true, &timestamp));
    // An EndTimestamp of 0 leaves the timestamp unset.
    EXPECT_FALSE(timestamp);
    ASSERT_EQ(data->stored().TCXLapData.size(), 2);
    const QVariantMap first = data->stored().TCXLapData.at(0).toMap();
    EXPECT_DOUBLE_EQ(first.value(QStringLiteral("avgSpeed")).toDouble(), 10);
    EXPECT_EQ(first.value(QStringLiteral("avgCadence")).toLongLong(), 85);
    EXPECT_EQ(first.value(QStringLiteral("maxCadence")).toLongLong(), 95);
    EXPECT_FALSE(first.contains(QStringLiteral("avgHeartrate")));
    EXPECT_FALSE(first.contains(QStringLiteral("distance")));
    const QVariantMap second = data->stored().TCXLapData.at(1).toMap();
    EXPECT_EQ(second.value(QStringLiteral("avgCadence")).toLongLong(), 88);
    EXPECT_EQ(second.value(QStringLiteral("maxCadence")).toLongLong(), 101);
}

TEST(GarminConnectJSONImport, StrokeCodesNameTheStrokesAsTheirTextsDo)
{
    // Codes 0–4 name the four strokes and drills, and both 5 and the out-of-range -1 give "None".
    const std::pair<qint64, const char*> cases[] = {{0, "Freestyle"}, {1, "Backstroke"}, {2, "Breaststroke"},
                                                    {3, "Butterfly"},  {4, "Drill"},      {5, "None"},
                                                    {-1, "None"}};
    // Each expected name is looked up with the same "SWIM:" key and an empty default, so the test
    // follows the localization rather than fixed English text.
    for (const auto& [code, name] : cases)
        EXPECT_EQ(JSONImport::garminConnectSwimStrokeName(code),
                  platform::localizedString(QStringLiteral("SWIM:") + QString::fromLatin1(name), QString()))
            << code;
}
