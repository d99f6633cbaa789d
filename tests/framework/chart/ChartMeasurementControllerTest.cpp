/*
 * Tests the measurement controller's dimension lines. A subclass overrides the drawing hook to
 * record each line's arguments and then draws it as usual into an offscreen image. measuredLines
 * builds a placed series, measures between two points and draws at origin (100, 50), so expected
 * points are bar geometry shifted by that origin and then by -0.5. The tests cover a missing
 * point, which side the vertical line takes in each direction, when the horizontal line goes
 * below, and how lines of display type 1 are measured.
 */
#include "framework/chart/QZChartMeasurementController.h"
#include "tests/framework/chart/ChartMarkerTestSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

using tarvik::test::placedSeries;

namespace {

// Holds the hook's arguments one to one, leaving out the two colours.
struct DimensionLine {
    QPointF startA, endA, startB, endB;
    double xOffset, yOffset;
    bool horizontal, anchors;
};

// Records every dimension line instead of only drawing it.
class RecordingMeasurementController : public QZChartMeasurementController {
public:
    using QZChartMeasurementController::QZChartMeasurementController;
    void drawMeasurementLineWithStartA(QPainter& painter, QPointF startA, QPointF endA, QPointF startB, QPointF endB,
                                       double xOffset, double yOffset, bool horizontal, bool anchors,
                                       const platform::Color& color, const platform::Color& borderColor) override
    {
        // The line is recorded first, then handed to the base class, so drawing works the same as
        // without the recording.
        lines.push_back({startA, endA, startB, endB, xOffset, yOffset, horizontal, anchors});
        QZChartMeasurementController::drawMeasurementLineWithStartA(painter, startA, endA, startB, endB, xOffset,
                                                                    yOffset, horizontal, anchors, color, borderColor);
    }
    std::vector<DimensionLine> lines;
};

// Measures bars of the values (10 wide from x 0) from point `from` to point `to`, drawn at origin (100, 50).
std::vector<DimensionLine> measuredLines(const std::vector<double>& values, qint64 from, qint64 to, int displayType = 0)
{
    auto series = placedSeries(values, displayType);
    RecordingMeasurementController controller(series, std::make_shared<QZChartPreferences>());
    controller.setSelectionStartPoint(series->pointAtIndex(from), series->pointAtIndex(to));
    // The image is needed only as a device for the painter.
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    controller.drawInRect(painter, QRectF(0, 0, 400, 300), QPointF(100, 50), QRectF());
    return controller.lines;
}

} // namespace

TEST(ChartMeasurementController, NothingIsDrawnWithoutBothPoints)
{
    auto series = placedSeries({30, 50}, 0);
    RecordingMeasurementController controller(series, std::make_shared<QZChartPreferences>());
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    // With either point null, no line is drawn at all.
    controller.setSelectionStartPoint(series->pointAtIndex(0), nullptr);
    controller.drawInRect(painter, QRectF(), QPointF(), QRectF());
    controller.setSelectionStartPoint(nullptr, series->pointAtIndex(1));
    controller.drawInRect(painter, QRectF(), QPointF(), QRectF());
    EXPECT_TRUE(controller.lines.empty());
}

TEST(ChartMeasurementController, LeftToRightTheVerticalLineStands20PointsRightOfTheRightValue)
{
    const auto lines = measuredLines({30, 50, 40}, 0, 2);
    ASSERT_EQ(lines.size(), 2u);
    const DimensionLine& across = lines[0];
    EXPECT_TRUE(across.horizontal && across.anchors);
    // Bars: from the outer edges of the first and last bar; 20 above the highest value (50 + 50).
    EXPECT_EQ(across.startA, QPointF(99.5, 49.5));
    EXPECT_EQ(across.startB, QPointF(129.5, 49.5));
    EXPECT_EQ(across.endA, QPointF(99.5, 119.5));
    EXPECT_EQ(across.endB, QPointF(129.5, 119.5));
    EXPECT_EQ(across.yOffset, -5);
    const DimensionLine& beside = lines[1];
    EXPECT_FALSE(beside.horizontal || beside.anchors);
    EXPECT_EQ(beside.endA.x(), 148.5);
    EXPECT_EQ(beside.xOffset, -5);
    // Equal end heights: a vertical line of zero length, still drawn with both arrowheads.
    EXPECT_EQ(beside.endA, beside.endB);
}

TEST(ChartMeasurementController, RightToLeftTheVerticalLineStands20PointsLeftOfTheLeftValue)
{
    const auto lines = measuredLines({30, 50, 40}, 2, 0);
    ASSERT_EQ(lines.size(), 2u);
    // 20 left of the left value's left edge: 100 - 20 - 0.5 = 79.5.
    EXPECT_EQ(lines[1].endA.x(), 79.5);
    EXPECT_EQ(lines[1].xOffset, 5);
    EXPECT_EQ(lines[0].endA.y(), 119.5);
}

TEST(ChartMeasurementController, TheHorizontalLineGoesBelowOnlyWhenBothEndsLieAtOrBelowZero)
{
    struct Case {
        std::vector<double> values;
        double yLine;
        double yOffset;
    };
    // In the second case the highest value is 40, so 50 + 40 + 20 - 0.5 = 109.5; the third gives
    // 50 + 0 + 20 - 0.5 = 69.5.
    for (const Case& c : {Case{{-30, -50, -40}, -19.5, 5},  // 20 below the lowest (−50 + 50)
                          Case{{-30, -50, 40}, 109.5, -5},  // a positive end: 20 above the highest
                          Case{{0, -50, 0}, 69.5, -5}}) {   // no value above 0: as if at the origin's height
        const auto lines = measuredLines(c.values, 0, 2);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].endA.y(), c.yLine) << c.values[1] << " " << c.values[2];
        EXPECT_EQ(lines[0].yOffset, c.yOffset);
    }
}

TEST(ChartMeasurementController, LinesMeasureFromTheValuesTopCentresAndTheVerticalEndsRunUpward)
{
    const auto lines = measuredLines({30, 60, 10}, 0, 2, 1);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].startA, QPointF(104.5, 79.5));  // round(105, 80) − 0.5
    // Bar 2's top centre is at (25, 10), which gives (124.5, 59.5) after the origin and the -0.5.
    EXPECT_EQ(lines[0].startB, QPointF(124.5, 59.5));
    // The vertical line runs from the lower end to the higher one.
    EXPECT_LT(lines[1].endA.y(), lines[1].endB.y());
    // The vertical line starts at the end with the smaller value, 10 at index 2.
    EXPECT_EQ(lines[1].startA, QPointF(124.5, 59.5));
}
