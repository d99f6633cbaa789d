#pragma once

#include "framework/map/QZMapCoordinateMarker.h"

// The arrow the track marker controller spreads along a track, pointing in the direction of
// travel from the previous coordinate; a dot where there is no direction to show. Centred on
// its coordinate. Set aside, it stands dimmed 16 points to the right of the track.
class QZMapDirectionMarker : public QZMapCoordinateMarker {
public:
    static constexpr double kZPosition = 150.0;
    static constexpr double kContentSide = 22.0;
    static constexpr double kHiddenSideDistance = 16.0;
    static constexpr double kHiddenOpacity = 0.3;

    QZMapDirectionMarker(Ref<QZMapCoordinate> coordinate, Ref<QZMapCoordinate> previousCoordinate,
                         std::shared_ptr<QZMapPreferences> preferences, platform::Layer* parentLayer,
                         double zPosition = kZPosition);

    const Ref<QZMapCoordinate>& previousCoordinate() const { return m_previousCoordinate; }

    // Background diameter, arrow length and how the arrow is painted.
    virtual void markerDrawDiameter(double* diameter, double* arrowLength, bool* fill, bool* stroke) const;
    // Whether the drawing is an arrow: false without a previous point or when it coincides.
    bool drawsDirectionArrow() const;

    QRectF frameOnTrack() override;
    void hideTemporarily() override;
    void show() override;

    QSizeF sizeOfContent() override;
    void positionLayerFrameWithContentSize(QSizeF contentSize) override;
    void drawInRect(QPainter& painter, const QRectF& rect) override;
    bool supportsRevealing() const override { return true; }
    QTransform revealStartTransform() const override;
    QTransform revealOverdriveTransform() const override;
    virtual QTransform transformWithScale(double scale) const;

protected:
    void setPreviousCoordinate(Ref<QZMapCoordinate> coordinate) { m_previousCoordinate = std::move(coordinate); }

private:
    // The previous point in the marker's own coordinates, about the centre c.
    QPointF localReferencePoint(QPointF centre) const;

    Ref<QZMapCoordinate> m_previousCoordinate;
};
