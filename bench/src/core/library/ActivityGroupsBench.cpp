// The groups sidebar's tree over a large document: building it from 20,000 activities,
// refiling one activity after a distance change, and recounting 20 custom groups. Beside
// each, a plain reference: one pass reading every grouped field into hash tables, one walk
// over every node of the built tree, and the platform's own filtering with the same filters.
#include "bench/support/OffscreenBenchmarks.h"
#include "src/core/library/ActivityGroups.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/model/Activity.h"

#include "framework/map/QZMapCountryIndex.h"
#include "platform/core/Clock.h"

#include <QGuiApplication>
#include <QHash>
#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// The counts that shape the generated document: 20,000 activities spread over at most 40 types, 25
// countries, 2,000 locations, ten years and 300 tags, with 20 custom groups for the recount.
constexpr int kActivities = 20000;
constexpr int kTypes = 40;
constexpr int kCountries = 25;
constexpr int kLocations = 2000;
constexpr int kYears = 10;
constexpr int kTags = 300;
constexpr int kCustomGroups = 20;
constexpr double kDay = 86400.0;

using ActivityList = ActivityGroups::ActivityList;

// The types store is shared so that each tree built from this document gets the same store through
// setActivityTypes.
struct Document {
    platform::Ref<TarvikActivityTypes> types = std::make_shared<TarvikActivityTypes>();
    ActivityList activities;
};

// A reproducible spread over types, places, ten years, bands, ratings, tags and equipment.
const Document& document()
{
    // The static is made once, on the first call, so benchmarks that call document() before their
    // loop keep the generation out of the timing.
    static const Document made = [] {
        Document document;
        QStringList typeIds;
        for (const auto& type : document.types->items())
            if (typeIds.size() < kTypes)
                typeIds << type->uniqueId();
        QStringList countries;
        for (const auto& country : QZMapCountryIndex::countryCodes())
            if (countries.size() < kCountries)
                countries << country->ISO3Code();
        quint32 seed = 12345;
        // A linear congruential generator with a fixed seed, so the spread of values is the same
        // on every run. The shift drops the weaker low bits before the modulo, so next(6) gives 0
        // to 5.
        const auto next = [&seed](quint32 range) {
            seed = seed * 1664525u + 1013904223u;
            return (seed >> 8) % range;
        };
        // The dates hang back from the current clock, so their absolute values change between runs
        // while their offsets do not.
        const double now = platform::Date::now().timeIntervalSinceReferenceDate();
        for (int i = 0; i < kActivities; ++i) {
            auto activity = std::make_shared<Activity>();
            activity->setActivityTypeId(typeIds[int(next(kTypes))]);
            // One draw fixes the whole place chain, so the places stay consistent. For example,
            // 1234 gives country index 9, Division 34, City 34 and Location 1234.
            const int location = int(next(kLocations));
            const QString country = countries[location % kCountries];
            activity->setRegionInfoCountryCode(country);
            activity->setRegionInfoDivision(QStringLiteral("Division %1").arg(location % 100));
            activity->setRegionInfoCity(QStringLiteral("City %1").arg(location % 400));
            activity->setLocation(QStringLiteral("Location %1").arg(location));
            // About a third of the activities get a route, chosen from five.
            if (next(3) == 0)
                activity->setRoute(QStringLiteral("Route %1").arg(next(5)));
            activity->setDate(platform::Date(now - next(quint32(kYears * 365)) * kDay - next(quint32(kDay))));
            // Distances fall between 500 and 120,499, durations between 300 and 20,299, and
            // ratings between 0 and 5.
            activity->setDistance(500.0 + next(120000));
            activity->setDuration(300.0 + next(20000));
            activity->setRating(double(next(6)));
            QStringList tags;
            // Zero to three tags are drawn from 300, so one activity can repeat a tag.
            for (quint32 n = next(4); n > 0; --n)
                tags << QStringLiteral("tag %1").arg(next(kTags));
            activity->setTags(tags);
            QStringList equipment;
            for (quint32 n = next(3); n > 0; --n)
                equipment << QStringLiteral("item %1").arg(next(20));
            activity->setEquipmentIds(equipment);
            document.activities.append(activity);
        }
        return document;
    }();
    return made;
}

// Each call builds a fresh tree over the shared activities, so a benchmark that changes its tree
// leaves the other benchmarks unaffected.
platform::Ref<ActivityGroups> buildTree()
{
    auto tree = std::make_shared<ActivityGroups>(true, 0);
    tree->setActivityTypes(document().types);
    tree->makeGroupsForActivities(document().activities, true);
    return tree;
}

// The usage counter of the "all" node serves as the sanity check that every activity was filed.
// The code dereferences the node's lookup without a check.
qint64 allCount(const ActivityGroups& tree)
{
    return tree.groups()->findNodeOfType(ActivityGroupTypeAll, QStringLiteral("all"))->usageCounter();
}

void BM_BuildTree(benchmark::State& state)
{
    document(); // made once, outside the measurement
    for (auto _ : state) {
        // A tree whose count does not match stops the whole run rather than skipping this
        // benchmark.
        const auto tree = buildTree();
        if (allCount(*tree) != kActivities)
            std::abort();
    }
    state.SetItemsProcessed(state.iterations() * kActivities);
}
BENCHMARK(BM_BuildTree)->Unit(benchmark::kMillisecond);

// Reference: a plain group-by of every grouped field into one hash table per kind.
void BM_HashEveryGroupedField(benchmark::State& state)
{
    document();
    for (auto _ : state) {
        // One table for each grouped kind: type, place chain, distance in 5,000 bands, duration in
        // 1,800 bands, year, rating, tags and equipment. For example, a distance of 12,345 counts
        // under band "2".
        QHash<QString, qint64> byKind[8];
        qint64 read = 0;
        for (const auto& activity : document().activities) {
            ++byKind[0][activity->activityTypeId().value_or(QString())];
            ++byKind[1][*activity->regionInfoCountryCode() + *activity->regionInfoDivision()
                        + *activity->regionInfoCity() + *activity->location()];
            ++byKind[2][QString::number(qint64(*activity->distance() / 5000.0))];
            ++byKind[3][QString::number(qint64(*activity->duration() / 1800.0))];
            // The year is a plain 365-day division of the time since the reference date, close
            // enough for a group-by.
            ++byKind[4][QString::number(qint64(activity->date()->timeIntervalSinceReferenceDate() / (365 * kDay)))];
            ++byKind[5][QString::number(activity->rating().value_or(0))];
            for (const QString& tag : activity->tags())
                ++byKind[6][tag];
            for (const QString& item : activity->equipmentIds())
                ++byKind[7][item];
            ++read;
        }
        if (read != kActivities)
            std::abort();
        // Keeps the filled tables alive so that the compiler cannot drop the loop.
        benchmark::DoNotOptimize(byKind);
    }
    state.SetItemsProcessed(state.iterations() * kActivities);
}
BENCHMARK(BM_HashEveryGroupedField)->Unit(benchmark::kMillisecond);

void BM_RefileDistanceChange(benchmark::State& state)
{
    const auto tree = buildTree();
    const auto& activity = document().activities.first();
    const double original = *activity->distance();
    // The distance alternates between two values, so each iteration moves the activity to another
    // group. The first turn sets 12,000 and the next sets 9,000.
    double distances[2] = {9000.0, 12000.0};
    int turn = 0;
    for (auto _ : state) {
        // The old value is read before the change so that the tree can find the group it must
        // leave.
        const QVariant old = activity->valueForKey(QStringLiteral("distance"));
        activity->setDistance(distances[turn ^= 1]);
        tree->updateActivity(*activity, QStringLiteral("distance"), old);
        tree->updateUsageCountersForActivity(*activity, old.toDouble(), std::nullopt);
    }
    // A refile must move the activity without adding or losing one, so the total stays at 20,000.
    if (allCount(*tree) != kActivities)
        std::abort();
    // The document is static and shared, so the distance is put back for the benchmarks that run
    // later in the process.
    activity->setDistance(original);
}
BENCHMARK(BM_RefileDistanceChange)->Unit(benchmark::kMicrosecond);

// Reference: one walk over every node of the built tree.
void BM_WalkWholeTree(benchmark::State& state)
{
    const auto tree = buildTree();
    for (auto _ : state) {
        qint64 nodes = 0;
        // A std::function lets the lambda call itself for the children.
        std::function<void(const ActivityGroupNode&)> walk = [&](const ActivityGroupNode& node) {
            ++nodes;
            benchmark::DoNotOptimize(node.value().size());
            for (const auto& child : node.nodes())
                walk(*child);
        };
        walk(*tree->groups());
        // The tree must hold at least one node per location in use; fewer stops the run.
        if (nodes < kLocations)
            std::abort();
        state.counters["nodes"] = double(nodes);
    }
}
BENCHMARK(BM_WalkWholeTree)->Unit(benchmark::kMicrosecond);

// Even indexes combine a distance floor with a minimum rating, and odd indexes test for a tag. For
// example, 4 gives distance above 25,000 with rating at least 4, and 3 gives tags containing "tag
// 3".
QList<platform::PredicateRef> customFilters()
{
    using platform::ComparisonPredicate;
    using platform::PredicateOperatorType;
    QList<platform::PredicateRef> filters;
    for (int i = 0; i < kCustomGroups; ++i) {
        if (i % 2 == 0)
            filters << platform::CompoundPredicate::andPredicate(
                {ComparisonPredicate::withKeyPath(QStringLiteral("distance"), PredicateOperatorType::GreaterThan,
                                                  5000.0 * (i + 1)),
                 ComparisonPredicate::withKeyPath(QStringLiteral("rating"), PredicateOperatorType::GreaterThanOrEqualTo,
                                                  i % 5)});
        else
            filters << ComparisonPredicate::withKeyPath(QStringLiteral("tags"), PredicateOperatorType::Contains,
                                                        QStringLiteral("tag %1").arg(i));
    }
    return filters;
}

void BM_RecountCustomGroups(benchmark::State& state)
{
    const auto tree = buildTree();
    // The custom groups are added once, outside the loop, so only the recount is timed.
    for (const auto& filter : customFilters()) {
        const auto group = tree->customGroupWithPredicate(filter);
        tree->addCustomGroup(group);
    }
    for (auto _ : state)
        tree->updateCustomGroupCountersForActivities(document().activities, ActivityGroupCountingSet);
    const auto groups = tree->groups()->findNodeOfType(ActivityGroupTypeCustom)->nodes();
    // The first filter only asks for distance above 5,000 and rating at least 0, so its group must
    // count some activities.
    if (groups.size() != kCustomGroups || groups.first()->usageCounter() <= 0)
        std::abort();
}
BENCHMARK(BM_RecountCustomGroups)->Unit(benchmark::kMillisecond);

// Reference: the platform's filtering with the same filters over the same activities.
void BM_FilterWithThePlatform(benchmark::State& state)
{
    const auto filters = customFilters();
    document();
    for (auto _ : state) {
        qsizetype matched = 0;
        for (const auto& filter : filters)
            matched += filter->filtered(document().activities).size();
        if (matched == 0)
            std::abort();
    }
    // Each activity is tested against each filter, which makes 400,000 tests per iteration.
    state.SetItemsProcessed(state.iterations() * kActivities * kCustomGroups);
}
BENCHMARK(BM_FilterWithThePlatform)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // No registration callback is passed here.
    return tarvik::bench::runOffscreenBenchmarks<QGuiApplication>(argc, argv);
}
