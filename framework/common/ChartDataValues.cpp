/*
 * Holds a chart point's values and the points that own them. Each value keeps an optional number,
 * an optional temporary and an optional backup, plus its screen rectangle, radius and stack links.
 * A point with a single value keeps it in m_firstValue; once there are more, every value, the
 * first included, sits in m_moreValues, and m_valueCount tracks which case applies. The sums,
 * extremes and rectangle helpers walk pointValues().
 */
#include "framework/common/ChartDataValues.h"

#include "framework/common/GeometryFunctions.h"
#include "platform/core/Exception.h"
#include "platform/core/Format.h"

#include <QStringList>

#include <cmath>
#include <limits>

// Values

void QZChartDataPointValue::backupValue()
{
    // Only the first backup is kept, because later calls see m_originalValue already set;
    // restoring always returns to that first value.
    if (!m_originalValue)
        m_originalValue = m_value;
}

void QZChartDataPointValue::copyTemporaryValue()
{
    // An empty temporary leaves the current value as it is.
    if (m_tempValue)
        m_value = m_tempValue;
}

void QZChartDataPointValue::restoreValueFromBackup()
{
    if (m_originalValue)
        m_value = m_originalValue;
}

platform::Point QZChartDataPointValue::screenPoint() const
{
    // Passes half the width and the full height as offsets from the value's origin to
    // QZOffsetPoint.
    return QZOffsetPoint(origin, dimensions.width() / 2.0, dimensions.height());
}

QString QZChartDataPointValue::description() const
{
    return m_value ? platform::formatDescription(*m_value) : QStringLiteral("(null)");
}

// Points

QZChartPoint::QZChartPoint(const QString& name, const std::vector<std::optional<double>>& numbers, double units,
                           qint64 startIndex, qint64 endIndex, const platform::Color& color)
    : m_units(units)
    , m_startIndex(startIndex)
    , m_endIndex(endIndex)
    , m_displayName(name)
    , m_color(color)
{
    // One number is stored inline; two or more all go into the vector. An empty list leaves both
    // empty with a count of 0.
    if (numbers.size() == 1)
        m_firstValue = Value(numbers.front());
    else if (numbers.size() > 1) {
        m_moreValues.reserve(numbers.size());
        for (const std::optional<double>& number : numbers)
            m_moreValues.emplace_back(number);
    }
    m_valueCount = numbers.size();
}

std::shared_ptr<QZChartPoint> QZChartPoint::chartDataPointWithValues(const std::vector<std::optional<double>>& numbers,
                                                                     const QString& text, double units, qint64 startIndex,
                                                                     qint64 endIndex, const platform::Color& color)
{
    return std::make_shared<QZChartPoint>(text, numbers, units, startIndex, endIndex, color);
}

std::shared_ptr<QZChartPoint> QZChartPoint::chartDataPointWithValue(double value, const QString& text, double units,
                                                                    qint64 startIndex, qint64 endIndex,
                                                                    const platform::Color& color)
{
    return chartDataPointWithValues({value}, text, units, startIndex, endIndex, color);
}

const QZChartDataPointValue& QZChartPoint::valueAt(qint64 index) const
{
    // Any index outside the value count raises a RangeException instead of reading out of bounds.
    if (!hasValueAt(index))
        platform::raise(platform::RangeException,
                        platform::stringWithFormat(QStringLiteral("Value index %ld beyond the %ld values of a chart point"),
                                                   index, numberOfValues()));
    return values()[index];
}

QZChartDataPointValue& QZChartPoint::valueAt(qint64 index)
{
    // Reuses the const overload's range check and casts away const on its result.
    return const_cast<Value&>(std::as_const(*this).valueAt(index));
}

void QZChartPoint::addSecondaryValue(std::optional<double> number)
{
    // Going from one value to two copies the inline value into the vector first: a point holding
    // 5.0 that gets 7.0 ends as [5.0, 7.0] with a count of 2.
    if (m_valueCount == 1)
        m_moreValues.push_back(m_firstValue);
    if (m_valueCount == 0)
        m_firstValue = Value(number);
    else
        m_moreValues.emplace_back(number);
    ++m_valueCount;
    // A new value makes the old layout stale, so every rectangle is cleared.
    resetRects();
}

void QZChartPoint::setValue(double value, qint64 index)
{
    // Out-of-range indexes are ignored silently here, unlike valueAt, which raises.
    if (hasValueAt(index))
        values()[index].setValue(value);
}

double QZChartPoint::stackedValueAtIndex(qint64 n) const
{
    double sum = 0.0;
    // Sums the values from index 0 through n, skipping NaN, and clips n to the count. With values
    // [2, NaN, 3] and n=2 the sum is 5.
    for (qint64 i = 0; i <= n && i < numberOfValues(); ++i) {
        const double value = valueAtIndex(i);
        if (!std::isnan(value))
            sum += value;
    }
    return sum;
}

double QZChartPoint::minValue() const
{
    if (m_valueCount == 0)
        return 0.0;
    // If every value is empty or NaN the loop changes nothing, so the largest double is returned
    // rather than 0; maxValue likewise returns its negative.
    double result = std::numeric_limits<double>::max();
    for (auto& value : pointValues())
        if (value.value() && !std::isnan(*value.value()))
            result = std::fmin(result, *value.value());
    return result;
}

double QZChartPoint::maxValue() const
{
    if (m_valueCount == 0)
        return 0.0;
    double result = -std::numeric_limits<double>::max();
    for (auto& value : pointValues())
        if (value.value() && !std::isnan(*value.value()))
            result = std::fmax(result, *value.value());
    return result;
}

double QZChartPoint::positivePointValuesSum() const
{
    double sum = 0.0;
    for (auto& value : pointValues())
        if (value.doubleValue() > 0)
            sum += value.doubleValue();
    return sum;
}

double QZChartPoint::negativePointValuesSum() const
{
    double sum = 0.0;
    for (auto& value : pointValues())
        if (value.doubleValue() < 0)
            sum += value.doubleValue();
    return sum;
}

double QZChartPoint::pointValuesSum() const
{
    double sum = 0.0;
    for (auto& value : pointValues())
        if (!std::isnan(value.doubleValue()))
            sum += value.doubleValue();
    return sum;
}

platform::Rect QZChartPoint::valueRectAtIndex(qint64 index) const
{
    const Value& value = valueAt(index);
    return platform::Rect(value.origin, value.dimensions);
}

void QZChartPoint::setValueRect(const platform::Rect& rect, qint64 index)
{
    Value& value = valueAt(index);
    value.origin = rect.topLeft();
    value.dimensions = rect.size();
}

platform::Point QZChartPoint::valuePointAtIndex(qint64 index) const
{
    return valueAt(index).screenPoint();
}

void QZChartPoint::setPreviousStackIndex(qint64 stackIndex, qint64 index)
{
    valueAt(index).previousStackIndex = stackIndex;
}

void QZChartPoint::setNextStackIndex(qint64 stackIndex, qint64 index)
{
    valueAt(index).nextStackIndex = stackIndex;
}

platform::Rect QZChartPoint::normalizedValueRectAtIndex(qint64 index) const
{
    platform::Rect rect = valueRectAtIndex(index);
    // A negative height is flipped so the rectangle grows downward: y 50 with height -30 becomes y
    // 20 with height 30.
    if (rect.height() < 0)
        rect = platform::Rect(rect.x(), rect.y() + rect.height(), rect.width(), -rect.height());
    return rect;
}

void QZChartPoint::resetRects()
{
    for (auto& value : pointValues()) {
        value.origin = platform::Point();
        value.dimensions = platform::Size(0, 0);
        value.radius = 0.0;
    }
}

void QZChartPoint::backupValues()
{
    for (auto& value : pointValues())
        value.backupValue();
}

void QZChartPoint::copyTemporaryValues()
{
    for (auto& value : pointValues())
        value.copyTemporaryValue();
}

void QZChartPoint::restoreValuesFromBackup()
{
    for (auto& value : pointValues())
        value.restoreValueFromBackup();
}

bool QZChartPoint::isNanPoint() const
{
    // A point with no values counts as a NaN point, since the loop never runs.
    for (auto& value : pointValues())
        if (!std::isnan(value.doubleValue()))
            return false;
    return true;
}

void QZChartPoint::setRepresentedObject(const QVariant& object, qint64 index)
{
    // An invalid QVariant removes the object at that index instead of storing one.
    if (object.isValid())
        m_representedObjects.insert(index, object);
    else
        m_representedObjects.remove(index);
}

QString QZChartPoint::description() const
{
    QStringList values;
    for (auto& value : pointValues())
        values.append(value.description());
    return platform::stringWithFormat(QStringLiteral("{ Indexes: { %ld - %ld } Values: { %@ } }"), m_startIndex, m_endIndex,
                                      values.join(QStringLiteral(", ")));
}
