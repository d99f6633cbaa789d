#include "bench/support/OffscreenBenchmarks.h"
#include "src/core/library/TarvikActivityTypes.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>

// Importers resolve a type name typed in any letter case for every activity they read.
namespace {

const QStringList& queries()
{
    // Late and early in the list, upper and lower case, a name that is no id.
    static const QStringList texts = {QStringLiteral("OTHER"), QStringLiteral("dog walking"), QStringLiteral("biking"),
                                      QStringLiteral("Gravel BIKING"), QStringLiteral("hydrofoiling")};
    return texts;
}

void BM_LookupByName(benchmark::State& state)
{
    const auto store = std::make_shared<TarvikActivityTypes>();
    for (auto _ : state)
        for (const QString& text : queries())
            if (!store->activityTypeForIdOrName(text, false))
                std::abort();
    state.SetItemsProcessed(state.iterations() * queries().size());
}
BENCHMARK(BM_LookupByName);

// Reference: a scan of the list comparing each translated name without case.
void BM_ScanByName(benchmark::State& state)
{
    const auto store = std::make_shared<TarvikActivityTypes>();
    for (auto _ : state) {
        for (const QString& text : queries()) {
            TarvikActivityType::Ref found;
            for (const auto& type : store->items())
                if (type->localizedName().compare(text, Qt::CaseInsensitive) == 0)
                    found = type;
            if (!found)
                std::abort();
        }
    }
    state.SetItemsProcessed(state.iterations() * queries().size());
}
BENCHMARK(BM_ScanByName);

} // namespace

int main(int argc, char** argv)
{
    return tarvik::bench::runOffscreenBenchmarks<QGuiApplication>(argc, argv);
}
