/*
 * Two link labels. QZHyperLinkTextField shows its whole string as one underlined link in a bold
 * 16-point font, shrinks to fit the text up to its loaded width, shows a pointing hand and sends
 * its target-action on mouse up. QZHyperlinkTextField2 keeps the attributed string's own link
 * attributes: it finds the rectangles of each link, tracks them for the cursor, colours uncoloured
 * links when drawing and opens the link under a click through QZLinkOpener.
 */
#include "framework/controls/QZHyperLinkTextField.h"

#include "framework/controls/QZLinkOpener.h"
#include "framework/drawing/QZColors.h"
#include "platform/graphics/SystemColors.h"
#include "platform/graphics/TextDrawing.h"
#include "platform/ui/Cursor.h"

#include <QPainter>
#include <cmath>

using namespace platform;

namespace {

// Both fields are labels: not editable, no bezel, no background.
void makeLabel(TextField& field)
{
    field.setEditable(false);
    field.setSelectable(false);
    field.setBezeled(false);
    field.setDrawsBackground(false);
}

} // namespace

QZHyperLinkTextField::QZHyperLinkTextField(const QRectF& frame) : TextField(frame), m_font(Font::boldSystemFont(16))
{
    makeLabel(*this);
}

void QZHyperLinkTextField::awakeFromNib()
{
    TextField::awakeFromNib();
    // The size loaded from the nib caps later narrowing in setStringValue; a field never loaded
    // this way keeps a zero width and is never resized.
    m_orgSize = frame().size();
}

Color QZHyperLinkTextField::linkTextColor() const
{
    if (m_darkBackground)
        return QZColors::ultraLightBlueColor();
    // On a light background, the control shadow colour mixed 0.8 toward pure blue;
    // QZHyperlinkTextField2 uses the same mix for uncoloured links.
    return SystemColors::controlShadow().blended(0.8, Color::calibratedRGB(0, 0, 1));
}

void QZHyperLinkTextField::setStringValue(const QString& text)
{
    TextAttributes attributes;
    attributes.font = m_font;
    attributes.foregroundColor = linkTextColor();
    attributes.underline = UnderlineStyle::Single;
    setFont(m_font);
    setAttributedStringValue(AttributedString(text, attributes));
    if (m_orgSize.width() <= 0)
        return;
    // Narrow to the text, never wider than loaded; a wider text gets the loaded width back.
    const double width = std::min(m_orgSize.width(), std::ceil(fittingSize().width()));
    if (width != frame().width())
        setFrameSize(QSizeF(width, frame().height()));
}

void QZHyperLinkTextField::updateTrackingAreas()
{
    if (m_trackingArea)
        removeTrackingArea(m_trackingArea.get());
    // Rebuilt on each call since the bounds may have changed; the cursor changes only while the
    // window is key.
    m_trackingArea = TrackingArea::make(bounds(), TrackingCursorUpdate | TrackingActiveInKeyWindow, this);
    addTrackingArea(m_trackingArea);
}

void QZHyperLinkTextField::cursorUpdate(const Event&)
{
    Cursor::pointingHand().set();
}

void QZHyperLinkTextField::mouseUp(const Event&)
{
    // A click sends the action only when both a target and an action are set; otherwise nothing
    // happens.
    if (target() && !action().isEmpty())
        sendAction();
}

void QZHyperLinkTextField::drawRect(QPainter& painter, const QRectF&)
{
    if (const std::optional<AttributedString>& text = attributedStringValue())
        drawText(painter, *text, cell()->titleRectForBounds(bounds()));
}

// Several links ------------------------------------------------------------------------------------

QZHyperlinkTextField2::QZHyperlinkTextField2(const QRectF& frame) : TextField(frame)
{
    makeLabel(*this);
    setLineBreakMode(LineBreakMode::WordWrap);
}

AttributedString QZHyperlinkTextField2::layoutText() const
{
    const std::optional<AttributedString>& value = attributedStringValue();
    AttributedString text = value ? *value : AttributedString(stringValue());
    // Text whose first character already has a font is used as is. Otherwise every run gets the
    // field's font, so measuring, hit testing and drawing all use the font shown.
    if (text.length() == 0 || text.attributesAt(0).font)
        return text;
    AttributedString withFont;
    for (const AttributedString::Run& run : text.runs()) {
        TextAttributes attributes = run.attributes;
        attributes.font = font();
        withFont.append(text.string().mid(run.start, run.length), attributes);
    }
    return withFont;
}

QRectF QZHyperlinkTextField2::layoutRect() const
{
    return cell()->titleRectForBounds(bounds());
}

std::optional<std::vector<QZHyperlinkTextField2::HyperlinkInfo>> QZHyperlinkTextField2::hyperlinkInfos() const
{
    const AttributedString text = layoutText();
    const QRectF area = layoutRect();
    std::vector<HyperlinkInfo> infos;
    const std::vector<AttributedString::Run>& runs = text.runs();
    for (size_t i = 0; i < runs.size();) {
        const QString& url = runs[i].attributes.link;
        size_t end = i + 1;
        int length = runs[i].length;
        // Example: runs "See " (no link), "docs" and " here" (both link u) give one entry starting
        // at 4 with length 9, plus one info per line rectangle if it wraps. Linkless stretches
        // merge too but are skipped.
        while (end < runs.size() && runs[end].attributes.link == url) // one link over several runs
            length += runs[end++].length;
        if (!url.isEmpty())
            for (const QRectF& rect : textRectsForRange(text, area, runs[i].start, length))
                infos.push_back({runs[i].start, length, url, rect});
        i = end;
    }
    if (infos.empty())
        return std::nullopt;
    return infos;
}

void QZHyperlinkTextField2::updateTrackingAreas()
{
    // Removes every tracking area on the view, then adds one per link rectangle; with no links,
    // none remain.
    while (!trackingAreas().empty())
        removeTrackingArea(trackingAreas().back().get());
    if (const auto infos = hyperlinkInfos())
        for (const HyperlinkInfo& info : *infos)
            addTrackingArea(TrackingArea::make(info.rect, TrackingMouseEnteredAndExited | TrackingActiveAlways, this));
}

void QZHyperlinkTextField2::mouseEntered(const Event&)
{
    Cursor::pointingHand().set();
}

void QZHyperlinkTextField2::mouseExited(const Event&)
{
    Cursor::arrow().set();
}

void QZHyperlinkTextField2::mouseUp(const Event& event)
{
    const QPointF point = convertPointFromView(event.locationInWindow(), nullptr);
    const AttributedString text = layoutText();
    // A point outside any character yields no index, and the click is ignored.
    const std::optional<int> index = textCharacterIndexAtPoint(text, layoutRect(), point);
    if (!index)
        return;
    const QString& url = text.attributesAt(*index).link;
    if (!url.isEmpty())
        QZLinkOpener::openLink(url);
}

void QZHyperlinkTextField2::drawRect(QPainter& painter, const QRectF&)
{
    AttributedString text = layoutText();
    AttributedString shown;
    for (const AttributedString::Run& run : text.runs()) {
        TextAttributes attributes = run.attributes;
        // Link runs without a colour take the link blue, and other uncoloured runs take the
        // field's text colour when it is valid. Runs that already have a colour keep it.
        if (!attributes.link.isEmpty() && !attributes.foregroundColor)
            attributes.foregroundColor = SystemColors::controlShadow().blended(0.8, Color::calibratedRGB(0, 0, 1));
        else if (!attributes.foregroundColor && textColor().isValid())
            attributes.foregroundColor = Color::fromQColor(textColor());
        shown.append(text.string().mid(run.start, run.length), attributes);
    }
    drawText(painter, shown, layoutRect());
}
