#pragma once

#include "framework/controls/QZMarker.h"

// A pentagon star centred on its position, in the attention colours.
class QZStarPointMarker : public QZMarker {
public:
    QZStarPointMarker(std::shared_ptr<QZMarkerPreferences> preferences, platform::Layer* parentLayer, double zPosition);

    QSizeF sizeOfContent() override;
    void positionLayerFrameWithContentSize(QSizeF contentSize) override;
    void drawInRect(QPainter& painter, const QRectF& rect) override;

    void drawStarInRect(QPainter& painter, const QRectF& rect);
};
