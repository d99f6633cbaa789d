// The status figures of 10,000 activities (goal: at most 10 ms), beside a plain pass that
// reads the same figures of every activity and sums them.
#include "src/core/calc/TarvikDataStatus.h"
#include "src/core/model/Activity.h"

#include <benchmark/benchmark.h>

namespace {

// The status check expects exactly this many activities to be counted.
constexpr int kActivities = 10000;

const TarvikDataStatus::Activities& activities()
{
    // Built once and shared by both benchmarks, so creating the activities is never timed.
    static const TarvikDataStatus::Activities list = [] {
        TarvikDataStatus::Activities made;
        const platform::Date start = platform::Date::fromUnixTime(1.7e9);
        for (int index = 0; index < kActivities; ++index) {
            auto activity = std::make_shared<Activity>();
            // Distance is 5,000 plus 0 to 29,900, since % and * bind left to right: index 301
            // gives 5,000 + 1 × 100 = 5,100.
            activity->setDistance(5000.0 + index % 300 * 100.0);
            activity->setDuration(1800.0 + index % 200 * 30.0);
            activity->setAscent(index % 50 * 10.0);
            // Descent is stored as zero or negative, down to -390 for index 39.
            activity->setDescent(-(index % 40) * 10.0);
            activity->setAverageSpeed(2.0 + index % 7);
            // Every index that is divisible by 3 gets zero power, e.g. 0, 3 and 6; all the others
            // get 150 to 239.
            activity->setAveragePower(index % 3 ? 150.0 + index % 90 : 0.0);
            activity->setCalories(300.0 + index % 500);
            // Activities are 43,200 seconds apart, so the 10,000 activities cover 5,000 days.
            activity->setDate(start.addingTimeInterval(index * 43200.0));
            made.append(activity);
        }
        return made;
    }();
    return list;
}

void BM_StatusFigures(benchmark::State& state)
{
    const TarvikDataStatus status(nullptr);
    for (auto _ : state) {
        const StatusProperties properties = status.activityStatusPropertiesWithActivities(activities(), false, nullptr);
        // Reads the count from the nested map under the number-of-activities key; a wrong count
        // marks the run as an error instead of aborting.
        if (properties.value(kTarvikDataStatusNumberOfActivitiesKey).toMap().value(kTarvikDataStatusValueKey).toInt()
            != kActivities)
            state.SkipWithError("not every activity was counted");
        benchmark::DoNotOptimize(properties);
    }
}
BENCHMARK(BM_StatusFigures)->Unit(benchmark::kMillisecond);

// Reference: one pass reading the same eight figures of every activity.
void BM_PlainSumOfFigures(benchmark::State& state)
{
    for (auto _ : state) {
        double sum = 0.0;
        qint64 count = 0;
        for (const platform::Ref<Activity>& activity : activities()) {
            // Every figure is set above, so value_or only guards against an empty optional, and
            // the date can be dereferenced.
            sum += activity->distance().value_or(0) + activity->duration().value_or(0) + activity->ascent().value_or(0)
                   + activity->descent().value_or(0) + activity->averageSpeed().value_or(0)
                   + activity->averagePower().value_or(0) + activity->calories().value_or(0)
                   + activity->date()->timeIntervalSinceReferenceDate();
            ++count;
        }
        if (count != kActivities)
            state.SkipWithError("not every activity was read");
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PlainSumOfFigures)->Unit(benchmark::kMillisecond);

} // namespace

// Uses the library's own main, so unlike the other files no temporary preferences folder is set
// up.
BENCHMARK_MAIN();
