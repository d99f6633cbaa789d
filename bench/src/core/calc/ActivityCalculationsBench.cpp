// The activity calculations over a 100,000-point ride with positions, altitude, heart rate and
// power, beside the plain pass of geodesic distances between consecutive points.
#include "LongRide.h"

#include "src/core/calc/ActivityEffort.h"
#include "src/core/calc/ActivityStops.h"
#include "src/core/calc/BestSegments.h"
#include "src/core/calc/TrackStatistics.h"
#include "src/core/calc/TrackStepDistances.h"
#include "src/core/library/TarvikAthlete.h"
#include "src/core/model/Activity.h"

#include <cmath>
#include <cstdlib>

namespace {

// The point count is the size of the generated ride, the last index (kPoints - 1) of the range
// handed to the statistics pass, and the per-round item count reported by every benchmark.
constexpr qsizetype kPoints = 100000;
// The stretch without positions sits in the middle: it starts at (100000 - 50000) / 2 = 25000 and
// ends at index 74999.
constexpr qsizetype kStretchWithoutPositions = 50000;
// Spread over the stretch, this gives one forced stop every 50000 / 5000 = 10 points.
constexpr qsizetype kForcedStops = 5000;

// The long ride with power added.
Track longRideWithPower()
{
    Track ride = tarvik::bench::longRide(kPoints);
    // Power swings between 120 and 240 around 180, one cycle about every 1885 points; index 0
    // gives 180. The qint64 cast truncates. Every value stays positive, which the averagePower
    // check in the statistics benchmark relies on.
    for (size_t index = 0; index < ride.size(); ++index)
        ride[index].setPower(qint64(180.0 + 60.0 * std::sin(double(index) / 300.0)));
    return ride;
}

const Track& rideTrack()
{
    // The function-local static builds the ride once, on first use. It is shared by every
    // benchmark, so building it is never timed.
    static const Track track = longRideWithPower();
    return track;
}

std::shared_ptr<Activity> rideActivity(Track track)
{
    // rideActivity takes its track by value, so callers passing rideTrack() hand over a copy and
    // the shared track is never changed.
    auto activity = tarvik::test::activityWithTrack(std::move(track));
    activity->setMaxSpeed(20.0);
    // The duration is three days, 3 × 86400 = 259,200 seconds.
    activity->setDuration(3.0 * 86400.0);
    return activity;
}

const std::shared_ptr<Activity>& activity()
{
    static const std::shared_ptr<Activity> ride = rideActivity(rideTrack());
    return ride;
}

// The ride whose middle lost its positions, with evenly spread forced stops in that stretch.
const std::shared_ptr<Activity>& activityWithForcedStops()
{
    // The lambda runs once. It edits a copy of the shared track, so activity() keeps all its
    // positions.
    static const std::shared_ptr<Activity> ride = [] {
        Track track = rideTrack();
        const qsizetype first = (kPoints - kStretchWithoutPositions) / 2;
        const qsizetype every = kStretchWithoutPositions / kForcedStops;
        for (qsizetype index = first; index < first + kStretchWithoutPositions; ++index) {
            track[size_t(index)].coordinate() = GeoCoordinate();
            // A point becomes a forced stop when (index - 25000) % 10 == 9. That marks 25009,
            // 25019, …, 74999, which is exactly 5000 points.
            if ((index - first) % every == every - 1)
                track[size_t(index)].setIsForcedStop(true);
        }
        return rideActivity(std::move(track));
    }();
    return ride;
}

platform::Ref<TarvikAthlete> athleteFor(const Activity& ride)
{
    const auto athlete = TarvikAthlete::initForImport();
    // The birthday lies 35 years of 365.25 days before the ride's date. The single weight-history
    // item is dated a week before the ride.
    athlete->setBirthDay(ride.date()->addingTimeInterval(-35 * 365.25 * 86400.0));
    auto item = std::make_shared<TarvikAthleteWeightHistoryItem>(ride.date()->addingTimeInterval(-7 * 86400.0), 75.0,
                                                                 50, 190, AthleteLogNumber());
    item->setLactateThresholdPower(250.0);
    item->setLactateThresholdTrimp(200.0);
    athlete->appendToWeightHistory(item);
    return athlete;
}

void BM_GeodesicPassReference(benchmark::State& state)
{
    tarvik::bench::measureGeodesicPass(state, *activity()->track());
}
BENCHMARK(BM_GeodesicPassReference)->Unit(benchmark::kMillisecond);

// The pass computes its own distances.
void BM_StatisticsPass(benchmark::State& state)
{
    const Activity& ride = *activity();
    for (auto _ : state) {
        TrackStatistics results;
        // A fresh TrackStatistics is made each round, so no result carries over. The range covers
        // every point, 0 to kPoints - 1.
        calculateAutomaticPropertiesInTrack(ride, *ride.track(), 0, kPoints - 1, results);
        // Written as !(x > 0.0), the test also aborts on a NaN distance.
        if (!(results.rawDistance > 0.0) || results.averagePower <= 0)
            std::abort();
        benchmark::DoNotOptimize(results);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_StatisticsPass)->Unit(benchmark::kMillisecond);

// With the step-distance table of the calculation run, made once outside the loop.
void BM_StatisticsPassWithStepTable(benchmark::State& state)
{
    const Activity& ride = *activity();
    // The table is built before the timing loop, so only its use is measured.
    const TrackStepDistances steps(*ride.track());
    for (auto _ : state) {
        TrackStatistics results;
        calculateAutomaticPropertiesInTrack(ride, *ride.track(), 0, kPoints - 1, results, &steps);
        if (!(results.rawDistance > 0.0))
            std::abort();
        benchmark::DoNotOptimize(results);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_StatisticsPassWithStepTable)->Unit(benchmark::kMillisecond);

void stopDetection(benchmark::State& state, Activity& ride)
{
    for (auto _ : state) {
        bool longIntervals = false;
        // The threshold is 1.5 / 3.6 ≈ 0.417. Detection writes into the ride it is given, so every
        // round after the first runs on an activity already marked by the previous round.
        findStopsWithThreshold(ride, 1.5 / 3.6, true, &longIntervals);
        benchmark::DoNotOptimize(longIntervals);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_StopDetection(benchmark::State& state)
{
    stopDetection(state, *activity());
}
BENCHMARK(BM_StopDetection)->Unit(benchmark::kMillisecond);

void BM_StopDetectionWithForcedStops(benchmark::State& state)
{
    stopDetection(state, *activityWithForcedStops());
    // Point 50000 lies inside the stretch. Since (50000 - 25000) % 10 is 0, it is not itself a
    // forced stop, yet it must come out marked as a stop. The check runs after timing, so it costs
    // nothing measured.
    if (!(*activityWithForcedStops()->track())[size_t(kPoints / 2)].isStop())
        std::abort();
}
BENCHMARK(BM_StopDetectionWithForcedStops)->Unit(benchmark::kMillisecond);

void BM_ClearAllStopsWithForcedStops(benchmark::State& state)
{
    Activity& ride = *activityWithForcedStops();
    // This benchmark works on the same shared activity as the forced-stop detection benchmark.
    // After clearing, point 50000 must still read as a stop.
    for (auto _ : state)
        clearAllStops(ride);
    if (!(*ride.track())[size_t(kPoints / 2)].isStop())
        std::abort();
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_ClearAllStopsWithForcedStops)->Unit(benchmark::kMillisecond);

// Every type, with the step table made inside, as one calculation run does.
void BM_BestSegments(benchmark::State& state)
{
    Activity& ride = *activity();
    const auto athlete = athleteFor(ride);
    for (auto _ : state) {
        // Emptying the segments first makes each round compute them from scratch. It also means
        // the lookups below only see this round's results.
        ride.setBestSegments({});
        calculateSegmentsWithAthlete(ride, athlete.get());
        if (!ride.segmentOfType(7, 3600.0) || !ride.segmentOfType(6, 1200.0) || !ride.segmentOfType(0, 1000.0))
            std::abort();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_BestSegments)->Unit(benchmark::kMillisecond);

void effort(benchmark::State& state, int assignment)
{
    Activity& ride = *activity();
    const auto athlete = athleteFor(ride);
    for (auto _ : state) {
        // Resetting the intensity, together with value_or(0.0) below, makes a round that produces
        // no intensity fail the check instead of passing on the previous round's value.
        ride.setTrainingIntensity(std::nullopt);
        calculateEffortWithAthlete(ride, athlete.get(), assignment);
        if (!(ride.trainingIntensity().value_or(0.0) > 0.0))
            std::abort();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_EffortForPower(benchmark::State& state)
{
    effort(state, TarvikIntensityAssignmentPower);
}
BENCHMARK(BM_EffortForPower)->Unit(benchmark::kMillisecond);

void BM_EffortForHeartRate(benchmark::State& state)
{
    effort(state, TarvikIntensityAssignmentTrimp);
}
BENCHMARK(BM_EffortForHeartRate)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // All benchmark setup and running is delegated to the shared bench helper.
    return tarvik::bench::runBenchmarks(argc, argv);
}
