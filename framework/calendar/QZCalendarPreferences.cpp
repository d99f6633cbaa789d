/*
 * Builds the calendar preferences' default state and the text attributes of each visual
 * configuration. Construction runs setup(), which sets white scope-bar attributes, turns the scope
 * bar on, picks week mode and applies the plain-style preset. Only then does it build text
 * attributes for the three configurations, because the preset both creates them and sets the flag
 * the colour roles read. Text attributes are looked up through the current display mode's
 * configuration, while colour roles are chosen at each call from usesPlainStyleDrawingMode.
 */
#include "framework/calendar/QZCalendarPreferences.h"

#include "framework/drawing/QZColors.h"
#include "platform/graphics/Font.h"

using platform::Color;
using platform::Font;
using platform::LineBreakMode;
using platform::TextAttributes;

// Built once on first call and chained after Object's table. It also lists selectionMode and
// transparentBackground, whose setters assign without a change notice.
const platform::KeyTable& QZCalendarPreferences::staticKeyTable()
{
    using P = QZCalendarPreferences;
    static const platform::KeyTable table =
        platform::KeyTableBuilder<P>(&Object::staticKeyTable())
            .property(QStringLiteral("displayMode"), &P::displayMode, &P::setDisplayMode)
            .property(QStringLiteral("orderedDescending"), &P::orderedDescending, &P::setOrderedDescending)
            .property(QStringLiteral("selectionMode"), &P::selectionMode, &P::setSelectionMode)
            .property(QStringLiteral("usesScopebar"), &P::usesScopebar, &P::setUsesScopebar)
            .property(QStringLiteral("transparentBackground"), &P::transparentBackground, &P::setTransparentBackground)
            .property(QStringLiteral("showScratchLayer"), &P::showScratchLayer, &P::setShowScratchLayer)
            .property(QStringLiteral("autoHideScratchLayer"), &P::autoHideScratchLayer, &P::setAutoHideScratchLayer)
            .build();
    return table;
}

QZCalendarPreferences::QZCalendarPreferences()
{
    setup();
}

void QZCalendarPreferences::setup()
{
    // White whatever the style preset; setScopeBarTextAttributes is the only other place it
    // changes.
    m_scopeBarTextAttributes = scopeBarTextAttributesWithTextColor(Color::white());
    m_usesScopebar = true;
    m_displayMode = QZCalendarDisplayModeWeek;
    setupPlainStylePreferences();
    // Week and month configurations are separate objects even when one is a copy, so each gets its
    // own attribute map.
    for (const QZCalendarVisualConfigurationRef& configuration : {m_weekConfiguration, m_monthConfiguration, m_miniConfiguration})
        setupTextAttributesWithConfiguration(*configuration);
}

TextAttributes QZCalendarPreferences::scopeBarTextAttributesWithTextColor(const Color& color)
{
    TextAttributes attributes;
    // Small system font, truncated at the tail, with no kerning; alignment keeps ParagraphStyle's
    // default.
    attributes.font = Font::systemFont(Font::smallSystemFontSize());
    attributes.foregroundColor = color;
    attributes.paragraphStyle = platform::ParagraphStyle{.lineBreakMode = LineBreakMode::TruncateTail};
    attributes.kern = 0.0;
    return attributes;
}

TextAttributes QZCalendarPreferences::calendarTextAttributes(double size, bool bold, const Color& color, double kern,
                                                             LineBreakMode lineBreakMode)
{
    TextAttributes attributes;
    // The kern is narrowed to float; alignment is always left.
    attributes.font = bold ? Font::boldSystemFont(size) : Font::systemFont(size);
    attributes.foregroundColor = color;
    attributes.paragraphStyle = platform::ParagraphStyle{.alignment = platform::TextAlignment::Left, .lineBreakMode = lineBreakMode};
    attributes.kern = static_cast<float>(kern);
    return attributes;
}

void QZCalendarPreferences::setupTextAttributesWithConfiguration(QZCalendarVisualConfiguration& configuration) const
{
    // Sizes come from the configuration being filled; colours are read from the current colour set
    // at this moment.
    const double heading = configuration.fontSizeHeading;
    const double dayNames = configuration.fontSizeDayNames;
    const double numbers = configuration.fontSizeDayNumbers;
    const bool boldNames = configuration.usesBoldDayNames;
    constexpr LineBreakMode tail = LineBreakMode::TruncateTail;
    constexpr LineBreakMode clip = LineBreakMode::Clip;
    QZCalendarTextAttributes attributes;
    attributes.insert(kQZCalendarUnitHeadingTextAttributes, calendarTextAttributes(heading, true, calendarWeekdaysHeaderText(), 0.7, tail));
    // Same font, colour and kern as the heading entry above; only the line break differs, clipping
    // instead of truncating.
    attributes.insert(kQZCalendarUnitHeadingMeasuringTextAttributes,
                      calendarTextAttributes(heading, true, calendarWeekdaysHeaderText(), 0.7, clip));
    attributes.insert(kQZCalendarWeekdaysTextAttributes, calendarTextAttributes(dayNames, boldNames, calendarWeekdaysHeaderText(), 0.5, clip));
    attributes.insert(kQZCalendarDayNumberTextAttributes, calendarTextAttributes(numbers, false, calendarDayNumberText(), 0, clip));
    attributes.insert(kQZCalendarDayNumberTextNoItemsAttributes,
                      calendarTextAttributes(numbers, false, calendarDayNumberTextNoItems(), 0, clip));
    // Negative and faded numbers differ from the plain number entry only in colour.
    attributes.insert(kQZCalendarDayNumberNegativeAttributes, calendarTextAttributes(numbers, false, calendarDayNumberTextNegative(), 0, clip));
    attributes.insert(kQZCalendarDayNumberFadedTextAttributes, calendarTextAttributes(numbers, false, calendarDayNumberFadedText(), 0, clip));
    attributes.insert(kQZCalendarUnitHeadingTextShadowAttributes,
                      calendarTextAttributes(heading, true, calendarWeekdaysHeaderTextShadow(), 0.7, tail));
    attributes.insert(kQZCalendarWeekdaysTextShadowAttributes,
                      calendarTextAttributes(dayNames, boldNames, calendarWeekdaysHeaderTextShadow(), 0.5, clip));
    attributes.insert(kQZCalendarDayNumberTextShadowAttributes, calendarTextAttributes(numbers, false, calendarDayNumberTextShadow(), 0, clip));
    // Replaces the configuration's whole map.
    configuration.setTextAttributes(std::move(attributes));
}

QZCalendarVisualConfiguration* QZCalendarPreferences::configurationForDisplayMode(int displayMode) const
{
    // Other values are reachable because setDisplayMode stores any int. They give null, which
    // makes currentConfiguration and every attribute getter answer null.
    switch (displayMode) {
    case QZCalendarDisplayModeWeek: return m_weekConfiguration.get();
    case QZCalendarDisplayModeMonth: return m_monthConfiguration.get();
    case QZCalendarDisplayModeMini: return m_miniConfiguration.get();
    default: return nullptr;
    }
}

const TextAttributes* QZCalendarPreferences::attributesForKey(const QString& key) const
{
    const QZCalendarVisualConfiguration* configuration = currentConfiguration();
    // Null either when the display mode has no configuration or when its text attributes were
    // never built.
    if (!configuration || !configuration->textAttributes())
        return nullptr;
    const auto found = configuration->textAttributes()->constFind(key);
    // The pointer refers into the configuration's own map, not a copy.
    return found == configuration->textAttributes()->constEnd() ? nullptr : &found.value();
}

// Expands to one getter per role that chooses, at each call, between the plain-style and the deep
// purple colour of that role in QZColors. For example, calendarDayNumberText returns
// calendarPlainStyleDayNumberText while the plain flag is set.
#define QZ_CALENDAR_COLOR_ROLE(Role)                                                                                   \
    Color QZCalendarPreferences::calendar##Role() const                                                                \
    {                                                                                                                  \
        return m_usesPlainStyleDrawingMode ? QZColors::calendarPlainStyle##Role() : QZColors::calendarDeepPurple##Role(); \
    }
QZ_CALENDAR_COLOR_ROLE(WeekdaysHeaderText)
QZ_CALENDAR_COLOR_ROLE(WeekdaysHeaderTextShadow)
QZ_CALENDAR_COLOR_ROLE(DayNumberText)
QZ_CALENDAR_COLOR_ROLE(DayNumberTextNoItems)
QZ_CALENDAR_COLOR_ROLE(DayNumberTextShadow)
QZ_CALENDAR_COLOR_ROLE(DayNumberTextNegative)
QZ_CALENDAR_COLOR_ROLE(DayNumberFadedText)
#undef QZ_CALENDAR_COLOR_ROLE
