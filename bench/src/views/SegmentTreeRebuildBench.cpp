// The segments outline's tree rebuilt in place: 200 segments over 2,000 activities with
// 10,000 matches, every node already there, as on a filter change that keeps the rows.
#include "src/core/calc/TarvikSegments.h"
#include "src/core/model/Activity.h"
#include "src/views/SegmentTreeNode.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

constexpr int kSegments = 200;
constexpr int kActivities = 2000;
constexpr int kMatchesPerActivity = 5;
// Counted in qsizetype so that the checks compare it with the tree's and the hash's sizes
// directly: 2,000 activities × 5 matches = 10,000.
constexpr qsizetype kMatches = qsizetype(kActivities) * kMatchesPerActivity;

struct Fixture {
    // The store hands out references to itself, so it lives in a shared pointer.
    std::shared_ptr<TarvikSegments> segmentStore = std::make_shared<TarvikSegments>();
    // segmentStore is declared first, so it is built before this reference binds to its object;
    // the reference stays valid for the fixture's whole life.
    TarvikSegments& store = *segmentStore;
    QList<platform::Ref<Activity>> activities;

    Fixture()
    {
        TarvikSegments::ItemList segments;
        for (int i = 0; i < kSegments; ++i) {
            // Segment i starts at latitude 60 + i × 0.01 and ends 0.005 further north, so for i =
            // 3 it runs from 60.03 to 60.035.
            const GeoCoordinate start(60.0 + i * 0.01, 5.0, 0.0, 0.0);
            const GeoCoordinate end(60.005 + i * 0.01, 5.01, 0.0, 0.0);
            segments << std::make_shared<TarvikSegment>(QStringLiteral("Segment %1").arg(i), start, end,
                                                        GeoMapExtents(start, end), QList<GeoCoordinate>{start, end});
        }
        // The segments go into the store before any match names their ids.
        store.addSegments(segments);
        for (int a = 0; a < kActivities; ++a) {
            auto activity = std::make_shared<Activity>();
            // One activity a day: dates are 86,400 seconds apart from 700,000,000.
            activity->setDate(platform::Date(700000000.0 + a * 86400.0));
            TarvikSegmentMatchList matches;
            for (int m = 0; m < kMatchesPerActivity; ++m) {
                // For a = 1 this picks segments 7, 48, 89, 130 and 171. Because 41 × m stays below
                // 200, an activity's five segments differ, and because 7 and 200 share no factor,
                // every segment receives matches.
                const auto& segment = segments[(a * 7 + m * 41) % kSegments];
                auto match = TarvikSegmentMatchInfo::matchInfoWithSegmentId(
                    segment->uniqueId(), activity->date()->addingTimeInterval(m * 600.0), m * 100, m * 100 + 50,
                    300.0 + (a + m) % 90, 1000.0);
                match->setActivityId(activity->uniqueId());
                matches << match;
            }
            store.addMatchInfos(matches, activity->uniqueId());
            activities << activity;
        }
    }
};

Fixture& fixture()
{
    // Built on the first call and shared by both benchmarks, so the set-up is never timed.
    static Fixture instance;
    return instance;
}

void BM_SegmentTreeRebuildInPlace(benchmark::State& state)
{
    Fixture& f = fixture();
    const SegmentTreeNode::Ref root = SegmentTreeNode::segmentTreeRootNode();
    // This first rebuild makes every node, so the timed loop below measures only the rebuild in
    // place.
    rebuildSegmentTree(*root, f.activities, f.store);
    for (auto _ : state)
        rebuildSegmentTree(*root, f.activities, f.store);
    qsizetype matchNodes = 0;
    for (const auto& segmentNode : root->items())
        matchNodes += segmentNode->countOfItems();
    // The check runs after timing: 200 segment nodes whose children add up to 10,000 match nodes.
    if (root->countOfItems() != kSegments || matchNodes != kMatches)
        state.SkipWithError("the tree does not hold every segment and match");
    state.counters["segments"] = double(root->countOfItems());
    state.counters["matches"] = double(matchNodes);
}
BENCHMARK(BM_SegmentTreeRebuildInPlace)->Unit(benchmark::kMillisecond);

// Reference: one pass over the same matches into a hash by segment id.
void BM_MatchesIntoHashBySegmentId(benchmark::State& state)
{
    Fixture& f = fixture();
    qsizetype seen = 0;
    for (auto _ : state) {
        // A fresh hash each pass, so every insert is timed rather than appends to lists already
        // there.
        QHash<QString, TarvikSegmentMatchList> bySegment;
        seen = 0;
        for (const auto& activity : f.activities)
            for (const auto& match : f.store.matchInfosForActivityId(activity->uniqueId())) {
                bySegment[match->segmentId()].append(match);
                ++seen;
            }
        benchmark::DoNotOptimize(bySegment);
        if (seen != kMatches || bySegment.size() != kSegments)
            state.SkipWithError("not every match was read");
    }
    state.counters["matches"] = double(seen);
}
BENCHMARK(BM_MatchesIntoHashBySegmentId)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The application object exists before any benchmark runs and lasts until they all end.
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
