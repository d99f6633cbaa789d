/*
 * Checks how chart areas lay out. It covers splitting a length between subareas in whole points
 * with one-point dividers, placing the scope bar, and sharing horizontal axes and vertical zero
 * lines between series of one unit. It also covers matching axis widths within a column and
 * painting backgrounds, dividers and a whole-tree image. The fixture's leafWith() puts the given
 * series into one leaf that fills the main area, and the tests lay the tree out before reading
 * frames.
 */
#include "framework/chart/QZChartVerticalAxis.h"
#include "tests/framework/chart/ChartAreaTestSupport.h"

#include <gtest/gtest.h>

using tarvik::test::ChartAreaHost;

namespace {

std::vector<QRectF> framesOf(const QZChartArea& area)
{
    std::vector<QRectF> frames;
    for (const auto& subarea : area.areas())
        frames.push_back(subarea->frame());
    return frames;
}

class ChartAreaLayoutTest : public ::testing::Test {
protected:
    ChartAreaHost host;
    QZChartMainArea& main = *host.mainArea;

    // One leaf filling the main area, showing `series` in order.
    QZChartArea& leafWith(const std::vector<std::shared_ptr<QZChartSeries>>& series)
    {
        main.arrangeSeriesInFlatArea(series, true);
        return *main.areas()[0]->areas()[0];
    }
};

} // namespace

TEST_F(ChartAreaLayoutTest, SplitsDivideWholePointsAndGiveTheLeftoverToTheFirst)
{
    struct Case {
        double length;
        std::vector<double> spaces;
        std::vector<QRectF> frames;
    };
    // Each divider takes one point, so three areas in 301 points share 299 as 100, 100 and 99.
    // Spaces act as weights: {2, 1, 1} and {0.5, 0.25, 0.25} both give 200, 100 and 100 of 400,
    // and all-zero spaces split evenly.
    const std::vector<Case> cases = {
        {301, {1, 1, 1}, {QRectF(0, 0, 200, 100), QRectF(0, 101, 200, 100), QRectF(0, 202, 200, 99)}},
        {402, {2, 1, 1}, {QRectF(0, 0, 200, 200), QRectF(0, 201, 200, 100), QRectF(0, 302, 200, 100)}},
        {402, {0.5, 0.25, 0.25}, {QRectF(0, 0, 200, 200), QRectF(0, 201, 200, 100), QRectF(0, 302, 200, 100)}},
        {302, {0, 0, 0}, {QRectF(0, 0, 200, 100), QRectF(0, 101, 200, 100), QRectF(0, 202, 200, 100)}},
    };
    for (const Case& c : cases) {
        host.resize(QSizeF(200, c.length));
        main.setSplitSubareasVertically(true);
        main.setNumberOfSubareas(3);
        for (size_t i = 0; i < 3; ++i)
            main.areas()[i]->setSpace(c.spaces[i]);
        main.layout(true);
        EXPECT_EQ(framesOf(main), c.frames) << c.length << " " << c.spaces[0];
        EXPECT_EQ(main.areas()[1]->layer()->position(), c.frames[1].topLeft());
        EXPECT_EQ(main.areas()[1]->layer()->superlayer(), main.layer().get());
    }
    // Side by side, 200 points less two dividers leaves 198, or 66 each. The third area therefore
    // starts at 66 + 1 + 66 + 1 = 134.
    main.setSplitSubareasVertically(false);
    main.layout(true);
    EXPECT_EQ(main.areas()[2]->frame(), QRectF(134, 0, 66, 302));
}

TEST_F(ChartAreaLayoutTest, ABarThatDoesNotFitSlidesOutAndAFloatingBarKeepsTheFullHeight)
{
    QZChartArea& leaf = leafWith({host.series("a")});
    // The bar's natural height, measured in a 600 by 400 frame, is the unit for the sizes that
    // follow.
    const double barHeight = leaf.scopeBar()->sizeInFrame(QRectF(0, 0, 600, 400)).height();
    ASSERT_GT(barHeight, 10);

    // In an area only three bars tall, a fade-out is scheduled and the scope frame lies just past
    // the area, at y 3 times the bar height. The series take the full height, and the controller's
    // top bar height is the bar height truncated.
    host.resize(QSizeF(600, 3 * barHeight));
    main.layout(true);
    EXPECT_TRUE(leaf.scheduleScopeBarFadeOut());
    EXPECT_EQ(leaf.scopeFrame(), QRectF(0, 3 * barHeight, 600, barHeight));
    EXPECT_EQ(leaf.seriesDisplayFrame(), QRectF(0, 0, 600, 3 * barHeight));
    EXPECT_EQ(leaf.scopeLayer()->position(), leaf.scopeFrame().topLeft()); // slid up, out of the area
    EXPECT_EQ(leaf.displayControllers()[0]->topBarHeight(), std::trunc(barHeight));

    host.resize(QSizeF(600, 400));
    // A floating bar overlaps the series, which keep all 400 points, and a 6-point fade band runs
    // from y 394. The controller then reserves no top bar.
    host.preferences->setShowScopebarFloating(true);
    main.layout(true);
    EXPECT_FALSE(leaf.scheduleScopeBarFadeOut());
    EXPECT_EQ(leaf.scopeFrame(), QRectF(0, 400 - barHeight, 600, barHeight));
    EXPECT_EQ(leaf.seriesDisplayFrame(), QRectF(0, 0, 600, 400));
    EXPECT_EQ(leaf.topFadeFrame(), QRectF(0, 394, 600, 6));
    EXPECT_EQ(leaf.displayControllers()[0]->topBarHeight(), 0);

    host.preferences->setShowScopebarFloating(false);
    main.layout(true);
    EXPECT_EQ(leaf.seriesDisplayFrame(), QRectF(0, 0, 600, 400 - barHeight));
    EXPECT_EQ(leaf.scopeLayer()->frame(), leaf.scopeFrame());
}

TEST_F(ChartAreaLayoutTest, SeriesOfOneUnitShareTheLongestHorizontalAxisAndPiesNever)
{
    // The two series have 100 and 200 points, and both are lines in one unit. The shorter one's
    // controller takes the longer one's horizontal axis, and the longer one provides it with no
    // provider of its own. The pie neither shares an axis nor may share one. A different unit
    // value on the longer series ends the sharing at the next layout.
    const auto shorter = host.series("short", 100), longer = host.series("long", 200);
    const auto pie = host.series("pie", 5, 100, QZChartArea::kPieDisplayType);
    QZChartArea& leaf = leafWith({shorter, longer, pie});
    main.layout(true);
    const auto& controllers = leaf.displayControllers();
    EXPECT_EQ(leaf.effectiveHorizontalAxisProviderForSeries(*shorter), controllers[1]);
    EXPECT_EQ(controllers[0]->horizontalAxisProvider(), controllers[1]);
    EXPECT_TRUE(controllers[1]->providesEffectiveHorizontalAxis());
    EXPECT_EQ(controllers[1]->horizontalAxisProvider(), nullptr);
    EXPECT_EQ(controllers[2]->horizontalAxisProvider(), nullptr);
    EXPECT_FALSE(leaf.seriesControllerCanShareHorizontalAxis(*controllers[2]));

    longer->setUnitValue(60);
    main.layout(true);
    EXPECT_EQ(controllers[0]->horizontalAxisProvider(), nullptr);
    EXPECT_FALSE(controllers[1]->providesEffectiveHorizontalAxis());
}

TEST_F(ChartAreaLayoutTest, VerticalAxesOfOneUnitShareTheirZeroLine)
{
    struct Case {
        const char* name;
        QString firstLabel;
        double firstMin, firstMax, secondMin, secondMax;
        double expectedMin[2], expectedMax[2], expectedZero[2];
    };
    // (min, max) pairs chosen for the zero offsets 0 / 0.2 / 0.4.
    const std::vector<Case> cases = {
        {"unified", QStringLiteral("bpm"), 0, 100, -37.5, 150, {-37.5, -37.5}, {150, 150}, {0.2, 0.2}},
        {"equal maxima", QStringLiteral("bpm"), 0, 100, -25, 100, {-25, -25}, {100, 100}, {0.2, 0.2}},
        {"too far apart", QStringLiteral("bpm"), -25, 100, -500.0 / 3.0, 250, {-300.0 / 7.0, -500.0 / 3.0},
         {100, 3500.0 / 9.0}, {0.3, 0.3}},
        {"no label first", QString(), 0, 100, -37.5, 150, {0, -37.5}, {100, 150}, {0, 0.2}},
    };
    // The zero offset is the share of the axis below zero, -min / (max - min). So (0, 100) gives
    // 0, (-37.5, 150) and (-25, 100) give 0.2, and (-500/3, 250) gives 0.4. In the first two cases
    // both axes end on the second axis's range. Too far apart, both are widened to 0.3; for
    // example, -300/7 over a span of 1000/7 gives 0.3. Without a unit label, the first axis keeps
    // its own range.
    for (const Case& c : cases) {
        const auto first = host.series("first"), second = host.series("second");
        first->setUnitLabel(c.firstLabel);
        second->setUnitLabel(QStringLiteral("bpm"));
        QZChartArea& leaf = leafWith({first, second});
        const auto& controllers = leaf.displayControllers();
        controllers[0]->verticalAxis().adjustZeroOffsetToUnifiedMinValue(c.firstMin, c.firstMax);
        controllers[1]->verticalAxis().adjustZeroOffsetToUnifiedMinValue(c.secondMin, c.secondMax);
        leaf.normalizeVerticalAxisZeroOffsets();
        for (int i = 0; i < 2; ++i) {
            const QZChartVerticalAxis& axis = controllers[size_t(i)]->verticalAxis();
            EXPECT_NEAR(axis.minValue(), c.expectedMin[i], 1e-9) << c.name << " " << i;
            EXPECT_NEAR(axis.maxValue(), c.expectedMax[i], 1e-9) << c.name << " " << i;
            EXPECT_NEAR(axis.zeroOffset(), c.expectedZero[i], 1e-9) << c.name << " " << i;
        }
    }
    EXPECT_TRUE(QZChartArea::vaxisValueCanBeExpressedOnAxisUsingCurrentMax(150, 100));
    EXPECT_FALSE(QZChartArea::vaxisValueCanBeExpressedOnAxisUsingCurrentMax(200, 100));
    EXPECT_FALSE(QZChartArea::vaxisValueCanBeExpressedOnAxisUsingCurrentMax(-1, 100));
}

TEST_F(ChartAreaLayoutTest, LeavesOfOneColumnShareTheirAxisWidthAndOtherColumnsKeepTheirs)
{
    host.resize(QSizeF(900, 500));
    const auto wide = host.series("wide", 40, 123456.0), narrow = host.series("narrow", 40, 5.0);
    const auto alone = host.series("alone", 40, 5.0);
    // The column whose leaves show the wide series and the narrow one gives both leaves the same
    // axis width. The other column keeps a narrower one. The 900 points less one divider split as
    // 450 and 449, so the second column starts at 451.
    main.arrangeAreasWithData({{wide, narrow}, {alone}}, false, true);
    main.layout(true);
    const auto axisWidth = [&](size_t column, size_t leaf) {
        return main.areas()[column]->areas()[leaf]->displayControllers()[0]->verticalAxisPositionRect().width();
    };
    EXPECT_EQ(axisWidth(0, 0), axisWidth(0, 1));
    EXPECT_LT(axisWidth(1, 0), axisWidth(0, 0));
    EXPECT_EQ(main.areas()[1]->frame(), QRectF(451, 0, 449, 500));
}

TEST_F(ChartAreaLayoutTest, AreasPaintTheirBackgroundAndDividers)
{
    // Two areas in 61 points get 30 points each, with the divider row at y 30. Drawing the
    // dividers therefore blackens only that row.
    host.resize(QSizeF(100, 61));
    main.setSplitSubareasVertically(true);
    main.setNumberOfSubareas(2);
    main.layout(true);
    QImage image(100, 61, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setBrush(Qt::black);
        main.drawDividersInRect(painter, QRectF(0, 0, 100, 61));
    }
    EXPECT_EQ(image.pixelColor(50, 30), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(50, 29), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(50, 31), QColor(Qt::white));

    QZChartArea& empty = *main.areas()[0];
    empty.layer()->displayIfNeeded();
    EXPECT_FALSE(empty.layer()->contents().isNull());
    // For contents the area answers with an explicit null action, while for position it gives no
    // answer at all.
    const auto action = empty.actionForLayer(*empty.layer(), QStringLiteral("contents"));
    ASSERT_TRUE(action.has_value());
    EXPECT_EQ(*action, nullptr);
    EXPECT_FALSE(empty.actionForLayer(*empty.layer(), QStringLiteral("position")).has_value());
}

TEST_F(ChartAreaLayoutTest, TheImageOfTheTreeShowsEachLeafInItsFrame)
{
    // Two leaves in 201 points get 100 points each, the second starting at y 101. The image must
    // match the main area's size under print options 0 and 4 alike.
    host.resize(QSizeF(300, 201));
    const auto a = host.series("a"), b = host.series("b");
    main.arrangePointsEvenly({a, b}, true);
    main.layout(true);
    for (quint64 options : {quint64(0), quint64(4)}) {
        host.preferences->setPrintOptions(options);
        const platform::Image image = main.imageRepresentation(1.0);
        ASSERT_FALSE(image.isNull()) << options;
        EXPECT_EQ(image.size(), QSizeF(300, 201));
        // Both leaves' content is drawn: each half holds more than its background.
        const QImage pixels = image.bitmap();
        for (int top : {0, 101}) {
            QSet<QRgb> colours;
            for (int y = top; y < top + 100; ++y)
                for (int x = 0; x < 300; ++x)
                    colours.insert(pixels.pixel(x, y));
            EXPECT_GT(colours.size(), 10) << options << " " << top;
        }
    }
}
