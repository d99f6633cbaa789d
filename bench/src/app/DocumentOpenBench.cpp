// Opening the 5,000-activity document through the document controller, read off the main
// thread, to its completed open (no track read), against the package reader alone on the
// same package in the same run.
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

namespace {

constexpr int kActivities = 5000;

void BM_OpenThroughTheDocumentController(benchmark::State& state)
{
    const QString package = tarvik::bench::syntheticPackage(kActivities);
    TarvikDocumentController controller;
    tarvik::bench::registerDocumentTypes(controller);
    for (auto _ : state) {
        const quint64 before = platform::FileWrapper::diskReadCount();
        auto document = tarvik::bench::openPackage(controller, package, false);
        if (!document || document->tarvikData()->activities().size() != kActivities) {
            state.SkipWithError("the document did not open whole");
            break;
        }
        state.PauseTiming();
        state.counters["files_read"] = double(platform::FileWrapper::diskReadCount() - before);
        document->close();
        document.reset();
        platform::MainQueue::drain();
        state.ResumeTiming();
    }
}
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
