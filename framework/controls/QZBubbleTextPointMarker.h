#pragma once

#include "framework/controls/QZTextMarker.h"
#include "platform/graphics/BezierPath.h"

// A rounded speech bubble whose tip points at its anchor: above a rectangular anchor (below
// one of negative height), or at two thirds of a pie slice's radius for a circular anchor.
// Its frame has whole-point coordinates; layerOffset keeps the dropped fraction so that the
// tip lands exactly on the anchor. The optimizer moves the body sideways through the
// position offset while the tip keeps pointing at the anchor.
class QZBubbleTextPointMarker : public QZTextMarker {
public:
    static constexpr double bubbleCornerRadius() { return 4.0; }
    static constexpr double bubbleTextVerticalSpacing() { return 2.0; }
    static constexpr double bubbleMinimumWidth() { return 2.0 * bubbleCornerRadius() + 12.0; }

    using QZTextMarker::QZTextMarker;

    // Room beside the text inside the body.
    virtual double bubbleTextHorizontalSpacing() const { return 1.0; }

    QSizeF sizeOfContent() override;
    void positionLayerFrameWithContentSize(QSizeF contentSize) override;
    void drawInRect(QPainter& painter, const QRectF& rect) override;
    // Marks for update only when the text differs from the one drawn last.
    void setNeedsUpdateConditionally() override;
    virtual bool usesCircularAnchor() const { return false; }

    QSizeF measureBubbleWithValueText(const QString& text, bool showTip);
    // The outline in y-up drawing space; the text's lower-left reference and the tip's share
    // of the bubble's height come back through the out values.
    platform::BezierPath constructBubbleInRect(const QRectF& rect, bool showTip, QPointF* textReferenceLocation,
                                               double* tipBase, double inset) const;
    void drawHighlightBubbleWithText(QPainter& painter, const QString& text, const QRectF& rect, bool showTip,
                                     bool selectionBubble);
    // How far the body may move sideways before the tip leaves it.
    double maximumBubbleOffset() const;
    void offsetLayerFrameAndAdjustTip(double dx);

    QPointF layerOffset() const { return m_layerOffset; }
    const QString& currentText() const { return m_currentText; }
    void setCurrentText(const QString& text) { m_currentText = text; }

private:
    void positionAtRectangularAnchor(QSizeF size);
    void positionAtCircularAnchor(QSizeF size);
    void setFrameX(double x);

    QPointF m_layerOffset;
    QString m_currentText;
};
