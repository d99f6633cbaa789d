// Match infos: their averages over the track, archive, copies and collections.

#include "CalcTestSupport.h"

#include "src/core/calc/TarvikSegment.h"

#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"

using tarvik::test::SyntheticTrack;

namespace {

// A match of segment "S" over the given indexes, by default 100 s and 1000 m.
TarvikSegmentMatchInfo::Ref matchOver(qint64 start, qint64 end, double duration = 100.0, double distance = 1000.0)
{
    return TarvikSegmentMatchInfo::matchInfoWithSegmentId(QStringLiteral("S"), std::nullopt, start, end, duration,
                                                          distance);
}

QByteArray archived(const TarvikSegmentMatchInfo::Ref& info)
{
    // Coding is registered before each archive.
    TarvikSegmentMatchInfo::registerCoding();
    return platform::KeyedArchiver::archivedData(platform::CodedValue(info));
}

TarvikSegmentMatchInfo::Ref unarchivedMatchInfo(const QByteArray& data)
{
    // Unarchiving is limited to the TarvikSegmentMatchInfo class, and the result is cast to it.
    return platform::KeyedUnarchiver::unarchivedObjectOfClasses({QStringLiteral("TarvikSegmentMatchInfo")}, data)
        .objectAs<TarvikSegmentMatchInfo>();
}

} // namespace

TEST(SegmentMatchInfo, AverageSpeedNeedsADuration)
{
    // A zero duration gives no speed at all; 600 m over 120 s gives 5 m/s.
    EXPECT_FALSE(matchOver(0, 1, 0.0, 600.0)->averageSpeed());
    EXPECT_DOUBLE_EQ(*matchOver(0, 1, 120.0, 600.0)->averageSpeed(), 5.0);
}

TEST(SegmentMatchInfo, AveragesComeFromTheTrackAndClearOrKeepByPath)
{
    const auto activity = tarvik::test::activityWithTrack(SyntheticTrack()
                                                              .straight(300, 10.0)
                                                              .heartrate(tarvik::test::constant(150))
                                                              .cadence(tarvik::test::constant(90))
                                                              .build());
    const TrackRef track = activity->track();
    const auto info = matchOver(10, 200);
    info->setAveragePower(250);
    // Heart rate and cadence are read from the track over indexes 10-200, and the timestamp from
    // the point at the start index.
    info->updatePropertiesWithActivity(*activity, track, nullptr);
    EXPECT_EQ(info->averageHeartrate(), 150);
    EXPECT_EQ(info->averageCadence(), 90);
    EXPECT_FALSE(info->averagePower()); // none in the track: cleared
    EXPECT_EQ(info->timestamp(), (*track)[10].timeStamp());

    // The dictionary path keeps what it does not name.
    const auto stored = matchOver(10, 200);
    stored->setAveragePower(250);
    // averagePower is absent because the track has no power, so applying the dictionary leaves 250
    // in place.
    const auto properties = stored->propertiesDictionaryWithActivity(*activity, track, nullptr);
    ASSERT_TRUE(properties);
    EXPECT_FALSE(properties->contains(QStringLiteral("averagePower")));
    EXPECT_TRUE(properties->contains(QStringLiteral("timestamp")));
    stored->applyPropertiesFromDictionary(*properties);
    EXPECT_EQ(stored->averagePower(), 250);
    EXPECT_EQ(stored->averageHeartrate(), 150);
    EXPECT_EQ(stored->timestamp(), (*track)[10].timeStamp());

    // Stored indexes beyond the track (a trimmed track, a damaged file) never index it.
    for (const auto& outside : {matchOver(250, 400), matchOver(-3, 20), matchOver(50, 20)}) {
        outside->setAverageHeartrate(140);
        outside->updatePropertiesWithActivity(*activity, track, nullptr);
        EXPECT_EQ(outside->averageHeartrate(), 140);
        EXPECT_FALSE(outside->timestamp());
        EXPECT_FALSE(outside->propertiesDictionaryWithActivity(*activity, track, nullptr));
    }
}

TEST(SegmentMatchInfo, ArchivesOnlyTheAveragesThatAreSet)
{
    const auto info = matchOver(3, 90, 87.5, 812.25);
    info->setActivityId(QStringLiteral("A"));
    info->setTimestamp(SyntheticTrack::startDate());
    info->setRank(4);
    info->setAverageCadence(88);
    const QByteArray data = archived(info);
    // An unset average leaves no key at all in the archived bytes, while a set one does.
    EXPECT_FALSE(data.contains("averageHeartrate"));
    EXPECT_TRUE(data.contains("averageCadence"));
    const auto decoded = unarchivedMatchInfo(data);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->segmentId(), QStringLiteral("S"));
    EXPECT_EQ(decoded->activityId(), QStringLiteral("A"));
    EXPECT_EQ(decoded->timestamp(), SyntheticTrack::startDate());
    EXPECT_EQ(decoded->startIndex(), 3);
    EXPECT_EQ(decoded->endIndex(), 90);
    EXPECT_DOUBLE_EQ(decoded->duration(), 87.5);
    EXPECT_DOUBLE_EQ(decoded->distance(), 812.25);
    EXPECT_EQ(decoded->rank(), 4);
    EXPECT_EQ(decoded->averageCadence(), 88);
    EXPECT_FALSE(decoded->averageHeartrate());

    // A copy keeps ids and indexes but resets the rank to 0 and drops the averages.
    const auto copy = info->copy();
    EXPECT_EQ(copy->rank(), 0);
    EXPECT_EQ(copy->activityId(), QStringLiteral("A"));
    EXPECT_EQ(copy->endIndex(), 90);
    EXPECT_FALSE(copy->averageCadence());
}

TEST(SegmentMatchInfoCollection, KeepsTheFirstFastestAndSlowest)
{
    TarvikSegmentMatchInfoCollection collection;
    // An empty collection starts with the largest qint64 as its start index.
    EXPECT_EQ(collection.startIndex(), std::numeric_limits<qint64>::max());
    for (double duration : {300.0, 250.0, 250.0, 400.0})
        collection.addMatchInfo(matchOver(qint64(duration), 500, duration));
    // Of the two 250 s matches the first, index 1, is fastest. The collection's start index is the
    // first match's start, 300, not the lowest start, 250.
    EXPECT_EQ(collection.fastestIndex(), 1);
    EXPECT_EQ(collection.slowestIndex(), 3);
    EXPECT_EQ(collection.startIndex(), 300);

    TarvikSegmentMatchInfoCollection standing;
    standing.addMatchInfo(matchOver(0, 1, 0.0));
    standing.addMatchInfo(matchOver(2, 3, 0.0));
    // With equal zero durations, ties keep the first match as both fastest and slowest.
    EXPECT_EQ(standing.fastestIndex(), 0);
    EXPECT_EQ(standing.slowestIndex(), 0);
}
