// Equipment counters over a large document: recounting 200 items from 20,000 activities
// that carry 0 to 3 item ids each, and counting 1,000 imported activities into 3 items each
// with observation and undo recording on (the grouping tree refiled, every change recorded).
// Beside each, a plain reference: one pass summing the activities into a hash of totals by
// id, and the same sums for the import added into three plain structures.
#include "bench/support/OffscreenBenchmarks.h"
#include "src/core/library/ActivityGroups.h"
#include "src/core/library/LibraryRegistration.h"
#include "src/core/library/TarvikEquipment.h"
#include "src/core/model/Activity.h"

#include "platform/core/UndoManager.h"

#include <QGuiApplication>
#include <QHash>
#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr int kItems = 200;
constexpr int kActivities = 20000;
constexpr int kImported = 1000;
constexpr int kItemsPerImport = 3;

using ActivityList = Equipment::ActivityList;

struct Document {
    platform::Ref<TarvikEquipment> store = std::make_shared<TarvikEquipment>();
    QStringList itemIds;
    ActivityList activities;
    qint64 assignments = 0;
};

// Ascent and descent follow from the distance: 5,000 gives an ascent of 50 and a descent of about
// −45.45, stored negative, so add() subtracts it to get a positive total.
platform::Ref<Activity> activityWith(double distance, double duration, const QStringList& ids)
{
    auto activity = std::make_shared<Activity>();
    activity->setDistance(distance);
    activity->setDuration(duration);
    activity->setAscent(distance / 100.0);
    activity->setDescent(-distance / 110.0);
    activity->setActivityTypeId(QStringLiteral("Running"));
    activity->setEquipmentIds(ids);
    return activity;
}

// A reproducible spread of 0 to 3 items over the activities.
const Document& document()
{
    // A function-local static: the items and activities are made on the first call, which each
    // benchmark makes before its timed loop, so building them is never timed.
    static const Document made = [] {
        Document document;
        for (int i = 0; i < kItems; ++i) {
            const auto item = std::make_shared<Equipment>();
            document.store->internalAddEquipment(item);
            document.itemIds << item->uniqueId();
        }
        quint32 seed = 4711;
        // A linear congruential step from a fixed seed, so every run draws the same spread; the
        // low 8 bits are dropped before taking the value modulo the range.
        const auto next = [&seed](quint32 range) {
            seed = seed * 1664525u + 1013904223u;
            return (seed >> 8) % range;
        };
        for (int i = 0; i < kActivities; ++i) {
            QStringList ids;
            // The count n is drawn once, from 0 to 3; an id drawn twice is skipped, so an activity
            // can end with fewer ids than n, and assignments counts only the distinct ones.
            for (quint32 n = next(4); n > 0; --n)
                if (const QString& id = document.itemIds[int(next(kItems))]; !ids.contains(id))
                    ids << id;
            document.assignments += ids.size();
            // Distances fall between 1,000 and 40,999 and durations between 600 and 10,599, so
            // every activity has all four values that add() reads.
            document.activities.append(activityWith(1000.0 + next(40000), 600.0 + next(10000), ids));
        }
        return document;
    }();
    return made;
}

void BM_RecountItems(benchmark::State& state)
{
    const Document& doc = document();
    for (auto _ : state) {
        // Each round first clears every item's distance and then recounts from all activities; the
        // usage counts checked after the loop come from the last round.
        for (const auto& item : doc.store->items())
            item->setDistance(std::nullopt);
        doc.store->resetCountersForAllItemsUsingAssignedActivitiesFrom(doc.activities);
    }
    qint64 uses = 0;
    for (const auto& item : doc.store->items())
        uses += item->usageCount().value_or(0);
    // A total that differs from the drawn pairs aborts the whole run instead of reporting a time.
    if (uses != doc.assignments)
        std::abort();
    // The rate is per activity and item pair: 20,000 × 200 = 4,000,000 per iteration.
    state.SetItemsProcessed(state.iterations() * kActivities * kItems);
}
BENCHMARK(BM_RecountItems)->Unit(benchmark::kMillisecond);

struct Totals {
    double distance = 0.0;
    double duration = 0.0;
    double ascent = 0.0;
    double descent = 0.0;
    qint64 uses = 0;
};

// Dereferences each optional without a check, so every activity passed in must have distance,
// duration, ascent and descent set, as activityWith does.
void add(Totals& totals, const Activity& activity)
{
    totals.distance += *activity.distance();
    totals.duration += *activity.duration();
    totals.ascent += *activity.ascent();
    totals.descent -= *activity.descent();
    ++totals.uses;
}

// Reference: one pass summing every activity into the totals of its ids.
void BM_SumActivitiesByItemId(benchmark::State& state)
{
    const Document& doc = document();
    for (auto _ : state) {
        // A fresh hash each round, so its growth is timed as well; totals[id] inserts a zeroed
        // entry the first time an id is seen.
        QHash<QString, Totals> totals;
        for (const auto& activity : doc.activities)
            for (const QString& id : activity->equipmentIds())
                add(totals[id], *activity);
        qint64 uses = 0;
        for (const Totals& item : std::as_const(totals))
            uses += item.uses;
        if (uses != doc.assignments)
            std::abort();
        benchmark::DoNotOptimize(totals);
    }
    state.SetItemsProcessed(state.iterations() * kActivities);
}
BENCHMARK(BM_SumActivitiesByItemId)->Unit(benchmark::kMillisecond);

// Every imported activity carries the same ids, so each item is counted 1,000 times, with
// distances from 5,000 to 5,999.
ActivityList importedActivities(const QStringList& ids)
{
    ActivityList activities;
    for (int i = 0; i < kImported; ++i)
        activities.append(activityWith(5000.0 + i, 1800.0 + i, ids));
    return activities;
}

void BM_CountImportWithUndo(benchmark::State& state)
{
    for (auto _ : state) {
        // Making the store, its groups and the activities is left out of the time; only the noting
        // of the activities inside one undo group is measured.
        state.PauseTiming();
        auto undo = std::make_unique<platform::UndoManager>();
        undo->setGroupsByEvent(false);
        auto store = std::make_shared<TarvikEquipment>();
        QStringList ids;
        for (int i = 0; i < kItemsPerImport; ++i) {
            const auto item = Equipment::equipmentNamed(QStringLiteral("Item %1").arg(i));
            store->internalAddEquipment(item);
            ids << item->uniqueId();
        }
        store->makeGroups();
        store->setUndoManager(undo.get());
        store->startObservingData();
        const ActivityList activities = importedActivities(ids);
        state.ResumeTiming();

        undo->beginUndoGrouping();
        for (const auto& activity : activities)
            store->takeNoteOfActivity(*activity, activity->equipmentIds());
        undo->endUndoGrouping();

        state.PauseTiming();
        // Only the first item is checked: its usage must be 1,000, and the grouped changes must
        // have left something to undo.
        if (store->items().first()->usageCount() != kImported || !undo->canUndo())
            std::abort();
        // Torn down with timing paused; the store goes first, because it holds the undo manager's
        // raw pointer.
        store.reset();
        undo.reset();
        state.ResumeTiming();
    }
    // 1,000 activities × 3 items = 3,000 counted pairs per iteration.
    state.SetItemsProcessed(state.iterations() * kImported * kItemsPerImport);
}
BENCHMARK(BM_CountImportWithUndo)->Unit(benchmark::kMillisecond);

// Reference: the same sums into three plain structures.
void BM_SumImportIntoThreeTotals(benchmark::State& state)
{
    const ActivityList activities = importedActivities({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    for (auto _ : state) {
        // Three zeroed totals each round; every activity is added to all three, matching the three
        // ids of each imported activity.
        Totals totals[kItemsPerImport];
        for (const auto& activity : activities)
            for (Totals& item : totals)
                add(item, *activity);
        if (totals[0].uses != kImported)
            std::abort();
        benchmark::DoNotOptimize(totals);
    }
    state.SetItemsProcessed(state.iterations() * kImported * kItemsPerImport);
}
BENCHMARK(BM_SumImportIntoThreeTotals)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return tarvik::bench::runOffscreenBenchmarks<QGuiApplication>(argc, argv, [] {
        registerLibraryClasses();
    });
}
