/*
 * Forwards each call of the data drawer's value-axis interface to the wrapped vertical axis
 * unchanged. The drawer reads the zero offset, value offset and projected heights through it, and
 * writes the zero line's start point and width back into the axis.
 */
#include "framework/chart/QZChartDataDrawerVerticalAxis.h"

#include "framework/chart/QZChartVerticalAxis.h"

// The axis holds the series in a shared pointer; the caller gets a non-owning raw pointer to it.
QZChartSeries* QZChartDataDrawerVerticalAxis::series() const { return m_axis.series().get(); }

double QZChartDataDrawerVerticalAxis::zeroOffset() const { return m_axis.zeroOffset(); }

double QZChartDataDrawerVerticalAxis::valueOffset() const { return m_axis.valueOffset(); }

double QZChartDataDrawerVerticalAxis::projectedHeight(double value, double maxHeight) const
{
    return m_axis.projectedHeight(value, maxHeight);
}

platform::Point QZChartDataDrawerVerticalAxis::zeroLineStartPoint() const { return m_axis.zeroLineStartPoint(); }

void QZChartDataDrawerVerticalAxis::setZeroLineStartPoint(const platform::Point& point)
{
    m_axis.setZeroLineStartPoint(point);
}

double QZChartDataDrawerVerticalAxis::zeroLineWidth() const { return m_axis.zeroLineWidth(); }

void QZChartDataDrawerVerticalAxis::setZeroLineWidth(double width) { m_axis.setZeroLineWidth(width); }
