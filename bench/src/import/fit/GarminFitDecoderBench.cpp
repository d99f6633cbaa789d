// GarminFitDecoder over the benchmark pair (fit-large/sample.fit and large.fit) from memory, to a
// delegate that only counts the callbacks; the goal for large.fit is at most 30 ms. Beside it the
// file CRC test of a whole file (isValidFitData) and zlib's crc32 over the same bytes, a plain
// library pass that reads every byte. bytes_per_second shows the cost per byte of both files.
#include "bench/src/import/fit/CountingFitDelegate.h"
#include "src/import/fit/GarminFitDecoder.h"

#include <QFile>
#include <benchmark/benchmark.h>
#include <zlib.h>

namespace {

QByteArray readSample(const QString& name)
{
    QFile file(QStringLiteral(TARVIK_TESTDATA_DIR "/fit-large/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void decode(benchmark::State& state, const QString& name, std::size_t minimumPoints)
{
    const QByteArray data = readSample(name);
    tarvik::bench::CountingFitDelegate delegate;
    for (auto _ : state) {
        delegate = tarvik::bench::CountingFitDelegate();
        GarminFitDecoder decoder;
        decoder.setDelegate(&delegate);
        if (!decoder.decodeData(data) || delegate.points < minimumPoints)
            state.SkipWithError("the file did not decode whole");
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * data.size());
    state.counters["callbacks"] = double(delegate.callbacks);
    state.counters["points"] = double(delegate.points);
}

void crcTest(benchmark::State& state, const QString& name)
{
    const QByteArray data = readSample(name);
    for (auto _ : state) {
        if (!GarminFitDecoder::isValidFitData(data))
            state.SkipWithError("CRC");
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * data.size());
}

void crcReference(benchmark::State& state, const QString& name)
{
    const QByteArray data = readSample(name);
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * data.size());
}

void BM_GarminFitDecoder_Sample(benchmark::State& state) { decode(state, "sample.fit", 4000); }
void BM_GarminFitDecoder_Large(benchmark::State& state) { decode(state, "large.fit", 40000); }
void BM_IsValidFitData_Large(benchmark::State& state) { crcTest(state, "large.fit"); }
void BM_Reference_Crc32_Large(benchmark::State& state) { crcReference(state, "large.fit"); }

} // namespace

BENCHMARK(BM_GarminFitDecoder_Sample)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GarminFitDecoder_Large)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IsValidFitData_Large)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reference_Crc32_Large)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
