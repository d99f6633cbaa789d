#pragma once

#include "framework/map/QZMapExtents.h"

#include <cmath>
#include <memory>

// The application's list of coordinates of one track. The track controller, its drawer and its
// markers all hold the caller's list through this pointer (never a copy), so that changes made
// in place by the application or by editing reach every one of them.
using QZMapTrackRef = std::shared_ptr<QZMapExtents::Track>;

// A coordinate that can be projected: a position with finite latitude and longitude.
inline bool QZMapCoordinateHasFinitePosition(const QZMapCoordinate& coordinate)
{
    return std::isfinite(coordinate.latitude()) && std::isfinite(coordinate.longitude());
}
