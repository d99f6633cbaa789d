/*
 * Builds a chart's preferences. A key table names the six properties whose setters notify. Default
 * text attributes are made for axes, bubbles, messages, debug text and the scope bar, along with
 * layout spacings and a fresh number formatter. The static helpers share one pattern: the system
 * font at a size, the given colour or the default grey when that colour tests false, and an
 * optional paragraph style and shadow. The constructor sets the bubble font size before setup,
 * because setup builds the bubble attributes from it.
 */
#include "framework/chart/QZChartPreferences.h"

#include "framework/controls/QZTextAttributesManager.h"
#include "framework/drawing/QZColors.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Cell.h"

using platform::Color;
using platform::Font;
using platform::TextAttributes;

const platform::KeyTable& QZChartPreferences::staticKeyTable()
{
    using P = QZChartPreferences;
    // Built once, on the first call, with Object's key table as its base. Each key string must
    // match the one its setter passes to setAndNotify.
    static const platform::KeyTable table =
        platform::KeyTableBuilder<P>(&Object::staticKeyTable())
            .property(QStringLiteral("showGridLines"), &P::showGridLines, &P::setShowGridLines)
            .property(QStringLiteral("lineEpsilon"), &P::lineEpsilon, &P::setLineEpsilon)
            .property(QStringLiteral("horizontalZoom"), &P::horizontalZoom, &P::setHorizontalZoom)
            .property(QStringLiteral("horizontalScrollOffsetFactor"), &P::horizontalScrollOffsetFactor,
                      &P::setHorizontalScrollOffsetFactor)
            .property(QStringLiteral("showSelectionMetrics"), &P::showSelectionMetrics, &P::setShowSelectionMetrics)
            .property(QStringLiteral("showEmptyChartAddCurveButton"), &P::showEmptyChartAddCurveButton,
                      &P::setShowEmptyChartAddCurveButton)
            .build();
    return table;
}

QZChartPreferences::QZChartPreferences()
{
    // This must come before setup, which builds every bubble attribute from this size.
    m_valueMarkerFontsize = Font::smallSystemFontSize() * 0.9;
    setup();
}

Color QZChartPreferences::defaultTextColor()
{
    return Color::calibratedWhite(0.23, 1.0);
}

void QZChartPreferences::setup()
{
    // Arguments are lineBreak, centered, relief, shadow. Vertical labels truncate and horizontal
    // ones centre. In all six calls the shadow flag is false; the shadow variants pass relief,
    // which only turns the text white.
    m_verticalAxisLabelTextAttributes = axisTextAttributes(true, false, false, false);
    m_verticalAxisLabelTextShadowAttributes = axisTextAttributes(true, false, true, false);
    // The fifth argument selects 7 pt instead of 9.5 pt for the unit labels.
    m_verticalAxisUnitLabelTextAttributes = axisTextAttributes(true, false, false, false, true);
    m_verticalAxisUnitLabelTextShadowAttributes = axisTextAttributes(true, false, true, false, true);
    m_horizontalAxisLabelTextAttributes = axisTextAttributes(false, true, false, false);
    m_horizontalAxisLabelTextShadowAttributes = axisTextAttributes(false, true, true, false);
    // Hint text is 7 pt, truncating, centred and mid grey, with no shadow.
    m_horizontalAxisHintTextAttributes = textAttributesWithSize(7.0, true, true, Color::calibratedWhite(0.5, 1.0), false);
    // Color() tests false here, so bubbleTextAttributes gives the default 0.23 grey.
    m_verticalAxisBubbleTextAttributes = bubbleTextAttributes(Color());
    m_horizontalAxisBubbleTextAttributes = bubbleTextAttributes(Color());
    m_markerBubbleNormalTextAttributes = bubbleTextAttributes(Color());
    m_markerBubbleNormalTextShadowAttributes = bubbleTextAttributes(Color::calibratedWhite(1.0, 1.0));
    m_markerBubbleAttentionTextAttributes = bubbleTextAttributes(Color::calibratedWhite(0.14, 1.0));
    m_markerBubbleAttentionTextShadowAttributes = bubbleTextAttributes(Color::calibratedWhite(1.0, 0.8));
    m_markerBubbleSelectedTextAttributes = bubbleTextAttributes(Color::calibratedWhite(0.95, 1.0));
    m_markerBubbleSelectedTextShadowAttributes = bubbleTextAttributes(Color::calibratedWhite(0.0, 1.0));
    m_markerBubbleBackgroundTextAttributes = bubbleTextAttributes(Color::calibratedWhite(0.4, 1.0));
    m_markerBubbleBackgroundTextShadowAttributes = bubbleTextAttributes(Color::calibratedWhite(0.95, 1.0));
    m_emptyChartMessageTextAttributes = QZTextAttributesManager::attributesWithFontSize(
        12.0, false, Color::calibratedWhite(0.4, 1.0), platform::TextAlignment::Center,
        platform::LineBreakMode::TruncateTail, Color::calibratedWhite(1.0, 1.0), 0.0);
    // This is a copy, so later changes to the message attributes do not reach the button's.
    m_emptyChartAddCurveButtonTextAttributes = m_emptyChartMessageTextAttributes;
    m_dropCancelMessageTextAttributes = QZTextAttributesManager::attributesWithFontSize(
        14.0, false, Color::calibratedWhite(0.2, 1.0), platform::TextAlignment::Center,
        platform::LineBreakMode::WordWrap, Color::calibratedWhite(1.0, 1.0), 0.0);
    // The relief variant differs only in white text.
    m_debugText = textAttributesWithSize(9.5, false, false, Color(), false);
    m_debugTextRelief = textAttributesWithSize(9.5, false, false, Color::white(), false);
    m_scopeBarTextAttributes = scopeBarTextAttributes();
    // These are the values the fields start with; setting them again means a later setup call
    // restores them.
    m_verticalAxisOverhang = 5.0;
    m_horizontalAxisOverhang = 10.0;
    m_chartContentTopSpacing = 12.0;
    m_chartContentRightSpacing = 20.0;
    // Each setup call replaces the formatter, dropping any time-interval transformer put into the
    // previous one.
    m_numberFormatter = std::make_shared<QZChartNumberFormatter>();
}

TextAttributes QZChartPreferences::textAttributesWithSize(double size, bool lineBreak, bool centered,
                                                          const Color& textColor, bool shadow)
{
    TextAttributes attributes;
    attributes.font = Font::systemFont(size);
    // A Color that tests false takes the default 0.23 grey.
    attributes.foregroundColor = textColor ? textColor : defaultTextColor();
    // Without either flag the attributes carry no paragraph style at all.
    if (lineBreak || centered) {
        platform::ParagraphStyle paragraph;
        if (lineBreak)
            paragraph.lineBreakMode = platform::LineBreakMode::TruncateTail;
        if (centered)
            paragraph.alignment = platform::TextAlignment::Center;
        attributes.paragraphStyle = paragraph;
    }
    if (shadow) {
        platform::TextShadow relief;
        // White at 0.4 alpha, offset one point in y, blur 1.
        relief.color = Color::calibratedWhite(1.0, 0.4);
        relief.offset = QPointF(0.0, -1.0);
        relief.blurRadius = 1.0;
        attributes.shadow = relief;
    }
    return attributes;
}

TextAttributes QZChartPreferences::axisTextAttributes(bool lineBreak, bool centered, bool relief, bool shadow,
                                                      bool smallLabelText)
{
    // Relief gives white text. Without it, Color() falls back to the default grey.
    return textAttributesWithSize(smallLabelText ? 7.0 : 9.5, lineBreak, centered, relief ? Color::white() : Color(),
                                  shadow);
}

TextAttributes QZChartPreferences::bubbleTextAttributes(const Color& color) const
{
    TextAttributes attributes;
    attributes.font = Font::systemFont(m_valueMarkerFontsize);
    // Same fallback as textAttributesWithSize, without any paragraph style or shadow.
    attributes.foregroundColor = color ? color : defaultTextColor();
    return attributes;
}

TextAttributes QZChartPreferences::legendItemTextAttributes(const Color& textColor, double textSize)
{
    TextAttributes attributes;
    attributes.font = Font::systemFont(textSize);
    // The colour is used as given, with no fallback to the default grey.
    attributes.foregroundColor = textColor;
    platform::ParagraphStyle paragraph;
    paragraph.lineBreakMode = platform::LineBreakMode::TruncateTail;
    attributes.paragraphStyle = paragraph;
    return attributes;
}

TextAttributes QZChartPreferences::scopeBarTextAttributes() const
{
    // Built fresh on each call, independent of m_scopeBarTextAttributes.
    return legendItemTextAttributes(Color::white(), platform::systemFontSizeForControlSize(platform::ControlSize::Small));
}

TextAttributes QZChartPreferences::selectedLegendItemTextAttributes() const
{
    return legendItemTextAttributes(QZColors::chartSelectedTextColor(),
                                    platform::systemFontSizeForControlSize(platform::ControlSize::Small));
}

TextAttributes QZChartPreferences::pieTextAttributes() const
{
    // The selected legend style in the chart axis colour.
    TextAttributes attributes =
        legendItemTextAttributes(QZColors::chartAxisColor(),
                                 platform::systemFontSizeForControlSize(platform::ControlSize::Small));
    return attributes;
}
