/*
 * Tests the RunKeeper part of the JSON reader with runkeeper.json and small inline documents. It
 * checks how activities are dated in the system time zone, how their separate point lists merge
 * into one track by time stamp, and how RunKeeper type names map to activity types. It also checks
 * how weight records become the athlete's weight history.
 */
#include "src/core/library/TarvikAthlete.h"
#include "tests/src/import/json/JSONTestSupport.h"

#include <gtest/gtest.h>

using namespace tarvik::test;

namespace {

// RunKeeper start times such as "Tue, 1 Mar 2011 07:00:00" carry no zone, so the expected dates
// are local; runKeeperLocalDate(1, 7) is 1 March 2011 at 07:00 in the system time zone.
platform::Date runKeeperLocalDate(int day, int hour)
{
    return platform::Date::fromDateTime(QDateTime(QDate(2011, 3, day), QTime(hour, 0), QTimeZone::systemTimeZone()));
}

} // namespace

TEST(RunKeeperJSONImport, ActivitiesMergeTheirListsByTimeStamp)
{
    auto data = jsonOnlyImport();
    ASSERT_TRUE(data->importFromData(jsonFixture(QStringLiteral("runkeeper.json"))));
    // The activity of duration 0 and the one with a German weekday are skipped.
    ASSERT_EQ(data->data().countOfActivities(), 2);
    Activity& ride = importedActivity(*data, 0);
    EXPECT_EQ(ride.date(), runKeeperLocalDate(1, 7));
    EXPECT_EQ(ride.activityTypeId(), typeIdFor(*data, QStringLiteral("Biking")));
    EXPECT_EQ(ride.notes(), QStringLiteral("To work"));
    EXPECT_EQ(ride.duration(), 600);
    EXPECT_EQ(ride.calories(), 150);
    const TrackRef track = ride.track();
    ASSERT_EQ(track->size(), 4u);
    // Offsets in seconds from the 07:00 start of the four merged points.
    const double seconds[] = {0, 12, 13, 20};
    for (size_t index = 0; index < 4; ++index)
        EXPECT_EQ((*track)[index].timeStamp(), runKeeperLocalDate(1, 7).addingTimeInterval(seconds[index]));
    // Path and heart rate at 12 make one point; of two path items at 12 the first wins.
    EXPECT_EQ((*track)[1].coordinate().latitude(), 40.001);
    EXPECT_EQ((*track)[1].heartrate().doubleValue(), 130);
    // A distance alone makes a point at 0, 0; a heart rate whose time stamp is text is left out.
    EXPECT_EQ((*track)[2].coordinate().latitude(), 0);
    EXPECT_EQ((*track)[2].distance().doubleValue(), 55.5);
    EXPECT_FALSE((*track)[3].heartrate());
    // Only the last point is marked as a forced stop.
    EXPECT_TRUE((*track)[3].isForcedStop());
    EXPECT_FALSE((*track)[1].isForcedStop());

    Activity& other = importedActivity(*data, 1);
    // The second activity keeps its duration and distance but has no track points.
    EXPECT_FALSE(other.track() && !other.track()->empty());
    EXPECT_EQ(other.duration(), 1200);
    EXPECT_EQ(other.distance(), 3000);
}

TEST(RunKeeperJSONImport, TypeRule)
{
    auto data = jsonOnlyImport();
    ASSERT_TRUE(data->importFromData(jsonFixture(QStringLiteral("runkeeper.json"))));
    auto defaults = jsonOnlyImport();
    // An activity added with no type information carries the data set's default type id, against
    // which unmapped types are compared.
    defaults->addTrackDataLessActivityForDate(runKeeperLocalDate(1, 7), {}, true);
    // "Other" sets no type.
    EXPECT_EQ(importedActivity(*data, 1).activityTypeId(), importedActivity(*defaults, 0).activityTypeId());

    const struct {
        const char* type;
        const char* expected;
    } cases[] = {{"cycling", "Biking"}, {"Walking", "Walking"}, {"other", nullptr}, {"Skating", "Ice Skating"}};
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.type);
        auto one = jsonOnlyImport();
        // Each case is one 60 s activity on 1 March 2011, with only the type changed.
        const QByteArray json = "{\"RunKeeper\": {\"activities\": [{\"start_time\": \"Tue, 1 Mar 2011 07:00:00\", "
                                "\"duration\": 60, \"type\": \"" + QByteArray(entry.type) + "\"}]}}";
        ASSERT_TRUE(one->importFromData(json));
        EXPECT_EQ(importedActivity(*one, 0).activityTypeId(),
                  entry.expected ? typeIdFor(*one, QString::fromLatin1(entry.expected))
                                 : importedActivity(*defaults, 0).activityTypeId());
    }
}

TEST(RunKeeperJSONImport, WeightRecordsBecomeLogItems)
{
    auto data = jsonOnlyImport();
    ASSERT_TRUE(data->importFromData(jsonFixture(QStringLiteral("runkeeper.json"))));
    const TarvikAthlete* athlete = data->data().athlete();
    // The record without a time stamp is skipped; a weight given as text is no weight.
    ASSERT_EQ(athlete->countOfWeightHistory(), 2);
    const auto& item = athlete->objectInWeightHistoryAtIndex(0);
    EXPECT_EQ(item->date(), runKeeperLocalDate(4, 8));
    EXPECT_EQ(item->weight().toDouble(), 80);
    EXPECT_EQ(item->bodyFatPercent().toDouble(), 20);
    // 16 is 20 % of 80; EXPECT_DOUBLE_EQ allows for rounding in that value.
    EXPECT_DOUBLE_EQ(item->bodyFatMass().toDouble(), 16);
    EXPECT_FALSE(athlete->objectInWeightHistoryAtIndex(1)->weight());

    // The weekday must be an English abbreviation: "Thu" parses, "Do" does not, which is why the
    // fixture's activity with a German weekday is skipped.
    EXPECT_TRUE(JSONImport::dateFromRunKeeperDate(QStringLiteral("Thu, 3 Mar 2011 07:00:00")));
    EXPECT_FALSE(JSONImport::dateFromRunKeeperDate(QStringLiteral("Do, 3 Mar 2011 07:00:00")));
}
