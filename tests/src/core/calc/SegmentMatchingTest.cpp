// Finding the passes of a track over a segment, and ranking them.

#include "CalcTestSupport.h"

#include "src/core/calc/TarvikSegment.h"
#include "src/core/calc/TarvikSegments.h"

using tarvik::test::SyntheticTrack;

namespace {

// Bearings in degrees, clockwise from north.
constexpr double kNorth = 0.0;
constexpr double kEast = 90.0;
constexpr double kSouth = 180.0;
constexpr double kWest = 270.0;

// A segment along the first `metres` of a straight ride north from the tracks' origin, with the
// given length on record.
TarvikSegment::Ref northboundSegment(double metres, std::optional<double> length)
{
    // At 10 m/s with one point a second, metres / 10 seconds covers `metres`. The length on record
    // is passed separately, so it may differ from the shape.
    const Track line = SyntheticTrack().straight(metres / 10.0, 10.0, kNorth).build();
    QList<GeoCoordinate> shape;
    for (const TrackPoint& point : line)
        shape.append(point.coordinate());
    return TarvikSegment::segmentWithName(QStringLiteral("North"), shape.first(), shape.last(),
                                          GeoMapExtents::geoMapExtentsWithTrack(line), shape, length, std::nullopt,
                                          std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                          std::nullopt, std::nullopt);
}

TarvikSegmentMatchList matchesOf(const TarvikSegment& segment, const Track& track)
{
    TarvikSegmentMatchList matches;
    // A failed containment test counts as no matches, whatever the list holds.
    if (!segment.isContainedInTrack(track, &matches))
        return {};
    return matches;
}

TarvikSegmentMatchInfo::Ref pass(double distance, double duration)
{
    // Only distance and duration matter here, for ranking by speed.
    return TarvikSegmentMatchInfo::matchInfoWithSegmentId(QStringLiteral("S"), std::nullopt, 0, 1, duration, distance);
}

} // namespace

TEST(SegmentMatching, ALoopRiddenTwiceGivesTwoRankedMatchesSharingTheTurningPoint)
{
    const auto activity = tarvik::test::activityWithTrack(
        SyntheticTrack().loop(200, 5.0, 1000.0).loop(160, 6.25, 1000.0).build());
    const auto segment = TarvikSegments::makeSegmentForActivity(*activity, 0, 200, false);
    ASSERT_TRUE(segment);
    const TarvikSegmentMatchList matches = matchesOf(*segment, *activity->track());
    ASSERT_EQ(matches.size(), 2);
    EXPECT_EQ(matches[0]->startIndex(), 0);
    EXPECT_EQ(matches[0]->endIndex(), 200);
    // The second match starts at index 200, where the first ends.
    EXPECT_EQ(matches[1]->startIndex(), 200);
    EXPECT_EQ(matches[1]->endIndex(), 360);
    EXPECT_DOUBLE_EQ(matches[0]->duration(), 200.0);
    EXPECT_DOUBLE_EQ(matches[1]->duration(), 160.0);
    EXPECT_NEAR(matches[0]->distance(), 1000.0, 1.0);
    EXPECT_EQ(matches[0]->timestamp(), (*activity->track())[0].timeStamp());
    // Matched against a track alone, the match carries no activity id.
    EXPECT_FALSE(matches[0]->activityId());

    segment->addMatchInfos(matches);
    // The faster second loop, at 160 s, ranks 1, and ranking leaves the list's order as it was.
    EXPECT_EQ(matches[1]->rank(), 1);
    EXPECT_EQ(matches[0]->rank(), 2);
    EXPECT_EQ(segment->matches(), matches);
}

TEST(SegmentMatching, ADetourIsNotRecordedAndTheNextPassStillIs)
{
    const auto segment = northboundSegment(1000.0, 1000.0);
    // The positions along the line are 500 m, then back to 300 m, then on to 1000 m at index 140.
    // That is 1400 m ridden, beyond 1000 m plus the 100 m tolerance, so there is no match. The
    // track then goes back to the start at index 240 and up again to the end at index 340.
    const Track track = SyntheticTrack()
                            .straight(50, 10.0, kNorth)
                            .straight(20, 10.0, kSouth)
                            .straight(70, 10.0, kNorth) // reaches the end after 1400 m
                            .straight(100, 10.0, kSouth)
                            .straight(100, 10.0, kNorth)
                            .build();
    const TarvikSegmentMatchList matches = matchesOf(*segment, track);
    ASSERT_EQ(matches.size(), 1);
    EXPECT_EQ(matches[0]->startIndex(), 240);
    EXPECT_EQ(matches[0]->endIndex(), 340);
    EXPECT_NEAR(matches[0]->distance(), 1000.0, 0.5);
}

TEST(SegmentMatching, LeavingTheGrownBoxOrRidingBackwardsGivesNothing)
{
    const auto segment = northboundSegment(3000.0, 3000.0);
    const auto sidestep = [](double metres) {
        // 140 + 160 = 300 s north covers the 3000 m segment, with an eastward step and its return
        // midway.
        return SyntheticTrack()
            .straight(140, 10.0, kNorth)
            .straight(metres / 10.0, 10.0, kEast)
            .straight(metres / 10.0, 10.0, kWest)
            .straight(160, 10.0, kNorth)
            .build();
    };
    // 0.001° of longitude is about 76 m here.
    EXPECT_EQ(matchesOf(*segment, sidestep(40.0)).size(), 1);
    // A 90 m step gives 3180 m ridden, still inside the 200 m tolerance, so only the grown box
    // rejects it.
    EXPECT_TRUE(matchesOf(*segment, sidestep(90.0)).isEmpty());

    // From the end to the start, then away.
    const Track backwards = SyntheticTrack()
                                .straight(300, 10.0, kNorth)
                                .straight(300, 10.0, kSouth)
                                .straight(50, 10.0, kEast)
                                .build();
    // Starts at index 300, the segment's end, and runs south to its start.
    const Track reversed(backwards.begin() + 300, backwards.end());
    EXPECT_TRUE(matchesOf(*segment, reversed).isEmpty());
}

TEST(SegmentMatching, TheToleranceIsATenthOfTheLengthAndAtMost200Metres)
{
    struct Case {
        double length;
        double ridden;
        bool matched;
    };
    // A length of 3000 m gets min(300, 200) = 200 m, so 2810 and 3190 pass while 2790 and 3210
    // fail. A length of 500 m gets 50 m, so 460 and 540 pass while 440 and 560 fail.
    const Case cases[] = {
        {3000.0, 2790.0, false}, {3000.0, 2810.0, true}, {3000.0, 3190.0, true}, {3000.0, 3210.0, false},
        {500.0, 440.0, false},   {500.0, 460.0, true},   {500.0, 540.0, true},   {500.0, 560.0, false},
    };
    for (const Case& test : cases) {
        // The shape follows the ridden line, while the length on record is the case's length.
        const auto segment = northboundSegment(test.ridden, test.length);
        const Track track = SyntheticTrack().straight(test.ridden / 10.0, 10.0, kNorth).build();
        EXPECT_EQ(matchesOf(*segment, track).size(), test.matched ? 1 : 0)
            << test.ridden << " m ridden of " << test.length;
    }
}

TEST(SegmentMatching, NeedsALengthAndIgnoresPointsWithoutPosition)
{
    const Track track = SyntheticTrack().straight(300, 10.0, kNorth).build();
    // A length of zero or none matches nothing, and neither does an empty track.
    EXPECT_TRUE(matchesOf(*northboundSegment(3000.0, 0.0), track).isEmpty());
    EXPECT_TRUE(matchesOf(*northboundSegment(3000.0, std::nullopt), track).isEmpty());
    EXPECT_TRUE(matchesOf(*northboundSegment(3000.0, 3000.0), Track()).isEmpty());

    Track gappy = track;
    // Indexes 100-119 lose their positions; the pass is still found and its distance stays near
    // 3000 m.
    for (size_t index = 100; index < 120; ++index)
        gappy[index].coordinate() = GeoCoordinate();
    const TarvikSegmentMatchList matches = matchesOf(*northboundSegment(3000.0, 3000.0), gappy);
    ASSERT_EQ(matches.size(), 1);
    EXPECT_NEAR(matches[0]->distance(), 3000.0, 0.5);
}

TEST(SegmentRanking, RanksBySpeedThenLongerDurationWithoutReordering)
{
    const auto segment = northboundSegment(1000.0, 1000.0);
    // The speeds are 5, none, 10 and 5 m/s. The 10 m/s pass ranks 1, the 5 m/s tie goes to the
    // longer 120 s pass for rank 2 and the other gets 3, and the pass without speed is last at 4.
    const TarvikSegmentMatchList infos{pass(600, 120), pass(0, 0), pass(1000, 100), pass(500, 100)};
    segment->setMatches(infos);
    EXPECT_EQ(segment->matches(), infos);
    QList<qint64> ranks;
    for (const auto& info : infos)
        ranks.append(info->rank());
    EXPECT_EQ(ranks, (QList<qint64>{2, 4, 1, 3}));

    // Matches added one at a time end up ranked as a full ranking would rank them.
    const auto incremental = northboundSegment(1000.0, 1000.0);
    TarvikSegmentMatchList added;
    for (int index = 0; index < 40; ++index) {
        // Durations of 100-122 s over equal distances, with repeats, so ties occur often.
        added.append(pass(1000.0, 100.0 + (index * 37) % 23));
        incremental->addMatchInfos({added.last()});
    }
    QList<qint64> stepwise;
    for (const auto& info : added)
        stepwise.append(info->rank());
    // A full ranking afterwards must give each match the rank it got step by step.
    incremental->updateRanks();
    for (qsizetype index = 0; index < added.size(); ++index)
        EXPECT_EQ(added[index]->rank(), stepwise[index]) << index;
}
