/*
 * Declares the track annotation marker, a tag text point marker that holds the coordinate it
 * points at, the previous coordinate, its text, a flip flag and a QVariant of user info. The tag
 * shows markerText as its value. Every state transform (active, overdrive, inactive, reveal start
 * and reveal overdrive) is transformWithScale at a fixed factor, so the states differ only in size
 * while sharing the track angle. The setters only store their values; the next layout or transform
 * reads them.
 */
#pragma once

#include "framework/controls/QZTagTextPointMarker.h"
#include "framework/map/QZMapCoordinate.h"
#include "framework/map/QZMapPreferences.h"

#include <QVariant>

// A text tag pointing at a track point, set across the track and never upside down; flipped,
// it stands on the other side. It rests small and grows when activated.
class QZMapTrackAnnotationMarker : public QZTagTextPointMarker {
public:
    // Handed to the base marker as the layer's z position in the constructor.
    static constexpr double kZPosition = 110.0;

    QZMapTrackAnnotationMarker(Ref<QZMapCoordinate> coordinate, Ref<QZMapCoordinate> previousCoordinate,
                               std::shared_ptr<QZMapPreferences> preferences, platform::Layer* parentLayer);

    const Ref<QZMapCoordinate>& coordinate() const { return m_coordinate; }
    // trackAngle reads both coordinates on each call, so a new coordinate shows at the next
    // transform that is built.
    void setCoordinate(Ref<QZMapCoordinate> coordinate) { m_coordinate = std::move(coordinate); }
    const Ref<QZMapCoordinate>& previousCoordinate() const { return m_previousCoordinate; }
    void setPreviousCoordinate(Ref<QZMapCoordinate> coordinate) { m_previousCoordinate = std::move(coordinate); }
    const QString& markerText() const { return m_markerText; }
    void setMarkerText(const QString& text) { m_markerText = text; }
    QString valueText() const override { return m_markerText; }
    bool orientationFlipped() const { return m_orientationFlipped; }
    // Makes trackAngle use the segment from this point back to the previous one instead of the
    // other way round.
    void setOrientationFlipped(bool flipped) { m_orientationFlipped = flipped; }
    const QVariant& userInfo() const { return m_userInfo; }
    void setUserInfo(const QVariant& info) { m_userInfo = info; }

    // The turn in degrees that sets the tag across the track (0 with no track to follow).
    double trackAngle() const;

    // Caps the text width at 100.
    QSizeF maxTextSize() const override { return QSizeF(100.0, 0.0); }
    QSizeF sizeOfContent() override;
    void positionLayerFrameWithContentSize(QSizeF contentSize) override;
    bool supportsActivation() const override { return true; }
    bool supportsRevealing() const override { return true; }
    QTransform transformWithScale(double scale) const;
    QTransform activeTransform() const override { return transformWithScale(1.0); }
    QTransform overdriveTransform() const override { return transformWithScale(1.1); }
    // The resting size, 0.65 of full; positionLayerFrameWithContentSize sets this transform too.
    QTransform inactiveTransform() const override { return transformWithScale(0.65); }
    // A reveal starts at 1% of full size and overshoots to 0.65 × 1.15 = 0.7475 before it settles
    // at the resting 0.65.
    QTransform revealStartTransform() const override { return transformWithScale(0.01); }
    QTransform revealOverdriveTransform() const override { return transformWithScale(0.65 * 1.15); }

private:
    Ref<QZMapCoordinate> m_coordinate;
    Ref<QZMapCoordinate> m_previousCoordinate;
    QString m_markerText;
    bool m_orientationFlipped = false;
    QVariant m_userInfo;
};
