#pragma once

#include "src/core/model/TrackPoint.h"

#include "platform/archive/CodedValue.h"

#include <optional>
#include <span>
#include <vector>

namespace platform {
class KeyedArchiver;
class KeyedUnarchiver;
} // namespace platform

// Keyed archives of track points ("TrackPoint", a value class of the archive):
// only present values are written, integers and reals apart; older keys and
// forms are read and upgraded.

inline const QString TrackPointClassName = QStringLiteral("TrackPoint");

// Registers the archive classes of points and coordinates; idempotent and thread-safe.
void registerTrackPointCoding();

platform::CodedValue codedValue(const TrackPoint& point);
// An array of points.
platform::CodedValue codedTrack(std::span<const TrackPoint> track);
// Writes what encodeObject(codedTrack(track), key) writes, without building CodedValues.
void encodeTrackForKey(platform::KeyedArchiver& coder, std::span<const TrackPoint> track, const QString& key);
// The points of an array of points; nulls are skipped, anything else raises.
std::vector<TrackPoint> trackFromCodedValue(const platform::CodedValue& array, const QString& key);

std::optional<TrackPoint> decodeTrackPointForKey(platform::KeyedUnarchiver& coder, const QString& key);
std::optional<std::vector<TrackPoint>> decodeTrackForKey(platform::KeyedUnarchiver& coder, const QString& key);
