// The conversion of an older package (version 3, with the recalculation and the threshold
// update) over the generated packages of 100 and 1,000 activities, opened fresh for each run.
// The reference in the same run walks the same activities the plainest way the work allows:
// each track loaded for its turn and given up, its properties computed with effort, nothing
// else (checked to have loaded every track). Both report the memory they add on top of the
// opened document: the peak resident size during the work minus the resident size before it
// (added_MB), and of that the heap still in use afterwards (retained_MB: the results the
// document keeps, such as the recomputed summaries and the zone counters). Run each benchmark
// in a process of its own (--benchmark_filter): memory freed by one would serve the next.
#include "PackageGenerator.h"

#include "bench/support/OffscreenBenchmarks.h"
#include "src/core/calc/ActivityPropertyCalculation.h"
#include "src/core/data/ActivityTrackUse.h"
#include "src/core/library/TarvikAthlete.h"

#include "platform/core/NotificationCenter.h"

#include <QFile>
#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <malloc.h>

namespace {

// A field of /proc/self/status in kB, or -1.
qint64 statusKilobytes(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toLongLong();
    return -1;
}

// Starts counting the peak resident size anew from the present size.
void resetPeakResidentSize()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

double heapInUseMegabytes()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

TarvikData::Ref openGenerated(int activities)
{
    const QString path = tarvik::bench::syntheticPackage(activities);
    return TarvikData::tarvikDataWithFileWrapper(platform::FileWrapper::fromPath(path), QUrl::fromLocalFile(path),
                                                 false, true);
}

// Times `work` over a freshly opened document and records the memory it added.
template <class Work>
void measureOverOpenedDocument(benchmark::State& state, Work work)
{
    const int activities = int(state.range(0));
    double addedMegabytes = 0.0, retainedMegabytes = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        TarvikData::Ref data = openGenerated(activities);
        if (!data || data->activities().size() != activities) {
            state.SkipWithError("the generated package does not open whole");
            break;
        }
        const qint64 before = statusKilobytes("VmRSS");
        const double heapBefore = heapInUseMegabytes();
        resetPeakResidentSize();
        state.ResumeTiming();
        const char* failure = work(*data);
        state.PauseTiming();
        addedMegabytes = double(statusKilobytes("VmHWM") - before) / 1024.0;
        retainedMegabytes = heapInUseMegabytes() - heapBefore;
        data.reset();
        state.ResumeTiming();
        if (failure) {
            state.SkipWithError(failure);
            break;
        }
    }
    state.counters["added_MB"] = addedMegabytes;
    state.counters["retained_MB"] = retainedMegabytes;
}

void BM_UpgradeOfAVersion3Package(benchmark::State& state)
{
    measureOverOpenedDocument(state, [](TarvikData& data) -> const char* {
        qint64 steps = 0;
        const auto observation = platform::NotificationCenter::defaultCenter().observe(
            kTarvikDataUpgradeStepNotificationName, &data, [&](const platform::Notification&) { ++steps; });
        data.upgradeDataFromPreviousVersion(3, TarvikDataUpgradeRecalculateActivities |
                                                   TarvikDataUpgradeUpdateTrainingThresholds);
        if (steps != data.activities().size())
            return "the conversion skipped activities";
        for (const auto& activity : data.activities())
            if (activity->track() || !activity->hasTrackFlags())
                return "a track stayed loaded or was never read";
        return nullptr;
    });
}
BENCHMARK(BM_UpgradeOfAVersion3Package)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_ReferenceLoadEachTrackAndComputeItsProperties(benchmark::State& state)
{
    measureOverOpenedDocument(state, [](TarvikData& data) -> const char* {
        const auto canReload = [&data](const Activity& activity) { return data.canReloadTrackForActivity(activity); };
        qsizetype loaded = 0;
        for (const auto& activity : data.activities()) {
            ActivityTrackUse use(*activity, canReload);
            loaded += use.track() ? 1 : 0;
            calculatePropertiesForAthlete(*activity, data.athlete(), data.preferences(), true);
        }
        return loaded == data.activities().size() ? nullptr : "the reference did not load every track";
    });
}
BENCHMARK(BM_ReferenceLoadEachTrackAndComputeItsProperties)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return tarvik::bench::runOffscreenBenchmarks<QGuiApplication>(argc, argv,
                                                                  tarvik::bench::registerDocumentDataClasses);
}
