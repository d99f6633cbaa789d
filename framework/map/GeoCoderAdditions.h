#pragma once

#include "framework/map/QZMapExtents.h"

#include <vector>

namespace platform {
class KeyedUnarchiver;
}

inline const QString QZMapExtentsClassName = QStringLiteral("QZMapExtents");

// Registers the archive classes of the geographic values; any thread, any number of times.
void registerGeoCodingClasses();

// Typed secure decoding of geographic values: null or empty when the key holds nothing;
// another class raises the decoding assertion, which archive readers catch.
Ref<QZMapExtents> decodeMapExtentsForKey(platform::KeyedUnarchiver& coder, const QString& key);
std::vector<Ref<QZMapExtents>> decodeArrayOfMapExtentsForKey(platform::KeyedUnarchiver& coder, const QString& key);
