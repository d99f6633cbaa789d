// Region lookups on the shipped place index: 100,000 random land points from 8 threads.
#include "framework/map/QZMapCountryIndex.h"

#include <benchmark/benchmark.h>

#include <QFile>

#include <random>
#include <thread>

namespace {

constexpr int kPoints = 100000;

// Returns the resident set size in MB from the second field of /proc/self/statm, which counts
// pages; it assumes 4096-byte pages, so 2560 pages give 10 MB. It returns 0 when the file cannot
// be opened or has fewer than two fields.
double residentMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4096.0 / (1024.0 * 1024.0) : 0;
}

// The sampled points, plus resident memory measured just before and just after the sampling.
struct LandPoints {
    std::vector<QZMapCoordinate> points;
    double residentBefore = 0, residentAfter = 0;
};

// Random points that some division holds; finding them loads every country they touch.
const LandPoints* landPoints(QZMapCountryIndex& index)
{
    // The function-local static is built once, on the first call, so sampling happens before the
    // first timed iteration and both thread counts share the same points. The index passed on any
    // later call is ignored.
    static LandPoints land = [&] {
        LandPoints result;
        result.residentBefore = residentMegabytes();
        // The fixed seed gives every run the same points. Points with no region are dropped, so
        // the loop keeps drawing until it has 100,000 hits.
        std::mt19937_64 random(20261212);
        std::uniform_real_distribution<double> latitude(-60, 80), longitude(-180, 180);
        while (result.points.size() < size_t(kPoints)) {
            QZMapCoordinate point(latitude(random), longitude(random));
            if (index.regionForCoordinate(point))
                result.points.push_back(point);
        }
        result.residentAfter = residentMegabytes();
        return result;
    }();
    return &land;
}

void BM_RegionLookup(benchmark::State& state)
{
    QZMapCountryIndex* index = QZMapCountryIndex::sharedIndex();
    if (!index) {
        state.SkipWithError("the place index resources are missing");
        return;
    }
    const LandPoints* land = landPoints(*index);
    const int threadCount = int(state.range(0));
    // Atomic because every worker thread may increment it.
    std::atomic<int> misses = 0;
    for (auto _ : state) {
        // Starting and joining the threads happens inside the timed iteration, so that cost is
        // part of each measurement.
        std::vector<std::thread> threads;
        for (int t = 0; t < threadCount; ++t) {
            // Thread t takes points t, t+n, t+2n and so on. With 8 threads, thread 3 takes 3, 11,
            // 19, … Each point is therefore looked up exactly once per iteration. The captured
            // references stay valid because every thread is joined before the iteration ends.
            threads.emplace_back([&, t] {
                for (int i = t; i < kPoints; i += threadCount)
                    if (!index->regionForCoordinate(land->points[size_t(i)]))
                        ++misses;
            });
        }
        for (auto& thread : threads)
            thread.join();
    }
    // Checked after timing, so a miss still leaves the timings measured but marks the run as
    // failed.
    if (misses)
        state.SkipWithError("a land point was not found again");
    // One item is one lookup: 100,000 per iteration whatever the thread count.
    state.SetItemsProcessed(state.iterations() * kPoints);
    state.counters["index_MB"] = double(index->memoryFootprint()) / (1024.0 * 1024.0);
    // Reports the same value for both thread counts, because the sampling ran only once.
    state.counters["resident_growth_MB"] = land->residentAfter - land->residentBefore;
}
// The target is 8 threads; 1 thread shows how the lookups scale.
BENCHMARK(BM_RegionLookup)->Arg(1)->Arg(8)->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
