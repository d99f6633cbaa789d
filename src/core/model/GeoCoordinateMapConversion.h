#pragma once

#include "src/core/model/GeoCoordinate.h"
#include "src/core/model/GeoMapExtents.h"

#include <memory>

class QZMapCoordinate;
class QZMapExtents;

// Between the model's coordinates and boxes and the map framework's types.

// Null for a coordinate that is not valid; the map point carries the corrected altitude.
std::shared_ptr<QZMapCoordinate> mapCoordinate(const GeoCoordinate& coordinate);
// The map point's altitude serves as raw and corrected altitude.
GeoCoordinate geoCoordinate(const QZMapCoordinate& coordinate);

// Null unless both corners are valid.
std::shared_ptr<QZMapExtents> mapExtents(const GeoMapExtents& extents);
// Corner by corner; a missing corner becomes an all-zero one.
GeoMapExtents geoMapExtents(const QZMapExtents& extents);
