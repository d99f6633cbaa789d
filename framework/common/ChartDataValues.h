#pragma once

#include "platform/graphics/Color.h"
#include "platform/core/Date.h"
#include "platform/core/Geometry.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <vector>

// Keys of a chart point's annotationInfo: the information marker shown at the point.
inline const QString kQZChartAnnotationInfoMarkerTextKey = QStringLiteral("kQZChartAnnotationInfoMarkerTextKey");
inline const QString kQZChartAnnotationInfoMarkerImageKey = QStringLiteral("kQZChartAnnotationInfoMarkerImageKey");
inline const QString kQZChartAnnotationInfoMarkerColorKey = QStringLiteral("kQZChartAnnotationInfoMarkerColorKey");
inline const QString kQZChartAnnotationInfoMarkerTextTintColorKey = QStringLiteral("kQZChartAnnotationInfoMarkerTextTintColorKey");

// One y value of a chart point with the drawing state of that value. The number is
// optional (absent counts as 0); NaN marks a gap in the curve.
class QZChartDataPointValue {
    // The number and the drawn rectangle first: the sweeps over long series read only these.
    std::optional<double> m_value;

public:
    explicit QZChartDataPointValue(std::optional<double> number = std::nullopt) : m_value(number) {}
    static std::shared_ptr<QZChartDataPointValue> chartDataPointValueWithNumber(std::optional<double> number)
    {
        return std::make_shared<QZChartDataPointValue>(number);
    }

    const std::optional<double>& value() const { return m_value; }
    void setValue(std::optional<double> value) { m_value = value; }
    // The number as a double; an absent number is 0.
    double doubleValue() const { return m_value.value_or(0.0); }
    const std::optional<double>& originalValue() const { return m_originalValue; }
    const std::optional<double>& tempValue() const { return m_tempValue; }
    void setTempValue(std::optional<double> value) { m_tempValue = value; }

    // Drawn rectangle in chart coordinates; the height may be negative.
    platform::Point origin;
    platform::Size dimensions;
    double radius = 0.0;
    bool selected = false;
    bool highlighted = false;
    qint64 previousStackIndex = -1;
    qint64 nextStackIndex = -1;

    // Smoothing: the first backup wins for the object's life; restoring keeps it.
    void backupValue();
    void copyTemporaryValue();
    void restoreValueFromBackup();

    // Top centre of the rectangle of a value above the axis.
    platform::Point screenPoint() const;
    QString description() const;

private:
    std::optional<double> m_originalValue;
    std::optional<double> m_tempValue;
};

// A point's values seen as a list; `[i]` answers a pointer to the value, which stays valid
// until a value is added to the point.
template <class V>
class QZChartPointValueList {
public:
    QZChartPointValueList(V* first, size_t count) : m_first(first), m_count(count) {}
    size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    V* operator[](size_t index) const { return m_first + index; }
    V* begin() const { return m_first; }
    V* end() const { return m_first + m_count; }

private:
    V* m_first;
    size_t m_count;
};

// One x position of a curve: one or more y values (index 0 the main one), its x
// extent, the track range it covers, its colour, date and annotation.
class QZChartPoint {
    // What the sweeps over a long series read and write comes first, in the first 128 bytes:
    // a curve of 100,000 points is read from memory on every fit, thinning and redraw, and
    // these fields spread over the whole point cost a cache miss each.
    double m_units = 0.0;
    size_t m_valueCount = 0;
    qint64 m_pointIndex = 0;
    qint64 m_startIndex = 0;
    qint64 m_endIndex = 0;

public:
    double accumulatedUnits = 0.0;
    bool visible = true;
    bool isSelectionStartOrEnd = false;
    bool highlighted = false;
    bool useFillPattern = false;
    int annotationStyle = 0;
    QString annotation;

private:
    // A single value lives in m_firstValue, two or more all in m_moreValues. Long series
    // hold hundreds of thousands of points, and a heap object per value cost more than the
    // rest of the point.
    QZChartDataPointValue m_firstValue;

public:
    using Value = QZChartDataPointValue;

    QZChartPoint(const QString& name, const std::vector<std::optional<double>>& numbers, double units, qint64 startIndex,
                 qint64 endIndex, const platform::Color& color = {});
    static std::shared_ptr<QZChartPoint> chartDataPointWithValues(const std::vector<std::optional<double>>& numbers,
                                                                  const QString& text, double units, qint64 startIndex,
                                                                  qint64 endIndex, const platform::Color& color = {});
    static std::shared_ptr<QZChartPoint> chartDataPointWithValue(double value, const QString& text, double units,
                                                                 qint64 startIndex, qint64 endIndex,
                                                                 const platform::Color& color = {});

    qint64 pointIndex() const { return m_pointIndex; }
    void setPointIndex(qint64 index) { m_pointIndex = index; }
    const QString& displayName() const { return m_displayName; }
    void setDisplayName(const QString& name) { m_displayName = name; }
    QZChartPointValueList<const Value> pointValues() const { return {values(), m_valueCount}; }
    QZChartPointValueList<Value> pointValues() { return {values(), m_valueCount}; }
    qsizetype numberOfValues() const { return static_cast<qsizetype>(m_valueCount); }
    double units() const { return m_units; }
    qint64 startIndex() const { return m_startIndex; }
    qint64 endIndex() const { return m_endIndex; }
    const platform::Color& color() const { return m_color; }

    qint64 highlightedValueIndex = 0;
    std::optional<platform::Date> date;
    QVariantMap annotationInfo;

    void addSecondaryValue(std::optional<double> number);
    // Out-of-range indexes answer 0 and are ignored when setting.
    double valueAtIndex(qint64 index) const { return hasValueAt(index) ? values()[index].doubleValue() : 0.0; }
    void setValue(double value, qint64 index);
    // Sum of the values 0 to n, gaps skipped.
    double stackedValueAtIndex(qint64 n) const;
    // Gaps and absent numbers are skipped; no value at all gives 0, no qualifying
    // value the largest finite double (minimum) or its negative (maximum).
    double minValue() const;
    double maxValue() const;
    double positivePointValuesSum() const;
    double negativePointValuesSum() const;
    double pointValuesSum() const;

    // Rectangles and stack links of an existing value.
    platform::Rect valueRectAtIndex(qint64 index) const;
    void setValueRect(const platform::Rect& rect, qint64 index);
    platform::Point valuePointAtIndex(qint64 index) const;
    void setPreviousStackIndex(qint64 stackIndex, qint64 index);
    void setNextStackIndex(qint64 stackIndex, qint64 index);
    // The rectangle with a negative height turned positive by moving its origin down.
    platform::Rect normalizedValueRectAtIndex(qint64 index) const;
    void resetRects();

    void backupValues();
    void copyTemporaryValues();
    void restoreValuesFromBackup();

    // Kept when the chart thins a curve.
    bool needsToBeDisplayed() const { return !annotation.isEmpty() || isSelectionStartOrEnd; }
    // No values, or only gaps (an absent number counts as 0, not as a gap).
    bool isNanPoint() const;

    QVariant representedObjectForValueAtIndex(qint64 index) const { return m_representedObjects.value(index); }
    // An invalid object removes the entry.
    void setRepresentedObject(const QVariant& object, qint64 index);

    QString description() const;

private:
    const Value& valueAt(qint64 index) const;
    Value& valueAt(qint64 index);
    bool hasValueAt(qint64 index) const { return index >= 0 && index < numberOfValues(); }
    const Value* values() const { return m_valueCount > 1 ? m_moreValues.data() : &m_firstValue; }
    Value* values() { return m_valueCount > 1 ? m_moreValues.data() : &m_firstValue; }

    QString m_displayName;
    std::vector<Value> m_moreValues;
    platform::Color m_color;
    QHash<qint64, QVariant> m_representedObjects;
};

// A coloured value band of a series, bounded above by maxValue.
class QZChartDataPointsZone {
public:
    QZChartDataPointsZone(const QString& name, const platform::Color& color, double maxValue)
        : m_name(name), m_color(color), m_maxValue(maxValue)
    {
    }
    const QString& name() const { return m_name; }
    const platform::Color& color() const { return m_color; }
    double maxValue() const { return m_maxValue; }

private:
    QString m_name;
    platform::Color m_color;
    double m_maxValue;
};

// A labelled stretch of the horizontal axis, `units` wide.
class QZChartSeriesSection {
public:
    QZChartSeriesSection(double units, const QString& name, const QString& shortName)
        : units(units), name(name), shortName(shortName)
    {
    }
    static std::shared_ptr<QZChartSeriesSection> sectionWithUnits(double units, const QString& name, const QString& shortName)
    {
        return std::make_shared<QZChartSeriesSection>(units, name, shortName);
    }

    double units;
    QString name;
    QString shortName;
};

// The lists in which the data cruncher hands points and sections to the charts.
using QZChartPoints = std::vector<std::shared_ptr<QZChartPoint>>;
using QZChartSections = std::vector<std::shared_ptr<QZChartSeriesSection>>;
