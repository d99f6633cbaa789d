#pragma once

#include "framework/controls/QZMarker.h"

// A rounded, shadowed box in the marker fill; subclasses draw what goes inside.
class QZGlossyContentMarker : public QZMarker {
public:
    using QZMarker::QZMarker;

    void drawInRect(QPainter& painter, const QRectF& rect) override;
    void drawGlossyBackgroundInRect(QPainter& painter, const QRectF& rect, bool shadow);
    // The content hook: draws nothing here.
    virtual void drawGlossyContentInRect(QPainter& painter, const QRectF& rect);
    // 5; smaller boxes may answer less.
    virtual double metricMarkerCornerRadius() const;
};
