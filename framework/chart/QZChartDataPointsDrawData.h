#pragma once

#include <QtGlobal>

// The frame geometry the data drawer leaves for one series (and all its sub-series, which
// share the parent's record so that grouped series draw in one geometry). Every field starts at 0.
class QZChartDataPointsDrawData {
public:
    // Pixels per x unit of the horizontal axis' series.
    double unitWidth = 0.0;
    // This series' unitStartValue minus that of the horizontal axis' series.
    double unitOffset = 0.0;
    qint64 maximumNumberOfValues = 0;
    // Pixels from the frame's bottom to the zero line.
    double zeroYOffset = 0.0;
    double posHeight = 0.0;
    double negHeight = 0.0;
    // The zero line's y in layer coordinates.
    double zeroY = 0.0;
};
