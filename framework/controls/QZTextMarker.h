#pragma once

#include "framework/controls/QZMarker.h"

// The base of the markers that show a text: it keeps where the measured text lies.
class QZTextMarker : public QZMarker {
public:
    using QZMarker::QZMarker;

    // The text to show; subclasses supply it (a null string is none).
    virtual QString valueText() const { return {}; }

    // The measured text's bounding rectangle, and where the text sits inside its whole-point box.
    QRectF textRect() const { return m_textRect; }
    QPointF textOffset() const { return m_textOffset; }

protected:
    void setTextRect(const QRectF& rect) { m_textRect = rect; }
    void setTextOffset(QPointF offset) { m_textOffset = offset; }
    // The text's size laid out from the top of an unbounded (or `bounds`) rectangle.
    QRectF measureText(const QString& text, QSizeF bounds = QSizeF(0.0, 0.0)) const;

private:
    QRectF m_textRect;
    QPointF m_textOffset;
};
