/*
 * Checks how SplitView lays out its panes along one axis with dividers between them, and how a
 * SplitViewDelegate steers that layout. The Limits delegate bounds divider 0, lets the last pane
 * collapse, can exempt the first pane from resizes, and counts its resize callbacks. The tests
 * compare that count with SplitViewDidResizeSubviewsNotification. Divider positions are set both
 * directly with setPosition and by dragging the divider through EventSimulator.
 */
#include "platform/ui/SplitView.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/EventSimulator.h"

#include "platform/ui/UiTestSupport.h"

using namespace platform;

namespace {

// Lets the last pane collapse, holds divider 0 between 40 and 120 and, when asked, keeps the
// first pane's length on resizes.
class Limits : public SplitViewDelegate {
public:
    bool splitViewCanCollapseSubview(SplitView& splitView, View* subview) override { return subview == splitView.subviews().back(); }
    double splitViewConstrainMinCoordinate(SplitView&, double proposed, int index) override { return index == 0 ? std::max(proposed, 40.0) : proposed; }
    double splitViewConstrainMaxCoordinate(SplitView&, double proposed, int index) override { return index == 0 ? std::min(proposed, 120.0) : proposed; }
    // With keepFirst false every pane takes part in a resize; with it true the first pane is left
    // out, and the others absorb the change.
    bool splitViewShouldAdjustSizeOfSubview(SplitView& splitView, View* subview) override
    {
        return !keepFirst || subview != splitView.subviews().front();
    }
    void splitViewDidResizeSubviews(SplitView&) override { ++resized; }
    bool keepFirst = false;
    int resized = 0;
};

} // namespace

class SplitViewTest : public tarvik::test::UiTest {};

TEST_F(SplitViewTest, StackedPanesShareTheLengthAndFollowTheirDividers)
{
    // 302 points less two 1-point dividers leaves 300, so each pane is 100 tall, at 0, 101 and
    // 202.
    SplitView split(QRectF(0, 0, 100, 302));
    split.setVertical(false); // stacked from the top down
    split.setDividerThickness(1);
    std::vector<View*> panes;
    for (int i = 0; i < 3; ++i) {
        panes.push_back(new View);
        split.addSubview(panes.back());
    }
    Limits limits;
    split.setDelegate(&limits);
    int notifications = 0;
    const NotificationObservation observation = NotificationCenter::defaultCenter().observe(
        SplitViewDidResizeSubviewsNotification, &split, [&](const Notification&) { ++notifications; });
    split.adjustSubviews();
    EXPECT_EQ(panes[0]->frame(), QRectF(0, 0, 100, 100));
    EXPECT_EQ(panes[1]->frame(), QRectF(0, 101, 100, 100));
    EXPECT_EQ(panes[2]->frame(), QRectF(0, 202, 100, 100));

    // Only the panes on either side of divider 0 change: the first becomes 40 tall and the second
    // runs from 41 to 201, 160 tall.
    split.setPosition(20, 0); // held at the delegate's minimum; the third pane stays
    EXPECT_EQ(split.positionOfDividerAtIndex(0), 40.0);
    EXPECT_EQ(panes[1]->frame(), QRectF(0, 41, 100, 160));
    EXPECT_EQ(panes[2]->frame(), QRectF(0, 202, 100, 100));
    // One setPosition posts one notification and calls the delegate once.
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(limits.resized, 1);

    limits.keepFirst = true;
    // The frame grows by 100: the first pane stays 40, and the other two share 402 - 40 - 2
    // dividers = 360.
    split.setFrame(QRectF(0, 0, 100, 402)); // the first pane keeps its length
    EXPECT_EQ(panes[0]->frame().height(), 40.0);
    EXPECT_EQ(panes[1]->frame().height() + panes[2]->frame().height(), 360.0);
    EXPECT_EQ(notifications, 2);
}

TEST_F(SplitViewTest, APaneThatMayCollapseHidesWhenItsDividerReachesTheEnd)
{
    // The divider is 1 point wide here, so 201 leaves 200 and each pane starts 100 wide.
    Window window(QRectF(100, 100, 201, 100));
    auto* split = new SplitView(QRectF(0, 0, 201, 100));
    window.setContentView(split);
    View* first = new View;
    View* last = new View;
    split->addSubview(first);
    split->addSubview(last);
    Limits limits;
    split->setDelegate(&limits);
    split->adjustSubviews();
    EXPECT_EQ(first->frame(), QRectF(0, 0, 100, 100));

    EventSimulator input(window);
    // 100.5 lies inside the divider, which spans 100 to 101.
    input.mouseDown(QPointF(100.5, 50));
    input.mouseDragged(QPointF(160.5, 50)); // past the maximum
    EXPECT_EQ(split->positionOfDividerAtIndex(0), 120.0);
    // Past the window's right edge; because the last pane may collapse, the 120 maximum no longer
    // holds the divider.
    input.mouseDragged(QPointF(205, 50)); // all the way
    input.mouseUp(QPointF(205, 50));
    EXPECT_TRUE(split->isSubviewCollapsed(last));
    EXPECT_EQ(first->frame().width(), 200.0); // the divider stays, at the end

    // 60.4 lands on a whole point: the first pane is 60 wide, and the last starts after the
    // divider at 61 and takes 201 - 61 = 140. Setting a position brings the collapsed pane back.
    split->setPosition(60.4, 0);
    EXPECT_FALSE(split->isSubviewCollapsed(last));
    EXPECT_EQ(first->frame().width(), 60.0);
    EXPECT_EQ(last->frame(), QRectF(61, 0, 140, 100));
}
