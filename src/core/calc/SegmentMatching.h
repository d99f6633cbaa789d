#pragma once

#include "src/core/calc/TarvikSegmentMatchInfo.h"

#include "src/core/model/GeoMapExtents.h"
#include "src/core/model/Track.h"

#include <QList>
#include <QString>
#include <limits>
#include <optional>

class TrackStepDistances;

// What the track test reads of a segment: a plain value, so that background tasks take it on
// the main thread and the worker never reads a segment that the user may be changing.
struct SegmentGeometry {
    QString uniqueId;
    GeoCoordinate startLocation;
    GeoCoordinate endLocation;
    GeoMapExtents extents;
    std::optional<double> distance;
};

inline constexpr qint64 kSegmentIndexNotFound = std::numeric_limits<qint64>::max();
// Margin of every box test of the matching, in degrees of latitude and longitude.
inline constexpr double kSegmentExtentsMargin = 0.001;

// The scan for one end of a match (see TarvikSegment::nextMatchingTrackPointIndexForLocation).
// `fromIndex` receives the first accepted point, `firstIndexOutsideTarget` the index where the
// scan ended and `totalDistance` the distance travelled up to the best point; all three stay
// as they are when nothing is found. Geodesic steps come from `steps` when it was made for
// this track.
qint64 nextMatchingTrackPointIndex(const GeoCoordinate& location, const Track& track, const GeoMapExtents& box,
                                   double minimumDistance, double maximumDistance, bool stopIfOutsideSegment,
                                   qint64& fromIndex, qint64& firstIndexOutsideTarget, double& totalDistance,
                                   const TrackStepDistances* steps = nullptr);

// Every pass of the track over the segment, in track order; empty when there is none. The
// matches carry no activity id and no averages.
QList<TarvikSegmentMatchInfo::Ref> matchInfosOfSegmentInTrack(const SegmentGeometry& segment, const Track& track,
                                                              const TrackStepDistances* steps = nullptr);

// Whether `outer` grown by the matching margin holds `inner`.
bool extentsLieWithinGrownExtents(const GeoMapExtents& inner, const GeoMapExtents& outer);
