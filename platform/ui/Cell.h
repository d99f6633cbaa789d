#pragma once

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Formatter.h"
#include "platform/ui/MenuItem.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <utility>

class QLineEdit;
class QPainter;
class QWidget;

namespace platform {

class View;

enum class ControlSize { Regular, Small, Mini };
// The system font sizes of the control sizes: 13, 11 and 9.
double systemFontSizeForControlSize(ControlSize size);

enum class BackgroundStyle { Light, Dark, Raised, Lowered };

// What a control or a table column draws one value with. Cells draw in flipped
// coordinates (y down); subclasses override the geometry and drawing hooks.
class Cell {
public:
    enum class Kind { TextField, Image, Button, PopUpButton };

    explicit Cell(Kind kind = Kind::TextField);
    virtual ~Cell();
    virtual std::unique_ptr<Cell> copy() const { return std::make_unique<Cell>(*this); }

    Kind kind() const { return m_kind; }

    const QVariant& objectValue() const { return m_objectValue; }
    virtual void setObjectValue(const QVariant& value) { m_objectValue = value; }
    // The value as text: through the formatter when there is one.
    QString stringValue() const;
    void setStringValue(const QString& text) { setObjectValue(text); }
    const std::shared_ptr<Formatter>& formatter() const { return m_formatter; }
    void setFormatter(std::shared_ptr<Formatter> formatter) { m_formatter = std::move(formatter); }
    // Shown instead of the string value when set.
    const std::optional<AttributedString>& attributedStringValue() const { return m_attributed; }
    void setAttributedStringValue(std::optional<AttributedString> text) { m_attributed = std::move(text); }

    const Font& font() const { return m_font; }
    void setFont(const Font& font) { m_font = font; }
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment) { m_alignment = alignment; }
    LineBreakMode lineBreakMode() const { return m_lineBreakMode; }
    void setLineBreakMode(LineBreakMode mode) { m_lineBreakMode = mode; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted) { m_highlighted = highlighted; }
    bool isEditable() const { return m_editable; }
    void setEditable(bool editable) { m_editable = editable; }
    int state() const { return m_state; }
    void setState(int state) { m_state = state; }
    BackgroundStyle backgroundStyle() const { return m_backgroundStyle; }
    void setBackgroundStyle(BackgroundStyle style) { m_backgroundStyle = style; }
    ControlSize controlSize() const { return m_controlSize; }
    // Also sets the font to the system font of that size.
    void setControlSize(ControlSize size);
    const Image& image() const { return m_image; }
    void setImage(const Image& image) { m_image = image; }
    const QString& title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    // Colours of text-field cells; invalid for the system's.
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor& color) { m_textColor = color; }
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color) { m_backgroundColor = color; }
    bool drawsBackground() const { return m_drawsBackground; }
    void setDrawsBackground(bool draws) { m_drawsBackground = draws; }
    // The titles of a pop-up button cell; the object value is the selected index.
    const QStringList& itemTitles() const { return m_itemTitles; }
    void setItemTitles(const QStringList& titles) { m_itemTitles = titles; }

    // Geometry, in the cell's flipped frame.
    virtual QRectF drawingRectForBounds(const QRectF& bounds) const;
    virtual QRectF titleRectForBounds(const QRectF& bounds) const;
    virtual QRectF imageRectForBounds(const QRectF& bounds) const;
    virtual QSizeF cellSizeForBounds(const QRectF& bounds) const;
    QSizeF cellSize() const { return cellSizeForBounds(QRectF(0, 0, 1e4, 1e4)); }
    // Where the whole value shows when it does not fit `frame`; null when it fits.
    virtual QRectF expansionFrameWithFrame(const QRectF& frame, View* view) const;

    // Draws the background (when asked to) then the interior.
    virtual void drawWithFrame(QPainter& painter, const QRectF& frame, View* view);
    virtual void drawInteriorWithFrame(QPainter& painter, const QRectF& frame, View* view);

    // Editing in a frame of `host` through a field editor placed over it. `done` gets the
    // text and whether it was committed (Return, Tab, focus loss) or cancelled (Escape).
    using EditingDone = std::function<void(const QString& text, bool committed)>;
    // Subclasses may move the editor's frame; selecting edits through editWithFrame.
    virtual QLineEdit* editWithFrame(const QRectF& frame, QWidget* host, EditingDone done);
    QLineEdit* selectWithFrame(const QRectF& frame, QWidget* host, EditingDone done, int start, int length);

protected:
    QColor effectiveTextColor() const;
    virtual void drawText(QPainter& painter, const QRectF& rect, const QString& text) const;
    // drawText clipped to `clip`, for cells whose drawText is this class's own: a single line
    // whose glyphs stay inside `clip` draws without the clip and without saving the painter.
    void drawTextClippedTo(QPainter& painter, const QRectF& clip, const QRectF& rect, const QString& text) const;

private:
    // The font and colour of the text: the first run's attributes win over the cell's.
    std::pair<QFont, QColor> textFontAndColor() const;
    void drawButton(QPainter& painter, const QRectF& frame) const;
    void drawPopUp(QPainter& painter, const QRectF& frame) const;

    Kind m_kind;
    QVariant m_objectValue;
    std::shared_ptr<Formatter> m_formatter;
    std::optional<AttributedString> m_attributed;
    Font m_font;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    LineBreakMode m_lineBreakMode = LineBreakMode::TruncateTail;
    bool m_enabled = true;
    bool m_highlighted = false;
    bool m_editable = false;
    int m_state = ControlStateValueOff;
    BackgroundStyle m_backgroundStyle = BackgroundStyle::Light;
    ControlSize m_controlSize = ControlSize::Regular;
    Image m_image;
    QString m_title;
    QColor m_textColor;
    QColor m_backgroundColor;
    bool m_drawsBackground = false;
    QStringList m_itemTitles;
};

} // namespace platform
