#pragma once

#include "framework/controls/QZBubbleTextPointMarker.h"

#include <memory>

class QZChartPoint;
class QZChartPreferences;
class QZChartSeries;
class QZChartDataPointsZone;

// The hover bubble of one value: its number text (with the value's name on a line above when
// the series names its values), above a bar's top, below a negative bar, inside a pie slice.
class QZChartPointHighlightMarker : public QZBubbleTextPointMarker {
public:
    static constexpr double kZPosition = 4000.0;

    QZChartPointHighlightMarker(std::shared_ptr<QZChartPreferences> preferences, platform::Layer* parentLayer);

    const std::shared_ptr<QZChartSeries>& series() const { return m_series; }
    void setSeries(std::shared_ptr<QZChartSeries> series) { m_series = std::move(series); }
    const std::shared_ptr<QZChartPoint>& point() const { return m_point; }
    void setPoint(std::shared_ptr<QZChartPoint> point) { m_point = std::move(point); }
    qint64 valueIndex() const { return m_valueIndex; }
    void setValueIndex(qint64 index) { m_valueIndex = index; }

    QString valueText() const override;
    double pointValue() const;
    // The series' zone of the value while the series is selected; none otherwise.
    std::shared_ptr<QZChartDataPointsZone> pointZoneForValue(double value) const;
    // The other two arguments have no effect.
    QString bubbleTextForValue(const QString& text, bool selected,
                               const std::shared_ptr<QZChartDataPointsZone>& zone) const;
    bool usesCircularAnchor() const override;
    QTransform annotationTransformWithScale(double scale) const;

    void positionLayerFrameWithContentSize(QSizeF contentSize) override;
    QTransform revealStartTransform() const override { return annotationTransformWithScale(0.01); }
    QTransform revealOverdriveTransform() const override { return annotationTransformWithScale(1.1); }

private:
    std::shared_ptr<QZChartPreferences> m_chartPreferences;
    std::shared_ptr<QZChartSeries> m_series;
    std::shared_ptr<QZChartPoint> m_point;
    qint64 m_valueIndex = 0;
};
