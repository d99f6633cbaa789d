/*
 * Sets the defaults of the value-range bar settings and builds the bubble text styles the markers
 * use, each a text style paired with its shadow. The constructor runs setup, which reassigns every
 * field, so a later call restores all defaults. setIsInteractive notifies observers only on a real
 * change, and three properties are reachable by name through the key table. The static helpers
 * build system-font text attributes and keep no state.
 */
#include "framework/controls/QZValueRangesViewPreferences.h"

#include "framework/drawing/QZColors.h"
#include "platform/graphics/Font.h"

using platform::Color;
using platform::Font;
using platform::TextAttributes;

const platform::KeyTable& QZValueRangesViewPreferences::staticKeyTable()
{
    using P = QZValueRangesViewPreferences;
    // Built once and chained to Object's table. Only these three names resolve to their getters
    // and setters here.
    static const platform::KeyTable table =
        platform::KeyTableBuilder<P>(&Object::staticKeyTable())
            .property(QStringLiteral("isInteractive"), &P::isInteractive, &P::setIsInteractive)
            .property(QStringLiteral("smallSize"), &P::smallSize, &P::setSmallSize)
            .property(QStringLiteral("markerAttachment"), &P::markerAttachment, &P::setMarkerAttachment)
            .build();
    return table;
}

double QZValueRangesViewPreferences::bubbleFontSize()
{
    // Example: a small system font size of 11 points gives bubbles of 8.8.
    return 0.8 * Font::smallSystemFontSize();
}

void QZValueRangesViewPreferences::setup()
{
    const double size = bubbleFontSize();
    // Dark text with a light shadow for the normal, big and attention styles; the selected style
    // is inverted, light on dark.
    m_normal = bubbleTextAttributes(Color::calibratedWhite(0.0), size, false);
    m_normalShadow = bubbleTextAttributes(Color::calibratedWhite(1.0), size, false);
    // Only the big style and its shadow are bold.
    m_big = bubbleTextAttributes(Color::calibratedWhite(0.0), size, true);
    m_bigShadow = bubbleTextAttributes(Color::calibratedWhite(1.0), size, true);
    m_attention = bubbleTextAttributes(Color::calibratedWhite(0.14), size, false);
    m_attentionShadow = bubbleTextAttributes(Color::calibratedWhite(1.0, 0.8), size, false);
    m_selected = bubbleTextAttributes(Color::calibratedWhite(0.95), size, false);
    m_selectedShadow = bubbleTextAttributes(Color::calibratedWhite(0.0), size, false);
    // Mid-grey text with no shadow: the background shadow stays unset.
    m_background = bubbleTextAttributes(Color::calibratedWhite(0.4), size, false);
    m_backgroundShadow.reset();
    m_isInteractive = true;
    m_canActivate = false;
    m_fillUsingColorGradient = false;
    m_transparentBackground = false;
    m_smallSize = false;
    m_markerAttachment = 0;
    m_markerTintColor = Color();
    m_permanentlyHighlightClickedRange = false;
    m_fixedMaximumDividers = true;
    m_alwaysMoveNeighbors = false;
    m_alwaysUsePrecisionMovements = false;
    m_allDividersFixed = false;
    m_shouldTryToAvoidMarkerOverlaps = false;
    m_autoAdjustBoundaryValues = false;
    m_autoAdjustmentAccelerationFactors.reset();
    m_interactiveRanges = true;
    m_drawBorderedRanges = true;
    m_rangesBackgroundRadius = -1.0;
    m_auxiliaryMarkerColor = Color();
    m_auxiliaryMarkerTextAttributes.reset();
}

void QZValueRangesViewPreferences::setIsInteractive(bool interactive)
{
    // Equal values are skipped, so observers hear only real changes.
    if (interactive != m_isInteractive)
        setAndNotify(m_isInteractive, interactive, QStringLiteral("isInteractive"));
}

TextAttributes QZValueRangesViewPreferences::textAttributesWithSize(double size, bool bold, bool lineBreak,
                                                                    bool centered, const Color& textColor)
{
    TextAttributes attributes;
    attributes.font = bold ? Font::boldSystemFont(size) : Font::systemFont(size);
    attributes.foregroundColor = textColor ? textColor : QZColors::labelColor();
    if (lineBreak || centered) {
        platform::ParagraphStyle paragraph;
        // Truncation cuts off the tail of text that does not fit.
        if (lineBreak)
            paragraph.lineBreakMode = platform::LineBreakMode::TruncateTail;
        if (centered)
            paragraph.alignment = platform::TextAlignment::Center;
        attributes.paragraphStyle = paragraph;
    }
    return attributes;
}

TextAttributes QZValueRangesViewPreferences::bubbleTextAttributes(const Color& color)
{
    return bubbleTextAttributes(color, bubbleFontSize(), false);
}

TextAttributes QZValueRangesViewPreferences::bubbleTextAttributes(const Color& color, double fontSize, bool bold)
{
    TextAttributes attributes;
    // No paragraph style, unlike textAttributesWithSize, and the colour is used as given with no
    // fallback.
    attributes.font = bold ? Font::boldSystemFont(fontSize) : Font::systemFont(fontSize);
    attributes.foregroundColor = color;
    return attributes;
}
