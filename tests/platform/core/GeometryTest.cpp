/*
 * Tests the rectangle helpers for intersection, union, half-open containment, edges, inset and
 * integral rounding, keeping null (no rect) apart from empty (zero width or height).
 */
#include "platform/core/Geometry.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(Geometry, IntersectionOfDisjointTouchingAndOverlappingRects)
{
    const Rect a(0, 0, 10, 10);
    // Disjoint rects give the null rect, but rects sharing only the edge x = 10 give a zero-width
    // rect that is empty yet not null.
    EXPECT_TRUE(rectIsNull(rectIntersection(a, Rect(20, 0, 5, 5))));
    const Rect touching = rectIntersection(a, Rect(10, 2, 5, 5));
    EXPECT_FALSE(rectIsNull(touching));
    EXPECT_TRUE(rectIsEmpty(touching));
    EXPECT_TRUE(rectEqual(touching, Rect(10, 2, 0, 5)));
    EXPECT_TRUE(rectEqual(rectIntersection(a, Rect(5, -5, 10, 10)), Rect(5, 0, 5, 5)));
    // Negative sizes are standardised first.
    EXPECT_TRUE(rectEqual(rectIntersection(Rect(10, 10, -10, -10), Rect(5, 5, 10, 10)), Rect(5, 5, 5, 5)));
}

TEST(Geometry, UnionIgnoresNullRect)
{
    EXPECT_TRUE(rectEqual(rectUnion(nullRect(), Rect(1, 2, 3, 4)), Rect(1, 2, 3, 4)));
    // The union spans (0,0) to (6,6), the smallest rect covering both.
    EXPECT_TRUE(rectEqual(rectUnion(Rect(0, 0, 1, 1), Rect(5, 5, 1, 1)), Rect(0, 0, 6, 6)));
}

TEST(Geometry, ContainmentIsHalfOpenAndYUpExtremes)
{
    const Rect r(0, 0, 10, 20);
    EXPECT_TRUE(rectContainsPoint(r, Point(0, 0)));
    // The origin is inside but the right edge x = 10 is not.
    EXPECT_FALSE(rectContainsPoint(r, Point(10, 5)));
    EXPECT_EQ(rectMaxY(r), 20);
    EXPECT_EQ(rectMidX(r), 5);
    EXPECT_TRUE(rectContainsRect(r, Rect(0, 0, 10, 20)));
}

TEST(Geometry, InsetAndIntegral)
{
    EXPECT_TRUE(rectEqual(rectInset(Rect(0, 0, 10, 10), 2, 3), Rect(2, 3, 6, 4)));
    // Insetting by 6 from each side of width 10 leaves a negative width, which gives the null
    // rect.
    EXPECT_TRUE(rectIsNull(rectInset(Rect(0, 0, 10, 10), 6, 0)));
    // Edges move outward to whole numbers. x runs 0.5..1.7 and becomes 0..2. y runs -0.5..0.5 and
    // becomes -1..1. That gives width 2 and height 2.
    EXPECT_TRUE(rectEqual(rectIntegral(Rect(0.5, -0.5, 1.2, 1)), Rect(0, -1, 2, 2)));
}
