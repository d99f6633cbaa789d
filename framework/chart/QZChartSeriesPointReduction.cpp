#include "framework/chart/QZChartSeries.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 kReductionNotFound = platform::IndexSet::NotFound;
constexpr qint64 kMinimumPointsToThin = 3;
constexpr double kDensityLimitPixelsPerPoint = 2.0;
constexpr double kDenseResultPixelsPerKeptPoint = 0.6;
constexpr double kGapToFillPixels = 2.0;
constexpr double kCloseNeighbourPixels = 1.0;
constexpr int kExplicitEpsilonPasses = 4;
constexpr int kLastAutomaticPass = 3;

bool hasNumber(const QZChartPoint& point)
{
    for (qint64 v = 0; v < point.numberOfValues(); ++v)
        if (!std::isnan(QZChartSeries::numberAtIndex(point, v)))
            return true;
    return false;
}

// One Ramer-Douglas-Peucker run over positions 0..count-1 of some points (every point, or
// the column candidates), with an explicit stack: long noisy series would recurse thousands
// deep. `pointIndex` maps a position to its point index. The distance of a point from the
// chord is |dx·dy_i − dy·dx_i| / length: as x never decreases, that is the sine form
// |sin(asin(dy_i/l_i) − asin(dy/l))·l_i|, and a chord of length 0 gives NaN, which never wins.
template <class PointIndex>
qint64 reducePositions(const QZChartPoints& points, qint64 count, PointIndex pointIndex, qint64 valueIndex,
                       double epsilon, double yPixelsPerUnit, std::vector<qint64>& visibleIndexes)
{
    const auto hasValidData = [&](qint64 position) {
        return !std::isnan(QZChartSeries::numberAtIndex(*points[size_t(pointIndex(position))], 0));
    };
    struct Range {
        qint64 from, to;
    };
    std::vector<Range> stack{{0, count - 1}};
    qint64 kept = 0;
    while (!stack.empty()) {
        const Range range = stack.back();
        stack.pop_back();
        qint64 a = range.from;
        while (a <= range.to && !hasValidData(a))
            ++a;
        qint64 b = range.to;
        while (b >= range.from && !hasValidData(b))
            --b;
        if (a > range.to || b < range.from || a >= b)
            continue;
        const QZChartPoint& start = *points[size_t(pointIndex(a))];
        const QZChartPoint& end = *points[size_t(pointIndex(b))];
        visibleIndexes.push_back(pointIndex(a));
        visibleIndexes.push_back(pointIndex(b));
        const double x0 = start.accumulatedUnits;
        const double y0 = QZChartSeries::numberAtIndex(start, valueIndex);
        const double dx = end.accumulatedUnits - x0;
        const double dy = (QZChartSeries::numberAtIndex(end, valueIndex) - y0) * yPixelsPerUnit;
        const double length = std::sqrt(dx * dx + dy * dy);
        double largest = epsilon;
        qint64 split = -1;
        for (qint64 i = a + 1; i < b; ++i) {
            const QZChartPoint& point = *points[size_t(pointIndex(i))];
            const double y = QZChartSeries::numberAtIndex(point, valueIndex);
            if (std::isnan(y))
                continue;
            const double dxi = point.accumulatedUnits - x0;
            const double dyi = (y - y0) * yPixelsPerUnit;
            const double distance = std::fabs(dx * dyi - dy * dxi) / length;
            if (distance > largest) {
                largest = distance;
                split = i;
            }
        }
        if (split < 0)
            continue;
        visibleIndexes.push_back(pointIndex(split));
        ++kept;
        if (b - split >= 2)
            stack.push_back({split, b});
        if (split - a >= 2)
            stack.push_back({a, split});
    }
    return kept;
}

} // namespace

double QZChartSeries::automaticEpsilon(double pixelsPerPoint, qint64 numberOfPoints)
{
    const double p = pixelsPerPoint;
    if (p > 1.5)
        return 0.025;
    if (p > 1)
        return 0.05;
    if (p > 0.7)
        return 0.1;
    if (p > 0.5)
        return 0.17;
    if (p > 0.25)
        return 0.2;
    if (numberOfPoints > 3000 && p < 0.02)
        return 0.5;
    if (numberOfPoints > 3000 && p < 0.1)
        return 0.4;
    return 0.25;
}

void QZChartSeries::invalidatePointReduction()
{
    m_lastReduction.reset();
    for (const std::shared_ptr<QZChartSeries>& child : m_subSeries)
        child->m_lastReduction.reset();
    for (QZChartSeries* parent = m_superSeries; parent; parent = parent->m_superSeries)
        parent->m_lastReduction.reset();
}

void QZChartSeries::reduceVisibleDataPoints(double yPixelsPerUnit, double xWidth, double epsilon)
{
    if (!hasSubSeries()) {
        subReduceVisibleDataPoints(yPixelsPerUnit, xWidth, epsilon);
        return;
    }
    for (const std::shared_ptr<QZChartSeries>& child : m_subSeries)
        child->subReduceVisibleDataPoints(yPixelsPerUnit, xWidth, epsilon);
}

void QZChartSeries::subReduceVisibleDataPoints(double yPixelsPerUnit, double xWidth, double epsilon)
{
    // Zoom steps and resizes ask again and again; scrolling does not change the request.
    const ReductionRequest request{yPixelsPerUnit, xWidth, epsilon};
    if (m_lastReduction == request)
        return;
    const qint64 n = count();
    if (n < kMinimumPointsToThin || !(n * kDensityLimitPixelsPerPoint > xWidth)) {
        resetPointVisibility(true);
    } else {
        // The steps run fused into as few sweeps over the points as they allow:
        // long series are read from memory once per sweep.
        accumulatePixelUnitsHidingPoints(xWidth);
        reducePointsAlreadyHidden(epsilon, yPixelsPerUnit, xWidth, n);
        showRequiredPointsAndFillGaps();
    }
    m_lastReduction = request;
}

void QZChartSeries::calculateAccumulatedPixelUnitsForTotalWidth(double width)
{
    accumulatePixelUnits(width, false);
}

void QZChartSeries::accumulatePixelUnitsHidingPoints(double width)
{
    accumulatePixelUnits(width, true);
}

void QZChartSeries::accumulatePixelUnits(double width, bool hide)
{
    // The total is kept as points are added, in the same order, so one sweep does.
    double total = m_totalUnitsPrecalculated;
    if (!(total > 0)) {
        total = 0.0;
        for (const std::shared_ptr<QZChartPoint>& point : m_data)
            total += effectiveUnits(*point);
    }
    // Without units every point sits at 0 rather than at NaN.
    const double scale = total > 0 && std::isfinite(width) ? width / total : 0.0;
    double sum = 0.0;
    for (const std::shared_ptr<QZChartPoint>& point : m_data) {
        sum += effectiveUnits(*point);
        point->accumulatedUnits = sum * scale;
        if (hide)
            point->visible = false;
    }
}

void QZChartSeries::reduceVisibleDataPointsWithEpsilon(double epsilon, double yPixelsPerUnit, double xWidth,
                                                       qint64 numberOfPoints)
{
    resetPointVisibility(false);
    reducePointsAlreadyHidden(epsilon, yPixelsPerUnit, xWidth, numberOfPoints);
}

void QZChartSeries::reducePointsAlreadyHidden(double epsilon, double yPixelsPerUnit, double xWidth,
                                              qint64 numberOfPoints)
{
    int passes = 1;
    if (epsilon > 0) {
        passes = kExplicitEpsilonPasses;
    } else {
        epsilon = automaticEpsilon(xWidth / double(numberOfPoints), numberOfPoints);
    }
    const qint64 n = count();
    const bool columnPrePass = m_usesColumnPrePass && n > kColumnPrePassDensity * xWidth;
    const qint64 valueCount = maximumNumberOfValuesInPoints();
    std::vector<qint64> pass;
    for (qint64 v = 0; v < valueCount; ++v) {
        const qint64 first = firstNonNANValueAtValueIndex(v, 0, +1);
        const qint64 last = firstNonNANValueAtValueIndex(v, n - 1, -1);
        if (first == kReductionNotFound || last == kReductionNotFound)
            continue;
        const std::vector<qint64> candidates = columnPrePass ? columnCandidates(v, first, last) : std::vector<qint64>();
        for (;;) {
            pass.clear();
            const qint64 kept = columnPrePass
                                    ? reduceCandidates(candidates, v, epsilon, yPixelsPerUnit, pass)
                                    : reduceVisibleDataPointsAtIndex(v, epsilon, yPixelsPerUnit, first, last, pass);
            if (passes > kLastAutomaticPass || kept == 0 || !(xWidth / double(kept) < kDenseResultPixelsPerKeptPoint))
                break;
            epsilon *= 2;
            if (passes++ >= kLastAutomaticPass)
                break;
        }
        for (qint64 index : pass)
            m_data[size_t(index)]->visible = true;
        m_data[size_t(first)]->visible = true;
        m_data[size_t(last)]->visible = true;
    }
    m_lastReductionEpsilon = epsilon;
}

qint64 QZChartSeries::reduceVisibleDataPointsAtIndex(qint64 valueIndex, double epsilon, double yPixelsPerUnit,
                                                     qint64 fromIndex, qint64 toIndex,
                                                     std::vector<qint64>& visibleIndexes)
{
    fromIndex = std::max<qint64>(fromIndex, 0);
    toIndex = std::min(toIndex, count() - 1);
    if (fromIndex >= toIndex)
        return 0;
    return reducePositions(
        m_data, toIndex - fromIndex + 1, [fromIndex](qint64 position) { return fromIndex + position; }, valueIndex,
        epsilon, yPixelsPerUnit, visibleIndexes);
}

// The points that carry each pixel column's picture for one value index: per column the
// first, last, lowest and highest point whose value is a number, in index order.
std::vector<qint64> QZChartSeries::columnCandidates(qint64 valueIndex, qint64 first, qint64 last) const
{
    std::vector<qint64> candidates;
    qint64 column = 0, columnFirst = -1, columnLast = -1, lowest = -1, highest = -1;
    double lowestValue = 0, highestValue = 0;
    const auto flush = [&] {
        if (columnFirst < 0)
            return;
        qint64 picks[4] = {columnFirst, lowest, highest, columnLast};
        std::sort(std::begin(picks), std::end(picks));
        for (qint64 pick : picks)
            if (candidates.empty() || candidates.back() != pick)
                candidates.push_back(pick);
    };
    for (qint64 i = first; i <= last; ++i) {
        const QZChartPoint& point = *m_data[size_t(i)];
        const double y = numberAtIndex(point, valueIndex);
        if (std::isnan(y))
            continue;
        const auto pointColumn = static_cast<qint64>(std::floor(point.accumulatedUnits));
        if (columnFirst < 0 || pointColumn != column) {
            flush();
            column = pointColumn;
            columnFirst = columnLast = lowest = highest = i;
            lowestValue = highestValue = y;
            continue;
        }
        columnLast = i;
        if (y < lowestValue) {
            lowestValue = y;
            lowest = i;
        }
        if (y > highestValue) {
            highestValue = y;
            highest = i;
        }
    }
    flush();
    return candidates;
}

qint64 QZChartSeries::reduceCandidates(const std::vector<qint64>& candidates, qint64 valueIndex, double epsilon,
                                       double yPixelsPerUnit, std::vector<qint64>& visibleIndexes) const
{
    if (candidates.size() < 2)
        return 0;
    return reducePositions(
        m_data, qint64(candidates.size()), [&candidates](qint64 position) { return candidates[size_t(position)]; },
        valueIndex, epsilon, yPixelsPerUnit, visibleIndexes);
}

qint64 QZChartSeries::indexOfPointWithValidDataFromIndex(qint64 start, int direction) const
{
    for (qint64 i = start; i >= 0 && i < count(); i += direction)
        if (!std::isnan(numberAtIndex(*m_data[size_t(i)], 0)))
            return i;
    return -1;
}

qint64 QZChartSeries::firstNonNANValueAtValueIndex(qint64 valueIndex, qint64 start, int direction) const
{
    for (qint64 i = start; i >= 0 && i < count(); i += direction)
        if (!std::isnan(numberAtIndex(*m_data[size_t(i)], valueIndex)))
            return i;
    return kReductionNotFound;
}

void QZChartSeries::resetPointVisibility(bool visible)
{
    for (const std::shared_ptr<QZChartPoint>& point : m_data)
        point->visible = visible;
}

void QZChartSeries::setPointsAtIndexes(const platform::IndexSet& indexes, bool visible)
{
    for (qsizetype index : indexes)
        if (index >= 0 && index < count())
            m_data[size_t(index)]->visible = visible;
}

void QZChartSeries::setNanPointsVisible(bool visible)
{
    for (const std::shared_ptr<QZChartPoint>& point : m_data)
        if (!hasNumber(*point))
            point->visible = visible;
}

void QZChartSeries::makeRequiredPointsVisible()
{
    for (const std::shared_ptr<QZChartPoint>& point : m_data)
        if (point->needsToBeDisplayed())
            point->visible = true;
}

// makeRequiredPointsVisible and fillVisibleGaps in one sweep: a point counts as visible once
// it is required, which is what the gap filling would find after the first sweep.
void QZChartSeries::showRequiredPointsAndFillGaps()
{
    const QZChartPoint* anchor = nullptr;
    const size_t n = m_data.size();
    for (size_t i = 0; i < n; ++i) {
        QZChartPoint& point = *m_data[i];
        if (point.visible || point.needsToBeDisplayed()) {
            point.visible = true;
            anchor = &point;
            continue;
        }
        if (!anchor || !(point.accumulatedUnits - anchor->accumulatedUnits > kGapToFillPixels))
            continue;
        const QZChartPoint* next = i + 1 < n ? m_data[i + 1].get() : nullptr;
        const bool closeVisibleNext = next && (next->visible || next->needsToBeDisplayed()) &&
                                      next->accumulatedUnits - point.accumulatedUnits < kCloseNeighbourPixels;
        if (!closeVisibleNext) {
            point.visible = true;
            anchor = &point;
        }
    }
}

void QZChartSeries::fillVisibleGaps()
{
    const QZChartPoint* anchor = nullptr;
    const size_t n = m_data.size();
    for (size_t i = 0; i < n; ++i) {
        QZChartPoint& point = *m_data[i];
        if (point.visible) {
            anchor = &point;
            continue;
        }
        if (!anchor || !(point.accumulatedUnits - anchor->accumulatedUnits > kGapToFillPixels))
            continue;
        const bool closeVisibleNext = i + 1 < n && m_data[i + 1]->visible &&
                                      m_data[i + 1]->accumulatedUnits - point.accumulatedUnits < kCloseNeighbourPixels;
        if (!closeVisibleNext) {
            point.visible = true;
            anchor = &point;
        }
    }
}

// Track indexes to point indexes

qint64 QZChartSeries::pointIndexOfPointWithStartOrEndIndex(qint64 trackIndex, qint64 start, bool isFirst,
                                                           bool isLast) const
{
    if (start < 0 || start >= count())
        return kReductionNotFound;
    for (qint64 i = start; i < count(); ++i) {
        const QZChartPoint& point = *m_data[size_t(i)];
        if ((isFirst && point.startIndex() > trackIndex) ||
            (point.startIndex() <= trackIndex && trackIndex <= point.endIndex()) ||
            (i > start && isLast && point.endIndex() > trackIndex))
            return i;
    }
    return kReductionNotFound;
}

platform::IndexSet QZChartSeries::pointIndexesForStartEndIndexes(const platform::IndexSet& trackIndexes) const
{
    platform::IndexSet result;
    if (trackIndexes.isEmpty())
        return result;
    const qint64 firstTrackIndex = trackIndexes.firstIndex();
    const qint64 lastTrackIndex = trackIndexes.lastIndex();
    qint64 start = 0;
    qint64 matches = 0;
    qint64 lastMatchedTrackIndex = -1;
    for (qsizetype trackIndex : trackIndexes) {
        const qint64 found = pointIndexOfPointWithStartOrEndIndex(trackIndex, start, trackIndex == firstTrackIndex,
                                                                  trackIndex == lastTrackIndex);
        if (found == kReductionNotFound)
            continue;
        result.addIndex(found);
        start = found;
        lastMatchedTrackIndex = trackIndex;
        ++matches;
    }
    if (trackIndexes.count() == 2 && matches == 1) {
        if (lastMatchedTrackIndex == lastTrackIndex && firstTrackIndex < m_data.front()->startIndex())
            result.addIndex(0);
        if (lastMatchedTrackIndex == firstTrackIndex && m_data.back()->endIndex() < lastTrackIndex)
            result.addIndex(count() - 1);
    }
    return result;
}
