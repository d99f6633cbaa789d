/*
 * Tests how the segment outline controller turns the test document's segments and matches into
 * rows and selections. The fixture builds two segments with six matches over activities 0, 1, 3
 * and 4, then makes the controller with a recorder as both delegate and next responder. Tests
 * cover the row order, filtering by activity type, the mapping from selected rows to activities
 * and segments, and the selection report that arrives only after the clock advances. They also
 * cover rebuilding when the store changes, unit changes that leave the tree alone, and the cell
 * looks.
 */
#include "ViewsTestDocument.h"

#include "src/views/ActivityListMainWindow.h"
#include "src/views/SegmentOutlineViewController.h"

#include "src/core/calc/TarvikSegments.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/library/TarvikDocumentPreferences.h"

#include "framework/common/AppPreferences.h"
#include "framework/controls/QZImageBadgeTextCell.h"
#include "framework/drawing/QZColors.h"

#include "platform/core/Clock.h"
#include "platform/ui/Event.h"

#include <gtest/gtest.h>

using namespace platform;
using tarvik::test::ofType;
using tarvik::test::ViewsTestDocument;

namespace {

// Receives the delayed selection where the main window will.
class SegmentSelectionRecorder : public Responder {
    PLATFORM_ACTION_TABLE
public:
    QVariantList selections;
};

// The table is built once and chains to the `Responder` table, so any other action still reaches
// the base entries. The `selectionChanged:` entry only appends the argument's value, so a test can
// count the reports and read what each one carried.
const ActionTable& SegmentSelectionRecorder::staticActionTable()
{
    static const ActionTable table = [] {
        ActionTable made(&Responder::staticActionTable());
        made.add(QStringLiteral("selectionChanged:"), [](ActionTarget& target, const ActionArgument& argument) {
            static_cast<SegmentSelectionRecorder&>(target).selections << argument.value();
        });
        return made;
    }();
    return table;
}

// The same two-point course serves every segment here, and no distance is set, unlike in the
// screenshot fixture.
TarvikSegment::Ref makeOutlineSegment(const char* name)
{
    const GeoCoordinate start(60.39, 5.32, 10.0, 10.0);
    const GeoCoordinate end(60.40, 5.33, 60.0, 60.0);
    return std::make_shared<TarvikSegment>(QString::fromUtf8(name), start, end, GeoMapExtents(start, end),
                                           QList<GeoCoordinate>{start, end});
}

class SegmentOutlineTest : public ::testing::Test {
protected:
    // "Hill": the first run twice and the long run; "Bridge": the first ride and the long ride
    // twice. The hike has no matches.
    SegmentOutlineTest()
    {
        // Starts every test with no modifier keys set, whatever an earlier test left behind.
        Event::setCurrentModifierFlags(0);
        hill = makeOutlineSegment("Hill");
        bridge = makeOutlineSegment("Bridge");
        doc.data->segments()->addSegments({hill, bridge});
        // All matches are added before the controller exists, so its first build already sees
        // them. The two matches in activity 4 and the two in activity 0 differ by start offset
        // (3000 s and 1800 s), which gives them distinct timestamps.
        addMatch(bridge, 1, 0, 400);
        addMatch(bridge, 4, 0, 600);
        addMatch(bridge, 4, 3000, 500);
        addMatch(hill, 0, 0, 300);
        addMatch(hill, 0, 1800, 280);
        addMatch(hill, 3, 0, 310);
        controller = std::make_unique<SegmentOutlineViewController>(doc.data, doc.data->preferences());
        // The change action named here must match the entry in the recorder's action table, or the
        // delayed report would find no handler.
        controller->setDelegate(&recorder);
        controller->setChangeAction(QStringLiteral("selectionChanged:"));
        controller->view()->setFrame(QRectF(0, 0, 900, 500));
        controller->setNextResponder(&recorder);
    }

    // Every match spans 1000 m and starts `offset` seconds after its activity's date. It is stored
    // under the owner's id, which is how the controller finds it from the shown activities.
    void addMatch(const TarvikSegment::Ref& segment, int activity, double offset, double duration)
    {
        const auto& owner = doc.activities[activity];
        auto match = TarvikSegmentMatchInfo::matchInfoWithSegmentId(
            segment->uniqueId(), owner->date()->addingTimeInterval(offset), 0, 10, duration, 1000.0);
        match->setActivityId(owner->uniqueId());
        doc.data->segments()->addMatchInfo(match, owner->uniqueId());
    }

    // The arranged top-level rows: segments by name.
    QList<TreeNodeRef> segmentRows() const { return controller->treeController()->arrangedObjects()->childNodes(); }
    // Yields null when a row's represented object is not a `SegmentTreeNode`.
    static SegmentTreeNode::Ref nodeOf(const TreeNodeRef& row)
    {
        return std::dynamic_pointer_cast<SegmentTreeNode>(row->representedObject());
    }
    // A path of one index picks a segment row; a path of two picks a match row under that segment.
    void select(const QList<IndexPath>& paths) { controller->treeController()->setSelectionIndexPaths(paths); }

    // The manual clock also drives the delayed selection report: the report arrives only when a
    // test calls `clock.advance`.
    ScopedManualClock clock{Date(900000000.0)};
    ViewsTestDocument doc;
    SegmentSelectionRecorder recorder;
    TarvikSegment::Ref hill;
    TarvikSegment::Ref bridge;
    std::unique_ptr<SegmentOutlineViewController> controller;
};

} // namespace

TEST_F(SegmentOutlineTest, RowsAreTheSegmentsWithMatchesInTheShownActivities)
{
    controller->activateView(true, nullptr, std::nullopt);
    // Only the two segments are top-level rows, and "Bridge" comes first by name.
    ASSERT_EQ(segmentRows().size(), 2);
    EXPECT_EQ(nodeOf(segmentRows()[0])->segment(), bridge); // by name
    EXPECT_EQ(nodeOf(segmentRows()[1])->segment(), hill);
    for (const TreeNodeRef& row : segmentRows())
        EXPECT_EQ(row->childNodes().size(), 3);
    // Rows start collapsed, so there are just the two segment rows. Expanding the bridge then adds
    // its three match rows, for 2 + 3 = 5.
    EXPECT_EQ(controller->outlineView()->numberOfRows(), 2);
    controller->outlineView()->expandItem(QVariant::fromValue(ObjectRef(segmentRows()[0])));
    EXPECT_EQ(controller->outlineView()->numberOfRows(), 5);
    // Matches by date: the first run's two before the long run's.
    const auto hillMatches = segmentRows()[1]->childNodes();
    EXPECT_EQ(nodeOf(hillMatches[0])->activity(), doc.activities[0]);
    EXPECT_EQ(nodeOf(hillMatches[2])->activity(), doc.activities[3]);
    const SegmentTreeNode::Ref hillNode = nodeOf(segmentRows()[1]);

    // Rides filtered out: the bridge's only activities go, and with them its row.
    controller->setFilterPredicate(ofType("Running"));
    ASSERT_EQ(segmentRows().size(), 1);
    // The hill's row keeps the same node object through the filter change; it is not rebuilt.
    EXPECT_EQ(nodeOf(segmentRows()[0]), hillNode);
    // Only hikes: no activity has a match, so no rows.
    controller->setFilterPredicate(ofType("Hiking"));
    EXPECT_TRUE(segmentRows().isEmpty());
}

TEST_F(SegmentOutlineTest, ASegmentRowStandsForItsMatchesOnlyWhenTheWindowAsks)
{
    controller->activateView(true, nullptr, std::nullopt);
    // Path `{0}` is the bridge's segment row. It stands for no activity itself, so the current
    // selection stays empty while the selected segments hold the bridge.
    select({{0}});
    EXPECT_TRUE(controller->currentSelection().isEmpty());
    EXPECT_EQ(controller->currentObject(), nullptr);
    EXPECT_EQ(controller->currentSelectedSegments(), (QList<TarvikSegment::Ref>{bridge}));
    const QList<ObjectRef> all(doc.activities.begin(), doc.activities.end());
    // Only the given activities that have a bridge match remain: activities 1 and 4 from the whole
    // list, and just 4 from `{4, 0}`. When none remain, even for an empty input, the result is
    // `std::nullopt` rather than an empty list.
    EXPECT_EQ(controller->limitActivitiesToSelectedSegments(all), doc.objects({1, 4}));
    EXPECT_EQ(controller->limitActivitiesToSelectedSegments(doc.objects({4, 0})), doc.objects({4}));
    EXPECT_EQ(controller->limitActivitiesToSelectedSegments(doc.objects({0})), std::nullopt);
    EXPECT_EQ(controller->limitActivitiesToSelectedSegments({}), std::nullopt);
    // Advancing past the delay delivers exactly one report. Its value is invalid because the
    // segment row selected no activities.
    clock.advance(0.3);
    ASSERT_EQ(recorder.selections.size(), 1);
    EXPECT_FALSE(recorder.selections.first().isValid());

    select({});
    // With nothing selected there are no selected segments, and limiting gives `std::nullopt` even
    // for the full activity list.
    EXPECT_EQ(controller->currentSelectedSegments(), std::nullopt);
    EXPECT_EQ(controller->limitActivitiesToSelectedSegments(all), std::nullopt);
}

TEST_F(SegmentOutlineTest, TwoMatchesOfOneActivityReportItOnce)
{
    controller->activateView(true, nullptr, std::nullopt);
    // `{1, 0}` and `{1, 1}` are the hill's first two match rows, both in activity 0 by date order.
    // The activity appears only once in the selection and in the report.
    select({{1, 0}, {1, 1}});
    EXPECT_EQ(controller->currentSelection(), doc.objects({0}));
    EXPECT_EQ(controller->currentObject(), doc.activities[0]);
    EXPECT_EQ(controller->currentSelectedSegments(), (QList<TarvikSegment::Ref>{hill}));
    clock.advance(0.3);
    ASSERT_EQ(recorder.selections.size(), 1);
    EXPECT_EQ(recorder.selections.first().value<QList<ObjectRef>>(), doc.objects({0}));

    // Selecting by activities picks every match row of them, under every segment.
    controller->setCurrentSelection(doc.objects({4, 3}));
    EXPECT_EQ(controller->treeController()->selectionIndexPaths(),
              (QList<IndexPath>{{0, 1}, {0, 2}, {1, 2}}));
}

TEST_F(SegmentOutlineTest, SegmentChangesRebuildInPlaceWhileShown)
{
    controller->activateView(true, nullptr, std::nullopt);
    const SegmentTreeNode::Ref hillNode = nodeOf(segmentRows()[1]);
    // Path `{1, 2}` is the hill's match in activity 3.
    select({{1, 2}});
    auto extra = makeOutlineSegment("Avenue");
    doc.data->segments()->addSegments({extra});
    addMatch(extra, 5, 0, 900);
    // "Avenue" sorts before "Hill" and the bridge is gone, so the hill stays at index 1 and its
    // selected match row stays at `{1, 2}`.
    doc.data->segments()->undoableRemoveSegment(bridge);
    // The store's notifications rebuild the shown tree; the window's filter did not change.
    ASSERT_EQ(segmentRows().size(), 2);
    EXPECT_EQ(nodeOf(segmentRows()[0])->segment(), extra);
    EXPECT_EQ(nodeOf(segmentRows()[1]), hillNode);
    // The selected match row stays selected where it now stands.
    EXPECT_EQ(controller->currentSelection(), doc.objects({3}));
}

TEST_F(SegmentOutlineTest, AUnitChangeKeepsTheTree)
{
    controller->activateView(true, nullptr, std::nullopt);
    int changes = 0;
    auto watching = controller->rootNode()->observe(QStringLiteral("items"), 0,
                                                    [&](const KeyValueChange&) { ++changes; });
    const QList<TreeNodeRef> rows = segmentRows();
    // These are the process-wide shared preferences, so the test flips the lowest unit bit and
    // then writes the old value back. Other tests then see the unit options unchanged.
    auto& preferences = AppPreferences::sharedPreferences();
    const qint64 before = preferences.unitOptions();
    preferences.setUnitOptions(before ^ 1);
    preferences.setUnitOptions(before);
    // Neither unit change touched the root's `items` or replaced any row node.
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(segmentRows(), rows);
}

TEST_F(SegmentOutlineTest, RowLooks)
{
    controller->activateView(true, nullptr, std::nullopt);
    auto* outline = controller->outlineView();
    TableColumn* nameColumn = outline->tableColumnWithIdentifier(QStringLiteral("nameOrDate"));
    TableColumn* distanceColumn = outline->tableColumnWithIdentifier(QStringLiteral("distance"));
    const TreeNodeRef hillRow = segmentRows()[1];
    const auto itemOf = [](const TreeNodeRef& row) { return QVariant::fromValue(ObjectRef(row)); };

    // One badge cell is reused. The later call for a match row replaces the segment row's count
    // badge with a colour badge.
    QZImageBadgeTextCell badgeCell;
    controller->willDisplayCellForItem(*outline, badgeCell, nameColumn, itemOf(hillRow));
    // The badge shows the hill's match count as text: three matches.
    EXPECT_EQ(badgeCell.badges(), QVariantList{QStringLiteral("3")});
    EXPECT_FALSE(badgeCell.drawsBackground());

    // By date, the hill's match rows hold 300 s, 280 s and 310 s runs, so child 1 is the fastest.
    // Match rows use highlight 0.4 on the label colour, and only the fastest also draws a
    // background.
    struct Case {
        const char* name;
        TreeNodeRef row;
        double highlight;
        bool fastest;
    } cases[] = {
        {"segment", hillRow, 0.0, false},
        {"fastest match", hillRow->childNodes()[1], 0.4, true},
        {"slower match", hillRow->childNodes()[0], 0.4, false},
    };
    for (const Case& c : cases) {
        Cell cell(Cell::Kind::TextField);
        controller->willDisplayCellForItem(*outline, cell, distanceColumn, itemOf(c.row));
        EXPECT_EQ(cell.textColor(), QZColors::labelColor().highlight(c.highlight).toQColor()) << c.name;
        EXPECT_EQ(cell.drawsBackground(), c.fastest) << c.name;
    }
    // A match row's badge is its activity's type colour.
    controller->willDisplayCellForItem(*outline, badgeCell, nameColumn, itemOf(hillRow->childNodes()[0]));
    ASSERT_EQ(badgeCell.badges().size(), 1);
    EXPECT_EQ(badgeCell.badges().first().value<Color>(),
              doc.data->activityTypeStore()->colorForId(QStringLiteral("Running")));
}
