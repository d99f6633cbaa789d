#pragma once

#include "platform/core/ValueTransformer.h"

#include <QString>

#include <memory>

class QZChartSeries;

// Writes every number the chart shows (axis labels, highlight bubbles) by the series' value
// type: 1 integer, 2 percentage (×100, no sign), 3 time interval, 4 the series' own
// transformer, any other a number with one decimal. The decimal separator follows the locale.
class QZChartNumberFormatter {
public:
    QZChartNumberFormatter();

    QString numberTextForValueType(double number, int valueType) const;
    // Type 4 takes the series' numberTransformer when it has one.
    QString numberTextForPoints(double number, const QZChartSeries& series) const;
    QString defaultNumberText(double number) const;
    QString integerNumberText(double number) const;
    QString percentageNumberText(double number) const;
    QString timeIntervalNumberText(double number) const;

    // Starts as a QZChartTimeIntervalValueTransformer; the application puts its own in place.
    std::shared_ptr<platform::ValueTransformer> timeIntervalTransformer() const { return m_timeIntervalTransformer; }
    void setTimeIntervalTransformer(std::shared_ptr<platform::ValueTransformer> transformer)
    {
        m_timeIntervalTransformer = std::move(transformer);
    }

private:
    std::shared_ptr<platform::ValueTransformer> m_timeIntervalTransformer;
};
