/*
 * Checks the split view that holds a permanent pane and a collapsible pane: where the divider may
 * sit in two-way, fixed-size and limited modes, how drags and window resizes move it, and how
 * collapsing and expanding animate and report to a delegate. Each test starts from the fixture's
 * 401-point-wide view, where the 1-point divider leaves 400 points and so starts at position 200.
 * A manual clock drives the animations, and a recording delegate and a notification observer count
 * what the view reports and in what order.
 */
#include "framework/controls/QZSplitView.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/EventSimulator.h"
#include "platform/ui/TimedAnimation.h"

#include "platform/ui/UiTestSupport.h"

using namespace platform;

namespace {

// Records each delegate callback as one word, in the order of the calls, so a test can compare the
// whole sequence with one QStringList.
class SplitViewRecorder : public QZSplitViewDelegate {
public:
    void splitViewAnimationCompletedWithPosition(QZSplitView&) override { log << QStringLiteral("completed"); }
    void splitViewDidHideCollapsibleView(QZSplitView&) override { log << QStringLiteral("hide"); }
    void splitViewDidShowCollapsibleView(QZSplitView&) override { log << QStringLiteral("show"); }
    void splitViewdDidMoveDivider(QZSplitView&) override { log << QStringLiteral("move"); }
    QStringList log;
};

} // namespace

// Two panes side by side in 401 points with a 1-point divider: the permanent one on the left, the
// collapsible one on the right.
class QZSplitViewTest : public tarvik::test::UiTest {
protected:
    // The collapsible view must be added as a subview before it is named collapsible.
    // adjustSubviews then lays out both panes before any test reads frames or positions.
    void SetUp() override
    {
        UiTest::SetUp();
        window = std::make_unique<Window>(QRectF(100, 100, 401, 200));
        split = new QZSplitView(QRectF(0, 0, 401, 200));
        window->setContentView(split);
        permanent = new View;
        collapsible = new View;
        split->addSubview(permanent);
        split->addSubview(collapsible);
        split->setCollapsibleView(collapsible);
        split->setSuperDelegate(&recorder);
        split->adjustSubviews();
        window->makeKeyWindow();
    }
    // The window, and with it the split view that holds a pointer to the recorder, is released
    // here, ahead of UiTest::TearDown and before the fixture's members are destroyed.
    void TearDown() override
    {
        window.reset();
        UiTest::TearDown();
    }

    // A manual clock, so an animation moves only when a test advances the time.
    ScopedManualClock clock{Date(2000.0)};
    std::unique_ptr<Window> window;
    QZSplitView* split = nullptr;
    View* permanent = nullptr;
    View* collapsible = nullptr;
    SplitViewRecorder recorder;
};

// The positions are 300 (minimum 100: 401 − 1 − 100) and 200 (maximum 200: 401 − 1 − 200).
TEST_F(QZSplitViewTest, ATwoWayDividerJumpsToTheNearerOfItsPositions)
{
    EXPECT_EQ(split->permanentView(), permanent);
    EXPECT_EQ(split->currentPosition(), 200.0);
    split->setTwoWayFixedPosition(true);
    split->setMinimumPosition(100); // the trailing pane 100 long: position 300 (A)
    split->setMaximumPosition(200); // or 200 long: position 200 (B)
    // The midpoint between 200 and 300 is 250, so 240 goes to 200 and 260 to 300. A tie at 250
    // goes to 300, and out-of-range proposals such as −40 and 900 go to the nearer end.
    for (const auto& [proposed, expected] : std::vector<std::pair<double, double>>{{240, 200}, {260, 300}, {250, 300}, {-40, 200}, {900, 300}})
        EXPECT_EQ(split->splitViewConstrainSplitPosition(*split, proposed, 0), expected) << proposed;
    EXPECT_FALSE(split->splitViewCanCollapseSubview(*split, collapsible));

    // The press lands on the divider's middle at 200.5. Dragging to 250.5 is the midpoint, which
    // snaps to 300 as in the table above.
    EventSimulator input(*window);
    input.mouseDown(QPointF(200.5, 100));
    input.mouseDragged(QPointF(250.5, 100)); // half-way
    EXPECT_EQ(split->currentPosition(), 300.0);
    EXPECT_EQ(collapsible->frame().width(), 100.0);
    EXPECT_TRUE(split->twoWayFixedPositionIsMaximised());
    // Dragging back to 210 is nearer 200, so the trailing pane is 200 long again and is no longer
    // maximised.
    input.mouseDragged(QPointF(210, 100));
    EXPECT_EQ(collapsible->frame().width(), 200.0);
    EXPECT_FALSE(split->twoWayFixedPositionIsMaximised());
    input.mouseUp(QPointF(210, 100));

    // In two-way mode the trailing pane keeps its length through a resize.
    split->setFrame(QRectF(0, 0, 601, 200));
    // At 601 points wide, the 200-point trailing pane starts at 601 − 200 = 401, and the permanent
    // pane takes the other 400.
    EXPECT_EQ(collapsible->frame(), QRectF(401, 0, 200, 200));
    EXPECT_EQ(permanent->frame().width(), 400.0);
}

// A fixed-size collapsible pane sets the divider at width − 1 − fixed size: 401 − 1 − 120 = 280,
// and after the resize 601 − 1 − 120 = 480.
TEST_F(QZSplitViewTest, AFixedPaneKeepsItsLengthAndItsDividerStaysPut)
{
    split->setFixedSizeCollapsibleView(true);
    split->setFixedViewSize(120);
    split->setPosition(10, 0); // pinned whatever is asked
    EXPECT_EQ(split->currentPosition(), 280.0);
    EXPECT_EQ(collapsible->frame(), QRectF(281, 0, 120, 200));

    split->setFrame(QRectF(0, 0, 601, 300)); // the window grows
    EXPECT_EQ(collapsible->frame(), QRectF(481, 0, 120, 300));
    EXPECT_EQ(permanent->frame(), QRectF(0, 0, 480, 300));

    // With a fixed pane there is no resize cursor over the divider. The drag that follows leaves
    // the pane at 120 points.
    window->resetCursorRectsIfNeeded();
    EXPECT_TRUE(split->cursorRects().empty());
    EventSimulator input(*window);
    input.mouseDown(QPointF(480.5, 150));
    input.mouseDragged(QPointF(300, 150));
    input.mouseUp(QPointF(300, 150));
    EXPECT_EQ(collapsible->frame().width(), 120.0);

    split->restorePosition(300); // a fixed pane ignores stored positions
    EXPECT_EQ(split->currentPosition(), 480.0);
}

// The minimum of 100 rejects a restore to 80, and the maximum of 350 (401 − 1 − 50) rejects 360.
// Either rejected request keeps the current 200.
TEST_F(QZSplitViewTest, RestoringTakesOnlyPositionsWithinTheLimits)
{
    split->setMinimumPosition(100);
    split->setMaximumPosition(50); // the trailing pane at least 50 long: positions up to 350
    split->restorePosition(80);
    EXPECT_EQ(split->currentPosition(), 200.0);
    split->restorePosition(360);
    EXPECT_EQ(split->currentPosition(), 200.0);
    split->restorePosition(150);
    EXPECT_EQ(split->currentPosition(), 150.0);
    split->restorePositionToMaxPosition();
    EXPECT_EQ(split->currentPosition(), 350.0);
    split->restorePositionToMinPosition();
    EXPECT_EQ(split->currentPosition(), 100.0);

    window->resetCursorRectsIfNeeded();
    // A movable divider gets exactly one cursor rect, with the left-right resize cursor.
    ASSERT_EQ(split->cursorRects().size(), 1u);
    EXPECT_EQ(split->cursorRects()[0].cursor.name(), QStringLiteral("resizeLeftRight"));
    EventSimulator input(*window);
    input.mouseDown(QPointF(100.5, 100));
    input.mouseDragged(QPointF(20.5, 100)); // held at the minimum
    EXPECT_EQ(split->currentPosition(), 100.0);
    // A drag is held at 401 − 50 = 351, one more than the 350 a restore may reach, because the
    // drag limit leaves out the divider's point.
    input.mouseDragged(QPointF(380.5, 100)); // and at the maximum, which does not count the divider
    EXPECT_EQ(split->currentPosition(), 351.0);
    input.mouseUp(QPointF(380.5, 100));
}

// The observer counts each resize notification from this split view only. Restoring a position
// sends one "move" to the delegate and one resize notification.
TEST_F(QZSplitViewTest, CollapsingAndExpandingAnimateAndTellTheDelegateOnce)
{
    int resizes = 0;
    const NotificationObservation observation = NotificationCenter::defaultCenter().observe(
        SplitViewDidResizeSubviewsNotification, split, [&](const Notification&) { ++resizes; });
    split->restorePosition(240);
    EXPECT_EQ(recorder.log, QStringList{"move"});
    EXPECT_EQ(resizes, 1);
    recorder.log.clear();

    split->toggleCollapsedView();
    EXPECT_TRUE(split->isAnimating());
    // After 0.1 seconds the divider is half-way from 240 to the collapsed end at 401, about 320.5.
    // The animation is linear, and the later steps show it is over within 0.25 seconds.
    clock.advance(0.1);
    TimedAnimation::runFrame();
    EXPECT_NEAR(split->currentPosition(), 240 + (401 - 240) * 0.5, 1.0); // a plain, linear animation
    EXPECT_TRUE(recorder.log.isEmpty()); // nothing while the divider moves
    // Once collapsed, the permanent pane fills all 401 points and the divider takes no thickness.
    // The delegate hears "hide" and then "completed", only at the end.
    clock.advance(0.15);
    EXPECT_FALSE(split->isAnimating());
    EXPECT_TRUE(split->isSubviewCollapsed(collapsible));
    EXPECT_EQ(permanent->frame(), QRectF(0, 0, 401, 200));
    EXPECT_EQ(split->effectiveDividerThickness(0), 0.0);
    EXPECT_EQ(recorder.log, (QStringList{"hide", "completed"}));
    recorder.log.clear();

    // Expanding returns to the position before the collapse, 240, so the collapsible pane starts
    // at 241 and is 401 − 241 = 160 wide. The delegate hears "show", "move" and "completed".
    split->toggleCollapsedView();
    clock.advance(0.25);
    EXPECT_FALSE(split->isSubviewCollapsed(collapsible));
    EXPECT_EQ(split->currentPosition(), 240.0); // back where it was
    EXPECT_EQ(collapsible->frame(), QRectF(241, 0, 160, 200));
    EXPECT_EQ(recorder.log, (QStringList{"show", "move", "completed"}));
}
