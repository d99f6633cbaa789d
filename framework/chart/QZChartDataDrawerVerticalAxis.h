/*
 * Adapts a vertical axis to the data drawer's value-axis interface by holding a reference to it;
 * every override forwards to that axis.
 */
#pragma once

#include "framework/chart/QZChartDataDrawerValueAxis.h"

class QZChartVerticalAxis;

// A series' vertical axis as the data drawer reads it.
class QZChartDataDrawerVerticalAxis : public QZChartDataDrawerValueAxis {
public:
    explicit QZChartDataDrawerVerticalAxis(QZChartVerticalAxis& axis) : m_axis(axis) {}

    QZChartSeries* series() const override;
    double zeroOffset() const override;
    double valueOffset() const override;
    double projectedHeight(double value, double maxHeight) const override;
    platform::Point zeroLineStartPoint() const override;
    void setZeroLineStartPoint(const platform::Point& point) override;
    double zeroLineWidth() const override;
    void setZeroLineWidth(double width) override;

private:
    // A reference, not ownership: the wrapped axis must outlive this adapter, and the reference
    // member makes the adapter non-copy-assignable.
    QZChartVerticalAxis& m_axis;
};
