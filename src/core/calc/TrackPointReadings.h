#pragma once

#include "src/core/calc/TrackStepDistances.h"
#include "src/core/model/TrackPoint.h"

#include <cmath>
#include <optional>

// What the activity calculations read of a track point when the track may be damaged: a
// reading that is not a finite number counts as absent, so that no NaN or infinity reaches a
// figure of an activity or a lap.

inline bool isFiniteReading(const TrackPointNumber& number)
{
    return number.isPresent() && std::isfinite(number.doubleValue());
}

// The whole-number reading of a channel when it is present, finite and at least `minimum`.
inline std::optional<qint64> integerReading(const TrackPointNumber& number, qint64 minimum)
{
    if (!isFiniteReading(number) || number.integerValue() < minimum)
        return std::nullopt;
    return number.integerValue();
}

// A valid coordinate whose latitude and longitude are finite.
inline bool hasUsablePosition(const TrackPoint& point)
{
    const GeoCoordinate& coordinate = point.coordinate();
    return coordinate.isValid() && std::isfinite(coordinate.latitude()) && std::isfinite(coordinate.longitude());
}

// Seconds from `earlier` to `later`; 0 when either time stamp is missing or not finite, or
// when the later point is stamped before the earlier one.
inline double forwardSecondsBetween(const std::optional<platform::Date>& later,
                                    const std::optional<platform::Date>& earlier)
{
    if (!later || !earlier)
        return 0.0;
    const double seconds = later->timeIntervalSinceDate(*earlier);
    return std::isfinite(seconds) && seconds > 0.0 ? seconds : 0.0;
}

inline double forwardSecondsBetween(const TrackPoint& later, const TrackPoint& earlier)
{
    return forwardSecondsBetween(later.timeStamp(), earlier.timeStamp());
}

// Seconds between two time stamps in either order; 0 when either is missing or not finite.
inline double absoluteSecondsBetween(const TrackPoint& later, const TrackPoint& earlier)
{
    const auto to = later.timeStamp();
    const auto from = earlier.timeStamp();
    if (!to || !from)
        return 0.0;
    const double seconds = std::fabs(to->timeIntervalSinceDate(*from));
    return std::isfinite(seconds) ? seconds : 0.0;
}

// The geodesic distance from point `later` back to point `earlier`: from the step table when
// one made for this track is given, else computed.
inline double geodesicDistance(const Track& track, const TrackStepDistances* steps, qsizetype later, qsizetype earlier)
{
    if (steps && steps->count() == qsizetype(track.size()))
        return steps->distanceBetween(track, later, earlier);
    return track[size_t(later)].coordinate().distanceTo(track[size_t(earlier)].coordinate());
}
