/*
 * Thins a series' points to those worth drawing at a given width, and maps track indexes to point
 * indexes. subReduceVisibleDataPoints reruns only when its request changes or
 * invalidatePointReduction clears it. It first calls sweepHidingPoints, which places and hides
 * every point, records required points, finds each value index's first and last numbered point,
 * and can gather per-pixel-column candidates. reducePointsAlreadyHidden then runs reducePositions
 * per value index and marks its picks visible, and fillGapsBetween shows points across wide empty
 * stretches. Each point's visible flag and accumulatedUnits are the shared state, so the sweep
 * must come before the passes and the gap filling.
 */
#include "framework/chart/QZChartSeries.h"
#include "framework/chart/QZChartPointPrefetch.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr qint64 kReductionNotFound = platform::IndexSet::NotFound;
// Series with fewer points are never thinned; every point stays visible.
constexpr qint64 kMinimumPointsToThin = 3;
// Thinning starts only when n × 2 exceeds the width: 300 points in 500 px are thinned (600 > 500),
// but in 800 px all stay shown.
constexpr double kDensityLimitPixelsPerPoint = 2.0;
// An automatic run whose picks average fewer pixels apart than this doubles epsilon and runs
// again.
constexpr double kDenseResultPixelsPerKeptPoint = 0.6;
constexpr double kGapToFillPixels = 2.0;
constexpr double kCloseNeighbourPixels = 1.0;
// Greater than kLastAutomaticPass, so an explicit epsilon always gets exactly one run.
constexpr int kExplicitEpsilonPasses = 4;
constexpr int kLastAutomaticPass = 3;

// True when at least one of the point's values is not NaN.
bool hasNumber(const QZChartPoint& point)
{
    for (qint64 v = 0; v < point.numberOfValues(); ++v)
        if (!std::isnan(QZChartSeries::numberAtIndex(point, v)))
            return true;
    return false;
}

// One Ramer-Douglas-Peucker run over positions 0..count-1 of some points (every point, or
// the column candidates), with an explicit stack: long noisy series would recurse thousands
// deep. `source` answers a position's point index, x, y (NaN for no number) and whether its
// value 0 is a number. The distance of a point from the chord is |dx·dy_i − dy·dx_i| / length:
// as x never decreases, that is the sine form |sin(asin(dy_i/l_i) − asin(dy/l))·l_i|, and a
// chord of length 0 gives NaN, which never wins.
template <class Source>
qint64 reducePositions(const Source& source, qint64 count, double epsilon, double yPixelsPerUnit,
                       std::vector<qint64>& visibleIndexes)
{
    struct Range {
        qint64 from, to;
    };
    // Ranges are inclusive positions. Trace with epsilon 1, yPixelsPerUnit 1 and points
    // (0,0),(1,3),(2,0): the chord has dx 2, dy 0 and length 2, and point 1 lies |2·3 − 0|/2 = 3
    // from it, so it splits and kept becomes 1. Neither half has an inner point, so neither is
    // pushed.
    std::vector<Range> stack{{0, count - 1}};
    qint64 kept = 0;
    while (!stack.empty()) {
        const Range range = stack.back();
        stack.pop_back();
        qint64 a = range.from;
        // Each range shrinks to its outermost positions whose value 0 is a number. A range left
        // with fewer than two such positions adds nothing.
        while (a <= range.to && !source.hasFirstValue(a))
            ++a;
        qint64 b = range.to;
        while (b >= range.from && !source.hasFirstValue(b))
            --b;
        if (a > range.to || b < range.from || a >= b)
            continue;
        // Both ends are appended for every range, so split points shared by neighbouring ranges
        // appear more than once; fillGapsBetween removes the repeats.
        visibleIndexes.push_back(source.index(a));
        visibleIndexes.push_back(source.index(b));
        const double x0 = source.x(a);
        const double y0 = source.y(a);
        const double dx = source.x(b) - x0;
        const double dy = (source.y(b) - y0) * yPixelsPerUnit;
        const double length = std::sqrt(dx * dx + dy * dy);
        // A point must lie strictly farther than epsilon pixels from the chord to split, so on
        // equal distances the earlier point wins.
        double largest = epsilon;
        qint64 split = -1;
        for (qint64 i = a + 1; i < b; ++i) {
            const double y = source.y(i);
            // Points with NaN at this value index are skipped but stay inside the range, so they
            // never become ends through this loop.
            if (std::isnan(y))
                continue;
            const double dxi = source.x(i) - x0;
            const double dyi = (y - y0) * yPixelsPerUnit;
            const double distance = std::fabs(dx * dyi - dy * dxi) / length;
            if (distance > largest) {
                largest = distance;
                split = i;
            }
        }
        if (split < 0)
            continue;
        visibleIndexes.push_back(source.index(split));
        // Only split points are counted, not range ends; reducePointsAlreadyHidden divides the
        // width by this count.
        ++kept;
        // A sub-range is pushed only if it has a point strictly between its ends. The right half
        // goes on first, so the left half is popped first.
        if (b - split >= 2)
            stack.push_back({split, b});
        if (split - a >= 2)
            stack.push_back({a, split});
    }
    return kept;
}

// The points from an index on, read in place.
struct PointRunSource {
    const QZChartPoints& points;
    qint64 fromIndex, valueIndex;
    // Positions are relative to fromIndex; the caller keeps fromIndex + position inside the
    // points.
    const QZChartPoint& point(qint64 position) const { return *points[size_t(fromIndex + position)]; }
    qint64 index(qint64 position) const { return fromIndex + position; }
    double x(qint64 position) const { return point(position).accumulatedUnits; }
    double y(qint64 position) const { return QZChartSeries::numberAtIndex(point(position), valueIndex); }
    // This always tests value 0, whatever valueIndex is, so chord ends must have a numbered first
    // value.
    bool hasFirstValue(qint64 position) const { return !std::isnan(QZChartSeries::numberAtIndex(point(position), 0)); }
};

// The column candidates, read from their copies.
struct CandidateSource {
    // Holds a reference, so the candidate list must outlive the source.
    const QZChartSeries::ReductionCandidates& candidates;
    qint64 index(qint64 position) const { return candidates[size_t(position)].index; }
    double x(qint64 position) const { return candidates[size_t(position)].x; }
    double y(qint64 position) const { return candidates[size_t(position)].y; }
    bool hasFirstValue(qint64 position) const { return candidates[size_t(position)].hasFirstValue; }
};

// Gathers, point by point in index order, each pixel column's first, last, lowest and
// highest point whose value is a number.
class ColumnExtremes {
public:
    // Appends to `candidates`, which keeps its capacity from one reduction to the next: fresh
    // memory costs more to touch than the sweep costs to read.
    explicit ColumnExtremes(QZChartSeries::ReductionCandidates& candidates) : m_candidates(candidates) {}
    void add(const QZChartSeries::ReductionCandidate& candidate)
    {
        // The column is the floored pixel x. A candidate at x 12.7 lands in column 12 together
        // with one at 12.1.
        const auto pointColumn = static_cast<qint64>(std::floor(candidate.x));
        // A new column flushes the previous one and starts all four picks at this candidate.
        if (!m_hasPicks || pointColumn != m_column) {
            flush();
            m_column = pointColumn;
            m_picks.fill(candidate);
            m_hasPicks = true;
            return;
        }
        m_picks[kLast] = candidate;
        // The comparisons are strict, so on equal y the earliest point stays lowest or highest.
        if (candidate.y < m_picks[kLowest].y)
            m_picks[kLowest] = candidate;
        if (candidate.y > m_picks[kHighest].y)
            m_picks[kHighest] = candidate;
    }
    // Must follow the last add, or the final column's picks are never appended.
    void finish()
    {
        flush();
        m_hasPicks = false;
    }

private:
    enum { kFirst, kLowest, kHighest, kLast };
    void flush()
    {
        if (!m_hasPicks)
            return;
        // The picks are sorted by index and repeats dropped. For points 10 (y 5), 11 (y 1) and 12
        // (y 9), the picks are first 10, lowest 11, highest 12 and last 12, which sorts to 10, 11,
        // 12, 12 and appends 10, 11, 12.
        std::sort(m_picks.begin(), m_picks.end(), [](const auto& a, const auto& b) { return a.index < b.index; });
        for (const QZChartSeries::ReductionCandidate& pick : m_picks)
            if (m_candidates.empty() || m_candidates.back().index != pick.index)
                m_candidates.push_back(pick);
    }

    QZChartSeries::ReductionCandidates& m_candidates;
    std::array<QZChartSeries::ReductionCandidate, 4> m_picks{};
    bool m_hasPicks = false;
    qint64 m_column = 0;
};

} // namespace

// Maps the average pixels per point to a chord distance in pixels; denser points get a larger
// epsilon. For example, 5000 points in 200 px give p = 0.04, which passes every band down to the p
// < 0.1 test and returns 0.4. The same density with 2000 points returns 0.25.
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

// The request cache and the NaN count are cleared and the generation bumped on this series, on its
// direct sub-series (not theirs), and on every ancestor up the m_superSeries chain.
void QZChartSeries::invalidatePointReduction()
{
    m_lastReduction.reset();
    m_pointsWithoutNumber.reset();
    ++m_pointsGeneration;
    for (const std::shared_ptr<QZChartSeries>& child : m_subSeries) {
        child->m_lastReduction.reset();
        child->m_pointsWithoutNumber.reset();
        ++child->m_pointsGeneration;
    }
    for (QZChartSeries* parent = m_superSeries; parent; parent = parent->m_superSeries) {
        parent->m_lastReduction.reset();
        parent->m_pointsWithoutNumber.reset();
        ++parent->m_pointsGeneration;
    }
}

void QZChartSeries::reduceVisibleDataPoints(double yPixelsPerUnit, double xWidth, double epsilon)
{
    // With sub-series, only the children are thinned, each with the same request; this series' own
    // points are not touched here.
    if (!hasSubSeries()) {
        subReduceVisibleDataPoints(yPixelsPerUnit, xWidth, epsilon);
        return;
    }
    forEachSubSeriesSideBySide(
        [&](QZChartSeries& child) { child.subReduceVisibleDataPoints(yPixelsPerUnit, xWidth, epsilon); });
}

void QZChartSeries::subReduceVisibleDataPoints(double yPixelsPerUnit, double xWidth, double epsilon)
{
    // Zoom steps and resizes ask again and again; scrolling does not change the request.
    const ReductionRequest request{yPixelsPerUnit, xWidth, epsilon};
    // An equal request means the visible flags from the last run still hold.
    if (m_lastReduction == request)
        return;
    const qint64 n = count();
    // The negated test also sends a NaN width to the show-all branch.
    if (n < kMinimumPointsToThin || !(n * kDensityLimitPixelsPerPoint > xWidth)) {
        resetPointVisibility(true);
    } else {
        // Long series are read from memory once: one sweep gathers what the passes need,
        // and the gap filling after them walks only between shown points far apart.
        const bool columnPrePass = m_usesColumnPrePass && n > kColumnPrePassDensity * xWidth;
        ReductionSweep& sweep = m_reductionSweep;
        // The sweep hides every point, so from here on only the passes, the required points and
        // the gap filling make points visible again.
        sweepHidingPoints(xWidth, maximumNumberOfValuesInPoints(), columnPrePass, sweep);
        // Required points start the shown list, so the gap filling treats them as anchors.
        std::vector<qint64> shown = sweep.required;
        reducePointsAlreadyHidden(epsilon, yPixelsPerUnit, xWidth, n, &sweep, &shown);
        // This runs after the passes, which only set flags to true, so no pass can hide a required
        // point.
        for (qint64 index : sweep.required)
            m_data[size_t(index)]->visible = true;
        fillGapsBetween(std::move(shown));
        m_pointsWithoutNumber = sweep.pointsWithoutNumber;
    }
    // The request is stored in both branches, so a repeat of a show-all request also returns
    // early.
    m_lastReduction = request;
}

// For example, a width of 800 over 400 total units gives 2 pixels per unit.
double QZChartSeries::pixelsPerUnitForWidth(double width) const
{
    // The total is kept as points are added, in the same order, so one sweep does.
    double total = m_totalUnitsPrecalculated;
    // A precalculated total of zero, a negative total or NaN makes it sum the units afresh.
    if (!(total > 0)) {
        total = 0.0;
        for (const std::shared_ptr<QZChartPoint>& point : m_data)
            total += effectiveUnits(*point);
    }
    // Without units every point sits at 0 rather than at NaN.
    return total > 0 && std::isfinite(width) ? width / total : 0.0;
}

// Each point's accumulatedUnits becomes the pixel x of its right edge: the running sum including
// itself, times the scale. Units 1, 2, 1 over width 8 give 2, 6, 8.
void QZChartSeries::calculateAccumulatedPixelUnitsForTotalWidth(double width)
{
    const double scale = pixelsPerUnitForWidth(width);
    double sum = 0.0;
    for (const std::shared_ptr<QZChartPoint>& point : m_data) {
        sum += effectiveUnits(*point);
        point->accumulatedUnits = sum * scale;
    }
}

// valueCount must match what reducePointsAlreadyHidden uses, because first, last and candidates
// are indexed by value index.
void QZChartSeries::sweepHidingPoints(double width, qint64 valueCount, bool collectCandidates, ReductionSweep& sweep)
{
    const double scale = pixelsPerUnitForWidth(width);
    sweep.first.assign(size_t(valueCount), kReductionNotFound);
    sweep.last.assign(size_t(valueCount), kReductionNotFound);
    sweep.required.clear();
    sweep.pointsWithoutNumber = 0;
    sweep.candidates.resize(collectCandidates ? size_t(valueCount) : 0);
    std::vector<ColumnExtremes> columns;
    columns.reserve(sweep.candidates.size());
    // Each ColumnExtremes holds a reference into sweep.candidates, which is not resized again
    // during the sweep.
    for (ReductionCandidates& candidates : sweep.candidates) {
        candidates.clear();
        columns.emplace_back(candidates);
    }
    double sum = 0.0;
    const qint64 n = count();
    for (qint64 i = 0; i < n; ++i) {
        QZPrefetchChartPoint(m_data, size_t(i));
        QZChartPoint& point = *m_data[size_t(i)];
        sum += effectiveUnits(point);
        point.accumulatedUnits = sum * scale;
        // Every point is hidden here; whatever is shown later is set by the reduction passes, the
        // required points or the gap filling.
        point.visible = false;
        if (point.needsToBeDisplayed())
            sweep.required.push_back(i);
        bool anyNumber = false;
        bool hasFirstValue = false;
        for (qint64 v = 0; v < valueCount; ++v) {
            const double y = numberAtIndex(point, v);
            // Value 0 is read first, so candidates for higher value indexes already know whether
            // this point's first value is a number.
            if (v == 0)
                hasFirstValue = !std::isnan(y);
            if (std::isnan(y))
                continue;
            anyNumber = true;
            if (sweep.first[size_t(v)] == kReductionNotFound)
                sweep.first[size_t(v)] = i;
            sweep.last[size_t(v)] = i;
            if (collectCandidates)
                columns[size_t(v)].add({i, point.accumulatedUnits, y, v == 0 || hasFirstValue});
        }
        // Counts points where every value is NaN; setNanPointsVisible uses this count to skip its
        // scan.
        if (!anyNumber)
            ++sweep.pointsWithoutNumber;
    }
    for (ColumnExtremes& column : columns)
        column.finish();
}

void QZChartSeries::reduceVisibleDataPointsWithEpsilon(double epsilon, double yPixelsPerUnit, double xWidth,
                                                       qint64 numberOfPoints)
{
    resetPointVisibility(false);
    reducePointsAlreadyHidden(epsilon, yPixelsPerUnit, xWidth, numberOfPoints);
}

// With no sweep (the reduceVisibleDataPointsWithEpsilon path), first and last come from scans and
// column candidates are built per value index. Points must already be hidden, because this only
// sets flags to true.
void QZChartSeries::reducePointsAlreadyHidden(double epsilon, double yPixelsPerUnit, double xWidth,
                                              qint64 numberOfPoints, const ReductionSweep* sweep,
                                              std::vector<qint64>* shown)
{
    // An automatic epsilon gets up to three runs, doubling after each dense one. For example, with
    // 600 px and 2000 picks, 600/2000 = 0.3 < 0.6, so epsilon doubles and the reduction runs
    // again.
    int passes = 1;
    if (epsilon > 0) {
        passes = kExplicitEpsilonPasses;
    } else {
        epsilon = automaticEpsilon(xWidth / double(numberOfPoints), numberOfPoints);
    }
    const qint64 n = count();
    // This is the same test subReduceVisibleDataPoints applied when it told the sweep whether to
    // gather candidates.
    const bool columnPrePass = m_usesColumnPrePass && n > kColumnPrePassDensity * xWidth;
    const qint64 valueCount = maximumNumberOfValuesInPoints();
    // A member buffer is reused, so its capacity carries over between value indexes and calls.
    std::vector<qint64>& pass = m_reductionPass;
    for (qint64 v = 0; v < valueCount; ++v) {
        const qint64 first = sweep ? sweep->first[size_t(v)] : firstNonNANValueAtValueIndex(v, 0, +1);
        const qint64 last = sweep ? sweep->last[size_t(v)] : firstNonNANValueAtValueIndex(v, n - 1, -1);
        if (first == kReductionNotFound || last == kReductionNotFound)
            continue;
        ReductionCandidates ownCandidates;
        if (columnPrePass && !sweep)
            ownCandidates = columnCandidates(v, first, last);
        const ReductionCandidates& candidates = sweep && columnPrePass ? sweep->candidates[size_t(v)] : ownCandidates;
        for (;;) {
            pass.clear();
            const qint64 kept = columnPrePass
                                    ? reduceCandidates(candidates, epsilon, yPixelsPerUnit, pass)
                                    : reduceVisibleDataPointsAtIndex(v, epsilon, yPixelsPerUnit, first, last, pass);
            if (passes > kLastAutomaticPass || kept == 0 || !(xWidth / double(kept) < kDenseResultPixelsPerKeptPoint))
                break;
            epsilon *= 2;
            if (passes++ >= kLastAutomaticPass)
                break;
        }
        for (qint64 index : pass)
            m_data[size_t(index)]->visible = true;
        // Chord ends need value 0 to be a number, so this value's own first and last numbered
        // points might not be picked; they are shown explicitly.
        m_data[size_t(first)]->visible = true;
        m_data[size_t(last)]->visible = true;
        if (shown) {
            // Each value index's picks are added to one list; fillGapsBetween sorts and
            // deduplicates them.
            shown->insert(shown->end(), pass.begin(), pass.end());
            shown->push_back(first);
            shown->push_back(last);
        }
    }
    m_lastReductionEpsilon = epsilon;
}

qint64 QZChartSeries::reduceVisibleDataPointsAtIndex(qint64 valueIndex, double epsilon, double yPixelsPerUnit,
                                                     qint64 fromIndex, qint64 toIndex,
                                                     std::vector<qint64>& visibleIndexes)
{
    // The range is clamped to the series; fewer than two points gives 0 and appends nothing.
    fromIndex = std::max<qint64>(fromIndex, 0);
    toIndex = std::min(toIndex, count() - 1);
    if (fromIndex >= toIndex)
        return 0;
    return reducePositions(PointRunSource{m_data, fromIndex, valueIndex}, toIndex - fromIndex + 1, epsilon,
                           yPixelsPerUnit, visibleIndexes);
}

// The points that carry each pixel column's picture for one value index: per column the
// first, last, lowest and highest point whose value is a number, in index order.
QZChartSeries::ReductionCandidates QZChartSeries::columnCandidates(qint64 valueIndex, qint64 first,
                                                                  qint64 last) const
{
    ReductionCandidates candidates;
    ColumnExtremes columns(candidates);
    for (qint64 i = first; i <= last; ++i) {
        const QZChartPoint& point = *m_data[size_t(i)];
        const double y = numberAtIndex(point, valueIndex);
        if (!std::isnan(y))
            columns.add({i, point.accumulatedUnits, y, !std::isnan(numberAtIndex(point, 0))});
    }
    columns.finish();
    return candidates;
}

qint64 QZChartSeries::reduceCandidates(const ReductionCandidates& candidates, double epsilon,
                                       double yPixelsPerUnit, std::vector<qint64>& visibleIndexes)
{
    // With fewer than two candidates there is no chord, so nothing is appended.
    if (candidates.size() < 2)
        return 0;
    return reducePositions(CandidateSource{candidates}, qint64(candidates.size()), epsilon, yPixelsPerUnit,
                           visibleIndexes);
}

// Returns -1 when no point from start onward in that direction has value 0 as a number, unlike
// firstNonNANValueAtValueIndex, which returns kReductionNotFound.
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
    // Indexes outside the series are ignored.
    for (qsizetype index : indexes)
        if (index >= 0 && index < count())
            m_data[size_t(index)]->visible = visible;
}

void QZChartSeries::setNanPointsVisible(bool visible)
{
    // Skips the scan when the last reduction sweep counted no point without a number.
    if (m_pointsWithoutNumber == 0)
        return;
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

// The gap filling of fillVisibleGaps, with required points counting as visible, for points of which only `shown` (given
// in any order, repeats allowed) are visible or required: between two shown points the
// filling can only act where the last point before the second lies over the gap's width
// from the first, so only those stretches are read.
void QZChartSeries::fillGapsBetween(std::vector<qint64> shown)
{
    // Repeats from overlapping chords and several value indexes are removed before the consecutive
    // pairs are walked.
    std::sort(shown.begin(), shown.end());
    shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
    const qint64 n = count();
    for (size_t s = 0; s < shown.size(); ++s) {
        const qint64 from = shown[s];
        // The last shown point's stretch runs to the end of the series.
        const qint64 to = s + 1 < shown.size() ? shown[s + 1] : n;
        // For example, with from at x 0, hidden points at 1, 2.5, 3 and 5.2, and to at 5.8: 2.5 is
        // more than 2 px past 0, so it is shown and becomes the anchor. Then 5.2 is 2.7 past it
        // but is the last point before to, which lies 0.6 px on, so it stays hidden.
        if (to - from < 2 ||
            !(m_data[size_t(to - 1)]->accumulatedUnits - m_data[size_t(from)]->accumulatedUnits > kGapToFillPixels))
            continue;
        const QZChartPoint* anchor = m_data[size_t(from)].get();
        for (qint64 i = from + 1; i < to; ++i) {
            QZChartPoint& point = *m_data[size_t(i)];
            if (!(point.accumulatedUnits - anchor->accumulatedUnits > kGapToFillPixels))
                continue;
            const bool closeVisibleNext =
                i + 1 == to && to < n && m_data[size_t(to)]->accumulatedUnits - point.accumulatedUnits < kCloseNeighbourPixels;
            if (!closeVisibleNext) {
                point.visible = true;
                anchor = &point;
            }
        }
    }
}

void QZChartSeries::fillVisibleGaps()
{
    // Hidden points before the first visible point are never filled, because there is no anchor
    // yet.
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
        // A point is skipped if its next neighbour is visible and less than one pixel away, since
        // that neighbour already marks the spot.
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
    // In track order no point ending before the track index can match (it also starts before
    // it), so a long series is not walked from its start.
    qint64 first = start;
    // partition_point needs the points ordered so that all ending before trackIndex come first,
    // which m_pointsInTrackOrder stands for.
    if (m_pointsInTrackOrder)
        first = std::partition_point(m_data.begin() + start, m_data.end(),
                                     [trackIndex](const auto& point) { return point->endIndex() < trackIndex; }) -
                m_data.begin();
    for (qint64 i = first; i < count(); ++i) {
        const QZChartPoint& point = *m_data[size_t(i)];
        // The first track index also matches the first point starting after it, and the last one
        // matches a point beyond start ending after it, so ends falling between or past points
        // still find a point.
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
        // Each search begins at the previous match, so the walk over the points only moves
        // forward.
        const qint64 found = pointIndexOfPointWithStartOrEndIndex(trackIndex, start, trackIndex == firstTrackIndex,
                                                                  trackIndex == lastTrackIndex);
        if (found == kReductionNotFound)
            continue;
        result.addIndex(found);
        start = found;
        lastMatchedTrackIndex = trackIndex;
        ++matches;
    }
    // Exactly one match means some point was found, so the series has points for front() and
    // back(). The other end is then pinned to the series' first or last point when it lies beyond
    // the series.
    if (trackIndexes.count() == 2 && matches == 1) {
        if (lastMatchedTrackIndex == lastTrackIndex && firstTrackIndex < m_data.front()->startIndex())
            result.addIndex(0);
        if (lastMatchedTrackIndex == firstTrackIndex && m_data.back()->endIndex() < lastTrackIndex)
            result.addIndex(count() - 1);
    }
    return result;
}
