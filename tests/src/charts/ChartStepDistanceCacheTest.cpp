/*
 * Tests for the cache of step distance tables that the chart keeps per track. KeptTable gives each
 * case a fresh track, the table built from it and a cache holding that table. The cache keeps a
 * table only for a track that is still charted and whose positions have not changed. A rebuild
 * after the track is edited in place must also match a fresh calculation bit for bit.
 */
#include "ChartManagerTestSupport.h"

#include "src/charts/ChartStepDistanceCache.h"
#include "src/core/calc/TarvikDataCruncher.h"
#include "src/core/calc/TrackStepDistances.h"

#include <bit>
#include <cmath>

using namespace tarvik::test;

namespace {

// Members start in declaration order, so track exists before table is built from *track.
struct KeptTable {
    TrackRef track = std::make_shared<Track>(chartRunTrack(120.0));
    ChartStepDistanceCache cache;
    std::shared_ptr<const TrackStepDistances> table = std::make_shared<const TrackStepDistances>(*track);
    KeptTable() { cache.keep(track, table); }
};

class ChartStepDistances : public ChartManagerTest {};

bool identicalValues(double a, double b)
{
    // Bitwise equality tells values apart exactly, so 0.0 and -0.0 differ. NaNs are matched
    // separately because their bits may differ.
    return std::bit_cast<quint64>(a) == std::bit_cast<quint64>(b) || (std::isnan(a) && std::isnan(b));
}

} // namespace

// A table is kept exactly while what the steps depend on stays: the track charted, and every
// point's position and whether it counts.
TEST(ChartStepDistanceCacheTest, KeptWhileThePositionsStay)
{
    const std::vector<std::pair<const char*, std::function<void(Track&)>>> cases = {
        {"nothing", [](Track&) {}},
        {"an altitude", [](Track& track) { track[40].coordinate().setAltitude(900.0); }},
        {"a latitude", [](Track& track) { track[40].coordinate().setLatitude(track[40].coordinate().latitude() + 1e-9); }},
        {"a longitude", [](Track& track) { track[0].coordinate().setLongitude(track[0].coordinate().longitude() - 1e-9); }},
        {"an ignored point", [](Track& track) { track[77].coordinate().setIsIgnored(true); }},
        {"a removed position", [](Track& track) { track[77].coordinate() = GeoCoordinate(); }},
        {"a point more", [](Track& track) { track.push_back(track.back()); }},
    };
    // Only "nothing" and "an altitude" keep the table; every change to latitude, longitude, the
    // ignored flag, a position or the point count drops it.
    for (const auto& [change, apply] : cases) {
        SCOPED_TRACE(change);
        KeptTable kept;
        // The change is made in place on the very track the cache holds, so the cache must notice
        // it from the contents, not from the pointer.
        apply(*kept.track);
        kept.cache.keepOnlyUnchangedTracks({kept.track});
        const bool stays = std::string(change) == "nothing" || std::string(change) == "an altitude";
        EXPECT_EQ(kept.cache.tableForTrack(kept.track), stays ? kept.table : nullptr);
    }
    KeptTable kept;
    // A copy with equal contents is another track object, so the original counts as no longer
    // charted.
    kept.cache.keepOnlyUnchangedTracks({std::make_shared<Track>(*kept.track)});
    EXPECT_TRUE(kept.cache.isEmpty()) << "a track no longer charted";
}

// A rebuild after the track was edited in place charts the edited track, not the kept steps.
TEST_F(ChartStepDistances, ARebuildAfterAnEditInPlaceMeasuresTheNewSteps)
{
    useItems({lineItem(PVChartTypeSpeed)});
    const auto run = addActivity(chartRunTrack(), "Running", 0);
    makeManager().setupChartForActivities({run});
    // Sixty points are moved through the activity's own track, in place, before the same manager
    // rebuilds.
    Track& track = *run->track();
    for (size_t index = 200; index < 260; ++index)
        track[index].coordinate().setLatitude(track[index].coordinate().latitude() + 0.0001);
    manager->setupChartForActivities({run});

    const auto speed = seriesOfType(PVChartTypeSpeed);
    ASSERT_TRUE(speed);
    auto fresh = TarvikDataCruncher::cruncherForActivity(*run, nullptr);
    // The expected values are computed without step distance tables, so no kept table can leak
    // into them.
    fresh->setUsesTrackStepDistances(false);
    const auto expected = fresh->generateSequenceForBasis(0, PVChartTypeSpeed, 0);
    ASSERT_TRUE(expected);
    ASSERT_EQ(speed->count(), qint64(expected->size()));
    // Exact comparison: any stale step distance would show up as a differing value.
    for (qint64 index = 0; index < speed->count(); ++index)
        ASSERT_TRUE(identicalValues(speed->pointAtIndex(index)->valueAtIndex(0), (*expected)[size_t(index)]->valueAtIndex(0)))
            << "point " << index;
}
