// Writing and reading the track file of a 100,000-point activity, beside the time
// zlib alone takes to inflate the same file.
#include "src/core/model/Activity.h"

#include "framework/common/DataCompression.h"

#include "platform/core/FileWrapper.h"
#include "platform/archive/KeyedUnarchiver.h"

#include <benchmark/benchmark.h>
#include <cmath>

namespace {

constexpr int kPoints = 100000;

// A ride of a little under 28 hours at one point a second, with the usual sensors.
platform::Ref<Activity> makeActivity()
{
    Track track;
    track.reserve(kPoints);
    double distance = 0.0;
    for (int i = 0; i < kPoints; ++i) {
        const double speed = 8.0 + 2.0 * std::sin(i / 300.0);
        distance += speed;
        TrackPoint point(platform::Date(650000000.0 + i), 0.0, 46.5 + 0.00005 * std::sin(i / 900.0) + i * 1e-6,
                         7.4 + 0.00005 * std::cos(i / 900.0) + i * 1.5e-6, 550.0 + 80.0 * std::sin(i / 2000.0),
                         551.0 + 80.0 * std::sin(i / 2000.0), distance, speed, 18.0 + (i / 3600) * 0.5,
                         qint64(130 + (i / 7) % 40), qint64(85 + (i / 11) % 10), qint64(180 + (i / 5) % 90));
        point.setGearInfoFrontNumber(1 + (i / 600) % 2, 50, 1 + (i / 120) % 11, 11 + (i / 120) % 17);
        track.push_back(std::move(point));
    }
    return Activity::activityWithTrack(std::move(track));
}

QByteArray trackFile(Activity& activity)
{
    activity.deleteCompressedTrackCache();
    return *activity.makeTrackFileWrapper()->regularFileContents();
}

void BM_WriteTrackFile(benchmark::State& state)
{
    const auto activity = makeActivity();
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray file = trackFile(*activity);
        bytes = file.size();
        benchmark::DoNotOptimize(file.data());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
    state.counters["file_bytes"] = double(bytes);
    state.counters["file_bytes_per_point"] = double(bytes) / kPoints;
}
BENCHMARK(BM_WriteTrackFile)->Unit(benchmark::kMillisecond);

void BM_ReadTrackFile(benchmark::State& state)
{
    const QByteArray file = trackFile(*makeActivity());
    for (auto _ : state) {
        const TrackRef track = Activity::trackFromTrackFileContents(file, QStringLiteral("bench"));
        if (!track || track->size() != size_t(kPoints))
            state.SkipWithError("track did not come back whole");
        benchmark::DoNotOptimize(track.get());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_ReadTrackFile)->Unit(benchmark::kMillisecond);

// The floor of reading: inflating the compressed stream that the file holds.
void BM_InflateTrackFileStreamOnly(benchmark::State& state)
{
    const QByteArray file = trackFile(*makeActivity());
    const QByteArray stream =
        platform::KeyedUnarchiver::unarchivedObjectOfClasses({platform::ArchiveClass::Data}, file,
                                                             QStringLiteral("compressedTrackCache"))
            .toData();
    qsizetype inflatedBytes = 0;
    for (auto _ : state) {
        const std::optional<QByteArray> archive = zlibInflate(stream);
        inflatedBytes = archive ? archive->size() : 0;
        benchmark::DoNotOptimize(archive);
    }
    state.counters["inflated_bytes"] = double(inflatedBytes);
}
BENCHMARK(BM_InflateTrackFileStreamOnly)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
