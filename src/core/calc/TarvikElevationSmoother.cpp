#include "src/core/calc/TarvikElevationSmoother.h"

#include "src/core/calc/TrackPointReadings.h"

#include "platform/core/Clock.h"
#include "platform/core/Log.h"

#include <cmath>

namespace {

// Consecutive points at one place (step distance 0) always share their weights and their
// window, so the window is walked over such runs: a long stop costs one run, not one window
// per point over all of its points.
struct AltitudeRun {
    size_t first = 0;      // index of its first point
    size_t count = 0;
    double altitudeSum = 0.0;
    double firstAltitude = 0.0;
    double lastAltitude = 0.0;
    double gapBefore = 0.0; // step from the previous run's last point to its first
};

std::vector<AltitudeRun> runsOf(const std::vector<TarvikElevationSmoother::Point>& points)
{
    std::vector<AltitudeRun> runs;
    runs.reserve(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        const auto& point = points[i];
        if (runs.empty() || point.distanceToLast != 0.0)
            runs.push_back({i, 0, 0.0, point.alt, point.alt, point.distanceToLast});
        AltitudeRun& run = runs.back();
        ++run.count;
        run.altitudeSum += point.alt;
        run.lastAltitude = point.alt;
    }
    return runs;
}

// Adds one side of the window of run `centre`: the runs met while the distance walked is below
// D count whole; the first one at or beyond D only with its nearest point, where the walk stops.
void addSide(const std::vector<AltitudeRun>& runs, size_t centre, int direction, double maxDistance, double& weighted,
             double& factors)
{
    double walked = 0.0;
    size_t current = centre;
    while (walked < maxDistance) {
        if (direction < 0 ? current == 0 : current + 1 >= runs.size())
            return;
        const size_t next = direction < 0 ? current - 1 : current + 1;
        walked += direction < 0 ? runs[current].gapBefore : runs[next].gapBefore;
        const double factor = TarvikElevationSmoother::gaussFactorForDistance(walked, maxDistance);
        const AltitudeRun& run = runs[next];
        if (walked < maxDistance) {
            weighted += factor * run.altitudeSum;
            factors += factor * double(run.count);
        } else {
            weighted += factor * (direction < 0 ? run.lastAltitude : run.firstAltitude);
            factors += factor;
        }
        current = next;
    }
}

double elapsedSeconds(const platform::Date& start)
{
    return platform::Clock::current().now().timeIntervalSinceDate(start);
}

} // namespace

double TarvikElevationSmoother::gaussFactorForDistance(double distance, double maxDistance)
{
    const double scaled = 2.5 * distance / maxDistance;
    return std::exp(-0.5 * scaled * scaled);
}

double TarvikElevationSmoother::firstNonZeroAltitudeRawInTrack(const Track& track)
{
    for (const TrackPoint& point : track)
        if (hasUsablePosition(point) && point.coordinate().altitudeRaw() != 0.0)
            return point.coordinate().altitudeRaw();
    return 0.0;
}

bool TarvikElevationSmoother::smoothenedElevationPoints(std::vector<Point>& points, double smoothDistance)
{
    const platform::Date start = platform::Clock::current().now();
    const std::vector<AltitudeRun> runs = runsOf(points);
    for (size_t r = 0; r < runs.size(); ++r) {
        const AltitudeRun& run = runs[r];
        // Every point of the run sees the whole run at weight 1, itself included.
        double weighted = run.altitudeSum;
        double factors = double(run.count);
        addSide(runs, r, -1, smoothDistance, weighted, factors);
        addSide(runs, r, +1, smoothDistance, weighted, factors);
        const double smoothed = weighted / factors;
        for (size_t i = run.first; i < run.first + run.count; ++i)
            points[i].smoothenedAlt = smoothed;
        const double elapsed = elapsedSeconds(start);
        if (elapsed > kTimeBudgetSeconds) {
            platform::logLine(
                QString::asprintf("Elevation smoothing takes too long, aborting after %.3fms", elapsed * 1000.0));
            return false;
        }
    }
    return true;
}

void TarvikElevationSmoother::smoothenTrack(Track& track, const TrackStepDistances* steps)
{
    if (track.empty())
        return;
    const double fill = firstNonZeroAltitudeRawInTrack(track);
    std::vector<Point> points;
    points.reserve(track.size());
    double lastAltitude = fill;
    qsizetype previous = -1;
    for (size_t i = 0; i < track.size(); ++i) {
        const TrackPoint& point = track[i];
        if (!hasUsablePosition(point))
            continue;
        const double raw = point.coordinate().altitudeRaw();
        // A raw altitude that is 0 or not a number is a gap: the last one used carries on.
        const double alt = raw != 0.0 && std::isfinite(raw) ? raw : lastAltitude;
        lastAltitude = alt;
        const double step = previous < 0 ? 0.0 : geodesicDistance(track, steps, qsizetype(i), previous);
        points.push_back({alt, std::isfinite(step) ? step : 0.0, 0.0, i});
        previous = qsizetype(i);
    }
    if (points.size() <= 2)
        return;
    if (smoothenedElevationPoints(points, kSmoothDistance)) {
        for (const Point& point : points)
            track[point.trackIndex].coordinate().setAltitude(point.smoothenedAlt);
        return;
    }
    for (TrackPoint& point : track)
        if (point.coordinate().isValid())
            point.coordinate().resetAltitude();
}
