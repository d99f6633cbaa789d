/*
 * Turns chart numbers into locale-aware text, choosing the format from an integer value type code.
 * A time-interval transformer is created at construction and can be swapped through the setter.
 * Series of type 4 supply their own transformer through numberTextForPoints.
 */
#include "framework/chart/QZChartNumberFormatter.h"

#include "framework/chart/QZChartSeries.h"
#include "framework/chart/QZChartTimeIntervalValueTransformer.h"
#include "platform/core/Format.h"

#include <cmath>

QZChartNumberFormatter::QZChartNumberFormatter()
    : m_timeIntervalTransformer(std::make_shared<QZChartTimeIntervalValueTransformer>())
{
}

QString QZChartNumberFormatter::numberTextForValueType(double number, int valueType) const
{
    // Codes 1 to 3 pick a format; 0, 4 and any other code take one decimal.
    switch (valueType) {
    case 1:
        return integerNumberText(number);
    case 2:
        return percentageNumberText(number);
    case 3:
        return timeIntervalNumberText(number);
    default:
        return defaultNumberText(number);
    }
}

QString QZChartNumberFormatter::numberTextForPoints(double number, const QZChartSeries& series) const
{
    // Type 4 without a transformer falls through to numberTextForValueType, whose default case
    // writes one decimal.
    if (series.yValueType() == 4 && series.numberTransformer())
        return series.numberTransformer()->transformedValue(number).toString();
    return numberTextForValueType(number, series.yValueType());
}

QString QZChartNumberFormatter::defaultNumberText(double number) const
{
    return platform::localizedStringWithFormat(QStringLiteral("%.1f"), number);
}

QString QZChartNumberFormatter::integerNumberText(double number) const
{
    // std::round rounds halves away from zero, which "%.0f" alone would not.
    return platform::localizedStringWithFormat(QStringLiteral("%.0f"), std::round(number));
}

QString QZChartNumberFormatter::percentageNumberText(double number) const
{
    // Example: 0.256 gives 25.6, and no percent sign is added.
    return platform::localizedStringWithFormat(QStringLiteral("%.1f"), number * 100.0);
}

QString QZChartNumberFormatter::timeIntervalNumberText(double number) const
{
    const std::shared_ptr<platform::ValueTransformer> transformer = m_timeIntervalTransformer;
    // A null transformer, which the setter accepts, yields an empty string.
    return transformer ? transformer->transformedValue(number).toString() : QString();
}
