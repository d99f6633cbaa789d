// A search text applied to the main window of the 5,000-activity document (the list filtered and
// the status line's text made), against the sidebar group's predicate alone filtering the same
// activities in the same run.
#include "bench/src/app/DocumentOpening.h"
#include "bench/src/core/data/PackageGenerator.h"

#include "bench/support/OffscreenBenchmarks.h"
#include "src/app/StartUp.h"
#include "src/app/TarvikSearchFilterPredicateProducer.h"
#include "src/app/TarvikWindowController.h"
#include "src/core/calc/TarvikDataStatus.h"
#include "src/core/library/ActivityGroups.h"
#include "src/core/library/TarvikAthlete.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/views/ActivityCollectionBaseViewController.h"
#include "src/views/ActivityGroupsViewController.h"

#include "framework/controls/QZStatusTextView.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/ArrayController.h"
#include "platform/ui/SearchField.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <benchmark/benchmark.h>

namespace {

constexpr int kSearchedActivities = 5000;
// A word in the locations and a comparison: every activity is read in several text fields.
const QString kSearchText = QStringLiteral("Place 1, hr > 140");

// Runs the main queue and the event loop until `done` holds or two seconds have passed.
bool spinUntil(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 2000) {
        platform::MainQueue::drain();
        QCoreApplication::processEvents();
        QThread::usleep(200);
    }
    return done();
}

// The document in its main window, with the sidebar's running group selected.
struct SearchedDocument {
    SearchedDocument()
    {
        tarvik::bench::registerDocumentTypes(controller);
        document = tarvik::bench::openPackage(controller, tarvik::bench::syntheticPackage(kSearchedActivities), true);
        main = document ? dynamic_cast<TarvikWindowController*>(document->controller()) : nullptr;
        if (!main || !main->searchField() || document->tarvikData()->activities().size() != kSearchedActivities)
            return;
        const auto running = document->tarvikData()->activityGroups()->groups()->findNodeOfType(
            ActivityGroupTypeAll, QStringLiteral("Running"));
        if (!running)
            return;
        main->groupsViewController()->selectGroup(running.get());
        groups = main->groupsViewController()->currentCompoundPredicate();
        if (!groups || !spinUntil([this] { return shown() == runs(); }))
            return;
        const platform::PredicateRef search = TarvikSearchFilterPredicateProducer().predicateForSearchFilter(kSearchText);
        for (const auto& activity : document->tarvikData()->activities())
            if (search->evaluateWithObject(platform::ObjectRef(activity)) && groups->evaluateWithObject(platform::ObjectRef(activity)))
                found << activity;
        ready = !found.isEmpty() && found.size() < runs();
    }
    ~SearchedDocument()
    {
        if (!document)
            return;
        // The package is shared: closing it stores its preferences, which keep no trace of the run.
        document->documentPreferences()->removeSearchFilters({kSearchText});
        document->close();
        platform::MainQueue::drain();
        QCoreApplication::processEvents();
    }
    qsizetype shown() const
    {
        return main->currentActivityDisplayController()->contentObjectsController()->arrangedObjects().size();
    }
    static qsizetype runs() { return kSearchedActivities / 4; }
    QString statusOf(const QList<platform::Ref<Activity>>& activities) const
    {
        return TarvikDataStatus(document->tarvikData()->athlete())
            .activityStatusMessageWithActivities(activities, true, document->documentPreferences()->statusMessageVerbosity());
    }

    TarvikDocumentController controller;
    std::shared_ptr<TarvikDocument> document;
    TarvikWindowController* main = nullptr;
    platform::PredicateRef groups;
    QList<platform::Ref<Activity>> found;
    bool ready = false;
};

// Typed and sent as the user does; the list must show exactly what passes and the status line
// must describe it (its fade runs outside the timing).
void searchTextApplied(benchmark::State& state)
{
    SearchedDocument searched;
    if (!searched.ready) {
        state.SkipWithError("the document did not open with its group selected");
        return;
    }
    platform::SearchField* field = searched.main->searchField();
    const QString expectedStatus = searched.statusOf(searched.found);
    for (auto _ : state) {
        field->typeText(kSearchText);
        field->performSearch();
        state.PauseTiming();
        const bool listed = searched.shown() == searched.found.size();
        const bool described = spinUntil([&] {
            return searched.main->statusViewController()->statusText()->text() == expectedStatus;
        });
        field->cancelSearch();
        spinUntil([&] { return searched.shown() == SearchedDocument::runs(); });
        state.ResumeTiming();
        if (!listed || !described) {
            state.SkipWithError("the list or the status line did not follow the search text");
            break;
        }
    }
}
BENCHMARK(searchTextApplied)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

// The reference: the group's predicate over the same activities, a plain library call.
void groupPredicateAlone(benchmark::State& state)
{
    SearchedDocument searched;
    if (!searched.ready) {
        state.SkipWithError("the document did not open with its group selected");
        return;
    }
    const QList<platform::Ref<Activity>> activities = searched.document->tarvikData()->activities();
    for (auto _ : state) {
        const QList<platform::Ref<Activity>> passed = searched.groups->filtered(activities);
        if (passed.size() != SearchedDocument::runs()) {
            state.SkipWithError("the group predicate did not pass the group's activities");
            break;
        }
        benchmark::DoNotOptimize(passed.constData());
    }
}
BENCHMARK(groupPredicateAlone)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return tarvik::bench::runOffscreenBenchmarks<QApplication>(argc, argv, [] { startUpLibraries(); });
}
