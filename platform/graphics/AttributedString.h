#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"

#include <QPointF>
#include <QString>
#include <optional>
#include <vector>

namespace platform {

enum class TextAlignment { Natural, Left, Right, Center, Justified };
enum class LineBreakMode { WordWrap, CharWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };

struct ParagraphStyle {
    TextAlignment alignment = TextAlignment::Natural;
    LineBreakMode lineBreakMode = LineBreakMode::WordWrap;
    double lineSpacing = 0.0;
    bool operator==(const ParagraphStyle&) const = default;
};

struct TextShadow {
    Color color = Color::black().withAlpha(1.0 / 3.0);
    QPointF offset{0.0, -1.0}; // y-up: negative is below the text
    double blurRadius = 0.0;
    bool operator==(const TextShadow&) const = default;
};

enum class UnderlineStyle { None, Single, Thick, Double };

// The attributes of a run of text. Unset font and colour fall back to the system font
// at 12 points and black, as plain attributed text does.
struct TextAttributes {
    std::optional<Font> font;
    Color foregroundColor;
    Color backgroundColor;
    std::optional<ParagraphStyle> paragraphStyle;
    std::optional<TextShadow> shadow;
    double kern = 0.0;
    UnderlineStyle underline = UnderlineStyle::None;
    QString link;

    Font effectiveFont() const { return font.value_or(Font::systemFont(12.0)); }
    Color effectiveColor() const { return foregroundColor ? foregroundColor : Color::black(); }
    ParagraphStyle effectiveParagraphStyle() const { return paragraphStyle.value_or(ParagraphStyle()); }
    bool operator==(const TextAttributes&) const = default;
};

// Text with attributes over ranges of it. Runs cover the text without gaps.
class AttributedString {
public:
    struct Run {
        int start = 0;
        int length = 0;
        TextAttributes attributes;
    };

    AttributedString() = default;
    AttributedString(const QString& text, const TextAttributes& attributes = {});

    const QString& string() const { return m_text; }
    int length() const { return static_cast<int>(m_text.size()); }
    const std::vector<Run>& runs() const { return m_runs; }
    // Attributes at a character index; the first run's for an empty string.
    const TextAttributes& attributesAt(int index) const;

    void append(const QString& text, const TextAttributes& attributes);
    void append(const AttributedString& other);
    // Replaces the attributes of a range (clamped to the text).
    void setAttributes(int start, int length, const TextAttributes& attributes);

private:
    QString m_text;
    std::vector<Run> m_runs;
};

} // namespace platform
