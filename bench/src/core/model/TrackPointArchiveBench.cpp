// Archiving and unarchiving a long track: 100,000 points with every channel.
#include "src/core/model/TrackPointCoding.h"

#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kPoints = 100000;

// Each value cycles with its own period (500, 7, 10, 60, 20 and 150 points among the constructor's
// arguments), and times step one second per point, so the points don't repeat.
std::vector<TrackPoint> makeTrack()
{
    std::vector<TrackPoint> track;
    track.reserve(kPoints);
    for (int i = 0; i < kPoints; ++i) {
        TrackPoint point(platform::Date(600000000.0 + i), 0.0, 47.0 + i * 1e-6, 8.0 + i * 2e-6, 400.0 + (i % 500) * 0.1,
                         401.0 + (i % 500) * 0.1, i * 3.1, 3.0 + (i % 7) * 0.1, 15.0 + (i % 10) * 0.5, 120 + i % 60,
                         80 + i % 20, 200 + i % 150);
        // These setters fill channels that the constructor does not take, so that every channel
        // reaches the archive.
        point.setVerticalOscillation(80.0 + i % 10);
        point.setStanceTime(230.0 + i % 20);
        point.setLeftRightBalance(49.0 + (i % 3) * 0.5);
        point.setGearInfoFrontNumber(1 + i % 2, 50, 1 + i % 11, 11 + i % 17);
        track.push_back(std::move(point));
    }
    return track;
}

QByteArray archiveTrack(const std::vector<TrackPoint>& track)
{
    platform::KeyedArchiver archiver;
    // Space is reserved from the point count, 300,000 and 2,000,000 for this track, so the growth
    // of buffers is not part of the time.
    archiver.reserve(track.size() * 3, track.size() * 20);
    encodeTrackForKey(archiver, track, QStringLiteral("track"));
    archiver.finishEncoding();
    return archiver.encodedData();
}

// The same archive through an array of CodedValues, as generic callers write it.
QByteArray archiveCodedTrack(const std::vector<TrackPoint>& track)
{
    platform::KeyedArchiver archiver;
    archiver.reserve(track.size() * 3, track.size() * 20);
    // The track is first turned into coded values, so that conversion is timed along with the
    // encoding.
    archiver.encodeObject(codedTrack(track), QStringLiteral("track"));
    archiver.finishEncoding();
    return archiver.encodedData();
}

void BM_ArchiveTrack(benchmark::State& state)
{
    const auto track = makeTrack();
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray data = archiveTrack(track);
        bytes = data.size();
        benchmark::DoNotOptimize(data.data());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
    state.counters["archive_bytes_per_point"] = double(bytes) / kPoints;
    // The in-memory size of one TrackPoint, for comparison with the archived bytes per point.
    state.counters["memory_bytes_per_point"] = double(sizeof(TrackPoint));
}
BENCHMARK(BM_ArchiveTrack)->Unit(benchmark::kMillisecond);

void BM_ArchiveCodedTrack(benchmark::State& state)
{
    const auto track = makeTrack();
    for (auto _ : state)
        benchmark::DoNotOptimize(archiveCodedTrack(track).data());
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_ArchiveCodedTrack)->Unit(benchmark::kMillisecond);

void BM_UnarchiveTrack(benchmark::State& state)
{
    // Archived once, outside the timed loop; each round makes a new unarchiver over the same
    // bytes.
    const QByteArray data = archiveTrack(makeTrack());
    for (auto _ : state) {
        auto coder = platform::KeyedUnarchiver::create(data);
        const auto track = decodeTrackForKey(*coder, QStringLiteral("track"));
        // A missing or short track marks the benchmark as failed rather than aborting the run.
        if (!track || track->size() != size_t(kPoints))
            state.SkipWithError("track did not come back whole");
        benchmark::DoNotOptimize(track->data());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_UnarchiveTrack)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
