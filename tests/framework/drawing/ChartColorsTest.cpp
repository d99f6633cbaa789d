/*
 * Checks the chart colour lookups: the list of series colours for each chart type number, the
 * repeating multi-series palette, and the sticky colour value transformer, including the exception
 * it throws for a value that has no number.
 */
#include "framework/drawing/ChartColors.h"
#include "framework/drawing/QZColors.h"
#include "framework/drawing/StickyColorValueTransformer.h"

#include "platform/core/Exception.h"

#include <gtest/gtest.h>

TEST(ChartColors, SeriesColoursPerType)
{
    // Valid types run from 0 to 70; anything outside that range, such as 71 or -1, gives an empty
    // list rather than a fallback colour.
    EXPECT_EQ(colorsForChartType(0), QList<platform::Color>{QZColors::greenColor()});
    EXPECT_EQ(colorsForChartType(36),
              (QList<platform::Color>{QZColors::orangeColor(), QZColors::lightOrangeColor(), QZColors::brownColor()}));
    EXPECT_EQ(colorsForChartType(70), QList<platform::Color>{QZColors::athleteHemoglobinA1c()});
    EXPECT_TRUE(colorsForChartType(71).isEmpty());
    EXPECT_TRUE(colorsForChartType(-1).isEmpty());
    for (int type : {39, 45, 59})
        EXPECT_EQ(colorsForChartType(type).size(), 3) << type;
    for (int type : {52, 60})
        EXPECT_EQ(colorsForChartType(type).size(), 2) << type;
    // Every colour for every valid type must be non-null, so a missing palette entry fails here.
    for (int type = 0; type <= 70; ++type)
        for (const platform::Color& colour : colorsForChartType(type))
            EXPECT_FALSE(colour.isNull()) << type;
}

TEST(ChartColors, MultiSeriesPalette)
{
    EXPECT_EQ(colorForMultiSeriesChartSeriesWithIndex(0), QZColors::redColor());
    EXPECT_EQ(colorForMultiSeriesChartSeriesWithIndex(7), QZColors::darkGreenColor());
    // Index 8 wraps back to the first colour (red) blended 0.5 with dark purple. Index 17 (2·8 +
    // 1) gives green blended 0.75 with dark purple.
    EXPECT_EQ(colorForMultiSeriesChartSeriesWithIndex(8), QZColors::redColor().blended(0.5, QZColors::darkPurpleColor()));
    EXPECT_EQ(colorForMultiSeriesChartSeriesWithIndex(17), QZColors::greenColor().blended(0.75, QZColors::darkPurpleColor()));
}

TEST(ChartColors, StickyColour)
{
    StickyColorValueTransformer sticky;
    // true maps to red and 0 to black, while an invalid QVariant passes through as invalid.
    EXPECT_EQ(sticky.transformedValue(true).value<platform::Color>(), QZColors::redColor());
    EXPECT_EQ(sticky.transformedValue(0).value<platform::Color>(), platform::Color::black());
    EXPECT_FALSE(sticky.transformedValue(QVariant()).isValid());
    try {
        // A list has no number value, so the transformer throws instead of returning a colour, and
        // FAIL marks the test failed if it does not throw.
        sticky.transformedValue(QVariantList{});
        FAIL();
    } catch (const platform::Exception& e) {
        EXPECT_EQ(e.reason(), QStringLiteral("Value (QVariantList) does not respond to -doubleValue."));
    }
}
