// Trimming a tenth off the start of one long activity in an observed document with undo, and
// undoing that trim, at 1, 2 and 4 million points: the time per point must stay flat as the
// track grows. The reference in the same run is the plain work a trim cannot avoid: copying
// the kept points into a new vector and one geodesic pass over them (checked to have read
// every point).
#include "bench/support/OffscreenBenchmarks.h"
#include "src/core/calc/TarvikActivityCalculations.h"
#include "src/core/data/TarvikData.h"
#include "src/core/library/LibraryRegistration.h"
#include "src/core/model/ModelRegistration.h"

#include "framework/map/QZMapCoordinate.h"

#include "platform/core/UndoManager.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

namespace {

// A ride recorded once a second: position, altitude, distance, speed, heart rate, cadence
// and power all present, as on a bike computer.
Track longRide(qint64 points)
{
    Track track;
    track.reserve(size_t(points));
    double latitude = 47.3769, longitude = 8.5417, distance = 0.0;
    for (qint64 i = 0; i < points; ++i) {
        const double speed = 8.0 + 3.0 * std::sin(double(i) / 700.0);
        const double heading = double(i) / 5000.0;
        latitude += speed * std::cos(heading) / 111000.0;
        longitude += speed * std::sin(heading) / 75000.0;
        distance += speed;
        track.emplace_back(platform::Date(650000000.0 + double(i)), 0.0, latitude, longitude,
                           400.0 + 120.0 * std::sin(double(i) / 900.0), TrackPointNumber(distance),
                           TrackPointNumber(speed), TrackPointNumber(),
                           TrackPointNumber(qint64(130 + 20 * std::sin(double(i) / 600.0))),
                           TrackPointNumber(qint64(85 + i % 7)), TrackPointNumber(qint64(180 + i % 90)));
    }
    return track;
}

struct Document {
    explicit Document(qint64 points)
    {
        undo.setGroupsByEvent(false);
        data->setUndoManager(&undo);
        activity = Activity::activityWithTrack(longRide(points));
        activity->setActivityTypeId(QStringLiteral("Biking"));
        undo.beginUndoGrouping();
        data->addActivity(activity);
        undo.endUndoGrouping();
        undo.removeAllActions();
    }

    void trim()
    {
        undo.beginUndoGrouping();
        activity->trimTrackBefore(activity->numberOfTrackPoints() / 10);
        undo.endUndoGrouping();
    }

    platform::UndoManager undo;
    TarvikData::Ref data = TarvikData::makeNew();
    platform::Ref<Activity> activity;
};

void checkCount(benchmark::State& state, const Activity& activity, qint64 expected)
{
    const TrackRef points = activity.track();
    if (!points || qint64(points->size()) != expected || activity.numberOfTrackPoints() != expected)
        state.SkipWithError("the track does not have the expected points");
}

void BM_TrimTrack(benchmark::State& state)
{
    const qint64 points = state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        auto document = std::make_unique<Document>(points);
        state.ResumeTiming();
        document->trim();
        state.PauseTiming();
        checkCount(state, *document->activity, points - points / 10);
        document.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * points);
}
BENCHMARK(BM_TrimTrack)->Arg(1000000)->Arg(2000000)->Arg(4000000)->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_UndoTrimTrack(benchmark::State& state)
{
    const qint64 points = state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        auto document = std::make_unique<Document>(points);
        document->trim();
        state.ResumeTiming();
        document->undo.undo();
        state.PauseTiming();
        checkCount(state, *document->activity, points);
        document.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * points);
}
BENCHMARK(BM_UndoTrimTrack)->Arg(1000000)->Arg(2000000)->Arg(4000000)->Iterations(2)->Unit(benchmark::kMillisecond);

// The floor: the kept points copied into a new vector and read once for their distances.
void BM_ReferenceCopyAndPass(benchmark::State& state)
{
    const qint64 points = state.range(0);
    const Track ride = longRide(points);
    for (auto _ : state) {
        Track kept(ride.begin() + points / 10, ride.end());
        double sum = 0.0;
        for (size_t index = 1; index < kept.size(); ++index)
            sum += QZMapGeodesicDistance(kept[index - 1].coordinate().latitude(), kept[index - 1].coordinate().longitude(),
                                         kept[index].coordinate().latitude(), kept[index].coordinate().longitude());
        if (!(sum > 0.0) || qint64(kept.size()) != points - points / 10)
            std::abort();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * points);
}
BENCHMARK(BM_ReferenceCopyAndPass)->Arg(1000000)->Arg(2000000)->Arg(4000000)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return tarvik::bench::runOffscreenBenchmarks<QGuiApplication>(argc, argv, [] {
        registerModelClasses();
        registerLibraryClasses();
        TarvikData::registerCoding();
        TarvikActivityCalculations::install();
    });
}
