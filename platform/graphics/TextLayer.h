#pragma once

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Layer.h"

namespace platform {

// A layer that draws a text within its bounds, from the top, redrawn when the text,
// its attributes or the bounds' size change.
class TextLayer : public Layer {
public:
    enum class Truncation { None, Start, Middle, End };

    TextLayer();
    static std::shared_ptr<TextLayer> make() { return std::make_shared<TextLayer>(); }

    // A plain text takes the layer's font, size, colour, alignment, wrapping and truncation.
    void setString(const QString& text);
    // An attributed text keeps its own attributes.
    void setAttributedString(const AttributedString& text);
    QString string() const { return m_text.string(); }

    const Font& font() const { return m_font; }
    void setFont(const Font& font);
    double fontSize() const { return m_font.pointSize(); }
    void setFontSize(double size);
    // White by default.
    const Color& foregroundColor() const { return m_foregroundColor; }
    void setForegroundColor(const Color& color);
    void setAlignmentMode(TextAlignment alignment);
    void setWrapped(bool wrapped);
    void setTruncationMode(Truncation mode);

    void drawInContext(QPainter& context) override;

private:
    void changedText();
    AttributedString displayedText() const;

    AttributedString m_text;
    bool m_attributed = false;
    Font m_font = Font::systemFont(36.0);
    Color m_foregroundColor = Color::white();
    TextAlignment m_alignment = TextAlignment::Natural;
    bool m_wrapped = false;
    Truncation m_truncation = Truncation::None;
};

} // namespace platform
