/*
 * Checks Color built in several spaces. HSB input converts to calibrated RGB, and equality
 * compares space and components. Conversions keep alpha, while pattern colours convert to null.
 * Blending, shadow and highlight mix toward another colour and give calibrated RGB.
 */
#include "platform/graphics/Color.h"

#include <QColor>
#include <gtest/gtest.h>

using namespace platform;

TEST(ColorTest, HueSaturationBrightnessConvertToCalibratedRGB)
{
    struct Case {
        double h, s, b;
        double r, g, bl;
    };
    // Hue 0 and hue 1 both give red. For h 0.2, h×6 is 1.2, so red is 0.9×(1−1×0.2) = 0.72. For h
    // 0.62, h×6 is 3.72, which gives green 0.9×(1−0.8×0.72) = 0.3816 and red 0.9×(1−0.8) = 0.18.
    // Zero saturation gives a grey at the brightness.
    const Case cases[] = {
        {0.0, 1.0, 1.0, 1.0, 0.0, 0.0},   {1.0, 1.0, 1.0, 1.0, 0.0, 0.0},  {1.0 / 3, 1.0, 1.0, 0.0, 1.0, 0.0},
        {2.0 / 3, 1.0, 0.5, 0.0, 0.0, 0.5}, {0.5, 0.5, 1.0, 0.5, 1.0, 1.0}, {0.2, 1.0, 0.9, 0.72, 0.9, 0.0},
        {0.62, 0.8, 0.9, 0.18, 0.3816, 0.9}, {0.3, 0.0, 0.4, 0.4, 0.4, 0.4},
    };
    for (const Case& c : cases) {
        const Color color = Color::calibratedHSB(c.h, c.s, c.b);
        EXPECT_EQ(color.space(), Color::Space::CalibratedRGB);
        EXPECT_NEAR(color.redComponent(), c.r, 1e-4) << c.h;
        EXPECT_NEAR(color.greenComponent(), c.g, 1e-4) << c.h;
        EXPECT_NEAR(color.blueComponent(), c.bl, 1e-4) << c.h;
    }
    // The HSB components read back unchanged and the fourth argument is kept as alpha.
    const Color purple = Color::calibratedHSB(0.816, 1.0, 0.75, 0.4);
    EXPECT_NEAR(purple.hueComponent(), 0.816, 1e-9);
    EXPECT_NEAR(purple.saturationComponent(), 1.0, 1e-9);
    EXPECT_NEAR(purple.brightnessComponent(), 0.75, 1e-9);
    EXPECT_DOUBLE_EQ(purple.alphaComponent(), 0.4);
}

TEST(ColorTest, SpacesModelsAndEquality)
{
    EXPECT_EQ(Color::calibratedWhite(0.5).colorSpaceModel(), Color::ModelGray);
    // The counts include alpha, so grey has 2 and RGB has 4.
    EXPECT_EQ(Color::genericGray(0.5).numberOfComponents(), 2);
    EXPECT_EQ(Color::deviceRGB(1, 0, 0).colorSpaceModel(), Color::ModelRGB);
    EXPECT_EQ(Color::deviceRGB(1, 0, 0).numberOfComponents(), 4);
    EXPECT_EQ(Color::deviceCMYK(0, 0, 0, 1).colorSpaceModel(), Color::ModelCMYK);
    EXPECT_EQ(Color::pattern().colorSpaceModel(), Color::ModelPattern);
    EXPECT_TRUE(Color().isNull());

    // Equal by space and components: the same grey in two spaces is two colours.
    EXPECT_EQ(Color::calibratedWhite(0.5), Color::gray());
    EXPECT_NE(Color::calibratedWhite(0.5), Color::calibratedRGB(0.5, 0.5, 0.5));
    EXPECT_NE(Color::calibratedWhite(0.5), Color::genericGray(0.5));
    EXPECT_EQ(Color::calibratedWhite(0.5).toCalibratedRGB(), Color::calibratedRGB(0.5, 0.5, 0.5));
    EXPECT_NE(Color::calibratedWhite(0.5, 0.9), Color::gray());
}

TEST(ColorTest, ConversionsKeepAlphaAndFailForPatterns)
{
    const Color white = Color::calibratedRGB(1, 1, 1, 0.3).toCalibratedWhite();
    EXPECT_EQ(white.space(), Color::Space::CalibratedWhite);
    EXPECT_NEAR(white.whiteComponent(), 1.0, 1e-9);
    EXPECT_DOUBLE_EQ(white.alphaComponent(), 0.3);
    // Green reads brighter than blue.
    EXPECT_GT(Color::calibratedRGB(0, 1, 0).whiteComponent(), Color::calibratedRGB(0, 0, 1).whiteComponent());
    EXPECT_TRUE(Color::pattern().toCalibratedRGB().isNull());
    EXPECT_TRUE(Color::pattern().blended(0.5, Color::white()).isNull());
    // CMYK with full black converts to RGB black.
    EXPECT_EQ(Color::deviceCMYK(0, 0, 0, 1).toCalibratedRGB(), Color::calibratedRGB(0, 0, 0));
    EXPECT_EQ(Color::gray().toQColor(), QColor::fromRgbF(0.5f, 0.5f, 0.5f));
}

TEST(ColorTest, BlendShadowAndHighlight)
{
    struct Case {
        Color result;
        double r, g, b, a;
    };
    const Color red = Color::calibratedRGB(1, 0, 0);
    // Blending by a fraction f gives c + f×(other − c) on each channel. Red blended 0.5 with white
    // gives (1, 0.5, 0.5). Shadow 0.25 moves toward black, giving red 0.75. Highlight 0.2 moves
    // toward white, giving green and blue 0.2. Alpha blends the same way: 0 and 1 at 0.5 give 0.5,
    // and 0.5 toward opaque black at 0.5 gives 0.75.
    const Case cases[] = {
        {red.blended(0.5, Color::white()), 1.0, 0.5, 0.5, 1.0},
        {red.shadow(0.25), 0.75, 0.0, 0.0, 1.0},
        {red.highlight(0.2), 1.0, 0.2, 0.2, 1.0},
        {Color::calibratedWhite(0.2, 0.0).blended(0.5, Color::calibratedWhite(1.0)), 0.6, 0.6, 0.6, 0.5},
        {red.blended(0.0, Color::white()), 1, 0, 0, 1},
        {red.blended(1.0, Color::white()), 1, 1, 1, 1},
        {red.withAlpha(0.5).shadow(0.5), 0.5, 0, 0, 0.75}, // black is opaque, so alpha rises
    };
    for (const Case& c : cases) {
        // Even the calibrated white inputs come out in calibrated RGB.
        EXPECT_EQ(c.result.space(), Color::Space::CalibratedRGB);
        EXPECT_NEAR(c.result.redComponent(), c.r, 1e-9);
        EXPECT_NEAR(c.result.greenComponent(), c.g, 1e-9);
        EXPECT_NEAR(c.result.blueComponent(), c.b, 1e-9);
        EXPECT_NEAR(c.result.alphaComponent(), c.a, 1e-9);
    }
}
