#pragma once

#include "src/core/model/Track.h"

#include <vector>

class TrackStepDistances;

// Smooths the corrected altitudes of a track's positioned points along the distance travelled:
// each becomes the Gaussian-weighted mean (σ = D / 2.5) of the raw altitudes within D on each
// side, the first neighbour at or beyond D included with its weight there.
class TarvikElevationSmoother {
public:
    static constexpr double kSmoothDistance = 150.0;
    static constexpr double kTimeBudgetSeconds = 3.0;

    // One positioned point: its input altitude and the step from the previous positioned point.
    struct Point {
        double alt = 0.0;
        double distanceToLast = 0.0;
        double smoothenedAlt = 0.0;
        size_t trackIndex = 0;
    };

    static double gaussFactorForDistance(double distance, double maxDistance);
    // The raw altitude of the first positioned point with a non-zero one; 0 when there is none.
    static double firstNonZeroAltitudeRawInTrack(const Track& track);

    // Smooths the track in place; nothing with 2 positioned points or fewer. Over the time
    // budget, every positioned point falls back to its raw altitude.
    void smoothenTrack(Track& track, const TrackStepDistances* steps = nullptr);

    // Computes every point's smoothed altitude; false when the time budget ran out.
    bool smoothenedElevationPoints(std::vector<Point>& points, double smoothDistance);
};
