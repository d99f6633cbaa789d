/*
 * Checks the QZ geometry helpers on platform Point, Rect and Size. It covers distance, offsets,
 * interpolation, rounding and NaN-aware size minimum and maximum, plus centred squares and corner
 * points. It also covers aspect fit and fill, line and segment intersection, points across or
 * along a line, swaps, edge insets, and precise scroll deltas from an event. The two local
 * assertion helpers print the actual value on failure; sameRect defers to platform::rectEqual,
 * while samePoint allows 1e-9 per coordinate.
 */
#include "framework/common/GeometryFunctions.h"

#include "platform/ui/Event.h"
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

::testing::AssertionResult sameRect(const Rect& actual, const Rect& expected)
{
    if (platform::rectEqual(actual, expected))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << actual.x() << ", " << actual.y() << ", " << actual.width()
                                         << ", " << actual.height() << ")";
}

::testing::AssertionResult samePoint(const Point& actual, const Point& expected)
{
    // The tolerance absorbs rounding in computed points such as interpolations.
    if (std::fabs(actual.x() - expected.x()) < 1e-9 && std::fabs(actual.y() - expected.y()) < 1e-9)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << actual.x() << ", " << actual.y() << ")";
}

} // namespace

TEST(GeometryFunctions, PointAndSizeArithmetic)
{
    EXPECT_DOUBLE_EQ(QZPointDistance(Point(0, 0), Point(3, 4)), 5);
    EXPECT_TRUE(samePoint(QZOffsetPoint(Point(1, 2), 3, -4), Point(4, -2)));
    // The first point is returned at t = 1 and the second at t = 0: t = 0.25 gives 0 + 0.25 × (10
    // − 0) = 2.5 per axis.
    EXPECT_TRUE(samePoint(QZInterpolatePoint(Point(10, 10), Point(0, 0), 0), Point(0, 0)));
    EXPECT_TRUE(samePoint(QZInterpolatePoint(Point(10, 10), Point(0, 0), 1), Point(10, 10)));
    EXPECT_TRUE(samePoint(QZInterpolatePoint(Point(10, 10), Point(0, 0), 0.25), Point(2.5, 2.5)));
    // The centre of (10, 20, 4, 6) is (10 + 4/2, 20 + 6/2) = (12, 23); the midpoint helper must
    // agree.
    EXPECT_TRUE(samePoint(QZRectCenter(Rect(10, 20, 4, 6)), Point(12, 23)));
    EXPECT_TRUE(samePoint(QZRectMidPoint(Rect(10, 20, 4, 6)), Point(12, 23)));
    EXPECT_TRUE(sameRect(QZOffsetRect(QZMakeRect(1, 2, 3, 4), Point(1, 1)), Rect(2, 3, 3, 4)));
    // Halves round away from zero (2.5 to 3, -2.5 to -3), while truncation moves toward zero.
    EXPECT_TRUE(samePoint(QZRoundPoint(Point(2.5, -2.5)), Point(3, -3)));
    EXPECT_TRUE(samePoint(QZTruncatePoint(Point(2.7, -2.7)), Point(2, -2)));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A NaN component gives way to the other size's value: the minimum width of NaN and 3 is 3,
    // and the maximum height of 5 and NaN is 5.
    const Size minimum = QZMinimumSize(Size(nan, 5), Size(3, 7));
    EXPECT_EQ(minimum.width(), 3);
    EXPECT_EQ(minimum.height(), 5);
    const Size maximum = QZMaximumSize(Size(4, 5), Size(3, nan));
    EXPECT_EQ(maximum.width(), 4);
    EXPECT_EQ(maximum.height(), 5);
    // Truncating -1.5 gives -1; the ceiling of 2.1 is 3 and of -1.5 is -1.
    EXPECT_EQ(QZTruncateSize(Size(2.9, -1.5)).height(), -1);
    EXPECT_EQ(QZCeilSize(Size(2.1, -1.5)).width(), 3);
    EXPECT_EQ(QZCeilSize(Size(2.1, -1.5)).height(), -1);
}

TEST(GeometryFunctions, CenteredSquareAndCorners)
{
    // The side is the shorter edge, centred along the longer one, and the centred coordinate is
    // rounded down. So 0.5 + (11 − 4)/2 = 4 stays 4, while (9 − 4)/2 = 2.5 becomes 2; the other
    // coordinate keeps its 0.5.
    EXPECT_TRUE(sameRect(QZCenteredSquareInRect(Rect(0.5, 0.5, 11, 4)), Rect(4, 0.5, 4, 4)));
    EXPECT_TRUE(sameRect(QZCenteredSquareInRect(Rect(0, 0, 4, 9)), Rect(0, 2, 4, 4)));
    const Rect r(10, 20, 100, 50);
    // In these cases, arguments 0, 1 give the origin corner moved 5 inward, and 2, 3 give the far
    // corner moved 5 inward: (10 + 100 − 5, 20 + 50 − 5). Arguments 1, 0 give the origin unmoved.
    EXPECT_TRUE(samePoint(QZRectCornerPoint(0, 1, 5, r), Point(15, 25)));
    EXPECT_TRUE(samePoint(QZRectCornerPoint(2, 3, 5, r), Point(105, 65)));
    EXPECT_TRUE(samePoint(QZRectCornerPoint(1, 0, 5, r), Point(10, 20)));
}

TEST(GeometryFunctions, AspectFit)
{
    // Each row holds bounds, aspect, the exact fit and the integral fit. A 4:3 aspect in 100 × 100
    // is 75 high, so y = (100 − 75)/2 = 12.5, and the integral fit rounds that down to 12; 3:1
    // gives 100/3 and 33.
    const struct {
        Rect bounds, aspect, fit, integralFit;
    } cases[] = {
        // wider aspect: full width, centred vertically
        {Rect(0, 0, 100, 100), Rect(0, 0, 4, 3), Rect(0, 12.5, 100, 75), Rect(0, 12, 100, 75)},
        // taller aspect: full height, centred horizontally
        {Rect(10, 10, 100, 50), Rect(0, 0, 3, 3), Rect(35, 10, 50, 50), Rect(35, 10, 50, 50)},
        {Rect(0, 0, 100, 100), Rect(0, 0, 3, 1), Rect(0, 100.0 / 3, 100, 100.0 / 3), Rect(0, 33, 100, 33)},
        // zero heights give the bounds
        {Rect(1, 2, 30, 40), Rect(0, 0, 5, 0), Rect(1, 2, 30, 40), Rect(1, 2, 30, 40)},
        {Rect(1, 2, 30, 0), Rect(0, 0, 5, 5), Rect(1, 2, 30, 0), Rect(1, 2, 30, 0)},
    };
    for (const auto& c : cases) {
        // Fields are compared with a tolerance because 100/3 is not exact in floating point.
        const Rect fit = QZAspectFitRect(c.bounds, c.aspect);
        EXPECT_NEAR(fit.y(), c.fit.y(), 1e-9);
        EXPECT_NEAR(fit.height(), c.fit.height(), 1e-9);
        EXPECT_NEAR(fit.x(), c.fit.x(), 1e-9);
        EXPECT_NEAR(fit.width(), c.fit.width(), 1e-9);
        EXPECT_TRUE(sameRect(QZIntegralAspectFitRect(c.bounds, c.aspect), c.integralFit));
    }
    // Sizes round down to whole values: 100/3 becomes 33. An aspect of zero height gives back the
    // bounds, so width 7.
    const Size fitted = QZAspectFitSize(Size(100, 100), Size(3, 1));
    EXPECT_EQ(fitted.width(), 100);
    EXPECT_EQ(fitted.height(), 33);
    const Size tall = QZAspectFitSize(Size(100, 100), Size(1, 3));
    EXPECT_EQ(tall.width(), 33);
    EXPECT_EQ(tall.height(), 100);
    EXPECT_EQ(QZAspectFitSize(Size(7, 8), Size(1, 0)).width(), 7);
}

TEST(GeometryFunctions, AspectFill)
{
    const Rect bounds(0, 0, 100, 100);
    // The first rect is scaled to cover the bounds and centred on it: 100 × 50 grows to 200 × 100
    // at x = (100 − 200)/2 = -50. A zero or negative size comes back unchanged.
    EXPECT_TRUE(sameRect(QZAspectFillRect(Rect(0, 25, 100, 50), bounds), Rect(-50, 0, 200, 100)));
    EXPECT_TRUE(sameRect(QZAspectFillRect(Rect(25, 0, 50, 100), bounds), Rect(0, -50, 100, 200)));
    EXPECT_TRUE(sameRect(QZAspectFillRect(Rect(0, 0, 100, 100), bounds), Rect(0, 0, 100, 100)));
    EXPECT_TRUE(sameRect(QZAspectFillRect(Rect(5, 5, 0, 10), bounds), Rect(5, 5, 0, 10)));
    EXPECT_TRUE(sameRect(QZAspectFillRect(Rect(5, 5, 10, -1), bounds), Rect(5, 5, 10, -1)));
}

TEST(GeometryFunctions, LineAndSegmentIntersections)
{
    double x = -1, y = -1;
    // The lines run past their defining points: the first is given by (0,0) and (1,0), yet it
    // meets the second at x = 2.
    EXPECT_TRUE(QZLineIntersection(Point(0, 0), Point(1, 0), Point(2, -1), Point(2, 1), &x, &y));
    EXPECT_NEAR(x, 2, 1e-12);
    EXPECT_NEAR(y, 0, 1e-12);
    EXPECT_TRUE(QZLineIntersection(Point(0, 0), Point(2, 2), Point(0, 4), Point(4, 0), &x, &y));
    EXPECT_NEAR(x, 2, 1e-12);
    EXPECT_NEAR(y, 2, 1e-12);
    EXPECT_FALSE(QZLineIntersection(Point(0, 0), Point(1, 1), Point(0, 1), Point(1, 2), &x, &y)); // parallel
    // Two equal points define no line, so nothing intersects.
    EXPECT_FALSE(QZLineIntersection(Point(1, 1), Point(1, 1), Point(0, 1), Point(1, 2), &x, &y)); // degenerate

    const struct {
        Point a1, a2, b1, b2;
        bool crosses;
    } segments[] = {
        {Point(0, 0), Point(4, 4), Point(0, 4), Point(4, 0), true},
        {Point(0, 0), Point(4, 4), Point(4, 4), Point(8, 0), false},  // shared end point
        {Point(0, 0), Point(4, 0), Point(2, 0), Point(6, 0), false},  // collinear overlap
        {Point(0, 0), Point(4, 4), Point(0, 4), Point(1, 3), false},  // lines cross outside the segments
        {Point(0, 0), Point(4, 0), Point(2, 0), Point(2, 3), false},  // touching at b1
    };
    // Only a proper crossing counts; shared or touching end points and collinear overlap do not.
    // On false the output point must keep its -7, -7 start, and the one crossing case meets at (2,
    // 2).
    for (const auto& s : segments) {
        EXPECT_EQ(QZSegmentsIntersect(s.a1, s.a2, s.b1, s.b2), s.crosses);
        Point crossing(-7, -7);
        EXPECT_EQ(QZSegmentIntersection(&crossing, s.a1, s.a2, s.b1, s.b2), s.crosses);
        if (s.crosses)
            EXPECT_TRUE(samePoint(crossing, Point(2, 2)));
        else
            EXPECT_TRUE(samePoint(crossing, Point(-7, -7))); // untouched
    }
}

TEST(GeometryFunctions, PerpendicularAndAlongLinePoints)
{
    Point p1, p2;
    // The points lie 2 to each side of the first argument, across the line from the second: a
    // horizontal line at x = 10 gives (10, -2) and (10, 2). Equal points give the point itself.
    QZPerpendicularPoints(Point(10, 0), Point(0, 0), 2, &p1, &p2);
    EXPECT_TRUE(samePoint(p1, Point(10, -2)));
    EXPECT_TRUE(samePoint(p2, Point(10, 2)));
    QZPerpendicularPoints(Point(5, 5), Point(5, 5), 2, &p1, &p2); // zero vector: no division by zero
    EXPECT_TRUE(samePoint(p1, Point(5, 5)));

    // The length is split evenly on both sides along the line: 4 gives 10 ∓ 2, and 2 around (3, 3)
    // on a vertical line gives y = 3 ∓ 1. Equal points give both outputs at the point.
    QZPointsAlongLine(Point(10, 0), Point(0, 0), 4, &p1, &p2);
    EXPECT_TRUE(samePoint(p1, Point(8, 0)));
    EXPECT_TRUE(samePoint(p2, Point(12, 0)));
    QZPointsAlongLineAtPoint(Point(0, 10), Point(0, 0), Point(3, 3), 2, &p1, &p2);
    EXPECT_TRUE(samePoint(p1, Point(3, 2)));
    EXPECT_TRUE(samePoint(p2, Point(3, 4)));
    QZPointsAlongLine(Point(1, 1), Point(1, 1), 4, &p1, &p2);
    EXPECT_TRUE(samePoint(p1, Point(1, 1)));
    EXPECT_TRUE(samePoint(p2, Point(1, 1)));
}

TEST(GeometryFunctions, SwapsAndEdgeInsets)
{
    Point a(1, 2), b(3, 4);
    QZSwapPoints(a, b);
    EXPECT_TRUE(samePoint(a, Point(3, 4)));
    Rect r1(0, 0, 1, 1), r2(5, 5, 2, 2);
    QZSwapRects(r1, r2);
    EXPECT_TRUE(sameRect(r1, Rect(5, 5, 2, 2)));
    Size s1(1, 2), s2(3, 4);
    QZSwapSizes(s1, s2);
    EXPECT_EQ(s1.width(), 3);

    // The helper takes top, left, bottom, right. The designated initializer lists left, right,
    // top, bottom, which C++ requires to match declaration order.
    const QZEdgeInsets insets = QZEdgeInsetsMake(1, 2, 3, 4);
    EXPECT_EQ(insets.top, 1);
    EXPECT_EQ(insets.left, 2);
    EXPECT_EQ(insets.bottom, 3);
    EXPECT_EQ(insets.right, 4);
    EXPECT_TRUE(QZEdgeInsetsEqual(insets, QZEdgeInsets{.left = 2, .right = 4, .top = 1, .bottom = 3}));
    EXPECT_FALSE(QZEdgeInsetsEqual(insets, QZEdgeInsetsMake(1, 2, 3, 5)));
}

TEST(GeometryFunctions, PreciseScrollingDeltas)
{
    // Deltas are reported only when the event is flagged precise. A plain wheel event or a null
    // event returns false and leaves the outputs at 99.
    platform::Event trackpad(platform::EventType::ScrollWheel);
    trackpad.setHasPreciseScrollingDeltas(true);
    trackpad.setScrollingDelta(3, -7);
    double dx = 0, dy = 0;
    EXPECT_TRUE(QZPreciseScrollingDeltas(&trackpad, &dx, &dy));
    EXPECT_EQ(dx, 3);
    EXPECT_EQ(dy, -7);

    platform::Event wheel(platform::EventType::ScrollWheel);
    wheel.setScrollingDelta(0, 1);
    dx = dy = 99;
    EXPECT_FALSE(QZPreciseScrollingDeltas(&wheel, &dx, &dy));
    EXPECT_FALSE(QZPreciseScrollingDeltas(nullptr, &dx, &dy));
    EXPECT_EQ(dx, 99);
    EXPECT_EQ(dy, 99);
}
