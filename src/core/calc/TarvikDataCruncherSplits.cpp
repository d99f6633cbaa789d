// The split engine and the track generations built on it.
#include "src/core/calc/TarvikDataCruncher.h"

#include "src/core/calc/TrackPointTiming.h"

#include "src/core/model/Activity.h"

#include "framework/common/ChartTypes.h"

#include <algorithm>
#include <cmath>

namespace {

// Marks the absence of a value and is checked with std::isnan.
constexpr double kSplitsNaN = std::numeric_limits<double>::quiet_NaN();
// A point more than a day after its reference is taken for a bad time stamp.
constexpr double kLongestStep = 86400.0;
// A single step worth more splits than this is damage (a position or distance far off), and
// cutting it into splits would not end.
constexpr double kMostSplitsInOneStep = 1e6;

// Keeps the first emitted value only.
class FirstValueSink final : public CrunchedPointSink {
public:
    void addPoint(const CrunchedValue& point, const QString&, int) override
    {
        // Only the first point is kept. value stays NaN when the generation emits nothing.
        if (!emitted)
            value = point.value;
        emitted = true;
    }
    double value = kSplitsNaN;
    bool emitted = false;
};

// Holds points with their annotations until they are complete.
class BufferedSink final : public CrunchedPointSink {
public:
    struct Emitted {
        CrunchedValue point;
        QString annotation;
        int annotationStyle = 0;
    };
    void addPoint(const CrunchedValue& point, const QString& annotation, int annotationStyle) override
    {
        // Keeps each point so generateNormalizedSpeedSplitsForType can rewrite the values before
        // passing them on.
        points.push_back({point, annotation, annotationStyle});
    }
    std::vector<Emitted> points;
};

} // namespace

// ---- split lengths and progress ----

double TarvikDataCruncher::nextSplitDistance()
{
    // Without a list of lengths, every split uses the global length.
    if (!m_splitDistances)
        return m_globalSplitDistance;
    // The list is consumed in order, one entry per closed split.
    if (m_currentSplitDistanceIndex < qsizetype(m_splitDistances->size()))
        return (*m_splitDistances)[size_t(m_currentSplitDistanceIndex++)];
    // Once the list runs out, no further length-based split closes, and the rest of the track goes
    // to the final split.
    return std::numeric_limits<double>::max();
}

void TarvikDataCruncher::addSplitDistance(double distance)
{
    if (m_recordedSplitDistances)
        m_recordedSplitDistances->push_back(distance);
}

double TarvikDataCruncher::splitProgressForType(int basis, const PointAt& from, const PointAt& to)
{
    const TrackPoint& point = *to.point;
    const TrackPoint& reference = *from.point;
    const auto recordedDistance = [&] {
        return point.isDistanceValid() && reference.isDistanceValid()
                   ? point.distance().doubleValue() - reference.distance().doubleValue()
                   : 0.0;
    };
    // A time basis measures progress in seconds. Any basis other than time or distance adds no
    // progress.
    if (basis == PVChartBasisTime)
        return secondsBetween(to.time, from.time);
    if (basis != PVChartBasisDistance)
        return 0.0;
    // Recorded speed × dt is used when the speed is positive. Otherwise the recorded distance
    // difference is used, but only when recorded distances are enabled.
    if (m_usePrecalculatedSpeed) {
        const double speed = point.speed().doubleValue();
        if (point.isSpeedValid() && speed > 0.0)
            return secondsBetween(to.time, from.time) * speed;
        return m_usePrecalculatedDistance ? recordedDistance() : 0.0;
    }
    if (m_usePrecalculatedDistance)
        return recordedDistance();
    return distanceBetween(to, from);
}

// ---- ignored points ----

bool TarvikDataCruncher::hasPosition(const TrackPoint& point, int chartType) const
{
    // A point has a position if it has a valid coordinate, or a recorded distance when recorded
    // distances are used.
    if (!point.coordinate().isValid() && !(m_usePrecalculatedDistance && point.isDistanceValid()))
        return false;
    if (chartType == PVChartTypeGradient || chartType == PVChartTypeNormSpeed)
        return altitudeForTrackPoint(point) != 0.0;
    return true;
}

bool TarvikDataCruncher::shouldIgnorePoint(const PointAt& at, const PointAt& reference, int basis, int chartType,
                                           bool* ignoredPointIsSplit, bool* ignoredPointIsSplitForSections)
{
    const TrackPoint& point = *at.point;
    const TrackPoint* referencePoint = reference.point;
    bool ignore = false;
    bool testTime = false;
    // In recorded-speed mode, only missing speed (and missing distance, when recorded distances
    // are used) rejects a point before the time check.
    if (m_usePrecalculatedSpeed) {
        ignore = !point.isSpeedValid() || (m_usePrecalculatedDistance && !point.isDistanceValid());
        testTime = !ignore;
    } else if (hasPosition(point, chartType) && (!referencePoint || hasPosition(*referencePoint, chartType))) {
        // For these charts, a point that has not moved away from its reference adds nothing, and a
        // zero distance would make the gradient NaN.
        const bool movesOnly = chartType == PVChartTypeGradient || chartType == PVChartTypeNormSpeed
                               || (basis == PVChartBasisDistance
                                   && (chartType == PVChartTypeSpeed || chartType == PVChartTypePace));
        ignore = referencePoint && movesOnly && distanceBetween(at, reference) == 0.0;
        testTime = !ignore;
    } else if (basis == PVChartBasisDistance) {
        ignore = true;
    } else if (basis == PVChartBasisTime) {
        switch (chartType) {
        case PVChartTypeSpeed:
        case PVChartTypePace:
        case PVChartTypeDistance:
        case PVChartTypeGradient:
        case PVChartTypeAscent:
        case PVChartTypeClimb:
        case PVChartTypeRateOfClimb:
        case PVChartTypeNormSpeed:
            ignore = true;
            break;
        case PVChartTypeElevation:
        case PVChartTypeElevationRaw:
            // Elevation charts on a time basis need only a nonzero raw altitude, not a position.
            ignore = point.coordinate().altitudeRaw() == 0.0;
            testTime = !ignore;
            break;
        default:
            testTime = true;
            break;
        }
    } else {
        testTime = true;
    }
    // The time check drops points that go back in time or come more than kLongestStep after the
    // reference.
    if (testTime) {
        const auto& time = at.time;
        const auto& referenceTime = reference.time;
        if (time && referenceTime)
            ignore = *time < *referenceTime || time->timeIntervalSinceDate(*referenceTime) > kLongestStep;
        else
            ignore = referenceTime.has_value();
    }
    if (ignore) {
        // A dropped point still updates the carried reading and passes its split mark on, so the
        // split it marks is closed at the next kept point.
        rememberLastPointValueForPoint(point, chartType);
        if (point.isSplitPoint()) {
            if (ignoredPointIsSplit)
                *ignoredPointIsSplit = true;
            if (ignoredPointIsSplitForSections)
                *ignoredPointIsSplitForSections = true;
        }
    }
    return ignore;
}

qint64 TarvikDataCruncher::firstValidPointIndexWithBasis(int basis, int chartType, qint64 index, qint64 lastIndex)
{
    const Track& track = *m_activityTrack;
    for (qint64 point = index; point <= lastIndex; ++point)
        if (!shouldIgnorePoint(PointAt::of(track[size_t(point)], point), {}, basis, chartType, nullptr, nullptr))
            return point;
    // If no point in the range is valid, the start index itself is used.
    return index;
}

// ---- emission ----

void TarvikDataCruncher::resetRunningValues()
{
    m_runningDistance = 0.0;
    m_runningSum = 0.0;
    m_runningSumWeighted = 0.0;
    // The extremes start inverted, so the first value sets both, and min > max signals that no
    // value was recorded.
    m_runningMinimumValue = std::numeric_limits<double>::max();
    m_runningMaximumValue = -std::numeric_limits<double>::max();
    m_runningDivisor = 0.0;
}

void TarvikDataCruncher::addToPoints(CrunchedPointSink& sink, double units, int basis, int chartType, int valueType,
                                     qint64 startIndex, qint64 endIndex)
{
    double value = m_runningSum;
    // Weighted charts divide the progress-weighted sum by the split length, averaging charts
    // divide by the count of values, and the rest keep the plain sum.
    if (usesWeightedAverage(chartType))
        value = roundedSplitValue(m_runningSumWeighted / units, chartType);
    else if (producesAverageResult(chartType))
        value = roundedSplitValue(m_runningDivisor != 0.0 ? m_runningSum / m_runningDivisor : 0.0, chartType);
    const Track& track = *m_activityTrack;
    const double normalized = normalizeValue(value, units, secondsBetween(track[size_t(endIndex)], track[size_t(startIndex)]),
                                             basis, chartType);
    double shown = normalized;
    if (chartType != PVChartTypeDuration) {
        const bool swapped = producesReziprocalResult(chartType);
        // A split whose every value was missing has no extremes: a gap, not the reset marks.
        const bool noExtremes = m_runningMinimumValue > m_runningMaximumValue;
        if (valueType == PVChartValueTypeDelta)
            shown = m_emittedCount == 0 ? 0.0 : normalized - m_lastSplitValue;
        else if (valueType == PVChartValueTypeMaximum)
            shown = noExtremes ? kSplitsNaN : swapped ? m_runningMinimumValue : m_runningMaximumValue;
        else if (valueType == PVChartValueTypeMinimum)
            shown = noExtremes ? kSplitsNaN : swapped ? m_runningMaximumValue : m_runningMinimumValue;
    }
    sink.addPoint({shown, units, startIndex, endIndex}, m_pendingPointAnnotation, m_pendingAnnotationStyle);
    ++m_emittedCount;
    m_pendingPointAnnotation.clear();
    m_pendingAnnotationStyle = 0;

    const double runningTotal = m_runningSum;
    resetRunningValues();
    // Cumulative charts carry the sum into the next split, so each split shows the total so far.
    if (producesCummulativeResultForChartType(chartType, valueType))
        m_runningSum = runningTotal;
    // The delta of the next split is taken from the normalized value, not from the shown value.
    m_lastSplitValue = normalized;
    m_lastStartIndex = endIndex;
}

// ---- the engine ----

bool TarvikDataCruncher::generateSplitsForType(CrunchedPointSink& sink, int basis, int chartType, int valueType,
                                               qint64 startIndex, qint64 lastIndex, double lastPointValuePreset)
{
    // Fewer than two points cannot form a step, so nothing is generated and false is returned.
    if (!m_activityTrack || m_activityTrack->size() < 2)
        return false;
    const Track& track = *m_activityTrack;
    const qint64 count = qint64(track.size());
    // Indices are clamped to the track, so out-of-range arguments still work.
    const qint64 start = std::max<qint64>(startIndex, 0);
    const qint64 last = std::min(lastIndex, count - 1);

    // Read once per cruncher and athlete: stretch-by-stretch callers generate thousands of times.
    if (!m_athleteValuesRead || m_athleteValuesReadFrom != m_athlete) {
        m_athleteValues = AthleteValuesOnDate::read(m_athlete, m_activity ? m_activity->date() : std::nullopt);
        m_athleteValuesRead = true;
        m_athleteValuesReadFrom = m_athlete;
    }
    m_lastStartIndex = 0;
    resetRunningValues();
    m_runningTwoPointAverageLastValue.reset();
    m_lastSplitValue = 0.0;
    m_emittedCount = 0;
    prepareDataFlagsForChartType(chartType);
    // Only the extreme value types read the extremes: the others skip normalising every point.
    const bool tracksExtremes = valueType == PVChartValueTypeMaximum || valueType == PVChartValueTypeMinimum;
    // The table pays off when the generation covers much of the track.
    m_useStepDistances = m_usesTrackStepDistances && (m_stepDistances || (last - start + 1) * 4 >= count);
    double splitLength = nextSplitDistance();
    m_chartSections.clear();
    // An empty range succeeds but emits no points and no sections.
    if (start > last)
        return true;

    const qint64 first = firstValidPointIndexWithBasis(basis, chartType, start, last);
    PointAt reference = PointAt::of(track[size_t(first)], first);
    m_lastStartIndex = first;
    // The preset reading lets the first points use a value from before the range instead of
    // starting from nothing.
    m_lastPointValue = lastPointValuePreset;
    SectionWalk sections;
    beginSections(sections);
    // Interpolated split ends: the one being made, and the one serving as reference.
    TrackPoint splitEnd;
    // The two buffers trade places after each interpolated end, so the reference never points into
    // the buffer that is about to be overwritten.
    TrackPoint splitStart;
    bool ignoredPointIsSplit = false;
    bool ignoredPointIsSplitForSections = false;

    qint64 index = first + 1;
    while (index < count && index <= last) {
        const TrackPoint& trackPoint = track[size_t(index)];
        if (trackPoint.isGearInfoValid()) {
            // Zone counting keys gear counts by the gear in use.
            if (m_countingZoneDistribution) {
                m_lastFrontGearToothCount = trackPoint.gearInfoFrontToothCount();
                m_lastRearGearToothCount = trackPoint.gearInfoRearToothCount();
            } else if (m_addGearChangeAnnotations) {
                makeGearInfoAnnotationWithPoint(trackPoint);
            }
        }
        PointAt point = PointAt::of(trackPoint, index);
        if (shouldIgnorePoint(point, reference, basis, chartType, &ignoredPointIsSplit, &ignoredPointIsSplitForSections)) {
            ++index;
            continue;
        }
        double progress = splitProgressForType(basis, reference, point);
        // For example, with a split length of 1000, a step of more than 1e9 is dropped like an
        // ignored point.
        if (splitLength > 0.0 && progress > splitLength * kMostSplitsInOneStep) {
            rememberLastPointValueForPoint(trackPoint, chartType);
            if (trackPoint.isSplitPoint())
                ignoredPointIsSplit = ignoredPointIsSplitForSections = true;
            ++index;
            continue;
        }
        m_runningDistance += progress;
        // For example, a split of 1000, a running distance of 950 and a progress of 100 give an
        // overshoot of 50. The end is placed at 1 - 50/100 = 0.5 of the step, the progress becomes
        // 50, and the running distance becomes 1000.
        const bool endsInside = splitLength > 0.0 && m_runningDistance > splitLength;
        if (endsInside) {
            // The split ends between the reference and this point; the rest of the step
            // belongs to the next split, which starts at the interpolated point.
            const double overshoot = m_runningDistance - splitLength;
            splitEnd = reference.point->approximateTrackPointTo(trackPoint, 1.0 - overshoot / progress);
            progress -= overshoot;
            m_runningDistance = splitLength;
            point = PointAt::of(splitEnd, -1);
        }

        const double value = crunchValue(point, index, reference, basis, chartType);
        // NaN values (such as a gradient over zero distance) are left out of sums, extremes and
        // the divisor, except with single-point splits, where every point gives a split.
        if (!std::isnan(value) || m_singlePointSplits) {
            m_runningSum += value;
            m_runningSumWeighted += value * progress;
            if (tracksExtremes)
                setMinMaxValue(
                    normalizeValue(value, progress, secondsBetween(point.time, reference.time), basis, chartType),
                    chartType);
            m_runningDivisor += 1.0;
        }

        // A split closes when its length is reached. With no length (≤ 0) it closes at split
        // points, including ignored ones, and with single-point splits it closes at every point.
        // onlyOneSplitValue disables the last two.
        bool closes = splitLength > 0.0 && m_runningDistance >= splitLength;
        if (!m_onlyOneSplitValue
            && ((splitLength <= 0.0 && (point.point->isSplitPoint() || ignoredPointIsSplit)) || m_singlePointSplits))
            closes = true;
        if (closes) {
            // Without a split length, the split's length is the progress it actually covered.
            const double length = splitLength > 0.0 ? splitLength : m_runningDistance;
            addSplitDistance(length);
            addToPoints(sink, length, basis, chartType, valueType, m_singlePointSplits ? index : m_lastStartIndex, index);
            splitLength = nextSplitDistance();
        }
        advanceSections(sections, index, point.point->isSplitPoint() || ignoredPointIsSplitForSections, progress);
        ignoredPointIsSplit = false;
        ignoredPointIsSplitForSections = false;

        // index is not advanced, so the same track point is processed again with the interpolated
        // end as its reference and the rest of the step as its progress.
        if (endsInside) {
            // The same point again, measured from the split's end.
            std::swap(splitStart, splitEnd);
            reference = PointAt::of(splitStart, -1);
        } else if (!trackPoint.isStop()) {
            reference = point;
            ++index;
        } else {
            // A pause begins here: its time and distance count nowhere. The readings inside it
            // stay current, and the first moving point after it is the next reference.
            const PointAt beforePause = reference;
            qint64 next = index + 1;
            for (; next < count && next <= last; ++next) {
                const PointAt paused = PointAt::of(track[size_t(next)], next);
                // Only the carried readings matter here. The values are thrown away, so the paused
                // time and distance never enter a split.
                crunchValue(paused, next, PointAt::of(track[size_t(next - 1)], next - 1), basis, chartType);
                if (paused.point->isSplitPoint()) {
                    ignoredPointIsSplitForSections = true;
                    if (splitLength <= 0.0)
                        ignoredPointIsSplit = true;
                }
                if (!paused.point->isStop()
                    && !shouldIgnorePoint(paused, beforePause, basis, chartType, &ignoredPointIsSplit,
                                          &ignoredPointIsSplitForSections)) {
                    reference = paused;
                    break;
                }
            }
            // If no moving point is found, next stops past the range and the main loop ends.
            index = next + 1;
        }
    }

    // The unfinished split is emitted with the length it reached and ends at the last index.
    if (m_runningDistance > 0.0) {
        addSplitDistance(m_runningDistance);
        addToPoints(sink, m_runningDistance, basis, chartType, valueType, m_lastStartIndex, last);
    }
    m_runningTwoPointAverageLastValue.reset();
    finishSections(sections);
    return true;
}

// ---- entry points ----

void TarvikDataCruncher::setSplitMode(double globalSplitDistance, bool singlePointSplits, bool onlyOneSplitValue)
{
    m_globalSplitDistance = globalSplitDistance;
    m_singlePointSplits = singlePointSplits;
    m_onlyOneSplitValue = onlyOneSplitValue;
}

bool TarvikDataCruncher::generateSequenceForBasis(CrunchedPointSink& sink, int basis, int chartType, int valueType,
                                                  qint64 startIndex, qint64 endIndex)
{
    // Every point becomes its own split. The negative length turns off length-based closing.
    setSplitMode(-1.0, true, false);
    m_splitDistances.reset();
    const double preset = presetReading(startIndex, chartType);
    // Reserves one entry per step in the clamped range, and never a negative count.
    sink.reserve(std::max<qint64>(std::min(endIndex, lastTrackIndex()) - std::max<qint64>(startIndex, 0), 0));
    return generateSplitsForType(sink, basis, chartType, valueType, startIndex, endIndex, preset);
}

bool TarvikDataCruncher::generateSplitsForBasis(CrunchedPointSink& sink, int basis, double splitDistance, int chartType,
                                                int valueType, qint64 startIndex, qint64 lastIndex)
{
    // A length of -2 or less means "divide the whole into |n| parts". For example, -4 with a
    // distance of 10000 gives 2500. An unknown whole gives 0, which closes splits only at split
    // points.
    if (splitDistance <= -2.0) {
        std::optional<double> whole;
        if (m_activity && basis == PVChartBasisDistance)
            whole = m_activity->distance();
        else if (m_activity && basis == PVChartBasisTime)
            whole = m_activity->duration();
        splitDistance = whole.value_or(0.0) / std::fabs(splitDistance);
    }
    setSplitMode(splitDistance, false, false);
    if (chartType == PVChartTypeNormSpeed)
        return generateNormalizedSpeedSplitsForType(sink, basis, valueType, startIndex, lastIndex);
    return generateSplitsForType(sink, basis, chartType, valueType, startIndex, lastIndex, 0.0);
}

bool TarvikDataCruncher::generateSplitsForBasis(CrunchedPointSink& sink, int basis,
                                                const std::vector<double>& splitDistances, int chartType,
                                                int valueType)
{
    // nextSplitDistance reads this list and generateSplitsForType resets its position. The list is
    // dropped afterwards so later calls use the global length again.
    m_splitDistances = splitDistances;
    setSplitMode(m_globalSplitDistance, false, false);
    const bool generated = generateSplitsForType(sink, basis, chartType, valueType, 0, lastTrackIndex(), 0.0);
    m_splitDistances.reset();
    return generated;
}

double TarvikDataCruncher::splitValueForBasis(int basis, int chartType, int valueType, qint64 startIndex,
                                              qint64 endIndex)
{
    // With no length and only one split value, the whole range becomes one split, and the first
    // emitted point is returned.
    setSplitMode(-1.0, false, true);
    m_splitDistances.reset();
    const double preset = presetReading(startIndex, chartType);
    FirstValueSink first;
    generateSplitsForType(first, basis, chartType, valueType, startIndex, endIndex, preset);
    return first.value;
}

// ---- normalized speed ----

double TarvikDataCruncher::normalizeSpeed(double speed, double gradient)
{
    // A zero gradient leaves the speed unchanged.
    if (gradient == 0.0)
        return speed;
    // Downhill lowers the speed, and the steepness counts only up to 0.12. For example, -0.1 gives
    // a factor of exp(-0.15) ≈ 0.861.
    if (gradient < 0.0)
        return speed * std::exp(-1.5 * std::min(std::fabs(gradient), 0.12));
    // Uphill, and a gradient that is not known, which counts as steep.
    const double steepness = std::isnan(gradient) ? 0.2 : std::min(std::fabs(gradient), 0.2);
    // For example, 0.1 gives 2 - exp(-0.1 × 10^1.1) ≈ 2 - 0.284 = 1.716, and NaN, counted as 0.2,
    // gives about 1.958.
    return speed * (2.0 - std::exp(-steepness * std::pow(10.0, 1.0 + steepness)));
}

bool TarvikDataCruncher::generateNormalizedSpeedSplitsForType(CrunchedPointSink& sink, int basis, int valueType,
                                                              qint64 startIndex, qint64 lastIndex)
{
    BufferedSink speeds;
    // The speeds are buffered so each value can be rewritten before it reaches the caller's sink,
    // together with its annotation.
    if (!generateSplitsForType(speeds, basis, PVChartTypeSpeed, PVChartValueTypeAverage, startIndex, lastIndex, 0.0))
        return false;
    PointCollector<CrunchedValues> gradients;
    // The gradient generation's own result is not checked. A shorter gradient list pairs only the
    // leading speed splits, and the rest keep their raw speed.
    generateSplitsForType(gradients, basis, PVChartTypeGradient, PVChartValueTypeAverage, startIndex, lastIndex, 0.0);
    const size_t paired = std::min(speeds.points.size(), gradients.points.size());
    for (size_t position = 0; position < paired; ++position) {
        double& speed = speeds.points[position].point.value;
        const double normalized = normalizeSpeed(speed, gradients.points[position].value);
        // A delta here is the change the gradient makes to the speed, not the change from the
        // previous split.
        speed = valueType == PVChartValueTypeDelta ? normalized - speed : normalized;
    }
    sink.reserve(qsizetype(speeds.points.size()));
    for (const BufferedSink::Emitted& emitted : speeds.points)
        sink.addPoint(emitted.point, emitted.annotation, emitted.annotationStyle);
    return true;
}
