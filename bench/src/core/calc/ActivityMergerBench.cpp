// Merging a 100,000-point GPS track with a 100,000-point heart-rate track that started ten
// minutes later. Goal: at most 5x the reference, copying every point of both tracks into
// buffers kept between rounds, in the same run. A copy into fresh memory would be no reference:
// its first touch of every page (tens of microseconds per 4 KiB here) hides what the merge costs.
#include "src/core/calc/TarvikActivityMerger.h"
#include "src/core/model/Activity.h"

#include "platform/core/Log.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kPoints = 100000;

Track gpsTrack()
{
    Track track;
    track.reserve(kPoints);
    const platform::Date start = platform::Date::fromUnixTime(1.7e9);
    for (int second = 0; second < kPoints; ++second)
        track.emplace_back(start.addingTimeInterval(second), 0.0, 47.0 + second * 1e-5, 8.0 + second * 1e-5,
                           400.0 + second % 100, second * 5.0, 5.0, 18.0, std::nullopt, 85, 210);
    return track;
}

Track heartrateTrack()
{
    Track track;
    track.reserve(kPoints);
    const platform::Date start = platform::Date::fromUnixTime(1.7e9 + 600.0);
    for (int second = 0; second < kPoints; ++second) {
        TrackPoint point;
        point.setTimeStamp(start.addingTimeInterval(second));
        point.setHeartrate(120 + second % 40);
        track.push_back(std::move(point));
    }
    return track;
}

const QList<platform::Ref<Activity>>& activities()
{
    static const QList<platform::Ref<Activity>> both{Activity::activityWithTrack(gpsTrack()),
                                                     Activity::activityWithTrack(heartrateTrack())};
    return both;
}

void BM_MergeGpsWithHeartRate(benchmark::State& state)
{
    platform::setLogSink([](const QString&) {});
    activities();
    for (auto _ : state) {
        TarvikActivityMerger merger(nullptr);
        platform::Ref<Activity> primary;
        bool didMerge = false;
        const Track merged = merger.mergeActivityTracks(activities(), false, false, false, &primary, &didMerge);
        if (merged.size() != size_t(kPoints) || !merged.back().heartrate().isPresent() || !didMerge)
            state.SkipWithError("the tracks were not merged whole");
        benchmark::DoNotOptimize(merged.data());
    }
    platform::setLogSink({});
}
BENCHMARK(BM_MergeGpsWithHeartRate)->Unit(benchmark::kMillisecond);

// The reference: both tracks copied into buffers kept between rounds, so no fresh pages are touched.
void BM_CopyBothTracksIntoKeptBuffers(benchmark::State& state)
{
    activities();
    Track gps;
    Track heart;
    for (auto _ : state) {
        gps.assign(activities()[0]->track()->begin(), activities()[0]->track()->end());
        heart.assign(activities()[1]->track()->begin(), activities()[1]->track()->end());
        if (gps.size() + heart.size() != size_t(2 * kPoints))
            state.SkipWithError("not every point was copied");
        benchmark::DoNotOptimize(gps.data());
        benchmark::DoNotOptimize(heart.data());
    }
}
BENCHMARK(BM_CopyBothTracksIntoKeptBuffers)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
