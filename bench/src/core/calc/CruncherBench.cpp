// Track generations of the data cruncher over a 100,000-point ride (a long ultra), beside the
// plain pass of geodesic distances between consecutive points that dominates distance work.
#include "LongRide.h"

#include "src/core/calc/TarvikDataCruncher.h"
#include "src/core/library/TarvikDocumentZones.h"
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

// ---- zone and gear distributions: counted, no chart point made per track point ----

// Counts the ride into zones as a pie chart does; the references are the heart-rate sequence
// (time basis) and the geodesic pass (distance basis).
void distribution(benchmark::State& state, const Activity& ride, int basis, int chartType,
                  const TarvikDocumentZones* zones, double factor, bool handStepDistances)
{
    const auto steps = std::make_shared<const TrackStepDistances>(*ride.track());
    for (auto _ : state) {
        auto cruncher = TarvikDataCruncher::cruncherForActivity(ride, nullptr);
        cruncher->setStrictlyUseMetricUnits(true);
        if (handStepDistances)
            cruncher->setTrackStepDistances(steps);
        const QZChartPoints points = cruncher->generateDistributionForBasis(
            basis, chartType, 0, zones, factor, 0.0, 1, 0, ride.numberOfTrackPoints() - 1);
        if (points.size() < 2)
            std::abort();
        benchmark::DoNotOptimize(points.data());
    }
    state.SetItemsProcessed(state.iterations() * ride.numberOfTrackPoints());
}

void BM_HeartRateZoneDistribution(benchmark::State& state)
{
    static const auto zones = TarvikDocumentZones::zonesForChartType(PVChartTypeHeartRate);
    // Zones in per cent of a maximum heart rate of 185.
    distribution(state, *activity(), PVChartBasisTime, PVChartTypeHeartRate, zones.get(), 185.0, false);
}
BENCHMARK(BM_HeartRateZoneDistribution)->Unit(benchmark::kMillisecond);

// The cruncher makes the step distances it needs, or (as the zones index does for every chart
// type of one activity) is handed them.
void BM_SpeedZoneDistribution(benchmark::State& state)
{
    static const auto zones = TarvikDocumentZones::zonesForChartType(PVChartTypeSpeed);
    distribution(state, *activity(), PVChartBasisTime, PVChartTypeSpeed, zones.get(), 3.6, state.range(0) != 0);
}
BENCHMARK(BM_SpeedZoneDistribution)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_MirroredGradientDistribution(benchmark::State& state)
{
    static const auto zones = TarvikDocumentZones::zonesForChartType(PVChartTypeGradient);
    distribution(state, *activity(), PVChartBasisDistance, PVChartTypeGradient, zones.get(), 1.0, state.range(0) != 0);
}
BENCHMARK(BM_MirroredGradientDistribution)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same ride shifting through two chainrings and eleven cogs.
void BM_GearDistribution(benchmark::State& state)
{
    static const auto ride = [] {
        Track track = *activity()->track();
        for (size_t index = 0; index < track.size(); ++index) {
            const qint64 cog = qint64(index / 97 % 11);
            track[index].setGearInfoFrontNumber(1 + qint64(index / 1500 % 2), index / 1500 % 2 ? 50 : 34, cog + 1,
                                                11 + 2 * cog);
        }
        return tarvik::test::activityWithTrack(std::move(track));
    }();
    distribution(state, *ride, PVChartBasisTime, PVChartTypeGears, nullptr, 1.0, false);
}
BENCHMARK(BM_GearDistribution)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return tarvik::bench::runBenchmarks(argc, argv);
}
