/*
 * Checks how a hosted chart controller scrolls horizontally. It covers refusals at zoom 1, zooming
 * around a centre, fling decay and its stop, late releases, page steps, synchronized scrolling
 * across controllers, and dragging the scroller thumb. The fixture turns synchronized scrolling
 * off and holds a manual clock, so flings and animations move only when a test advances time.
 * `axisPoint` turns an x along the horizontal axis into a parent-layer point for the click and
 * drag calls.
 */
#include "framework/controls/QZValueAnimation.h"
#include "platform/core/Clock.h"
#include "platform/ui/TimedAnimation.h"
#include "tests/framework/chart/ChartDataDrawerTestSupport.h"
#include "tests/framework/chart/ChartDisplayControllerTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using tarvik::test::HostedDisplayController;
using tarvik::test::seriesOfValues;

namespace {

// Values climb from 3 to 19 and restart every 17 rows, so none is zero or negative.
std::shared_ptr<QZChartSeries> rampSeries(int count)
{
    std::vector<std::vector<double>> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back({double(i % 17) + 3.0});
    return seriesOfValues(rows, 1);
}

class ChartDisplayControllerScrollingTest : public ::testing::Test {
protected:
    // Each controller scrolls on its own unless a test turns synchronizing back on.
    ChartDisplayControllerScrollingTest() { preferences->setUsesSynchronizedScrolling(false); }
    // A point on the horizontal axis (below its section row), in the parent layer.
    QPointF axisPoint(const HostedDisplayController& host, double x) const
    {
        const QRectF axis = host.controller->horizontalAxisPositionRect();
        return QPointF(axis.x() + x, axis.y() + 2);
    }

    platform::ScopedManualClock clock{platform::Date(0.0)};
    std::shared_ptr<QZChartPreferences> preferences = std::make_shared<QZChartPreferences>();
};

} // namespace

TEST_F(ChartDisplayControllerScrollingTest, AtZoomOneEveryScrollRequestIsRefused)
{
    HostedDisplayController host(rampSeries(200), preferences);
    host.layoutWithAxisWidth(400);
    double minX = -1, maxX = -1;
    // At zoom 1 both limits collapse to 0.
    host.controller->scrollOffsetLimitsMinX(&minX, &maxX);
    EXPECT_EQ(minX, 0);
    EXPECT_EQ(maxX, 0);
    // Both directions are refused, and neither wheel nor animated scrolling starts anything.
    EXPECT_FALSE(host.controller->setNewScrollOffset(QPointF(-50, 0), true));
    EXPECT_FALSE(host.controller->setNewScrollOffset(QPointF(50, 0), true));
    host.controller->scrollWithDelta(-100, false);
    host.controller->scrollWithDelta(-100, true);
    EXPECT_FALSE(host.controller->valueAnimation());
    EXPECT_EQ(host.controller->scrollOffset(), QPointF(0, 0));
}

TEST_F(ChartDisplayControllerScrollingTest, ZoomKeepsTheCentreInPlaceAndRethinsForTheNewWidth)
{
    HostedDisplayController host(rampSeries(2000), preferences);
    host.layoutWithAxisWidth(400);
    ASSERT_EQ(host.controller->horizontalAxisPositionRect().width(), 400);
    const double epsilonAtFit = host.controller->series()->lastReductionEpsilon();
    preferences->setHorizontalZoomCenter(0.5);
    preferences->setHorizontalZoom(2);
    EXPECT_EQ(host.controller->scrollOffset(), QPointF(-200, 0)); // 2 × (0 − 200) + 200
    double minX = 0;
    // At zoom 2 the 400-wide axis covers 800 of content, so the offset can go 400 left: −(2 − 1) ×
    // 400.
    host.controller->scrollOffsetLimitsMinX(&minX, nullptr);
    EXPECT_EQ(minX, -400);
    // Zooming chose the epsilon for the new width, and the content is twice as wide.
    EXPECT_NE(host.controller->series()->lastReductionEpsilon(), epsilonAtFit);
    const auto& last = host.controller->series()->pointAtIndex(1999);
    // The last point's right edge lands about twice the content width in, within one point.
    EXPECT_NEAR(last->valueRectAtIndex(0).right(), host.controller->contentRect().width() * 2, 1.0);
    // Zooming back out clamps into the shrunken range.
    preferences->setHorizontalZoom(1);
    EXPECT_EQ(host.controller->scrollOffset(), QPointF(0, 0));
}

TEST_F(ChartDisplayControllerScrollingTest, AFlingSlowsByAFactorOf135Every25MsAndStopsBelow40PointsASecond)
{
    HostedDisplayController host(rampSeries(500), preferences);
    host.layoutWithAxisWidth(400);
    // Zoom 10 allows offsets down to −3600, so −2000 leaves room both ways.
    preferences->setHorizontalZoom(10);
    host.controller->setNewScrollOffset(QPointF(-2000, 0));
    // A drag on the axis (outside the thumb), the last step at 1000 points a second
    // (15.625 points in 1/64 s: both exact in binary).
    ASSERT_TRUE(host.controller->respondToClickOrTapAtPoint(axisPoint(host, 100), nullptr));
    host.controller->respondToMouseDragToPoint(axisPoint(host, 110), 1.0, nullptr);
    // The offset follows the pointer: 10 + 15.625 = 25.625 points to the right of −2000.
    host.controller->respondToMouseDragToPoint(axisPoint(host, 125.625), 1.015625, nullptr);
    EXPECT_EQ(host.controller->scrollOffset().x(), -2000 + 25.625);
    EXPECT_EQ(host.controller->dragDeltaPixelsPerSecond(), 1000);
    const double released = host.controller->scrollOffset().x();
    // Released 34 ms after the last drag step, early enough to fling.
    host.controller->respondToClickOrTapEndAtPoint(axisPoint(host, 125.625), 1.05);
    std::vector<double> steps;
    double previous = host.controller->scrollOffset().x();
    // The first entry is the step taken at release itself.
    steps.push_back(previous - released);
    // Twenty frames of 25 ms cover half a second.
    for (int frame = 0; frame < 20; ++frame) {
        clock.advance(0.025);
        const double now = host.controller->scrollOffset().x();
        if (now != previous)
            steps.push_back(now - previous);
        previous = now;
    }
    // Worked: 1000 pt/s × 0.025 s = 25. Each later step divides the speed by 1.35 and truncates to
    // whole points (18.5 → 18, 13.7 → 13, 7.5 → 7). After eleven steps the speed is 1000 / 1.35¹¹
    // ≈ 37, under 40, so the fling ends and its timer is gone.
    EXPECT_EQ(steps, (std::vector<double>{25, 18, 13, 10, 7, 5, 4, 3, 2, 1, 1}));
    EXPECT_FALSE(host.controller->hasAutoScrollOffsetTimer());
}

TEST_F(ChartDisplayControllerScrollingTest, ADragReleasedLateDoesNotFlingAndAFlingStopsAtTheLimit)
{
    HostedDisplayController host(rampSeries(500), preferences);
    host.layoutWithAxisWidth(400);
    preferences->setHorizontalZoom(4);
    host.controller->setNewScrollOffset(QPointF(-600, 0));
    host.controller->respondToClickOrTapAtPoint(axisPoint(host, 100), nullptr);
    host.controller->respondToMouseDragToPoint(axisPoint(host, 110), 1.00, nullptr);
    host.controller->respondToMouseDragToPoint(axisPoint(host, 120), 1.01, nullptr);
    // Released 160 ms after the last drag step: too late, so no fling starts.
    host.controller->respondToClickOrTapEndAtPoint(axisPoint(host, 120), 1.17);
    EXPECT_FALSE(host.controller->hasAutoScrollOffsetTimer());
    clock.advance(0.5);
    // The offset stays where the drag left it: −600 + 20 = −580.
    EXPECT_EQ(host.controller->scrollOffset().x(), -580);

    // Fast toward the right end: the fling ends at the limit.
    host.controller->respondToClickOrTapAtPoint(axisPoint(host, 100), nullptr);
    host.controller->respondToMouseDragToPoint(axisPoint(host, 110), 2.00, nullptr);
    // 30 points in 1 ms, about 30000 pt/s, far more than the room left before the 0 limit.
    host.controller->respondToMouseDragToPoint(axisPoint(host, 140), 2.001, nullptr);
    host.controller->respondToClickOrTapEndAtPoint(axisPoint(host, 140), 2.01);
    clock.advance(1.0);
    EXPECT_EQ(host.controller->scrollOffset().x(), 0);
    EXPECT_FALSE(host.controller->hasAutoScrollOffsetTimer());
}

TEST_F(ChartDisplayControllerScrollingTest, APageStepEasesThreeQuartersOfTheWidthOnWholePoints)
{
    HostedDisplayController host(rampSeries(500), preferences);
    // A 401 width shows that the page step truncates: 0.75 × 401 = 300.75 becomes 300.
    host.layoutWithAxisWidth(401);
    preferences->setHorizontalZoom(4);
    // A delta of −1 with animation asks for one eased page toward negative offsets.
    host.controller->scrollWithDelta(-1, true);
    ASSERT_TRUE(host.controller->valueAnimation());
    clock.advance(0.1);
    platform::TimedAnimation::runFrame();
    const double midway = host.controller->scrollOffset().x();
    // Every animated frame lands on a whole point.
    EXPECT_EQ(midway, std::round(midway));
    EXPECT_LT(midway, -150); // ease-out: most of the way early
    EXPECT_GT(midway, -300);
    clock.advance(0.2);
    platform::TimedAnimation::runFrame();
    EXPECT_EQ(host.controller->scrollOffset().x(), -300); // trunc(−0.75 × 401)
    EXPECT_FALSE(host.controller->valueAnimation());
}

TEST_F(ChartDisplayControllerScrollingTest, SynchronizedScrollingPutsEveryVisibleZoomableSeriesAtTheSameFraction)
{
    // Synchronizing is on here, unlike the other tests.
    preferences->setUsesSynchronizedScrolling(true);
    HostedDisplayController wide(rampSeries(300), preferences);
    HostedDisplayController narrow(rampSeries(80), preferences);
    HostedDisplayController hidden(rampSeries(80), preferences);
    HostedDisplayController fixed(rampSeries(80), preferences);
    wide.layoutWithAxisWidth(600);
    narrow.layoutWithAxisWidth(300);
    hidden.layoutWithAxisWidth(300);
    fixed.controller->series()->setSupportsZoom(false);
    fixed.layoutWithAxisWidth(300);
    hidden.controller->setIsVisible(false);
    // Zoom 3 lets the 600-wide series reach −1200 and the 300-wide ones −600. So −600 on the wide
    // one is fraction 0.5, and the narrow one follows to −300.
    preferences->setHorizontalZoom(3);
    EXPECT_TRUE(wide.controller->setNewScrollOffset(QPointF(-600, 0), true));
    EXPECT_NEAR(preferences->horizontalScrollOffsetFactor(), 0.5, 1e-12);
    EXPECT_NEAR(wide.controller->scrollOffset().x(), -600, 1e-9);
    EXPECT_NEAR(narrow.controller->scrollOffset().x(), -300, 1e-9);
    // The invisible controller and the one without zoom support stay at 0.
    EXPECT_EQ(hidden.controller->scrollOffset().x(), 0);
    EXPECT_EQ(fixed.controller->scrollOffset().x(), 0);
}

TEST_F(ChartDisplayControllerScrollingTest, DraggingTheThumbMovesTheContentTheOtherWayAndStopsAtTheLimit)
{
    HostedDisplayController host(rampSeries(500), preferences);
    host.layoutWithAxisWidth(400);
    preferences->setHorizontalZoom(4);
    host.displayLayers();
    const QRectF thumb = host.controller->horizontalAxis().scrollerThumbRect();
    ASSERT_FALSE(thumb.isEmpty());
    const QPointF onThumb(thumb.center());
    host.controller->respondToMoveAtPoint(onThumb);
    // The scroller state is 1 while the pointer hovers the thumb and 2 while it is pressed.
    EXPECT_EQ(host.controller->scrollerState(), 1);
    host.controller->respondToClickOrTapAtPoint(onThumb, nullptr);
    EXPECT_EQ(host.controller->scrollerState(), 2);
    host.controller->respondToMouseDragToPoint(onThumb + QPointF(10, 0), 1.0, nullptr);
    // The content moves opposite the thumb and zoom times as far: 10 × 4 = 40.
    EXPECT_EQ(host.controller->scrollOffset().x(), -40);
    // Far past the right end, then back: the thumb waits until the pointer has come back.
    host.controller->respondToMouseDragToPoint(onThumb + QPointF(400, 0), 1.1, nullptr);
    // 400 across would mean −1600, but the offset clamps at −(4 − 1) × 400 = −1200.
    EXPECT_EQ(host.controller->scrollOffset().x(), -1200);
    host.controller->respondToMouseDragToPoint(onThumb + QPointF(350, 0), 1.2, nullptr);
    // At 350 the pointer is still past 300, where the limit was reached, so nothing moves.
    EXPECT_EQ(host.controller->scrollOffset().x(), -1200);
    host.controller->respondToMouseDragToPoint(onThumb + QPointF(290, 0), 1.3, nullptr);
    // At 290 the pointer is 10 back inside the limit point, so the content returns 40.
    EXPECT_EQ(host.controller->scrollOffset().x(), -1200 + 40);
    host.controller->respondToClickOrTapEndAtPoint(onThumb + QPointF(290, 0), 1.3);
    EXPECT_FALSE(host.controller->hasAutoScrollOffsetTimer());
}
