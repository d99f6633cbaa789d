#include "src/core/calc/ActivityStops.h"

#include "src/core/calc/TrackPointReadings.h"
#include "src/core/model/Activity.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kShortestLongGap = 60.0;
constexpr double kLongGapMeanInterval = 30.0;
constexpr double kLongGapFactor = 7.0;
constexpr double kImplausibleSpeedFactor = 3.0;

// Marks pauses back to a reference point. Marking every point again for each pause from the
// same reference would cost O(n²) in a long stretch without positions full of forced stops;
// the points up to the highest one already marked from this reference keep their mark.
class PauseMarker {
public:
    explicit PauseMarker(Track& track) : m_track(track) {}

    // The reference and every point strictly between it and `index` become stops.
    void markPause(qint64 reference, qint64 index)
    {
        if (reference != m_reference) {
            m_reference = reference;
            m_markedUpTo = reference - 1;
        }
        for (qint64 point = m_markedUpTo + 1; point < index; ++point)
            m_track[size_t(point)].setIsStop(true);
        m_markedUpTo = std::max(m_markedUpTo, index - 1);
    }

private:
    Track& m_track;
    qint64 m_reference = -1;
    qint64 m_markedUpTo = -1;
};

// 7 × the mean interval (over the point count) when that exceeds 30 s, else 60 s.
double longGapOf(const Track& track)
{
    if (track.size() < 2)
        return kShortestLongGap;
    const double mean = absoluteSecondsBetween(track.back(), track.front()) / double(track.size());
    return mean > kLongGapMeanInterval ? kLongGapFactor * mean : kShortestLongGap;
}

struct StopTest {
    double threshold = 0.0;
    bool useMetrics = false;
    double longGap = 0.0;
    double implausibleSpeed = 0.0;
};

// Whether the step from the reference to the point starts a pause; nothing (and the point does
// not become the reference) when it cannot be judged.
enum class StepVerdict { Skip, Moving, Pause };

StepVerdict judgeStep(const Track& track, const TrackStepDistances* steps, qint64 reference, qint64 index,
                      const StopTest& test, bool* hasLongIntervals)
{
    const TrackPoint& point = track[size_t(index)];
    const TrackPoint& from = track[size_t(reference)];
    const double seconds = absoluteSecondsBetween(point, from);
    if (seconds == 0.0 || !hasUsablePosition(point))
        return StepVerdict::Skip;
    double distance = geodesicDistance(track, steps, index, reference);
    if (distance == 0.0 && isFiniteReading(point.distance()) && isFiniteReading(from.distance())) {
        distance = std::fabs(point.distance().doubleValue() - from.distance().doubleValue());
        // Standing at one place while a sensor says the wheel turns: no verdict yet.
        if (distance == 0.0 && isFiniteReading(point.speed()) && point.speed().doubleValue() > 0.0)
            return StepVerdict::Skip;
    }
    const double speed = distance / seconds;
    if (test.threshold > speed)
        return StepVerdict::Pause;
    if (seconds > test.longGap) {
        if (hasLongIntervals)
            *hasLongIntervals = true;
        if (test.useMetrics && test.implausibleSpeed > 0.0 && speed > test.implausibleSpeed)
            return StepVerdict::Pause;
    }
    return StepVerdict::Moving;
}

} // namespace

void findStopsWithThreshold(Activity& activity, double threshold, bool useMetrics, bool* hasLongIntervals,
                            const TrackStepDistances* steps)
{
    const TrackRef points = activity.track();
    if (!points)
        return;
    Track& track = *points;
    const StopTest test{threshold, useMetrics, longGapOf(track),
                        kImplausibleSpeedFactor * activity.maxSpeed().value_or(0.0)};
    PauseMarker marker(track);
    qint64 reference = -1;
    for (qint64 index = 0; index < qint64(track.size()); ++index) {
        TrackPoint& point = track[size_t(index)];
        point.setIsStop(false);
        if (reference >= 0) {
            if (point.isForcedStop()) {
                marker.markPause(reference, index);
            } else {
                const StepVerdict verdict = judgeStep(track, steps, reference, index, test, hasLongIntervals);
                if (verdict == StepVerdict::Skip)
                    continue;
                if (verdict == StepVerdict::Pause)
                    marker.markPause(reference, index);
            }
        }
        if (hasUsablePosition(point))
            reference = index;
    }
}

void clearAllStops(Activity& activity)
{
    const TrackRef points = activity.track();
    if (!points || points->empty())
        return;
    Track& track = *points;
    const bool byPosition = activity.hasTrackDataAndTimingInformation();
    PauseMarker marker(track);
    qint64 reference = -1;
    for (qint64 index = 0; index < qint64(track.size()); ++index) {
        TrackPoint& point = track[size_t(index)];
        point.setIsStop(false);
        if (point.isForcedStop() && reference >= 0)
            marker.markPause(reference, index);
        if (!byPosition || hasUsablePosition(point))
            reference = index;
    }
}

void cleanupSplits(Activity& activity)
{
    const TrackRef points = activity.track();
    if (!points)
        return;
    Track& track = *points;
    const qint64 count = qint64(track.size());
    qint64 marked = 0;
    for (const TrackPoint& point : track)
        marked += point.isSplitPoint() ? 1 : 0;
    // So many marks are the recording's own laps (pool lengths, intervals), not faults.
    if (2 * marked >= count)
        return;

    bool inRun = false;
    bool atStart = true;
    for (TrackPoint& point : track) {
        if (!point.isSplitPoint()) {
            inRun = false;
            atStart = false;
            continue;
        }
        if (inRun || atStart)
            point.setIsSplitPoint(false);
        inRun = true;
    }

    // A lap cannot end on the last point or the point before it.
    int unmarkedSeen = 0;
    for (qint64 index = count - 1; index >= 0; --index) {
        TrackPoint& point = track[size_t(index)];
        if (point.isSplitPoint()) {
            point.setIsSplitPoint(false);
        } else if (++unmarkedSeen == 2) {
            break;
        }
    }
}

bool findLapBoundariesForIndex(const Activity& activity, qint64 index, qint64& start, qint64& end)
{
    const TrackRef points = activity.track();
    const qint64 count = points ? qint64(points->size()) : 0;
    if (index < 0 || index >= count)
        return false;
    const Track& track = *points;
    start = 0;
    for (qint64 candidate = index; candidate >= 1; --candidate)
        if (track[size_t(candidate)].isSplitPoint()) {
            start = candidate;
            break;
        }
    end = count - 1;
    for (qint64 candidate = start + 1; candidate < count; ++candidate)
        if (track[size_t(candidate)].isSplitPoint()) {
            end = candidate;
            break;
        }
    return true;
}
