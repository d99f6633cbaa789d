/*
 * Tests how a vertical chart axis derives its range from a series, lays out numbered entries for a
 * given height, and reacts to degenerate input. It also checks the shared zero line across axes,
 * projected heights, and the space and width the labels take. The RecordingAxis tests measure text
 * with fourteenPointText, so widths can be worked out by hand, and they read back the labels
 * drawn. Most tests first call setMinMax and then buildAxisEntriesForHeight or a label builder,
 * because entries depend on the range.
 */
#include "framework/chart/QZChartVerticalAxis.h"
#include "tests/framework/chart/ChartAxisTestSupport.h"

#include "platform/graphics/Image.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <cmath>
#include <limits>

using tarvik::test::axisTestSeries;
using tarvik::test::RecordingAxis;

namespace {

constexpr double kVerticalNaN = std::numeric_limits<double>::quiet_NaN();

// Labels 14 points high, 6 points per character.
QSizeF fourteenPointText(const QString& text)
{
    // Example: "100.0" measures 30 × 14.
    return QSizeF(6.0 * double(text.size()), 14.0);
}

std::vector<double> entryValues(const QZChartVerticalAxis& axis)
{
    std::vector<double> values;
    for (const auto& entry : axis.entries())
        values.push_back(entry.number().value_or(kVerticalNaN));
    return values;
}

} // namespace

TEST(ChartVerticalAxisTest, RangeFromData)
{
    struct Case {
        const char* name;
        double low, high, presetMin, presetMax;
        int valueType;
        double minValue, maxValue, valueOffset, zeroOffset;
    };
    // Worked values: 0..100 gives a maximum of 105 (five percent of headroom). 60..90 with a
    // preset minimum of 50 gives 94.5 and an offset of 50. For -50..100 the range is -52.5..105,
    // and the zero line sits at 52.5 / 157.5 = 1/3. A preset minimum of -20 with 105 puts zero at
    // 20 / 125. For all-negative data the zero offset is 1, which is the top.
    const Case cases[] = {
        {"0 to 100", 0, 100, kVerticalNaN, kVerticalNaN, 0, 0, 105, 0, 0},
        {"all negative", -100, -10, kVerticalNaN, kVerticalNaN, 0, -105, 0, 0, 1},
        {"preset minimum", 60, 90, 50, kVerticalNaN, 0, 0, 94.5, 50, 0},
        {"preset minimum above the data is dropped", 10, 90, 95, kVerticalNaN, 0, 0, 94.5, 0, 0},
        {"raised start", 120, 180, kVerticalNaN, kVerticalNaN, 0, 0, 189, 100, 0},
        {"raised start below 0.3 of the maximum", 20, 180, kVerticalNaN, kVerticalNaN, 0, 0, 189, 0, 0},
        {"both signs", -50, 100, kVerticalNaN, kVerticalNaN, 0, -52.5, 105, 0, 1.0 / 3.0},
        {"preset maximum", 0, 100, kVerticalNaN, 80, 0, 0, 80, 0, 0},
        {"negative preset minimum", 10, 100, -20, kVerticalNaN, 0, -20, 105, 0, 20.0 / 125.0},
    };
    for (const Case& c : cases) {
        auto series = axisTestSeries({c.low, c.high});
        series->setPresetMinAxisValue(c.presetMin);
        series->setPresetMaxAxisValue(c.presetMax);
        series->setYValueType(c.valueType);
        // A new axis for each case keeps state from one case from carrying into the next.
        QZChartVerticalAxis axis(std::make_shared<QZChartPreferences>());
        axis.setMinMax(series, false);
        EXPECT_DOUBLE_EQ(axis.minValue(), c.minValue) << c.name;
        EXPECT_DOUBLE_EQ(axis.maxValue(), c.maxValue) << c.name;
        EXPECT_DOUBLE_EQ(axis.valueOffset(), c.valueOffset) << c.name;
        EXPECT_DOUBLE_EQ(axis.zeroOffset(), c.zeroOffset) << c.name;
    }
}

TEST(ChartVerticalAxisTest, EntriesCountOutwardFromTheZeroLine)
{
    QZChartVerticalAxis axis(std::make_shared<QZChartPreferences>());
    axis.setMinMax(axisTestSeries({0, 100}), false);
    axis.buildAxisEntriesForHeight(300, 14);
    // The entries step by 10 from zero, and each yOffset is its value as a fraction of the 105
    // range: 10 sits at 10 / 105.
    EXPECT_EQ(entryValues(axis), (std::vector<double>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
    for (size_t i = 0; i < axis.entries().size(); ++i)
        EXPECT_NEAR(axis.entries()[i].yOffset, double(i) * 10.0 / 105.0, 1e-12);

    // All below zero: built downward from the top.
    axis.setMinMax(axisTestSeries({-100, -10}), false);
    axis.buildAxisEntriesForHeight(300, 14);
    EXPECT_EQ(entryValues(axis), (std::vector<double>{0, -10, -20, -30, -40, -50, -60, -70, -80, -90, -100}));
    // With all values below zero, the base entry at 0 sits at yOffset 1.0, the top of the axis.
    EXPECT_EQ(axis.entries().front().yOffset, 1.0);

    // Both signs: the larger side first, then the other one from the same zero line.
    axis.setMinMax(axisTestSeries({-50, 100}), false);
    axis.buildAxisEntriesForHeight(300, 14);
    // The larger positive side is filled in steps of 20 up to 100, and then the negative side
    // continues with -20 and -40 inside -52.5.
    EXPECT_EQ(entryValues(axis), (std::vector<double>{0, 20, 40, 60, 80, 100, -20, -40}));

    // A raised start: the base entry holds the start value.
    axis.setMinMax(axisTestSeries({120, 180}), false);
    axis.buildAxisEntriesForHeight(300, 14);
    // The base entry carries the raised start of 100, and the next entry is 110.
    EXPECT_EQ(axis.entries().front().number(), 100.0);
    EXPECT_DOUBLE_EQ(axis.entries()[1].number().value_or(0), 110.0);
}

TEST(ChartVerticalAxisTest, TimeValuesStepInNiceIntervals)
{
    auto series = axisTestSeries({0, 3 * 3600});
    series->setYValueType(3);
    QZChartVerticalAxis axis(std::make_shared<QZChartPreferences>());
    axis.setMinMax(series, false);
    // 3 × 3600 = 10800 seconds plus five percent gives 11340.
    EXPECT_DOUBLE_EQ(axis.maxValue(), 11340);
    axis.buildAxisEntriesForHeight(300, 14);
    ASSERT_GE(axis.entries().size(), 3u);
    // The steps are 1200 s and then 2400 s.
    EXPECT_EQ(axis.entries()[1].number(), 1200.0);
    EXPECT_EQ(axis.entries()[2].number(), 2400.0);
}

TEST(ChartVerticalAxisTest, DegenerateRangesGiveTheBaseEntryOnly)
{
    QZChartVerticalAxis axis(std::make_shared<QZChartPreferences>());
    // An empty series leaves only the zero base entry.
    axis.setMinMax(std::make_shared<QZChartSeries>(), false);
    axis.buildAxisEntriesForHeight(300, 14);
    EXPECT_EQ(entryValues(axis), (std::vector<double>{0}));

    auto infinite = axisTestSeries({1, 5});
    // An infinite preset minimum gives a zero offset of 0 and a single entry.
    infinite->setPresetMinAxisValue(-std::numeric_limits<double>::infinity());
    axis.setMinMax(infinite, false);
    EXPECT_EQ(axis.zeroOffset(), 0.0);
    axis.buildAxisEntriesForHeight(300, 14);
    EXPECT_EQ(axis.entries().size(), 1u);

    // Too little height for two labels.
    axis.setMinMax(axisTestSeries({0, 100}), false);
    // A height of 20 cannot fit two 14-point labels, so only the base entry remains.
    axis.buildAxisEntriesForHeight(20, 14);
    EXPECT_EQ(axis.entries().size(), 1u);

    // A huge height with tiny texts stays bounded.
    axis.buildAxisEntriesForHeight(1e9, 0.001);
    // A near-infinite height with near-zero text is capped at the axis entry maximum.
    EXPECT_LE(axis.entries().size(), QZChartAxis::kMaximumNumberOfEntries);
}

TEST(ChartVerticalAxisTest, CommonZeroLine)
{
    QZChartVerticalAxis axis(std::make_shared<QZChartPreferences>());
    // For -50..100, zero sits at 50 / 150 = 1/3.
    axis.adjustZeroOffsetToUnifiedMinValue(-50, 100);
    EXPECT_DOUBLE_EQ(axis.zeroOffset(), 1.0 / 3.0);
    // Zero is moved to 0.25 while -50 is kept, so the maximum becomes 50 × 0.75 / 0.25 = 150.
    axis.adjustMinMaxForNewZeroOffset(0.25);
    EXPECT_DOUBLE_EQ(axis.maxValue(), 150);
    EXPECT_DOUBLE_EQ(axis.minValue(), -50);
    EXPECT_EQ(axis.zeroOffset(), 0.25);
    // At 0.5 the two sides are equal, so the minimum mirrors the maximum of 150.
    axis.adjustMinMaxForNewZeroOffset(0.5);
    EXPECT_DOUBLE_EQ(axis.minValue(), -150);

    // An axis with its zero line at the bottom keeps its range.
    axis.adjustZeroOffsetToUnifiedMinValue(0, 100);
    axis.adjustMinMaxForNewZeroOffset(0.5);
    EXPECT_EQ(axis.zeroOffset(), 0.0);
    EXPECT_EQ(axis.maxValue(), 100);
}

TEST(ChartVerticalAxisTest, ProjectedHeights)
{
    QZChartVerticalAxis axis(std::make_shared<QZChartPreferences>());
    axis.setMinMax(axisTestSeries({-50, 100}), false);
    EXPECT_DOUBLE_EQ(axis.projectedHeight(105, 200), 200);
    EXPECT_DOUBLE_EQ(axis.projectedHeight(-52.5, 100), 100);
    // NaN projects to zero height.
    EXPECT_EQ(axis.projectedHeight(kVerticalNaN, 100), 0);
    axis.setMinMax(axisTestSeries({120, 180}), false);
    // The raised start spans 100..189, so 144.5 lies halfway and projects to 50 of 100.
    EXPECT_DOUBLE_EQ(axis.projectedHeight(100 + 89 / 2.0, 100), 50);
}

TEST(ChartVerticalAxisTest, WidthAndSpaceReserve)
{
    RecordingAxis<QZChartVerticalAxis> axis(fourteenPointText);
    auto series = axisTestSeries({0, 100});
    series->setUnitLabel(QStringLiteral("bpm"));
    axis.setMinMax(series, false);
    axis.measureSpaceReserveWithAvailableSize(QSizeF(100, 300));
    EXPECT_EQ(axis.textSize(), 14);
    // The top reserve is half a label plus one 14-point line, and the bottom reserve is only half
    // a label.
    EXPECT_EQ(axis.spaceReserveTop(), 7 + 14);
    EXPECT_EQ(axis.spaceReserveBottom(), 7);
    axis.buildLabelsForMaximumSize(QSizeF(100, 300));
    EXPECT_EQ(axis.width(), 6 * 5 + 14); // "100.0" and the ruler

    // With numbers hidden, only the 14-point ruler remains, and building a second time gives the
    // same width.
    axis.preferences()->setShowVerticalAxisNumbers(false);
    axis.buildLabelsForMaximumSize(QSizeF(100, 300));
    EXPECT_EQ(axis.width(), 14);
    axis.buildLabelsForMaximumSize(QSizeF(100, 300));
    EXPECT_EQ(axis.width(), 14);
}

TEST(ChartVerticalAxisTest, PieLegendColumns)
{
    RecordingAxis<QZChartVerticalAxis> axis(fourteenPointText);
    auto pie = std::make_shared<QZChartSeries>();
    pie->setDisplayType(3);
    for (int i = 0; i < 7; ++i) {
        pie->addNamedPoint(QStringLiteral("Zone%1").arg(i), {1.0}, 1, i, i,
                           platform::Color::calibratedRGB(i / 7.0, 0.5, 0.5));
    }
    pie->addNamedPoint(QStringLiteral("Again"), {1.0}, 1, 7, 7, platform::Color::calibratedRGB(0, 0.5, 0.5));
    pie->addNamedPoint(QString(), {1.0}, 1, 8, 8, platform::Color::calibratedRGB(1, 1, 1));
    axis.setMinMax(pie, false);
    const double width = axis.buildAxisPieEntriesForSize(QSizeF(400, 60));
    // "Again" reuses Zone0's colour and the unnamed point has no name, so seven named colours give
    // seven rows.
    ASSERT_EQ(axis.entries().size(), 7u); // one row per distinct colour of a named point
    // Two outer margins of 6 plus three columns of 30 + 14 + 4, where 30 is the width of "Zone0".
    EXPECT_EQ(width, 6 * 2 + 3 * (30 + 14 + 4));
    // Three columns of three rows (50 points), centred: margin 5.
    EXPECT_EQ(axis.entries()[0].displayRect, platform::Rect(0, 60 - 5 - 14, 48, 14));
    EXPECT_EQ(axis.entries()[2].displayRect, platform::Rect(2 * 54, 60 - 5 - 14, 48, 14));
    EXPECT_EQ(axis.entries()[3].displayRect, platform::Rect(0, 60 - 5 - 28 - 4, 48, 14));
    EXPECT_EQ(axis.entries()[6].displayRect.y(), 60 - 5 - 42 - 8);

    // Narrower: the texts shrink; below 10 points there is no legend.
    EXPECT_EQ(axis.buildAxisPieEntriesForSize(QSizeF(120, 60)), 6 * 2 + 3 * (18 + 14 + 4));
    EXPECT_EQ(axis.buildAxisPieEntriesForSize(QSizeF(60, 60)), 0);
    axis.buildLabelsForMaximumSize(QSizeF(400, 60));
    EXPECT_EQ(axis.width(), width);
}

TEST(ChartVerticalAxisTest, IntegerSeriesSkipsFractionalEntries)
{
    RecordingAxis<QZChartVerticalAxis> axis;
    auto series = axisTestSeries({0, 4});
    series->setYValueType(1);
    axis.setMinMax(series, false);
    // The entries are cleared so that exactly one hand-made fractional entry is drawn.
    axis.entries().clear();
    axis.addEntry(2.5, 0.5).displayRect = platform::Rect(0, 0, 20, 12);
    const auto draw = [&] {
        return platform::Image::drawn(QSizeF(60, 100), 1.0, [&](QPainter& painter) {
            axis.drawVerticalAxisLabelsInRect(painter, platform::Rect(0, 0, 60, 100), true);
        });
    };
    const platform::Image skipped = draw();
    // On an integer series the 2.5 entry draws neither a label nor a tick.
    EXPECT_TRUE(axis.drawn.empty());
    EXPECT_EQ(skipped.bitmap().pixelColor(55, 50).alpha(), 0); // no tick either

    axis.entries().front() = QZChartAxisEntry::axisEntryWithNumber(2.0, 0.5);
    axis.entries().front().displayRect = platform::Rect(0, 0, 20, 12);
    const platform::Image drawn = draw();
    ASSERT_EQ(axis.drawn.size(), 1u);
    EXPECT_EQ(axis.drawn.front().text, QStringLiteral("2"));
    // The label ends 14 points left of the axis' right edge, centred on its y.
    EXPECT_EQ(axis.drawn.front().rect, platform::Rect(60 - 20 - 14, 50 - 6, 20, 12));
    // The bitmap row is flipped against the axis rect: y = 100 - 1 - 50.
    EXPECT_GT(drawn.bitmap().pixelColor(55, 100 - 1 - 50).alpha(), 0);
}
