/*
 * Tests the Strava part of the JSON reader, both from strava.json through importFromData and from
 * objects built in code through importFromObject. stravaWrapper nests a record, streams and laps
 * under the key names from ServiceJSONKeys. stravaRecord supplies the least a record needs, a
 * start date and a moving time, so each case changes only the fields it tests. The checks cover a
 * ride's track, laps and texts, a swim's lengths, time zone names, type mapping and which records
 * are skipped.
 */
#include "framework/common/ServiceJSONKeys.h"
#include "tests/src/import/json/JSONTestSupport.h"

#include <QJsonArray>
#include <gtest/gtest.h>

using namespace tarvik::test;

namespace {

// One Strava activity wrapper around a record and streams.
QJsonObject stravaWrapper(const QJsonObject& record, const QJsonArray& streams = {}, const QJsonArray& laps = {})
{
    // The activity holds the three parts under the details, streams and laps keys; the empty
    // arrays stand in when a case gives no streams or laps.
    const QJsonObject activity{{kQZStravaActivityDetailsJSONObjectName, record},
                               {kQZStravaActivityStreamsJSONObjectName, streams},
                               {kQZStravaActivityLapsJSONObjectName, laps}};
    // The root object holds an activities array with this one activity.
    return {{kQZStravaRootJSONObjectName,
             QJsonObject{{kQZStravaActivitiesJSONObjectName, QJsonArray{activity}}}}};
}

QJsonObject stravaRecord(const QJsonObject& extra = {})
{
    // A UTC start at 08:00 on 1 April 2018 and 600 s of moving time; extra entries overwrite
    // these, so moving_time 0 replaces the 600.
    QJsonObject record{{QStringLiteral("start_date"), QStringLiteral("2018-04-01T08:00:00Z")},
                       {QStringLiteral("moving_time"), 600}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        record.insert(it.key(), it.value());
    return record;
}

std::unique_ptr<TarvikDataImport> importedStrava(const QJsonObject& wrapper)
{
    auto data = jsonOnlyImport();
    // EXPECT rather than ASSERT, since gtest's ASSERT macros cannot be used in a function that
    // returns a value; callers check the activity count themselves.
    EXPECT_TRUE(data->importFromObject(wrapper.toVariantMap()));
    return data;
}

} // namespace

TEST(StravaJSONImport, RideWithLapsStreamsAndRecord)
{
    auto data = jsonOnlyImport();
    ASSERT_TRUE(data->importFromData(jsonFixture(QStringLiteral("strava.json"))));
    ASSERT_EQ(data->data().countOfActivities(), 2);
    Activity& ride = importedActivity(*data, 0);
    EXPECT_EQ(ride.date(), utcDate(2018, 4, 1, 8, 0));
    EXPECT_EQ(ride.timeZoneName(), QStringLiteral("Europe/Berlin"));
    EXPECT_EQ(ride.activityTypeId(), typeIdFor(*data, QStringLiteral("Biking")));
    EXPECT_EQ(ride.notes(), QStringLiteral("Morning ride\n\nWindy"));
    EXPECT_EQ(ride.location(), QStringLiteral("Berlin, Germany"));
    EXPECT_EQ(ride.duration(), 1500);
    // duration and rawDuration differ, at 1500 and 1620 s.
    EXPECT_EQ(ride.rawDuration(), 1620);
    EXPECT_EQ(ride.calories(), 410);
    // An id above 2^53 keeps every digit; an id given as text is no id.
    EXPECT_EQ(ride.stravaSegmentIds(), (QList<qint64>{9007199254740993LL, 42}));
    ASSERT_EQ(ride.originalLapData().size(), 3);
    EXPECT_EQ(importedLap(*data, 0, 0).value(QStringLiteral("avgHeartrate")).toDouble(), 130);
    EXPECT_EQ(importedLap(*data, 0, 0).value(QStringLiteral("maxPower")).toDouble(), 300);

    // Six points (the first heart-rate stream is shortest), of which the one whose time is text adds nothing.
    const TrackRef track = ride.track();
    ASSERT_EQ(track->size(), 5u);
    const double seconds[] = {0, 1, 3, 4, 5};
    const double heartrates[] = {100, 101, 203, 104, 105};
    const bool splits[] = {false, false, false, true, false};
    const bool stops[] = {false, false, true, false, true};
    for (size_t index = 0; index < 5; ++index) {
        SCOPED_TRACE(index);
        const TrackPoint& point = (*track)[index];
        EXPECT_EQ(point.timeStamp(), utcDate(2018, 4, 1, 8, 0, int(seconds[index])));
        EXPECT_EQ(point.heartrate().doubleValue(), heartrates[index]);
        EXPECT_EQ(point.isSplitPoint(), splits[index]);
        EXPECT_EQ(point.isForcedStop(), stops[index]);
    }
    // A position of one number is no position.
    EXPECT_EQ((*track)[2].coordinate().latitude(), 0);
    EXPECT_EQ((*track)[1].coordinate().latitude(), 52.5001);
    EXPECT_EQ((*track)[1].power().doubleValue(), 151);
}

TEST(StravaJSONImport, SwimGivesLengthsAndNoTrack)
{
    auto data = jsonOnlyImport();
    ASSERT_TRUE(data->importFromData(jsonFixture(QStringLiteral("strava.json"))));
    ASSERT_EQ(data->data().countOfActivities(), 2);
    Activity& swim = importedActivity(*data, 1);
    EXPECT_FALSE(swim.track() && !swim.track()->empty());
    EXPECT_EQ(swim.activityTypeId(), typeIdFor(*data, QStringLiteral("Swimming")));
    // The laps are not read: one length per stream point after the first.
    ASSERT_EQ(swim.originalLapData().size(), 4);
    // The third length is inactive with 0 m, yet still lasts 35 s.
    const double distances[] = {25, 25, 0, 25};
    const double durations[] = {30, 35, 35, 30};
    const bool active[] = {true, true, false, true};
    for (qsizetype index = 0; index < 4; ++index) {
        SCOPED_TRACE(index);
        const QVariantMap length = importedLap(*data, 1, index);
        EXPECT_EQ(length.value(QStringLiteral("distance")).toDouble(), distances[index]);
        EXPECT_EQ(length.value(QStringLiteral("totalTime")).toDouble(), durations[index]);
        EXPECT_EQ(length.value(QStringLiteral("isActiveExercise")).toBool(), active[index]);
    }
}

TEST(StravaJSONImport, RecordTexts)
{
    // Each case adds fields to the minimal record; an empty notes or location expectation means
    // the value must be absent, while an empty zone only means the zone must not be Nowhere/Else.
    // A numeric name gives no notes, and "(GMT-05:00) America/New_York " yields America/New_York
    // without the prefix or the trailing space.
    struct Case {
        QJsonObject fields;
        std::optional<QString> notes, location, zone;
    } cases[] = {
        {{{QStringLiteral("description"), QStringLiteral("Only")}}, QStringLiteral("Only"), {}, {}},
        {{{QStringLiteral("location_state"), QStringLiteral("Bavaria")},
          {QStringLiteral("timezone"), QStringLiteral("Europe/Berlin")}},
         {}, QStringLiteral("Bavaria"), {}},
        {{{QStringLiteral("name"), 5}, {QStringLiteral("timezone"), QStringLiteral("(GMT+00:00) Nowhere/Else")}},
         {}, {}, {}},
        {{{QStringLiteral("timezone"), QStringLiteral("(GMT-05:00) America/New_York ")}},
         {}, {}, QStringLiteral("America/New_York")},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(QJsonDocument(entry.fields).toJson().toStdString());
        auto data = importedStrava(stravaWrapper(stravaRecord(entry.fields)));
        ASSERT_EQ(data->data().countOfActivities(), 1);
        Activity& activity = importedActivity(*data, 0);
        EXPECT_EQ(activity.notes(), entry.notes);
        EXPECT_EQ(activity.location(), entry.location);
        if (entry.zone)
            EXPECT_EQ(activity.timeZoneName(), *entry.zone);
        else
            EXPECT_NE(activity.timeZoneName(), QStringLiteral("Nowhere/Else"));
    }
}

TEST(StravaJSONImport, UnmappedTypeLeavesTheDefaultAndNoMovingTimeSkips)
{
    // "Golf" maps to no type, so the activity keeps the default type.
    auto data = importedStrava(stravaWrapper(stravaRecord({{QStringLiteral("type"), QStringLiteral("Golf")}})));
    ASSERT_EQ(data->data().countOfActivities(), 1);
    auto defaults = jsonOnlyImport();
    // An activity added with no type information gives the default type id to compare against.
    defaults->addTrackDataLessActivityForDate(utcDate(2018, 4, 1, 8, 0), {}, true);
    EXPECT_EQ(importedActivity(*data, 0).activityTypeId(), importedActivity(*defaults, 0).activityTypeId());

    auto skipped = jsonOnlyImport();
    // A moving time of 0, or one given as text, gets the record skipped and the import refused.
    EXPECT_FALSE(skipped->importFromObject(stravaWrapper(stravaRecord({{QStringLiteral("moving_time"), 0}})).toVariantMap()));
    EXPECT_FALSE(skipped->importFromObject(
        stravaWrapper(stravaRecord({{QStringLiteral("moving_time"), QStringLiteral("600")}})).toVariantMap()));
    EXPECT_EQ(skipped->data().countOfActivities(), 0);
}
