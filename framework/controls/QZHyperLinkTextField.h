#pragma once

#include "platform/graphics/Font.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TrackingArea.h"

#include <memory>
#include <optional>
#include <vector>

// A label that shows its text as an underlined link, the pointing hand over itself, and sends
// its action on a click; it opens nothing itself. It narrows to its text, never wider than the
// width it was loaded with.
class QZHyperLinkTextField : public platform::TextField {
public:
    explicit QZHyperLinkTextField(const QRectF& frame = QRectF());

    // Takes the frame's size as the loaded size (a field made in code has none).
    void awakeFromNib() override;
    QSizeF orgSize() const { return m_orgSize; }
    void setStringValue(const QString& text);
    platform::Color linkTextColor() const;
    const platform::Font& linkFont() const { return m_font; }
    void setLinkFont(const platform::Font& font) { m_font = font; }
    bool darkBackground() const { return m_darkBackground; }
    void setDarkBackground(bool dark) { m_darkBackground = dark; }

    void updateTrackingAreas() override;
    void cursorUpdate(const platform::Event& event) override;
    void mouseUp(const platform::Event& event) override;
    void drawRect(QPainter& painter, const QRectF& dirtyRect) override;

private:
    QSizeF m_orgSize{0, 0};
    platform::Font m_font;
    bool m_darkBackground = false;
    std::shared_ptr<platform::TrackingArea> m_trackingArea;
};

// A label whose attributed text may hold several links: the pointing hand over each, and a
// click on one opens its address through QZLinkOpener (web and mail addresses only).
class QZHyperlinkTextField2 : public platform::TextField {
public:
    struct HyperlinkInfo {
        int start = 0;
        int length = 0;
        QString url;
        QRectF rect; // one line of the link, in the field's coordinates
    };

    explicit QZHyperlinkTextField2(const QRectF& frame = QRectF());

    // The text as laid out (with the field's font where it has none) and where.
    platform::AttributedString layoutText() const;
    QRectF layoutRect() const;
    // One entry per line of each link; none without links.
    std::optional<std::vector<HyperlinkInfo>> hyperlinkInfos() const;

    void updateTrackingAreas() override;
    void mouseEntered(const platform::Event& event) override;
    void mouseExited(const platform::Event& event) override;
    void mouseUp(const platform::Event& event) override;
    void drawRect(QPainter& painter, const QRectF& dirtyRect) override;
};
