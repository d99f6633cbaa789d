/*
 * Times a million setAltitude calls on one Point, first with no observer and then with a Sink
 * registered for the "altitude" key. The setter goes through setAndNotify, and the key table maps
 * "altitude" to its getter and setter. The observed case runs twice, with no options and with both
 * the new and the old value requested, and Sink adds each change's new value to its total.
 */
#include "platform/core/Object.h"

#include <benchmark/benchmark.h>

using namespace platform;

namespace {

class Point : public Object {
    PLATFORM_KEY_TABLE
public:
    double altitude() const { return m_altitude; }
    // Since each call passes a larger value than the last, every call sets a new value.
    void setAltitude(double altitude) { setAndNotify(m_altitude, altitude, key()); }
    static const QString& key()
    {
        static const QString k = QStringLiteral("altitude");
        return k;
    }

private:
    double m_altitude = 0.0;
};

// Chains to Object's table and adds "altitude" with its getter and setter under the same key used
// by the setter and by addObserver.
const KeyTable& Point::staticKeyTable()
{
    static const KeyTable table =
        KeyTableBuilder<Point>(&Object::staticKeyTable()).property(key(), &Point::altitude, &Point::setAltitude).build();
    return table;
}

struct Sink : KeyValueObserver {
    double total = 0.0;
    // Adds up every new value it is given, which keeps the change's value in use for the
    // benchmark.
    void observeValueForKeyPath(const QString&, Object*, const KeyValueChange& change, const void*) override
    {
        total += change.newValue.toDouble();
    }
};

void setUnobserved(benchmark::State& state)
{
    auto point = std::make_shared<Point>();
    double value = 0.0;
    for (auto _ : state) {
        for (int i = 0; i < 1'000'000; ++i)
            point->setAltitude(value += 1.0);
        benchmark::DoNotOptimize(point->altitude());
    }
    state.SetItemsProcessed(state.iterations() * 1'000'000);
}

void setObserved(benchmark::State& state)
{
    auto point = std::make_shared<Point>();
    Sink sink;
    // Argument 0 registers with no options, argument 1 with both the new and the old value.
    const ObservingOptions options = state.range(0) ? (ObservingOptionNew | ObservingOptionOld) : 0;
    point->addObserver(&sink, Point::key(), options, nullptr);
    double value = 0.0;
    for (auto _ : state) {
        for (int i = 0; i < 1'000'000; ++i)
            point->setAltitude(value += 1.0);
        benchmark::DoNotOptimize(sink.total);
    }
    // Removed while both objects exist, because sink is destroyed before point when the function
    // returns.
    point->removeObserver(&sink, Point::key(), nullptr);
    state.SetItemsProcessed(state.iterations() * 1'000'000);
}

} // namespace

BENCHMARK(setUnobserved)->Unit(benchmark::kMillisecond);
BENCHMARK(setObserved)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
