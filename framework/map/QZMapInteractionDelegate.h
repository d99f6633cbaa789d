#pragma once

#include "framework/map/QZMapCoordinate.h"
#include "framework/map/QZMapPlace.h"

#include <QPointF>
#include <vector>

class QZMapController;

// Told of the user's clicks and long presses on a map: on the bare map, on places and on the
// navigation button. Not sent while the preferences disable map interaction (place clicks
// excepted). Points are in the map view's points.
class QZMapInteractionDelegate {
public:
    virtual ~QZMapInteractionDelegate() = default;
    virtual void mapControllerDidClickOnCoordinate(QZMapController& controller, const Ref<QZMapCoordinate>& coordinate,
                                                   QPointF pointInView) = 0;
    // A single click, reported once the double-click time passed without a second one.
    virtual void mapControllerDidClickOnPlacesRepresentingObjects(
        QZMapController& controller, const std::vector<QZMapPlaceRepresentedObject>& objects) = 0;
    virtual void mapControllerDidDoubleClickOnPlace(QZMapController& controller, QZMapPlace& place,
                                                    const std::vector<QZMapPlaceRepresentedObject>& objects) = 0;
    virtual void mapControllerDidClickOnNavigationButton(QZMapController& controller) = 0;
    virtual void mapControllerDidLongPressOnCoordinate(QZMapController& controller,
                                                       const Ref<QZMapCoordinate>& coordinate, QPointF pointInView) = 0;
    virtual void mapControllerDidLongPressOnPlace(QZMapController& controller, QZMapPlace& place,
                                                  const std::vector<QZMapPlaceRepresentedObject>& objects) = 0;
};
