#pragma once

#include "src/core/model/TrackPoint.h"

#include <array>
#include <vector>

// The rules by which points make their activity's track flags: a flag is set once two points
// of the track meet its rule.
namespace TrackFlagRules {

// Every rule's flag, in the order of the running counters of `TrackFlagsContext`.
inline constexpr std::array<qint64, 18> kFlags = {
    TrackFlagTiming,     TrackFlagDataAndTiming,   TrackFlagDistanceAndTiming, TrackFlagSpeedAndTiming,
    TrackFlagPowerAndTiming, TrackFlagCoordinates, TrackFlagDistance,          TrackFlagSpeed,
    TrackFlagTemperature, TrackFlagDataAndElevation, TrackFlagElevation,       TrackFlagHeartrate,
    TrackFlagCadence,    TrackFlagPower,           TrackFlagVerticalOscillation, TrackFlagStanceTime,
    TrackFlagLeftRightBalance, TrackFlagGear,
};

inline constexpr qint64 kAll = [] {
    qint64 all = 0;
    for (qint64 flag : kFlags)
        all |= flag;
    return all;
}();

// The flags among `candidates` whose rules the point meets; the others are not evaluated.
qint64 flagsMetBy(const TrackPoint& point, qint64 candidates);

// The flags among `candidates` that at least two points of the track meet.
qint64 flagsMetTwice(const std::vector<TrackPoint>& points, qint64 candidates);

// The flags after the points at `changed` were edited, from the flags of the track before: only
// rules whose outcome the edited points can have changed are counted again.
qint64 flagsAfterChangeOfPoints(const std::vector<TrackPoint>& points, qint64 flags, const QList<qint64>& changed);

} // namespace TrackFlagRules
