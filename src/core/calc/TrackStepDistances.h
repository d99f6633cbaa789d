#pragma once

#include "src/core/model/Track.h"

#include <vector>

// The geodesic distance from each point with a valid coordinate to the previous point with a
// valid coordinate, computed once for a track. Distance-basis generations ask for exactly these
// pairs at nearly every point, and geodesic distances dominate their cost; the activity
// calculations make many crunchers over one track and hand them one table. Immutable once made,
// so threads may share it.
class TrackStepDistances {
public:
    explicit TrackStepDistances(const Track& track);

    // The number of points of the track it was made for.
    qsizetype count() const { return qsizetype(m_distances.size()); }
    // From the point to the previous point with a valid coordinate; 0 when there is none or
    // the point has no valid coordinate.
    double distanceToPrevious(qsizetype index) const { return m_distances[size_t(index)]; }
    // The geodesic distance from point `later` to point `earlier`, as TrackPoint::distanceTo
    // computes it: from the table when `earlier` is the previous point with a valid coordinate.
    double distanceBetween(const Track& track, qsizetype later, qsizetype earlier) const;

private:
    std::vector<double> m_distances;
};
