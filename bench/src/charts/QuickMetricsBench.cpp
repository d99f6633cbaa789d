// The metric rows of a selected stretch of 100,000 points, as a chart selection asks for them;
// the references are the plain statistics pass over the same stretch, without and with the
// track's step distances.
#include "bench/support/OffscreenBenchmarks.h"
#include "src/charts/TarvikQuickMetricsController.h"
#include "src/core/calc/TrackStatistics.h"
#include "src/core/calc/TrackStepDistances.h"
#include "src/core/model/ModelRegistration.h"
#include "tests/src/core/calc/fixtures/CalculationDocument.h"

#include <QApplication>
#include <QTimeZone>
#include <benchmark/benchmark.h>
#include <cmath>

namespace {

constexpr qint64 kStretch = 100000;
constexpr double kStep = 3.0; // metres north per second

// A ride north at 3 m/s, one point a second, with rolling altitude, heart rate, cadence and power.
struct LongStretch {
    LongStretch()
    {
        const platform::Date start = platform::Date::fromDateTime(QDateTime(QDate(2026, 3, 2), QTime(7, 0), QTimeZone::utc()));
        Track track;
        track.reserve(size_t(kStretch) + 1);
        for (qint64 i = 0; i <= kStretch; ++i) {
            const double altitude = 200.0 + 30.0 * std::sin(double(i) / 600.0);
            track.emplace_back(start.addingTimeInterval(double(i)), 0.0, 45.0 + kStep * double(i) / 111195.0, 7.0,
                               altitude, altitude, TrackPointNumber(), TrackPointNumber(), TrackPointNumber(),
                               130 + i % 30, 85 + i % 7, 180 + i % 50);
        }
        activity = document.adopt(Activity::activityWithTrack(std::move(track)));
        activity->setActivityTypeId(QStringLiteral("Biking"));
        activity->setAverageHeartrate(145.0);
        activity->setAverageCadence(88.0);
        activity->setAveragePower(205.0);
        activity->updateTrackFlags();
    }

    tarvik::test::CalculationDocument document;
    platform::Ref<Activity> activity;
};

LongStretch& stretch()
{
    static LongStretch made;
    return made;
}

// Both passes must have measured the whole stretch: 300 km, give or take the geodesic detail.
bool wholeStretch(double metres)
{
    return std::abs(metres - kStep * double(kStretch - 1)) < 600.0;
}

void quickMetricsOfAStretch(benchmark::State& state, bool withStepTable)
{
    TarvikQuickMetricsController controller(nullptr);
    controller.setActivity(stretch().activity);
    if (withStepTable)
        controller.setTrackStepDistances(std::make_shared<const TrackStepDistances>(*stretch().activity->track()));
    QZMarkerMetrics rows;
    for (auto _ : state) {
        rows = controller.quickMetricsFromIndex(kStretch, 1, false);
        benchmark::DoNotOptimize(rows);
    }
    // The second row is the distance, in kilometres before a hair space.
    const QString distance = rows.size() > 1 ? rows[1].value(QZMarkerMetricTextInfoKey).toString() : QString();
    if (rows.size() < 8 || !wholeStretch(distance.section(QChar(0x200A), 0, 0).toDouble() * 1000.0))
        state.SkipWithError("the rows do not describe the whole stretch");
}

// As a caller without step distances asks (a map marker's first bubble).
void BM_QuickMetricsOfAStretch(benchmark::State& state)
{
    quickMetricsOfAStretch(state, false);
}
BENCHMARK(BM_QuickMetricsOfAStretch)->Unit(benchmark::kMillisecond);

// With the step distances the chart's cruncher made for the track (made once, outside the loop).
void BM_QuickMetricsOfAStretchWithStepTable(benchmark::State& state)
{
    quickMetricsOfAStretch(state, true);
}
BENCHMARK(BM_QuickMetricsOfAStretchWithStepTable)->Unit(benchmark::kMillisecond);

void statisticsPass(benchmark::State& state, const TrackStepDistances* steps)
{
    const Activity& activity = *stretch().activity;
    const TrackRef track = activity.track();
    TrackStatistics figures;
    for (auto _ : state) {
        figures = TrackStatistics();
        calculateAutomaticPropertiesInTrack(activity, *track, 1, kStretch, figures, steps);
        benchmark::DoNotOptimize(figures);
    }
    if (!wholeStretch(figures.distance))
        state.SkipWithError("the pass did not cover the stretch");
}

void BM_StatisticsPassReference(benchmark::State& state)
{
    statisticsPass(state, nullptr);
}
BENCHMARK(BM_StatisticsPassReference)->Unit(benchmark::kMillisecond);

void BM_StatisticsPassWithStepTableReference(benchmark::State& state)
{
    const TrackStepDistances steps(*stretch().activity->track());
    statisticsPass(state, &steps);
}
BENCHMARK(BM_StatisticsPassWithStepTableReference)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return tarvik::bench::runOffscreenBenchmarks<QApplication>(argc, argv, [] { registerModelClasses(); });
}
