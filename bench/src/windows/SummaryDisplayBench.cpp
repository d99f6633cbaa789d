// The training summary's display update over the 5,000-activity document with 2,000 athlete log
// entries, up to the next frame drawn offscreen (goal: at most 50 ms, so that a change of interval
// or range answers at once). References in the same run: the weekly history series of the same
// activities and entries alone, and one redraw of the unchanged window.
#include "bench/src/core/data/PackageGenerator.h"
#include "bench/support/OffscreenBenchmarks.h"

#include "framework/chart/QZChartView.h"
#include "framework/common/ChartTypes.h"
#include "platform/ui/QZArrayController.h"
#include "platform/ui/Window.h"
#include "src/charts/ChartViewManagementController.h"
#include "src/core/library/TarvikAthlete.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/library/TarvikDocumentSummaryPreferences.h"
#include "src/windows/TarvikSummaryWindowController.h"

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <benchmark/benchmark.h>

namespace {

constexpr int kActivities = 5000;
constexpr int kLogEntries = 2000;

TarvikData::Ref& summaryData()
{
    static TarvikData::Ref data = [] {
        TarvikData::Ref opened = tarvik::bench::openSyntheticPackage(kActivities);
        // A daily log over the same years, weight slowly going down.
        for (int day = 0; day < kLogEntries; ++day) {
            auto entry = std::make_shared<TarvikAthleteWeightHistoryItem>(platform::Date(600000000.0 + day * 2.5 * 86400.0));
            entry->setValueForKey(78.0 - day * 0.002, QStringLiteral("weight"));
            entry->setValueForKey(qint64(50 + day % 6), QStringLiteral("restingHeartrate"));
            opened->athlete()->appendToWeightHistory(entry);
        }
        opened->preferences()->summaryPreferences()->setActiveConfigurationInterval(PVSummaryIntervalWeekly);
        // The whole time line: new documents start two years back.
        opened->preferences()->summaryPreferences()->setActiveConfigurationFilterSelectionIndex(0);
        return opened;
    }();
    return data;
}

std::shared_ptr<TarvikSummaryWindowController> openSummary()
{
    auto summary = std::make_shared<TarvikSummaryWindowController>(summaryData(), summaryData()->preferencesRef());
    summary->window()->setFrame(QRectF(40, 40, 1440, 900), false);
    summary->showWindow();
    return summary;
}

void checkSummary(benchmark::State& state, const TarvikSummaryWindowController& summary)
{
    if (summary.activityController()->arrangedObjects().size() != kActivities ||
        summary.historyTableViewController()->items().size() != kLogEntries)
        state.SkipWithError("the summary did not show the whole document");
}

void BM_SummaryDisplayUpdateToTheNextFrame(benchmark::State& state)
{
    auto summary = openSummary();
    for (auto _ : state) {
        summary->updateDisplay();
        const QImage frame = summary->window()->widget()->grab().toImage();
        benchmark::DoNotOptimize(frame.constBits());
    }
    checkSummary(state, *summary);
}
BENCHMARK(BM_SummaryDisplayUpdateToTheNextFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: the same weekly series built by a chart manager without a window.
void BM_ReferenceWeeklyHistorySeriesAlone(benchmark::State& state)
{
    const auto& preferences = summaryData()->preferences()->summaryPreferences();
    QZChartView view{QRectF(0, 0, 1280, 560)};
    auto manager = std::make_shared<ChartViewManagementController>(preferences, preferences->variableConfiguration(),
                                                                   nullptr, nullptr, nullptr,
                                                                   ChartViewManagementController::ModeHistory);
    manager->setActivityTypes(summaryData()->activityTypeStore());
    manager->setAthlete(summaryData()->athleteRef());
    manager->setChartMainArea(view.mainArea());
    TarvikData::ActivityList activities = summaryData()->activities();
    std::stable_sort(activities.begin(), activities.end(), [](const auto& a, const auto& b) { return a->date() < b->date(); });
    for (auto _ : state) {
        manager->setAthleteHistory(summaryData()->athlete()->weightHistory());
        manager->setupChartForActivities(activities, activities);
        view.mainArea()->layout(true);
    }
    if (view.mainArea()->allSeries().empty())
        state.SkipWithError("no series were built");
}
BENCHMARK(BM_ReferenceWeeklyHistorySeriesAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: one redraw of the unchanged window.
void BM_ReferenceRedrawOfTheUnchangedWindow(benchmark::State& state)
{
    auto summary = openSummary();
    for (auto _ : state) {
        const QImage frame = summary->window()->widget()->grab().toImage();
        benchmark::DoNotOptimize(frame.constBits());
    }
    checkSummary(state, *summary);
}
BENCHMARK(BM_ReferenceRedrawOfTheUnchangedWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return tarvik::bench::runOffscreenBenchmarks<QApplication>(argc, argv,
                                                              [] { tarvik::bench::registerDocumentDataClasses(); });
}
