/*
 * Declares the settings object of one value-range bar. It derives from platform::Object for
 * key-named, observable properties and from QZMarkerPreferences, whose bubble text style getters
 * it answers from stored attributes. Fields get in-class defaults, then the constructor runs
 * setup, which assigns the same values and also fills the text styles that only it builds. Every
 * setter but setIsInteractive is a plain store that tells nobody. The background shadow is
 * optional: the marker getter turns an unset one into empty attributes, while the IfAny getter
 * lets callers tell the two apart.
 */
#pragma once

#include "framework/controls/QZMarkerPreferences.h"
#include "platform/core/Object.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Color.h"

#include <optional>
#include <vector>

// The settings of one value-range bar, and the bubble text styles its value markers ask for.
// "isInteractive" is observable: the editor and its markers follow it.
class QZValueRangesViewPreferences : public platform::Object, public QZMarkerPreferences {
    // Pairs with staticKeyTable in the source file, which names isInteractive, smallSize and
    // markerAttachment.
    PLATFORM_KEY_TABLE
public:
    using TextAttributes = platform::TextAttributes;
    using OptionalTextAttributes = std::optional<platform::TextAttributes>;

    // Without setup the text styles would stay default-constructed, since no initializer fills
    // them.
    QZValueRangesViewPreferences() { setup(); }
    // Every default.
    void setup();

    // Font of the size (bold or regular system font); colour the given one, else the palette's
    // label colour; a paragraph style only when truncation or centring is asked for.
    static TextAttributes textAttributesWithSize(double size, bool bold, bool lineBreak, bool centered,
                                                 const platform::Color& textColor);
    // Regular system font of 0.8 of the small system font size.
    static TextAttributes bubbleTextAttributes(const platform::Color& color);
    // Regular or bold system font at the given size and colour, with no paragraph style.
    static TextAttributes bubbleTextAttributes(const platform::Color& color, double fontSize, bool bold);
    // Shared by setup and the one-argument bubble overload.
    static double bubbleFontSize();

    // The marker text styles.
    TextAttributes markerBubbleNormalTextAttributes() const override { return m_normal; }
    TextAttributes markerBubbleAttentionTextAttributes() const override { return m_attention; }
    TextAttributes markerBubbleSelectedTextAttributes() const override { return m_selected; }
    TextAttributes markerBubbleBackgroundTextAttributes() const override { return m_background; }
    TextAttributes markerBubbleNormalTextShadowAttributes() const override { return m_normalShadow; }
    TextAttributes markerBubbleAttentionTextShadowAttributes() const override { return m_attentionShadow; }
    TextAttributes markerBubbleSelectedTextShadowAttributes() const override { return m_selectedShadow; }
    // An unset background shadow comes back as default-constructed attributes.
    TextAttributes markerBubbleBackgroundTextShadowAttributes() const override { return m_backgroundShadow.value_or(TextAttributes()); }
    const TextAttributes& markerBubbleBigTextAttributes() const { return m_big; }
    const TextAttributes& markerBubbleBigTextShadowAttributes() const { return m_bigShadow; }
    // Lets callers tell an unset background shadow from an empty one.
    const OptionalTextAttributes& markerBubbleBackgroundTextShadowAttributesIfAny() const { return m_backgroundShadow; }
    // These setters only store the style; no observer is notified.
    void setMarkerBubbleNormalTextAttributes(const TextAttributes& a) { m_normal = a; }
    void setMarkerBubbleNormalTextShadowAttributes(const TextAttributes& a) { m_normalShadow = a; }
    void setMarkerBubbleBigTextAttributes(const TextAttributes& a) { m_big = a; }
    void setMarkerBubbleBigTextShadowAttributes(const TextAttributes& a) { m_bigShadow = a; }
    void setMarkerBubbleAttentionTextAttributes(const TextAttributes& a) { m_attention = a; }
    void setMarkerBubbleAttentionTextShadowAttributes(const TextAttributes& a) { m_attentionShadow = a; }
    void setMarkerBubbleSelectedTextAttributes(const TextAttributes& a) { m_selected = a; }
    void setMarkerBubbleSelectedTextShadowAttributes(const TextAttributes& a) { m_selectedShadow = a; }
    void setMarkerBubbleBackgroundTextAttributes(const TextAttributes& a) { m_background = a; }
    void setMarkerBubbleBackgroundTextShadowAttributes(const OptionalTextAttributes& a) { m_backgroundShadow = a; }

    // Dividers can be dragged, ranges clicked, the editor takes the keyboard.
    bool isInteractive() const { return m_isInteractive; }
    // Notifies observers only when the value changes, unlike the plain setters around it.
    void setIsInteractive(bool interactive);
    // Dividers are made (hidden) even while not interactive; the bar keeps the larger inset.
    bool canActivate() const { return m_canActivate; }
    void setCanActivate(bool can) { m_canActivate = can; }
    bool fillUsingColorGradient() const { return m_fillUsingColorGradient; }
    void setFillUsingColorGradient(bool fill) { m_fillUsingColorGradient = fill; }
    bool transparentBackground() const { return m_transparentBackground; }
    void setTransparentBackground(bool transparent) { m_transparentBackground = transparent; }
    // Bar 8 points high with an overhang of 15 instead of 14 and 25.
    bool smallSize() const { return m_smallSize; }
    // Named in the key table as well, but the setter itself is a plain store.
    void setSmallSize(bool small) { m_smallSize = small; }
    // 0 alternate starting above, 1 alternate starting below, 2 all above, 3 all below, 4 per range.
    int markerAttachment() const { return m_markerAttachment; }
    // Default 0: markers alternate, starting above.
    void setMarkerAttachment(int attachment) { m_markerAttachment = attachment; }
    const platform::Color& markerTintColor() const { return m_markerTintColor; }
    void setMarkerTintColor(const platform::Color& color) { m_markerTintColor = color; }
    bool permanentlyHighlightClickedRange() const { return m_permanentlyHighlightClickedRange; }
    void setPermanentlyHighlightClickedRange(bool on) { m_permanentlyHighlightClickedRange = on; }
    bool fixedMaximumDividers() const { return m_fixedMaximumDividers; }
    void setFixedMaximumDividers(bool fixed) { m_fixedMaximumDividers = fixed; }
    bool alwaysMoveNeighbors() const { return m_alwaysMoveNeighbors; }
    void setAlwaysMoveNeighbors(bool on) { m_alwaysMoveNeighbors = on; }
    bool alwaysUsePrecisionMovements() const { return m_alwaysUsePrecisionMovements; }
    void setAlwaysUsePrecisionMovements(bool on) { m_alwaysUsePrecisionMovements = on; }
    bool allDividersFixed() const { return m_allDividersFixed; }
    void setAllDividersFixed(bool fixed) { m_allDividersFixed = fixed; }
    bool shouldTryToAvoidMarkerOverlaps() const { return m_shouldTryToAvoidMarkerOverlaps; }
    void setShouldTryToAvoidMarkerOverlaps(bool on) { m_shouldTryToAvoidMarkerOverlaps = on; }
    bool autoAdjustBoundaryValues() const { return m_autoAdjustBoundaryValues; }
    void setAutoAdjustBoundaryValues(bool on) { m_autoAdjustBoundaryValues = on; }
    // Step factors of the automatic shift, used in turn; none means 1.
    const std::optional<std::vector<double>>& autoAdjustmentAccelerationFactors() const { return m_autoAdjustmentAccelerationFactors; }
    // Takes the vector by value and moves it in.
    void setAutoAdjustmentAccelerationFactors(std::optional<std::vector<double>> factors) { m_autoAdjustmentAccelerationFactors = std::move(factors); }
    bool interactiveRanges() const { return m_interactiveRanges; }
    void setInteractiveRanges(bool on) { m_interactiveRanges = on; }
    bool drawBorderedRanges() const { return m_drawBorderedRanges; }
    void setDrawBorderedRanges(bool on) { m_drawBorderedRanges = on; }
    // Negative: half the bar height, a pill.
    double rangesBackgroundRadius() const { return m_rangesBackgroundRadius; }
    void setRangesBackgroundRadius(double radius) { m_rangesBackgroundRadius = radius; }
    const platform::Color& auxiliaryMarkerColor() const { return m_auxiliaryMarkerColor; }
    void setAuxiliaryMarkerColor(const platform::Color& color) { m_auxiliaryMarkerColor = color; }
    const OptionalTextAttributes& auxiliaryMarkerTextAttributes() const { return m_auxiliaryMarkerTextAttributes; }
    void setAuxiliaryMarkerTextAttributes(const OptionalTextAttributes& a) { m_auxiliaryMarkerTextAttributes = a; }

private:
    // Filled by setup, not by initializers.
    TextAttributes m_normal, m_normalShadow, m_big, m_bigShadow, m_attention, m_attentionShadow, m_selected,
        m_selectedShadow, m_background;
    // Unset by default, which leaves the background style without a shadow.
    OptionalTextAttributes m_backgroundShadow;
    // These values match what setup assigns, so a changed default has to be changed in both
    // places.
    bool m_isInteractive = true;
    bool m_canActivate = false;
    bool m_fillUsingColorGradient = false;
    bool m_transparentBackground = false;
    bool m_smallSize = false;
    int m_markerAttachment = 0;
    platform::Color m_markerTintColor;
    bool m_permanentlyHighlightClickedRange = false;
    // On by default, as are isInteractive, interactiveRanges and drawBorderedRanges.
    bool m_fixedMaximumDividers = true;
    bool m_alwaysMoveNeighbors = false;
    bool m_alwaysUsePrecisionMovements = false;
    bool m_allDividersFixed = false;
    bool m_shouldTryToAvoidMarkerOverlaps = false;
    bool m_autoAdjustBoundaryValues = false;
    // An empty vector counts the same as unset.
    std::optional<std::vector<double>> m_autoAdjustmentAccelerationFactors;
    bool m_interactiveRanges = true;
    bool m_drawBorderedRanges = true;
    double m_rangesBackgroundRadius = -1.0;
    platform::Color m_auxiliaryMarkerColor;
    OptionalTextAttributes m_auxiliaryMarkerTextAttributes;
};
