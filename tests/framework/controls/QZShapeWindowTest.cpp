/*
 * Checks QZShapeOutline geometry by probing points against the path it builds, and QZShapeWindow's
 * window setup, Escape routing and fade-in animation. Mode 0 outlines form a tab around the anchor
 * and mode 1 outlines an arrow, and each is probed on various edges, including empty bounds and an
 * empty anchor. expectProbes builds the path once for given bounds, fails at once if none is
 * produced, then reports every probe whose containment differs, naming the edge, mode and point.
 * The window tests use a manual clock, so animations only move on clock.advance followed by
 * MainQueue::drain.
 */
#include "framework/controls/QZShapeWindow.h"
#include "framework/controls/QZShapeWindowController.h"
#include "platform/core/Clock.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/EventSimulator.h"

#include "platform/ui/UiTestSupport.h"
#include "support/LogCapture.h"

#include <QPainter>

using namespace platform;

namespace {

// A point and whether the outline's path should contain it.
struct Probe {
    QPointF point;
    bool inside;
};

void expectProbes(const QZShapeOutline& outline, const QRectF& bounds, const std::vector<Probe>& probes)
{
    const std::optional<BezierPath> path = outline.pathWithBounds(bounds);
    ASSERT_TRUE(path.has_value());
    for (const Probe& probe : probes)
        EXPECT_EQ(path->containsPoint(probe.point), probe.inside)
            << "edge " << outline.edge << " mode " << outline.mode << " at " << probe.point.x() << ", " << probe.point.y();
}

// Builds an outline from anchor, edge and mode, leaving its other fields at their defaults.
QZShapeOutline outline(const QRectF& anchor, unsigned edge, int mode)
{
    QZShapeOutline shape;
    shape.anchor = anchor;
    shape.edge = edge;
    shape.mode = mode;
    return shape;
}

// The 300 × 200 bounds shared by most outline probes.
const QRectF kBounds(0, 0, 300, 200);

} // namespace

TEST(QZShapeOutline, TheTabBelowEnclosesTheAnchorWithSmallCornersAndFilletsOfTheBodyRadius)
{
    // Mode 0 on the min-Y edge with a 60 × 24 anchor at the bottom: the tab's sides lie 4 points
    // outside the anchor's 40 and 100.
    const QZShapeOutline tab = outline(QRectF(40, 170, 60, 24), QZMinYEdge, 0);
    expectProbes(tab, kBounds,
                 {
                     {{37, 185}, true}, {{35, 185}, false},   // the tab's left side at x 36
                     {{103, 185}, true}, {{105, 185}, false}, // its right side at x 104
                     {{70, 199.5}, true}, {{70, 200.5}, false},
                     {{38, 196}, true},                          // inside a corner of radius 3
                     {{36.4, 199.6}, false},                     // but cut off by it
                     {{150, 173.5}, true}, {{150, 174.5}, false}, // the body's top edge at 174
                     {{35, 175}, true},                          // the concave fillet fills the inner corner
                     {{31, 176}, false},                         // within radius 7 of its centre
                     {{2.5, 2.5}, true}, {{1.8, 1.8}, false},    // body corner of radius 7
                 });

    QZShapeOutline round = tab;
    round.drawsRoundAnchorBorder = true; // trunc(24 / 2) + 1 = 13
    expectProbes(round, kBounds, {{{38, 196}, false}, {{50, 196}, true}, {{70, 199.5}, true}});

    // A 10-high anchor shrinks the body corner radius to 5, so (1.8, 1.8), outside before, is now
    // inside.
    const QZShapeOutline lowAnchor = outline(QRectF(40, 170, 60, 10), QZMinYEdge, 0); // radius 5
    expectProbes(lowAnchor, kBounds, {{{1.8, 1.8}, true}, {{0.6, 0.6}, false}, {{150, 187.5}, true}, {{150, 188.5}, false}});
}

TEST(QZShapeOutline, TheArrowBelowHasItsMinimumBodyAndARoundedTip)
{
    // Mode 1 with a 28 × 18 arrow anchor in 60 × 40 bounds; the path reaches beyond those bounds
    // to the minimum body size.
    const QZShapeOutline arrow = outline(QRectF(16, 0, 28, 18), QZMinYEdge, 1);
    expectProbes(arrow, QRectF(0, 0, 60, 40),
                 {
                     {{-11, 0}, true}, {{-13, 0}, false}, {{71, 0}, true}, {{73, 0}, false}, // 84 wide from −12
                     {{30, -13}, true}, {{30, -15}, false},                                  // from y −14
                     {{5, 21.5}, true}, {{5, 22.5}, false},                                  // to the arrow's base at 22
                     {{17.5, 23}, true}, {{15, 23}, false},                                  // the arrow's sides
                     {{30, 37.5}, true}, {{30, 38.5}, false}, {{30, 40.5}, false},           // the tip rounded below 40
                 });
}

TEST(QZShapeOutline, EveryEdgeOfBothModesHoldsTheBodyAndTheAnchorButNotItsSurroundings)
{
    // anchorPoint lies within the anchor and must be enclosed; beside sits next to the anchor
    // along its edge and must stay outside.
    struct Case {
        unsigned edge;
        int mode;
        QRectF anchor;
        QPointF anchorPoint, beside;
    };
    const std::vector<Case> cases{
        {QZMinXEdge, 0, QRectF(270, 80, 30, 40), {285, 100}, {285, 60}},
        {QZMaxXEdge, 0, QRectF(0, 80, 30, 40), {15, 100}, {15, 60}},
        {QZMaxYEdge, 0, QRectF(40, 0, 60, 24), {70, 12}, {20, 12}},
        {QZMinXEdge, 1, QRectF(282, 86, 18, 28), {290, 100}, {290, 84}},
        {QZMaxXEdge, 1, QRectF(0, 86, 18, 28), {10, 100}, {10, 84}},
        {QZMaxYEdge, 1, QRectF(136, 0, 28, 18), {150, 8}, {130, 8}},
    };
    for (const Case& c : cases)
        expectProbes(outline(c.anchor, c.edge, c.mode), kBounds,
                     {{{150, 100}, true}, {c.anchorPoint, true}, {c.beside, false}});
}

TEST(QZShapeOutline, EmptyBoundsGiveNoPathAndAnEmptyAnchorARoundedRectangle)
{
    // A zero width or a negative height yields no path at all.
    EXPECT_FALSE(outline(QRectF(40, 170, 60, 24), QZMinYEdge, 0).pathWithBounds(QRectF(0, 0, 0, 200)).has_value());
    EXPECT_FALSE(outline(QRectF(40, 170, 60, 24), QZMinYEdge, 1).pathWithBounds(QRectF(0, 0, 300, -1)).has_value());
    // A zero-width anchor drops the tab or arrow in both modes, leaving a rounded rectangle: the
    // corner points are cut off while (70, 199) near the bottom edge is inside.
    for (int mode : {0, 1})
        expectProbes(outline(QRectF(40, 170, 0, 24), QZMinYEdge, mode), kBounds,
                     {{{0.5, 0.5}, false}, {{5, 5}, true}, {{299.5, 199.5}, false}, {{70, 199}, true}});
}

class QZShapeWindowTest : public tarvik::test::UiTest {
protected:
    // Fixed start time so the fade and zoom timings are reproducible.
    ScopedManualClock clock{Date(3000.0)};
};

TEST_F(QZShapeWindowTest, IsABorderlessClearShadowedWindowThatCanBeKeyAndDrawsNothingWithoutAController)
{
    QZShapeWindow window(QRectF(10, 10, 200, 100));
    EXPECT_EQ(window.styleMask(), unsigned(WindowStyleBorderless));
    EXPECT_FALSE(window.isOpaque());
    EXPECT_TRUE(window.hasShadow());
    EXPECT_GT(window.shadowMargin(), 0.0);
    EXPECT_EQ(window.backgroundColor().alphaComponent(), 0.0);
    EXPECT_EQ(window.anchorEdge(), unsigned(QZMinYEdge));
    EXPECT_TRUE(window.canBecomeKeyWindow());

    QZShapeWindowContentView content(QRectF(0, 0, 200, 100));
    // A content view with no controller has no shape path and a null anchor frame.
    EXPECT_FALSE(content.shapePath().has_value());
    EXPECT_TRUE(content.anchorFrame().isNull());
}

TEST_F(QZShapeWindowTest, EscapeWithoutADelegateThatCancelsGoesOnToTheFirstResponder)
{
    QZShapeWindow window(QRectF(10, 10, 200, 100));
    auto* view = new tarvik::test::RecordingView(QStringLiteral("field"), QRectF(0, 0, 50, 20));
    view->accepts = true;
    window.contentView()->addSubview(view);
    window.makeKeyAndOrderFront();
    window.makeFirstResponder(view);
    // A delegate answering no actions makes Escape fall through to the first responder as an
    // ordinary keyDown.
    WindowDelegate plain; // answers no actions
    window.setDelegate(&plain);
    EventSimulator(window).key(Qt::Key_Escape, {}, QString(QChar(0x1B)));
    EXPECT_EQ(view->log, QStringList{QStringLiteral("keyDown")});
}

TEST_F(QZShapeWindowTest, TheFadeInCompletesTheOpeningUnlessTheWindowWasHiddenMeanwhile)
{
    tarvik::test::LogCapture log;
    QZShapeWindow window(QRectF(10, 10, 200, 100));
    // After 0.4 s the fade-in has finished the opening at full opacity.
    window.showWindowUsingFadeInWithTargetFrame(QRectF(20, 20, 200, 100));
    clock.advance(0.4);
    MainQueue::drain();
    EXPECT_TRUE(window.orderFrontAnimationComplete());
    EXPECT_EQ(window.alphaValue(), 1.0);

    QZShapeWindow hidden(QRectF(10, 10, 200, 100));
    hidden.showWindowUsingFadeInWithTargetFrame(QRectF(20, 20, 200, 100));
    // Hiding before the fade ends cancels the pending completion once, logging it, and leaves the
    // window transparent.
    hidden.hideWindowUsingZoomoutToFrame(QRectF(20, 20, 10, 10));
    clock.advance(0.4);
    MainQueue::drain();
    EXPECT_FALSE(hidden.orderFrontAnimationComplete());
    EXPECT_EQ(log.lines.count(QStringLiteral("Canceling window animation step 3")), 1);
    EXPECT_EQ(hidden.alphaValue(), 0.0);
}
