/*
 * Checks that chart points built in storage taken back from the shared recycler equal the
 * cruncher's plain computed values for speed, elevation and heart rate. It also checks that a
 * point the test still holds keeps its block out of reuse. The recycler is shared, so the test
 * clears it at the start and at the end; its kept-block counts then begin at zero and end at zero.
 */
#include "CalcTestSupport.h"

#include "fixtures/RecordedRide.h"
#include "support/TestData.h"

#include "framework/common/ChartTypes.h"
#include "src/core/calc/ChartPointBlockRecycler.h"

using namespace tarvik::test;

namespace {

// The real ride whole, or a synthetic one of more points than a block holds.
Track longRide()
{
    // An empty reason means the recorded sample can be read, so the real ride is used. Otherwise a
    // synthetic loop with altitude and heart rate is built.
    if (samplesMissingReason().isEmpty())
        return readRecordedRide(samplePath(QString::fromLatin1(kRecordedRideSample)));
    return SyntheticTrack()
        .loop(9000, 8.0, 2400.0)
        .altitude([](double seconds) { return 300.0 + 40.0 * std::sin(seconds / 200.0); })
        .heartrate(linear(110.0, 0.02))
        .build();
}

} // namespace

// Points made in kept storage are the points the cruncher computed, and a point still held
// keeps its own storage out of reuse.
TEST(ChartPointBlocksTest, RecycledStorageGivesTheSamePoints)
{
    ScopedUnitOptions units(kMetricUnits);
    ChartPointBlockRecycler& recycler = ChartPointBlockRecycler::shared();
    recycler.clear();
    const auto activity = activityWithTrack(longRide());
    // More than two blocks' worth of points means full blocks exist besides the one holding the
    // last point, so dropping the sequence can hand storage back while the held point's block
    // stays out.
    ASSERT_GT(activity->track()->size(), 2 * ChartPointBlockRecycler::kPointsPerBlock);
    auto cruncher = TarvikDataCruncher::cruncherForActivity(*activity, nullptr);

    for (int chartType : {PVChartTypeSpeed, PVChartTypeElevation, PVChartTypeHeartRate}) {
        const auto expected = cruncher->generateSequenceForBasis<CrunchedValues>(PVChartBasisDistance, chartType, 0);
        auto first = cruncher->generateSequenceForBasis(PVChartBasisDistance, chartType, 0);
        ASSERT_TRUE(sameValues(first, expected)) << chartType;
        // Holding the last point pins its block. Its value is saved so a later bit-for-bit compare
        // shows whether the next generation wrote over that storage.
        const std::shared_ptr<QZChartPoint> held = first->back();
        const double heldValue = held->valueAtIndex(0);
        const size_t keptBefore = recycler.keptBlocks();
        first.reset();
        const size_t keptAfterDrop = recycler.keptBlocks();
        EXPECT_GT(keptAfterDrop, keptBefore) << "full blocks come back, the held point's stays out";

        const auto second = cruncher->generateSequenceForBasis(PVChartBasisDistance, chartType, 0);
        EXPECT_LT(recycler.keptBlocks(), keptAfterDrop) << "the next generation takes kept storage";
        EXPECT_TRUE(sameValues(second, expected)) << chartType;
        EXPECT_TRUE(sameBits(held->valueAtIndex(0), heldValue));
        EXPECT_EQ(held->endIndex(), expected->back().endIndex);
    }
    recycler.clear();
    EXPECT_EQ(recycler.keptBlocks(), 0u);
}
