/*
 * Unit tests of QZChartAxis and QZChartAxisEntry that need no chart layout: integer printability
 * of entries, the spacing and label-count formulas, the value range taken from a series and its
 * linked data, the order of added and inserted entries, and relief drawing under label text.
 */
#include "framework/chart/QZChartAxis.h"
#include "framework/chart/QZChartAxisEntry.h"
#include "tests/framework/chart/ChartAxisTestSupport.h"

#include "platform/graphics/Image.h"
#include "platform/graphics/TextDrawing.h"

#include <gtest/gtest.h>

#include <QPainter>

using tarvik::test::axisTestSeries;


TEST(ChartAxisTest, IntegerPrintableEntries)
{
    // A difference of 1e-8 past 3 still counts as integer, 0.001 does not, and a text entry never
    // does.
    EXPECT_TRUE(QZChartAxisEntry(3.00000001).isIntegerPrintable());
    EXPECT_TRUE(QZChartAxisEntry(-2.0).isIntegerPrintable());
    EXPECT_FALSE(QZChartAxisEntry(3.001).isIntegerPrintable());
    EXPECT_FALSE(QZChartAxisEntry(QStringLiteral("3")).isIntegerPrintable());
    const QZChartAxisEntry entry = QZChartAxisEntry::axisEntryWithNumber(5.0, 0.25);
    EXPECT_EQ(entry.yOffset, 0.25);
    EXPECT_FALSE(entry.isMinorTick);
}

TEST(ChartAxisTest, ValueSpacingAndLabelCounts)
{
    // Spacing is 1 at zero or negative height, rises linearly (1.325 at 100, 1.65 at 200) and
    // stays at 1.65 beyond 200; at 60 this gives 1 + 60 × 0.00325 = 1.195.
    EXPECT_DOUBLE_EQ(QZChartAxis::valueSpacingForAvailableHeight(0), 1.0);
    EXPECT_DOUBLE_EQ(QZChartAxis::valueSpacingForAvailableHeight(-20), 1.0);
    EXPECT_DOUBLE_EQ(QZChartAxis::valueSpacingForAvailableHeight(100), 1.325);
    EXPECT_DOUBLE_EQ(QZChartAxis::valueSpacingForAvailableHeight(200), 1.65);
    EXPECT_DOUBLE_EQ(QZChartAxis::valueSpacingForAvailableHeight(500), 1.65);

    struct Case {
        double height, text;
        qint64 count;
    };
    // The count is truncated: 300 / (1.65 × 14) = 12.99 gives 12 and 60 / 16.73 = 3.59 gives 3;
    // infinite height yields 0 and a huge finite one is capped at kMaximumNumberOfEntries.
    const Case cases[] = {
        {30, 14, 1},   // one fits, and 0.85 × 30 is not above 28
        {40, 14, 2},   // one fits, and 34 is above 28
        {300, 14, 12}, // 300 / (1.65 × 14)
        {60, 14, 3},   // 60 / (1.195 × 14)
        {5, 14, 0},
        {300, 0, 0},   // unmeasured texts fit nothing rather than endless labels
        {std::numeric_limits<double>::infinity(), 14, 0},
        {1e12, 14, qint64(QZChartAxis::kMaximumNumberOfEntries)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QZChartAxis::findNumStringsForAvailableHeight(c.height, c.text), c.count) << c.height << " " << c.text;
}

TEST(ChartAxisTest, RangeOfSeries)
{
    QZChartAxis axis(std::make_shared<QZChartPreferences>());
    axis.setMinMax(std::make_shared<QZChartSeries>());
    EXPECT_EQ(axis.minValue(), 0.0);
    EXPECT_EQ(axis.maxValue(), 0.0);

    auto stacked = std::make_shared<QZChartSeries>();
    stacked->setStackedDisplay(true);
    stacked->addNamedPoint(QString(), {3.0, -2.0}, 1, 0, 0);
    stacked->addNamedPoint(QString(), {5.0, 4.0, -1.0}, 1, 1, 1);
    // For stacked display the minimum is -2, the lowest negative value, and the maximum is 9, the
    // larger positive sum (5 + 4 against 3).
    axis.setMinMax(stacked);
    EXPECT_EQ(axis.minValue(), -2.0);
    EXPECT_EQ(axis.maxValue(), 9.0);
    EXPECT_EQ(axis.series(), stacked);

    // Axis points and linked series widen the range; an empty one changes nothing.
    auto series = axisTestSeries({10, 20});
    series->setAxisPoints(axisTestSeries({5, 15}));
    series->setLinkedPoints({axisTestSeries({12, 40}), std::make_shared<QZChartSeries>()});
    // The axis points reach down to 5 and a linked series up to 40, beyond the series' own 10 to
    // 20.
    axis.setMinMax(series);
    EXPECT_EQ(axis.minValue(), 5.0);
    EXPECT_EQ(axis.maxValue(), 40.0);
}

TEST(ChartAxisTest, EntriesAreAddedAndInsertedInOrder)
{
    QZChartAxis axis(std::make_shared<QZChartPreferences>());
    axis.addEntry(2.0, 0.5);
    // Inserting at index 0 puts 1.0 before the earlier-added 2.0; the display entry carries text
    // and no number.
    axis.insertEntry(1.0, 0.25, 0);
    axis.addDisplayEntry(QStringLiteral("end"), 1.0);
    ASSERT_EQ(axis.entries().size(), 3u);
    EXPECT_EQ(*axis.entries()[0].number(), 1.0);
    EXPECT_EQ(*axis.entries()[1].number(), 2.0);
    EXPECT_EQ(axis.entries()[2].text(), QStringLiteral("end"));
    EXPECT_FALSE(axis.entries()[2].number());
    // Measuring an empty string gives a null rectangle.
    EXPECT_TRUE(axis.measureText(QString(), {}).isNull());
}

TEST(ChartAxisTest, LabelReliefIsDrawnOnlyWhenGiven)
{
    QZChartAxis axis(std::make_shared<QZChartPreferences>());
    platform::TextAttributes text;
    text.font = platform::Font::systemFont(20);
    text.foregroundColor = platform::Color::calibratedRGB(0, 0, 1);
    platform::TextAttributes relief = text;
    relief.foregroundColor = platform::Color::calibratedRGB(1, 0, 0);
    // Counts opaque, strongly red pixels; the text itself is blue, so red can only come from the
    // relief.
    const auto redPixels = [&](const platform::TextAttributes* reliefAttributes) {
        const platform::Image image = platform::Image::drawn(QSizeF(80, 40), 1.0, [&](QPainter& painter) {
            axis.drawAxisLabelText(painter, QStringLiteral("MW"), platform::Rect(5, 5, 70, 30),
                                   platform::UsesLineFragmentOrigin, text, reliefAttributes);
        });
        int count = 0;
        const QImage& bitmap = image.bitmap();
        for (int y = 0; y < bitmap.height(); ++y)
            for (int x = 0; x < bitmap.width(); ++x) {
                const QColor c = bitmap.pixelColor(x, y);
                count += c.alpha() > 200 && c.red() > 200 && c.blue() < 50 ? 1 : 0;
            }
        return count;
    };
    EXPECT_EQ(redPixels(nullptr), 0);
    EXPECT_GT(redPixels(&relief), 0); // the relief shows one point below the text
}
