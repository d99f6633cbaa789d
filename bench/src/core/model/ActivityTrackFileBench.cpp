// Writing and reading the track file of a 100,000-point activity, beside plain zlib
// inflating the same stream into a buffer of its final size. The figure that matters is
// "over_uncompress" of BM_ReadTrackFileOverUncompress: the whole read divided by that floor,
// both timed in the same iterations.
#include "src/core/model/Activity.h"
#include "src/core/model/TrackPointCoding.h"

#include "framework/common/DataCompression.h"

#include "platform/core/FileWrapper.h"
#include "platform/archive/KeyedUnarchiver.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>

namespace {

constexpr int kPoints = 100000;

// Rounded as devices record: positions in semicircles, altitude in 0.2 m, distance in
// cm, speed in mm/s.
double semicircles(double degrees)
{
    constexpr double kPerDegree = 2147483648.0 / 180.0;
    return std::round(degrees * kPerDegree) / kPerDegree;
}
double steps(double value, double step)
{
    return std::round(value / step) * step;
}

// A ride recorded once a second, with the sampling and value ranges of the FIT samples
// in ../shared/testdata (Edge 500/810, ELEMNT Bolt): smooth speed around 8.8 m/s
// (0–16), heart rate 70–180 following the effort, cadence around 87 with coasting,
// power 0–650 W that varies from second to second, whole degrees, a pause now and then
// that leaves a gap in the time stamps.
Track realisticRide()
{
    std::mt19937 random(2013);
    std::normal_distribution<double> noise(0.0, 1.0);
    Track track;
    track.reserve(kPoints);
    double time = 650000000.0;
    double latitude = 47.3769, longitude = 8.5417, heading = 0.6;
    double distance = 0.0, speed = 0.0, heartrate = 95.0, cadence = 0.0, temperature = 18.0;
    for (int i = 0; i < kPoints; ++i) {
        const bool paused = i % 2400 == 2399;
        if (paused)
            time += 60.0 + std::abs(noise(random)) * 120.0;
        const double target = paused ? 0.0 : 8.8 + 3.0 * std::sin(i / 700.0) + 1.5 * std::sin(i / 97.0);
        speed = std::clamp(speed + 0.08 * (target - speed) + 0.12 * noise(random), 0.0, 16.0);
        distance += speed;
        heading += 0.015 * noise(random);
        latitude += speed * std::cos(heading) / 111320.0;
        longitude += speed * std::sin(heading) / (111320.0 * std::cos(latitude * std::numbers::pi / 180.0));
        const double altitude = 420.0 + 90.0 * std::sin(distance / 7000.0) + 25.0 * std::sin(distance / 1300.0);
        const double grade = (90.0 / 7000.0) * std::cos(distance / 7000.0) + (25.0 / 1300.0) * std::cos(distance / 1300.0);
        const bool pedalling = speed > 1.0 && (i / 13) % 9 != 0;
        cadence = pedalling ? std::clamp(cadence + 0.2 * (87.0 - cadence) + 3.0 * noise(random), 40.0, 130.0) : 0.0;
        const double effort = 40.0 + 18.0 * speed + 2400.0 * grade * speed / 9.0;
        const double power = pedalling ? std::clamp(effort + 35.0 * noise(random), 0.0, 650.0) : 0.0;
        heartrate = std::clamp(heartrate + 0.02 * (95.0 + power / 3.5 - heartrate) + 0.3 * noise(random), 70.0, 180.0);
        if (i % 1800 == 0)
            temperature = std::clamp(temperature + std::round(noise(random)), 10.0, 30.0);
        track.emplace_back(platform::Date(time), 0.0, semicircles(latitude), semicircles(longitude),
                           steps(altitude, 0.2), TrackPointNumber(steps(distance, 0.01)),
                           TrackPointNumber(steps(speed, 0.001)), TrackPointNumber(qint64(temperature)),
                           TrackPointNumber(qint64(std::lround(heartrate))),
                           TrackPointNumber(qint64(std::lround(cadence))), TrackPointNumber(qint64(std::lround(power))));
        time += 1.0;
    }
    return track;
}

const Track& ride()
{
    static const Track track = realisticRide();
    return track;
}

QByteArray trackFile(Activity& activity)
{
    activity.setTrackIsDirty(true); // written afresh each time
    return *activity.makeTrackFileWrapper()->regularFileContents();
}

const QByteArray& rideTrackFile()
{
    static const QByteArray file = trackFile(*Activity::activityWithTrack(ride()));
    return file;
}

QByteArray compressedStream(const QByteArray& file)
{
    return platform::KeyedUnarchiver::unarchivedObjectOfClasses({platform::ArchiveClass::Data}, file,
                                                                QStringLiteral("compressedTrackCache"))
        .toData();
}

void BM_WriteTrackFile(benchmark::State& state)
{
    const auto activity = Activity::activityWithTrack(ride());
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
    const QByteArray& file = rideTrackFile();
    for (auto _ : state) {
        const TrackRef track = Activity::trackFromTrackFileContents(file, QStringLiteral("bench"));
        if (!track || track->size() != size_t(kPoints) || (*track)[kPoints - 1].compare(ride().back()) != platform::OrderedSame)
            state.SkipWithError("track did not come back whole");
        benchmark::DoNotOptimize(track.get());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_ReadTrackFile)->Unit(benchmark::kMillisecond);

uLongf inflatedSize(const QByteArray& stream)
{
    z_stream probe{};
    probe.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.constData()));
    probe.avail_in = uInt(stream.size());
    inflateInit(&probe);
    Bytef sink[65536];
    do {
        probe.next_out = sink;
        probe.avail_out = sizeof sink;
    } while (inflate(&probe, Z_NO_FLUSH) == Z_OK);
    const uLongf size = probe.total_out;
    inflateEnd(&probe);
    return size;
}

// zlib's own one-call inflate of the stream into a fresh buffer of exactly the inflated
// size (known here, not to a reader); false unless it inflated the whole stream.
bool plainUncompress(const QByteArray& stream, uLongf size)
{
    const auto buffer = std::make_unique_for_overwrite<Bytef[]>(size);
    uLongf length = size;
    const int status =
        uncompress(buffer.get(), &length, reinterpret_cast<const Bytef*>(stream.constData()), uLong(stream.size()));
    benchmark::DoNotOptimize(buffer.get());
    return status == Z_OK && length == size;
}

// The floor of reading.
void BM_ZlibUncompressReference(benchmark::State& state)
{
    const QByteArray stream = compressedStream(rideTrackFile());
    const uLongf size = inflatedSize(stream);
    for (auto _ : state) {
        if (!plainUncompress(stream, size))
            state.SkipWithError("uncompress did not inflate the whole stream");
    }
    state.counters["compressed_bytes"] = double(stream.size());
    state.counters["inflated_bytes"] = double(size);
}
BENCHMARK(BM_ZlibUncompressReference)->Unit(benchmark::kMillisecond);

// Both in turn in every iteration, so that the ratio sees the same load on a shared
// machine: the time shown is the track read's, "over_uncompress" its ratio to the floor.
void BM_ReadTrackFileOverUncompress(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const QByteArray& file = rideTrackFile();
    const QByteArray stream = compressedStream(file);
    const uLongf size = inflatedSize(stream);
    Clock::duration reading{}, uncompressing{};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        const bool inflated = plainUncompress(stream, size);
        const Clock::time_point middle = Clock::now();
        const TrackRef track = Activity::trackFromTrackFileContents(file, QStringLiteral("bench"));
        const Clock::time_point end = Clock::now();
        if (!inflated || !track || track->size() != size_t(kPoints))
            state.SkipWithError("a reader did not read the whole file");
        uncompressing += middle - start;
        reading += end - middle;
        state.SetIterationTime(std::chrono::duration<double>(end - middle).count());
    }
    state.counters["over_uncompress"] = std::chrono::duration<double>(reading) / std::chrono::duration<double>(uncompressing);
    state.counters["uncompress_ms"] =
        1000.0 * std::chrono::duration<double>(uncompressing).count() / double(state.iterations());
}
BENCHMARK(BM_ReadTrackFileOverUncompress)->UseManualTime()->Unit(benchmark::kMillisecond);

// The two halves of reading: inflating the stream with our wrapper, and decoding the
// inflated archive.
void BM_InflateTrackFileStream(benchmark::State& state)
{
    const QByteArray stream = compressedStream(rideTrackFile());
    qsizetype inflatedBytes = 0;
    for (auto _ : state) {
        const std::optional<QByteArray> archive = zlibInflate(stream);
        inflatedBytes = archive ? archive->size() : 0;
        benchmark::DoNotOptimize(archive);
    }
    state.counters["inflated_bytes"] = double(inflatedBytes);
}
BENCHMARK(BM_InflateTrackFileStream)->Unit(benchmark::kMillisecond);

void BM_DecodeTrackArchive(benchmark::State& state)
{
    const QByteArray archive = *zlibInflate(compressedStream(rideTrackFile()));
    for (auto _ : state) {
        const auto coder = platform::KeyedUnarchiver::create(archive);
        const auto track = decodeTrackForKey(*coder, QStringLiteral("track"));
        if (!track || track->size() != size_t(kPoints))
            state.SkipWithError("track did not come back whole");
        benchmark::DoNotOptimize(track);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_DecodeTrackArchive)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
