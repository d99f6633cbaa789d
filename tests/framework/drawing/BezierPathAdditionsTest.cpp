/*
 * Checks the path builders in BezierPathAdditions by looking at element lists: counts of each
 * element type, start and end points, current point and bounds. Two helpers support this: countOf
 * tallies the elements of one type, and endOf gives the point an element ends on. The cases cover
 * stars and pentagons, rectangles with per-corner radii, conversion to a QPainterPath, lines and
 * arrows, open rounded shapes and the wrench outlines.
 */
#include "framework/drawing/BezierPathAdditions.h"

#include <cmath>
#include <gtest/gtest.h>

using platform::BezierPath;
using Type = BezierPath::ElementType;

namespace {

int countOf(const BezierPath& path, Type type)
{
    int n = 0;
    for (const auto& e : path.elements())
        n += e.type == type ? 1 : 0;
    return n;
}

QPointF endOf(const BezierPath::Element& e)
{
    // A curve stores two control points and then its end point, so the end is points[2]; every
    // other element type is read from points[0].
    return e.type == Type::CurveTo ? e.points[2] : e.points[0];
}

} // namespace

TEST(BezierPathAdditionsTest, StarsAndPentagons)
{
    struct Case {
        double ratio;
        int lines;
    };
    // A star has ten vertices, so a move plus nine lines; a pentagon has five, so a move plus
    // four. Ratios 0.5 and 0.0 give the star, while 1.0, -0.1 and 1.5 give the pentagon.
    for (const Case c : {Case{1.0, 4}, Case{0.5, 9}, Case{0.0, 9}, Case{-0.1, 4}, Case{1.5, 4}}) {
        const BezierPath star = bezierPathWithFivePointStarCenteredAt(QPointF(50, 50), 20, c.ratio, false);
        EXPECT_EQ(countOf(star, Type::LineTo), c.lines) << c.ratio;
        EXPECT_EQ(countOf(star, Type::ClosePath), 1);
        // With y pointing up, the first vertex sits one radius straight above the centre: (50, 50
        // + 20).
        EXPECT_EQ(star.elements().front().points[0], QPointF(50, 70)); // the top point
    }
    const BezierPath pentagon = bezierPathWithPentagonCenteredAt(QPointF(0, 0), 10);
    // The second vertex lies 72° clockwise from the top, at (10·sin 72°, 10·cos 72°) = (9.5106,
    // 3.0902).
    EXPECT_NEAR(endOf(pentagon.elements()[1]).x(), 9.510565162951535, 1e-9);
    EXPECT_NEAR(endOf(pentagon.elements()[1]).y(), 3.090169943749474, 1e-9);
    // Aligned: the upper side points sit on half-pixel heights.
    const BezierPath star = bezierPathWithFivePointStarCenteredAt(QPointF(10, 10.2), 7);
    const double sideY = endOf(star.elements()[2]).y();
    EXPECT_NEAR(sideY - std::floor(sideY), 0.5, 1e-9);
    EXPECT_EQ(countOf(star, Type::LineTo), 9);
}

TEST(BezierPathAdditionsTest, FourRadiusRectangleLimitsNeighbours)
{
    // All four radii ask for 30, but the rectangle is only 40 high. The expected points show the
    // top-right corner keeping 30 while the other three corners drop to 10, so each side's two
    // radii fit within its length (30 + 10 = 40).
    const BezierPath path = bezierPathWithRoundedRect(QRectF(0, 0, 100, 40), 30, 30, 30, 30);
    // Start at (x + top-left, top); the lines then end where the limited radii begin.
    const auto& e = path.elements();
    EXPECT_EQ(e.front().points[0], QPointF(10, 40));
    std::vector<QPointF> lineEnds;
    for (const auto& element : e)
        if (element.type == Type::LineTo)
            lineEnds.push_back(element.points[0]);
    // Each arc adds a line to its start; the four sides end at (x, y + bl), (x + w - br, y),
    // (x + w, y + h - tr) and back at the start.
    auto contains = [&](QPointF p) {
        // Points are matched by distance within 1e-9 instead of exact equality, so rounding in the
        // arc maths cannot fail the test.
        return std::any_of(lineEnds.begin(), lineEnds.end(), [&](QPointF q) { return std::hypot(p.x() - q.x(), p.y() - q.y()) < 1e-9; });
    };
    EXPECT_TRUE(contains(QPointF(0, 10)));   // bottom-left 10
    EXPECT_TRUE(contains(QPointF(90, 0)));   // bottom-right 10
    EXPECT_TRUE(contains(QPointF(100, 10))); // top-right 30
    // Bounds equal the rectangle exactly, so no arc bulges outside it.
    EXPECT_EQ(path.bounds(), QRectF(0, 0, 100, 40));
    // Negative and NaN radii count as 0: a plain rectangle, no curves.
    EXPECT_EQ(countOf(bezierPathWithRoundedRect(QRectF(0, 0, 10, 10), -1, NAN, 0, 0), Type::CurveTo), 0);
}

TEST(BezierPathAdditionsTest, CoreGraphicsPathClosesTheLastSubpath)
{
    BezierPath twoLines;
    twoLines.moveTo(QPointF(0, 0));
    twoLines.lineTo(QPointF(10, 0));
    twoLines.lineTo(QPointF(10, 10));
    // The path holds only a move and two lines, with no close element; the conversion still closes
    // the shape.
    const std::optional<QPainterPath> closed = CGPath_QZFramework(twoLines);
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->elementCount(), 4); // the close adds the line back to the start
    EXPECT_EQ(QPointF(closed->elementAt(3)), QPointF(0, 0));
    // (7, 3) lies below the diagonal from (0, 0) to (10, 10), inside the triangle, so it is inside
    // only if the shape was closed.
    EXPECT_TRUE(closed->contains(QPointF(7, 3)));
    // An empty path gives no QPainterPath at all, rather than an empty one.
    EXPECT_FALSE(CGPath_QZFramework(BezierPath()));
}

TEST(BezierPathAdditionsTest, LinesArrowsAndOpenShapes)
{
    const BezierPath line = bezierPathWithLineFrom(QPointF(1, 2), QPointF(3, 4));
    EXPECT_EQ(line.elementCount(), 2);
    EXPECT_EQ(line.currentPoint(), QPointF(3, 4));

    // A move plus three lines ending at the bottom-right corner (10, 0): the bottom edge is never
    // drawn.
    const BezierPath open = bezierPathWithOpenBottomRect(QRectF(0, 0, 10, 5));
    EXPECT_EQ(open.elementCount(), 4);
    EXPECT_EQ(open.currentPoint(), QPointF(10, 0));

    const BezierPath arrow = bezierPathWithArrowStartPoint(QPointF(0, 0), QPointF(8, 0));
    // The outline is traced from the tip (8, 0) to one barb, in to the notch on the shaft line,
    // out to the other barb and back to the tip.
    const QPointF expected[] = {{8, 0}, {0, 2}, {1, 0}, {0, -2}, {8, 0}};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(endOf(arrow.elements()[i]), expected[i]);

    // Rounded at the top: from (x, y + s) over the top to (x + w, y + e).
    const BezierPath round = bezierPathWithOpenRoundRectCurve(QRectF(0, 0, 40, 20), 5, 2, 3, false);
    EXPECT_EQ(round.elements().front().points[0], QPointF(0, 2));
    EXPECT_EQ(round.currentPoint(), QPointF(40, 3));
    EXPECT_NEAR(round.bounds().bottom(), 20, 1e-9);
    // When flipped, the start height is measured down from the top (20 − 2 = 18), and the curve
    // reaches y 0.
    const BezierPath flipped = bezierPathWithOpenRoundRectCurve(QRectF(0, 0, 40, 20), 5, 2, 3, true);
    EXPECT_EQ(flipped.elements().front().points[0], QPointF(0, 18));
    EXPECT_NEAR(flipped.bounds().top(), 0, 1e-9);
    const BezierPath reversed = bezierPathWithOpenRoundRectReversedCurve(QRectF(0, 0, 40, 20), 5, 12, 14);
    EXPECT_NEAR(reversed.bounds().top(), 0, 1e-9);
    EXPECT_EQ(reversed.currentPoint(), QPointF(40, 14));

    const BezierPath gloss = bezierPathWithPlasticEffectRoundRect(QRectF(0, 0, 40, 20), 5, 10, 10, false);
    EXPECT_EQ(gloss.elements().back().type, Type::ClosePath);
    // The element before the close is the closing curve, and it ends back at the start (0, 10).
    EXPECT_EQ(endOf(gloss.elements()[gloss.elementCount() - 2]), QPointF(0, 10)); // the curve ends at the start
}

TEST(BezierPathAdditionsTest, WrenchesFillTheirRectangles)
{
    // The wrench path is one move, one line and twenty curves. Its first and fifth points are
    // pinned exactly, and it stays within the rectangle grown by 5 on every side.
    const QRectF rect(10, 20, 223, 223);
    const BezierPath wrench = bezierPathWithWrenchInRect(rect);
    EXPECT_EQ(countOf(wrench, Type::MoveTo), 1);
    EXPECT_EQ(countOf(wrench, Type::LineTo), 1);
    EXPECT_EQ(countOf(wrench, Type::CurveTo), 20);
    EXPECT_EQ(wrench.elements().front().points[0], QPointF(14.27, 128));
    EXPECT_EQ(wrench.elements()[4].points[0], QPointF(197.27, 20));
    EXPECT_TRUE(rect.adjusted(-5, -5, 5, 5).contains(wrench.bounds()));

    const BezierPath arcs = bezierPathWithWrenchInRect__(QRectF(0, 0, 100, 100));
    EXPECT_FALSE(arcs.isEmpty());
    // The arc variant starts on the bottom edge, at x = 100 − 12.5/√2 ≈ 91.16.
    EXPECT_EQ(arcs.elements().front().points[0], QPointF(100 - 12.5 / std::sqrt(2.0), 0));
    // Maps proportionally from the design size into the rectangle: x = 10 + 111.5/223·100 = 60, y
    // = 10 + 223/223·50 = 60.
    EXPECT_EQ(QZPointInRectFromDesignSize(QPointF(111.5, 223), QRectF(10, 10, 100, 50), QSizeF(223, 223)), QPointF(60, 60));
}
