#pragma once

#include "src/core/model/TrackPoint.h"

#include <optional>

// Seconds from one time stamp to a later one; 0 when either is missing, as the calculations
// count a step without times.
inline double secondsBetween(const std::optional<platform::Date>& later, const std::optional<platform::Date>& earlier)
{
    return later && earlier ? later->timeIntervalSinceDate(*earlier) : 0.0;
}

inline double secondsBetween(const TrackPoint& later, const TrackPoint& earlier)
{
    return secondsBetween(later.timeStamp(), earlier.timeStamp());
}
