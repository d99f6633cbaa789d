#pragma once

#include <QtGlobal>

#include <cmath>
#include <limits>

// A display count cut toward zero; NaN counts as 0 and huge values saturate, so a
// damaged value never turns into undefined integer arithmetic.
inline qint64 truncatedInteger(double value)
{
    if (std::isnan(value))
        return 0;
    constexpr double limit = 9.2e18;
    if (value >= limit)
        return std::numeric_limits<qint64>::max();
    if (value <= -limit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(value);
}
