#pragma once

#include "framework/controls/QZBubbleTextPointMarker.h"
#include "framework/map/QZMapPreferences.h"

// A blue text bubble pointing at a fixed point of the map layer, which its owner keeps.
class QZMapFixedLocationMarker : public QZBubbleTextPointMarker {
public:
    static constexpr double kZPosition = 145.0;

    QZMapFixedLocationMarker(std::shared_ptr<QZMapPreferences> preferences, platform::Layer* parentLayer);

    const QString& markerText() const { return m_markerText; }
    void setMarkerText(const QString& text) { m_markerText = text; }
    QString valueText() const override { return m_markerText; }
    // In map layer coordinates.
    QPointF mapPoint() const { return m_mapPoint; }
    void setMapPoint(QPointF point) { m_mapPoint = point; }

    void positionLayerFrameWithContentSize(QSizeF contentSize) override;

private:
    QString m_markerText;
    QPointF m_mapPoint;
};
