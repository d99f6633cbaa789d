#pragma once

#include "framework/map/QZMapStarMarker.h"
#include "platform/graphics/BezierPath.h"

#include <optional>
#include <utility>
#include <vector>

// Colours of the places a cluster stands for, each with how many places have it, in the
// order the pie shows them.
using QZMapPlaceColorInfo = std::vector<std::pair<platform::Color, qint64>>;

// A round marker of a place, or of a cluster of places with its count in a badge and, for
// places of several colours, a colour pie. It scales about its centre.
class QZMapPlaceMarker : public QZMapStarMarker {
public:
    static constexpr double kZPosition = 120.0;
    static constexpr double kMinimumContentSide = 12.0;
    static constexpr double kDiameterGrowth = 18.0;

    QZMapPlaceMarker(Ref<QZMapCoordinate> coordinate, std::shared_ptr<QZMapPreferences> preferences,
                     platform::Layer* parentLayer);

    const QZMapPlaceColorInfo& colorInfo() const { return m_colorInfo; }
    // The sum is computed here, once per different set of colours.
    void setColorInfo(const QZMapPlaceColorInfo& colorInfo);
    qint64 colorInfoSum() const { return m_colorInfoSum; }
    // 0 for a single place.
    qint64 numberOfRepresentingPlaces() const { return m_numberOfRepresentingPlaces; }
    void setNumberOfRepresentingPlaces(qint64 count);

    QString counterText() const;
    virtual QSizeF placeMarkerContentSize() const;
    double diameter();
    platform::BezierPath placeShapePathInRect(const QRectF& rect) const;
    void drawPlaceCircleInRect(QPainter& painter, const QRectF& rect, bool fill, const platform::Color& color) const;
    virtual bool drawsPlaceMarkerContent() const { return m_numberOfRepresentingPlaces > 0; }
    virtual void drawPlaceMarkerContentInRect(QPainter& painter, const QRectF& rect,
                                              const platform::Color& backgroundColor);
    void drawPlaceMarkerBackgroundWithPath(QPainter& painter, const platform::BezierPath& path,
                                           const platform::Color& backgroundColor) const;
    // Whether the inner disc shows the colour pie rather than the tint.
    bool drawsColorPie() const;

    double margin() const override { return 8.0; }
    QSizeF sizeOfContent() override;
    void positionLayerFrameWithContentSize(QSizeF contentSize) override;
    void drawInRect(QPainter& painter, const QRectF& rect) override;
    bool supportsActivation() const override { return true; }
    bool supportsRevealing() const override { return true; }
    double wobbleDeactivationDuration() const override { return 0.08; }
    QTransform transformWithScale(double scale) const;
    QTransform activeTransform() const override { return transformWithScale(1.0); }
    QTransform overdriveTransform() const override { return transformWithScale(1.1); }
    QTransform inactiveTransform() const override { return transformWithScale(0.85); }
    QTransform underdriveTransform() const override { return transformWithScale(0.75); }
    QTransform revealStartTransform() const override { return transformWithScale(0.01); }
    QTransform revealOverdriveTransform() const override { return transformWithScale(1.15); }

    platform::Color bubbleBorderColor() const override;
    platform::Color bubbleFillStartColor() const override;
    platform::Color bubbleShadowColor() const override;

private:
    QZMapPlaceColorInfo m_colorInfo;
    qint64 m_colorInfoSum = 0;
    qint64 m_numberOfRepresentingPlaces = 0;
    std::optional<double> m_diameter;
};
