#pragma once

#include "framework/controls/QZMarker.h"
#include "framework/map/QZMapCoordinate.h"
#include "framework/map/QZMapPreferences.h"

// A marker anchored to one coordinate of the map, placed at the coordinate's map point. The
// track marker controller sets it aside (hides it) for a while and shows it again.
class QZMapCoordinateMarker : public QZMarker {
public:
    static constexpr double kZPosition = 130.0;

    QZMapCoordinateMarker(Ref<QZMapCoordinate> coordinate, std::shared_ptr<QZMapPreferences> preferences,
                          platform::Layer* parentLayer, double zPosition = kZPosition);

    const Ref<QZMapCoordinate>& coordinate() const { return m_coordinate; }
    // The frame of the marker's layer.
    virtual QRectF frameOnTrack();

    virtual void hideTemporarily();
    virtual void show();
    bool isTemporarilyHidden() const { return m_temporarilyHidden; }

protected:
    void setCoordinate(Ref<QZMapCoordinate> coordinate) { m_coordinate = std::move(coordinate); }
    void setTemporarilyHidden(bool hidden) { m_temporarilyHidden = hidden; }

private:
    Ref<QZMapCoordinate> m_coordinate;
    bool m_temporarilyHidden = false;
};
