#pragma once

#include "framework/controls/QZTextMarker.h"

// A circle with its text on a 20-point post whose foot is the frame's origin plus the
// position offset.
class QZCirclePostTextPointMarker : public QZTextMarker {
public:
    using QZTextMarker::QZTextMarker;

    QSizeF sizeOfContent() override;
    void positionLayerFrameWithContentSize(QSizeF contentSize) override;
    void drawInRect(QPainter& painter, const QRectF& rect) override;

    QSizeF measureSizeWithValueText(const QString& text);
    void drawCirclePostWithText(QPainter& painter, const QString& text, const QRectF& rect);
};
