#include "framework/chart/QZChartSeries.h"

#include <cmath>

namespace {

// The number a point contributes to the window: its value, or the sum of its values.
double windowValue(const QZChartPoint& point, qint64 valueIndex, bool usePointSum)
{
    if (!usePointSum)
        return QZChartSeries::numberAtIndex(point, valueIndex);
    double sum = 0.0;
    for (qint64 v = 0; v < point.numberOfValues(); ++v) {
        const double value = QZChartSeries::numberAtIndex(point, v);
        if (!std::isnan(value))
            sum += value;
    }
    return sum;
}

void setTemporaryValue(QZChartPoint& point, qint64 valueIndex, std::optional<double> value)
{
    // A point with fewer values than the others has nothing to smooth there.
    if (valueIndex < point.numberOfValues())
        point.pointValues()[size_t(valueIndex)]->setTempValue(value);
}

} // namespace

void QZChartSeries::prepareForApplyingRollingInterpolation()
{
    resetMinMaxAverage();
}

void QZChartSeries::applyRollingInterpolation(double width, bool usingOriginalValues)
{
    if (!hasSubSeries()) {
        subApplyRollingInterpolation(width, usingOriginalValues);
        return;
    }
    forEachSubSeriesSideBySide([&](QZChartSeries& child) { child.smoothOwnPoints(width, usingOriginalValues); });
    // Noting the figures and invalidating also reach the shared parent: one child after another.
    for (const std::shared_ptr<QZChartSeries>& child : m_subSeries) {
        child->noteAllPointsAgain();
        child->invalidatePointReduction();
    }
}

void QZChartSeries::subApplyRollingInterpolation(double width, bool usingOriginalValues)
{
    smoothOwnPoints(width, usingOriginalValues);
    noteAllPointsAgain();
    invalidatePointReduction();
}

void QZChartSeries::smoothOwnPoints(double width, bool usingOriginalValues)
{
    // Restoring and then keeping each point's values is one walk over the points.
    for (const std::shared_ptr<QZChartPoint>& point : m_data) {
        if (usingOriginalValues)
            point->restoreValuesFromBackup();
        point->backupValues();
    }
    if (width > 0) {
        const qint64 valueCount = maximumNumberOfValuesInPoints();
        for (qint64 v = 0; v < valueCount; ++v) {
            runInterpolation(width, v);
            cleanLeadingAndTrailingNaNValuesForIndex(v);
        }
        copyTemporaryValues();
    }
}

void QZChartSeries::noteAllPointsAgain()
{
    if (m_data.empty())
        return;
    for (const std::shared_ptr<QZChartPoint>& point : m_data) {
        takeNoteOfPointForMinMaxAverage(*point);
        m_totalUnitsPrecalculated += effectiveUnits(*point);
    }
    m_maximumNumberOfValuesInPointsPrecalculated = 0;
}

// One forward sweep: the window holds points s..e-1 around point i, weighted by their units;
// the units of missing values (overflow) are carried to the next number that enters or
// leaves, so a gap widens its neighbours instead of pulling the mean to 0.
void QZChartSeries::runInterpolation(double width, qint64 valueIndex)
{
    const qint64 n = count();
    const bool usePointSum = m_usePointSumForRollingInterpolation;
    double sum = 0.0, startUnits = 0.0, endUnits = 0.0, startOverflow = 0.0, endOverflow = 0.0;
    qint64 s = 0, e = 0;
    for (qint64 i = 0; i < n; ++i) {
        if (startUnits > width) {
            while (s < i - 1) {
                const QZChartPoint& leaving = *m_data[size_t(s)];
                const double value = windowValue(leaving, valueIndex, usePointSum);
                const double units = effectiveUnits(leaving);
                if (std::isnan(value)) {
                    startOverflow += units;
                } else {
                    sum -= value * (units + startOverflow);
                    startUnits -= startOverflow + units;
                    startOverflow = 0.0;
                }
                ++s;
                if (!(startUnits > width))
                    break;
            }
        }
        while (e < n) {
            const QZChartPoint& entering = *m_data[size_t(e)];
            const double value = windowValue(entering, valueIndex, usePointSum);
            const double units = effectiveUnits(entering);
            if (std::isnan(value)) {
                endOverflow += units;
            } else {
                sum += value * (units + endOverflow);
                endUnits += endOverflow + units;
                endOverflow = 0.0;
            }
            ++e;
            if (endUnits > width)
                break;
        }
        QZChartPoint& point = *m_data[size_t(i)];
        const double windowUnits = startUnits + endUnits;
        // Without a weight the point keeps its value rather than a mean left from an earlier run.
        setTemporaryValue(point, valueIndex, windowUnits > 0 ? std::optional<double>(sum / windowUnits) : std::nullopt);
        startUnits += effectiveUnits(point);
        endUnits -= effectiveUnits(point);
    }
}

void QZChartSeries::cleanLeadingAndTrailingNaNValuesForIndex(qint64 valueIndex)
{
    cleanLeadingOrTrailingNaNValuesForIndex(valueIndex, 0, +1);
    cleanLeadingOrTrailingNaNValuesForIndex(valueIndex, count() - 1, -1);
}

void QZChartSeries::cleanLeadingOrTrailingNaNValuesForIndex(qint64 valueIndex, qint64 startIndex, int direction)
{
    for (qint64 i = startIndex; i >= 0 && i < count(); i += direction) {
        QZChartPoint& point = *m_data[size_t(i)];
        if (!std::isnan(numberAtIndex(point, valueIndex)))
            return;
        setTemporaryValue(point, valueIndex, std::numeric_limits<double>::quiet_NaN());
    }
}

void QZChartSeries::copyTemporaryValues()
{
    for (const std::shared_ptr<QZChartPoint>& point : m_data)
        point->copyTemporaryValues();
}
