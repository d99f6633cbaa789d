/*
 * Declares a bubble marker that holds a track coordinate, the one before it, and its own text,
 * which it reports as its value text; each animation state is the same transform at a different
 * scale.
 */
#pragma once

#include "framework/controls/QZBubbleTextPointMarker.h"
#include "framework/map/QZMapCoordinate.h"
#include "framework/map/QZMapPreferences.h"

// A text bubble standing on a track point; it rests small and grows when activated.
class QZMapPointHighlightMarker : public QZBubbleTextPointMarker {
public:
    // Drawn above place markers (120) and below the hover metric bubble (160).
    static constexpr double kZPosition = 145.0;

    QZMapPointHighlightMarker(Ref<QZMapCoordinate> coordinate, Ref<QZMapCoordinate> previousCoordinate,
                              std::shared_ptr<QZMapPreferences> preferences, platform::Layer* parentLayer);

    const Ref<QZMapCoordinate>& coordinate() const { return m_coordinate; }
    void setCoordinate(Ref<QZMapCoordinate> coordinate) { m_coordinate = std::move(coordinate); }
    const Ref<QZMapCoordinate>& previousCoordinate() const { return m_previousCoordinate; }
    void setPreviousCoordinate(Ref<QZMapCoordinate> coordinate) { m_previousCoordinate = std::move(coordinate); }
    const QString& markerText() const { return m_markerText; }
    void setMarkerText(const QString& text) { m_markerText = text; }
    // The bubble shows the stored marker text as it is.
    QString valueText() const override { return m_markerText; }

    QSizeF sizeOfContent() override;
    void positionLayerFrameWithContentSize(QSizeF contentSize) override;
    bool supportsActivation() const override { return true; }
    bool supportsRevealing() const override { return true; }
    // Scales about the bubble's tip.
    QTransform transformWithScale(double scale) const;
    QTransform activeTransform() const override { return transformWithScale(1.0); }
    QTransform overdriveTransform() const override { return transformWithScale(1.1); }
    // At rest the bubble is 0.65 of full size; activation grows it to 1.0.
    QTransform inactiveTransform() const override { return transformWithScale(0.65); }
    QTransform revealStartTransform() const override { return transformWithScale(0.01); }
    // The reveal overshoots 15% past the resting size, to 0.7475, rather than past full size as
    // activation's 1.1 does.
    QTransform revealOverdriveTransform() const override { return transformWithScale(0.65 * 1.15); }

private:
    // May be null; sizeOfContent then reports a zero size.
    Ref<QZMapCoordinate> m_coordinate;
    Ref<QZMapCoordinate> m_previousCoordinate;
    QString m_markerText;
};
