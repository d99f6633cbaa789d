/*
 * Precomputes, for each point, the geodesic step back to the nearest earlier point with a valid
 * coordinate, then answers distance queries from that table when the asked pair is exactly such a
 * step and computes the distance directly otherwise.
 */
#include "src/core/calc/TrackStepDistances.h"

TrackStepDistances::TrackStepDistances(const Track& track) : m_distances(track.size(), 0.0)
{
    const GeoCoordinate* previous = nullptr;
    for (size_t index = 0; index < track.size(); ++index) {
        const GeoCoordinate& coordinate = track[index].coordinate();
        if (!coordinate.isValid())
            continue;
        if (previous)
            m_distances[index] = coordinate.distanceTo(*previous);
        // Invalid points are skipped without moving `previous`, so a step bridges any run of
        // invalid points and those points keep 0.
        previous = &coordinate;
    }
}

double TrackStepDistances::distanceBetween(const Track& track, qsizetype later, qsizetype earlier) const
{
    const GeoCoordinate& from = track[size_t(later)].coordinate();
    const GeoCoordinate& to = track[size_t(earlier)].coordinate();
    if (earlier >= later || !from.isValid() || !to.isValid())
        return from.distanceTo(to);
    // The table holds only the step to the nearest valid predecessor, so one valid point in
    // between means the stored value is for another pair.
    for (qsizetype between = earlier + 1; between < later; ++between)
        if (track[size_t(between)].coordinate().isValid())
            return from.distanceTo(to);
    return m_distances[size_t(later)];
}
