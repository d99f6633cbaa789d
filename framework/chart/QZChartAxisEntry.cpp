/*
 * Tests whether a number entry can print as a whole number.
 */
#include "framework/chart/QZChartAxisEntry.h"

#include <cmath>

bool QZChartAxisEntry::isIntegerPrintable() const
{
    return m_number && std::fabs(*m_number - std::round(*m_number)) < 1e-7;
}
