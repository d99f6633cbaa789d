/*
 * Drives the single leaf of a flat layout, and the main area around it, through scroll wheel,
 * click, drag and divider events. It then checks the scroll offset, the zoom preference, the drag
 * target and the frames that result. The fixture shows one series of 400 points and keeps a
 * pointer to the only leaf. Zoom changes from wheel steps and clicks run as value animations on
 * the leaf, and the tests finish each one by advancing the host clock half a second.
 */
#include "platform/graphics/LayerRenderer.h"
#include "platform/ui/Event.h"
#include "tests/framework/chart/ChartAreaTestSupport.h"

#include <gtest/gtest.h>

using platform::Event;
using tarvik::test::ChartAreaHost;

namespace {

// Builds a scroll wheel event that carries the same dx and dy in both its scrolling delta and its
// plain delta. Setting precise gives trackpad-style deltas instead of stepped wheel ones.
Event scrollEvent(bool precise, double dx, double dy, unsigned modifiers = 0)
{
    Event event(platform::EventType::ScrollWheel);
    event.setHasPreciseScrollingDeltas(precise);
    event.setScrollingDelta(dx, dy);
    event.setDelta(dx, dy);
    event.setModifierFlags(modifiers);
    return event;
}

class ChartAreaInteractionTest : public ::testing::Test {
protected:
    ChartAreaHost host;
    QZChartMainArea& main = *host.mainArea;
    std::shared_ptr<QZChartSeries> series = host.series("hr", 400);
    QZChartArea* leaf = nullptr;

    void SetUp() override
    {
        main.arrangeSeriesInFlatArea({series}, true);
        leaf = main.areas()[0]->areas()[0].get();
        main.layout(true);
    }
    QZChartSeriesDisplayController& controller() { return *leaf->displayControllers()[0]; }
    QPointF contentPoint() { return controller().contentRect().center(); }
};

} // namespace

TEST_F(ChartAreaInteractionTest, TrackpadsScrollAlongAndZoomWithShiftControlWheelsStepWholeLevels)
{
    host.preferences->setHorizontalZoom(2.0);
    // A precise delta moves the scroll offset by dx without animating, so 10 takes it from -200 to
    // -190. The next event, dx 5 against dy 2, is expected to change neither the offset nor the
    // zoom. With Shift and Control held, a precise dy of 5 raises the zoom from 2.0 to 2.1.
    controller().setNewScrollOffset(QPointF(-200, controller().scrollOffset().y()));
    leaf->respondToScrollWheelWithEvent(scrollEvent(true, 10, 2), QPointF());
    EXPECT_EQ(controller().scrollOffset().x(), -190);
    EXPECT_FALSE(controller().valueAnimation());
    leaf->respondToScrollWheelWithEvent(scrollEvent(true, 5, 2), QPointF());
    EXPECT_EQ(controller().scrollOffset().x(), -190);
    EXPECT_EQ(host.preferences->horizontalZoom(), 2.0);
    leaf->respondToScrollWheelWithEvent(scrollEvent(true, 0, 5, platform::ShiftKeyMask | platform::ControlKeyMask),
                                        QPointF());
    EXPECT_DOUBLE_EQ(host.preferences->horizontalZoom(), 2.1);

    struct Case {
        double zoom, deltaY, maximum, target;
    };
    // Stepped deltas animate the zoom. From 2.4, a step down ends at 1 and a step up ends at 4, or
    // at 3 when the maximum is 3. From 1.5, a step down also ends at 1. Half a second of clock
    // finishes each animation and removes it.
    for (const Case& c : {Case{2.4, -1, 10, 1}, Case{2.4, 1, 10, 4}, Case{2.4, 1, 3, 3}, Case{1.5, -1, 10, 1}}) {
        host.preferences->setHorizontalZoomMaximum(c.maximum);
        host.preferences->setHorizontalZoom(c.zoom);
        leaf->respondToScrollWheelWithEvent(scrollEvent(false, 0, c.deltaY), QPointF());
        ASSERT_TRUE(leaf->valueAnimation()) << c.zoom << " " << c.deltaY;
        EXPECT_EQ(leaf->valueAnimation()->endValue(), c.target);
        host.clock.advance(0.5);
        EXPECT_DOUBLE_EQ(host.preferences->horizontalZoom(), c.target);
        EXPECT_FALSE(leaf->valueAnimation());
    }
    // A step that ends where it started starts nothing; series that do not zoom ignore the wheel.
    host.preferences->setHorizontalZoom(1.0);
    leaf->respondToScrollWheelWithEvent(scrollEvent(false, 0, -1), QPointF());
    EXPECT_FALSE(leaf->valueAnimation());
    series->setSupportsZoom(false);
    leaf->respondToScrollWheelWithEvent(scrollEvent(false, 0, 1), QPointF());
    EXPECT_FALSE(leaf->valueAnimation());
}

TEST_F(ChartAreaInteractionTest, AShiftDoubleClickOnTheAxisZoomsOutOneLevel)
{
    // From zoom 3.0, a Shift double click on the horizontal axis animates the zoom down to 2.0.
    host.preferences->setHorizontalZoom(3.0);
    Event click(platform::EventType::LeftMouseDown);
    click.setClickCount(2);
    click.setModifierFlags(platform::ShiftKeyMask);
    leaf->respondToClickOrTapAtPoint(controller().horizontalAxisPositionRect().center(), &click);
    ASSERT_TRUE(leaf->valueAnimation());
    EXPECT_EQ(leaf->valueAnimation()->endValue(), 2.0);
    host.clock.advance(0.5);
    EXPECT_DOUBLE_EQ(host.preferences->horizontalZoom(), 2.0);
}

TEST_F(ChartAreaInteractionTest, APressKeepsItsTargetUntilReleaseAndTheBarIgnoresClicksOutsideTheKeyWindow)
{
    const QPointF inBar = leaf->scopeFrame().center();
    leaf->respondToClickOrTapAtPoint(inBar, nullptr); // no key window: ignored
    EXPECT_EQ(leaf->dragLayer(), nullptr);

    // A press in the content claims the content layer as the drag layer. Until release,
    // layerForPoint answers that layer even over the scope bar, and dragging into the bar keeps
    // it.
    leaf->respondToClickOrTapAtPoint(contentPoint(), nullptr);
    ASSERT_EQ(leaf->dragLayer(), controller().contentLayer().get());
    QPointF converted;
    EXPECT_EQ(leaf->layerForPoint(inBar, &converted), controller().contentLayer().get());
    leaf->respondToMouseDragToPoint(inBar, 30, 1.0, nullptr);
    EXPECT_EQ(leaf->dragLayer(), controller().contentLayer().get());
    // Release clears the drag target. Hit testing over the bar then finds the scope layer and
    // gives the point relative to the scope frame's origin.
    leaf->respondToClickOrTapEndAtPoint(inBar, 1.1);
    EXPECT_EQ(leaf->dragLayer(), nullptr);
    EXPECT_EQ(leaf->layerForPoint(inBar, &converted), leaf->scopeLayer().get());
    EXPECT_EQ(converted, inBar - leaf->scopeFrame().topLeft());

    QPointF inLeaf;
    // The leaf starts at the main area's origin, so a point inside it keeps its coordinates. A
    // point left of x 0 finds no area.
    EXPECT_EQ(main.areaForPoint(QPointF(100, 100), &inLeaf), leaf);
    EXPECT_EQ(inLeaf, QPointF(100, 100));
    EXPECT_EQ(main.areaForPoint(QPointF(-5, 100), &inLeaf), nullptr);
}

TEST_F(ChartAreaInteractionTest, DividersResizeWithinTheLimitsAndShowTheirCursor)
{
    // Sets up a lower area 200 points tall, a one-point divider at y 200, and an upper area 150
    // points tall that starts at y 201.
    main.setSplitSubareasVertically(true);
    main.setNumberOfSubareas(2);
    QZChartArea& lower = *main.areas()[0];
    QZChartArea& upper = *main.areas()[1];
    lower.setSpace(0.5);
    upper.setSpace(0.5);
    lower.setFrame(QRectF(0, 0, 600, 200));
    upper.setFrame(QRectF(0, 201, 600, 150));
    EXPECT_EQ(main.splitResizeCursorAtIndex(1), platform::Cursor::resizeUpDown());
    // Dragging divider 1 from y 200 to y 280 stops at 255, which leaves the upper area 95 points
    // (256 to 351). The two spaces become 41/60 and 19/60, which still sum to one. A drag at index
    // 0 returns its start point unchanged.
    const QPointF reached = main.resizeAreasAtIndex(1, QPointF(10, 200), QPointF(10, 280));
    EXPECT_EQ(reached, QPointF(10, 255));
    EXPECT_DOUBLE_EQ(upper.space(), 19.0 / 60.0);
    EXPECT_DOUBLE_EQ(lower.space(), 41.0 / 60.0);
    EXPECT_EQ(main.resizeAreasAtIndex(0, QPointF(10, 200), QPointF(10, 280)), QPointF(10, 200));

    struct Case {
        double lo, hi;
        std::optional<platform::Cursor> cursor;
    };
    // The cursor follows the frames: resizeDown when the lower area is taller, resizeUp when the
    // upper one is, and none when both are 95 points. At that size the last drag cannot move
    // either area.
    for (const Case& c : {Case{100, 90, platform::Cursor::resizeDown()}, Case{90, 100, platform::Cursor::resizeUp()},
                          Case{95, 95, std::nullopt}}) {
        lower.setFrame(QRectF(0, 0, 600, c.lo));
        upper.setFrame(QRectF(0, c.lo + 1, 600, c.hi));
        EXPECT_EQ(main.splitResizeCursorAtIndex(1), c.cursor) << c.lo << " " << c.hi;
    }
    EXPECT_EQ(main.resizeAreasAtIndex(1, QPointF(0, 95), QPointF(0, 150)), QPointF(0, 95)); // at the limit
}

// A divider drag keeps the points and drawings of the leaves it does not resize; the picture
// must be the one a full layout of the same tree draws.
TEST(ChartAreaDividerDragTest, KeptLeavesDrawAsAFullLayoutDoes)
{
    ChartAreaHost host(QSizeF(600, 600));
    std::vector<std::shared_ptr<QZChartSeries>> series;
    for (int i = 0; i < 4; ++i)
        series.push_back(host.series(QStringLiteral("s%1").arg(i), 4000, 80.0 + 20 * i));
    host.mainArea->arrangePointsEvenly(series, true);
    host.mainArea->layout(true);
    QZChartMainArea& main = *host.mainArea;
    const auto render = [&] { return platform::LayerRenderer::renderToImage(*main.layer(), QSizeF(600, 600), 1.0, Qt::white); };
    render();
    double step = 3;
    // Drags the divider before area 2 by 3, then -6, then 12 points, since step is negated and
    // doubled after each pass. Each drag must move the divider. Only the first two drags are
    // rendered, so the last drag's redisplay marks are still pending when they are checked.
    for (int i = 0; i < 3; ++i, step = -step * 2) {
        const QPointF from(100, main.areas()[2]->frame().y());
        ASSERT_NE(main.resizeAreasAtIndex(2, from, from + QPointF(0, step)), from);
        if (i < 2)
            render();
    }
    // After the first step the leaves away from the divider were left as they were drawn.
    EXPECT_FALSE(main.areas()[0]->displayControllers()[0]->contentLayer()->needsDisplay());
    EXPECT_FALSE(main.areas()[3]->displayControllers()[0]->contentLayer()->needsDisplay());
    EXPECT_TRUE(main.areas()[1]->displayControllers()[0]->contentLayer()->needsDisplay());
    const QImage dragged = render();

    // A full layout marks even the untouched leaves for redisplay. The picture it draws must equal
    // the one built during the drags, pixel for pixel.
    main.layout(true);
    EXPECT_TRUE(main.areas()[0]->displayControllers()[0]->contentLayer()->needsDisplay());
    EXPECT_TRUE(render() == dragged);
}

TEST_F(ChartAreaInteractionTest, DividerBandsAndDropGaps)
{
    host.resize(QSizeF(600, 302));
    main.setSplitSubareasVertically(true);
    main.setNumberOfSubareas(3);
    for (const auto& area : main.areas())
        area->setSpace(1);
    main.layout(true);
    qint64 index = -1;
    QPointF offset;
    // Three equal areas in 302 points get 100 points each, with dividers at y 100 and y 201. Half
    // a point into the first divider, with a 4-point band, finds the main area and divider index
    // 1, while y 50 finds nothing. Near the bottom edge, the insert search answers index 3, after
    // the last area.
    EXPECT_EQ(main.areaForSplitDivisionNearPoint(QPointF(50, 100.5), &index, &offset, 4), &main);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(main.areaForSplitDivisionNearPoint(QPointF(50, 50), &index, &offset, 4), nullptr);
    EXPECT_EQ(main.areaForSubareaInsertDivisionNearPoint(QPointF(50, 295), &index), &main);
    EXPECT_EQ(index, 3);
    host.preferences->setAllowsLayoutChanges(false);
    EXPECT_EQ(main.areaForSplitDivisionNearPoint(QPointF(50, 100.5), &index, &offset, 4), nullptr);

    // Making room at index 0 shifts every area's layer by +20 in y from its frame. At index 1, the
    // area before the gap shifts by -10 and the rest by +10. resetAreaPositions puts each layer
    // back at its frame origin.
    main.makeRoomForDragAreaAtIndex(0);
    for (const auto& area : main.areas())
        EXPECT_EQ(area->layer()->position().y(), area->frame().y() + 20);
    main.makeRoomForDragAreaAtIndex(1);
    EXPECT_EQ(main.areas()[0]->layer()->position().y(), -10);
    EXPECT_EQ(main.areas()[1]->layer()->position().y(), main.areas()[1]->frame().y() + 10);
    EXPECT_EQ(main.areas()[2]->layer()->position().y(), main.areas()[2]->frame().y() + 10);
    main.resetAreaPositions();
    for (const auto& area : main.areas())
        EXPECT_EQ(area->layer()->position(), area->frame().topLeft());
}
