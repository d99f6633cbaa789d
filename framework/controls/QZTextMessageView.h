#pragma once

#include "platform/graphics/Color.h"
#include "platform/ui/View.h"

// A message drawn in place of missing content: an embossed line in a large font, or an
// extended message in a rounded bubble above the application's icon. Its own drawing is
// empty; the owner's drawing calls drawNoDataMessage with the rectangle to fill.
class QZTextMessageView : public platform::View {
public:
    explicit QZTextMessageView(const QRectF& frame = QRectF());

    const QString& noSelectionMessage() const { return m_noSelectionMessage; }
    void setNoSelectionMessage(const QString& message) { m_noSelectionMessage = message; }
    double noSelectionMessageFontSize() const { return m_noSelectionMessageFontSize; }
    void setNoSelectionMessageFontSize(double size) { m_noSelectionMessageFontSize = size; }
    bool showsExtendedMessage() const { return m_showsExtendedMessage; }
    void setShowsExtendedMessage(bool on) { m_showsExtendedMessage = on; }
    bool embossEffect() const { return m_embossEffect; }
    void setEmbossEffect(bool on) { m_embossEffect = on; }
    const platform::Color& textColor() const { return m_textColor; }
    void setTextColor(const platform::Color& color) { m_textColor = color; }
    const platform::Color& shadowColor() const { return m_shadowColor; }
    void setShadowColor(const platform::Color& color) { m_shadowColor = color; }

    // All of these draw into a y-up painter in the view's coordinates.
    void drawNoDataMessage(QPainter& painter, const QRectF& rect);
    void drawSimpleMessage(QPainter& painter, const QRectF& rect);
    void drawExtendedMessage(QPainter& painter, const QRectF& dirtyRect);
    // The rectangle the icon took (zero without an icon).
    QRectF drawExtendedMessageLogo(QPainter& painter, const QRectF& bounds);
    void drawExtendedMessageText(QPainter& painter, const QRectF& rect);

    // Where the last drawing put the message text (for callers that check the layout).
    QRectF lastMessageRect() const { return m_lastMessageRect; }
    // The text the extended form drew last, after re-wrapping.
    const QString& lastExtendedText() const { return m_lastExtendedText; }

    void drawRect(QPainter& painter, const QRectF& dirtyRect) override;

private:
    QString m_noSelectionMessage;
    double m_noSelectionMessageFontSize;
    bool m_showsExtendedMessage = false;
    bool m_embossEffect = true;
    platform::Color m_textColor;
    platform::Color m_shadowColor;
    QRectF m_lastMessageRect;
    QString m_lastExtendedText;
};
