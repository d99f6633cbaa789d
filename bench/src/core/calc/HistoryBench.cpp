// History charts over 10,000 activities of 10 types with 20 equipment items over 20 years
// (summaries only): weekly total duration (goal: at most 60 ms), the same stacked by type (at
// most 120 ms), the daily training stress over the 20 years (at most 60 ms) and the weekly zone
// history from an index of four chart types on both bases, 8 counters of 6 zones per activity
// (at most 120 ms). The references read every activity's date and figure (or its counter from a
// plain hash by id) once and add it into a bucket per week or day by plain arithmetic on the
// seconds, without a calendar.
#include "src/core/calc/TarvikDataCruncher.h"
#include "src/core/calc/TarvikDataZonesDistributionIndex.h"
#include "src/core/library/TarvikDocumentVariableConfiguration.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/model/Activity.h"

#include "framework/common/ChartTypes.h"
#include "framework/common/DateAdditions.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <array>
#include <cmath>

namespace {

// There are 10,000 activities in total, 1,000 per type and 500 per equipment item.
constexpr int kActivities = 10000;
constexpr int kYears = 20;
constexpr double kDay = 86400.0;
const QStringList kTypeIds{QStringLiteral("Running"),  QStringLiteral("Biking"),   QStringLiteral("Swimming"),
                           QStringLiteral("Hiking"),   QStringLiteral("Treadmill"), QStringLiteral("Climbing"),
                           QStringLiteral("Elliptical"), QStringLiteral("Soccer"),  QStringLiteral("Mountaineering"),
                           QStringLiteral("Nordic Walking")};

const TarvikDataCruncher::ActivityList& activities()
{
    static const TarvikDataCruncher::ActivityList list = [] {
        TarvikDataCruncher::ActivityList made;
        // 1 January 2004, spread evenly over 20 years in date order.
        const platform::Date start(94608000.0);
        // The step is 20 × 365.25 × 86400 / 10000 = 63,115.2 seconds, about 9.6 activities per
        // week.
        const double step = kYears * 365.25 * kDay / kActivities;
        for (int index = 0; index < kActivities; ++index) {
            auto activity = std::make_shared<Activity>();
            // The extra offset, index % 17 × 600, is at most 9,600 seconds, well under the step.
            // Consecutive dates therefore stay at least 53,515 seconds apart and strictly
            // increasing, the order the …FromOrderedActivities calls expect.
            activity->setDate(start.addingTimeInterval(index * step + index % 17 * 600.0));
            // Types cycle through the ten ids, which is why the stacked chart must show exactly
            // kTypeIds.size() legend colors.
            activity->setActivityTypeId(kTypeIds[index % kTypeIds.size()]);
            activity->setEquipmentIds({QStringLiteral("EQ-%1").arg(index % 20)});
            // Durations range from 1800 to 1800 + 199 × 30 = 7770 seconds.
            activity->setDuration(1800.0 + index % 200 * 30.0);
            activity->setDistance(5000.0 + index % 300 * 100.0);
            activity->setAverageSpeed(2.0 + index % 7);
            activity->setAverageHeartrate(120.0 + index % 40);
            activity->setTrainingStressLevel(40.0 + index % 60);
            made.append(activity);
        }
        return made;
    }();
    return list;
}

double totalDuration()
{
    double total = 0.0;
    // The duration is dereferenced without a check. This is sound only because every generated
    // activity sets one.
    for (const auto& activity : activities())
        total += *activity->duration();
    return total;
}

double pointSum(const QZChartPoints& points)
{
    double sum = 0.0;
    // Summing every value of every point lets a chart total be compared with the plain total,
    // within 1e-3.
    for (const auto& point : points)
        sum += point->pointValuesSum();
    return sum;
}

TarvikDataCruncher::CalendarChartRequest weeklyDuration()
{
    TarvikDataCruncher::CalendarChartRequest request;
    request.chartType = PVChartTypeDuration;
    request.chartValueType = PVChartValueTypeTotal;
    request.interval = PVSummaryIntervalWeekly;
    return request;
}

void BM_WeeklyHistoryOfDuration(benchmark::State& state)
{
    const double expected = totalDuration();
    for (auto _ : state) {
        TarvikDataCruncher::CalendarChartLegend legend;
        // A new summary cruncher, with no athlete, is made each round, so its creation is part of
        // the time.
        const auto points = TarvikDataCruncher::cruncherForSummaryWithAthlete(nullptr)
                                ->calendarChartPointsFromOrderedActivities(activities(), weeklyDuration(), legend);
        // At least 1040 = 20 × 52 weekly points are required, and their values must add up to the
        // total duration, so each activity is counted exactly once.
        if (!points || points->size() < 1040 || std::abs(pointSum(*points) - expected) > 1e-3)
            state.SkipWithError("not every activity was counted");
        benchmark::DoNotOptimize(points);
    }
}
BENCHMARK(BM_WeeklyHistoryOfDuration)->Unit(benchmark::kMillisecond);

void BM_WeeklyHistoryStackedByType(benchmark::State& state)
{
    const auto types = std::make_shared<TarvikActivityTypes>();
    TarvikDataCruncher::CalendarChartRequest request = weeklyDuration();
    request.stackedByActivityType = true;
    request.activityTypes = types.get();
    const double expected = totalDuration();
    for (auto _ : state) {
        TarvikDataCruncher::CalendarChartLegend legend;
        const auto points = TarvikDataCruncher::cruncherForSummaryWithAthlete(nullptr)
                                ->calendarChartPointsFromOrderedActivities(activities(), request, legend);
        if (!points || legend.colors.size() != kTypeIds.size() || std::abs(pointSum(*points) - expected) > 1e-3)
            state.SkipWithError("not every type was stacked");
        benchmark::DoNotOptimize(points);
    }
}
BENCHMARK(BM_WeeklyHistoryStackedByType)->Unit(benchmark::kMillisecond);

void BM_DailyStress(benchmark::State& state)
{
    for (auto _ : state) {
        std::optional<platform::Date> first;
        const auto points = TarvikDataCruncher::cruncherForSummaryWithAthlete(nullptr)
                                ->calendarStressChartFromOrderedActivities(activities(), PVChartTypeCS,
                                                                           PVChartValueTypeAverage, nullptr, nullptr,
                                                                           7, first);
        // The daily chart must cover at least 20 × 365 = 7300 days.
        if (!points || points->size() < size_t(kYears * 365))
            state.SkipWithError("not every day was computed");
        benchmark::DoNotOptimize(points);
    }
}
BENCHMARK(BM_DailyStress)->Unit(benchmark::kMillisecond);

// Reference: every activity's figure added into a bucket per week or day of plain seconds.
void BucketReference(benchmark::State& state, double bucketSeconds)
{
    const double expected = totalDuration();
    for (auto _ : state) {
        // The first date is read inside the loop, so the reference pays for it just as the charts
        // do.
        const double first = activities().first()->date()->timeIntervalSinceReferenceDate();
        std::vector<double> buckets;
        for (const auto& activity : activities()) {
            // The bucket is the whole number of bucket lengths since the first activity. For
            // example, an activity 1,300,000 seconds later falls in weekly bucket 2, since
            // 1,300,000 / 604,800 ≈ 2.15.
            const auto bucket = size_t((activity->date()->timeIntervalSinceReferenceDate() - first) / bucketSeconds);
            if (bucket >= buckets.size())
                buckets.resize(bucket + 1, 0.0);
            buckets[bucket] += activity->duration().value_or(0.0);
        }
        double sum = 0.0;
        for (double value : buckets)
            sum += value;
        if (std::abs(sum - expected) > 1e-3)
            state.SkipWithError("not every activity was read");
        benchmark::DoNotOptimize(buckets);
    }
}
void BM_ReferenceWeeklyBuckets(benchmark::State& state)
{
    BucketReference(state, 7 * kDay);
}
BENCHMARK(BM_ReferenceWeeklyBuckets)->Unit(benchmark::kMillisecond);
void BM_ReferenceDailyBuckets(benchmark::State& state)
{
    BucketReference(state, kDay);
}
BENCHMARK(BM_ReferenceDailyBuckets)->Unit(benchmark::kMillisecond);

// With both bases, these four types give eight counters per activity.
constexpr int kZoneChartTypes[] = {PVChartTypeHeartRate, PVChartTypeSpeed, PVChartTypePower, PVChartTypeGradient};
constexpr int kZones = 6;

const TarvikDataZonesDistributionIndex& zonesIndex()
{
    static const TarvikDataZonesDistributionIndex index = [] {
        TarvikDataZonesDistributionIndex made;
        for (int position = 0; position < kActivities; ++position) {
            const Activity& activity = *activities()[position];
            for (int chartType : kZoneChartTypes) {
                for (int basis : {PVChartBasisDistance, PVChartBasisTime}) {
                    auto counter = std::make_shared<TarvikDocumentZonesCounter>(basis, chartType);
                    for (int zone = 0; zone < kZones; ++zone)
                        counter->addUnits(60.0 + (position + zone) % 13 * 30.0, zone, false);
                    // Counters are keyed by the activity's uniqueId, the same key the reference
                    // later uses to find them.
                    made.applyZonesCounter(counter, activity.uniqueId());
                }
            }
        }
        return made;
    }();
    return index;
}

double heartRateTimeInZones()
{
    double total = 0.0;
    // The expected value is the sum of all time-basis heart-rate counters, the only counters the
    // zone chart request below selects.
    for (const auto& counter : *zonesIndex().activityIndexWithBasis(PVChartBasisTime, PVChartTypeHeartRate))
        total += counter->sumOfUnits();
    return total;
}

void BM_WeeklyZoneHistory(benchmark::State& state)
{
    // A default-constructed configuration is enough for the zone history's colors; the check
    // requires a non-empty legend.
    const TarvikDocumentVariableConfiguration configuration;
    TarvikDataCruncher::CalendarChartRequest request;
    request.chartType = PVChartTypeHeartRate;
    request.interval = PVSummaryIntervalWeekly;
    request.buildDistributionHistory = true;
    request.distributionBasis = PVChartBasisTime;
    request.zonesDistributionIndex = &zonesIndex();
    request.variableConfiguration = &configuration;
    const double expected = heartRateTimeInZones();
    for (auto _ : state) {
        TarvikDataCruncher::CalendarChartLegend legend;
        const auto points = TarvikDataCruncher::cruncherForSummaryWithAthlete(nullptr)
                                ->calendarChartPointsFromOrderedActivities(activities(), request, legend);
        if (!points || std::abs(pointSum(*points) - expected) > 1e-3 || legend.colors.isEmpty())
            state.SkipWithError("not every counter was added");
        benchmark::DoNotOptimize(points);
    }
}
BENCHMARK(BM_WeeklyZoneHistory)->Unit(benchmark::kMillisecond);

// Reference: each activity's heart-rate counter found in a plain hash by id and its six zones
// added into the activity's week.
void BM_ReferenceWeeklyZoneBuckets(benchmark::State& state)
{
    QHash<QString, std::array<double, kZones>> plain;
    // The plain hash is filled before the timing loop, so only the lookups and additions are
    // measured.
    for (const auto& activity : activities()) {
        const auto counter = zonesIndex().activityIndexWithBasis(PVChartBasisTime, PVChartTypeHeartRate)
                                 ->value(activity->uniqueId());
        std::array<double, kZones> zones{};
        for (int zone = 0; zone < kZones; ++zone)
            zones[zone] = counter->unitsInZoneWithIndex(zone, false);
        plain.insert(activity->uniqueId(), zones);
    }
    const double expected = heartRateTimeInZones();
    for (auto _ : state) {
        const double first = activities().first()->date()->timeIntervalSinceReferenceDate();
        std::vector<std::array<double, kZones>> buckets;
        for (const auto& activity : activities()) {
            const auto bucket = size_t((activity->date()->timeIntervalSinceReferenceDate() - first) / (7 * kDay));
            if (bucket >= buckets.size())
                buckets.resize(bucket + 1, std::array<double, kZones>{});
            // Dereferencing constFind without a check relies on every activity's id having been
            // inserted above from the same list.
            const std::array<double, kZones>& zones = *plain.constFind(activity->uniqueId());
            for (int zone = 0; zone < kZones; ++zone)
                buckets[bucket][zone] += zones[zone];
        }
        double sum = 0.0;
        for (const auto& zones : buckets)
            for (double value : zones)
                sum += value;
        if (std::abs(sum - expected) > 1e-3)
            state.SkipWithError("not every counter was read");
        benchmark::DoNotOptimize(buckets);
    }
}
BENCHMARK(BM_ReferenceWeeklyZoneBuckets)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The application object exists before any benchmark runs.
    QCoreApplication application(argc, argv);
    // The first weekday is set once, before any benchmark, so every weekly chart uses the same
    // setting.
    setCustomFirstWeekDay(2);
    // Initialize consumes the benchmark library's own command-line flags before the registered
    // benchmarks run.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
