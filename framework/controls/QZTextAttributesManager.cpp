#include "framework/controls/QZTextAttributesManager.h"

#include "platform/core/Log.h"
#include "platform/graphics/SystemColors.h"

using platform::Color;
using platform::Font;
using platform::LineBreakMode;
using platform::TextAlignment;
using Attributes = QZTextAttributesManager::Attributes;

Attributes QZTextAttributesManager::attributesWithFont(const std::optional<Font>& font, bool underline, const Color& color,
                                                       TextAlignment alignment, LineBreakMode lineBreak,
                                                       const Color& shadowColor, double kerning)
{
    Attributes attributes;
    if (font) {
        attributes.font = *font;
    } else {
        platform::logLine(QStringLiteral("Text attributes built without a font: using the system font"));
        attributes.font = Font::systemFont();
    }
    if (color) {
        attributes.foregroundColor = color;
    } else {
        platform::logLine(QStringLiteral("Text attributes built without a colour: using the label colour"));
        attributes.foregroundColor = platform::SystemColors::label();
    }
    if (underline)
        attributes.underline = platform::UnderlineStyle::Single;
    attributes.paragraphStyle = platform::ParagraphStyle{alignment, lineBreak};
    if (shadowColor)
        attributes.shadow = platform::TextShadow{shadowColor, QPointF(0.0, -1.0), 1.0};
    if (kerning != 0.0)
        attributes.kern = kerning;
    return attributes;
}

Attributes QZTextAttributesManager::attributesWithFont(const std::optional<Font>& font, bool underline, const Color& color,
                                                       TextAlignment alignment, LineBreakMode lineBreak,
                                                       const Color& shadowColor)
{
    return attributesWithFont(font, underline, color, alignment, lineBreak, shadowColor, 0.0);
}

Attributes QZTextAttributesManager::attributesWithFontSize(double size, bool bold, bool underline, const Color& color,
                                                           TextAlignment alignment, LineBreakMode lineBreak,
                                                           const Color& shadowColor, double kerning)
{
    return attributesWithFont(bold ? Font::boldSystemFont(size) : Font::systemFont(size), underline, color, alignment,
                              lineBreak, shadowColor, kerning);
}

Attributes QZTextAttributesManager::attributesWithFontSize(double size, bool bold, const Color& color,
                                                           TextAlignment alignment, LineBreakMode lineBreak,
                                                           const Color& shadowColor, double kerning)
{
    return attributesWithFontSize(size, bold, false, color, alignment, lineBreak, shadowColor, kerning);
}

Attributes QZTextAttributesManager::attributesWithFontSize(double size, bool bold, const Color& color,
                                                           TextAlignment alignment, LineBreakMode lineBreak,
                                                           const Color& shadowColor)
{
    return attributesWithFontSize(size, bold, false, color, alignment, lineBreak, shadowColor, 0.0);
}

Attributes QZTextAttributesManager::attributesWithFontSize(double size, bool bold, const Color& color, LineBreakMode lineBreak)
{
    return attributesWithFontSize(size, bold, false, color, TextAlignment::Left, lineBreak, Color(), 0.0);
}

Attributes QZTextAttributesManager::symbolAttributesWithFontSize(double size, const Color& color)
{
    return attributesWithFontSize(size, true, false, color, TextAlignment::Left, LineBreakMode::TruncateTail, Color(), 0.0);
}

Attributes QZTextAttributesManager::attributesWithControlSize(platform::ControlSize controlSize, bool bold,
                                                              const Color& color, TextAlignment alignment)
{
    return attributesWithControlSize(controlSize, bold, false, color, alignment);
}

Attributes QZTextAttributesManager::attributesWithControlSize(platform::ControlSize controlSize, bool bold, bool underline,
                                                              const Color& color, TextAlignment alignment)
{
    return attributesWithFontSize(platform::systemFontSizeForControlSize(controlSize), bold, underline, color, alignment,
                                  LineBreakMode::WordWrap, Color(), 0.0);
}

Attributes QZTextAttributesManager::attributesByReplacingFontInAttributes(const Attributes& attributes,
                                                                          const std::optional<Font>& font)
{
    if (!font)
        return attributes;
    Attributes replaced = attributes;
    replaced.font = *font;
    return replaced;
}

Attributes QZTextAttributesManager::attributesByReplacingColorInAttributes(const Attributes& attributes, const Color& color)
{
    if (!color)
        return attributes;
    Attributes replaced = attributes;
    replaced.foregroundColor = color;
    return replaced;
}

double QZTextAttributesManager::fontSizeInAttributes(const Attributes& attributes)
{
    return attributes.font ? static_cast<double>(static_cast<float>(attributes.font->pointSize())) : 0.0;
}
