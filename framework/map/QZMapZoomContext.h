#pragma once

#include "framework/map/QZMapExtents.h"

#include <QMetaType>

// A saved view of a map: its zoom, the centre of its content area and the extents shown there.
class QZMapZoomContext {
public:
    QZMapZoomContext(double zoom, Ref<QZMapCoordinate> center, Ref<QZMapExtents> extents)
        : m_zoom(zoom), m_center(std::move(center)), m_extents(std::move(extents))
    {
    }
    static Ref<QZMapZoomContext> zoomContextWithZoom(double zoom, Ref<QZMapCoordinate> center,
                                                     Ref<QZMapExtents> extents)
    {
        return std::make_shared<QZMapZoomContext>(zoom, std::move(center), std::move(extents));
    }

    double zoom() const { return m_zoom; }
    const Ref<QZMapCoordinate>& center() const { return m_center; }
    const Ref<QZMapExtents>& extents() const { return m_extents; }

private:
    double m_zoom;
    Ref<QZMapCoordinate> m_center;
    Ref<QZMapExtents> m_extents;
};

// What one fit animation needs at every frame. Deltas are start minus target.
struct QZMapZoomFitAnimationContext {
    // How centre and zoom share the time.
    enum Option { MoveAndZoomTogether = 0, ZoomFirstThenMove = 1, MoveFirstThenZoom = 2 };

    double targetZoom = 0.0;
    double targetLatitude = 0.0;
    double targetLongitude = 0.0;
    double latitudeDelta = 0.0;
    double longitudeDelta = 0.0;
    double zoomDelta = 0.0;
    // The zoom passed through on the way; 0 for none.
    double pulloutZoom = 0.0;
    int option = MoveAndZoomTogether;
    // A flatter pull-out curve (exponent 4 instead of 6).
    bool softPullout = false;
};

Q_DECLARE_METATYPE(QZMapZoomFitAnimationContext)
