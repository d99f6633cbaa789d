// Four selected activities of 20,000 points whose tracks are still in the package: from the
// delivery of the selection to the main window's chart and map showing them, against loading
// the same four tracks and building the same chart series without windows in the same run.
#include "bench/src/app/DocumentOpening.h"
#include "bench/src/core/data/PackageGenerator.h"

#include "bench/support/OffscreenBenchmarks.h"
#include "framework/chart/QZChartView.h"
#include "framework/common/AppPreferences.h"
#include "platform/core/MainQueue.h"
#include "src/app/StartUp.h"
#include "src/app/TarvikWindowController.h"
#include "src/charts/ChartViewController.h"
#include "src/charts/ChartViewManagementController.h"
#include "src/charts/TrackViewController.h"
#include "src/core/library/TarvikDocumentPreferences.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

// Serves as the number of activities written to the package, the chart and map maximum set in the
// preferences, and the count every check below expects; changing it changes all three.
constexpr int kSelected = 4;
// Points per track; unloadedActivities and allLoaded compare each activity against this count.
constexpr int kPoints = 20000;

// Written once per machine next to the other benchmark packages.
QString selectionPackage()
{
    // The folder outlives the process and is reused by later runs; the "complete" marker is only
    // written after the package write returns success, so a run stopped halfway leaves no marker
    // and the next call wipes and rewrites the folder.
    const QString base = QDir::tempPath() + QStringLiteral("/tarvik-bench-selection-v2");
    const QString package = base + QStringLiteral("/Log.tarvik5");
    if (QFile::exists(base + QStringLiteral("/complete")))
        return package;
    // Clears any partial package from an interrupted earlier write before writing again.
    QDir(base).removeRecursively();
    QDir().mkpath(base);
    auto data = TarvikData::makeNew();
    TarvikData::ActivityList activities;
    for (int i = 0; i < kSelected; ++i) {
        // Start times one day (86,400 s) apart: activity 2 starts at 700,172,800.
        const double start = 700000000.0 + i * 86400.0;
        auto activity = Activity::activityWithTrack(tarvik::bench::syntheticTrack(kPoints, start, i));
        activity->setDate(platform::Date(start));
        activity->setActivityTypeId(QStringLiteral("Running"));
        activity->updateTrackFlags();
        activities.append(activity);
    }
    data->addActivitiesNotUndoable(activities);
    platform::Error error;
    // A failed write ends the process here, so the marker below is never made for a broken
    // package.
    if (!data->documentFileWrapper(false, false)->writeToPath(package, &error))
        qFatal("cannot write the benchmark package: %s", qPrintable(error.localizedDescription()));
    // Opening for writing creates the empty marker file; only its existence is checked.
    QFile(base + QStringLiteral("/complete")).open(QIODevice::WriteOnly);
    return package;
}

// Drops each track from memory so the next selection must read it from the package. The point
// count is checked after the drop, so it has to survive unloading; any activity still loaded or
// with a count other than kPoints yields an empty list, which callers catch as a size other than
// kSelected.
QList<platform::Ref<Activity>> unloadedActivities(TarvikData& data)
{
    QList<platform::Ref<Activity>> activities = data.activities();
    for (const auto& activity : activities)
        activity->setTrack(nullptr);
    for (const auto& activity : activities)
        if (activity->didLoadTrack() || activity->numberOfTrackPoints() != kPoints)
            return {};
    return activities;
}

// True only when each track is loaded and holds exactly kPoints points; an empty list also passes,
// so callers check the list's size first.
bool allLoaded(const QList<platform::Ref<Activity>>& activities)
{
    for (const auto& activity : activities)
        if (!activity->didLoadTrack() || qsizetype(activity->track()->size()) != kPoints)
            return false;
    return true;
}

// Packs the activities as a list of object references in a QVariant, the form the selection action
// takes as its argument.
QVariant selectionValue(const QList<platform::Ref<Activity>>& activities)
{
    QList<platform::ObjectRef> objects;
    for (const auto& activity : activities)
        objects << activity;
    return QVariant::fromValue(objects);
}

void BM_SelectionToChartAndMap(benchmark::State& state)
{
    // The maximum equals the selection size so that all four selected activities fall within it.
    AppPreferences::sharedPreferences().setHideChartAutomatically(false);
    AppPreferences::sharedPreferences().setMaximumNumberOfActivitiesInChartAndTrack(kSelected);
    TarvikDocumentController controller;
    tarvik::bench::registerDocumentTypes(controller);
    // Opened with display on, so the document comes up with a main window whose chart and track
    // controllers are checked below.
    auto document = tarvik::bench::openPackage(controller, selectionPackage(), true);
    auto* main = document ? dynamic_cast<TarvikWindowController*>(document->controller()) : nullptr;
    if (!main || !main->chartViewController() || !main->trackViewController()) {
        state.SkipWithError("the document did not open in a main window");
        return;
    }
    // The drain lets work queued by these settings finish before any timing starts.
    document->documentPreferences()->setShowChart(true);
    document->documentPreferences()->setShowTrack(true);
    platform::MainQueue::drain();
    const QString action = QStringLiteral("activitySelectionChanged:");
    for (auto _ : state) {
        // Untimed reset: an empty selection clears chart and map, then the tracks are dropped, so
        // each timed delivery starts with all four tracks only in the package.
        state.PauseTiming();
        main->performAction(action, platform::ActionArgument::value(QVariant()));
        platform::MainQueue::drain();
        const auto activities = unloadedActivities(*document->tarvikData());
        if (activities.size() != kSelected) {
            state.SkipWithError("the tracks did not unload");
            break;
        }
        state.ResumeTiming();

        // Only this call is timed, and the checks below run without draining the queue, so loading
        // the tracks and building the series must finish within it or the run is skipped.
        main->performAction(action, platform::ActionArgument::value(selectionValue(activities)));

        state.PauseTiming();
        const auto charted = main->chartViewController()->chartManager().currentActivities();
        const auto mapped = main->trackViewController()->controller().allDisplayedActivities();
        if (charted.size() != kSelected || mapped.size() != kSelected || !allLoaded(activities)
            || main->chartViewController()->chart()->allSeries().empty()) {
            state.SkipWithError("chart and map did not show the four activities");
            break;
        }
        state.ResumeTiming();
    }
    // Closed and drained after the loop, including after a skipped iteration.
    document->close();
    platform::MainQueue::drain();
}
BENCHMARK(BM_SelectionToChartAndMap)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// The reference: the four tracks loaded and the chart series of the document's configuration
// built for them on a chart without a window.
void BM_ReferenceLoadTracksAndBuildChart(benchmark::State& state)
{
    TarvikDocumentController controller;
    tarvik::bench::registerDocumentTypes(controller);
    auto document = tarvik::bench::openPackage(controller, selectionPackage(), false);
    if (!document) {
        state.SkipWithError("the document did not open");
        return;
    }
    TarvikData& data = *document->tarvikData();
    TarvikDocumentPreferences& preferences = *document->documentPreferences();
    // A chart the size of the window's chart area, with no window around it.
    QZChartView view{QRectF(0, 0, 1200, 280)};
    auto manager = std::make_shared<ChartViewManagementController>(
        preferences.chartPreferences(), preferences.variableConfiguration(), data.segments(), nullptr, nullptr,
        ChartViewManagementController::ModeActivities);
    manager->setActivityTypes(data.activityTypeStore());
    // Attaching the main area is what lets setupChartForActivities place its series on this view.
    manager->setChartMainArea(view.mainArea());
    for (auto _ : state) {
        state.PauseTiming();
        const auto activities = unloadedActivities(data);
        if (activities.size() != kSelected) {
            state.SkipWithError("the tracks did not unload");
            break;
        }
        state.ResumeTiming();

        // Loading, setting up and a forced layout together stand for what the window does on a
        // selection, minus drawing.
        Activity::makeTracksAvailableImmediately(activities);
        manager->setupChartForActivities(activities);
        view.mainArea()->layout(true);

        state.PauseTiming();
        if (!allLoaded(activities) || view.mainArea()->allSeries().empty()) {
            state.SkipWithError("the chart was not built");
            break;
        }
        state.ResumeTiming();
    }
    // The manager is detached from the view's main area before the document closes.
    manager->setChartMainArea(nullptr);
    document->close();
    platform::MainQueue::drain();
}
BENCHMARK(BM_ReferenceLoadTracksAndBuildChart)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// The share of the reference that reading the four tracks takes.
void BM_ReferenceLoadTracksOnly(benchmark::State& state)
{
    TarvikDocumentController controller;
    tarvik::bench::registerDocumentTypes(controller);
    auto document = tarvik::bench::openPackage(controller, selectionPackage(), false);
    if (!document) {
        state.SkipWithError("the document did not open");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        const auto activities = unloadedActivities(*document->tarvikData());
        if (activities.size() != kSelected) {
            state.SkipWithError("the tracks did not unload");
            break;
        }
        state.ResumeTiming();
        // Only the loading is timed; subtracting this from the reference above leaves the cost of
        // building the chart.
        Activity::makeTracksAvailableImmediately(activities);
        state.PauseTiming();
        if (!allLoaded(activities)) {
            state.SkipWithError("the tracks did not load");
            break;
        }
        state.ResumeTiming();
    }
    document->close();
    platform::MainQueue::drain();
}
BENCHMARK(BM_ReferenceLoadTracksOnly)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // The start-up runs before any benchmark, so types and libraries are registered as in the
    // program.
    return tarvik::bench::runOffscreenBenchmarks<QApplication>(argc, argv, [] { startUpLibraries(); });
}
