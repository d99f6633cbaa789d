// Opening the dashboard over the open main window of the 5,000-activity document, as the
// toolbar's button does, up to the first frame of the window drawn into its backing store
// offscreen with the page in place: what a user waits for, since the main window has already
// paid for what a process pays once (fonts, type images, styles, the backing store). The
// first opening comes first, as in a fresh program. Reference in the same run: one redraw of
// the main window with the dashboard closed.
#include "bench/src/app/DocumentOpening.h"
#include "bench/src/core/data/PackageGenerator.h"

#include "bench/support/OffscreenBenchmarks.h"
#include "platform/core/Clock.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/TimedAnimation.h"
#include "platform/ui/Window.h"
#include "src/app/StartUp.h"
#include "src/app/TarvikWindowController.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/windows/DashboardController.h"
#include "src/windows/DashboardDataController.h"
#include "src/windows/DashboardViewController.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

constexpr int kActivities = 5000;
// Past the 0.55 s slide, so that the frame shows the page where it stays.
constexpr double kPastTheSlide = 0.6;

struct OpenMainWindow {
    OpenMainWindow()
    {
        tarvik::bench::registerDocumentTypes(controller);
        document = tarvik::bench::openPackage(controller, tarvik::bench::syntheticPackage(kActivities), true);
        main = document ? dynamic_cast<TarvikWindowController*>(document->controller()) : nullptr;
        if (!main)
            return;
        // The window settles as a shown one does: its delayed selection and first frames done.
        QElapsedTimer settling;
        settling.start();
        while (settling.elapsed() < 1500) {
            platform::MainQueue::drain();
            QCoreApplication::processEvents();
            QThread::msleep(10);
        }
        drawFrame();
    }
    // The whole window drawn into its backing store, as a frame of the running program is.
    void drawFrame() const { main->window()->widget()->repaint(); }
    void settle(platform::ManualClock& clock) const
    {
        clock.advance(kPastTheSlide);
        platform::TimedAnimation::runFrame();
        platform::MainQueue::drain();
    }
    bool dashboardVisible() const { return main->tarvikData()->preferences()->dashboardVisible(); }

    TarvikDocumentController controller;
    std::shared_ptr<TarvikDocument> document;
    TarvikWindowController* main = nullptr;
};

OpenMainWindow& mainWindow()
{
    static OpenMainWindow open;
    return open;
}

double pageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_minflt);
}

void BM_DashboardOpeningOverTheMainWindow(benchmark::State& state)
{
    OpenMainWindow& open = mainWindow();
    if (!open.main) {
        state.SkipWithError("the document did not open in a main window");
        return;
    }
    platform::ScopedManualClock clock(platform::Date::now());
    double faults = 0;
    qsizetype shown = 0;
    for (auto _ : state) {
        const double before = pageFaults();
        open.main->toggleDashboard();
        open.settle(clock);
        open.drawFrame();
        faults += pageFaults() - before;
        state.PauseTiming();
        auto* dashboard = dynamic_cast<DashboardController*>(open.main->dashboardController());
        DashboardViewController* page = dashboard ? dashboard->dashboardViewController() : nullptr;
        shown = page && page->dataController() ? page->dataController()->filteredActivities().size() : 0;
        open.main->toggleDashboard();
        open.settle(clock);
        state.ResumeTiming();
        if (shown != kActivities || open.dashboardVisible()) {
            state.SkipWithError("the dashboard did not show the whole document, or did not close");
            break;
        }
    }
    state.counters["page_faults"] = benchmark::Counter(faults, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DashboardOpeningOverTheMainWindow)
    ->Name("BM_DashboardFirstOpeningOverTheMainWindow")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_DashboardOpeningOverTheMainWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReferenceRedrawOfTheMainWindow(benchmark::State& state)
{
    OpenMainWindow& open = mainWindow();
    if (!open.main) {
        state.SkipWithError("the document did not open in a main window");
        return;
    }
    for (auto _ : state)
        open.drawFrame();
}
BENCHMARK(BM_ReferenceRedrawOfTheMainWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // The main window is open (and its first frame drawn) before any timing.
    return tarvik::bench::runOffscreenBenchmarks<QApplication>(argc, argv, [] {
        startUpLibraries();
        mainWindow();
    });
}
