#include "bench/support/OffscreenBenchmarks.h"
#include "framework/drawing/TarvikResources.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

// Tiles and lists ask for the same icon many times per redraw: the hit is the hot path.
namespace {

void BM_CachedIcon(benchmark::State& state)
{
    QZImageCache& cache = TarvikResources::sharedResources();
    const platform::Color colour = platform::Color::calibratedRGB(0.2, 0.4, 0.6);
    cache.tintedScaledImageNamed(QStringLiteral("wib_rain"), colour, QSizeF(24, 24));
    for (auto _ : state)
        benchmark::DoNotOptimize(cache.tintedScaledImageNamed(QStringLiteral("wib_rain"), colour, QSizeF(24, 24)));
}
BENCHMARK(BM_CachedIcon);

// First use of a key: load the template, tint and scale it.
void BM_TintNewIcon(benchmark::State& state)
{
    QZImageCache& cache = TarvikResources::sharedResources();
    double side = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cache.tintedScaledImageNamed(QStringLiteral("wib_snow"), platform::Color::black(), QSizeF(side, side)));
        side += 0.001;
    }
}
BENCHMARK(BM_TintNewIcon);

} // namespace

int main(int argc, char** argv)
{
    return tarvik::bench::runOffscreenBenchmarks<QGuiApplication>(argc, argv);
}
