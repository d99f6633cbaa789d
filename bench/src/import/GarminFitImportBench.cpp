// The FIT import of the benchmark pair (fit-large/sample.fit and large.fit) from memory into a
// fresh import data set, in bytes per second. Goal: at most 4x the decoder alone on the same
// file, measured beside it in the same run (the decoder reporting to a delegate that only
// counts). Also beside it the file CRC test over the same bytes, a pass that reads every byte once.
#include "bench/src/import/fit/CountingFitDelegate.h"
#include "src/core/model/Activity.h"
#include "src/import/GarminFitImport.h"
#include "src/import/TarvikDataImport.h"
#include "src/import/fit/GarminFitDecoder.h"

#include <QFile>
#include <benchmark/benchmark.h>

namespace {

QByteArray readSample(const QString& name)
{
    QFile file(QStringLiteral(TARVIK_TESTDATA_DIR "/fit-large/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void import(benchmark::State& state, const QString& name, qint64 minimumPoints)
{
    const QByteArray data = readSample(name);
    qint64 points = 0;
    for (auto _ : state) {
        TarvikDataImport importData;
        if (!importFitData(importData, data))
            state.SkipWithError("the file did not import");
        points = 0;
        for (const auto& activity : importData.data().activities())
            points += activity->countOfTrack();
        if (points < minimumPoints)
            state.SkipWithError("points are missing");
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * data.size());
    state.counters["points"] = double(points);
}

void decoderReference(benchmark::State& state, const QString& name, std::size_t minimumPoints)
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
    state.counters["points"] = double(delegate.points);
}

void crcReference(benchmark::State& state, const QString& name)
{
    const QByteArray data = readSample(name);
    for (auto _ : state)
        if (!GarminFitDecoder::isValidFitData(data))
            state.SkipWithError("CRC");
    state.SetBytesProcessed(std::int64_t(state.iterations()) * data.size());
}

} // namespace

BENCHMARK_CAPTURE(import, large, QStringLiteral("large.fit"), 40000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decoderReference, large, QStringLiteral("large.fit"), 40000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(crcReference, large, QStringLiteral("large.fit"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(import, sample, QStringLiteral("sample.fit"), 4000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decoderReference, sample, QStringLiteral("sample.fit"), 4000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(crcReference, sample, QStringLiteral("sample.fit"))->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
