/*
 * Checks where a mouse position lands in a QZChartSeries: value rectangles, pie slices, bars, line
 * segments and sub-series, then how a QZChartSeriesSelection tracks its ends. drawnPoint builds
 * points whose value rectangles are set as a drawer would set them, and the line tests share a
 * fixture of three points. The selection test also checks that the marks a selection puts on
 * points go away with the selection.
 */
#include "framework/chart/QZChartSeries.h"
#include "framework/chart/QZChartSeriesSelection.h"

#include <gtest/gtest.h>

namespace {

using platform::Point;
using platform::Rect;

// Starting value for the in-out value index, so a test can see whether a hit wrote it.
constexpr qint64 kNone = platform::IndexSet::NotFound;

// A point whose values the drawer has laid out as the rectangles given.
std::shared_ptr<QZChartPoint> drawnPoint(const std::vector<Rect>& rects, qint64 startIndex = 0, qint64 endIndex = 0)
{
    // Every value is 1.0; these tests look at the rectangles.
    std::vector<std::optional<double>> values(rects.size(), 1.0);
    auto point = std::make_shared<QZChartPoint>(QString(), values, 1.0, startIndex, endIndex);
    for (size_t v = 0; v < rects.size(); ++v)
        point->setValueRect(rects[v], qint64(v));
    return point;
}

TEST(ChartSeriesHitTesting, ValueRectanglesAndPieSlices)
{
    QZChartSeries series;
    const Rect rect(100, 0, 10, 50);
    EXPECT_FALSE(series.isPointInValueRect(Point(96, 10), rect, false)) << "bars are not widened";
    series.setDisplayType(1);
    // Display type 1 widens the rectangle: x 96 is 4 left of its edge at 100 and still hits.
    EXPECT_TRUE(series.isPointInValueRect(Point(96, 10), rect, false));
    // With the last argument true only x counts: 115 is 5 past the right edge at 110 and hits
    // although y 500 is far outside, while 116 misses.
    EXPECT_TRUE(series.isPointInValueRect(Point(115, 500), rect, true));
    EXPECT_FALSE(series.isPointInValueRect(Point(116, 10), rect, true));

    const Point centre(50, 50);
    EXPECT_TRUE(QZChartSeries::isPointInPieSlice(Point(60, 60), centre, 20, 90, 0));
    // 21 is one beyond the radius of 20, so even a slice from 90 to −270, a full turn, misses it.
    EXPECT_FALSE(QZChartSeries::isPointInPieSlice(Point(71, 50), centre, 20, 90, -270)) << "radius + 1";
    // Straight left of the centre is −180; the centre itself has no angle.
    EXPECT_TRUE(QZChartSeries::isPointInPieSlice(Point(40, 50), centre, 20, -179, -181));
    EXPECT_FALSE(QZChartSeries::isPointInPieSlice(centre, centre, 20, 90, -270));

    series.setDisplayType(3);
    auto pie = std::make_shared<QZChartPoint>(QString(), std::vector<std::optional<double>>{1.0, 2.0}, 1.0, 0, 0);
    for (qint64 v = 0; v < 2; ++v) {
        QZChartDataPointValue& value = *pie->pointValues()[size_t(v)];
        value.origin = centre;
        value.radius = 20;
        // The dimensions' width and height carry each slice's start and end angle: value 0 spans
        // 90 to 0, value 1 spans 0 to −270.
        value.dimensions = platform::Size(v == 0 ? 90 : 0, v == 0 ? 0 : -270);
    }
    series.addPoint(pie);
    qint64 valueIndex = kNone;
    QZChartSeries* found = nullptr;
    // With display type 3 the series tests these slices; (40, 45) falls in value 1's slice, and
    // found is set to the series owning the point.
    EXPECT_EQ(series.findChartDataPointByPoint(Point(40, 45), Point(40, 45), valueIndex, false, false, found), pie);
    EXPECT_EQ(valueIndex, 1);
    EXPECT_EQ(found, &series);
}

TEST(ChartSeriesHitTesting, BarsByEdgeAndCentreDistance)
{
    QZChartSeries series;
    // One bar 100 high; the other value's bar ends 3 pixels above the mouse.
    auto bar = drawnPoint({Rect(0, 0, 20, 100), Rect(0, 0, 20, 93)});
    series.addPoint(bar);
    qint64 valueIndex = kNone;
    // The mouse at y 90 is nearer the second bar's end at 93 than the first bar's end at 100, so
    // value 1 is chosen.
    EXPECT_EQ(series.findBarChartDataPointByPoint(Point(10, 90), 0, valueIndex, false), bar);
    EXPECT_EQ(valueIndex, 1);

    QZChartSeries single;
    auto lone = drawnPoint({Rect(0, 0, 20, 100)});
    single.addPoint(lone);
    EXPECT_EQ(single.findBarChartDataPointByPoint(Point(10, 90), 0, valueIndex, false), lone);
    // y 130 lies 30 past the bar's height of 100 and misses with a second argument of 0; with 5
    // the same spot finds the point, while x 30, outside the bar's 0 to 20, still misses.
    EXPECT_EQ(single.findBarChartDataPointByPoint(Point(10, 130), 0, valueIndex, false), nullptr);
    EXPECT_EQ(single.findBarChartDataPointByPoint(Point(10, 130), 5, valueIndex, false), lone);
    EXPECT_EQ(single.findBarChartDataPointByPoint(Point(30, 130), 5, valueIndex, false), nullptr);
}

class LineHitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        series.setDisplayType(1);
        // Vertices at x 10, 50, 90 (rectangles 10 wide from the zero line at y 0).
        for (double x : {5.0, 45.0, 85.0})
            series.addPoint(drawnPoint({Rect(x, 0, 10, 40)}));
    }
    QZChartSeries series;
};

TEST_F(LineHitTest, NeighboursAndMovement)
{
    std::shared_ptr<QZChartPoint> left, right;
    ASSERT_TRUE(series.findLineNeighborPointsForPoint(Point(30, 20), left, right));
    EXPECT_EQ(left, series.pointAtIndex(0));
    EXPECT_EQ(right, series.pointAtIndex(1));
    // Hidden points are skipped, so the right neighbour becomes the next visible one; the flag is
    // restored for the checks that follow.
    series.pointAtIndex(1)->visible = false;
    left.reset();
    right.reset();
    series.findLineNeighborPointsForPoint(Point(30, 20), left, right);
    EXPECT_EQ(right, series.pointAtIndex(2)) << "the nearest visible point";
    series.pointAtIndex(1)->visible = true;

    qint64 valueIndex = kNone;
    // Between the points, above the line: nothing.
    EXPECT_EQ(series.findLineChartDataPointByPoint(Point(30, 60), Point(25, 60), valueIndex, false, false), nullptr);
    // In the filled area while dragging right: the left point; without movement nothing.
    EXPECT_EQ(series.findLineChartDataPointByPoint(Point(30, 20), Point(25, 20), valueIndex, false, false),
              series.pointAtIndex(0));
    // The second argument is the previous mouse position; the same position twice means no
    // movement and finds nothing between the points.
    EXPECT_EQ(series.findLineChartDataPointByPoint(Point(30, 20), Point(30, 20), valueIndex, false, false), nullptr);
    EXPECT_EQ(series.findLineChartDataPointByPoint(Point(30, 20), Point(35, 20), valueIndex, false, false),
              series.pointAtIndex(1));
    // On a value's rectangle (widened by 5): that point.
    EXPECT_EQ(series.findLineChartDataPointByPoint(Point(52, 20), Point(52, 20), valueIndex, false, false),
              series.pointAtIndex(1));
    EXPECT_EQ(valueIndex, 0);
    // Starting a selection: only a drag across a point finds it.
    EXPECT_EQ(series.findLineChartDataPointByPoint(Point(30, 20), Point(25, 20), valueIndex, true, false), nullptr);
    // Reset so the next check proves the call writes the index itself.
    valueIndex = kNone;
    // When a selection starts, a move from x 25 to 70 crosses the vertex at 50 and finds that
    // point, and the move back from 70 to 30 finds it too.
    EXPECT_EQ(series.findLineChartDataPointByPoint(Point(70, 20), Point(25, 20), valueIndex, true, false),
              series.pointAtIndex(1));
    EXPECT_EQ(valueIndex, 0);
    EXPECT_EQ(series.findLineChartDataPointByPoint(Point(30, 20), Point(70, 20), valueIndex, true, false),
              series.pointAtIndex(1));
}

TEST(ChartSeriesHitTesting, SubSeriesRatedByTheValueHit)
{
    auto parent = std::make_shared<QZChartSeries>();
    parent->setDisplayType(0);
    auto high = std::make_shared<QZChartSeries>();
    auto low = std::make_shared<QZChartSeries>();
    parent->addSubSeries(high);
    parent->addSubSeries(low);
    auto highPoint = std::make_shared<QZChartPoint>(QString(), std::vector<std::optional<double>>{80.0}, 1.0, 0, 0);
    highPoint->setValueRect(Rect(0, 0, 20, 100), 0);
    auto lowPoint = std::make_shared<QZChartPoint>(QString(), std::vector<std::optional<double>>{-3.0}, 1.0, 0, 0);
    lowPoint->setValueRect(Rect(0, 0, 20, 100), 0);
    high->addPoint(highPoint);
    low->addPoint(lowPoint);
    qint64 valueIndex = kNone;
    QZChartSeries* found = nullptr;
    // found starts null and the point holding −3 is returned over the one holding 80 on the same
    // rectangle.
    EXPECT_EQ(parent->findChartDataPointByPoint(Point(10, 50), Point(10, 50), valueIndex, false, false, found), lowPoint);
    EXPECT_EQ(found, low.get());
    // found is read as well as written: preset to high, the same click returns high's point.
    found = high.get();
    EXPECT_EQ(parent->findChartDataPointByPoint(Point(10, 50), Point(10, 50), valueIndex, false, false, found), highPoint);
    EXPECT_EQ(found, high.get());
}

TEST(ChartSeriesSelection, EndsMarksAndBoundaries)
{
    auto series = std::make_shared<QZChartSeries>();
    auto early = drawnPoint({Rect()}, 10, 19);
    auto middle = drawnPoint({Rect()}, 30, 39);
    auto late = drawnPoint({Rect()}, 50, 59);
    series->addPoints(QZChartPoints{early, middle, late});
    {
        // A new selection starts at late and drags its end; its identifier defaults to a QVariant
        // holding the selection itself.
        auto selection = QZChartSeriesSelection::selectionWithSeries(series, late);
        EXPECT_EQ(selection->endPoint(), late);
        EXPECT_TRUE(selection->draggingEnd());
        EXPECT_EQ(selection->identifier().value<QZChartSeriesSelection*>(), selection.get());
        selection->setHighlights(late.get());
        EXPECT_FALSE(selection->startHighlit());
        EXPECT_TRUE(selection->endHighlit());

        EXPECT_TRUE(selection->draggedToPoint(early));
        // Moving to the point the end already sits on reports no change.
        EXPECT_FALSE(selection->draggedToPoint(early));
        EXPECT_TRUE(late->isSelectionStartOrEnd);
        EXPECT_TRUE(early->isSelectionStartOrEnd);
        EXPECT_TRUE(selection->isPointInside(*middle));
        qint64 from = 0, to = 0;
        // from is late's end index 59 and to is early's start index 10, so the boundary follows
        // the drag order rather than ascending order.
        selection->selectionIndexBoundary(from, to);
        EXPECT_EQ(from, 59);
        EXPECT_EQ(to, 10);

        // Now the start is dragged; once it moves on to middle, late loses its mark.
        selection->startDragAtPoint(late.get());
        EXPECT_FALSE(selection->draggingEnd());
        EXPECT_TRUE(selection->draggedToPoint(middle));
        EXPECT_FALSE(late->isSelectionStartOrEnd);
        // With middle and early already the selection's ends, this reports no change.
        EXPECT_FALSE(selection->setStartPoint(middle, early));
        selection->setIdentifier(QStringLiteral("lap"));
        EXPECT_EQ(selection->identifier().toString(), QStringLiteral("lap"));
    }
    // The selection has gone out of scope, and no point keeps a start-or-end mark.
    for (const auto& point : series->pointsData())
        EXPECT_FALSE(point->isSelectionStartOrEnd);
}

} // namespace
