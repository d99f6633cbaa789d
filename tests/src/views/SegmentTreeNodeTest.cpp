/*
 * Tests the segment tree nodes: a root holds one node per segment, and each segment node holds one
 * node per match, tagged with the match's activity. A rebuild first clears the visited flags, then
 * adds every match again, reusing nodes already there, and finally drops the nodes no add touched.
 * Unchanged input therefore sends no `items` change, and a shrunken input removes only the missing
 * nodes. Tests also check that adding on the wrong level throws, the values each level shows,
 * change notices for dependent keys, and the store-driven rebuild that skips matches of unknown
 * segments.
 */
#include "ViewsTestDocument.h"

#include "src/views/SegmentTreeNode.h"

#include "src/core/calc/TarvikSegments.h"

#include "platform/core/Exception.h"

#include <gtest/gtest.h>

using tarvik::test::ViewsTestDocument;

namespace {

TarvikSegment::Ref makeTreeSegment(const char* name, double gradient)
{
    const GeoCoordinate start(60.39, 5.32, 10.0, 10.0);
    const GeoCoordinate end(60.40, 5.33, 60.0, 60.0);
    auto segment = std::make_shared<TarvikSegment>(QString::fromUtf8(name), start, end, GeoMapExtents(start, end),
                                                   QList<GeoCoordinate>{start, end});
    segment->setDistance(1000.0);
    segment->setGradientAverage(gradient);
    return segment;
}

// The duration is 250 + offset, so each match gets its own duration: offset 10 gives 260 s and
// offset 400 gives 650 s. An activity without a date yields a default `Date` as the timestamp.
TarvikSegmentMatchInfo::Ref makeTreeMatch(const TarvikSegment& segment, const Activity& activity, double offset,
                                          qint64 rank)
{
    auto match = TarvikSegmentMatchInfo::matchInfoWithSegmentId(
        segment.uniqueId(), activity.date() ? activity.date()->addingTimeInterval(offset) : platform::Date(), 0, 10,
        250.0 + offset, 1000.0);
    match->setActivityId(activity.uniqueId());
    match->setRank(rank);
    return match;
}

class SegmentTreeNodeTest : public ::testing::Test {
protected:
    // Segment A: runs 0 (twice) and 3; segment B: run 3 and the swim.
    SegmentTreeNodeTest()
    {
        a = makeTreeSegment("Hill", 0.05);
        b = makeTreeSegment("Bridge", 0.01);
        const auto& runs = document.activities;
        // Matches are grouped per activity as `{activity, list}` pairs. Ranks are 2 and 3 for run
        // 0's hill matches and 1 for run 3's matches, and the swim's bridge match has rank 2.
        matches = {{runs[0], {makeTreeMatch(*a, *runs[0], 60, 2), makeTreeMatch(*a, *runs[0], 900, 3)}},
                   {runs[3], {makeTreeMatch(*a, *runs[3], 30, 1), makeTreeMatch(*b, *runs[3], 400, 1)}},
                   {runs[2], {makeTreeMatch(*b, *runs[2], 10, 2)}}};
    }

    TarvikSegment::Ref segmentOf(const TarvikSegmentMatchInfo& match) const
    {
        // Any id other than a's maps to b, which holds only while the fixture uses these two
        // segments.
        return match.segmentId() == a->uniqueId() ? a : b;
    }

    // Mirrors the store's rebuild: visited flags are cleared, then each match goes through
    // `addSegmentNode` and then `addMatchInfoNode`. Only after every add may `removeUnvisited`
    // run; called earlier, it would drop nodes that later matches still need.
    void rebuild()
    {
        root->resetVisitedFlag();
        for (const auto& [activity, list] : matches)
            for (const auto& match : list)
                root->addSegmentNode(segmentOf(*match))->addMatchInfoNode(match, activity);
        root->removeUnvisited();
    }

    // Linear scan of the root's children, giving null when the segment has no node.
    SegmentTreeNode::Ref nodeOf(const TarvikSegment::Ref& segment) const
    {
        for (const auto& node : root->items())
            if (node->segment() == segment)
                return node;
        return nullptr;
    }

    ViewsTestDocument document;
    TarvikSegment::Ref a;
    TarvikSegment::Ref b;
    std::vector<std::pair<platform::Ref<Activity>, TarvikSegmentMatchList>> matches;
    SegmentTreeNode::Ref root = SegmentTreeNode::segmentTreeRootNode();
};

TEST_F(SegmentTreeNodeTest, RebuildingWithTheSameMatchesChangesNothing)
{
    rebuild();
    ASSERT_EQ(root->countOfItems(), 2);
    const SegmentTreeNode::NodeList segmentNodes = root->items();
    const SegmentTreeNode::NodeList matchNodes = nodeOf(a)->items();
    // Two matches of one segment in one activity are two rows.
    ASSERT_EQ(matchNodes.size(), 3);
    // Run 0's two hill matches become two rows with the same activity but distinct match infos.
    EXPECT_EQ(matchNodes[0]->activity(), matchNodes[1]->activity());
    EXPECT_NE(matchNodes[0]->matchInfo(), matchNodes[1]->matchInfo());

    int changes = 0;
    std::vector<platform::KeyValueObservation> watching;
    // All three levels are observed, so any insert or removal anywhere would be counted.
    for (const auto& node : QList<SegmentTreeNode::Ref>{root, nodeOf(a), nodeOf(b)})
        watching.push_back(node->observe(QStringLiteral("items"), 0, [&](const platform::KeyValueChange&) { ++changes; }));
    rebuild();
    // Reusing the existing nodes means the rebuild sends no change and keeps the very same node
    // objects.
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(root->items(), segmentNodes);
    EXPECT_EQ(nodeOf(a)->items(), matchNodes);
}

TEST_F(SegmentTreeNodeTest, RemovedMatchesTakeExactlyTheirNodes)
{
    rebuild();
    const auto kept = nodeOf(a)->items();
    std::vector<platform::KeyValueChange> segmentChanges;
    auto watching = nodeOf(a)->observe(QStringLiteral("items"), 0,
                                       [&](const platform::KeyValueChange& change) { segmentChanges.push_back(change); });
    // The second match of run 0 goes, and with run 3's B match the swim's: B loses its last.
    matches[0].second.removeAt(1);
    matches[1].second.removeAt(1);
    matches.pop_back();
    rebuild();

    // The hill's node sees exactly one removal, of index 1 (run 0's second match), and no other
    // change.
    ASSERT_EQ(segmentChanges.size(), 1u);
    EXPECT_EQ(segmentChanges[0].kind, platform::ChangeKind::Removal);
    EXPECT_EQ(segmentChanges[0].indexes, platform::IndexSet{1});
    EXPECT_EQ(nodeOf(a)->items(), (SegmentTreeNode::NodeList{kept[0], kept[2]}));
    EXPECT_EQ(nodeOf(b), nullptr);
    EXPECT_EQ(root->countOfItems(), 1);
}

TEST_F(SegmentTreeNodeTest, AddingOnTheWrongLevelIsAProgrammingError)
{
    rebuild();
    const auto segmentNode = nodeOf(a);
    const auto matchNode = segmentNode->items().first();
    const auto run = document.activities[0];
    struct Case {
        std::function<void()> call;
        const char* message;
    };
    const Case cases[] = {
        {[&] { segmentNode->addSegmentNode(b); }, "Segment nodes can be added to a root node only!"},
        {[&] { root->addActivityNode(run); }, "Activity nodes can be added to segment nodes only!"},
        {[&] { matchNode->addActivityNode(run); }, "Activity nodes can be added to segment nodes only!"},
        {[&] { segmentNode->addMatchInfoNode(matchNode->matchInfo(), nullptr); },
         "MatchInfo nodes can be added to activity nodes only!"},
        {[&] { root->addMatchInfoNode(matchNode->matchInfo(), run); }, "MatchInfo nodes can be added to activity nodes only!"},
    };
    // Each call must throw `InternalInconsistencyException` with the expected text in its reason.
    // A call that returns normally counts as a failure.
    for (const Case& test : cases) {
        try {
            test.call();
            ADD_FAILURE() << "no assertion for " << test.message;
        } catch (const platform::Exception& error) {
            EXPECT_EQ(error.name(), platform::InternalInconsistencyException);
            EXPECT_TRUE(error.reason().contains(QString::fromUtf8(test.message))) << qPrintable(error.reason());
        }
    }
}

TEST_F(SegmentTreeNodeTest, ColumnValuesPerLevel)
{
    rebuild();
    // The bridge's children are run 3's match (650 s) and the swim's match (260 s); the assertion
    // below pins which is which.
    const auto segmentNode = nodeOf(b);
    const auto runMatch = segmentNode->items()[0];
    const auto swimMatch = segmentNode->items()[1];
    const auto& swim = document.activities[2];
    ASSERT_EQ(swimMatch->activity(), swim);

    // A segment node shows its name in both name columns and its segment's distance of 1000 m. It
    // has no rank, date or duration.
    EXPECT_EQ(segmentNode->nameOrDate().toString(), QStringLiteral("Bridge"));
    EXPECT_EQ(segmentNode->nameOrRank().toString(), QStringLiteral("Bridge"));
    EXPECT_EQ(segmentNode->rank(), std::nullopt);
    EXPECT_EQ(segmentNode->date(), std::nullopt);
    EXPECT_EQ(segmentNode->distance(), 1000.0);
    EXPECT_EQ(segmentNode->duration(), std::nullopt);
    EXPECT_EQ(segmentNode->categoryDescription(), b->categoryDescription());

    EXPECT_EQ(swimMatch->nameOrDate().value<platform::Date>(), *swimMatch->matchInfo()->timestamp());
    EXPECT_EQ(swimMatch->rank(), 2);
    EXPECT_EQ(swimMatch->duration(), 260.0);
    EXPECT_EQ(swimMatch->ascent(), std::nullopt);
    // The match runs the segment's course, so it shows the segment's gradient.
    EXPECT_EQ(swimMatch->gradientAverage(), 0.01);
    EXPECT_EQ(swimMatch->stravaId(), std::nullopt);
    // Swim pace (per 100 m) for the swim, running pace for the run, from the match's speed.
    const double speed = 1000.0 / 260.0;
    EXPECT_DOUBLE_EQ(*swimMatch->averagePace(), swim->paceOrSwimPaceForSpeed(speed));
    EXPECT_DOUBLE_EQ(*swimMatch->averagePace(), 100.0 / speed);
    EXPECT_DOUBLE_EQ(*runMatch->averagePace(), document.activities[3]->paceOrSwimPaceForSpeed(1000.0 / 650.0));
    EXPECT_NE(*runMatch->averagePace(), 100.0 / (1000.0 / 650.0));

    // The middle level answers its activity's own values; no gradient over no distance.
    const auto activityNode = segmentNode->addActivityNode(swim);
    EXPECT_EQ(activityNode->nameOrDate().toString(), QStringLiteral("Bridge"));
    EXPECT_EQ(activityNode->date(), swim->date());
    EXPECT_EQ(activityNode->distance(), swim->distance());
    EXPECT_DOUBLE_EQ(*activityNode->gradientAverage(), *swim->ascent() / *swim->distance());
    EXPECT_EQ(activityNode->categoryDescription(), std::nullopt);
    swim->setDistance(0.0);
    EXPECT_EQ(activityNode->gradientAverage(), std::nullopt);
}

TEST_F(SegmentTreeNodeTest, ValuesFollowTheirMatchThroughDependentKeyPaths)
{
    rebuild();
    const auto node = nodeOf(a)->items().first();
    QStringList told;
    std::vector<platform::KeyValueObservation> watching;
    // Only `distance` should stay silent, since neither the rank nor the heart rate feeds it. The
    // order in `told` follows the order the changes are sent.
    for (const char* key : {"rank", "nameOrRank", "averageHeartrate", "distance"})
        watching.push_back(node->observe(QString::fromUtf8(key), 0,
                                         [&told, key](const platform::KeyValueChange&) { told << QString::fromUtf8(key); }));
    // Changing the rank notifies both `rank` and `nameOrRank`, which is derived from it on a match
    // node.
    node->matchInfo()->setRank(7);
    node->matchInfo()->setAverageHeartrate(151);
    EXPECT_EQ(told, (QStringList{QStringLiteral("rank"), QStringLiteral("nameOrRank"), QStringLiteral("averageHeartrate")}));
    EXPECT_EQ(node->nameOrRank().toLongLong(), 7);
    EXPECT_EQ(node->averageHeartrate(), 151.0);
}

TEST_F(SegmentTreeNodeTest, StoreRebuildSkipsMatchesOfUnknownSegments)
{
    // A fresh store is filled from the fixture's matches, each list filed under its activity's id.
    const auto segments = std::make_shared<TarvikSegments>();
    TarvikSegments& store = *segments;
    store.addSegments({a, b});
    for (const auto& [activity, list] : matches)
        store.addMatchInfos(list, activity->uniqueId());
    // A damaged document: the swim's match names a segment that is not there.
    store.matchInfosForActivityId(document.activities[2]->uniqueId()).first()->setSegmentId(QStringLiteral("gone"));

    // The swim's match is skipped, so B keeps only run 3's match and A keeps all three of its
    // matches.
    rebuildSegmentTree(*root, document.activities, store);
    ASSERT_EQ(root->countOfItems(), 2);
    EXPECT_EQ(nodeOf(a)->countOfItems(), 3);
    ASSERT_EQ(nodeOf(b)->countOfItems(), 1);
    EXPECT_EQ(nodeOf(b)->items().first()->activity(), document.activities[3]);

    // Only the activities given count: without run 3 segment B has no row.
    rebuildSegmentTree(*root, {document.activities[0], document.activities[2]}, store);
    EXPECT_EQ(root->countOfItems(), 1);
    EXPECT_EQ(nodeOf(a)->countOfItems(), 2);
}

} // namespace
