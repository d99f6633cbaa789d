// Importing the 12-hour FIT file into the 5,000-activity document through the sync manager,
// from the call to the finished notice, with the time the merge holds the main thread; the
// reference in the same run is the same import controller run with a delegate that merges
// nothing (reading, post-processing against the same document).
#include "bench/src/core/data/PackageGenerator.h"

#include "bench/support/OffscreenBenchmarks.h"
#include "platform/core/MainQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/OperationQueue.h"
#include "platform/core/UndoManager.h"
#include "src/app/StartUp.h"
#include "src/app/TarvikSyncManager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <atomic>
#include <benchmark/benchmark.h>

namespace {

// Both checks compare the document's activity count with this: exactly 5,000 once opened and 5,001
// after the import.
constexpr int kActivities = 5000;

// The path is fixed at compile time from TARVIK_TESTDATA_DIR, and both benchmarks skip rather than
// fail when the file is not there.
QUrl largeFit()
{
    return QUrl::fromLocalFile(QStringLiteral(TARVIK_TESTDATA_DIR "/fit-large/large.fit"));
}

// Opens the synthetic package through a file wrapper, and attaches the undo manager only when the
// open succeeded. Each caller declares `undo` before `data`, so the undo manager is destroyed
// after the loop's reference to the document.
TarvikData::Ref openDocument(platform::UndoManager& undo)
{
    const QString package = tarvik::bench::syntheticPackage(kActivities);
    TarvikData::Ref data = TarvikData::tarvikDataWithFileWrapper(platform::FileWrapper::fromPath(package),
                                                                 QUrl::fromLocalFile(package), false, true);
    if (data)
        data->setUndoManager(&undo);
    return data;
}

// Only the main queue is drained, not the Qt event loop, and there is no time limit: if `done`
// never holds, the benchmark waits forever.
template <class Done>
void turnMainLoopUntil(Done done)
{
    while (!done()) {
        platform::MainQueue::drain();
        QThread::usleep(50);
    }
}

// Times one import from `importFromURLs` to the finished notice. Opening the document, wiring the
// manager and checking the result all run with timing paused.
void BM_SyncManagerImportIntoLargeDocument(benchmark::State& state)
{
    if (!QFileInfo::exists(largeFit().toLocalFile())) {
        state.SkipWithError("large.fit is missing");
        return;
    }
    double longestMerge = 0;
    double mergeSum = 0;
    for (auto _ : state) {
        // Each iteration opens a fresh 5,000-activity document outside the timing, so every import
        // merges into the same starting state.
        state.PauseTiming();
        platform::UndoManager undo;
        TarvikData::Ref data = openDocument(undo);
        if (!data || data->activities().size() != kActivities) {
            state.SkipWithError("the document did not open whole");
            break;
        }
        TarvikSyncManager manager(data, nullptr);
        manager.setSuppressUI(true);
        double merge = 0;
        // The merge work is run synchronously on the main queue and timed there, so `merge` holds
        // the milliseconds the main thread was held. For example, 2,500,000 ns adds 2.5 ms.
        manager.setMergeHandOver([&](const std::function<void()>& work) {
            platform::MainQueue::sync([&] {
                QElapsedTimer timer;
                timer.start();
                work();
                merge += double(timer.nsecsElapsed()) / 1e6;
            });
        });
        // The observation is filtered to this manager as sender and only sets the flag. It must
        // exist before the import starts, or an early notice would be missed.
        bool finished = false;
        platform::NotificationObservation observation = platform::NotificationCenter::defaultCenter().observe(
            kTarvikSyncManagerFinishedDataImportNotificationName, &manager,
            [&](const platform::Notification&) { finished = true; });
        state.ResumeTiming();

        manager.importFromURLs({largeFit()}, std::nullopt);
        // Turning the main queue is what lets the merge's `sync` block and the finished notice run
        // at all.
        turnMainLoopUntil([&] { return finished; });

        state.PauseTiming();
        // Exactly one new activity is expected from the one file.
        if (data->activities().size() != kActivities + 1) {
            state.SkipWithError("the activity was not added");
            break;
        }
        longestMerge = std::max(longestMerge, merge);
        mergeSum += merge;
        state.ResumeTiming();
    }
    // The merge sum is divided by the iteration count, clamped to at least 1 so a run stopped
    // before any iteration divides by one. For example, 40 ms over 5 iterations gives 8.
    state.counters["merge_ms_mean"] = mergeSum / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["merge_ms_max"] = longestMerge;
}
BENCHMARK(BM_SyncManagerImportIntoLargeDocument)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// Reads and post-processes the file against the document, then drops the result.
class DiscardingDelegate : public TarvikImportControllerDelegate {
public:
    // The delegate keeps a reference to the document, so the document must outlive it, which each
    // iteration's declaration order ensures.
    explicit DiscardingDelegate(TarvikData& data) : m_data(data) {}
    TarvikData* tarvikDataForTarvikImportController(TarvikImportController&) override { return &m_data; }
    void tarvikImportControllerDidFinishImportingData(TarvikImportController&, TarvikDataImport& data) override
    {
        // The imported data is counted and then dropped: nothing is added to the document.
        activities = int(data.data().activities().size());
        done = true;
    }
    // Both members are atomic, so the polling loop's reads and the finish callback's writes do not
    // race, whichever thread reports.
    std::atomic<bool> done = false;
    std::atomic<int> activities = 0;

private:
    TarvikData& m_data;
};

void BM_ReferenceImportControllerWithoutMerge(benchmark::State& state)
{
    if (!QFileInfo::exists(largeFit().toLocalFile())) {
        state.SkipWithError("large.fit is missing");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        platform::UndoManager undo;
        TarvikData::Ref data = openDocument(undo);
        if (!data) {
            state.SkipWithError("the document did not open");
            break;
        }
        TarvikImportController controller;
        DiscardingDelegate delegate(*data);
        // A fresh import result for each iteration, so no earlier import's result carries over.
        controller.setImportResult(std::make_shared<TarvikImportResult>());
        state.ResumeTiming();

        // The delegate must be prepared before `importURLs` is called, because the import asks it
        // for the document.
        controller.prepareImportWithDelegate(&delegate);
        controller.importURLs({largeFit()}, true, std::nullopt, false);
        turnMainLoopUntil([&] { return delegate.done.load(); });

        state.PauseTiming();
        if (delegate.activities != 1) {
            state.SkipWithError("the file was not read whole");
            break;
        }
        // Operations still queued from this import finish outside the timing, so they cannot run
        // into the next iteration's measurement.
        platform::sharedOperationQueue().waitUntilAllOperationsAreFinished();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReferenceImportControllerWithoutMerge)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return tarvik::bench::runOffscreenBenchmarks<QApplication>(argc, argv, [] { startUpLibraries(); });
}
