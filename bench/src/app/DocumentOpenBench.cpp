// Opening the 5,000-activity document through the document controller, read off the main
// thread, to its completed open (no track read), against the package reader alone on the
// same package in the same run. The first open in the process runs first, on its own: it pays
// for the fresh memory that later opens find freed by the one before (its page faults are
// counted); the start of the whole program in a fresh process is bench_ProgramStartBench.
#include "bench/src/app/DocumentOpening.h"
#include "bench/src/core/data/PackageGenerator.h"

#include "bench/support/OffscreenBenchmarks.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/DocumentType.h"
#include "src/app/StartUp.h"
#include "src/app/TarvikDocument.h"
#include "src/app/TarvikDocumentController.h"

#include <QApplication>
#include <QFile>
#include <QThread>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

constexpr int kActivities = 5000;

// Minor page faults so far: first touches of fresh memory.
double pageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_minflt);
}

void BM_OpenThroughTheDocumentController(benchmark::State& state)
{
    const QString package = tarvik::bench::syntheticPackage(kActivities);
    TarvikDocumentController controller;
    tarvik::bench::registerDocumentTypes(controller);
    double faults = 0;
    for (auto _ : state) {
        const quint64 before = platform::FileWrapper::diskReadCount();
        const double faultsBefore = pageFaults();
        auto document = tarvik::bench::openPackage(controller, package, false);
        if (!document || document->tarvikData()->activities().size() != kActivities) {
            state.SkipWithError("the document did not open whole");
            break;
        }
        state.PauseTiming();
        faults += pageFaults() - faultsBefore;
        state.counters["files_read"] = double(platform::FileWrapper::diskReadCount() - before);
        document->close();
        document.reset();
        platform::MainQueue::drain();
        state.ResumeTiming();
    }
    state.counters["page_faults"] = benchmark::Counter(faults, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_OpenThroughTheDocumentController)
    ->Name("BM_FirstOpenThroughTheDocumentControllerInTheProcess")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_OpenThroughTheDocumentController)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_PackageReaderAlone(benchmark::State& state)
{
    const QString package = tarvik::bench::syntheticPackage(kActivities);
    for (auto _ : state) {
        TarvikData::Ref data = TarvikData::tarvikDataWithFileWrapper(platform::FileWrapper::fromPath(package),
                                                                     QUrl::fromLocalFile(package), false, true);
        if (!data || data->activities().size() != kActivities) {
            state.SkipWithError("the package did not open whole");
            break;
        }
        state.PauseTiming();
        data.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PackageReaderAlone)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Registers exactly what the program registers at start.
    return tarvik::bench::runOffscreenBenchmarks<QApplication>(argc, argv, [] { startUpLibraries(); });
}
