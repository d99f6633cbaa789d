#pragma once

#include "platform/ui/Cell.h"

class QLineEdit;

// A pop-up button cell whose title is drawn in two parts split at the localised separator:
// the first bold in the text colour, the second regular in dark grey when it fits.
class QZPopupButtonCell : public platform::Cell {
public:
    QZPopupButtonCell() : Cell(Kind::PopUpButton) {}
    std::unique_ptr<Cell> copy() const override { return std::make_unique<QZPopupButtonCell>(*this); }

    QRectF titleRectForBounds(const QRectF& bounds) const override;
    // Where the two parts go for a title in the title rectangle `titleRect`; the second is
    // null when there is none or it has no room.
    static std::pair<QRectF, QRectF> titlePartRects(const QString& title, const QRectF& titleRect,
                                                    platform::ControlSize controlSize);
    static QString separator();

protected:
    void drawText(QPainter& painter, const QRectF& rect, const QString& text) const override;
};

// A text cell that centres its text vertically while drawing, selecting and editing.
class QZVerticallyCenteredTextFieldCell : public platform::Cell {
public:
    std::unique_ptr<Cell> copy() const override { return std::make_unique<QZVerticallyCenteredTextFieldCell>(*this); }
    QRectF drawingRectForBounds(const QRectF& bounds) const override;
    // Edits (and selects) in the centred rectangle.
    QLineEdit* editWithFrame(const QRectF& frame, QWidget* host, EditingDone done) override;

private:
    bool m_isEditingOrSelecting = false;
};

// The text cell of the sidebar's group headers, with its own inset.
class QZSidebarGroupHeaderCell : public platform::Cell {
public:
    std::unique_ptr<Cell> copy() const override { return std::make_unique<QZSidebarGroupHeaderCell>(*this); }
    // Logs the rectangle on every call.
    QRectF titleRectForBounds(const QRectF& bounds) const override;
    QRectF drawingRectForBounds(const QRectF& bounds) const override;
};

// Draws its object value, a colour (QColor), as a glossy rounded swatch.
class QZColorCell : public platform::Cell {
public:
    std::unique_ptr<Cell> copy() const override { return std::make_unique<QZColorCell>(*this); }
    bool hasDarkBackground() const { return m_hasDarkBackground; }
    void setHasDarkBackground(bool dark) { m_hasDarkBackground = dark; }

    // The swatch square in a frame.
    static QRectF swatchRectInFrame(const QRectF& frame);
    void drawWithFrame(QPainter& painter, const QRectF& frame, platform::View* view) override;

private:
    bool m_hasDarkBackground = false;
};
