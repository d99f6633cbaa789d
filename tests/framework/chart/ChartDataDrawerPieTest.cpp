/*
 * Tests the pie path of QZChartDataDrawer. determinePiePointCoordinatesForSeries stores each
 * slice's geometry in its point value: start and end angles in `dimensions`, plus `origin` and
 * `radius`. layoutRectForRect splits a rect into cells for sub-series. drawPieWithCenter paints
 * one slice, and drawSeries in mode 1 with drawHighlightForSeries paints the selection and
 * highlight. A PieFixture drawer reads its shared preferences on each coordinate pass, so a
 * preference changed between calls applies to the next one.
 */
#include "framework/chart/QZChartSeriesSelection.h"
#include "tests/framework/chart/ChartDataDrawerTestSupport.h"

#include <gtest/gtest.h>

using tarvik::test::kNaN;
using tarvik::test::sameColor;
using tarvik::test::seriesOfValues;
using tarvik::test::YUpCanvas;

namespace {

struct PieFixture {
    // The drawer gets no selections; the selection test builds its own drawer around the same
    // preferences.
    PieFixture() : preferences(std::make_shared<QZChartPreferences>()), drawer(preferences, nullptr) {}
    std::shared_ptr<QZChartPreferences> preferences;
    QZChartDataDrawer drawer;
};

// Slice angles in degrees, as the expectations read them: width is the start angle and height the
// end angle.
QSizeF angles(const QZChartPoint& point)
{
    return point.pointValues()[0]->dimensions;
}

TEST(ChartDataDrawerPie, SlicesRunClockwiseFromTwelveOClock)
{
    PieFixture f;
    auto series = seriesOfValues({{1}, {1}, {2}}, 3);
    f.drawer.determinePiePointCoordinatesForSeries(*series, QRectF(0, 0, 100, 100), 0, 1);
    // Values 1, 1 and 2 total 4. Slice 0 takes a quarter from 90 down to 0, slice 1 from 0 to -90,
    // and slice 2 half the disc from -90 to -270. Angles decrease, so slices run clockwise.
    const double expected[][2] = {{90, 0}, {0, -90}, {-90, -270}};
    for (qint64 i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(angles(*series->pointAtIndex(i)).width(), expected[i][0]);
        EXPECT_DOUBLE_EQ(angles(*series->pointAtIndex(i)).height(), expected[i][1]);
    }
    EXPECT_TRUE(platform::pointEqual(series->pointAtIndex(0)->pointValues()[0]->origin, QPointF(50, 50)));
    // In a 100 by 100 cell the radius is half the side minus one, 49.
    EXPECT_DOUBLE_EQ(series->pointAtIndex(0)->pointValues()[0]->radius, 49);
}

TEST(ChartDataDrawerPie, SubSeriesCellsInTwoRows)
{
    const QRectF rect(0, 0, 400, 300);
    // Three cells in a 400 by 300 rect form two rows of 190 by 140 inside 5-point margins. With y
    // up, cells 0 and 1 sit in the upper row at y 155 and cell 2 lower left. A single sub-series
    // gets the whole rect.
    const QRectF expected[] = {QRectF(5, 155, 190, 140), QRectF(205, 155, 190, 140), QRectF(5, 5, 190, 140)};
    for (qint64 k = 0; k < 3; ++k)
        EXPECT_TRUE(platform::rectEqual(QZChartDataDrawer::layoutRectForRect(rect, k, 3), expected[k])) << k;
    EXPECT_TRUE(platform::rectEqual(QZChartDataDrawer::layoutRectForRect(rect, 0, 1), rect));
}

TEST(ChartDataDrawerPie, CellSizeLegendAndTotalsDecideTheGeometry)
{
    PieFixture f;
    auto series = seriesOfValues({{1}, {3}}, 3);
    f.drawer.determinePiePointCoordinatesForSeries(*series, QRectF(0, 0, 20, 100), 0, 1);
    const QZChartDataPointValue& value = *series->pointAtIndex(0)->pointValues()[0];
    // The narrower side decides the radius: a 20-wide cell gives 20 / 2 - 1 = 9, centred at (10,
    // 50).
    EXPECT_DOUBLE_EQ(value.radius, 9);
    EXPECT_TRUE(platform::pointEqual(value.origin, QPointF(10, 50)));

    // Without the legend the pie moves to a quarter of the cell.
    f.preferences->setShowPieLegend(false);
    f.drawer.determinePiePointCoordinatesForSeries(*series, QRectF(0, 0, 200, 100), 0, 1);
    // In a 200-wide cell without the legend the centre x is 50, a quarter of the width.
    EXPECT_TRUE(platform::pointEqual(value.origin, QPointF(50, 50)));

    // A 2-point cell, a total of 0 and a missing value leave the stored slices alone.
    const QSizeF before = angles(*series->pointAtIndex(1));
    f.drawer.determinePiePointCoordinatesForSeries(*series, QRectF(0, 0, 2, 100), 0, 1);
    // Values 1 and -1 total 0.
    auto zero = seriesOfValues({{1}, {-1}}, 3);
    auto missing = seriesOfValues({{1}, {kNaN}}, 3);
    for (auto* other : {zero.get(), missing.get()}) {
        // A sentinel of (7, 7) shows whether the coordinate pass wrote new angles.
        other->pointAtIndex(0)->pointValues()[0]->dimensions = QSizeF(7, 7);
        f.drawer.determinePiePointCoordinatesForSeries(*other, QRectF(0, 0, 100, 100), 0, 1);
        EXPECT_EQ(angles(*other->pointAtIndex(0)), QSizeF(7, 7));
    }
    EXPECT_EQ(angles(*series->pointAtIndex(1)), before);
    YUpCanvas canvas(2, 100);
    auto tiny = seriesOfValues({{1}}, 3);
    f.drawer.determinePiePointCoordinatesForSeries(*tiny, QRectF(0, 0, 2, 100), 0, 1);
    f.drawer.drawPieForSeries(*canvas.painter, *tiny, QPointF(), QRectF(), 0, 0, 1);
    canvas.finished();
    // Drawing from a 2-point cell leaves the pixel at the cell's centre clear.
    EXPECT_EQ(canvas.at(1, 50).alpha(), 0);
}

TEST(ChartDataDrawerPie, HatchingStaysInsideTheSlice)
{
    PieFixture f;
    const platform::Color color = platform::Color::calibratedRGB(0.9, 0.8, 0.2);
    auto series = std::make_shared<QZChartSeries>();
    series->setDisplayType(3);
    series->addNamedPoint(QString(), {1}, 1, 0, 0, color)->useFillPattern = true;
    series->addNamedPoint(QString(), {3}, 1, 1, 1, platform::Color::calibratedRGB(0.2, 0.2, 0.9));
    f.drawer.determinePiePointCoordinatesForSeries(*series, QRectF(0, 0, 200, 200), 0, 1);
    YUpCanvas canvas(200, 200, 2);
    // Only the hatched slice, so that the rest of the disc shows what leaks.
    const QZChartDataPointValue& slice = *series->pointAtIndex(0)->pointValues()[0];
    // Drawn directly instead of through drawSeries so that only this slice, from 90 to 0 degrees
    // (the upper right quarter), is on the canvas.
    QZChartDataDrawer::drawPieWithCenter(*canvas.painter, slice.origin, slice.radius, slice.dimensions.width(),
                                         slice.dimensions.height(), color, color.shadow(0.35), true);
    const QImage image = canvas.finished();
    const QColor hatch = color.shadow(0.2).toQColor();
    int hatched = 0, plain = 0, outside = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Maps the 2x pixel grid to y-up coordinates about the centre (100, 100). The radius
            // is 99 in this 200-point cell, and the 2-point bands around the edges leave room for
            // antialiasing.
            const double px = x / 2.0 - 100, py = 100 - y / 2.0;
            const bool inside = px > 2 && py > 2 && std::hypot(px, py) < 96;
            const bool beyond = px < -2 || py < -2 || std::hypot(px, py) > 101;
            if (inside && sameColor(pixel, hatch, 12))
                ++hatched;
            if (inside && sameColor(pixel, color.toQColor(), 2))
                ++plain;
            if (beyond && pixel.alpha() > 0)
                ++outside;
        }
    EXPECT_GT(hatched, 1000);
    EXPECT_GT(plain, 10000);
    EXPECT_EQ(outside, 0);
}

TEST(ChartDataDrawerPie, SelectedSlicesAndHighlight)
{
    PieFixture f;
    auto selections = std::make_shared<QZChartSeriesSelections>();
    // A second drawer that sees the selections and shares the fixture's preferences.
    QZChartDataDrawer drawer(f.preferences, selections);
    auto series = seriesOfValues({{1}, {1}}, 3);
    drawer.determinePiePointCoordinatesForSeries(*series, QRectF(0, 0, 100, 100), 0, 1);
    selections->push_back(QZChartSeriesSelection::selectionWithSeries(series, series->pointAtIndex(1)));
    YUpCanvas canvas(100, 100);
    // Mode 1 draws the selection layer for the selected slice, point 1, which runs from -90 to
    // -270: the left half.
    drawer.drawSeries(*canvas.painter, *series, tarvik::test::FixedValueAxis(series.get(), 0, 1), QPointF(),
                      QRectF(0, 0, 100, 100), true, true, 1);
    // The highlight goes on point 0, the right half of the disc.
    drawer.drawHighlightForSeries(*canvas.painter, *series, {series->pointAtIndex(0)}, 0, QPointF());
    canvas.finished();
    // The selected slice (left half) in the selection colour, the highlight a light veil on the right.
    EXPECT_GT(canvas.at(30, 50).alpha(), 100);
    EXPECT_GT(canvas.at(30, 50).blue(), canvas.at(30, 50).red());
    EXPECT_GT(canvas.at(70, 50).alpha(), 0);
    EXPECT_LT(canvas.at(70, 50).alpha(), 100);
}

} // namespace
