/*
 * Holds either a plain text, which takes the layer's own font, colour, alignment, wrapping and
 * truncation, or an attributed text that keeps its own attributes. Each setter stores its value
 * and then calls changedText, which marks the layer for redisplay. At draw time, displayedText
 * builds the attributed string, and drawInContext passes it to drawText over the layer's bounds
 * after the base layer has drawn.
 */
#include "platform/graphics/TextLayer.h"

#include "platform/graphics/TextDrawing.h"

namespace platform {

TextLayer::TextLayer()
{
    // Wrapping and truncation depend on the width, so a bounds change has to redraw the text.
    setNeedsDisplayOnBoundsChange(true);
}

void TextLayer::changedText()
{
    setNeedsDisplay();
}

void TextLayer::setString(const QString& text)
{
    m_text = AttributedString(text);
    // Clearing the flag makes displayedText apply the layer-wide attributes instead of the
    // string's own.
    m_attributed = false;
    changedText();
}

void TextLayer::setAttributedString(const AttributedString& text)
{
    m_text = text;
    m_attributed = true;
    changedText();
}

void TextLayer::setFont(const Font& font)
{
    m_font = font;
    changedText();
}

void TextLayer::setFontSize(double size)
{
    m_font = m_font.withSize(size);
    changedText();
}

void TextLayer::setForegroundColor(const Color& color)
{
    m_foregroundColor = color;
    changedText();
}

void TextLayer::setAlignmentMode(TextAlignment alignment)
{
    m_alignment = alignment;
    changedText();
}

void TextLayer::setWrapped(bool wrapped)
{
    m_wrapped = wrapped;
    changedText();
}

void TextLayer::setTruncationMode(Truncation mode)
{
    m_truncation = mode;
    changedText();
}

AttributedString TextLayer::displayedText() const
{
    if (m_attributed)
        return m_text;
    TextAttributes attributes;
    attributes.font = m_font;
    attributes.foregroundColor = m_foregroundColor;
    ParagraphStyle style;
    style.alignment = m_alignment;
    // Truncation wins over wrapping: m_wrapped is read only with Truncation::None, so
    // setWrapped(true) with Truncation::End still gives TruncateTail.
    switch (m_truncation) {
    case Truncation::Start: style.lineBreakMode = LineBreakMode::TruncateHead; break;
    case Truncation::Middle: style.lineBreakMode = LineBreakMode::TruncateMiddle; break;
    case Truncation::End: style.lineBreakMode = LineBreakMode::TruncateTail; break;
    case Truncation::None: style.lineBreakMode = m_wrapped ? LineBreakMode::WordWrap : LineBreakMode::Clip; break;
    }
    attributes.paragraphStyle = style;
    // Only the characters of m_text are kept; the attributes built above apply to the whole
    // string.
    return AttributedString(m_text.string(), attributes);
}

void TextLayer::drawInContext(QPainter& context)
{
    // The base layer draws first, so the text is painted on top of whatever it draws.
    Layer::drawInContext(context);
    drawText(context, displayedText(), bounds());
}

} // namespace platform
