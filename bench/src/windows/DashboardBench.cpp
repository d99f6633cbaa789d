// The dashboard page over the 5,000-activity document: opening it to its first frame drawn
// offscreen (goal: at most 150 ms, so that the slide starts without a visible pause) and
// recomputing it after a change of the timeline's selection A, up to the next frame drawn
// (goal: at most 30 ms, so that a drag of the timeline follows the pointer). References in
// the same run: a plain pass that filters the same activities by date and type and sums the
// nine figures of the status tiles, and one redraw of the unchanged page.
#include "bench/src/core/data/PackageGenerator.h"
#include "bench/support/OffscreenBenchmarks.h"

#include "framework/controls/QZTimelineView.h"
#include "platform/ui/Window.h"
#include "src/core/library/TarvikDocumentDashboardPreferences.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/windows/DashboardDataController.h"
#include "src/windows/DashboardViewController.h"

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <array>

namespace {

constexpr int kActivities = 5000;
constexpr double kDay = 86400.0;
// The generated activities start on this date, one a day.
constexpr double kFirstActivity = 600000000.0;

TarvikData::Ref& dashboardData()
{
    static TarvikData::Ref data = tarvik::bench::openSyntheticPackage(kActivities);
    return data;
}

// The page in a window of the usual size, as the overlay shows it.
struct OpenDashboard {
    OpenDashboard() : window(QRectF(40, 40, 1440, 900)), content(new platform::View(QRectF(0, 0, 1440, 900)))
    {
        window.setContentView(content);
        window.orderFront();
    }
    ~OpenDashboard() { close(); }
    void open()
    {
        page = std::make_unique<DashboardViewController>(dashboardData(), nullptr);
        page->view()->setFrame(content->bounds());
        content->addSubview(page->view());
    }
    void close()
    {
        if (!page)
            return;
        page->view()->removeFromSuperview();
        page.reset();
    }
    QImage frame() const { return window.widget()->grab().toImage(); }

    platform::Window window;
    platform::View* content;
    std::unique_ptr<DashboardViewController> page;
};

// Minor page faults so far: the first touches of fresh memory, which cost far more here than
// the drawing into memory already in use.
double pageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_minflt);
}

void checkShown(benchmark::State& state, const DashboardViewController& page, qsizetype expected)
{
    if (!page.dataController() || page.dataController()->filteredActivities().size() != expected)
        state.SkipWithError("the dashboard did not show the expected activities");
}

void BM_DashboardOpeningToTheFirstFrame(benchmark::State& state)
{
    OpenDashboard dashboard;
    double faults = 0;
    for (auto _ : state) {
        const double before = pageFaults();
        dashboard.open();
        const QImage frame = dashboard.frame();
        benchmark::DoNotOptimize(frame.constBits());
        faults += pageFaults() - before;
        state.PauseTiming();
        dashboard.close();
        state.ResumeTiming();
    }
    state.counters["page_faults"] = benchmark::Counter(faults, benchmark::Counter::kAvgIterations);
    dashboard.open();
    checkShown(state, *dashboard.page, kActivities);
}
// The first opening in the process comes first: it pays for what later ones find made.
BENCHMARK(BM_DashboardOpeningToTheFirstFrame)
    ->Name("BM_DashboardFirstOpeningInTheProcess")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_DashboardOpeningToTheFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Two years of the history, moved by a week each time, as a drag of the timeline does.
void BM_DashboardRecomputeAfterATimelineAChangeToTheNextFrame(benchmark::State& state)
{
    OpenDashboard dashboard;
    dashboard.open();
    DashboardViewController& page = *dashboard.page;
    QZTimelineView& timeline = *page.timelineView();
    int step = 0;
    for (auto _ : state) {
        const platform::Date start(kFirstActivity + (1000 + (step++ % 50) * 7) * kDay);
        const platform::Date end = start.addingTimeInterval(730 * kDay);
        timeline.setSelectionBegin(start, end, false);
        page.timelineViewControllerSelectionDidChange(timeline.timelineController(), start, end);
        const QImage frame = dashboard.frame();
        benchmark::DoNotOptimize(frame.constBits());
    }
    if (page.dataController()->filteredActivities().size() < 700)
        state.SkipWithError("the period did not hold two years of activities");
    // The next run opens the whole history again.
    TarvikDocumentDashboardPreferences& stored = *dashboardData()->preferences()->dashboardPreferences();
    stored.setStartDate(std::nullopt);
    stored.setEndDate(std::nullopt);
}
BENCHMARK(BM_DashboardRecomputeAfterATimelineAChangeToTheNextFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: the same activities filtered by date and type in a plain loop, with the
// nine figures of the status tiles summed for the period and its comparison.
void BM_ReferencePlainFilterAndNineFigures(benchmark::State& state)
{
    const auto& activities = dashboardData()->activities();
    const QSet<QString> types{QStringLiteral("Running"), QStringLiteral("Biking"), QStringLiteral("Hiking"),
                              QStringLiteral("Swimming")};
    int step = 0;
    for (auto _ : state) {
        const double start = kFirstActivity + (1000 + (step++ % 50) * 7) * kDay;
        const double end = start + 731 * kDay;
        for (const auto& [from, to] : {std::pair(start, end), std::pair(kFirstActivity, kFirstActivity + kDay)}) {
            std::array<double, 9> figures{};
            for (const auto& activity : activities) {
                const double t = activity->date()->timeIntervalSinceReferenceDate();
                if (t < from || t >= to || !types.contains(activity->activityTypeId().value_or(QString())))
                    continue;
                const double duration = activity->duration().value_or(0);
                const double distance = activity->distance().value_or(0);
                figures[0] += 1;
                figures[1] += activity->ascent().value_or(0);
                figures[2] += activity->calories().value_or(0);
                figures[3] += duration;
                figures[5] = std::max(figures[5], duration);
                figures[6] += distance;
                figures[8] = std::max(figures[8], distance);
            }
            figures[4] = figures[0] > 0 ? figures[3] / figures[0] : 0;
            figures[7] = figures[0] > 0 ? figures[6] / figures[0] : 0;
            benchmark::DoNotOptimize(figures.data());
        }
    }
}
BENCHMARK(BM_ReferencePlainFilterAndNineFigures)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: one redraw of the unchanged page.
void BM_ReferenceRedrawOfTheUnchangedPage(benchmark::State& state)
{
    OpenDashboard dashboard;
    dashboard.open();
    for (auto _ : state) {
        const QImage frame = dashboard.frame();
        benchmark::DoNotOptimize(frame.constBits());
    }
    checkShown(state, *dashboard.page, kActivities);
}
BENCHMARK(BM_ReferenceRedrawOfTheUnchangedPage)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // The document is opened (and generated on a machine's first run) before any timing.
    return tarvik::bench::runOffscreenBenchmarks<QApplication>(argc, argv, [] {
        tarvik::bench::registerDocumentDataClasses();
        dashboardData();
    });
}
