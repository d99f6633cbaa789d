#pragma once

#include "framework/common/GeometryFunctions.h"
#include "framework/controls/QZMarker.h"

#include <QVariantMap>
#include <memory>

class QZChartPoint;
class QZChartPreferences;
class QZChartSeries;
class QZLayerHostWindowController;

// The info card of a value with an info dictionary (kQZChartAnnotationInfoMarker…Key): an
// optional 56-point image above a centred text on a rounded card whose bottom centre sits on
// the value's top centre. Made with a layer host, the card lives in the host window's
// container above the chart (so it may reach beyond the view) and is never activated.
class QZChartAnnotationInfoMarker : public QZMarker {
public:
    static constexpr double kZPosition = 2500.0;
    static constexpr double kImageSide = 56.0;

    QZChartAnnotationInfoMarker(std::shared_ptr<QZChartPreferences> preferences, platform::Layer* parentLayer,
                                bool supportsActivation);
    // Without a host the card has no parent layer and stays unseen.
    QZChartAnnotationInfoMarker(std::shared_ptr<QZChartPreferences> preferences, platform::Layer* parentLayer,
                                std::shared_ptr<QZLayerHostWindowController> layerHost);
    ~QZChartAnnotationInfoMarker() override;

    const std::shared_ptr<QZChartSeries>& series() const { return m_series; }
    void setSeries(std::shared_ptr<QZChartSeries> series) { m_series = std::move(series); }
    const std::shared_ptr<QZChartPoint>& point() const { return m_point; }
    void setPoint(std::shared_ptr<QZChartPoint> point) { m_point = std::move(point); }
    qint64 valueIndex() const { return m_valueIndex; }
    void setValueIndex(qint64 index) { m_valueIndex = index; }
    const QVariantMap& markerInfo() const { return m_markerInfo; }
    void setMarkerInfo(const QVariantMap& info) { m_markerInfo = info; }
    const std::shared_ptr<QZLayerHostWindowController>& layerHostWindowController() const { return m_layerHost; }
    platform::Layer* layerHostRelativeParent() const { return m_layerHostRelativeParent.get(); }
    const QZEdgeInsets& contentSpacing() const { return m_contentSpacing; }
    QRectF textRect() const { return m_textRect; }
    QPointF textOffset() const { return m_textOffset; }

    QString valueText() const;
    platform::Image valueImage() const;
    platform::Color valueColor() const;
    platform::Color valueTextTintColor() const;
    QSizeF maxOffsets() const { return QSizeF(0.0, 22.0); }
    QTransform annotationTransformWithScale(double scale) const;
    QSizeF measureSizeWithValueText(const QString& text);

    bool supportsActivation() const override { return m_supportsActivation; }
    QSizeF sizeOfContent() override;
    void positionLayerFrameWithContentSize(QSizeF contentSize) override;
    void applyLayerFrame() override;
    void drawInRect(QPainter& painter, const QRectF& rect) override;
    QTransform activeTransform() const override { return annotationTransformWithScale(1.0); }
    QTransform overdriveTransform() const override { return annotationTransformWithScale(1.1); }
    QTransform underdriveTransform() const override { return annotationTransformWithScale(0.05); }
    QTransform inactiveTransform() const override { return annotationTransformWithScale(0.15); }
    QTransform revealStartTransform() const override { return annotationTransformWithScale(0.01); }
    QTransform revealOverdriveTransform() const override { return annotationTransformWithScale(1.1); }

private:
    void setUpCard(const std::shared_ptr<QZChartPreferences>& preferences);

    std::shared_ptr<QZChartSeries> m_series;
    std::shared_ptr<QZChartPoint> m_point;
    qint64 m_valueIndex = 0;
    QVariantMap m_markerInfo;
    bool m_supportsActivation = false;
    std::shared_ptr<QZLayerHostWindowController> m_layerHost;
    platform::LayerRef m_layerHostRelativeParent;
    QRectF m_textRect;
    QPointF m_textOffset;
    QZEdgeInsets m_contentSpacing{.left = 3, .right = 3, .top = 3, .bottom = 3};
};
