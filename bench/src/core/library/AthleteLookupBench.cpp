#include "bench/support/OffscreenBenchmarks.h"
#include "src/core/library/TarvikAthlete.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

// The calculations ask for the athlete on the date of every activity they compute. A ten-year
// daily log in which VO2max and the thresholds are never recorded makes every lookup walk the
// whole log for them.
namespace {

constexpr int kDays = 3650;
constexpr int kLookups = 10000;
constexpr double kDay = 86400.0;
const platform::Date kStart(700000000.0);

platform::Ref<TarvikAthlete> tenYearLog()
{
    const auto athlete = std::make_shared<TarvikAthlete>();
    TarvikAthlete::ItemList entries;
    for (int day = 0; day < kDays; ++day)
        entries.append(std::make_shared<TarvikAthleteWeightHistoryItem>(
            kStart.addingTimeInterval(day * kDay), 70.0 + (day % 50) * 0.1, 45 + day % 10, 185 - day / 365,
            AthleteLogNumber()));
    athlete->undoableAddWeightHistoryItems(entries);
    return athlete;
}

// Distinct moments spread over the log and a little beyond it.
platform::Date lookupDate(int index)
{
    return kStart.addingTimeInterval(-5 * kDay + index * ((kDays + 10) * kDay / kLookups) + 1.0);
}

void BM_HistoryItemForDate(benchmark::State& state)
{
    const auto athlete = tenYearLog();
    for (auto _ : state) {
        athlete->clearCachedSortedWeightHistory();
        double sum = 0.0;
        for (int index = 0; index < kLookups; ++index)
            sum += athlete->historyItemForDate(lookupDate(index), true)->weight().toDouble();
        if (!(sum > 0.0))
            std::abort();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_HistoryItemForDate)->Unit(benchmark::kMillisecond);

// Reference: the plain core of a lookup, a binary search over sorted dates and the weight
// interpolated between the neighbours, on arrays prepared once.
void BM_InterpolatedWeightReference(benchmark::State& state)
{
    std::vector<double> dates;
    std::vector<double> weights;
    for (int day = 0; day < kDays; ++day) {
        dates.push_back(kStart.addingTimeInterval(day * kDay).timeIntervalSinceReferenceDate());
        weights.push_back(70.0 + (day % 50) * 0.1);
    }
    for (auto _ : state) {
        double sum = 0.0;
        for (int index = 0; index < kLookups; ++index) {
            const double date = lookupDate(index).timeIntervalSinceReferenceDate();
            const auto after = std::upper_bound(dates.begin(), dates.end(), date) - dates.begin();
            if (after == 0 || after == kDays) {
                sum += weights[after == 0 ? 0 : kDays - 1];
                continue;
            }
            const double ratio = (date - dates[after - 1]) / (dates[after] - dates[after - 1]);
            sum += weights[after - 1] + (weights[after] - weights[after - 1]) * ratio;
        }
        if (!(sum > 0.0))
            std::abort();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_InterpolatedWeightReference)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return tarvik::bench::runOffscreenBenchmarks<QGuiApplication>(argc, argv);
}
