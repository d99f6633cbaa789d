#pragma once

#include "framework/controls/QZStarPointMarker.h"
#include "framework/map/QZMapCoordinate.h"
#include "framework/map/QZMapPreferences.h"

// A star on a coordinate of the map, in the normal colours; the base of the place markers.
class QZMapStarMarker : public QZStarPointMarker {
public:
    static constexpr double kZPosition = 145.0;

    QZMapStarMarker(Ref<QZMapCoordinate> coordinate, std::shared_ptr<QZMapPreferences> preferences,
                    platform::Layer* parentLayer, double zPosition = kZPosition);

    const Ref<QZMapCoordinate>& coordinate() const { return m_coordinate; }
    const QString& markerText() const { return m_markerText; }
    void setMarkerText(const QString& text) { m_markerText = text; }
    QString valueText() const { return m_markerText; }

    QSizeF sizeOfContent() override;
    void positionLayerFrameWithContentSize(QSizeF contentSize) override;

private:
    Ref<QZMapCoordinate> m_coordinate;
    QString m_markerText;
};
