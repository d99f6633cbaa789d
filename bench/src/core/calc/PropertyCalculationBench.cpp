// The whole property calculation of an activity, its altitude smoothing and the power estimate
// over a 100,000-point ride with positions, altitude, heart rate, cadence and power, and a run
// of one-hour activities, beside the plain pass of geodesic distances between consecutive points.
#include "LongRide.h"

#include "fixtures/CalculationDocument.h"

#include "src/core/calc/ActivityPropertyCalculation.h"
#include "src/core/calc/AltitudeProcessing.h"
#include "src/core/calc/EstimatedPower.h"

#include "platform/core/UndoManager.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

using tarvik::test::CalculationDocument;

constexpr qsizetype kPoints = 100000;
constexpr qsizetype kStopPoints = 20000;
constexpr qsizetype kHourPoints = 3600;
constexpr int kHourActivities = 200;

// The long ride, with cadence where the recording has none and power everywhere.
Track longRideWithAllChannels()
{
    Track ride = tarvik::bench::longRide(kPoints);
    for (size_t index = 0; index < ride.size(); ++index) {
        if (!ride[index].isCadenceValid())
            ride[index].setCadence(qint64(85.0 + 10.0 * std::sin(double(index) / 200.0)));
        ride[index].setPower(qint64(180.0 + 60.0 * std::sin(double(index) / 300.0)));
    }
    return ride;
}

const Track& rideTrack()
{
    static const Track track = longRideWithAllChannels();
    return track;
}

// The ride standing still at its middle point for 20,000 points; the rest later by as long.
Track rideWithLongStop()
{
    const Track& ride = rideTrack();
    const size_t middle = ride.size() / 2;
    Track track(ride.begin(), ride.begin() + qsizetype(middle) + 1);
    track.reserve(ride.size() + size_t(kStopPoints));
    for (qsizetype second = 1; second <= kStopPoints; ++second) {
        TrackPoint still = ride[middle];
        still.setTimeStamp(ride[middle].timeStamp()->addingTimeInterval(double(second)));
        track.push_back(still);
    }
    for (size_t index = middle + 1; index < ride.size(); ++index) {
        TrackPoint later = ride[index];
        later.setTimeStamp(ride[index].timeStamp()->addingTimeInterval(double(kStopPoints)));
        track.push_back(later);
    }
    return track;
}

struct Document {
    Document()
    {
        document.athleteRef = TarvikAthlete::initForImport();
        const platform::Date day = *rideTrack().front().timeStamp();
        document.athleteRef->setBirthDay(day.addingTimeInterval(-35 * 365.25 * 86400.0));
        auto item = std::make_shared<TarvikAthleteWeightHistoryItem>(day.addingTimeInterval(-7 * 86400.0), 75.0, 50,
                                                                     190, AthleteLogNumber());
        item->setLactateThresholdPower(250.0);
        item->setLactateThresholdTrimp(200.0);
        document.athleteRef->appendToWeightHistory(item);
        document.store.weights.insert(QStringLiteral("bike"), 9.0);
    }

    std::shared_ptr<Activity> adopt(Track track)
    {
        auto activity = document.adopt(tarvik::test::activityWithTrack(std::move(track)));
        activity->setUsesStopDetection(true);
        activity->setUsesElevationCorrection(true);
        activity->setEquipmentIds({QStringLiteral("bike")});
        activity->recalculateExtentsAndStartEndLocation();
        return activity;
    }

    CalculationDocument document;
};

Document& shared()
{
    static Document document;
    return document;
}

// The smoothing ran to its end rather than falling back to the raw altitudes.
bool isSmoothed(const Track& track)
{
    for (const TrackPoint& point : track)
        if (point.coordinate().isValid() && point.coordinate().altitude() != point.coordinate().altitudeRaw())
            return true;
    return false;
}

void BM_GeodesicPassReference(benchmark::State& state)
{
    tarvik::bench::measureGeodesicPass(state, rideTrack());
}
BENCHMARK(BM_GeodesicPassReference)->Unit(benchmark::kMillisecond);

// Stop detection and elevation correction on, effort included.
void BM_FullSequence(benchmark::State& state)
{
    Document& document = shared();
    const auto ride = document.adopt(rideTrack());
    for (auto _ : state) {
        ride->setActivityTypeId(std::nullopt);
        calculatePropertiesForAthlete(*ride, document.document.athlete(), nullptr, true);
        if (!(ride->rawDistance().value_or(0.0) > 0.0) || !ride->activityTypeId() || ride->bestSegments().isEmpty()
            || !(ride->trainingIntensity().value_or(0.0) > 0.0) || !isSmoothed(*ride->track()))
            std::abort();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_FullSequence)->Unit(benchmark::kMillisecond);

void smoothing(benchmark::State& state, Track track)
{
    const auto ride = shared().adopt(std::move(track));
    const qsizetype points = qsizetype(ride->track()->size());
    for (auto _ : state) {
        smoothenAltitudes(*ride);
        if (!isSmoothed(*ride->track()))
            std::abort(); // over the time budget
    }
    state.SetItemsProcessed(state.iterations() * points);
}

void BM_Smoothing(benchmark::State& state)
{
    smoothing(state, rideTrack());
}
BENCHMARK(BM_Smoothing)->Unit(benchmark::kMillisecond);

void BM_SmoothingWithLongStop(benchmark::State& state)
{
    smoothing(state, rideWithLongStop());
}
BENCHMARK(BM_SmoothingWithLongStop)->Unit(benchmark::kMillisecond);

// One undoable edit per run; the undo stack is emptied outside the timing.
void BM_EstimatedPower(benchmark::State& state)
{
    Document& document = shared();
    const auto ride = document.adopt(rideTrack());
    platform::UndoManager undo;
    ride->setUndoManager(&undo);
    for (auto _ : state) {
        undo.beginUndoGrouping();
        calculatePower(*ride);
        undo.endUndoGrouping();
        state.PauseTiming();
        if (!undo.canUndo() || !(ride->averagePower().value_or(0.0) > 0.0))
            std::abort();
        undo.removeAllActions();
        state.ResumeTiming();
    }
    ride->setUndoManager(nullptr);
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_EstimatedPower)->Unit(benchmark::kMillisecond);

// 200 one-hour slices of the ride recalculated in a row, as a document upgrade does; items are
// activities.
void BM_OneHourActivities(benchmark::State& state)
{
    Document& document = shared();
    const Track& ride = rideTrack();
    std::vector<std::shared_ptr<Activity>> activities;
    for (int k = 0; k < kHourActivities; ++k) {
        const qsizetype first = (qsizetype(k) * 4099) % (kPoints - kHourPoints);
        activities.push_back(document.adopt(Track(ride.begin() + first, ride.begin() + first + kHourPoints)));
    }
    for (auto _ : state) {
        for (const auto& activity : activities) {
            calculatePropertiesForAthlete(*activity, document.document.athlete(), nullptr, true);
            if (!(activity->duration().value_or(0.0) > 0.0))
                std::abort();
        }
    }
    state.SetItemsProcessed(state.iterations() * kHourActivities);
}
BENCHMARK(BM_OneHourActivities)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return tarvik::bench::runBenchmarks(argc, argv);
}
