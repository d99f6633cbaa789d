// The best segments of an activity: the types, their widths and the recomputation.
#include "src/core/calc/BestSegments.h"

#include "src/core/calc/TarvikDataCruncher.h"
#include "src/core/model/Activity.h"
#include "src/core/model/ActivitySegment.h"

#include "framework/common/ChartTypes.h"
#include "platform/core/Exception.h"
#include "platform/core/Localization.h"

namespace {

// The chart type and the basis whose points a segment type searches.
struct SegmentSource {
    int chartType;
    int basis;
};

SegmentSource sourceOfType(int type)
{
    // Fastest by distance searches durations along the distance, fastest by duration searches
    // distances along time, power uses either basis and TRIMP uses time. The flat stretch and
    // unknown types raise an assertion.
    switch (type) {
    case TarvikActivitySegementTypeFastestMetric:
    case TarvikActivitySegementTypeFastestImperial:
        return {PVChartTypeDuration, PVChartBasisDistance};
    case TarvikActivitySegementTypeFastestDuration:
        return {PVChartTypeDistance, PVChartBasisTime};
    case TarvikActivitySegementTypePowerMetric:
    case TarvikActivitySegementTypePowerImperial:
        return {PVChartTypePower, PVChartBasisDistance};
    case TarvikActivitySegementTypePowerDuration:
        return {PVChartTypePower, PVChartBasisTime};
    case TarvikActivitySegementTypeTrimp:
        return {PVChartTypeTrimp, PVChartBasisTime};
    default:
        platform::raiseAssertion(
            QStringLiteral("illegal TarvikActivitySegementType passed to %1").arg(QStringLiteral("chartPointsForSegmentType")));
    }
}

// Widths without a key get no name; a key is passed through localization.
std::optional<QString> nameOf(const BestSegmentWidth& width)
{
    if (!width.nameKey)
        return std::nullopt;
    return platform::localized(QString::fromLatin1(width.nameKey));
}

// The points of a type, none when they cannot be made.
CrunchedValues pointsOfType(const Activity& activity, int type, const TarvikAthlete* athlete,
                            const SharedStepDistances& steps)
{
    // An empty sequence leaves every window below its width, so the adders find a best of 0 and
    // add nothing.
    return chartPointsForSegmentType(activity, type, athlete, steps).value_or(CrunchedValues{});
}

// The metric and imperial types share a source, so one sequence of points serves the loops of
// both.
void addFastestSegments(TarvikActivitySegments& segments, const CrunchedValues& points, int type)
{
    for (const BestSegmentWidth& width : bestSegmentWidthsForType(type))
        addFastestAverageSpeedSegmentToArray(segments, points, width.width, type, nameOf(width));
}

void addHighestAverageSegments(TarvikActivitySegments& segments, const CrunchedValues& points, int type)
{
    for (const BestSegmentWidth& width : bestSegmentWidthsForType(type))
        addHighestAverageValueSegmentToArray(segments, points, width.width, type);
}

// One table serves every cruncher of the run.
SharedStepDistances stepDistancesFor(const Activity& activity, const SharedStepDistances& steps)
{
    // A caller's table is used as given; otherwise one is built from the track, and a trackless
    // activity gives null.
    if (steps)
        return steps;
    const TrackRef track = activity.track();
    return track ? std::make_shared<const TrackStepDistances>(*track) : nullptr;
}

} // namespace

const std::vector<BestSegmentWidth>& bestSegmentWidthsForType(int type)
{
    // These are static locals, built on the first call and returned by reference, so the
    // references stay valid for good. Widths are metres for the distance-basis types and seconds
    // for the duration and TRIMP types.
    static const std::vector<BestSegmentWidth> metric = {
        {200.0}, {400.0}, {800.0}, {1000.0}, {5000.0}, {10000.0}, {15000.0}, {20000.0},
        {21098.0, "METR-SEGMENT:HM"}, {30000.0}, {42195.0, "METR-SEGMENT:MA"}, {50000.0}};
    static const std::vector<BestSegmentWidth> imperial = {
        {200.0, "METR-SEGMENT:200m"}, {402.336}, {800.0, "METR-SEGMENT:800m"}, {1609.344}, {4828.032},
        {5000.0, "METR-SEGMENT:5k"}, {8046.72}, {10000.0, "METR-SEGMENT:10k"}, {16093.44},
        {21098.0, "METR-SEGMENT:HM"}, {42195.0, "METR-SEGMENT:MA"}, {48280.32}};
    static const std::vector<BestSegmentWidth> durations = {{120.0}, {300.0}, {900.0}, {1800.0}, {3600.0}};
    static const std::vector<BestSegmentWidth> powerMetric = {{1000.0}, {5000.0}, {10000.0}, {25000.0}, {50000.0}};
    static const std::vector<BestSegmentWidth> powerImperial = {
        {1609.344}, {8046.72}, {16093.44}, {24140.16}, {48280.32}};
    static const std::vector<BestSegmentWidth> powerDurations = {{120.0}, {300.0}, {1200.0}, {1800.0}, {3600.0}};
    static const std::vector<BestSegmentWidth> trimp = {{3600.0}};
    static const std::vector<BestSegmentWidth> none;
    switch (type) {
    case TarvikActivitySegementTypeFastestMetric: return metric;
    case TarvikActivitySegementTypeFastestImperial: return imperial;
    case TarvikActivitySegementTypeFastestDuration: return durations;
    case TarvikActivitySegementTypePowerMetric: return powerMetric;
    case TarvikActivitySegementTypePowerImperial: return powerImperial;
    case TarvikActivitySegementTypePowerDuration: return powerDurations;
    case TarvikActivitySegementTypeTrimp: return trimp;
    // The flat stretch and unknown types get the empty list, so loops over their widths do
    // nothing.
    default: return none;
    }
}

std::optional<CrunchedValues> chartPointSequenceWithBasis(const Activity& activity, int basis, int chartType,
                                                          const TarvikAthlete* athlete,
                                                          const SharedStepDistances& steps)
{
    auto cruncher = TarvikDataCruncher::cruncherForActivity(activity, athlete);
    cruncher->setStrictlyUseMetricUnits(true);
    // Every sequence of the run reads the same step table and yields average values per point;
    // only basis and chart type differ between types.
    cruncher->setTrackStepDistances(steps);
    return cruncher->generateSequenceForBasis<CrunchedValues>(basis, chartType, PVChartValueTypeAverage);
}

std::optional<CrunchedValues> chartPointsForSegmentType(const Activity& activity, int type,
                                                        const TarvikAthlete* athlete,
                                                        const SharedStepDistances& steps)
{
    // An unsupported type raises the assertion here, before any cruncher is made.
    const SegmentSource source = sourceOfType(type);
    return chartPointSequenceWithBasis(activity, source.basis, source.chartType, athlete, steps);
}

void calculatePowerSegments(const Activity& activity, TarvikActivitySegments& segments, const TarvikAthlete* athlete,
                            const SharedStepDistances& steps)
{
    if (!activity.hasPowerAndTimingInformation())
        return;
    {
        const CrunchedValues byDistance = pointsOfType(activity, TarvikActivitySegementTypePowerMetric, athlete, steps);
        addHighestAverageSegments(segments, byDistance, TarvikActivitySegementTypePowerMetric);
        addHighestAverageSegments(segments, byDistance, TarvikActivitySegementTypePowerImperial);
    }
    const CrunchedValues byTime = pointsOfType(activity, TarvikActivitySegementTypePowerDuration, athlete, steps);
    addHighestAverageSegments(segments, byTime, TarvikActivitySegementTypePowerDuration);
}

void calculateTrimpSegments(const Activity& activity, TarvikActivitySegments& segments, const TarvikAthlete* athlete,
                            const SharedStepDistances& steps)
{
    if (!activity.hasHeartrateTrackInformation())
        return;
    const CrunchedValues points = pointsOfType(activity, TarvikActivitySegementTypeTrimp, athlete, steps);
    // The single TRIMP width is 3600 s, so this adds at most one segment.
    for (const BestSegmentWidth& width : bestSegmentWidthsForType(TarvikActivitySegementTypeTrimp))
        addHighestValueTotalSegmentToArray(segments, points, width.width, TarvikActivitySegementTypeTrimp);
}

void calculateSegmentsWithAthlete(Activity& activity, const TarvikAthlete* athlete, const SharedStepDistances& steps)
{
    // Built before any sequence, so that every sequence below uses the same table.
    const SharedStepDistances run = stepDistancesFor(activity, steps);
    TarvikActivitySegments segments;
    // Room for one segment of every width, allocated once rather than grown.
    segments.reserve(48);
    // One sequence of points lives at a time: a long track's sequences are megabytes each.
    {
        const CrunchedValues byDistance = pointsOfType(activity, TarvikActivitySegementTypeFastestMetric, athlete, run);
        addFastestSegments(segments, byDistance, TarvikActivitySegementTypeFastestMetric);
        addFastestSegments(segments, byDistance, TarvikActivitySegementTypeFastestImperial);
    }
    {
        const CrunchedValues byTime = pointsOfType(activity, TarvikActivitySegementTypeFastestDuration, athlete, run);
        addFastestSegments(segments, byTime, TarvikActivitySegementTypeFastestDuration);
    }
    // Segments are appended in ascending type order: 0 to 2 above, then the flat stretch 3, power
    // 4 to 6 and TRIMP 7.
    addLongestFlatAverageSpeed(activity, segments, run);
    calculatePowerSegments(activity, segments, athlete, run);
    calculateTrimpSegments(activity, segments, athlete, run);
    if (!segments.isEmpty())
        activity.setBestSegments(segments);
}

std::optional<TarvikActivitySegments> filteredSegments(const Activity& activity, const QList<int>& types)
{
    // No stored segments gives none; otherwise the result can still be empty when every segment is
    // of a filtered type.
    if (activity.bestSegments().isEmpty())
        return std::nullopt;
    TarvikActivitySegments kept;
    // The kept segments stay in their stored order.
    for (const auto& segment : activity.bestSegments())
        if (!types.contains(segment->type()))
            kept.append(segment);
    return kept;
}

std::optional<TarvikActivitySegments> powerSegmentsFilteredSegments(const Activity& activity)
{
    return filteredSegments(activity, {TarvikActivitySegementTypePowerMetric, TarvikActivitySegementTypePowerImperial,
                                       TarvikActivitySegementTypePowerDuration});
}

void addPowerSegments(Activity& activity)
{
    TarvikActivitySegments power;
    // Computed without an athlete and without a shared step table.
    calculatePowerSegments(activity, power, nullptr);
    // No timed power, or no positive window, leaves the stored segments as they are, old power
    // ones included.
    if (power.isEmpty())
        return;
    // Every non-power segment is kept and the new power ones follow them; an activity without
    // segments ends up with the power ones alone.
    TarvikActivitySegments segments = powerSegmentsFilteredSegments(activity).value_or(TarvikActivitySegments{});
    segments.append(power);
    activity.setBestSegments(segments);
}

void removePowerSegments(Activity& activity)
{
    const auto kept = powerSegmentsFilteredSegments(activity);
    // Stored only when at least one power segment was removed, so an activity without power
    // segments is left untouched.
    if (kept && kept->size() < activity.bestSegments().size())
        activity.setBestSegments(*kept);
}
