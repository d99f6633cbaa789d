/*
 * Finds the passes of a track over a stored segment. Each pass is found by scanning for a point
 * near the segment's start, then for a point near its end at about the segment's length further
 * on. nextMatchingTrackPointIndex does one such scan. matchInfosOfSegmentInTrack chains these
 * scans from a moving cursor until no start is found, and records a match for each end whose
 * travelled distance lies within the tolerance. Only points inside the segment's extents, grown by
 * kSegmentExtentsMargin, are tested for nearness.
 */
#include "src/core/calc/SegmentMatching.h"

#include "src/core/calc/TrackStepDistances.h"

#include <algorithm>
#include <cmath>

namespace {

// A point counts as near the location within this many degrees.
constexpr double kNearDegrees = 0.001;
// Points whose squared plane distance exceeds this are certainly not near; the square root is
// taken only below it.
constexpr double kNearSquaredBound = kNearDegrees * kNearDegrees * 1.0001;

// Precomputed geodesic steps are used only when their count equals the track size; otherwise the
// distance is measured directly between the two coordinates.
double stepDistance(const Track& track, const TrackStepDistances* steps, qsizetype index, qsizetype previous)
{
    if (steps && steps->count() == qsizetype(track.size()))
        return steps->distanceToPrevious(index);
    return track[size_t(index)].coordinate().distanceTo(track[size_t(previous)].coordinate());
}

} // namespace

qint64 nextMatchingTrackPointIndex(const GeoCoordinate& location, const Track& track, const GeoMapExtents& box,
                                   double minimumDistance, double maximumDistance, bool stopIfOutsideSegment,
                                   qint64& fromIndex, qint64& firstIndexOutsideTarget, double& totalDistance,
                                   const TrackStepDistances* steps)
{
    const qint64 count = qint64(track.size());
    // An out-of-range start returns before any output is touched.
    if (fromIndex < 0 || fromIndex >= count)
        return kSegmentIndexNotFound;
    qsizetype previous = -1;
    double travelled = 0.0;
    double sinceBest = 0.0;
    double bestDegrees = std::numeric_limits<double>::max();
    qint64 bestIndex = kSegmentIndexNotFound;
    qint64 firstHit = kSegmentIndexNotFound;
    qint64 index = fromIndex;
    for (; index < count; ++index) {
        const GeoCoordinate& coordinate = track[size_t(index)].coordinate();
        // Invalid coordinates do not become `previous`, so the next step spans across them.
        if (!coordinate.isValid())
            continue;
        // Outside the box, no step is added for this point, but it still becomes `previous`
        // further down, so the step from it into the box is counted.
        if (!box.isCoordinateInExtents(coordinate)) {
            if (stopIfOutsideSegment)
                break;
        } else {
            if (previous >= 0) {
                const double step = stepDistance(track, steps, index, previous);
                travelled += step;
                sinceBest += step;
            }
            const double deltaLatitude = coordinate.latitude() - location.latitude();
            const double deltaLongitude = coordinate.longitude() - location.longitude();
            const double squared = deltaLatitude * deltaLatitude + deltaLongitude * deltaLongitude;
            // The cheap plane test in degrees filters points before the more costly
            // distanceDegreesTo is called.
            if (squared < kNearSquaredBound) {
                const double degrees = coordinate.distanceDegreesTo(location);
                // A point is accepted only if it is nearer than every earlier accepted point and
                // at least minimumDistance has been travelled. Each accepted point resets
                // sinceBest, so travel is measured from the best point onward.
                if (degrees < kNearDegrees && degrees < bestDegrees && travelled >= minimumDistance) {
                    if (firstHit == kSegmentIndexNotFound)
                        firstHit = index;
                    sinceBest = 0.0;
                    bestDegrees = degrees;
                    bestIndex = index;
                    previous = index;
                    // Skipping the check below means an accepted point never ends the scan itself.
                    continue;
                }
            }
        }
        // Once a best point exists, the scan stops when travel exceeds maximumDistance. With -1,
        // as the start scan passes it, the scan stops at the first point after a hit that is not
        // nearer still.
        if (bestIndex != kSegmentIndexNotFound && travelled > maximumDistance)
            break;
        previous = index;
    }
    if (bestIndex == kSegmentIndexNotFound)
        return kSegmentIndexNotFound;
    fromIndex = firstHit;
    firstIndexOutsideTarget = index;
    // Travel after the best point is taken off; for example, 1050 m travelled with 50 m since the
    // best point gives 1000 m.
    totalDistance = travelled - sinceBest;
    return bestIndex;
}

QList<TarvikSegmentMatchInfo::Ref> matchInfosOfSegmentInTrack(const SegmentGeometry& segment, const Track& track,
                                                              const TrackStepDistances* steps)
{
    QList<TarvikSegmentMatchInfo::Ref> matches;
    const GeoMapExtents box = segment.extents.extentsByExpandingLatitude(kSegmentExtentsMargin, kSegmentExtentsMargin);
    const double length = segment.distance.value_or(0.0);
    const qint64 count = qint64(track.size());
    if (!(length > 0.0) || count == 0)
        return matches;
    // The tolerance is 10% of the length, capped at 200 m: 1500 m allows ±150 m and 5000 m allows
    // ±200 m.
    const double tolerance = std::min(0.1 * length, 200.0);
    qint64 cursor = 0;
    while (cursor < count) {
        qint64 startFirstHit = cursor;
        qint64 startStop = cursor;
        double unused = 0.0;
        // The start scan does not stop when it leaves the box; a maximum of -1 keeps only the run
        // of points that keep getting nearer.
        const qint64 start = nextMatchingTrackPointIndex(segment.startLocation, track, box, 0.0, -1.0, false,
                                                         startFirstHit, startStop, unused, steps);
        if (start == kSegmentIndexNotFound)
            break;
        qint64 endFirstHit = start;
        qint64 endStop = start;
        double distance = 0.0;
        // The end scan begins at the start point and stops at the first point outside the box, so
        // a match has to stay inside the segment's grown extents.
        const qint64 end = nextMatchingTrackPointIndex(segment.endLocation, track, box, length - tolerance,
                                                       length + tolerance, true, endFirstHit, endStop, distance, steps);
        // For example, with a length of 1500 m, a distance of 1620 m is off by 120 m and is kept,
        // while 1700 m is rejected.
        if (end != kSegmentIndexNotFound && std::abs(distance - length) <= tolerance) {
            const TrackPoint& first = track[size_t(start)];
            const TrackPoint& last = track[size_t(end)];
            const std::optional<platform::Date> startTime = first.timeStamp();
            const std::optional<platform::Date> endTime = last.timeStamp();
            // The duration is 0 when either point lacks a timestamp.
            const double duration = startTime && endTime ? endTime->timeIntervalSinceDate(*startTime) : 0.0;
            matches.append(TarvikSegmentMatchInfo::matchInfoWithSegmentId(segment.uniqueId, startTime, start, end,
                                                                          duration, distance));
        }
        // After an end is found, the search resumes at the end scan's first hit; otherwise it
        // resumes where the start scan stopped.
        cursor = end != kSegmentIndexNotFound ? endFirstHit : startStop;
    }
    return matches;
}

bool extentsLieWithinGrownExtents(const GeoMapExtents& inner, const GeoMapExtents& outer)
{
    return outer.extentsByExpandingLatitude(kSegmentExtentsMargin, kSegmentExtentsMargin).containsExtents(inner);
}
