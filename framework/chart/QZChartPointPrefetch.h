#pragma once

#include "framework/common/ChartDataValues.h"

#include <cstddef>

// Sweeps over long series read each point through its own pointer, so the processor cannot
// see the next points coming; asking for a point some steps ahead hides most of the wait.
// The fields the sweeps use lie in a point's first 128 bytes.
inline void QZPrefetchChartPoint(const QZChartPoints& points, size_t index)
{
    constexpr size_t kAhead = 12;
    if (index + kAhead < points.size()) {
        const char* point = reinterpret_cast<const char*>(points[index + kAhead].get());
        __builtin_prefetch(point);
        __builtin_prefetch(point + 64);
        __builtin_prefetch(point + 127);
    }
}
