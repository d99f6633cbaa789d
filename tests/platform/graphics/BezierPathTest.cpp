#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Image.h"

#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>

using namespace platform;

namespace {

QPointF lastPoint(const BezierPath& path)
{
    const auto& e = path.elements().back();
    return e.type == BezierPath::ElementType::CurveTo ? e.points[2] : e.points[0];
}

void expectNear(QPointF a, QPointF b)
{
    EXPECT_NEAR(a.x(), b.x(), 1e-9);
    EXPECT_NEAR(a.y(), b.y(), 1e-9);
}

} // namespace

TEST(BezierPathTest, ArcsRunInDegreesCounterClockwiseUnlessAsked)
{
    const double h = 10.0 / std::sqrt(2.0);
    struct Case {
        double start, end;
        bool clockwise;
        QPointF inside; // a point the arc passes near its middle
        int curves;
    };
    const Case cases[] = {
        {0, 90, false, {h, h}, 1},         // a quarter, counter-clockwise through the first quadrant
        {90, 0, true, {h, h}, 1},          // the same quarter, clockwise
        {0, 90, true, {-h, -h}, 3},        // clockwise the long way round
        {90, -270, true, {0, -10}, 4},     // a full circle
        {350, 10, false, {10, 0}, 1},      // across zero
    };
    for (const Case& c : cases) {
        BezierPath path;
        path.appendArc(QPointF(0, 0), 10.0, c.start, c.end, c.clockwise);
        ASSERT_EQ(path.elementCount(), 1 + c.curves) << c.start << " " << c.end;
        EXPECT_EQ(path.elements().front().type, BezierPath::ElementType::MoveTo);
        const double a = c.start * M_PI / 180.0, b = c.end * M_PI / 180.0;
        expectNear(path.elements().front().points[0], QPointF(10 * std::cos(a), 10 * std::sin(a)));
        expectNear(lastPoint(path), QPointF(10 * std::cos(b), 10 * std::sin(b)));
        // Halfway along, the arc passes the expected middle point.
        const QPointF middle = path.toPainterPath().pointAtPercent(0.5);
        EXPECT_LT(std::hypot(middle.x() - c.inside.x(), middle.y() - c.inside.y()), 0.05) << c.start << " " << c.end;
    }
}

TEST(BezierPathTest, ArcAfterCurrentPointStartsWithLineAndRelativeMovesAdd)
{
    BezierPath path;
    path.moveTo(QPointF(0, 0));
    path.appendArc(QPointF(0, 0), 5.0, 0, 90);
    ASSERT_GE(path.elementCount(), 3);
    EXPECT_EQ(path.elements()[1].type, BezierPath::ElementType::LineTo);
    expectNear(path.elements()[1].points[0], QPointF(5, 0));
    expectNear(path.currentPoint(), QPointF(0, 5));

    path.relativeMoveTo(QPointF(10, 0));
    path.relativeLineTo(QPointF(0, 10));
    expectNear(path.currentPoint(), QPointF(10, 15));
    path.relativeCurveTo(QPointF(10, 0), QPointF(0, 5), QPointF(10, 5));
    expectNear(path.currentPoint(), QPointF(20, 15));
    path.closePath();
    expectNear(path.currentPoint(), QPointF(10, 5)); // back at the subpath's start
    EXPECT_EQ(path.elements().back().type, BezierPath::ElementType::ClosePath);
}

TEST(BezierPathTest, WindingRulesDecideInsideOfNestedShapes)
{
    BezierPath path = BezierPath::rect(QRectF(0, 0, 100, 100));
    path.appendRect(QRectF(25, 25, 50, 50)); // same direction as the outer one
    EXPECT_TRUE(path.containsPoint(QPointF(50, 50)));
    path.setWindingRule(BezierPath::WindingRule::EvenOdd);
    EXPECT_FALSE(path.containsPoint(QPointF(50, 50)));
    EXPECT_TRUE(path.containsPoint(QPointF(10, 10)));
}

TEST(BezierPathTest, StrokeWidthCapsAndDashesShowInPixels)
{
    BezierPath line;
    line.moveTo(QPointF(10, 10));
    line.lineTo(QPointF(90, 10));
    line.setLineWidth(4);
    line.setLineDash({10, 10});
    const Image image = Image::drawn(QSizeF(100, 20), 1.0, [&](QPainter& p) { line.stroke(p, QColor(Qt::black)); });
    const QImage& bits = image.bitmap();
    const int row = 20 - 10; // y-up 10 → row 10 from the top in a 20-point image
    EXPECT_GT(bits.pixelColor(15, row).alpha(), 200); // first dash
    EXPECT_LT(bits.pixelColor(25, row).alpha(), 50);  // gap
    EXPECT_GT(bits.pixelColor(35, row).alpha(), 200); // second dash
    EXPECT_LT(bits.pixelColor(15, row - 4).alpha(), 50); // 4 wide: nothing 4 above the centre

    BezierPath capped;
    capped.moveTo(QPointF(10, 10));
    capped.lineTo(QPointF(50, 10));
    capped.setLineWidth(6);
    capped.setLineCapStyle(BezierPath::LineCap::Square);
    const Image square = Image::drawn(QSizeF(100, 20), 1.0, [&](QPainter& p) { capped.stroke(p, QColor(Qt::black)); });
    EXPECT_GT(square.bitmap().pixelColor(8, row).alpha(), 200);  // the cap reaches 3 beyond the end
    EXPECT_LT(square.bitmap().pixelColor(55, row).alpha(), 50);
}

TEST(BezierPathTest, ClipLimitsLaterDrawing)
{
    const Image image = Image::drawn(QSizeF(40, 40), 1.0, [](QPainter& p) {
        BezierPath::ovalInRect(QRectF(0, 0, 20, 20)).addClip(p);
        p.fillRect(QRectF(0, 0, 40, 40), Qt::red);
    });
    EXPECT_GT(image.bitmap().pixelColor(10, 29).alpha(), 200); // centre of the oval (y-up 10)
    EXPECT_EQ(image.bitmap().pixelColor(30, 10).alpha(), 0);
    EXPECT_LT(image.bitmap().pixelColor(1, 38).alpha(), 60);    // outside the oval's corner
}

TEST(BezierPathTest, ParallelOffsetMovesEachPointAlongTheNormalOfItsSegment)
{
    BezierPath corner;
    corner.moveTo(QPointF(0, 0));
    corner.lineTo(QPointF(10, 0));
    corner.lineTo(QPointF(10, 0)); // a repeated point borrows the next real segment's normal
    corner.lineTo(QPointF(10, 10));
    corner.setLineWidth(3);
    const BezierPath left = corner.parallelOffsetPath(2);
    ASSERT_EQ(left.elementCount(), 4);
    EXPECT_EQ(left.elements()[0].type, BezierPath::ElementType::MoveTo);
    EXPECT_EQ(left.elements()[0].points[0], QPointF(0, 2));   // east: left is north (y up)
    EXPECT_EQ(left.elements()[1].points[0], QPointF(8, 0));   // leaves northward: left is west
    EXPECT_EQ(left.elements()[2].points[0], QPointF(8, 0));
    EXPECT_EQ(left.elements()[3].points[0], QPointF(8, 10));  // the last follows the segment entering it
    EXPECT_EQ(left.lineWidth(), 3.0);

    const BezierPath right = corner.parallelOffsetPath(-2);
    EXPECT_EQ(right.elements()[0].points[0], QPointF(0, -2));

    BezierPath still;
    still.moveTo(QPointF(5, 5));
    still.lineTo(QPointF(5, 5));
    const BezierPath unmoved = still.parallelOffsetPath(4);
    ASSERT_EQ(unmoved.elementCount(), 2);
    EXPECT_EQ(unmoved.elements()[1].points[0], QPointF(5, 5));
    EXPECT_TRUE(BezierPath().parallelOffsetPath(4).isEmpty());
}
