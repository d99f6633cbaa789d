/*
 * Draws a placeholder message either as one centred line, optionally embossed by a second copy one
 * point apart, or as a wrapped message in a rounded translucent bubble beside the application
 * icon. drawNoDataMessage picks the form from showsExtendedMessage; each form records the
 * rectangle its text took, and the extended form also the text after re-wrapping.
 */
#include "framework/controls/QZTextMessageView.h"
#include "framework/controls/QZApplicationIcon.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/SystemColors.h"
#include "platform/graphics/TextDrawing.h"

#include <QPainter>
#include <cmath>

using namespace platform;

namespace {

TextAttributes centredAttributes(const Font& font, const Color& colour)
{
    TextAttributes attributes;
    attributes.font = font;
    attributes.foregroundColor = colour;
    ParagraphStyle paragraph;
    paragraph.alignment = TextAlignment::Center;
    attributes.paragraphStyle = paragraph;
    return attributes;
}

} // namespace

QZTextMessageView::QZTextMessageView(const QRectF& frame)
    : View(frame), m_noSelectionMessageFontSize(2.0 * Font::systemFontSize())
{
}

void QZTextMessageView::drawRect(QPainter&, const QRectF&) {}

void QZTextMessageView::drawNoDataMessage(QPainter& painter, const QRectF& rect)
{
    // With no message nothing is drawn, and the last recorded rectangle and text stay as they
    // were.
    if (m_noSelectionMessage.isEmpty())
        return;
    if (m_showsExtendedMessage)
        drawExtendedMessage(painter, rect);
    else
        drawSimpleMessage(painter, rect);
}

void QZTextMessageView::drawSimpleMessage(QPainter& painter, const QRectF& r)
{
    const Color highlight = m_shadowColor ? m_shadowColor : SystemColors::controlHighlight();
    TextAttributes attributes = centredAttributes(Font::systemFont(m_noSelectionMessageFontSize), highlight);
    const QRectF measured = textBoundingRect(m_noSelectionMessage, r.size(), UsesLineFragmentOrigin, attributes);
    const double w = measured.width(), h = measured.height();
    // Centred in r, then one point lower in y; e.g. r at x 0, 200 wide, with text 80 wide gives x
    // 60.
    QRectF textRect(r.x() + (r.width() - w) / 2.0, r.y() + (r.height() - h) / 2.0 - 1.0, w, h);
    // The emboss is the highlight copy at the lowered position; the text-colour copy is then drawn
    // one point further along y, at the exact centre.
    if (m_embossEffect)
        drawText(painter, m_noSelectionMessage, textRect, attributes);
    attributes.foregroundColor = m_textColor ? m_textColor : SystemColors::controlShadow();
    textRect.translate(0, 1.0);
    drawText(painter, m_noSelectionMessage, textRect, attributes);
    m_lastMessageRect = textRect;
}

QRectF QZTextMessageView::drawExtendedMessageLogo(QPainter& painter, const QRectF& b)
{
    const Image icon = QZApplicationIcon();
    if (icon.isNull())
        return QRectF();
    // A 96-point square centred on whole points and shifted half a point; e.g. bounds 300 wide at
    // x 0 give x 102.5.
    const QRectF logo(std::trunc(b.width() / 2.0 - 48.0) + b.x() + 0.5, std::trunc(b.height() / 2.0 - 48.0) + b.y() + 0.5, 96, 96);
    // The rectangle is returned even when it is not drawn, so the text area still leaves room for
    // the icon.
    if (logo.intersects(b))
        icon.drawInRect(painter, logo);
    return logo;
}

void QZTextMessageView::drawExtendedMessage(QPainter& painter, const QRectF& dirty)
{
    const QRectF b = bounds();
    const QRectF logo = drawExtendedMessageLogo(painter, b);
    QRectF area;
    if (logo.size().isEmpty()) {
        // Without an icon the text gets a 280-point square centred in the bounds, inset 20 on each
        // side; e.g. bounds 400 wide give dx 80 and an area 240 wide.
        const double dx = (b.width() - 280.0) / 2.0 + 20.0, dy = (b.height() - 280.0) / 2.0 + 20.0;
        area = b.adjusted(dx, dy, -dx, -dy);
    } else {
        const double bottom = logo.y() + logo.height();
        // With an icon, the text area runs from the icon's top edge to the top of the bounds in
        // y-up coordinates, 36 points in from each side.
        area = QRectF(b.x() + 36.0, bottom, b.width() - 72.0, b.y() + b.height() - bottom);
    }
    if (area.intersects(dirty))
        drawExtendedMessageText(painter, area);
}

void QZTextMessageView::drawExtendedMessageText(QPainter& painter, const QRectF& t)
{
    const TextAttributes attributes = centredAttributes(Font::systemFont(12.0), SystemColors::controlShadow());
    QString message = m_noSelectionMessage;
    // Re-wrapped to the area rather than broken where the author broke it.
    if (textBoundingRect(message, QSizeF(), UsesLineFragmentOrigin, attributes).width() > t.width())
        message.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QRectF measured = textBoundingRect(message, t.size(), UsesLineFragmentOrigin, attributes);
    const double w = measured.width(), h = measured.height();
    // The text box is centred in the area and truncated to whole points.
    const QRectF m(t.x() + std::trunc((t.width() - w) / 2.0), t.y() + std::trunc((t.height() - h) / 2.0), w, h);
    // The bubble pads the text by 10, grows outward to whole points and moves half a point so its
    // one-point stroke lands on pixel centres.
    const QRectF bubble = m.adjusted(-10, -10, 10, 10).toAlignedRect().toRectF().translated(0.5, 0.5);
    BezierPath path = BezierPath::roundedRect(bubble, 8.0, 8.0);
    path.setLineWidth(1.0);
    painter.setRenderHint(QPainter::Antialiasing);
    path.fill(painter, SystemColors::controlBackground().withAlpha(0.2));
    path.stroke(painter, SystemColors::controlShadow().withAlpha(0.25));
    drawText(painter, message, m, attributes);
    m_lastMessageRect = m;
    m_lastExtendedText = message;
}
