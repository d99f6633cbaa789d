// One property change of one activity in an observed document of 500 and of 5,000
// activities: "notes" runs only the common steps of the change observation (modified date,
// summary mark, delayed custom-group recount, undo record, notification), "distance" also
// the average speed, the grouping tree and its sums. Every change is one undo group, as an
// edit in the window is. The reference sets the same notes on an activity nobody observes.
// Each run checks that every change reached the data (one notification per change).
#include "bench/support/OffscreenBenchmarks.h"
#include "src/core/calc/TarvikActivityCalculations.h"
#include "src/core/data/TarvikData.h"
#include "src/core/library/LibraryRegistration.h"
#include "src/core/model/ModelRegistration.h"

#include "platform/core/NotificationCenter.h"
#include "platform/core/UndoManager.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

namespace {

const QStringList kTypes{QStringLiteral("Running"), QStringLiteral("Biking"), QStringLiteral("Hiking"),
                         QStringLiteral("Swimming")};

struct Document {
    explicit Document(int count)
    {
        undo.setGroupsByEvent(false);
        undo.setLevelsOfUndo(20);
        data->setUndoManager(&undo);
        TarvikData::ActivityList activities;
        for (int i = 0; i < count; ++i) {
            auto activity = std::make_shared<Activity>();
            activity->setDate(platform::Date(600000000.0 + i * 86400.0));
            activity->setActivityTypeId(kTypes.at(i % kTypes.size()));
            activity->setDistance(5000.0 + (i % 40) * 500.0);
            activity->setDuration(1800.0 + (i % 30) * 120.0);
            activity->setLocation(QStringLiteral("Place %1").arg(i % 25));
            activities.append(activity);
        }
        data->addActivitiesNotUndoable(activities);
        target = activities.at(count / 2);
        platform::NotificationCenter::defaultCenter().addObserver(
            this, kTarvikDataDidChangeActivityPropertyNotificationName, data.get(),
            [this](const platform::Notification&) { ++changes; });
    }
    ~Document() { platform::NotificationCenter::defaultCenter().removeObserver(this); }

    template <class Edit>
    void run(benchmark::State& state, Edit edit)
    {
        qint64 step = 0;
        changes = 0;
        for (auto _ : state) {
            undo.beginUndoGrouping();
            edit(step++);
            undo.endUndoGrouping();
        }
        if (changes < step)
            state.SkipWithError("a change did not reach the data");
        state.SetItemsProcessed(step);
    }

    platform::UndoManager undo;
    TarvikData::Ref data = TarvikData::makeNew();
    platform::Ref<Activity> target;
    qint64 changes = 0;
};

void BM_NotesChange(benchmark::State& state)
{
    Document document(int(state.range(0)));
    document.run(state, [&](qint64 step) {
        document.target->setNotes(step % 2 ? QStringLiteral("easy") : QStringLiteral("tempo"));
    });
}
BENCHMARK(BM_NotesChange)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_DistanceChange(benchmark::State& state)
{
    Document document(int(state.range(0)));
    document.run(state, [&](qint64 step) { document.target->setDistance(step % 2 ? 7000.0 : 12000.0); });
}
BENCHMARK(BM_DistanceChange)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_PlainNotesSetter(benchmark::State& state)
{
    auto activity = std::make_shared<Activity>();
    qint64 step = 0;
    for (auto _ : state)
        activity->setNotes(step++ % 2 ? QStringLiteral("easy") : QStringLiteral("tempo"));
    if (activity->notes() != (step % 2 ? QStringLiteral("tempo") : QStringLiteral("easy")))
        state.SkipWithError("the last value was not set");
    state.SetItemsProcessed(step);
}
BENCHMARK(BM_PlainNotesSetter)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return tarvik::bench::runOffscreenBenchmarks<QGuiApplication>(argc, argv, [] {
        registerModelClasses();
        registerLibraryClasses();
        TarvikActivityCalculations::install();
    });
}
