// The longest flat stretch and the distances along the track it measures.
#include "src/core/calc/BestSegments.h"

#include "src/core/calc/TarvikDataCruncher.h"
#include "src/core/calc/TrackPointReadings.h"
#include "src/core/model/Activity.h"
#include "src/core/model/ActivitySegment.h"

#include "framework/common/ChartTypes.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSplitSeconds = 60.0;
// The first ten minutes warm up; minutes after the 71st are not searched.
constexpr qsizetype kFirstSplit = 10;
constexpr qsizetype kLastSplit = 70;
constexpr double kFlatGradient = 0.02;

bool isFlat(const CrunchedValue& split)
{
    return std::fabs(split.value) <= kFlatGradient;
}

struct FlatRun {
    qint64 start = 0;
    qint64 end = 0;
    double distance = 0.0;
    double seconds = 0.0;
};

} // namespace

double distanceFromTrackIndex(const Activity& activity, qint64 fromIndex, qint64 toIndex,
                              const TrackStepDistances* steps)
{
    const TrackRef points = activity.track();
    if (!points || fromIndex >= toIndex)
        return 0.0;
    const Track& track = *points;
    const qint64 last = std::min(toIndex, qint64(track.size()) - 1);
    qint64 reference = std::max<qint64>(fromIndex, 0);
    while (reference <= last && !hasUsablePosition(track[size_t(reference)]))
        ++reference;
    if (reference >= last)
        return 0.0;
    double distance = 0.0;
    for (qint64 index = reference + 1; index <= last; ++index) {
        if (!hasUsablePosition(track[size_t(index)]))
            continue;
        if (!track[size_t(reference)].isStop()) {
            const double step = geodesicDistance(track, steps, index, reference);
            distance += std::isfinite(step) ? step : 0.0;
        }
        reference = index;
    }
    return distance;
}

double longestFlatAverageSpeedWithStartIndex(const Activity& activity, qint64* startIndex, qint64* endIndex,
                                             double* distance, const SharedStepDistances& steps)
{
    auto cruncher = TarvikDataCruncher::cruncherForActivity(activity, nullptr);
    cruncher->setStrictlyUseMetricUnits(true);
    cruncher->setTrackStepDistances(steps);
    const auto splits = cruncher->generateSplitsForBasis<CrunchedValues>(PVChartBasisTime, kSplitSeconds,
                                                                         PVChartTypeGradient, PVChartValueTypeAverage);
    if (!splits)
        return 0.0;
    const qsizetype last = std::min<qsizetype>(kLastSplit, qsizetype(splits->size()) - 1);
    if (last < kFirstSplit)
        return 0.0;
    FlatRun run;
    FlatRun best;
    bool inRun = false;
    for (qsizetype index = kFirstSplit; index <= last; ++index) {
        const CrunchedValue& split = (*splits)[size_t(index)];
        const bool flat = isFlat(split);
        if (flat) {
            if (!inRun)
                run = {split.startIndex, split.endIndex, 0.0, 0.0};
            inRun = true;
            run.end = split.endIndex;
            run.distance += distanceFromTrackIndex(activity, split.startIndex, split.endIndex, steps.get());
            run.seconds += split.units;
        }
        if (inRun && (!flat || index == last)) {
            if (run.seconds > best.seconds)
                best = run;
            inRun = false;
        }
    }
    if (!(best.seconds > 0.0))
        return 0.0;
    if (startIndex)
        *startIndex = best.start;
    if (endIndex)
        *endIndex = best.end;
    if (distance)
        *distance = best.distance;
    return std::max(0.0, best.distance / best.seconds);
}

void addLongestFlatAverageSpeed(const Activity& activity, TarvikActivitySegments& segments,
                                const SharedStepDistances& steps)
{
    qint64 start = 0;
    qint64 end = 0;
    double distance = 0.0;
    const double speed = longestFlatAverageSpeedWithStartIndex(activity, &start, &end, &distance, steps);
    if (speed > 0.0 && std::isfinite(speed))
        segments.append(TarvikActivitySegment::activitySegmentWithOfType(TarvikActivitySegementTypeLongestFlat,
                                                                         distance, speed, start, end, std::nullopt));
}
