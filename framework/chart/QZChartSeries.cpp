/*
 * Holds a chart series' points in order, with running statistics updated as each point arrives:
 * min and max value, the extreme per-point negative and positive sums, a unit-weighted average and
 * total units. Each point's figures are also passed up to the super series. A series may own
 * sub-series that share its draw data, and several aggregate queries use the children instead of
 * its own points when any exist. Adding points or sub-series resets the cached maximum number of
 * values, which is recomputed lazily. The series also keeps colours and value zones, and finds the
 * zone covering a value.
 */
#include "framework/chart/QZChartSeries.h"

#include "framework/controls/QZLayerHostWindow.h"
#include "platform/core/ConcurrentPerform.h"
#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/ui/Menu.h"

#include <QThread>
#include <algorithm>
#include <cmath>

namespace {

// Start value for the running min and max, so the first noted point replaces it.
constexpr double kLargest = std::numeric_limits<double>::max();

// The figures of one point that the statistics take, over its values that are numbers
// (finite: an infinite value would leave every axis built on it without an end).
struct PointFigures {
    double minValue = 0.0;
    double maxValue = 0.0;
    double positiveSum = 0.0;
    double negativeSum = 0.0;
    double sum = 0.0;
};

PointFigures figuresOfPoint(const QZChartPoint& point)
{
    PointFigures figures;
    // A point without values reports all zeros. Noting it therefore pulls the series min down to
    // at most 0; for example, points 5 and 7 plus an empty point give min 0.
    if (point.numberOfValues() == 0)
        return figures;
    // If a point has values but none is finite, min stays at kLargest and max at -kLargest, so the
    // series min and max do not move.
    figures.minValue = kLargest;
    figures.maxValue = -kLargest;
    for (const QZChartDataPointValue& value : point.pointValues()) {
        if (!value.value() || !std::isfinite(*value.value()))
            continue;
        const double v = *value.value();
        figures.minValue = std::min(figures.minValue, v);
        figures.maxValue = std::max(figures.maxValue, v);
        (v > 0 ? figures.positiveSum : figures.negativeSum) += v;
        // Only finite values count, and zero adds to neither side. For example, values 3, -2 and 0
        // give positiveSum 3, negativeSum -2 and sum 1.
        figures.sum += v;
    }
    return figures;
}

} // namespace

// Each series starts with its own draw data; addSubSeries replaces a child's draw data with the
// parent's.
QZChartSeries::QZChartSeries() : m_drawData(std::make_shared<QZChartDataPointsDrawData>()) {}

QZChartSeries::~QZChartSeries()
{
    // A child's back-pointer is cleared only if it still points here, since the child may have
    // been added to another series since.
    for (const std::shared_ptr<QZChartSeries>& child : m_subSeries)
        if (child->m_superSeries == this)
            child->m_superSeries = nullptr;
}

void QZChartSeries::forEachSubSeriesSideBySide(const std::function<void(QZChartSeries&)>& work)
{
    // Runs work once per sub-series, concurrently, with at least one thread. work must cope with
    // being called at the same time for different sub-series.
    platform::concurrentPerform(qsizetype(m_subSeries.size()), std::max(QThread::idealThreadCount(), 1),
                                [&]() -> platform::ConcurrentBody {
                                    return [&](qsizetype i) { work(*m_subSeries[size_t(i)]); };
                                });
}

// Points

bool QZChartSeries::pointFollowsInTrackOrder(const QZChartPoint* previous, const QZChartPoint& point)
{
    // The point's own start must not pass its end, and neither index may go back from the previous
    // point's. For example, previous 0–10 followed by 5–8 fails because end 8 is before 10. The
    // first point only needs start ≤ end.
    return point.startIndex() <= point.endIndex() &&
           (!previous || (previous->startIndex() <= point.startIndex() && previous->endIndex() <= point.endIndex()));
}

void QZChartSeries::appendPoint(const std::shared_ptr<QZChartPoint>& point)
{
    // Once out of order, the flag stays false until removeAllPoints or clear. The point's index is
    // its position in m_data.
    m_pointsInTrackOrder = m_pointsInTrackOrder && pointFollowsInTrackOrder(m_data.empty() ? nullptr : m_data.back().get(), *point);
    point->setPointIndex(count());
    m_data.push_back(point);
    takeNoteOfPointForMinMaxAverage(*point);
    m_totalUnitsPrecalculated += effectiveUnits(*point);
}

void QZChartSeries::addPoint(std::shared_ptr<QZChartPoint> point)
{
    // Null points are ignored.
    if (!point)
        return;
    appendPoint(point);
    // Zero means "not computed", so the next maximumNumberOfValuesInPoints call recomputes it.
    m_maximumNumberOfValuesInPointsPrecalculated = 0;
    invalidatePointReduction();
}

void QZChartSeries::addPoints(const QZChartPoints& points)
{
    m_data.reserve(m_data.size() + points.size());
    for (const std::shared_ptr<QZChartPoint>& point : points)
        if (point)
            appendPoint(point);
    m_maximumNumberOfValuesInPointsPrecalculated = 0;
    invalidatePointReduction();
}

void QZChartSeries::addPoints(QZChartPoints&& points)
{
    // The vector is taken over whole only when the series is empty and the input has no null.
    // Otherwise points are copied one by one, skipping nulls.
    if (!m_data.empty() || std::find(points.begin(), points.end(), nullptr) != points.end()) {
        addPoints(static_cast<const QZChartPoints&>(points));
        return;
    }
    m_data = std::move(points);
    qint64 index = 0;
    const QZChartPoint* previous = nullptr;
    // The series was empty, so the order is recomputed from the start. The units total is added
    // to, not reset.
    m_pointsInTrackOrder = true;
    for (const std::shared_ptr<QZChartPoint>& point : m_data) {
        m_pointsInTrackOrder = m_pointsInTrackOrder && pointFollowsInTrackOrder(previous, *point);
        previous = point.get();
        point->setPointIndex(index++);
        takeNoteOfPointForMinMaxAverage(*point);
        m_totalUnitsPrecalculated += effectiveUnits(*point);
    }
    m_maximumNumberOfValuesInPointsPrecalculated = 0;
    invalidatePointReduction();
}

std::shared_ptr<QZChartPoint> QZChartSeries::addNamedPoint(const QString& name,
                                                          const std::vector<std::optional<double>>& numbers,
                                                          double units, qint64 startIndex, qint64 endIndex,
                                                          const platform::Color& color)
{
    // The new point gets index count() taken before adding and is returned so the caller can keep
    // it.
    auto point = std::make_shared<QZChartPoint>(name, numbers, units, startIndex, endIndex, color);
    addPoint(point);
    return point;
}

void QZChartSeries::addSecondaryPoints(const QZChartPoints& points)
{
    // Points are paired by position. Given points beyond count() are ignored. A missing or null
    // partner gives the own point a NaN secondary value, so every own point gains at least one
    // value. Statistics are re-noted after each added value.
    for (size_t i = 0; i < m_data.size(); ++i) {
        QZChartPoint& own = *m_data[i];
        if (i < points.size() && points[i]) {
            for (const QZChartDataPointValue& value : points[i]->pointValues()) {
                own.addSecondaryValue(value.value());
                takeNoteOfPointForMinMaxAverage(own);
            }
        } else {
            own.addSecondaryValue(std::numeric_limits<double>::quiet_NaN());
            takeNoteOfPointForMinMaxAverage(own);
        }
    }
    m_maximumNumberOfValuesInPointsPrecalculated = 0;
    invalidatePointReduction();
}

void QZChartSeries::removeAllPoints()
{
    // Unlike clear, this keeps axis points, colours, value names and infos. Both keep zones, and
    // both recurse into the sub-series.
    m_data.clear();
    m_pointsInTrackOrder = true;
    resetMinMaxAverage();
    for (const std::shared_ptr<QZChartSeries>& child : m_subSeries)
        child->removeAllPoints();
    invalidatePointReduction();
}

void QZChartSeries::clear()
{
    m_axisPoints.reset();
    m_data.clear();
    m_pointsInTrackOrder = true;
    resetMinMaxAverage();
    m_chartColors.clear();
    m_valueNames.clear();
    m_valueInfos.clear();
    for (const std::shared_ptr<QZChartSeries>& child : m_subSeries)
        child->clear();
    invalidatePointReduction();
}

const std::shared_ptr<QZChartPoint>& QZChartSeries::pointAtIndex(qint64 index) const
{
    // An index outside 0..count()-1 raises RangeException naming the index and the count.
    if (index < 0 || index >= count())
        platform::raise(platform::RangeException,
                        platform::stringWithFormat(QStringLiteral("Point index %ld beyond the %ld points of a chart series"),
                                                   index, count()));
    return m_data[size_t(index)];
}

// Sub-series

void QZChartSeries::addSubSeries(std::shared_ptr<QZChartSeries> series)
{
    if (!series)
        return;
    // The child's later points also reach this series' statistics through m_superSeries, and it
    // draws into the shared draw data.
    series->m_superSeries = this;
    series->m_drawData = m_drawData;
    m_subSeries.push_back(std::move(series));
    m_maximumNumberOfValuesInPointsPrecalculated = 0;
    ++m_pointsGeneration;
}

void QZChartSeries::removeSubSeries()
{
    // Observers of "subSeries" are notified around the removal; addSubSeries sends no such
    // notification.
    willChangeValueForKey(QStringLiteral("subSeries"));
    for (const std::shared_ptr<QZChartSeries>& child : m_subSeries)
        if (child->m_superSeries == this)
            child->m_superSeries = nullptr;
    m_subSeries.clear();
    m_maximumNumberOfValuesInPointsPrecalculated = 0;
    ++m_pointsGeneration;
    didChangeValueForKey(QStringLiteral("subSeries"));
}

// Statistics

void QZChartSeries::resetMinMaxAverage()
{
    // The negative sum starts at kLargest and the positive sum at -kLargest. They track the most
    // negative and most positive single-point sums, not totals: points whose negatives sum to -2
    // and -5 leave -5.
    m_minPointValue = kLargest;
    m_maxPointValue = -kLargest;
    m_negativePointValuesSum = kLargest;
    m_positivePointValuesSum = -kLargest;
    m_averageValue = 0.0;
    m_averageUnitsSum = 0.0;
    m_averageValueSumUnits = 0.0;
    m_totalUnitsPrecalculated = 0.0;
    m_maximumNumberOfValuesInPointsPrecalculated = 0;
    for (const std::shared_ptr<QZChartSeries>& child : m_subSeries)
        child->resetMinMaxAverage();
}

void QZChartSeries::takeNoteOfPointForMinMaxAverage(const QZChartPoint& point)
{
    const PointFigures figures = figuresOfPoint(point);
    // A NaN stored minimum or maximum is always replaced by the point's figure.
    if (std::isnan(m_minPointValue) || figures.minValue < m_minPointValue)
        m_minPointValue = figures.minValue;
    if (std::isnan(m_maxPointValue) || figures.maxValue > m_maxPointValue)
        m_maxPointValue = figures.maxValue;
    if (std::isnan(m_negativePointValuesSum) || figures.negativeSum < m_negativePointValuesSum)
        m_negativePointValuesSum = figures.negativeSum;
    if (figures.positiveSum > m_positivePointValuesSum)
        m_positivePointValuesSum = figures.positiveSum;
    // The average weights each point's value sum by its effective units. For example, sums 4 (1
    // unit) and 10 (3 units) give (4 + 30) / 4 = 8.5. With no units at all the average is 0.
    const double units = effectiveUnits(point);
    m_averageUnitsSum += units;
    m_averageValueSumUnits += figures.sum * units;
    m_averageValue = m_averageUnitsSum != 0.0 ? m_averageValueSumUnits / m_averageUnitsSum : 0.0;
    // The figures travel up the whole chain of super series.
    if (m_superSeries)
        m_superSeries->takeNoteOfPointForMinMaxAverage(point);
}

qint64 QZChartSeries::subMaximumNumberOfValuesInPoints() const
{
    qint64 largest = 0;
    for (const std::shared_ptr<QZChartPoint>& point : m_data)
        largest = std::max<qint64>(largest, point->numberOfValues());
    return largest;
}

qint64 QZChartSeries::maximumNumberOfValuesInPoints()
{
    // A real maximum of 0 cannot be told from "not computed", so such a series rescans its points
    // on every call.
    if (m_maximumNumberOfValuesInPointsPrecalculated == 0) {
        // With sub-series, the series' own points are ignored, and only the children's own points
        // are scanned, not their sub-series.
        if (hasSubSeries()) {
            for (const std::shared_ptr<QZChartSeries>& child : m_subSeries)
                m_maximumNumberOfValuesInPointsPrecalculated =
                    std::max(m_maximumNumberOfValuesInPointsPrecalculated, child->subMaximumNumberOfValuesInPoints());
        } else {
            m_maximumNumberOfValuesInPointsPrecalculated = subMaximumNumberOfValuesInPoints();
        }
    }
    return m_maximumNumberOfValuesInPointsPrecalculated;
}

double QZChartSeries::totalUnits() const
{
    // With sub-series, the total is the largest child total, found recursively, and is never below
    // 0.
    if (!hasSubSeries())
        return subTotalUnits();
    double largest = 0.0;
    for (const std::shared_ptr<QZChartSeries>& child : m_subSeries)
        largest = std::max(largest, child->totalUnits());
    return largest;
}

double QZChartSeries::xStartValue() const
{
    if (!hasSubSeries())
        return m_unitStartValue;
    // fmin ignores NaN, so starting from NaN yields the smallest child start without clamping it
    // at 0.
    double smallest = std::numeric_limits<double>::quiet_NaN();
    for (const std::shared_ptr<QZChartSeries>& child : m_subSeries)
        smallest = std::fmin(smallest, child->xStartValue());
    return smallest;
}

double QZChartSeries::xEndValue() const
{
    // For example, start 100, 20 units and unit value 0.5 give 110.
    if (!hasSubSeries())
        return m_unitStartValue + subTotalUnits() * m_unitValue;
    // Starting at 0 means the result is never below 0, unlike xStartValue.
    double largest = 0.0;
    for (const std::shared_ptr<QZChartSeries>& child : m_subSeries)
        largest = std::fmax(largest, child->xEndValue());
    return largest;
}

double QZChartSeries::totalValueSumAtValueIndex(qint64 index) const
{
    double sum = 0.0;
    // Sums over this series' own points only, not its sub-series.
    for (const std::shared_ptr<QZChartPoint>& point : m_data)
        sum += point->valueAtIndex(index);
    return sum;
}

double QZChartSeries::maximumPointUnitsAtIndex(qint64 index) const
{
    if (!hasSubSeries())
        return index >= 0 && index < count() ? m_data[size_t(index)]->units() : 0.0;
    double largest = 0.0;
    for (const std::shared_ptr<QZChartSeries>& child : m_subSeries)
        if (index >= 0 && index < child->count())
            largest = std::max(largest, child->m_data[size_t(index)]->units());
    return largest;
}

// Colours and zones

void QZChartSeries::addColors(const std::vector<platform::Color>& colors)
{
    for (const platform::Color& color : colors)
        addColor(color);
}

void QZChartSeries::addZone(const QString& name, const platform::Color& color, double maxValue)
{
    // Zones keep the order they are added in, and zoneOfValue searches from the last one.
    m_zones.push_back(std::make_shared<QZChartDataPointsZone>(name, color, maxValue));
}

void QZChartSeries::clearZones()
{
    m_zones.clear();
    // Clearing also turns off the mirroring of negative values.
    m_zonesMirrorNegative = false;
}

std::shared_ptr<QZChartDataPointsZone> QZChartSeries::zoneOfValue(double value) const
{
    // With mirroring on, a negative value matches zones by its magnitude.
    if (m_zonesMirrorNegative)
        value = std::fabs(value);
    std::shared_ptr<QZChartDataPointsZone> zone;
    // Walks back from the last zone while its maxValue covers the value, keeping the last zone
    // reached. For example, with maxima 10, 20, 30 and value 15, it passes 30 and 20, stops at 10,
    // and returns 20. If the last zone's maxValue is below the value, the result is null.
    for (auto it = m_zones.rbegin(); it != m_zones.rend() && (*it)->maxValue() >= value; ++it)
        zone = *it;
    return zone;
}
