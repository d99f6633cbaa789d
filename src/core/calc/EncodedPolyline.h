#pragma once

#include "src/core/model/GeoCoordinate.h"

#include <QList>
#include <QString>
#include <optional>

// The encoded polyline format of map services (precision 5), as Strava delivers segment
// shapes. The text comes from the network: each value is assembled in a 64-bit accumulator
// and a value of more than seven five-bit groups marks the text as damaged.

// Decodes one signed value starting at `position` and advances it past the value. At or past
// `length` it answers 0 and leaves `position`. A value cut off by the end keeps the bits read.
// `damaged` (when given) is set when the value runs over seven groups.
double PVDecodePolylineValue(const char* bytes, qsizetype& position, qsizetype length, bool* damaged = nullptr);

// The coordinates of the polyline (altitude 0), without points at exactly (0, 0); nothing when
// it yields none or is damaged.
std::optional<QList<GeoCoordinate>> PVCoordinatesFromEncodedPolyline(const QString& polyline);
