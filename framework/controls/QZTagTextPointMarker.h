#pragma once

#include "framework/common/GeometryFunctions.h"
#include "framework/controls/QZTextMarker.h"

// A price-tag label: two rounded corners on one side and a point at mid-text height on the
// other, pointing right, or left when anchorLocation is 2. Its layer hangs from its right
// middle (anchor point (1, 0.5)); subclasses set the frame's origin from their anchor.
class QZTagTextPointMarker : public QZTextMarker {
public:
    QZTagTextPointMarker(std::shared_ptr<QZMarkerPreferences> preferences, platform::Layer* parentLayer,
                         double zPosition);

    double margin() const override { return 6.0; }
    QSizeF sizeOfContent() override;
    void positionLayerFrameWithContentSize(QSizeF contentSize) override;
    void drawInRect(QPainter& painter, const QRectF& rect) override;
    // The largest text box; zero is unbounded.
    virtual QSizeF maxTextSize() const { return QSizeF(0.0, 0.0); }

    QSizeF measureSizeWithValueText(const QString& text);
    void drawTagWithText(QPainter& painter, const QString& text, const QRectF& rect);

    QPointF layerOffset() const { return m_layerOffset; }
    void setLayerOffset(QPointF offset) { m_layerOffset = offset; }
    const QZEdgeInsets& contentSpacing() const { return m_contentSpacing; }
    void setContentSpacing(const QZEdgeInsets& spacing) { m_contentSpacing = spacing; }

private:
    QPointF m_layerOffset;
    QZEdgeInsets m_contentSpacing{.left = 5, .right = 4, .top = 1, .bottom = 1};
};
