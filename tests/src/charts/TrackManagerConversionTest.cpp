// Converting an activity's track into map coordinates and mapping track indexes onto them.

#include "fixtures/SyntheticTrack.h"

#include "src/charts/TrackViewManagementController.h"

#include <gtest/gtest.h>

namespace {

using namespace tarvik::test;

constexpr qint64 kNone = TrackViewManagementPointIndexInfo::kNotFound;

// Ten points: a split point without a coordinate at 2, a run of two stops at 5 and 6, and an
// invalid tail at 8 and 9.
Track conversionFixtureTrack()
{
    // Whatever the builder produces, resize fixes the track at exactly ten points.
    Track track = SyntheticTrack().straight(20.0, 3.0).build();
    track.resize(10);
    track[2].coordinate() = GeoCoordinate();
    track[2].setIsSplitPoint(true);
    track[5].setIsStop(true);
    track[6].setIsStop(true);
    track[8].coordinate() = GeoCoordinate();
    track[9].coordinate() = GeoCoordinate();
    return track;
}

std::vector<std::pair<qint64, qint64>> indexesAndSplitIndexes(const QZMapExtents::Track& converted)
{
    std::vector<std::pair<qint64, qint64>> rows;
    for (const auto& coordinate : converted) {
        const auto* info = TrackViewManagementController::trackPointIndexInfoFromCoordinateRepresentedObject(*coordinate);
        rows.emplace_back(info->index(), info->splitPointIndex());
    }
    return rows;
}

TEST(TrackManagerConversionTest, SkipsInvalidPointsCarriesSplitsKeepsFirstStopAndEndsOnASplitPoint)
{
    const Track track = conversionFixtureTrack();
    ASSERT_EQ(track.size(), 10u);
    const QZMapTrackRef converted = TrackViewManagementController::convertedTrackFromActivityTrack(track, 0);
    // Point 2 is dropped and its split carried to point 3; point 6, the second stop in a row, is
    // dropped; point 7, the last valid one, becomes its own split before the invalid tail.
    const std::vector<std::pair<qint64, qint64>> expected{{0, kNone}, {1, kNone}, {3, 2},
                                                          {4, kNone}, {5, kNone}, {7, 7}};
    EXPECT_EQ(indexesAndSplitIndexes(*converted), expected);
    // Map position 2 holds track point 3's coordinate, altitude included.
    EXPECT_DOUBLE_EQ((*converted)[2]->latitude(), track[3].coordinate().latitude());
    EXPECT_DOUBLE_EQ((*converted)[2]->altitude(), track[3].coordinate().altitude());

    // From a later start, and from past the end.
    const std::vector<std::pair<qint64, qint64>> tail{{5, kNone}, {7, 7}};
    // From start 5 only points 5 and 7 remain; a start of 10 lies past the end and gives no
    // coordinates.
    EXPECT_EQ(indexesAndSplitIndexes(*TrackViewManagementController::convertedTrackFromActivityTrack(track, 5)), tail);
    EXPECT_TRUE(TrackViewManagementController::convertedTrackFromActivityTrack(track, 10)->empty());
}

TEST(TrackManagerConversionTest, ASplitPointAfterAnInvalidSplitKeepsItsOwnIndexOnly)
{
    Track track = conversionFixtureTrack();
    // When point 3 is itself a split point, its row reads (3, none) instead of carrying point 2's
    // split.
    track[3].setIsSplitPoint(true);
    const QZMapTrackRef converted = TrackViewManagementController::convertedTrackFromActivityTrack(track, 0);
    EXPECT_EQ(indexesAndSplitIndexes(*converted)[2], std::make_pair(qint64(3), kNone));
}

TEST(TrackManagerConversionTest, AllInvalidCoordinatesGiveAnEmptyTrack)
{
    Track track = conversionFixtureTrack();
    for (TrackPoint& point : track)
        point.coordinate() = GeoCoordinate();
    EXPECT_TRUE(TrackViewManagementController::convertedTrackFromActivityTrack(track, 0)->empty());
}

TEST(TrackManagerConversionTest, MapsTrackIndexesExactlyOrToTheNextCoordinate)
{
    // Map positions 0…5 stand for track indexes 0, 1, 3, 4, 5, 7.
    const QZMapTrackRef converted =
        TrackViewManagementController::convertedTrackFromActivityTrack(conversionFixtureTrack(), 0);
    struct Row {
        qint64 trackIndex;
        qint64 start;
        bool exact;
        qint64 position;
    };
    // Traces: index 3 sits at position 2; index 2 has no exact match, but inexactly it maps to
    // position 2, which holds index 3; index 6 maps to 5, which holds index 7; index 8 has nothing
    // after it; from start 3, index 1 maps to position 3; start 6 is past the last position; start
    // -1 searches from position 0.
    const Row rows[] = {
        {3, 0, true, 2}, {2, 0, true, kNone}, {2, 0, false, 2}, {6, 0, false, 5},
        {8, 0, false, kNone}, {1, 3, false, 3}, {0, 6, false, kNone}, {0, -1, true, 0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(TrackViewManagementController::mappedIndex(row.trackIndex, *converted, row.start, row.exact),
                  row.position)
            << "track index " << row.trackIndex << " from " << row.start;
    }
}

TEST(TrackManagerConversionTest, MapsIndexSetsWithTheLastPositionForOneUnmappedEnd)
{
    const QZMapTrackRef converted =
        TrackViewManagementController::convertedTrackFromActivityTrack(conversionFixtureTrack(), 0);
    struct Row {
        platform::IndexSet trackIndexes;
        bool exact;
        platform::IndexSet positions;
    };
    // Traces: {1, 3} maps exactly to {1, 2}; for {0, 4, 9}, indexes 0 and 4 map to 0 and 3, while
    // 9 lies past the last coordinate and takes the last position, 5.
    const Row rows[] = {
        {{1, 3}, true, {1, 2}},
        {{1, 9}, false, {1, 5}},  // a lap ending past the last coordinate ends there
        {{2, 6}, true, {}},       // the first end is not a coordinate: nothing more is mapped
        {{8, 9}, false, {}},      // two unmapped: no stand-in
        {{9}, false, {}},         // a single index gets no stand-in
        {{0, 4, 9}, false, {0, 3, 5}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(TrackViewManagementController::mappedIndexes(row.trackIndexes, *converted, row.exact), row.positions)
            << row.trackIndexes.count() << " indexes from " << row.trackIndexes.firstIndex();
    }
}

} // namespace
