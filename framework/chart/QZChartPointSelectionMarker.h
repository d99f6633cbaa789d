#pragma once

#include "framework/controls/QZMarker.h"

#include <memory>

class QZChartPoint;
class QZChartSeries;

// The round handle at a selection's start or end value: 10 points wide while highlighted,
// 7 otherwise, centred on the value's top centre; it grows and shrinks animated, and pulses
// when a drag of it starts or ends.
class QZChartPointSelectionMarker : public QZMarker {
public:
    static constexpr double kZPosition = 3000.0;

    QZChartPointSelectionMarker(std::shared_ptr<QZChartSeries> series, std::shared_ptr<QZChartPoint> point,
                                std::shared_ptr<QZMarkerPreferences> preferences, platform::Layer* parentLayer,
                                bool initiallyHighlit);

    const std::shared_ptr<QZChartSeries>& series() const { return m_series; }
    void setSeries(std::shared_ptr<QZChartSeries> series) { m_series = std::move(series); }
    const std::shared_ptr<QZChartPoint>& point() const { return m_point; }
    void setPoint(std::shared_ptr<QZChartPoint> point) { m_point = std::move(point); }
    bool highlit() const { return m_highlit; }
    // Animates (0.1 s) only when the state changes.
    void setHighlit(bool highlit);
    QPointF midPointOffset() const { return m_midPointOffset; }
    // A pulse about the centre: smaller for a direction of 0 or more, larger below 0.
    void bounceWithDirection(int direction);

    double margin() const override { return 5.0; }
    QSizeF sizeOfContent() override;
    void positionLayerFrameWithContentSize(QSizeF contentSize) override;
    void drawInRect(QPainter& painter, const QRectF& rect) override;

private:
    std::shared_ptr<QZChartSeries> m_series;
    std::shared_ptr<QZChartPoint> m_point;
    bool m_highlit = false;
    QPointF m_midPointOffset;
};
