// Opening the 5,000-activity document to a usable main window (the document read, the window
// built, the tile grid filled and the first frame drawn offscreen), against opening the same
// package as a document without windows in the same run.
#include "bench/src/app/DocumentOpening.h"
#include "bench/src/core/data/PackageGenerator.h"

#include "bench/support/OffscreenBenchmarks.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/Window.h"
#include "src/app/StartUp.h"
#include "src/app/TarvikWindowController.h"
#include "src/views/ActivityCollectionBaseViewController.h"

#include "platform/ui/ArrayController.h"

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <benchmark/benchmark.h>

namespace {

constexpr int kActivities = 5000;

void closeDocument(std::shared_ptr<TarvikDocument>& document)
{
    document->close();
    document.reset();
    platform::MainQueue::drain();
    QCoreApplication::processEvents();
}

// With windows: the document must come up in a main window whose list holds every activity and
// whose first frame is drawn; without: the document alone (the reference).
void openDocument(benchmark::State& state, bool withMainWindow)
{
    const QString package = tarvik::bench::syntheticPackage(kActivities);
    TarvikDocumentController controller;
    tarvik::bench::registerDocumentTypes(controller);
    for (auto _ : state) {
        auto document = tarvik::bench::openPackage(controller, package, withMainWindow);
        if (!document || document->tarvikData()->activities().size() != kActivities) {
            state.SkipWithError("the document did not open whole");
            break;
        }
        if (withMainWindow) {
            auto* main = dynamic_cast<TarvikWindowController*>(document->controller());
            ActivityCollectionBaseViewController* display = main ? main->currentActivityDisplayController() : nullptr;
            if (!display || !display->contentObjectsController()
                || display->contentObjectsController()->arrangedObjects().size() != kActivities) {
                state.SkipWithError("the main window did not show the whole document");
                break;
            }
            const QImage frame = main->window()->widget()->grab().toImage();
            benchmark::DoNotOptimize(frame.constBits());
        }
        state.PauseTiming();
        closeDocument(document);
        state.ResumeTiming();
    }
}
BENCHMARK_CAPTURE(openDocument, ToAUsableMainWindow, true)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK_CAPTURE(openDocument, WithoutWindows, false)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Registers exactly what the program registers at start.
    return tarvik::bench::runOffscreenBenchmarks<QApplication>(argc, argv, [] { startUpLibraries(); });
}
