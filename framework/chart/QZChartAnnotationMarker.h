#pragma once

#include "framework/controls/QZTagTextPointMarker.h"

#include <memory>

class QZChartPoint;
class QZChartPreferences;
class QZChartSeries;

// The tag of an annotated point: hanging from the value's top centre, small and leaning at
// rest, upright and full size while active. The point's annotation style picks its colours
// (2: background colours, smaller, behind the content's markers; 1: normal colours; else the
// selected colours tinted in the series' colour).
class QZChartAnnotationMarker : public QZTagTextPointMarker {
public:
    static constexpr double kZPosition = 1000.0;
    static constexpr double kBackgroundZPosition = 105.0;

    QZChartAnnotationMarker(std::shared_ptr<QZChartSeries> series, std::shared_ptr<QZChartPoint> point, qint64 index,
                            std::shared_ptr<QZChartPreferences> preferences, platform::Layer* parentLayer);

    const std::shared_ptr<QZChartSeries>& series() const { return m_series; }
    void setSeries(std::shared_ptr<QZChartSeries> series) { m_series = std::move(series); }
    const std::shared_ptr<QZChartPoint>& point() const { return m_point; }
    void setPoint(std::shared_ptr<QZChartPoint> point) { m_point = std::move(point); }
    qint64 valueIndex() const { return m_valueIndex; }
    void setValueIndex(qint64 index) { m_valueIndex = index; }
    const QString& markerText() const { return m_markerText; }
    void setMarkerText(const QString& text) { m_markerText = text; }

    QString valueText() const override { return m_markerText; }
    void positionLayerFrameWithContentSize(QSizeF contentSize) override;
    // Scale, then a lean of (deltaRotation + 5) degrees away from the value, then the margin.
    QTransform annotationTransformWithScale(double scale, double deltaRotation) const;
    QTransform activeTransform() const override { return annotationTransformWithScale(1.0, -5.0); }
    QTransform overdriveTransform() const override { return annotationTransformWithScale(1.1, -5.0); }
    QTransform underdriveTransform() const override { return annotationTransformWithScale(0.3, 0.0); }
    QTransform inactiveTransform() const override { return annotationTransformWithScale(0.3, 0.0); }

private:
    static double zPositionForPoint(const QZChartPoint* point);
    std::shared_ptr<QZChartSeries> m_series;
    std::shared_ptr<QZChartPoint> m_point;
    qint64 m_valueIndex = 0;
    QString m_markerText;
};
