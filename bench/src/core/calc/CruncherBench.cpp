// Track generations of the data cruncher over a 100,000-point ride (a long ultra), beside the
// plain pass of geodesic distances between consecutive points that dominates distance work.
#include "LongRide.h"

#include "src/core/calc/TarvikDataCruncher.h"
#include "src/core/model/Activity.h"

#include "framework/common/ChartTypes.h"

namespace {

constexpr qsizetype kPoints = 100000;

const std::shared_ptr<Activity>& activity()
{
    static const std::shared_ptr<Activity> ride = tarvik::test::activityWithTrack(tarvik::bench::longRide(kPoints));
    return ride;
}

// The same ride without altitudes, but for the first and last point when `keepEnds`.
std::shared_ptr<Activity> withoutAltitudes(bool keepEnds)
{
    Track track = *activity()->track();
    for (size_t index = keepEnds ? 1 : 0; index < track.size() - (keepEnds ? 1 : 0); ++index) {
        track[index].coordinate().setAltitudeRaw(0.0);
        track[index].coordinate().setAltitude(0.0);
    }
    return tarvik::test::activityWithTrack(std::move(track));
}

// Each round makes a cruncher, as the charts and calculations do, and lets the result go.
template <class Points, class Generate>
void crunch(benchmark::State& state, const Activity& ride, qsizetype fewestPoints, Generate generate)
{
    for (auto _ : state) {
        auto cruncher = TarvikDataCruncher::cruncherForActivity(ride, nullptr);
        const std::optional<Points> points = generate(*cruncher);
        if (!points || qsizetype(points->size()) < fewestPoints)
            std::abort();
        benchmark::DoNotOptimize(points->data());
    }
    state.SetItemsProcessed(state.iterations() * ride.numberOfTrackPoints());
}

void BM_GeodesicPassReference(benchmark::State& state)
{
    tarvik::bench::measureGeodesicPass(state, *activity()->track());
}
BENCHMARK(BM_GeodesicPassReference)->Unit(benchmark::kMillisecond);

void BM_HeartRateSequence(benchmark::State& state)
{
    crunch<QZChartPoints>(state, *activity(), kPoints / 2, [](TarvikDataCruncher& cruncher) {
        return cruncher.generateSequenceForBasis(PVChartBasisTime, PVChartTypeHeartRate, 0);
    });
}
BENCHMARK(BM_HeartRateSequence)->Unit(benchmark::kMillisecond);

void BM_HeartRateSequenceCompact(benchmark::State& state)
{
    crunch<CrunchedValues>(state, *activity(), kPoints / 2, [](TarvikDataCruncher& cruncher) {
        return cruncher.generateSequenceForBasis<CrunchedValues>(PVChartBasisTime, PVChartTypeHeartRate, 0);
    });
}
BENCHMARK(BM_HeartRateSequenceCompact)->Unit(benchmark::kMillisecond);

void BM_SpeedSequence(benchmark::State& state)
{
    crunch<QZChartPoints>(state, *activity(), kPoints / 2, [](TarvikDataCruncher& cruncher) {
        return cruncher.generateSequenceForBasis(PVChartBasisTime, PVChartTypeSpeed, 0);
    });
}
BENCHMARK(BM_SpeedSequence)->Unit(benchmark::kMillisecond);

void BM_ElevationSequence(benchmark::State& state)
{
    crunch<QZChartPoints>(state, *activity(), kPoints / 2, [](TarvikDataCruncher& cruncher) {
        return cruncher.generateSequenceForBasis(PVChartBasisTime, PVChartTypeElevation, 0);
    });
}
BENCHMARK(BM_ElevationSequence)->Unit(benchmark::kMillisecond);

// Nothing to interpolate from: every value is NaN, found without distances.
void BM_ElevationSequenceWithoutAltitudes(benchmark::State& state)
{
    static const auto ride = withoutAltitudes(false);
    crunch<QZChartPoints>(state, *ride, kPoints / 2, [](TarvikDataCruncher& cruncher) {
        return cruncher.generateSequenceForBasis(PVChartBasisTime, PVChartTypeElevation, 0);
    });
}
BENCHMARK(BM_ElevationSequenceWithoutAltitudes)->Unit(benchmark::kMillisecond);

// Every point between the first and the last interpolated by its distances to them: one pass
// of step distances on top of the sequence.
void BM_ElevationSequenceBetweenTwoAltitudes(benchmark::State& state)
{
    static const auto ride = withoutAltitudes(true);
    crunch<QZChartPoints>(state, *ride, kPoints / 2, [](TarvikDataCruncher& cruncher) {
        return cruncher.generateSequenceForBasis(PVChartBasisTime, PVChartTypeElevation, 0);
    });
}
BENCHMARK(BM_ElevationSequenceBetweenTwoAltitudes)->Unit(benchmark::kMillisecond);

void BM_SpeedSplitsOf1km(benchmark::State& state)
{
    crunch<QZChartPoints>(state, *activity(), 100, [](TarvikDataCruncher& cruncher) {
        return cruncher.generateSplitsForBasis(PVChartBasisDistance, 1000.0, PVChartTypeSpeed, 0);
    });
}
BENCHMARK(BM_SpeedSplitsOf1km)->Unit(benchmark::kMillisecond);

void BM_GradientSplitsOf60s(benchmark::State& state)
{
    crunch<QZChartPoints>(state, *activity(), 100, [](TarvikDataCruncher& cruncher) {
        return cruncher.generateSplitsForBasis(PVChartBasisTime, 60.0, PVChartTypeGradient, 0);
    });
}
BENCHMARK(BM_GradientSplitsOf60s)->Unit(benchmark::kMillisecond);

void BM_NormalizedSpeedSplitsOf30s(benchmark::State& state)
{
    crunch<QZChartPoints>(state, *activity(), 100, [](TarvikDataCruncher& cruncher) {
        return cruncher.generateSplitsForBasis(PVChartBasisTime, 30.0, PVChartTypeNormSpeed, 0);
    });
}
BENCHMARK(BM_NormalizedSpeedSplitsOf30s)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return tarvik::bench::runBenchmarks(argc, argv);
}
