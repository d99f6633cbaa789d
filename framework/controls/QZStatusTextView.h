#pragma once

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Action.h"
#include "platform/ui/View.h"

#include <optional>

// One line of status text that changes with a fade and sends its action when the text itself
// is clicked; the rest of the view lets clicks through.
class QZStatusTextView : public platform::View {
public:
    // Platform alignments: 0 left, 1 right, 2 centre.
    enum : unsigned { AlignLeft = 0, AlignRight = 1, AlignCenter = 2 };
    static constexpr double kFadeInDelay = 0.1;

    explicit QZStatusTextView(const QRectF& frame = QRectF());
    ~QZStatusTextView() override;

    const QString& text() const { return m_text; }
    // The same string (shared data) again does not redraw; an equal copy made apart does.
    void setText(const QString& text);
    // Fades out, sets the text, and fades in after kFadeInDelay.
    void setText(const QString& text, bool animated);
    const std::optional<platform::Font>& font() const { return m_font; }
    void setFont(const std::optional<platform::Font>& font);
    const platform::Color& textColor() const { return m_textColor; }
    void setTextColor(const platform::Color& color);
    unsigned textAlignment() const { return m_textAlignment; }
    void setTextAlignment(unsigned alignment);
    double textKern() const { return m_textKern; }
    void setTextKern(double kern);
    bool centerTextVertically() const { return m_centerTextVertically; }
    void setCenterTextVertically(bool on);

    platform::ActionTarget* target() const { return m_target.get(); }
    void setTarget(platform::ActionTarget* target) { m_target = target; }
    const QString& action() const { return m_action; }
    void setAction(const QString& action) { m_action = action; }
    bool ignoreMouseEvents() const { return m_ignoreMouseEvents; }
    void setIgnoreMouseEvents(bool ignore) { m_ignoreMouseEvents = ignore; }

    // Where the text was last drawn (zero before the first drawing): the only clickable part.
    QRectF textRect() const { return m_textRect; }
    platform::TextAttributes textAttributes(const platform::Color& color) const;
    void doFadeIn();

    bool isOpaque() const override { return false; }
    void drawRect(QPainter& painter, const QRectF& dirtyRect) override;
    void drawText(QPainter& painter, const QRectF& rect);
    platform::View* hitTest(QPointF point) override;
    void mouseDown(const platform::Event& event) override;
    void mouseUp(const platform::Event& event) override;

private:
    QString m_text;
    // Counts the texts asked for, so that a fade that ends late does not bring back an older text.
    quint64 m_textGeneration = 0;
    quint64 m_fadeGeneration = 0;
    std::optional<platform::Font> m_font;
    platform::Color m_textColor;
    unsigned m_textAlignment = AlignCenter;
    double m_textKern = 0.0;
    bool m_centerTextVertically = false;
    platform::WeakPtr<platform::ActionTarget> m_target;
    QString m_action;
    bool m_ignoreMouseEvents = false;
    QRectF m_textRect;
    double m_mouseDownTimestamp = 0.0;
};

// Platform alignment numbers (0 left, 1 right, 2 centre, 3 justified, 4 natural).
platform::TextAlignment QZTextAlignmentFromPlatform(unsigned alignment);
