// Opening the 5,000-activity document to a usable main window (the document read, the window
// built, the tile grid filled and the first frame drawn offscreen), against opening the same
// package as a document without windows in the same run.
#include "bench/src/core/data/PackageGenerator.h"

#include "bench/support/OffscreenBenchmarks.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/DocumentType.h"
#include "platform/ui/Window.h"
#include "src/app/StartUp.h"
#include "src/app/TarvikDocument.h"
#include "src/app/TarvikDocumentController.h"
#include "src/app/TarvikWindowController.h"
#include "src/views/ActivityCollectionBaseViewController.h"

#include "platform/ui/ArrayController.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QThread>
#include <QWidget>
#include <benchmark/benchmark.h>

namespace {

constexpr int kActivities = 5000;

void registerTypes(TarvikDocumentController& controller)
{
    QFile types(QStringLiteral(TARVIK_SOURCE_DIR "/resources/DocumentTypes.json"));
    types.open(QIODevice::ReadOnly);
    for (const platform::DocumentType& type : platform::documentTypesFromJSON(types.readAll()))
        controller.registerDocumentType(type, [] { return std::make_shared<TarvikDocument>(); });
}

std::shared_ptr<TarvikDocument> openDocument(TarvikDocumentController& controller, const QString& package, bool display)
{
    std::shared_ptr<platform::Document> opened;
    bool done = false;
    controller.openDocumentWithContentsOfURL(QUrl::fromLocalFile(package), display,
                                             [&](platform::Document* document, bool, const platform::DocumentResult&) {
                                                 if (document)
                                                     opened = document->shared_from_this();
                                                 done = true;
                                             });
    while (!done) {
        platform::MainQueue::drain();
        QThread::usleep(100);
    }
    return std::dynamic_pointer_cast<TarvikDocument>(opened);
}

void closeDocument(std::shared_ptr<TarvikDocument>& document)
{
    document->close();
    document.reset();
    platform::MainQueue::drain();
    QCoreApplication::processEvents();
}

void BM_OpenToAUsableMainWindow(benchmark::State& state)
{
    const QString package = tarvik::bench::syntheticPackage(kActivities);
    TarvikDocumentController controller;
    registerTypes(controller);
    for (auto _ : state) {
        auto document = openDocument(controller, package, true);
        auto* main = document ? dynamic_cast<TarvikWindowController*>(document->controller()) : nullptr;
        ActivityCollectionBaseViewController* display = main ? main->currentActivityDisplayController() : nullptr;
        if (!display || !display->contentObjectsController()
            || display->contentObjectsController()->arrangedObjects().size() != kActivities) {
            state.SkipWithError("the main window did not show the whole document");
            break;
        }
        const QImage frame = main->window()->widget()->grab().toImage();
        benchmark::DoNotOptimize(frame.constBits());
        state.PauseTiming();
        closeDocument(document);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenToAUsableMainWindow)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_OpenWithoutWindows(benchmark::State& state)
{
    const QString package = tarvik::bench::syntheticPackage(kActivities);
    TarvikDocumentController controller;
    registerTypes(controller);
    for (auto _ : state) {
        auto document = openDocument(controller, package, false);
        if (!document || document->tarvikData()->activities().size() != kActivities) {
            state.SkipWithError("the document did not open whole");
            break;
        }
        state.PauseTiming();
        closeDocument(document);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenWithoutWindows)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Registers exactly what the program registers at start.
    return tarvik::bench::runOffscreenBenchmarks<QApplication>(argc, argv, [] { startUpLibraries(); });
}
