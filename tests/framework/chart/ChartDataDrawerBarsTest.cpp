/*
 * Checks how QZChartDataDrawer lays out and paints bar series. prepareDrawSeriesForAxis computes
 * geometry that is read back from each point's value rectangles, and drawing is sampled on a
 * YUpCanvas whose y runs upward. BarFixture ties a series, a FixedValueAxis of a set range and a
 * drawer together, and prepare must run before any rectangle or pixel is checked. Cases cover
 * rounding radii, stacks, zone bars, grouped sub-series, missing and infinite values, clipping and
 * tiny bars, geometry kept when a series can't be laid out, and zero and average lines.
 */
#include "framework/drawing/QZColors.h"
#include "tests/framework/chart/ChartDataDrawerTestSupport.h"

#include <gtest/gtest.h>

using tarvik::test::FixedValueAxis;
using tarvik::test::kNaN;
using tarvik::test::seriesOfValues;
using tarvik::test::YUpCanvas;

namespace {

struct BarFixture {
    // The axis is given a raw pointer to the series, so series is declared first and the fixture
    // keeps it alive as long as the axis.
    explicit BarFixture(std::shared_ptr<QZChartSeries> shown, double minValue, double maxValue)
        : series(std::move(shown)), axis(series.get(), minValue, maxValue),
          drawer(std::make_shared<QZChartPreferences>(), nullptr)
    {
    }
    void prepare(const QRectF& rect) { drawer.prepareDrawSeriesForAxis(axis, *series, rect, rect); }

    std::shared_ptr<QZChartSeries> series;
    FixedValueAxis axis;
    QZChartDataDrawer drawer;
};

TEST(ChartDataDrawerBars, RoundingFollowsWidthAndHeight)
{
    struct Case {
        QRectF rect;
        double radius;
    } cases[] = {
        {QRectF(0, 0, 5, 20), 0},  // narrower than 6: square
        {QRectF(0, 0, 6, 1), 1},   // as high as it is
        {QRectF(0, 0, 6, 20), 2},  // at most 2
        {QRectF(0, 0, 6, -20), 2}, // below zero alike
    };
    // The radius is 0 below 6 wide and otherwise the absolute height capped at 2, so 6 × -20
    // rounds like 6 × 20.
    for (const Case& c : cases)
        EXPECT_EQ(QZChartDataDrawer::roundingRadiusForRect(c.rect), c.radius) << c.rect.width() << "x" << c.rect.height();
}

TEST(ChartDataDrawerBars, StackedValuesFormAPositiveAndANegativeStack)
{
    // The axis spans -2 to 7, nine units over 90 points or 10 points a unit, so zero lies at 2 ×
    // 10 = 20.
    BarFixture f(seriesOfValues({{3, -2, 4}}, 0), -2, 7);
    f.series->setStackedDisplay(true);
    f.prepare(QRectF(0, 0, 100, 90));
    const QZChartPoint& point = *f.series->pointAtIndex(0);
    // The zero line lies at 2/9 of 90 points; 7 units above it fill 70 points.
    const double zeroY = 20;
    EXPECT_DOUBLE_EQ(point.valueRectAtIndex(0).y(), zeroY);
    // The positive values stack upward (3 fills 20 to 50, 4 fills 50 to 90), the negative one goes
    // down with height -20, and only the two positive values are linked in the stack.
    EXPECT_DOUBLE_EQ(point.valueRectAtIndex(0).height(), 30);
    EXPECT_DOUBLE_EQ(point.valueRectAtIndex(2).y(), zeroY + 30);
    EXPECT_DOUBLE_EQ(point.valueRectAtIndex(2).height(), 40);
    EXPECT_DOUBLE_EQ(point.valueRectAtIndex(1).y(), zeroY);
    EXPECT_DOUBLE_EQ(point.valueRectAtIndex(1).height(), -20);
    const auto values = point.pointValues();
    EXPECT_EQ(values[2]->previousStackIndex, 0);
    EXPECT_EQ(values[0]->nextStackIndex, 2);
    EXPECT_EQ(values[1]->previousStackIndex, -1);
    EXPECT_EQ(values[1]->nextStackIndex, -1);
    // The top of the stack follows the rounded top of the value below it.
    EXPECT_EQ(QZChartDataDrawer::barRoundingRadiusForPoint(point, 2), 2);
}

TEST(ChartDataDrawerBars, ZoneBarCoversTheTopFifteenPoints)
{
    // 200 units over 200 points puts zero at 100, so 40 gives a 40-point bar.
    BarFixture f(seriesOfValues({{40}, {-40}}, 0), -100, 100);
    f.prepare(QRectF(0, 0, 40, 200));
    const QZChartPoint& up = *f.series->pointAtIndex(0);
    const QRectF bar = up.valueRectAtIndex(0);
    ASSERT_DOUBLE_EQ(bar.height(), 40);
    // The zone shape keeps only the outer 15 points of the bar, 25 to 40 above its base, mirrored
    // below the zero line for the downward bar.
    const QRectF zone = f.drawer.constructRoundedBarForPoint(up, 0, QPointF(), true).bounds();
    EXPECT_DOUBLE_EQ(zone.top(), bar.y() + 25);
    EXPECT_DOUBLE_EQ(zone.bottom(), bar.y() + 40);
    const QRectF below = f.drawer.constructRoundedBarForPoint(*f.series->pointAtIndex(1), 0, QPointF(), true).bounds();
    EXPECT_DOUBLE_EQ(below.top(), bar.y() - 40);
    EXPECT_DOUBLE_EQ(below.bottom(), bar.y() - 25);
}

TEST(ChartDataDrawerBars, GroupedSubSeriesShareTheSlot)
{
    auto parent = std::make_shared<QZChartSeries>();
    parent->setDisplayType(0);
    for (int k = 0; k < 2; ++k) {
        auto child = seriesOfValues({{10}, {20}}, 0);
        child->setChartColors({platform::Color::calibratedRGB(0.0, 0.4, 0.8)});
        parent->addSubSeries(child);
    }
    BarFixture f(parent, 0, 20);
    // Two points in 60 points: 30-point slots.
    f.prepare(QRectF(0, 0, 60, 100));
    const QRectF first = parent->subSeries()[0]->pointAtIndex(1)->valueRectAtIndex(0);
    const QRectF second = parent->subSeries()[1]->pointAtIndex(1)->valueRectAtIndex(0);
    // Each 30-point slot leaves 3 points on either side, and the two 12-wide sub-series bars sit
    // side by side: 3 + 12 + 12 + 3 = 30; 20 is the top of the axis, so the second bar fills all
    // 100.
    EXPECT_DOUBLE_EQ(first.x(), 30 + 3);
    EXPECT_DOUBLE_EQ(first.width(), 12);
    EXPECT_DOUBLE_EQ(second.x(), 30 + 3 + 12);
    EXPECT_DOUBLE_EQ(second.height(), 100);

    YUpCanvas canvas(60, 100);
    f.drawer.drawSeries(*canvas.painter, *parent, f.axis, QPointF(), QRectF(0, 0, 60, 100), true, true, 0);
    canvas.finished();
    const platform::Color base = platform::Color::calibratedRGB(0.0, 0.4, 0.8);
    EXPECT_TRUE(tarvik::test::sameColor(canvas.at(first.center().x(), 50), base.toQColor()));
    // The second sub-series is painted in a darker shade of the shared colour.
    EXPECT_TRUE(tarvik::test::sameColor(canvas.at(second.center().x(), 50), base.shadow(0.25).toQColor()));
    // The gaps between the slots stay empty.
    EXPECT_EQ(canvas.at(31.5, 50).alpha(), 0);
    EXPECT_EQ(canvas.at(58.5, 50).alpha(), 0);
}

TEST(ChartDataDrawerBars, BarColourFillsTheBarAndNothingBesideIt)
{
    // Four points over 80 give 20-point slots; the NaN and infinity sit in the slots from 20 to
    // 60.
    BarFixture f(seriesOfValues({{50}, {kNaN}, {std::numeric_limits<double>::infinity()}, {30}}, 0), 0, 100);
    const platform::Color green = platform::Color::calibratedRGB(0.1, 0.7, 0.2);
    f.series->setChartColors({green});
    f.prepare(QRectF(0, 0, 80, 100));
    YUpCanvas canvas(80, 100, 2);
    f.drawer.drawSeries(*canvas.painter, *f.series, f.axis, QPointF(), QRectF(0, 0, 80, 100), true, true, 0);
    canvas.finished();
    // 50 of 100 fills up to y 50, so y 25 is inside the bar and y 60 above it.
    EXPECT_TRUE(tarvik::test::sameColor(canvas.at(10, 25), green.toQColor()));
    EXPECT_EQ(canvas.at(10, 60).alpha(), 0);
    // Missing and infinite values get no bar.
    for (double x : {30.0, 50.0})
        for (double y : {1.0, 25.0, 60.0, 99.0})
            EXPECT_EQ(canvas.at(x, y).alpha(), 0) << x << "," << y;
    EXPECT_TRUE(tarvik::test::sameColor(canvas.at(70, 15), green.toQColor()));
}

TEST(ChartDataDrawerBars, TinyBarsAndBarsOutsideTheClipDrawNothing)
{
    // 0.05 of 100 over 100 points is a 0.05-high bar, below the 0.1 asserted.
    BarFixture f(seriesOfValues({{0.05}, {50}}, 0), 0, 100);
    f.prepare(QRectF(0, 0, 40, 100));
    const QZChartPoint& low = *f.series->pointAtIndex(0);
    ASSERT_LT(std::fabs(low.valueRectAtIndex(0).height()), 0.1);
    YUpCanvas canvas(40, 100);
    // The second bar (x 20 to 40) lies outside the clip.
    f.drawer.drawBarsForSeries(*canvas.painter, *f.series, f.axis, QPointF(), QRectF(0, 0, 15, 100), 0, 0, 1);
    canvas.finished();
    // With the tiny first bar skipped and the second outside the clip, every byte of the canvas
    // stays zero.
    EXPECT_TRUE(canvas.image.isNull() || std::all_of(canvas.image.constBits(),
                                                      canvas.image.constBits() + canvas.image.sizeInBytes(),
                                                      [](uchar byte) { return byte == 0; }));

    YUpCanvas narrow(40, 100);
    QZChartPoint& tall = *f.series->pointAtIndex(1);
    // A bar 0.005 wide leaves no pixel covered.
    tall.setValueRect(QRectF(25, 0, 0.005, 50), 0);
    f.drawer.drawBarForPoint(*narrow.painter, tall, 0, QPointF(), QZColors::redColor(), QZColors::redColor(),
                             platform::Color::black(), platform::Color(), QRectF());
    narrow.finished();
    EXPECT_EQ(narrow.at(25, 25).alpha(), 0);
}

TEST(ChartDataDrawerBars, WithoutUnitsOrRoomTheOldGeometryStays)
{
    BarFixture f(seriesOfValues({{50}, {30}}, 0), 0, 100);
    f.prepare(QRectF(0, 0, 40, 100));
    const QRectF before = f.series->pointAtIndex(0)->valueRectAtIndex(0);
    auto empty = std::make_shared<QZChartSeries>();
    // Preparing an empty series leaves the other series' rectangles and its unitWidth alone, still
    // 40 / 2 = 20.
    f.drawer.prepareDrawSeriesForAxis(f.axis, *empty, QRectF(0, 0, 400, 300), QRectF(0, 0, 400, 300));
    EXPECT_TRUE(platform::rectEqual(f.series->pointAtIndex(0)->valueRectAtIndex(0), before));
    EXPECT_DOUBLE_EQ(f.series->drawData()->unitWidth, 20);

    // A frame with no height draws nothing.
    f.prepare(QRectF(0, 0, 40, 0));
    YUpCanvas canvas(40, 100);
    f.drawer.drawSeries(*canvas.painter, *f.series, f.axis, QPointF(), QRectF(0, 0, 40, 100), true, true, 0);
    canvas.finished();
    EXPECT_EQ(canvas.at(10, 10).alpha(), 0);
}

TEST(ChartDataDrawerBars, ZeroAndAverageLines)
{
    // -50 to 100 over 90 points is 0.6 points a unit, putting zero at 50 × 0.6 = 30.
    BarFixture f(seriesOfValues({{-50}, {100}}, 0), -50, 100);
    f.series->setDisplaysAverage(true);
    f.prepare(QRectF(0, 0, 90, 90));
    // The zero line at a third of the height, its own height rounded.
    EXPECT_TRUE(platform::pointEqual(f.axis.zeroLineStartPoint(), QPointF(0, 30)));
    EXPECT_DOUBLE_EQ(f.axis.zeroLineWidth(), 90);
    YUpCanvas canvas(120, 100);
    bool drewMin = false, drewMax = false, drewZero = false;
    // The zero line is drawn only when the flag before the three out-flags is true; with false
    // drewZero stays unset.
    f.drawer.drawZeroLineForAxis(*canvas.painter, f.axis, QPointF(0, 0.5), QRectF(), false, drewMin, drewMax, drewZero);
    EXPECT_FALSE(drewZero);
    f.drawer.drawZeroLineForAxis(*canvas.painter, f.axis, QPointF(0, 0.5), QRectF(), true, drewMin, drewMax, drewZero);
    EXPECT_TRUE(drewZero);
    f.drawer.drawAverageLineForAxis(*canvas.painter, f.axis, QPointF(0, 0.5), QRectF());
    canvas.finished();
    // The 0.5 offset shifts the line to y 30.5, where it is sampled.
    EXPECT_GT(canvas.at(50, 30.5).alpha(), 200);
    // The overhang of the main axis reaches beyond the frame.
    EXPECT_GT(canvas.at(95, 30.5).alpha(), 200);
    // The average of 25 stands 15 points above the zero line, dashed from its start.
    EXPECT_GT(canvas.at(1.5, 45.5).alpha(), 100);
    EXPECT_EQ(canvas.at(3.5, 45.5).alpha(), 0);
}

} // namespace
