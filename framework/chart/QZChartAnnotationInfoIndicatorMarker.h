#pragma once

#include "framework/controls/QZMarker.h"

#include <memory>

class QZChartPoint;
class QZChartSeries;

// A small pentagon at a value's top right corner, telling that the value has an info card.
// Its size follows the value's width within 6 to 8 points; activation shrinks it aside.
class QZChartAnnotationInfoIndicatorMarker : public QZMarker {
public:
    static constexpr double kZPosition = 160.0;

    QZChartAnnotationInfoIndicatorMarker(std::shared_ptr<QZMarkerPreferences> preferences,
                                         platform::Layer* parentLayer, const platform::Color& color);

    const std::shared_ptr<QZChartSeries>& series() const { return m_series; }
    void setSeries(std::shared_ptr<QZChartSeries> series) { m_series = std::move(series); }
    const std::shared_ptr<QZChartPoint>& point() const { return m_point; }
    void setPoint(std::shared_ptr<QZChartPoint> point) { m_point = std::move(point); }
    qint64 valueIndex() const { return m_valueIndex; }
    void setValueIndex(qint64 index) { m_valueIndex = index; }
    // Kept, not drawn.
    const platform::Color& color() const { return m_color; }
    void setColor(const platform::Color& color) { m_color = color; }

    double margin() const override { return 2.0; }
    QSizeF sizeOfContent() override;
    bool supportsActivation() const override { return true; }
    void positionLayerFrameWithContentSize(QSizeF contentSize) override;
    QTransform activeTransform() const override;
    void drawInRect(QPainter& painter, const QRectF& rect) override;

private:
    std::shared_ptr<QZChartSeries> m_series;
    std::shared_ptr<QZChartPoint> m_point;
    qint64 m_valueIndex = 0;
    platform::Color m_color;
};
