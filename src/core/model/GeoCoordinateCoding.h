#pragma once

#include "src/core/model/GeoCoordinate.h"
#include "src/core/model/GeoMapExtents.h"

#include "platform/archive/CodedValue.h"

#include <QList>
#include <optional>

namespace platform {
class KeyedArchiver;
class KeyedUnarchiver;
} // namespace platform

// Keyed archives of model coordinates ("GeoCoordinate") and boxes ("GeoMapExtents"),
// and the coder's typed operations for them. Both are value classes of the archive.

inline const QString GeoCoordinateClassName = QStringLiteral("GeoCoordinate");
inline const QString GeoMapExtentsClassName = QStringLiteral("GeoMapExtents");

// Registers both archive classes; safe to call any number of times from any thread.
void registerGeoDataCoding();

platform::CodedValue codedValue(const GeoCoordinate& coordinate);
platform::CodedValue codedValue(const GeoMapExtents& extents);

// Writes what encodeObject(codedValue(coordinate), key) writes, without the CodedValue.
void encodeGeoCoordinateForKey(platform::KeyedArchiver& coder, const GeoCoordinate& coordinate, const QString& key);

// Nothing when the key holds nothing; a value of another class raises.
std::optional<GeoCoordinate> decodeGeoCoordinateForKey(platform::KeyedUnarchiver& coder, const QString& key);
std::optional<GeoMapExtents> decodeGeoMapExtentsForKey(platform::KeyedUnarchiver& coder, const QString& key);
std::optional<QList<GeoCoordinate>> decodeArrayOfGeoCoordinatesForKey(platform::KeyedUnarchiver& coder,
                                                                      const QString& key);
std::optional<QList<GeoMapExtents>> decodeArrayOfGeoMapExtentsForKey(platform::KeyedUnarchiver& coder,
                                                                     const QString& key);
