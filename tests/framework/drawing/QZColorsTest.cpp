/*
 * Checks the colour palette functions, colour arithmetic and the named colour list. Most palette
 * entries are compared for exact equality against the colour built the same way, so the colour
 * space and every component must match. Derived colours are checked component by component through
 * expectRGBA, which tolerates 1e-3 on red, green and blue but needs alpha within 1e-9. The last
 * test loads the shared list and a temporary colour list file to check parsing and lookup by name.
 */
#include "framework/drawing/ColorAdditions.h"
#include "framework/drawing/QZColorList.h"
#include "framework/drawing/QZColors.h"

#include <QTemporaryDir>
#include <QFile>
#include <gtest/gtest.h>

using platform::Color;

namespace {

void expectRGBA(const Color& color, double r, double g, double b, double a, const char* name)
{
    // ASSERT in a helper only leaves the helper, so a null colour skips its component checks while
    // the calling test goes on.
    ASSERT_FALSE(color.isNull()) << name;
    EXPECT_NEAR(color.redComponent(), r, 1e-3) << name;
    EXPECT_NEAR(color.greenComponent(), g, 1e-3) << name;
    EXPECT_NEAR(color.blueComponent(), b, 1e-3) << name;
    EXPECT_NEAR(color.alphaComponent(), a, 1e-9) << name;
}

} // namespace

TEST(QZColorsTest, PaletteValues)
{
    struct Case {
        const char* name;
        Color color, expected;
    };
    // Shared hue for several of the aqua-based expectations below.
    const double aqua = 205.0 / 359.0;
    const Case cases[] = {
        {"greenColor", QZColors::greenColor(), Color::calibratedHSB(0.2, 1, 0.9)},
        {"orangeYellowColor", QZColors::orangeYellowColor(), Color::calibratedHSB(52.0 / 360.0, 0.7, 1)},
        {"blueColorWithAlpha", QZColors::blueColorWithAlpha(0.3), Color::calibratedHSB(0.62, 0.8, 0.9, 0.3)},
        {"aquaColor4", QZColors::aquaColor4(), Color::calibratedHSB(203.0 / 359.0, 0.85, 0.9)},
        {"ultraLightTransparentAquaGrayColor", QZColors::ultraLightTransparentAquaGrayColor(), Color::calibratedHSB(aqua, 0.1, 1, 0.85)},
        {"gray70", QZColors::gray70(), Color::calibratedWhite(0.7)},
        {"labelColor", QZColors::labelColor(), Color::label()},
        {"tagBlue", QZColors::tagBlue(), Color::calibratedRGB(222 / 255.0, 231 / 255.0, 247 / 255.0)},
        {"lightSelectionBlueTransparentColor", QZColors::lightSelectionBlueTransparentColor(), Color::calibratedHSB(0.61, 0.8, 1, 0.35)},
        {"shapeWindowBackgroundColor", QZColors::shapeWindowBackgroundColor(), Color::genericGray(1.0, 0.98)},
        {"multiSplitViewDividerColor", QZColors::multiSplitViewDividerColor(), Color::calibratedRGB(0.59765625, 0.5859375, 0.578125)},
        {"zoneColor4", QZColors::zoneColor4(), Color::calibratedHSB(0.0888, 0.96, 0.91, 0.85)},
        {"trackStop", QZColors::trackStop(), QZColors::redColor().blended(0.2, Color::white())},
        {"collectionItemBackgroundMain YES", QZColors::collectionItemBackgroundMain(true), Color::calibratedHSB(aqua, 0, 1)},
        {"collectionItemBackgroundNonMain", QZColors::collectionItemBackgroundNonMain(true), Color::calibratedHSB(aqua, 0.03, 0.86)},
        {"activityCollectionItemButtonGradientBegin", QZColors::activityCollectionItemButtonGradientBegin(), Color::deviceRGB(1, 1, 1, 1)},
        {"athleteMaximumHeartrate", QZColors::athleteMaximumHeartrate(), QZColors::redColor().blended(0.3, Color::black())},
        {"calendarUnitGridGradientEnd NO", QZColors::calendarUnitGridGradientEnd(false), Color::calibratedWhite(0.72)},
        {"calendarDeepPurpleDayNumberFadedText", QZColors::calendarDeepPurpleDayNumberFadedText(), Color::calibratedWhite(1, 0.3)},
        {"chartGridTextColor NO", QZColors::chartGridTextColor(false), Color::calibratedWhite(0.8)},
        {"colorSwatchBorderNormal NO inner", QZColors::colorSwatchBorderNormal(false, true), Color::calibratedWhite(0.7)},
        {"charBarHighlightBorderColor", QZColors::charBarHighlightBorderColor(), Color::calibratedRGB(1, 1, 1, 0.35)},
        {"chartTranslucentBarColorForColor", QZColors::chartTranslucentBarColorForColor(Color::gray(), false), Color::calibratedWhite(0.5, 0.3)},
        {"borderLightColorForColor", QZColors::borderLightColorForColor(QZColors::redColor()), Color::calibratedWhite(1, 0.4)},
        {"chartSelectionColorForColor", QZColors::chartSelectionColorForColor(QZColors::greenColor()), QZColors::selectionBlueTransparentColor()},
    };
    // The case name is streamed so a failure names the palette entry.
    for (const Case& c : cases)
        EXPECT_EQ(c.color, c.expected) << c.name;

    expectRGBA(QZColors::redColor(), 0.8, 0.16, 0.16, 1.0, "redColor");
    expectRGBA(QZColors::chartAreaFillEndColorForColor(Color::calibratedRGB(1, 0, 0)), 0.76, 0.06, 0.06, 0.43, "chartAreaFillEnd");
    expectRGBA(QZColors::chartLineSelectionReliefColor(), 0.76, 0.8416, 1.0, 0.9, "chartLineSelectionRelief");
    expectRGBA(QZColors::backgroundGradientEndColor(), 0.85, 0.85, 0.85, 1.0, "backgroundGradientEnd");
    // Both palettes have ten entries.
    EXPECT_EQ(QZColors::numberOfZoneColors(), 10);
    EXPECT_EQ(QZColors::numberOfFireworkRocketColors(), 10);
}

TEST(QZColorsTest, ZoneAndBarColoursByIndex)
{
    // Indexes outside the palette, such as 10 or -1, fall back to zone colour 0 rather than
    // wrapping.
    EXPECT_EQ(QZColors::zoneColorWithIndex(10), QZColors::zoneColor0());
    EXPECT_EQ(QZColors::zoneColorWithIndex(-1), QZColors::zoneColor0());
    EXPECT_EQ(QZColors::zoneColorWithIndex(9), QZColors::zoneColor5());
    // Index 2 is the midpoint of zone colours 1 and 2, compared after converting both to
    // calibrated RGB, with alpha 0.85.
    const Color half = QZColors::zoneColorWithIndex(2);
    const Color a = QZColors::zoneColor2().toCalibratedRGB(), b = QZColors::zoneColor1().toCalibratedRGB();
    expectRGBA(half, (a.redComponent() + b.redComponent()) / 2, (a.greenComponent() + b.greenComponent()) / 2,
               (a.blueComponent() + b.blueComponent()) / 2, 0.85, "zone 2");
    // Firework index 3 is zone colour 2.
    EXPECT_EQ(QZColors::fireworkRocketColorWithIndex(3), QZColors::zoneColor2());

    struct Bar {
        long index;
        Color color;
    };
    // From the table, 0 and 6 are green, 7 is red, 5 almost black and 3 aqua; negative indexes
    // give green like 0.
    for (const Bar& bar : {Bar{0, QZColors::greenColor()}, Bar{6, QZColors::greenColor()}, Bar{7, QZColors::redColor()},
                           Bar{-1, QZColors::greenColor()}, Bar{-7, QZColors::greenColor()}, Bar{5, QZColors::almostBlack()},
                           Bar{3, QZColors::aquaColor()}})
        EXPECT_EQ(QZColors::chartBarColorForIndex(bar.index), bar.color) << bar.index;
}

TEST(QZColorsTest, DerivedAlgorithmsAndNoColour)
{
    // Alpha passes through unchanged (0.7 in, 0.7 out), while the grey components drop from 0.5 to
    // 0.3315.
    expectRGBA(QZColors::outlineBadgeColorWithBaseColor(Color::calibratedRGB(0.5, 0.5, 0.5, 0.7)), 0.3315, 0.3315, 0.3315, 0.7, "grey badge");
    expectRGBA(QZColors::outlineBadgeColorWithBaseColor(Color::calibratedRGB(1, 0.5, 0.5)), 0.62, 0.34, 0.41, 1.0, "badge");
    EXPECT_EQ(QZColors::outlineBadgeColorWithBaseColor(Color::gray()), Color::gray()); // two components: unchanged

    // The first flag picks the white fill; adding the second flag blends orange into it at 0.5.
    EXPECT_EQ(QZColors::calendarDayFillGradientStart(true, false), Color::calibratedWhite(1.0, 0.75));
    expectRGBA(QZColors::calendarDayFillGradientEnd(false, false), 0.87, 0.87, 0.87, 0.75, "outside the range");
    EXPECT_EQ(QZColors::calendarDayFillGradientStart(true, true), QZColors::orangeColor().blended(0.5, Color::calibratedWhite(1.0, 0.75)));
    EXPECT_EQ(QZColors::calendarDayBorder(true, true), QZColors::darkOrangeColor());
    // Without the second flag there is no border, only a null colour.
    EXPECT_TRUE(QZColors::calendarDayBorder(true, false).isNull());

    // Each of these entries is a null colour, so callers must check isNull before drawing with
    // them.
    for (const Color& none : {QZColors::activityCollectionItemButtonGradientEnd(), QZColors::activityCollectionItemButtonPressedGradientEnd(),
                              QZColors::trackSegmentMarkerColor(), QZColors::timelinePrimarySelectionMarkerColor(),
                              QZColors::calendarUnitHeaderBackgroundGradientStart(true), QZColors::calendarUnitHeaderBackgroundGradientEnd(false)})
        EXPECT_TRUE(none.isNull());
}

TEST(QZColorsTest, BrightnessContrastAndInversion)
{
    // Brightness exactly 0.5 counts as not darker, so it gets black text; 0.49 gets white.
    EXPECT_EQ(whiteContrastColor(Color::calibratedWhite(0.5)), Color::calibratedWhite(0.0)); // 0.5 is not darker than 0.5
    EXPECT_EQ(whiteContrastColor(Color::calibratedWhite(0.49)), Color::calibratedWhite(1.0));
    EXPECT_TRUE(isDarkerThan(Color::calibratedRGB(0, 0, 1), 0.5));
    // A pattern colour has no brightness, so it never counts as darker.
    EXPECT_FALSE(isDarkerThan(Color::pattern(), 0.5));
    EXPECT_EQ(desaturatedColor(Color::calibratedRGB(1, 1, 1, 0.5)), Color::calibratedRGB(1, 1, 1, 0.5));

    // Each RGB component becomes 1 − c and alpha is kept: 0.2 → 0.8, 0.4 → 0.6, 1.0 → 0.0.
    EXPECT_EQ(invertedColor(Color::calibratedRGB(0.2, 0.4, 1.0, 0.5)), Color::calibratedRGB(0.8, 0.6, 0.0, 0.5));
    // Grey inverts the same way, 0.25 → 0.75 with alpha 0.9 kept, and the result comes back in
    // calibrated white.
    EXPECT_EQ(invertedColor(Color::genericGray(0.25, 0.9)), Color::calibratedWhite(0.75, 0.9));
    // Pattern and CMYK colours come back unchanged.
    EXPECT_EQ(invertedColor(Color::pattern()), Color::pattern());
    EXPECT_EQ(invertedColor(Color::deviceCMYK(0.1, 0.2, 0.3, 0.4)), Color::deviceCMYK(0.1, 0.2, 0.3, 0.4));
}

TEST(QZColorsTest, ColourListAnswersTheActivityTypeKeys)
{
    QZColorList& shared = QZColorList::sharedColorList();
    // The shared list is a single instance: two calls return the same address.
    EXPECT_EQ(&shared, &QZColorList::sharedColorList());
    EXPECT_FALSE(shared.colorWithName(QStringLiteral("ac:water_sports")).isNull());
    EXPECT_FALSE(shared.colorWithName(QStringLiteral("at_hang-gliding")).isNull());
    EXPECT_TRUE(shared.colorWithName(QStringLiteral("at_no_such_type")).isNull());

    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("list.clr")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Of the five lines, the comment is skipped and only at_a and at_b load. "broken" has a
    // non-number component and "too few" has too few fields. A missing alpha, as on at_a, still
    // gives a valid colour.
    file.write("# comment\nat_a 1 0 0\nat_b 0 0 1 0.5\nbroken 1 x 0\ntoo few\n");
    file.close();
    const QZColorList list(file.fileName());
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(list.colorWithName(QStringLiteral("at_b")), Color::calibratedRGB(0, 0, 1, 0.5));
    // A file that does not exist gives an empty list rather than an error.
    EXPECT_EQ(QZColorList(dir.filePath(QStringLiteral("missing.clr"))).count(), 0);
}
