/*
 * Declares the text-attribute keys, the display and selection modes, and the preferences object
 * that one calendar view shares among its controller and units. Readers ask for a configuration or
 * for attributes, which go through displayMode at each call, so changing the mode switches every
 * lookup at once. Colour roles likewise follow usesPlainStyleDrawingMode at each call, while text
 * attributes keep the colours they were built with. Setters backed by setAndNotify post a change
 * for their key; the rest assign quietly.
 */
#pragma once

#include "framework/calendar/QZCalendarVisualConfiguration.h"
#include "platform/core/Object.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Fill.h"

#include <QString>

// Keys of a configuration's text attributes (their values equal their names).
inline const QString kQZCalendarUnitHeadingTextAttributes = QStringLiteral("kQZCalendarUnitHeadingTextAttributes");
// Shadow variant of the heading: same size, boldness and kern, in the shadow colour role.
inline const QString kQZCalendarUnitHeadingTextShadowAttributes = QStringLiteral("kQZCalendarUnitHeadingTextShadowAttributes");
inline const QString kQZCalendarUnitHeadingMeasuringTextAttributes = QStringLiteral("kQZCalendarUnitHeadingMeasuringTextAttributes");
inline const QString kQZCalendarWeekdaysTextAttributes = QStringLiteral("kQZCalendarWeekdaysTextAttributes");
inline const QString kQZCalendarWeekdaysTextShadowAttributes = QStringLiteral("kQZCalendarWeekdaysTextShadowAttributes");
inline const QString kQZCalendarDayNumberTextAttributes = QStringLiteral("kQZCalendarDayNumberTextAttributes");
inline const QString kQZCalendarDayNumberTextNoItemsAttributes = QStringLiteral("kQZCalendarDayNumberTextNoItemsAttributes");
inline const QString kQZCalendarDayNumberTextShadowAttributes = QStringLiteral("kQZCalendarDayNumberTextShadowAttributes");
inline const QString kQZCalendarDayNumberNegativeAttributes = QStringLiteral("kQZCalendarDayNumberNegativeAttributes");
// setupTextAttributesWithConfiguration fills neither this key nor the faded shadow key below, so
// their getters answer null.
inline const QString kQZCalendarDayNumberNegativeShadowAttributes = QStringLiteral("kQZCalendarDayNumberNegativeShadowAttributes");
inline const QString kQZCalendarDayNumberFadedTextAttributes = QStringLiteral("kQZCalendarDayNumberFadedTextAttributes");
inline const QString kQZCalendarDayNumberFadedTextShadowAttributes = QStringLiteral("kQZCalendarDayNumberFadedTextShadowAttributes");

// Display modes of the calendar: a unit is a week, a month, or a small month of a grid.
enum QZCalendarDisplayMode : int { QZCalendarDisplayModeWeek = 0, QZCalendarDisplayModeMonth = 1, QZCalendarDisplayModeMini = 2 };
// What a click selects.
enum QZCalendarSelectionMode : int { QZCalendarSelectionModeItems = 0, QZCalendarSelectionModeDay = 1 };

// The settings of one calendar view, shared by its controller and every unit: display mode and
// behaviour switches, the chrome's colours and one visual configuration per display mode. `init`
// applies the plain style; setupDeepPurplePreferences() switches to the style with coloured
// tiles. Observed keys: "displayMode", "orderedDescending", "usesScopebar", "showScratchLayer"
// and "autoHideScratchLayer" (each setter call notifies once).
class QZCalendarPreferences : public platform::Object {
    PLATFORM_KEY_TABLE
public:
    using TextAttributes = platform::TextAttributes;
    using Color = platform::Color;

    // Runs setup(), so a new object already holds the plain-style preset with built text
    // attributes.
    QZCalendarPreferences();
    // Shared: QZCalendarObject keeps this as its preferences, so the controller and the units see
    // the same object.
    static std::shared_ptr<QZCalendarPreferences> make() { return std::make_shared<QZCalendarPreferences>(); }

    // Calling it again makes new configuration objects. Holders of earlier configuration Refs keep
    // the old ones, and raw pointers from configurationForDisplayMode then point at objects these
    // preferences no longer hold.
    void setup();
    // Assigns members directly, so no observer hears of these changes, orderedDescending and
    // showScratchLayer included.
    void setupPlainStylePreferences();
    // Call after construction, then setupTextAttributesWithConfiguration() for the three new
    // configurations.
    void setupDeepPurplePreferences();
    // Built with the colours of the current colour set: a change of usesPlainStyleDrawingMode
    // needs the attributes built again.
    void setupTextAttributesWithConfiguration(QZCalendarVisualConfiguration& configuration) const;

    static TextAttributes scopeBarTextAttributesWithTextColor(const Color& color);
    static TextAttributes calendarTextAttributes(double size, bool bold, const Color& color, double kern,
                                                 platform::LineBreakMode lineBreakMode);

    // None outside display modes 0–2.
    QZCalendarVisualConfiguration* configurationForDisplayMode(int displayMode) const;
    // Resolved from displayMode at every call, so it follows setDisplayMode at once.
    QZCalendarVisualConfiguration* currentConfiguration() const { return configurationForDisplayMode(m_displayMode); }
    // The Refs themselves change when a preset runs; week and month are distinct objects under
    // both presets.
    const QZCalendarVisualConfigurationRef& weekConfiguration() const { return m_weekConfiguration; }
    const QZCalendarVisualConfigurationRef& monthConfiguration() const { return m_monthConfiguration; }
    const QZCalendarVisualConfigurationRef& miniConfiguration() const { return m_miniConfiguration; }

    // The current configuration's attributes under a key; null when there are none.
    const TextAttributes* attributesForKey(const QString& key) const;
    // Each getter is attributesForKey on its key. They answer null after
    // setupDeepPurplePreferences until the new configurations get their attributes built.
    const TextAttributes* calendarUnitHeadingTextAttributes() const { return attributesForKey(kQZCalendarUnitHeadingTextAttributes); }
    const TextAttributes* calendarUnitHeadingTextShadowAttributes() const { return attributesForKey(kQZCalendarUnitHeadingTextShadowAttributes); }
    const TextAttributes* calendarUnitHeadingMeasuringTextAttributes() const { return attributesForKey(kQZCalendarUnitHeadingMeasuringTextAttributes); }
    const TextAttributes* calendarWeekdaysTextAttributes() const { return attributesForKey(kQZCalendarWeekdaysTextAttributes); }
    const TextAttributes* calendarWeekdaysTextShadowAttributes() const { return attributesForKey(kQZCalendarWeekdaysTextShadowAttributes); }
    const TextAttributes* calendarDayNumberTextAttributes() const { return attributesForKey(kQZCalendarDayNumberTextAttributes); }
    const TextAttributes* calendarDayNumberTextNoItemsAttributes() const { return attributesForKey(kQZCalendarDayNumberTextNoItemsAttributes); }
    const TextAttributes* calendarDayNumberTextShadowAttributes() const { return attributesForKey(kQZCalendarDayNumberTextShadowAttributes); }
    const TextAttributes* calendarDayNumberNegativeAttributes() const { return attributesForKey(kQZCalendarDayNumberNegativeAttributes); }
    const TextAttributes* calendarDayNumberNegativeShadowAttributes() const { return attributesForKey(kQZCalendarDayNumberNegativeShadowAttributes); }
    const TextAttributes* calendarDayNumberFadedTextAttributes() const { return attributesForKey(kQZCalendarDayNumberFadedTextAttributes); }
    const TextAttributes* calendarDayNumberFadedTextShadowAttributes() const { return attributesForKey(kQZCalendarDayNumberFadedTextShadowAttributes); }

    // Colour roles of the current colour set (plain or deep purple).
    Color calendarWeekdaysHeaderText() const;
    Color calendarWeekdaysHeaderTextShadow() const;
    Color calendarDayNumberText() const;
    Color calendarDayNumberTextNoItems() const;
    Color calendarDayNumberTextShadow() const;
    Color calendarDayNumberTextNegative() const;
    Color calendarDayNumberFadedText() const;

    // Built by setup() in white and not rebuilt on a style change.
    const TextAttributes& scopeBarTextAttributes() const { return m_scopeBarTextAttributes; }
    void setScopeBarTextAttributes(const TextAttributes& attributes) { m_scopeBarTextAttributes = attributes; }
    int displayMode() const { return m_displayMode; }
    // Posts a change for "displayMode" through setAndNotify; currentConfiguration and every
    // attribute getter follow the new value.
    void setDisplayMode(int mode) { setAndNotify(m_displayMode, mode, QStringLiteral("displayMode")); }
    bool orderedDescending() const { return m_orderedDescending; }
    void setOrderedDescending(bool on) { setAndNotify(m_orderedDescending, on, QStringLiteral("orderedDescending")); }
    int selectionMode() const { return m_selectionMode; }
    // Stores the mode without a change notice. The deep purple preset sets day selection, the
    // plain one item selection.
    void setSelectionMode(int mode) { m_selectionMode = mode; }
    bool usesScopebar() const { return m_usesScopebar; }
    void setUsesScopebar(bool on) { setAndNotify(m_usesScopebar, on, QStringLiteral("usesScopebar")); }
    // A fill: the plain preset uses the view background colour, the deep purple one an image
    // pattern.
    const platform::Fill& backgroundTexture() const { return m_backgroundTexture; }
    void setBackgroundTexture(const platform::Fill& fill) { m_backgroundTexture = fill; }
    bool usesFadeLayers() const { return m_usesFadeLayers; }
    void setUsesFadeLayers(bool on) { m_usesFadeLayers = on; }
    const Color& backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const Color& color) { m_backgroundColor = color; }
    const Color& scopeBarLineColor() const { return m_scopeBarLineColor; }
    void setScopeBarLineColor(const Color& color) { m_scopeBarLineColor = color; }
    const Color& fadeShadowColor() const { return m_fadeShadowColor; }
    void setFadeShadowColor(const Color& color) { m_fadeShadowColor = color; }
    // Only sets the flag; the colour role getters switch with it at their next call.
    bool usesPlainStyleDrawingMode() const { return m_usesPlainStyleDrawingMode; }
    void setUsesPlainStyleDrawingMode(bool on) { m_usesPlainStyleDrawingMode = on; }
    bool colorizesOutOfRangeUnits() const { return m_colorizesOutOfRangeUnits; }
    void setColorizesOutOfRangeUnits(bool on) { m_colorizesOutOfRangeUnits = on; }
    bool supportsDayHighlight() const { return m_supportsDayHighlight; }
    void setSupportsDayHighlight(bool on) { m_supportsDayHighlight = on; }
    bool transparentBackground() const { return m_transparentBackground; }
    void setTransparentBackground(bool on) { m_transparentBackground = on; }
    bool showScratchLayer() const { return m_showScratchLayer; }
    // Both scratch switches are turned on by the plain preset; the deep purple preset leaves them
    // as they were.
    void setShowScratchLayer(bool on) { setAndNotify(m_showScratchLayer, on, QStringLiteral("showScratchLayer")); }
    bool autoHideScratchLayer() const { return m_autoHideScratchLayer; }
    void setAutoHideScratchLayer(bool on) { setAndNotify(m_autoHideScratchLayer, on, QStringLiteral("autoHideScratchLayer")); }

private:
    TextAttributes m_scopeBarTextAttributes;
    // Null until setupPlainStylePreferences runs in setup(); every later preset replaces all
    // three.
    QZCalendarVisualConfigurationRef m_weekConfiguration;
    QZCalendarVisualConfigurationRef m_monthConfiguration;
    QZCalendarVisualConfigurationRef m_miniConfiguration;
    // Several of these defaults are overwritten during construction: setup() leaves usesScopebar
    // true, and the plain preset leaves orderedDescending true.
    int m_displayMode = QZCalendarDisplayModeWeek;
    bool m_orderedDescending = false;
    int m_selectionMode = QZCalendarSelectionModeItems;
    bool m_usesScopebar = false;
    platform::Fill m_backgroundTexture;
    bool m_usesFadeLayers = false;
    Color m_backgroundColor;
    Color m_scopeBarLineColor;
    Color m_fadeShadowColor;
    // False by default, but the plain preset that construction runs sets it true, so colour roles
    // start on the plain set.
    bool m_usesPlainStyleDrawingMode = false;
    bool m_colorizesOutOfRangeUnits = false;
    // supportsDayHighlight and transparentBackground are set only by the plain preset.
    bool m_supportsDayHighlight = false;
    bool m_transparentBackground = false;
    bool m_showScratchLayer = false;
    bool m_autoHideScratchLayer = false;
};

using QZCalendarPreferencesRef = std::shared_ptr<QZCalendarPreferences>;
