/*
 * Tests dates and ranges by time intervals, with from always inclusive and to inclusive unless
 * excludesEnd is set.
 */
#include "framework/calendar/QZCalendarDateRange.h"

bool QZCalendarDateRange::containsDate(platform::Date date) const
{
    if (date.timeIntervalSinceDate(m_from) < 0.0)
        return false;
    const double beforeEnd = m_to.timeIntervalSinceDate(date);
    // A range ending at midnight holds midnight only when its end is not excluded.
    return m_excludesEnd ? beforeEnd > 0.0 : beforeEnd >= 0.0;
}

bool QZCalendarDateRange::isBoundaryDate(platform::Date date) const
{
    return date.timeIntervalSinceDate(m_from) == 0.0 || date.timeIntervalSinceDate(m_to) == 0.0;
}

bool QZCalendarDateRange::intersectsRange(const QZCalendarDateRange& other) const
{
    return other.m_from.timeIntervalSinceDate(m_to) <= 0.0 && m_from.timeIntervalSinceDate(other.m_to) <= 0.0;
}

bool QZCalendarDateRange::containsRange(const QZCalendarDateRange& other) const
{
    if (other.m_from.timeIntervalSinceDate(m_from) < 0.0)
        return false;
    const double beforeEnd = m_to.timeIntervalSinceDate(other.m_to);
    // Only this range's excludesEnd counts; the other range's end is compared as a plain date.
    return m_excludesEnd ? beforeEnd > 0.0 : beforeEnd >= 0.0;
}
