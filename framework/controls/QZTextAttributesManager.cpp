/*
 * Builds platform text-attribute sets for drawing text, and copies of them with one entry swapped.
 * Every font-size and control-size builder turns its arguments into a font and calls the
 * seven-argument attributesWithFont, which alone fills the entries and supplies fallbacks. The
 * replacing methods all go through attributesByReplacingObjectForKey, which checks the value's
 * kind against the key and returns the input unchanged when it cannot apply it. Nothing is kept
 * between calls.
 */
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
    // A missing font is logged and replaced rather than left empty, so every set built here
    // carries a font and fontSizeInAttributes never answers 0 for it.
    if (font) {
        attributes.font = *font;
    } else {
        platform::logLine(QStringLiteral("Text attributes built without a font: using the system font"));
        attributes.font = Font::systemFont();
    }
    // A colour that tests false counts as none here, so callers pass Color() to get the label
    // colour.
    if (color) {
        attributes.foregroundColor = color;
    } else {
        platform::logLine(QStringLiteral("Text attributes built without a colour: using the label colour"));
        attributes.foregroundColor = platform::SystemColors::label();
    }
    if (underline)
        attributes.underline = platform::UnderlineStyle::Single;
    // The paragraph style is set on every path, unlike underline, shadow and kerning, which are
    // added only when asked for.
    attributes.paragraphStyle = platform::ParagraphStyle{alignment, lineBreak};
    if (shadowColor)
        attributes.shadow = platform::TextShadow{shadowColor, QPointF(0.0, -1.0), 1.0};
    // A kerning of exactly 0 leaves the entry absent; a zero kern entry can be added only through
    // attributesByReplacingObjectForKey.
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
    // The bold flag picks the bold system font at the same size; the size-based builders reach no
    // other font family.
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
    // Color() as the shadow colour tests false, so no shadow entry is added.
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
    // The point size comes from the platform for the control size, and the line break is fixed to
    // word wrap whatever the caller needs.
    return attributesWithFontSize(platform::systemFontSizeForControlSize(controlSize), bold, underline, color, alignment,
                                  LineBreakMode::WordWrap, Color(), 0.0);
}

Attributes QZTextAttributesManager::attributesByReplacingObjectForKey(QZTextAttributeKey key, const Attributes& attributes,
                                                                     const QZTextAttributeValue& object)
{
    // An empty value is checked before the key, so it returns the attributes unchanged without a
    // log line for any key.
    if (std::holds_alternative<std::monostate>(object))
        return attributes;
    Attributes replaced = attributes;
    // fits becomes true only when the value holds the alternative the key expects; e.g. Kern with
    // a Color value leaves it false and the copy is dropped.
    bool fits = false;
    switch (key) {
    case QZTextAttributeKey::Font:
        if (const auto* font = std::get_if<Font>(&object); (fits = font != nullptr))
            replaced.font = *font;
        break;
    case QZTextAttributeKey::ForegroundColor:
        if (const auto* color = std::get_if<Color>(&object); (fits = color != nullptr)) {
            // A null colour returns the original quietly, before fits is examined, so it is not
            // logged as a wrong kind.
            if (color->isNull())
                return attributes;
            replaced.foregroundColor = *color;
        }
        break;
    case QZTextAttributeKey::Underline:
        if (const auto* underline = std::get_if<platform::UnderlineStyle>(&object); (fits = underline != nullptr))
            replaced.underline = *underline;
        break;
    case QZTextAttributeKey::ParagraphStyle:
        if (const auto* style = std::get_if<platform::ParagraphStyle>(&object); (fits = style != nullptr))
            replaced.paragraphStyle = *style;
        break;
    case QZTextAttributeKey::Shadow:
        if (const auto* shadow = std::get_if<platform::TextShadow>(&object); (fits = shadow != nullptr))
            replaced.shadow = *shadow;
        break;
    case QZTextAttributeKey::Kern:
        if (const auto* kern = std::get_if<double>(&object); (fits = kern != nullptr))
            replaced.kern = *kern;
        break;
    }
    // The log line prints the key's enumerator index, e.g. 5 for Kern.
    if (!fits) {
        platform::logLine(QStringLiteral("Text attributes: a value of the wrong kind for entry %1, not replaced").arg(static_cast<int>(key)));
        return attributes;
    }
    return replaced;
}

Attributes QZTextAttributesManager::attributesByReplacingFontInAttributes(const Attributes& attributes,
                                                                          const std::optional<Font>& font)
{
    // An absent font returns the attributes directly, so it neither reaches the replace nor logs.
    return font ? attributesByReplacingObjectForKey(QZTextAttributeKey::Font, attributes, *font) : attributes;
}

Attributes QZTextAttributesManager::attributesByReplacingColorInAttributes(const Attributes& attributes, const Color& color)
{
    // A null colour is passed on and comes back unchanged from the replace.
    return attributesByReplacingObjectForKey(QZTextAttributeKey::ForegroundColor, attributes, color);
}

double QZTextAttributesManager::fontSizeInAttributes(const Attributes& attributes)
{
    // The size passes through float first, so e.g. 13.1 comes back as 13.100000381469727, not
    // 13.1; compare results with a tolerance.
    return attributes.font ? static_cast<double>(static_cast<float>(attributes.font->pointSize())) : 0.0;
}
