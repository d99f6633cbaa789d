// The two style presets of the calendar preferences and the configurations they make.
#include "framework/calendar/QZCalendarPreferences.h"

#include "framework/drawing/QZColors.h"
#include "framework/drawing/QZImageCache.h"
#include "platform/graphics/Font.h"

#include <cmath>

using platform::Color;
using platform::Font;

namespace {

// The platform's system and small system font sizes.
double systemSize() { return Font::systemFontSize(); }
// Every preset font size below is a multiple of these sizes, read when the configuration is made.
// A later change of the platform's sizes is not picked up until a preset runs again.
double smallSize() { return Font::smallSystemFontSize(); }

// The plain week configuration, also copied for month. Its size is limited only to a height range
// of 130–240, and only the heading size is cut to a whole number. With a system size of 13 the
// heading is trunc(18.2) = 18, while day names with a small size of 11 stay at 10.45.
QZCalendarVisualConfigurationRef macRegularConfiguration()
{
    return QZCalendarVisualConfiguration::make({
        .name = QStringLiteral("mac-regular"),
        .unitSpacing = 1,
        .unitMinimumSize = QSizeF(0, 130),
        .unitMaximumSize = QSizeF(0, 240),
        .unitHeadingSpacingLeftRight = 4,
        .unitHeadingSpacingTop = 4,
        .unitHeadingSpacingBottom = 4,
        .unitDayLabelSpacing = 2,
        .unitHeaderContentSpacing = 3,
        .unitDayCellSpacing = 1,
        .unitDayNumberSpacing = {.left = 4, .right = 2, .top = 1, .bottom = 0},
        .unitDayNumberRadius = 6,
        .unitScratchArea = 1.2,
        .supportsScratchLayer = true,
        .fontSizeHeading = std::trunc(1.4 * systemSize()),
        .fontSizeDayNames = 0.95 * smallSize(),
        .fontSizeDayNumbers = 0.9 * smallSize(),
    });
}

// Plain mini months: at least 200 wide, at most 400 high, fillsDay on and a smaller number radius;
// no scratch area or scratch layer support is set.
QZCalendarVisualConfigurationRef macMiniConfiguration()
{
    return QZCalendarVisualConfiguration::make({
        .name = QStringLiteral("mac-mini"),
        .fillsDay = true,
        .unitSpacing = 1,
        .unitMinimumSize = QSizeF(200, 0),
        .unitMaximumSize = QSizeF(0, 400),
        .unitHeadingSpacingLeftRight = 4,
        .unitHeadingSpacingTop = 4,
        .unitHeadingSpacingBottom = 4,
        .unitDayLabelSpacing = 2,
        .unitHeaderContentSpacing = 3,
        .unitDayCellSpacing = 1,
        .unitDayNumberSpacing = {.left = 4, .right = 2, .top = 1, .bottom = 0},
        .unitDayNumberRadius = 4,
        .fontSizeHeading = std::trunc(1.1 * systemSize()),
        .fontSizeDayNames = 0.82 * smallSize(),
        .fontSizeDayNumbers = 0.75 * smallSize(),
    });
}

// "ios-week" and "ios-month" differ in their smallest size, cell border, item spacing and shrink.
QZCalendarVisualConfigurationRef deepPurpleUnitConfiguration(const QString& name, QSizeF minimumSize, double cellBorder,
                                                             double itemSpacing, double minShrink)
{
    // All three font sizes are whole numbers here; with a small size of 11, day names are
    // trunc(10.45) = 10 and day numbers trunc(9.9) = 9.
    return QZCalendarVisualConfiguration::make({
        .name = name,
        .usesUppercaseDayNames = true,
        .usesBoldDayNames = true,
        .fillsDay = true,
        .unitMargin = 6,
        .unitBorder = 4,
        .unitMinimumSize = minimumSize,
        .unitBorderRadius = 6,
        .unitHeadingSpacingLeftRight = 4,
        .unitHeadingSpacingTop = 4,
        .unitHeadingSpacingBottom = 10,
        .unitDayLabelSpacing = 2,
        .unitDayNumbersOnTop = true,
        .unitHeaderContentSpacing = 4,
        .unitDayCellSpacing = 1,
        .unitDayCellBorder = cellBorder,
        .unitDayItemSpacing = itemSpacing,
        .unitDayItemMaxSize = QSizeF(40, 40),
        .unitDayItemMinShrink = minShrink,
        .unitDayItemOverlap = 0.65,
        .unitDayNumberSpacing = {.left = 4, .right = 2, .top = 1, .bottom = 0},
        .unitDayNumberRadius = 6,
        .unitScratchArea = 1.2,
        .supportsScratchLayer = true,
        .fontSizeHeading = std::trunc(1.7 * systemSize()),
        .fontSizeDayNames = std::trunc(0.95 * smallSize()),
        .fontSizeDayNumbers = std::trunc(0.9 * smallSize()),
    });
}

// The deep purple mini: items up to 16×16, a tighter heading and a bottom day number spacing of
// −1. No item shrink or scratch settings are given.
QZCalendarVisualConfigurationRef deepPurpleMiniConfiguration()
{
    return QZCalendarVisualConfiguration::make({
        .name = QStringLiteral("ios-mini"),
        .usesUppercaseDayNames = true,
        .usesBoldDayNames = true,
        .fillsDay = true,
        .unitMargin = 6,
        .unitBorder = 4,
        .unitMinimumSize = QSizeF(256, 250),
        .unitBorderRadius = 6,
        .unitHeadingSpacingLeftRight = 4,
        .unitHeadingSpacingTop = 1,
        .unitHeadingSpacingBottom = 5,
        .unitDayLabelSpacing = 2,
        .unitDayNumbersOnTop = true,
        .unitHeaderContentSpacing = 2,
        .unitDayCellSpacing = 1,
        .unitDayCellBorder = 2,
        .unitDayItemSpacing = 1,
        .unitDayItemMaxSize = QSizeF(16, 16),
        .unitDayItemOverlap = 0.65,
        .unitDayNumberSpacing = {.left = 2, .right = 1, .top = 0, .bottom = -1},
        .unitDayNumberRadius = 4,
        .fontSizeHeading = std::trunc(1.1 * systemSize()),
        .fontSizeDayNames = 0.82 * smallSize(),
        .fontSizeDayNumbers = 0.7 * smallSize(),
    });
}

} // namespace

// Also sets behaviour switches (ordering, selection, day highlight, transparency, scratch layer)
// that the deep purple preset leaves as they are, so applying deep purple after this keeps them.
void QZCalendarPreferences::setupPlainStylePreferences()
{
    // The texture is the plain view colour itself, the same as the background colour.
    m_backgroundTexture = QZColors::viewBackgroundColor();
    m_backgroundColor = QZColors::viewBackgroundColor();
    m_usesFadeLayers = false;
    m_scopeBarLineColor = Color::calibratedWhite(0.5, 0.3);
    m_fadeShadowColor = QZColors::gray30();
    m_usesPlainStyleDrawingMode = true;
    m_orderedDescending = true;
    m_selectionMode = QZCalendarSelectionModeItems;
    m_colorizesOutOfRangeUnits = true;
    m_supportsDayHighlight = true;
    m_transparentBackground = true;
    m_showScratchLayer = true;
    m_autoHideScratchLayer = true;

    // Fresh configurations without text attributes; setup() builds them right after this returns.
    m_weekConfiguration = macRegularConfiguration();
    // Copied before the month-only flag below is set, so that flag lands on the month alone.
    m_monthConfiguration = m_weekConfiguration->copy(); // the same name: told apart by object
    m_miniConfiguration = macMiniConfiguration();
    m_monthConfiguration->autoAdjustUnitsToFillClientHeight = true;
    // Only the plain preset sets these mini flags; the deep purple mini keeps its configuration's
    // defaults for them.
    m_miniConfiguration->mustDisplayMultipleUnits = true;
    m_miniConfiguration->canDisplayMultipleColumns = true;
}

void QZCalendarPreferences::setupDeepPurplePreferences()
{
    // A click selects a day here, which the day marker frames.
    m_selectionMode = QZCalendarSelectionModeDay;
    m_backgroundTexture = platform::Fill::pattern(QZImageCache::imageNamed(QStringLiteral("QZCalendarBackgroundTexture-white")));
    m_usesFadeLayers = true;
    m_backgroundColor = QZColors::calendarBackgroundColor();
    m_scopeBarLineColor = QZColors::viewBackgroundColor();
    m_fadeShadowColor = QZColors::gray30();
    // From here on the colour roles answer the deep purple set, including for any text attributes
    // built afterwards.
    m_usesPlainStyleDrawingMode = false;
    m_colorizesOutOfRangeUnits = true;
    // Week: height at least 150, cell border 5, item spacing 3, items shrinking to 0.6. Month: no
    // minimum size, border 4, spacing 1, shrink to 0.8.
    m_weekConfiguration = deepPurpleUnitConfiguration(QStringLiteral("ios-week"), QSizeF(0, 150), 5, 3, 0.6);
    m_monthConfiguration = deepPurpleUnitConfiguration(QStringLiteral("ios-month"), QSizeF(0, 0), 4, 1, 0.8);
    // Unlike the plain preset, nothing here sets the month's auto-adjust or the mini's
    // multiple-unit flags.
    m_miniConfiguration = deepPurpleMiniConfiguration();
}
