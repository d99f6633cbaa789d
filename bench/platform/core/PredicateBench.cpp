/*
 * Times a compound filter over 10,000 Run objects. Each Run's three fields are exposed to
 * predicates as computed keys in its key table, and an AND of three comparisons, one per key, is
 * applied to the whole list with filtered on each iteration. The items counted are the objects
 * filtered per iteration.
 */
#include "platform/core/Object.h"
#include "platform/core/Predicate.h"

#include <benchmark/benchmark.h>

using namespace platform;

namespace {

class Run : public Object {
    PLATFORM_KEY_TABLE
public:
    double distance = 0;
    QString location;
    QStringList tags;
};

const KeyTable& Run::staticKeyTable()
{
    // Each computed key returns a QVariant of the field, which is how the key paths in the
    // predicates below reach the plain fields.
    static const KeyTable table = KeyTableBuilder<Run>(&Object::staticKeyTable())
                                      .computed(QStringLiteral("distance"), [](const Run& r) { return QVariant(r.distance); })
                                      .computed(QStringLiteral("location"), [](const Run& r) { return QVariant(r.location); })
                                      .computed(QStringLiteral("tags"), [](const Run& r) { return QVariant(r.tags); })
                                      .build();
    return table;
}

// A custom-group filter over a document's worth of activities.
void BM_FilterActivities(benchmark::State& state)
{
    QList<Ref<Run>> runs;
    for (int i = 0; i < state.range(0); ++i) {
        auto run = std::make_shared<Run>();
        // Distances run 0 to 39,000 in steps of 1,000, so the distance test passes for i % 40 of 6
        // or more, 34 in 40; two in three locations are "Zürich Park", which "zurich" reaches only
        // because of the case and diacritic options.
        run->distance = (i % 40) * 1000.0;
        run->location = i % 3 ? QStringLiteral("Zürich Park") : QStringLiteral("Bern");
        run->tags = {QStringLiteral("race"), QStringLiteral("tag%1").arg(i % 10)};
        runs.append(run);
    }
    const PredicateRef filter = CompoundPredicate::andPredicate(
        {ComparisonPredicate::withKeyPath(QStringLiteral("distance"), PredicateOperatorType::GreaterThan, 5000),
         ComparisonPredicate::withKeyPath(QStringLiteral("location"), PredicateOperatorType::Contains, QStringLiteral("zurich"),
                                          CaseInsensitivePredicateOption | DiacriticInsensitivePredicateOption),
         ComparisonPredicate::withKeyPath(QStringLiteral("tags"), PredicateOperatorType::Contains, QStringLiteral("tag3"))});
    for (auto _ : state)
        benchmark::DoNotOptimize(filter->filtered(runs));
    // Counts every object tested, not just those that pass.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FilterActivities)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
