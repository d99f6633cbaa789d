// The sliding window over chart points and the segments it finds.
#include "src/core/calc/BestSegments.h"

#include "src/core/model/ActivitySegment.h"

#include <cmath>

namespace {

// A damaged point (a value or length that is not a finite number) adds nothing.
struct WindowPoint {
    double units = 0.0;
    double weight = 0.0;
};

// Units count only when finite and positive, and values only when finite. With valueIsAverage the
// weight is value times units, so summed weights over summed units give a length-weighted mean:
// 250 W over 10 m adds 2500.
WindowPoint windowPoint(const CrunchedValue& point, bool valueIsAverage)
{
    const double units = std::isfinite(point.units) && point.units > 0.0 ? point.units : 0.0;
    const double value = std::isfinite(point.value) ? point.value : 0.0;
    return {units, valueIsAverage ? value * units : value};
}

// Kilometres per second, the value of distance points on the time basis, to m/s.
constexpr double kMetresPerKilometre = 1000.0;

void addSegment(TarvikActivitySegments& segments, double value, double width, int type, qint64 start, qint64 end,
                std::optional<QString> name)
{
    // A window that never reached the width leaves a best of 0, so it adds no segment; a
    // non-finite best is dropped too.
    if (value > 0.0 && std::isfinite(value))
        segments.append(TarvikActivitySegment::activitySegmentWithOfType(type, width, value, start, end, std::move(name)));
}

} // namespace

double biggestAverageOrTotalValueWithPoints(const CrunchedValues& points, double width, bool valueIsAverage,
                                            bool buildTotal, bool inverted, qint64* startIndex, qint64* endIndex)
{
    double units = 0.0;
    double sum = 0.0;
    double best = 0.0;
    size_t tail = 0;
    // Each point enters and leaves the window once: the sums are never built again.
    for (size_t head = 0; head < points.size(); ++head) {
        const WindowPoint entering = windowPoint(points[head], valueIsAverage);
        units += entering.units;
        sum += entering.weight;
        if (units < width)
            continue;
        // Valued over its actual length, which may overshoot the width.
        double candidate = buildTotal ? sum : sum / units;
        if (inverted)
            candidate = candidate == 0.0 ? 0.0 : 1.0 / candidate;
        // Strictly greater, so among equal windows the earliest keeps its indexes.
        if (candidate > best) {
            best = candidate;
            if (endIndex)
                *endIndex = points[head].endIndex;
            if (startIndex)
                *startIndex = points[tail].startIndex;
        }
        // Tail points leave until the units drop below the width or the tail meets the head, and
        // the next head must bring the window back to the width. Example: width 1000 with units
        // 400, 400, 400 is first valued at the third head over 1200; then the first point leaves,
        // and 800 waits for the next head.
        while (tail < head) {
            const WindowPoint leaving = windowPoint(points[tail], valueIsAverage);
            units -= leaving.units;
            sum -= leaving.weight;
            ++tail;
            if (units < width)
                break;
        }
    }
    return best;
}

void addFastestAverageSpeedSegmentToArray(TarvikActivitySegments& segments, const CrunchedValues& points,
                                          double width, int type, std::optional<QString> name)
{
    qint64 start = 0;
    qint64 end = 0;
    double value = 0.0;
    // On the time basis the points are distances, so the plain average is already a speed; the
    // other fastest types average time over distance and invert it.
    if (type == TarvikActivitySegementTypeFastestDuration)
        value = biggestAverageOrTotalValueWithPoints(points, width, false, false, false, &start, &end) * kMetresPerKilometre;
    else
        value = biggestAverageOrTotalValueWithPoints(points, width, false, false, true, &start, &end);
    addSegment(segments, value, width, type, start, end, std::move(name));
}

void addHighestAverageValueSegmentToArray(TarvikActivitySegments& segments, const CrunchedValues& points,
                                          double width, int type)
{
    qint64 start = 0;
    qint64 end = 0;
    // Power points are averages, so each is weighted by its length.
    const double value = biggestAverageOrTotalValueWithPoints(points, width, true, false, false, &start, &end);
    addSegment(segments, value, width, type, start, end, std::nullopt);
}

void addHighestValueTotalSegmentToArray(TarvikActivitySegments& segments, const CrunchedValues& points, double width,
                                        int type)
{
    qint64 start = 0;
    qint64 end = 0;
    // The window's values are summed, not averaged: the TRIMP earned within the width.
    const double value = biggestAverageOrTotalValueWithPoints(points, width, false, true, false, &start, &end);
    addSegment(segments, value, width, type, start, end, std::nullopt);
}
