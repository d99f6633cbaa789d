// Thinning a 360,000-point noisy series for 1,920 pixels (a new zoom level each time) and
// smoothing it with a 30-unit window; the reference reads every value of every point once.
#include "framework/chart/QZChartSeries.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace {

// One series is built on first use and shared by every benchmark here, so each one starts from
// what the previous left: thinning changes the points' visibility, and the smoothing and reference
// sweep read the same points. The fixed seed gives every run identical data, so timings compare
// across runs. Items processed are always the full point count per iteration, not the points that
// stay visible.
constexpr qint64 kPoints = 360000;
constexpr double kWidth = 1920;

std::shared_ptr<QZChartSeries> noisySeries()
{
    std::mt19937 random(20261214);
    std::normal_distribution<double> noise(0.0, 2.5);
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    QZChartPoints points;
    points.reserve(size_t(kPoints));
    for (qint64 i = 0; i < kPoints; ++i) {
        // The base level steps every 40,000 points through five levels, 120 to 160 (e.g. point
        // 85,000: 85000 / 40000 = 2, so level 140). On top sit Gaussian noise with deviation 2.5
        // and a sine of amplitude 6 repeating about every 5,655 points.
        double value = 120 + 10 * double((i / 40000) % 5) + noise(random) + 6 * std::sin(double(i) / 900.0);
        // About 4 points in 10,000, roughly 144 over the series, get a 35-unit spike.
        if (chance(random) < 0.0004)
            value += 35;
        points.push_back(
            std::make_shared<QZChartPoint>(QString(), std::vector<std::optional<double>>{value}, 1.0, i, i));
    }
    auto series = std::make_shared<QZChartSeries>();
    series->setDisplayType(1);
    series->addPoints(std::move(points));
    return series;
}

QZChartSeries& sharedSeries()
{
    // The static keeps the 360,000 points for the whole process instead of rebuilding them per
    // benchmark.
    static const std::shared_ptr<QZChartSeries> series = noisySeries();
    return *series;
}

void BM_ThinFor1920Pixels(benchmark::State& state)
{
    QZChartSeries& series = sharedSeries();
    double yPixelsPerUnit = 2.5;
    qint64 visible = 0;
    for (auto _ : state) {
        // A new vertical scale is a new zoom level: the series thins from scratch.
        yPixelsPerUnit += 1e-9;
        series.reduceVisibleDataPoints(yPixelsPerUnit, kWidth, 0);
        series.setNanPointsVisible(false);
    }
    // Counted once after the loop, so the counter reports what the last thinning left visible.
    for (const auto& point : series.pointsData())
        visible += point->visible ? 1 : 0;
    state.counters["visible_points"] = double(visible);
    state.counters["epsilon_px"] = series.lastReductionEpsilon();
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_ThinFor1920Pixels)->Unit(benchmark::kMillisecond);

void BM_ThinWithoutColumnPrePass(benchmark::State& state)
{
    QZChartSeries& series = sharedSeries();
    // Turned off for this benchmark only and back on after the loop, so later benchmarks on the
    // shared series run with the pre-pass.
    series.setUsesColumnPrePass(false);
    double yPixelsPerUnit = 2.5;
    for (auto _ : state) {
        yPixelsPerUnit += 1e-9;
        series.reduceVisibleDataPoints(yPixelsPerUnit, kWidth, 0);
    }
    series.setUsesColumnPrePass(true);
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_ThinWithoutColumnPrePass)->Unit(benchmark::kMillisecond);

void BM_SmoothWith30UnitWindow(benchmark::State& state)
{
    QZChartSeries& series = sharedSeries();
    for (auto _ : state) {
        // Repeated every iteration, so the preparation is part of each timed smoothing.
        series.prepareForApplyingRollingInterpolation();
        series.applyRollingInterpolation(30, true);
    }
    // Read after the last smoothing.
    state.counters["average"] = series.averageValue();
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_SmoothWith30UnitWindow)->Unit(benchmark::kMillisecond);

// Reference: one plain sweep reading every value of every point once.
void BM_ReferenceSweepOfEveryValue(benchmark::State& state)
{
    const QZChartSeries& series = sharedSeries();
    for (auto _ : state) {
        double sum = 0;
        qint64 values = 0;
        for (const auto& point : series.pointsData())
            for (const QZChartDataPointValue& value : point->pointValues()) {
                sum += value.doubleValue();
                ++values;
            }
        benchmark::DoNotOptimize(sum);
        // Each point was built with one value, so a full sweep counts exactly kPoints.
        if (values != kPoints)
            state.SkipWithError("the sweep missed values");
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_ReferenceSweepOfEveryValue)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
