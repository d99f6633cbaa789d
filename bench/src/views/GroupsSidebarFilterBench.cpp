// A sidebar click: the compound filter of 30 selected groups over four kinds, applied to
// 10,000 activities.
#include "src/core/data/TarvikData.h"
#include "src/core/library/ActivityGroups.h"
#include "src/core/model/Activity.h"
#include "src/views/ActivityGroupsCompoundPredicate.h"

#include <QCoreApplication>
#include <algorithm>
#include <benchmark/benchmark.h>

namespace {

constexpr int kActivities = 10000;

struct Fixture {
    // Six types cycle; dates step 36,000 s; distance runs from 1,000 to 60,999 and duration from
    // 600 to 15,599.
    std::shared_ptr<TarvikData> data = TarvikData::makeNew();
    ActivityGroupNode::NodeList selected;
    QList<platform::ObjectRef> activities;

    Fixture()
    {
        const QStringList types = {"Running", "Biking", "Swimming", "Hiking", "Rowing", "Walking"};
        QList<platform::Ref<Activity>> list;
        for (int i = 0; i < kActivities; ++i) {
            auto activity = std::make_shared<Activity>();
            activity->setActivityTypeId(types[i % types.size()]);
            activity->setDate(platform::Date(600000000.0 + i * 36000.0));
            activity->setDistance(1000.0 + (i * 137) % 60000);
            activity->setDuration(600.0 + (i * 53) % 15000);
            list.append(activity);
            activities.append(activity);
        }
        data->addActivitiesNotUndoable(list);
        // Runs after the activities are added to the store.
        data->resetActivityGroups();
        const auto& root = data->activityGroups()->groups();
        // Adds nothing when the store has no heading of that type.
        auto take = [&](ActivityGroupType type, int count) {
            const auto heading = root->findNodeOfType(type);
            if (!heading)
                return;
            // Date headings hold years, the months below them.
            ActivityGroupNode::NodeList pool;
            for (const auto& node : heading->nodes())
                pool.append(node->isLeaf() ? ActivityGroupNode::NodeList{node} : node->nodes());
            for (const auto& node : pool)
                if (node->predicate() && count-- > 0)
                    selected.append(node);
        };
        // Asks for up to 3, 14, 5 and 12 nodes; fewer are taken where a kind has fewer, and the
        // nodes counter reports how many.
        take(ActivityGroupTypeAll, 3);
        take(ActivityGroupTypeDate, 14);
        take(ActivityGroupTypeDistance, 5);
        take(ActivityGroupTypeDuration, 12);
    }
};

Fixture& fixture()
{
    // Built on first use and shared by every benchmark.
    static Fixture instance;
    return instance;
}

// Builds the compound filter of the selection and counts the activities it lets through.
template <class Evaluate>
void filterActivities(benchmark::State& state, Evaluate evaluate)
{
    Fixture& f = fixture();
    qsizetype matched = 0;
    for (auto _ : state) {
        // Rebuilt each iteration, so building the filter is timed along with evaluating it.
        const platform::PredicateRef predicate = ActivityGroupsCompoundPredicate(f.selected);
        matched = 0;
        for (const platform::ObjectRef& activity : f.activities)
            matched += evaluate(predicate, activity) ? 1 : 0;
        benchmark::DoNotOptimize(matched);
    }
    state.counters["nodes"] = double(f.selected.size());
    // The matches of the last iteration; every iteration counts the same activities.
    state.counters["matched"] = double(matched);
}

void BM_CompoundPredicateFilter(benchmark::State& state)
{
    filterActivities(state, [](const platform::PredicateRef& predicate, const platform::ObjectRef& activity) {
        return predicate->evaluateWithObject(activity);
    });
}
BENCHMARK(BM_CompoundPredicateFilter)->Unit(benchmark::kMillisecond);

// Reference: the same filter with every comparison reading the activity on its own, as
// evaluation did before one evaluation shared what it read.
bool eachComparisonOnItsOwn(const platform::PredicateRef& predicate, const platform::ObjectRef& object)
{
    // A leaf comparison is evaluated directly; a compound is taken apart and each subpredicate
    // evaluated on its own.
    if (predicate->kind() != platform::Predicate::Kind::Compound)
        return predicate->evaluateWithObject(object);
    const auto& compound = static_cast<const platform::CompoundPredicate&>(*predicate);
    const auto holds = [&](const platform::PredicateRef& sub) { return eachComparisonOnItsOwn(sub, object); };
    const auto& subs = compound.subpredicates();
    switch (compound.compoundPredicateType()) {
    // any_of and all_of stop at the first subpredicate that decides the result.
    case platform::CompoundPredicateType::Or: return std::any_of(subs.begin(), subs.end(), holds);
    case platform::CompoundPredicateType::And: return std::all_of(subs.begin(), subs.end(), holds);
    case platform::CompoundPredicateType::Not: return !std::all_of(subs.begin(), subs.end(), holds);
    }
    // Reached only for a compound type outside the three cases above.
    return false;
}

void BM_EveryComparisonReadingItsOwnValues(benchmark::State& state)
{
    filterActivities(state, eachComparisonOnItsOwn);
}
BENCHMARK(BM_EveryComparisonReadingItsOwnValues)->Unit(benchmark::kMillisecond);

// Reference: reading the four filtered values of every activity by key.
void BM_ReadingTheFourValuesByKey(benchmark::State& state)
{
    Fixture& f = fixture();
    const QStringList keys = {"activityTypeId", "date", "distance", "duration"};
    for (auto _ : state) {
        qsizetype valid = 0;
        for (const platform::ObjectRef& activity : f.activities)
            for (const QString& key : keys)
                valid += activity->valueForKey(key).isValid() ? 1 : 0;
        benchmark::DoNotOptimize(valid);
        // Four keys over 10,000 activities must give 40,000 valid values.
        if (valid < qsizetype(kActivities) * 4)
            state.SkipWithError("not every value was read");
    }
}
BENCHMARK(BM_ReadingTheFourValuesByKey)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The application object lives until every benchmark has run; main returns 0 whatever the
    // results.
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
