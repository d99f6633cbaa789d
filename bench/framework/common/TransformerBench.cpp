#include "framework/common/transformers/DisplayValueTransformers.h"
#include "framework/common/transformers/TimeIntervalValueTransformer.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

// A list of activities formats a few texts per row on every redraw.
namespace {

// Texts of a steadily growing value, so that no two calls format the same number.
void formatTexts(benchmark::State& state, const platform::ValueTransformer& transformer, double step)
{
    double value = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(transformer.transformedValue(value));
        value += step;
    }
}

void BM_TimeIntervalText(benchmark::State& state)
{
    formatTexts(state, TimeIntervalValueTransformer(), 37.3);
}
BENCHMARK(BM_TimeIntervalText);

void BM_DistanceDisplayText(benchmark::State& state)
{
    formatTexts(state, DistanceDisplayValueTransformer(), 123.4);
}
BENCHMARK(BM_DistanceDisplayText);

void BM_PaceParse(benchmark::State& state)
{
    PaceValueTransformer transformer;
    const QVariant text = QStringLiteral("4:35");
    for (auto _ : state)
        benchmark::DoNotOptimize(transformer.reverseTransformedValue(text));
}
BENCHMARK(BM_PaceParse);

} // namespace

int main(int argc, char** argv)
{
    // The preferences read user defaults: keep them away from the user's own.
    QTemporaryDir defaults;
    qputenv("TARVIK_USER_DEFAULTS", defaults.filePath(QStringLiteral("Tarvik.plist")).toLocal8Bit());
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
