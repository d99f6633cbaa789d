/*
 * Finds an axis' value range from a series and the series tied to it, works out how many labels
 * fit into a height, and measures and draws label texts. setMinMax is the only step here that
 * reads series data, and it also stores the series. The entry helpers add to a single vector and
 * return a reference to the new entry.
 */
#include "framework/chart/QZChartAxis.h"

#include "framework/chart/QZChartPreferences.h"
#include "framework/chart/QZChartSeries.h"
#include "platform/graphics/TextDrawing.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

using platform::Rect;
using platform::TextAttributes;

namespace {

// A bound still at either extreme of double after widening is treated as no data and becomes 0.
constexpr double kLargestDouble = std::numeric_limits<double>::max();

// A number widens the range; a NaN never replaces a number.
double smallerValue(double current, double candidate)
{
    if (std::isnan(candidate))
        return current;
    return std::isnan(current) || candidate < current ? candidate : current;
}

double largerValue(double current, double candidate)
{
    if (std::isnan(candidate))
        return current;
    return std::isnan(current) || candidate > current ? candidate : current;
}

} // namespace

QZChartAxis::QZChartAxis(std::shared_ptr<QZChartPreferences> preferences)
    : QZChartObject(std::move(preferences))
{
}

QZChartAxis::~QZChartAxis() = default;

void QZChartAxis::setMinMax(const std::shared_ptr<QZChartSeries>& series)
{
    // The series is stored even when it is null, and a null series gives the range 0 to 0.
    m_series = series;
    if (!series) {
        m_minValue = m_maxValue = 0.0;
        return;
    }
    // The choice between stacked sums and single values comes from the main series only, and the
    // axisPoints and linked series are read the same way.
    const bool stacked = series->stackedDisplay();
    const auto minimumOf = [stacked](const QZChartSeries& s) {
        return stacked ? s.negativePointValuesSum() : s.minPointValue();
    };
    const auto maximumOf = [stacked](const QZChartSeries& s) {
        return stacked ? s.positivePointValuesSum() : s.maxPointValue();
    };
    m_minValue = minimumOf(*series);
    m_maxValue = maximumOf(*series);
    const auto widen = [&](const QZChartSeries& other) {
        m_minValue = smallerValue(m_minValue, minimumOf(other));
        m_maxValue = largerValue(m_maxValue, maximumOf(other));
    };
    if (series->axisPoints())
        widen(*series->axisPoints());
    for (const auto& linked : series->linkedPoints()) {
        if (linked)
            widen(*linked);
    }
    if (m_minValue == kLargestDouble)
        m_minValue = 0.0;
    if (m_maxValue == -kLargestDouble)
        m_maxValue = 0.0;
}

double QZChartAxis::valueSpacingForAvailableHeight(double height)
{
    if (height >= 200.0)
        return 1.65;
    const double h = std::max(height, 0.0);
    // Example: a height of 100 gives 1.65 - 0.65 * 100 / 200 = 1.325, and a negative height counts
    // as 0 and gives 1.0.
    return 1.65 - 0.65 * (200.0 - h) / 200.0;
}

qint64 QZChartAxis::findNumStringsForAvailableHeight(double height, double textSize)
{
    const double fitting = height / (valueSpacingForAvailableHeight(height) * textSize);
    // Zero or unmeasured text heights and non-finite heights fit no labels rather than endless ones.
    if (!std::isfinite(fitting) || fitting < 0.0)
        return 0;
    // The count is capped before truncation, so a huge height or a tiny text size still yields at
    // most kMaximumNumberOfEntries.
    const qint64 n = qint64(std::min(fitting, double(kMaximumNumberOfEntries)));
    // Example: height 100 and text size 40 give spacing 1.325 and 100 / 53 ≈ 1.89, so n is 1;
    // because 0.85 * 100 = 85 exceeds 80, two labels are returned.
    if (n == 1)
        return 0.85 * height > 2.0 * textSize ? 2 : 1;
    return n;
}

Rect QZChartAxis::measureText(const QString& text, const TextAttributes& attributes) const
{
    if (text.isEmpty())
        return Rect();
    return platform::textBoundingRect(text, QSizeF(), platform::UsesLineFragmentOrigin, attributes);
}

Rect QZChartAxis::measureLabel(double number, int valueType, const TextAttributes& attributes) const
{
    return measureText(preferences()->numberFormatter()->numberTextForValueType(number, valueType), attributes);
}

Rect QZChartAxis::measureLabel(double number, const QZChartSeries& series, const TextAttributes& attributes) const
{
    return measureText(preferences()->numberFormatter()->numberTextForPoints(number, series), attributes);
}

QZChartAxisEntry& QZChartAxis::addEntry(double value, double offset)
{
    // The returned reference points into the vector and stays valid only until the next add or
    // insert reallocates it.
    m_entries.push_back(QZChartAxisEntry::axisEntryWithNumber(value, offset));
    return m_entries.back();
}

QZChartAxisEntry& QZChartAxis::insertEntry(double value, double offset, size_t index)
{
    // An index past the end is clamped to the size, so the entry is appended.
    const auto at = m_entries.begin() + qsizetype(std::min(index, m_entries.size()));
    return *m_entries.insert(at, QZChartAxisEntry::axisEntryWithNumber(value, offset));
}

QZChartAxisEntry& QZChartAxis::addDisplayEntry(const QString& text, double offset)
{
    m_entries.push_back(QZChartAxisEntry::axisEntryWithText(text, offset));
    return m_entries.back();
}

void QZChartAxis::drawAxisLabelText(QPainter& painter, const QString& text, const Rect& rect, int options,
                                    const TextAttributes& attributes, const TextAttributes* reliefAttributes) const
{
    if (reliefAttributes) {
        platform::drawText(painter, platform::AttributedString(text, *reliefAttributes), rect.translated(0.0, -1.0),
                           options);
    }
    platform::drawText(painter, platform::AttributedString(text, attributes), rect, options);
}
