// Matching a long ride against many segments, and recording many matches of one segment.
#include "LongRide.h"

#include "src/core/calc/TarvikSegments.h"
#include "src/core/model/Activity.h"

#include "platform/core/UndoManager.h"

#include <malloc.h>

namespace {

// With 100,000 points and 100 segments the stride between segment starts is 1,000 points.
constexpr qsizetype kPoints = 100000;
constexpr int kSegments = 100;

// Built on first call and kept for the whole run, so the segments and every benchmark here use one
// activity; its extents are recalculated from the track before it is returned.
const platform::Ref<Activity>& ride()
{
    static const platform::Ref<Activity> activity = [] {
        auto made = tarvik::test::activityWithTrack(tarvik::bench::longRide(kPoints));
        made->recalculateExtentsAndStartEndLocation();
        return made;
    }();
    return activity;
}

// Segments over stretches of the ride itself, so that the ride's box covers every one.
const QList<SegmentGeometry>& segments()
{
    static const QList<SegmentGeometry> made = [] {
        QList<SegmentGeometry> geometries;
        const qint64 stride = kPoints / kSegments;
        for (int index = 0; index < kSegments; ++index) {
            // Each segment spans 300 points from its start, e.g. index 0 covers points 17 to 317
            // and index 99 covers 99,017 to 99,317, which is still inside the 100,000-point ride.
            const qint64 start = index * stride + 17;
            auto segment = TarvikSegments::makeSegmentForActivity(*ride(), start, start + 300, false);
            // A segment that could not be made, or that has no positive distance, is left out.
            if (segment && segment->distance().value_or(0.0) > 0.0)
                geometries.append(segment->geometry());
        }
        // Every one of the 100 segments has to be usable, because the match benchmark below
        // requires at least one match per segment.
        if (geometries.size() != kSegments)
            std::abort();
        return geometries;
    }();
    return made;
}

void BM_GeodesicPassReference(benchmark::State& state)
{
    // The same track as the matching benchmark, so the two timings can be compared directly.
    tarvik::bench::measureGeodesicPass(state, *ride()->track());
}
BENCHMARK(BM_GeodesicPassReference)->Unit(benchmark::kMillisecond);

// One activity against all segments, the step table made inside, without averages.
void BM_MatchRideAgainstSegments(benchmark::State& state)
{
    const Activity& activity = *ride();
    const QList<SegmentGeometry>& all = segments();
    // Declared outside the loop so the counter below can report the count from the last iteration.
    qsizetype found = 0;
    for (auto _ : state) {
        const TarvikSegmentMatchList matches =
            TarvikSegments::matchInfosForSegmentsInActivity(activity, activity.track(), all, nullptr);
        found = matches.size();
        // Every segment is cut from this ride, so fewer matches than segments means the matching
        // failed; more than one match per segment is allowed.
        if (found < kSegments)
            std::abort();
        benchmark::DoNotOptimize(matches);
    }
    state.counters["matches"] = double(found);
    // Items are the ride's points, not the matches found.
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_MatchRideAgainstSegments)->Unit(benchmark::kMillisecond);

size_t allocatedBytes()
{
    // The glibc heap counter of bytes in allocated chunks; it covers the whole heap, so it also
    // includes allocations made by anything else running at the time.
    return mallinfo2().uordblks;
}

// A document-wide rematch as the background task applies it: one match of the segment per
// activity, each apply recorded without undo.
void BM_RecordMatchesOfOneSegment(benchmark::State& state)
{
    // The number of matches to record, 1,000 or 10,000, taken from the registered arguments.
    const qint64 count = state.range(0);
    // Built before the loop so that creating the id strings is neither timed nor counted in the
    // bytes per match.
    QStringList activityIds;
    for (qint64 index = 0; index < count; ++index)
        activityIds.append(QStringLiteral("activity-%1").arg(index));
    double bytesPerMatch = 0.0;
    for (auto _ : state) {
        // Each iteration gets a fresh undo manager and store, so every run starts with a segment
        // that has no matches.
        state.PauseTiming();
        platform::UndoManager undo;
        auto store = std::make_shared<TarvikSegments>();
        store->setUndoManager(&undo);
        const auto segment = TarvikSegment::segmentWithName(
            std::nullopt, GeoCoordinate(47.0, 8.0, 0, 0), GeoCoordinate(47.01, 8.0, 0, 0), GeoMapExtents(), {},
            1100.0, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
            std::nullopt);
        store->addSegments({segment});
        store->startObservingData();
        // Adding the segment and starting observation can leave undo actions and a dirty mark;
        // clearing both means the checks after the loop only see the effects of the timed applies.
        undo.removeAllActions();
        store->setIsDirty(false);
        TarvikSegmentMatchList pending;
        // The fourth value varies from 100 to 1,099, e.g. index 1 gives 100 + 7,919 mod 1,000 =
        // 1,019 and index 2 gives 100 + 838 = 938.
        for (qint64 index = 0; index < count; ++index)
            pending.append(TarvikSegmentMatchInfo::matchInfoWithSegmentId(segment->uniqueId(), std::nullopt, 0, 100,
                                                                          100.0 + double((index * 7919) % 1000),
                                                                          1100.0));
        // Read while timing is still paused, so the difference only covers the timed applies.
        const size_t before = allocatedBytes();
        state.ResumeTiming();
        for (qint64 index = 0; index < count; ++index) {
            // A new guard is made for every apply and goes out of scope after it, giving one
            // recorded apply per activity.
            TarvikSegments::ChangesWithoutUndo unrecorded(*store);
            store->addMatchInfos({pending[index]}, activityIds[index]);
        }
        state.PauseTiming();
        // The net growth of the heap divided by the number of matches, kept from the last
        // iteration.
        bytesPerMatch = double(allocatedBytes() - before) / double(count);
        // Aborts unless the segment holds one match per activity, the last activity has exactly
        // one match, nothing reached the undo stack, and the store is still marked dirty.
        if (segment->matches().size() != count || store->matchInfosForActivityId(activityIds.last()).size() != 1
            || undo.canUndo() || !store->isDirty())
            std::abort();
        state.ResumeTiming();
    }
    state.counters["bytes/match"] = bytesPerMatch;
}
// Run at two sizes to show how the cost grows with the number of matches.
BENCHMARK(BM_RecordMatchesOfOneSegment)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return tarvik::bench::runBenchmarks(argc, argv);
}
