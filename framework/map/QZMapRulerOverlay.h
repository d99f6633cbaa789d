#pragma once

#include "framework/map/QZMapTextOverlay.h"
#include "platform/core/Object.h"

// A text overlay (the map's attribution) with a scale ruler before its text: a round length
// of about 100 points, in metres and kilometres or in miles as the preferences say.
class QZMapRulerOverlay : public QZMapTextOverlay {
public:
    QZMapRulerOverlay(std::shared_ptr<QZMapPreferences> preferences, std::shared_ptr<QZMap> map,
                      platform::Layer* parentLayer, bool drawsOnMap = false);
    ~QZMapRulerOverlay() override;

    QZEdgeInsets innerMargin() const override { return {.left = 10, .right = 10, .top = 3, .bottom = 3}; }
    QSizeF rulerSize() const { return m_rulerSize; }

    // The ruler's width in points and its label for a view `heightPoints` high whose
    // north-south extent is `metres`; false when there is no sensible ruler.
    static bool normalizedRulerWidth(double metres, double heightPoints, const QZMapPreferences& preferences,
                                     double* width, QString* text);
    // The same for the map shown.
    bool normalizedRulerWidth(double* width, QString* text) const;
    QSizeF sizeOfRuler() const;

    void updateContentAndPosition() override;
    QSizeF sizeOfContent() override;
    void drawRulerInRect(QPainter& painter, const QRectF& rect, QPointF offset, const platform::Color& color) const;
    void drawRulerInRect(QPainter& painter, const QRectF& rect, const QRectF& boundsRect);
    void drawInnerRect(QPainter& painter, const QRectF& contentRect, const QRectF& boundsRect) override;

private:
    platform::TextAttributes rulerTextAttributes() const;

    QSizeF m_rulerSize{0.0, 0.0};
    platform::KeyValueObservation m_unitsObservation;
};
