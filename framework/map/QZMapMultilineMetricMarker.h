#pragma once

#include "framework/controls/QZMultiLineMetricMarker.h"
#include "framework/map/QZMapCoordinate.h"
#include "framework/map/QZMapExtents.h"
#include "framework/map/QZMapPreferences.h"

#include <QVariant>

class QZMapMarkerSpring;

// A metric bubble standing beside a track point, across the track from the previous point on
// the side the preferences choose, growing away from the track. A spring ties it to its point.
class QZMapMultilineMetricMarker : public QZMultiLineMetricMarker {
public:
    QZMapMultilineMetricMarker(Ref<QZMapCoordinate> coordinate, Ref<QZMapCoordinate> previousCoordinate,
                               Ref<QZMapExtents> trackExtents, std::shared_ptr<QZMapPreferences> preferences,
                               platform::Layer* parentLayer, double zPosition);
    ~QZMapMultilineMetricMarker() override;

    const Ref<QZMapCoordinate>& coordinate() const { return m_coordinate; }
    void setCoordinate(Ref<QZMapCoordinate> coordinate);
    const Ref<QZMapCoordinate>& previousCoordinate() const { return m_previousCoordinate; }
    void setPreviousCoordinate(Ref<QZMapCoordinate> coordinate);
    const Ref<QZMapExtents>& extents() const { return m_extents; }
    void setExtents(Ref<QZMapExtents> extents) { m_extents = std::move(extents); }
    const QVariant& userInfo() const { return m_userInfo; }
    void setUserInfo(const QVariant& info) { m_userInfo = info; }
    bool invertTrackOrientation() const { return m_invertTrackOrientation; }
    void setInvertTrackOrientation(bool invert) { m_invertTrackOrientation = invert; }
    // The spring that ties the bubble to its point; none for selection and hover bubbles.
    QZMapMarkerSpring* spring() const { return m_spring.get(); }

    // How far from the track point the bubble stands.
    virtual double distanceFromTrack() const { return 20.0; }
    // Scales about the corner that faces the track.
    virtual QTransform transformWithScale(double scale) const;

    QSizeF sizeOfContent() override;
    void positionLayerFrameWithContentSize(QSizeF contentSize) override;
    bool supportsActivation() const override { return true; }
    bool supportsRevealing() const override { return true; }
    QTransform activeTransform() const override { return transformWithScale(1.0); }
    QTransform overdriveTransform() const override { return transformWithScale(1.1); }
    QTransform inactiveTransform() const override { return transformWithScale(0.65); }
    QTransform revealStartTransform() const override { return transformWithScale(0.01); }
    QTransform revealOverdriveTransform() const override { return transformWithScale(0.65 * 1.15); }

protected:
    enum class Companion { Spring, None };
    QZMapMultilineMetricMarker(Ref<QZMapCoordinate> coordinate, Ref<QZMapCoordinate> previousCoordinate,
                               Ref<QZMapExtents> trackExtents, std::shared_ptr<QZMapPreferences> preferences,
                               platform::Layer* parentLayer, double zPosition, Companion companion);

    void makeCompanionMarker();
    // The transform the bubble is placed with.
    virtual QTransform placedTransform() const;

private:
    Ref<QZMapCoordinate> m_coordinate;
    Ref<QZMapCoordinate> m_previousCoordinate;
    Ref<QZMapExtents> m_extents;
    QVariant m_userInfo;
    bool m_invertTrackOrientation = false;
    std::shared_ptr<QZMapMarkerSpring> m_spring;
};
