#pragma once

#include "platform/graphics/AttributedString.h"
#include "platform/ui/Cell.h"

#include <optional>
#include <variant>

// The entries of a text-attribute set, and the values they take (none: no object).
enum class QZTextAttributeKey { Font, ForegroundColor, Underline, ParagraphStyle, Shadow, Kern };
using QZTextAttributeValue = std::variant<std::monostate, platform::Font, platform::Color, platform::UnderlineStyle,
                                          platform::ParagraphStyle, platform::TextShadow, double>;

// The one builder of the text attributes the controls and views draw with. Stateless; every
// builder ends in the core one. Alignment and line breaking take the platform's values
// (alignment left, right, centre; line break word wrap, clip, truncate tail …). A shadow entry
// (blur 1, offset (0, −1)) appears only with a shadow colour, a kerning entry only when the
// kerning is not 0.
class QZTextAttributesManager {
public:
    using Attributes = platform::TextAttributes;

    // The font and colour are never null at a sound call site: a null one takes the system
    // font or the label colour, with a log line.
    static Attributes attributesWithFont(const std::optional<platform::Font>& font, bool underline,
                                         const platform::Color& color, platform::TextAlignment alignment,
                                         platform::LineBreakMode lineBreak, const platform::Color& shadowColor,
                                         double kerning);
    static Attributes attributesWithFont(const std::optional<platform::Font>& font, bool underline,
                                         const platform::Color& color, platform::TextAlignment alignment,
                                         platform::LineBreakMode lineBreak, const platform::Color& shadowColor);
    static Attributes attributesWithFontSize(double size, bool bold, bool underline, const platform::Color& color,
                                             platform::TextAlignment alignment, platform::LineBreakMode lineBreak,
                                             const platform::Color& shadowColor, double kerning);
    static Attributes attributesWithFontSize(double size, bool bold, const platform::Color& color,
                                             platform::TextAlignment alignment, platform::LineBreakMode lineBreak,
                                             const platform::Color& shadowColor, double kerning);
    static Attributes attributesWithFontSize(double size, bool bold, const platform::Color& color,
                                             platform::TextAlignment alignment, platform::LineBreakMode lineBreak,
                                             const platform::Color& shadowColor);
    // Left aligned, no shadow, no kerning.
    static Attributes attributesWithFontSize(double size, bool bold, const platform::Color& color,
                                             platform::LineBreakMode lineBreak);
    // Bold, left aligned, truncating the tail: the symbol glyphs of tiles.
    static Attributes symbolAttributesWithFontSize(double size, const platform::Color& color);
    // The system font of the control size, word wrapping.
    static Attributes attributesWithControlSize(platform::ControlSize controlSize, bool bold, const platform::Color& color,
                                                platform::TextAlignment alignment);
    static Attributes attributesWithControlSize(platform::ControlSize controlSize, bool bold, bool underline,
                                                const platform::Color& color, platform::TextAlignment alignment);

    // A copy with the entry replaced; no object (or a null colour) answers the attributes
    // unchanged, and so does an object of the wrong kind for the key, with a log line.
    static Attributes attributesByReplacingObjectForKey(QZTextAttributeKey key, const Attributes& attributes,
                                                        const QZTextAttributeValue& object);
    static Attributes attributesByReplacingFontInAttributes(const Attributes& attributes,
                                                            const std::optional<platform::Font>& font);
    static Attributes attributesByReplacingColorInAttributes(const Attributes& attributes, const platform::Color& color);
    // The font's size as a single-precision number; 0 without a font.
    static double fontSizeInAttributes(const Attributes& attributes);
};
