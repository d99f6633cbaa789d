/*
 * Checks the calendar preferences' week, month and mini visual configurations against a fixed
 * table of expected values, both for the preset that QZCalendarPreferences::make yields and after
 * setupDeepPurplePreferences. Each table row is a plain aggregate that expectConfiguration
 * compares field by field, while fields equal in every row are checked there as literals. The
 * remaining tests cover copying, text attributes built from a configuration, display-mode lookup,
 * colour getters against already built attributes, and key observation. In these tests, new
 * configurations and copies show text attributes only after setupTextAttributesWithConfiguration
 * has been called on them.
 */
#include "framework/calendar/QZCalendarPreferences.h"
#include "framework/drawing/QZColors.h"

#include <gtest/gtest.h>

using platform::Color;

namespace {

using Values = QZCalendarVisualConfigurationValues;

// One row of the configurations' table: the values every preset must hold.
struct ExpectedConfiguration {
    // Compared with the configuration's name after Latin-1 conversion, so it must stay plain
    // Latin-1 text.
    const char* name;
    bool uppercase, bold, fillsDay;
    double unitSpacing, unitMargin, unitBorder;
    // Given as {width, height}; a zero is compared literally like any other value.
    QSizeF minimumSize, maximumSize;
    double borderRadius;
    bool autoAdjust, multipleUnits, multipleColumns;
    double headingTop, headingBottom;
    bool numbersOnTop;
    double headerContentSpacing, cellBorder, itemSpacing;
    QSizeF itemMaxSize;
    double minShrink, overlap;
    // Compared with operator==, so all four insets must match.
    QZEdgeInsets numberSpacing;
    double numberRadius, scratchArea;
    bool supportsScratch;
    double fontHeading, fontDayNames, fontDayNumbers;
};

// Uses EXPECT rather than ASSERT so that every mismatching field of a row is reported in one run,
// and SCOPED_TRACE tags each failure with the row's name.
void expectConfiguration(const QZCalendarVisualConfiguration& c, const ExpectedConfiguration& e)
{
    SCOPED_TRACE(e.name);
    EXPECT_EQ(c.name, QString::fromLatin1(e.name));
    EXPECT_EQ(c.usesUppercaseDayNames, e.uppercase);
    EXPECT_EQ(c.usesBoldDayNames, e.bold);
    EXPECT_EQ(c.fillsDay, e.fillsDay);
    // The literals in this function hold for every row; a preset that differs on one of them needs
    // a new table field.
    EXPECT_EQ(c.border, 0);
    EXPECT_EQ(c.unitSpacing, e.unitSpacing);
    EXPECT_EQ(c.unitMargin, e.unitMargin);
    EXPECT_EQ(c.unitBorder, e.unitBorder);
    EXPECT_EQ(c.unitMinimumSize, e.minimumSize);
    EXPECT_EQ(c.unitMaximumSize, e.maximumSize);
    EXPECT_EQ(c.unitBorderRadius, e.borderRadius);
    EXPECT_EQ(c.autoAdjustUnitsToFillClientHeight, e.autoAdjust);
    EXPECT_EQ(c.mustDisplayMultipleUnits, e.multipleUnits);
    EXPECT_EQ(c.canDisplayMultipleColumns, e.multipleColumns);
    EXPECT_EQ(c.unitHeadingSpacingLeftRight, 4);
    EXPECT_EQ(c.unitHeadingSpacingTop, e.headingTop);
    EXPECT_EQ(c.unitHeadingSpacingBottom, e.headingBottom);
    EXPECT_EQ(c.unitDayLabelSpacing, 2);
    EXPECT_EQ(c.unitDayNumbersOnTop, e.numbersOnTop);
    EXPECT_EQ(c.unitHeaderContentSpacing, e.headerContentSpacing);
    EXPECT_EQ(c.unitDayCellSpacing, 1);
    EXPECT_EQ(c.unitDayCellBorder, e.cellBorder);
    EXPECT_EQ(c.unitDayItemSpacing, e.itemSpacing);
    EXPECT_EQ(c.unitDayItemMaxSize, e.itemMaxSize);
    EXPECT_EQ(c.unitDayItemMinShrink, e.minShrink);
    EXPECT_EQ(c.unitDayItemOverlap, e.overlap);
    EXPECT_EQ(c.unitDayNumberSpacing, e.numberSpacing);
    EXPECT_EQ(c.unitDayNumberRadius, e.numberRadius);
    EXPECT_EQ(c.unitScratchArea, e.scratchArea);
    EXPECT_EQ(c.supportsScratchLayer, e.supportsScratch);
    EXPECT_EQ(c.scopebarContentSpacing, 0);
    // EXPECT_DOUBLE_EQ allows four units in the last place, so a font size computed by arithmetic
    // that lands a hair off a literal such as 10.45 still passes.
    EXPECT_DOUBLE_EQ(c.fontSizeHeading, e.fontHeading);
    EXPECT_DOUBLE_EQ(c.fontSizeDayNames, e.fontDayNames);
    EXPECT_DOUBLE_EQ(c.fontSizeDayNumbers, e.fontDayNumbers);
}

// Insets by field: left, right, top, bottom.
constexpr QZEdgeInsets kRegularNumberSpacing{.left = 4, .right = 2, .top = 1, .bottom = 0};
// The only insets with a negative side; only the ios-mini row uses them.
constexpr QZEdgeInsets kMiniNumberSpacing{.left = 2, .right = 1, .top = 0, .bottom = -1};

// Positional initialisation, so values must follow the struct's field order: here "4, 4, false"
// are headingTop, headingBottom and numbersOnTop. The plain month preset is not tabled: the first
// test copies this row and flips only autoAdjust.
const ExpectedConfiguration kRegularWeek{"mac-regular", false, false, false, 1, 0, 0, {0, 130}, {0, 240}, 0, false, false, false,
                                         4, 4, false, 3, 0, 0, {0, 0}, 0, 0, kRegularNumberSpacing, 6, 1.2, true, 18, 10.45, 9.9};
const ExpectedConfiguration kMacMini{"mac-mini", false, false, true, 1, 0, 0, {200, 0}, {0, 400}, 0, false, true, true,
                                     4, 4, false, 3, 0, 0, {0, 0}, 0, 0, kRegularNumberSpacing, 4, 0, false, 14, 9.02, 8.25};
// The ios-week and ios-month rows differ only in minimumSize ({0, 150} against {0, 0}), cellBorder
// (5 against 4), itemSpacing (3 against 1) and minShrink (0.6 against 0.8).
const ExpectedConfiguration kIosWeek{"ios-week", true, true, true, 0, 6, 4, {0, 150}, {0, 0}, 6, false, false, false,
                                     4, 10, true, 4, 5, 3, {40, 40}, 0.6, 0.65, kRegularNumberSpacing, 6, 1.2, true, 22, 10, 9};
const ExpectedConfiguration kIosMonth{"ios-month", true, true, true, 0, 6, 4, {0, 0}, {0, 0}, 6, false, false, false,
                                      4, 10, true, 4, 4, 1, {40, 40}, 0.8, 0.65, kRegularNumberSpacing, 6, 1.2, true, 22, 10, 9};
// Like mac-mini, no scratch area and no scratch layer, but with the mini number insets and smaller
// heading spacings.
const ExpectedConfiguration kIosMini{"ios-mini", true, true, true, 0, 6, 4, {256, 250}, {0, 0}, 6, false, false, false,
                                     1, 5, true, 2, 2, 1, {16, 16}, 0, 0.65, kMiniNumberSpacing, 4, 0, false, 14, 9.02, 7.7};

} // namespace

TEST(CalendarConfigurationTest, ThePlainPresetHoldsTheTabledValues)
{
    const auto preferences = QZCalendarPreferences::make();
    expectConfiguration(*preferences->weekConfiguration(), kRegularWeek);
    // Copied by value, so changing autoAdjust leaves kRegularWeek untouched for the other tests.
    ExpectedConfiguration month = kRegularWeek;
    month.autoAdjust = true;
    expectConfiguration(*preferences->monthConfiguration(), month);
    expectConfiguration(*preferences->miniConfiguration(), kMacMini);
    // Week and month share the name: they are told apart by object.
    EXPECT_NE(preferences->weekConfiguration(), preferences->monthConfiguration());
    // configurationForDisplayMode returns a raw pointer, so the shared month configuration is
    // compared through get().
    EXPECT_EQ(preferences->configurationForDisplayMode(1), preferences->monthConfiguration().get());
}

TEST(CalendarConfigurationTest, TheDeepPurplePresetHoldsTheTabledValues)
{
    const auto preferences = QZCalendarPreferences::make();
    // Read before the preset is applied, so the later check proves that setupDeepPurplePreferences
    // leaves this switch alone.
    const bool highlight = preferences->supportsDayHighlight();
    preferences->setupDeepPurplePreferences();
    expectConfiguration(*preferences->weekConfiguration(), kIosWeek);
    expectConfiguration(*preferences->monthConfiguration(), kIosMonth);
    expectConfiguration(*preferences->miniConfiguration(), kIosMini);
    EXPECT_EQ(preferences->selectionMode(), QZCalendarSelectionModeDay);
    EXPECT_TRUE(preferences->usesFadeLayers());
    EXPECT_FALSE(preferences->usesPlainStyleDrawingMode());
    EXPECT_EQ(preferences->backgroundColor(), QZColors::calendarBackgroundColor());
    EXPECT_EQ(preferences->scopeBarLineColor(), QZColors::viewBackgroundColor());
    EXPECT_TRUE(preferences->backgroundTexture().isPattern()); // the white texture image
    EXPECT_EQ(preferences->supportsDayHighlight(), highlight); // the other switches keep their values
    // The new configurations get their text attributes only when asked to.
    EXPECT_FALSE(preferences->weekConfiguration()->textAttributes());
    // The current configuration's day-number attributes are also null, since nothing rebuilt them
    // after the preset was applied.
    EXPECT_EQ(preferences->calendarDayNumberTextAttributes(), nullptr);
}

TEST(CalendarConfigurationTest, ACopyKeepsNameAndValuesButNotTheTextAttributes)
{
    const auto preferences = QZCalendarPreferences::make();
    const QZCalendarVisualConfiguration& week = *preferences->weekConfiguration();
    // ASSERT because the original's attributes are dereferenced in the final comparison.
    ASSERT_TRUE(week.textAttributes());
    const auto copy = week.copy();
    expectConfiguration(*copy, kRegularWeek);
    EXPECT_FALSE(copy->textAttributes());
    // Building attributes from the copy must give the same result as the original's, since the
    // copy holds the same values; the final check compares by value, not by pointer.
    preferences->setupTextAttributesWithConfiguration(*copy);
    ASSERT_TRUE(copy->textAttributes());
    EXPECT_EQ(*copy->textAttributes(), *week.textAttributes());
}

TEST(CalendarPreferencesTest, InitAppliesThePlainStyleAndItsTextAttributes)
{
    const auto preferences = QZCalendarPreferences::make();
    EXPECT_EQ(preferences->displayMode(), QZCalendarDisplayModeWeek);
    EXPECT_TRUE(preferences->usesScopebar());
    EXPECT_TRUE(preferences->orderedDescending());
    EXPECT_TRUE(preferences->transparentBackground());
    EXPECT_TRUE(preferences->showScratchLayer() && preferences->autoHideScratchLayer());
    EXPECT_EQ(preferences->backgroundColor(), QZColors::viewBackgroundColor());
    EXPECT_EQ(preferences->scopeBarLineColor(), Color::calibratedWhite(0.5, 0.3));
    EXPECT_EQ(preferences->scopeBarTextAttributes().foregroundColor, Color::white());
    EXPECT_EQ(preferences->scopeBarTextAttributes().effectiveParagraphStyle().lineBreakMode, platform::LineBreakMode::TruncateTail);

    // Each pass reads the attributes again after switching mode, so every configuration's
    // attribute set is checked, not only the week one.
    for (int mode : {0, 1, 2}) {
        preferences->setDisplayMode(mode);
        SCOPED_TRACE(mode);
        EXPECT_EQ(preferences->calendarDayNumberNegativeShadowAttributes(), nullptr);
        EXPECT_EQ(preferences->calendarDayNumberFadedTextShadowAttributes(), nullptr);
        const platform::TextAttributes* heading = preferences->calendarUnitHeadingTextAttributes();
        ASSERT_TRUE(heading);
        EXPECT_TRUE(heading->font->isBold());
        // Ties the heading font to the table: 18 for the week and month rows and 14 for the mini
        // row.
        EXPECT_EQ(heading->font->pointSize(), preferences->currentConfiguration()->fontSizeHeading);
        EXPECT_FLOAT_EQ(heading->kern, 0.7f);
        EXPECT_EQ(heading->effectiveParagraphStyle().lineBreakMode, platform::LineBreakMode::TruncateTail);
        // The measuring attributes clip while the drawn heading truncates at the tail.
        EXPECT_EQ(preferences->calendarUnitHeadingMeasuringTextAttributes()->effectiveParagraphStyle().lineBreakMode,
                  platform::LineBreakMode::Clip);
        // Engraved: dark text over a white shadow.
        EXPECT_EQ(preferences->calendarDayNumberTextAttributes()->foregroundColor, QZColors::calendarPlainStyleDayNumberText());
        EXPECT_EQ(preferences->calendarDayNumberTextShadowAttributes()->foregroundColor, Color::calibratedWhite(1));
        EXPECT_EQ(preferences->calendarDayNumberFadedTextAttributes()->foregroundColor, Color::calibratedWhite(0.2, 0.3));
    }
}

TEST(CalendarPreferencesTest, DisplayModesOutsideTheThreeHaveNoConfigurationAndNoAttributes)
{
    const auto preferences = QZCalendarPreferences::make();
    // An out-of-range mode is accepted without clamping: lookup, current configuration and
    // attributes all come back null.
    for (int mode : {3, -1}) {
        EXPECT_EQ(preferences->configurationForDisplayMode(mode), nullptr);
        preferences->setDisplayMode(mode);
        EXPECT_EQ(preferences->currentConfiguration(), nullptr);
        EXPECT_EQ(preferences->calendarWeekdaysTextAttributes(), nullptr);
    }
}

TEST(CalendarPreferencesTest, ColoursFollowTheDrawingModeAndAttributesKeepTheColoursTheyWereBuiltWith)
{
    const auto preferences = QZCalendarPreferences::make();
    EXPECT_EQ(preferences->calendarWeekdaysHeaderText(), QZColors::calendarPlainStyleWeekdaysHeaderText());
    preferences->setUsesPlainStyleDrawingMode(false);
    // The colour getters follow the drawing mode at once, unlike attributes that are already
    // built.
    EXPECT_EQ(preferences->calendarWeekdaysHeaderText(), QZColors::calendarDeepPurpleWeekdaysHeaderText());
    EXPECT_EQ(preferences->calendarDayNumberFadedText(), QZColors::calendarDeepPurpleDayNumberFadedText());
    // Built before the switch: still the plain colour until rebuilt.
    EXPECT_EQ(preferences->calendarWeekdaysTextAttributes()->foregroundColor, QZColors::calendarPlainStyleWeekdaysHeaderText());
    // Rebuilds from the week configuration, which is the current one because the default display
    // mode is week.
    preferences->setupTextAttributesWithConfiguration(*preferences->weekConfiguration());
    EXPECT_EQ(preferences->calendarWeekdaysTextAttributes()->foregroundColor, QZColors::calendarDeepPurpleWeekdaysHeaderText());
}

TEST(CalendarPreferencesTest, TheControllersKeysAreObservable)
{
    const auto preferences = QZCalendarPreferences::make();
    int changes = 0;
    // The observation handles are held in a vector for the length of the test.
    std::vector<platform::KeyValueObservation> observations;
    for (const char* key : {"displayMode", "orderedDescending", "usesScopebar", "showScratchLayer", "autoHideScratchLayer"})
        observations.push_back(preferences->observe(QString::fromLatin1(key), platform::ObservingOptionNew,
                                                    [&](const platform::KeyValueChange&) { ++changes; }));
    preferences->setDisplayMode(1);
    preferences->setOrderedDescending(false);
    preferences->setUsesScopebar(false);
    preferences->setShowScratchLayer(false);
    preferences->setAutoHideScratchLayer(false);
    // One notification per key, because every setter moves its key away from the default checked
    // in the init test.
    EXPECT_EQ(changes, 5);
    EXPECT_EQ(preferences->valueForKey(QStringLiteral("displayMode")).toInt(), 1);
}
