#pragma once

#include "framework/common/GeometryFunctions.h"
#include "framework/controls/QZTextMarker.h"

// A red rounded badge with a white rim, as on tiles and icons. Without text it draws nothing.
class QZBadgeMarker : public QZTextMarker {
public:
    using QZTextMarker::QZTextMarker;

    double margin() const override { return 8.0; }
    QSizeF sizeOfContent() override;
    void positionLayerFrameWithContentSize(QSizeF contentSize) override;
    void drawInRect(QPainter& painter, const QRectF& rect) override;

    QSizeF measureSizeWithValueText(const QString& text);
    void drawBadge(QPainter& painter, const QString& text, const QRectF& rect);

    const QZEdgeInsets& contentSpacing() const { return m_contentSpacing; }
    void setContentSpacing(const QZEdgeInsets& spacing) { m_contentSpacing = spacing; }
    // Kept for callers; the drawing does not consult it.
    bool smallSize() const { return m_smallSize; }
    void setSmallSize(bool small) { m_smallSize = small; }

private:
    QZEdgeInsets m_contentSpacing{.left = 6, .right = 6, .top = 0, .bottom = 1};
    bool m_smallSize = false;
};
