/*
 * Rebuilds an activity's corrected track altitudes in place from each point's raw altitude.
 * smoothenAltitudes first zeroes points without a valid coordinate. It then either runs a centred
 * moving mean over samples, for elevation recorded without positions, or hands the track and
 * optional step distances to TarvikElevationSmoother. The sample path collects raw altitudes with
 * gaps filled, keeps the track index of each, smooths them with simpleSmoothenedCopyOfValues and
 * writes the results back by those indexes. Without a track every function changes nothing, and
 * firstNonZeroAltitudeRaw returns 0.
 */
#include "src/core/calc/AltitudeProcessing.h"

#include "src/core/calc/TarvikElevationSmoother.h"
#include "src/core/calc/TrackPointReadings.h"
#include "src/core/model/Activity.h"

#include <cmath>

namespace {

constexpr int kSampleSmoothFactor = 10;

} // namespace

void zeroInvalidCoordinateAltitudes(Activity& activity)
{
    if (const TrackRef track = activity.track())
        for (TrackPoint& point : *track)
            if (!point.coordinate().isValid())
                point.coordinate().setAltitude(0.0);
}

void moveRawAltitudesToAltitudes(Activity& activity)
{
    if (const TrackRef track = activity.track())
        for (TrackPoint& point : *track)
            if (point.coordinate().isValid())
                point.coordinate().resetAltitude();
}

double firstNonZeroAltitudeRaw(const Activity& activity)
{
    const TrackRef track = activity.track();
    return track ? TarvikElevationSmoother::firstNonZeroAltitudeRawInTrack(*track) : 0.0;
}

QList<double> simpleSmoothenedCopyOfValues(const QList<double>& values, int smoothFactor)
{
    // An empty list or a factor below 1 comes back unchanged; a factor of 1 gives a one-value
    // window, which is a plain copy.
    if (values.isEmpty() || smoothFactor < 1)
        return values;
    const qsizetype pad = smoothFactor - 1;
    const qsizetype width = 2 * smoothFactor - 1;
    QList<double> padded;
    padded.reserve(values.size() + 2 * pad);
    // Padding gives the end samples a full window: with factor 2, [1, 4, 7] pads to [1, 1, 4, 7,
    // 7] and smooths to [2, 4, 6].
    padded.insert(0, pad, values.first());
    padded.append(values);
    padded.insert(padded.size(), pad, values.last());
    QList<double> smoothed;
    smoothed.reserve(values.size());
    for (qsizetype i = 0; i < values.size(); ++i) {
        double sum = 0.0;
        for (qsizetype j = i; j < i + width; ++j)
            sum += padded[j];
        smoothed.append(sum / double(width));
    }
    return smoothed;
}

void simpleSmoothenAltitudes(Activity& activity)
{
    const TrackRef track = activity.track();
    if (!track || track->empty())
        return;
    const bool everyPoint = !activity.hasTrackDataCoordinatesInformation() && activity.hasElevationInformation();
    // Without positions, the first non-zero raw altitude of any point fills leading gaps.
    double fill = firstNonZeroAltitudeRaw(activity);
    if (everyPoint)
        for (const TrackPoint& point : *track)
            if (const double raw = point.coordinate().altitudeRaw(); raw != 0.0 && std::isfinite(raw)) {
                fill = raw;
                break;
            }
    QList<double> values;
    QList<size_t> indexes;
    for (size_t i = 0; i < track->size(); ++i) {
        const GeoCoordinate& coordinate = (*track)[i].coordinate();
        if (!everyPoint && !coordinate.isValid())
            continue;
        const double raw = coordinate.altitudeRaw();
        const double previous = values.isEmpty() ? 0.0 : values.last();
        const bool gap = raw == 0.0 || !std::isfinite(raw);
        // A zero or non-finite raw altitude repeats the last collected value, or takes the fill
        // while that value is 0: raws [0, 120, 0] with a fill of 110 give [110, 120, 120].
        values.append(!gap ? raw : previous != 0.0 ? previous : fill);
        indexes.append(i);
    }
    if (values.size() <= kSampleSmoothFactor) {
        // Too few samples to smooth: they keep their recorded altitudes instead of the 0
        // they were just given.
        for (size_t index : std::as_const(indexes))
            (*track)[index].coordinate().resetAltitude();
        return;
    }
    const QList<double> smoothed = simpleSmoothenedCopyOfValues(values, kSampleSmoothFactor);
    for (qsizetype i = 0; i < indexes.size(); ++i)
        (*track)[indexes[i]].coordinate().setAltitude(smoothed[i]);
}

void smoothenAltitudes(Activity& activity, const TrackStepDistances* steps)
{
    const TrackRef track = activity.track();
    if (!track || track->empty())
        return;
    // Done before either path; points the chosen smoother then skips are left at 0.
    zeroInvalidCoordinateAltitudes(activity);
    if (activity.hasElevationInformation() && !activity.hasTrackDataCoordinatesInformation()) {
        simpleSmoothenAltitudes(activity);
        return;
    }
    TarvikElevationSmoother().smoothenTrack(*track, steps);
}
