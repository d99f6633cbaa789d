// Encoding and decoding a keyed archive shaped like a long track: 100,000
// objects of 8 keys each.
#include "platform/archive/Coding.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"

#include <benchmark/benchmark.h>

namespace {

// The number of points in the track, and thus the items counted per encode or decode.
constexpr int kPoints = 100000;

// Five doubles and three integers, each stored under its own short key, which gives the 8 keys per
// object.
struct BenchPoint : platform::Coding {
    double time = 0, latitude = 0, longitude = 0, altitude = 0, distance = 0;
    qint64 heartRate = 0, cadence = 0, power = 0;

    QString codingClassName() const override { return QStringLiteral("BenchPoint"); }
    // The key names written here must match those read in decode, or decode reads values that were
    // never stored.
    void encodeWithCoder(platform::KeyedArchiver& coder) const override
    {
        coder.encodeDouble(time, QStringLiteral("time"));
        coder.encodeDouble(latitude, QStringLiteral("lat"));
        coder.encodeDouble(longitude, QStringLiteral("lon"));
        coder.encodeDouble(altitude, QStringLiteral("alt"));
        coder.encodeDouble(distance, QStringLiteral("dist"));
        coder.encodeInteger(heartRate, QStringLiteral("hr"));
        coder.encodeInteger(cadence, QStringLiteral("cad"));
        coder.encodeInteger(power, QStringLiteral("pwr"));
    }
    // Registered with the archive as the factory for the "BenchPoint" class name in makeTrack.
    static std::shared_ptr<BenchPoint> decode(platform::KeyedUnarchiver& coder)
    {
        auto point = std::make_shared<BenchPoint>();
        point->time = coder.decodeDouble(QStringLiteral("time"));
        point->latitude = coder.decodeDouble(QStringLiteral("lat"));
        point->longitude = coder.decodeDouble(QStringLiteral("lon"));
        point->altitude = coder.decodeDouble(QStringLiteral("alt"));
        point->distance = coder.decodeDouble(QStringLiteral("dist"));
        point->heartRate = coder.decodeInteger(QStringLiteral("hr"));
        point->cadence = coder.decodeInteger(QStringLiteral("cad"));
        point->power = coder.decodeInteger(QStringLiteral("pwr"));
        return point;
    }
};

std::vector<std::shared_ptr<BenchPoint>> makeTrack()
{
    // Registration happens before any archive is built, so the class name is known both when
    // encoding and when decoding.
    platform::registerCodingClass<BenchPoint>(QStringLiteral("BenchPoint"), platform::ArchiveClass::Object,
                                              &BenchPoint::decode);
    std::vector<std::shared_ptr<BenchPoint>> track;
    track.reserve(kPoints);
    for (int i = 0; i < kPoints; ++i) {
        auto point = std::make_shared<BenchPoint>();
        // The values vary by point; for i = 1000, latitude is 47.001, longitude 8.002, altitude
        // 400.0 (since 1000 % 500 is 0) and heart rate 160.
        point->time = i;
        point->latitude = 47.0 + i * 1e-6;
        point->longitude = 8.0 + i * 2e-6;
        point->altitude = 400.0 + (i % 500) * 0.1;
        point->distance = i * 3.1;
        point->heartRate = 120 + i % 60;
        point->cadence = 80 + i % 20;
        point->power = 200 + i % 150;
        track.push_back(std::move(point));
    }
    return track;
}

QByteArray encodeTrack(const std::vector<std::shared_ptr<BenchPoint>>& track)
{
    platform::KeyedArchiver archiver;
    // For this track the two sizes given are 100,000 and 900,000.
    archiver.reserve(track.size(), track.size() * 9);
    QList<platform::CodedValue> items;
    items.reserve(qsizetype(track.size()));
    for (const auto& point : track)
        items.append(platform::CodedValue(point));
    // All points go into one array stored under the single key "points", which BM_DecodeTrack
    // reads back.
    archiver.encodeObject(platform::CodedValue::array(std::move(items)), QStringLiteral("points"));
    archiver.finishEncoding();
    return archiver.encodedData();
}

void BM_EncodeTrack(benchmark::State& state)
{
    const auto track = makeTrack();
    for (auto _ : state)
        benchmark::DoNotOptimize(encodeTrack(track));
    state.SetItemsProcessed(state.iterations() * kPoints);
    // One extra encode after the timed loop, only to report the archive's size.
    state.counters["bytes"] = double(encodeTrack(track).size());
}
BENCHMARK(BM_EncodeTrack)->Unit(benchmark::kMillisecond);

void BM_DecodeTrack(benchmark::State& state)
{
    // The archive is built once, outside the timed loop.
    const QByteArray data = encodeTrack(makeTrack());
    // Decoding names both the array class and the point class, since the "points" value holds an
    // array of BenchPoint objects.
    const QStringList allowed{platform::ArchiveClass::Array, QStringLiteral("BenchPoint")};
    for (auto _ : state) {
        // A new unarchiver on each iteration, so each decode starts from the beginning of the same
        // data.
        platform::KeyedUnarchiver coder(data);
        const platform::CodedValue points = coder.decodeObjectOfClasses(allowed, QStringLiteral("points"));
        // A count other than 100,000 ends the run with an error instead of timing a partial
        // decode.
        if (points.items().size() != kPoints)
            state.SkipWithError("wrong number of points");
        benchmark::DoNotOptimize(points);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_DecodeTrack)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
