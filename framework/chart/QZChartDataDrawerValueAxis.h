#pragma once

#include "platform/core/Geometry.h"

class QZChartSeries;

// What the data drawer reads of a series' value axis: where its zero line lies, how high a
// value stands, and where the drawer keeps the zero line it determined.
class QZChartDataDrawerValueAxis {
public:
    virtual ~QZChartDataDrawerValueAxis() = default;

    // The series whose range the axis shows.
    virtual QZChartSeries* series() const = 0;
    // Height of the zero line as a fraction of the axis height (0 bottom, 1 top).
    virtual double zeroOffset() const = 0;
    // The value at the bottom of an axis that does not start at zero.
    virtual double valueOffset() const = 0;
    // Points above (or, for negative values and a negative height, below) the zero line.
    virtual double projectedHeight(double value, double maxHeight) const = 0;

    virtual platform::Point zeroLineStartPoint() const = 0;
    virtual void setZeroLineStartPoint(const platform::Point& point) = 0;
    virtual double zeroLineWidth() const = 0;
    virtual void setZeroLineWidth(double width) = 0;
};
