/*
 * Computes day, week, month and year boundaries and unit offsets of dates, always through the
 * calendar the caller passes. Day, month and year starts come from dateOfUnits, which rebuilds a
 * date from only era, year and optionally month and day. Week, next-month and next-year functions
 * then add whole calendar units to those starts. A process-wide atomic holds the custom first
 * weekday, which currentCalendarWithCustomFirstWeekDay applies to a copy of a shared prototype
 * calendar.
 */
#include "framework/common/DateAdditions.h"

#include <atomic>

using platform::Calendar;
using platform::Date;

namespace {

// 0 lies outside 1…7, so until setCustomFirstWeekDay runs the calendar keeps its own first
// weekday; atomic so any thread can read it while the preferences set it.
std::atomic<int> g_customFirstWeekDay{0};

// Only era, year and the chosen month and day reach the calendar, so every finer unit falls away:
// 14 March 15:20 with withMonth alone gives the start of 1 March.
Date dateOfUnits(Date date, const Calendar& calendar, bool withMonth, bool withDay)
{
    const platform::DateComponents all = calendar.components(date);
    platform::DateComponents parts;
    parts.era = all.era;
    parts.year = all.year;
    if (withMonth)
        parts.month = all.month;
    if (withDay)
        parts.day = all.day;
    return calendar.dateFromComponents(parts);
}

} // namespace

void setCustomFirstWeekDay(int weekday)
{
    g_customFirstWeekDay = weekday;
}

int customFirstWeekDay()
{
    return g_customFirstWeekDay;
}

Calendar currentCalendarWithCustomFirstWeekDay()
{
    // Reading the system zone and locale costs a file look-up; they are read once.
    static const Calendar prototype;
    // The prototype is copied so that setFirstWeekday never changes the shared instance and each
    // call picks up the current custom weekday.
    Calendar calendar = prototype;
    calendar.setFirstWeekday(g_customFirstWeekDay); // ignores values outside 1…7
    return calendar;
}

int compareByEraYearMonthDay(Date date, Date other, const Calendar& calendar)
{
    const platform::DateComponents a = calendar.components(date);
    const platform::DateComponents b = calendar.components(other);
    // Era is compared first so that years of different eras order correctly; the first part that
    // differs decides, and each part must be set by components().
    for (auto part : {&platform::DateComponents::era, &platform::DateComponents::year,
                      &platform::DateComponents::month, &platform::DateComponents::day}) {
        const int left = *(a.*part);
        const int right = *(b.*part);
        if (left != right)
            return left < right ? -1 : 1;
    }
    return 0;
}

Date startOfDay(Date date, const Calendar& calendar)
{
    return dateOfUnits(date, calendar, true, true);
}

Date startOfNextDay(Date date, const Calendar& calendar)
{
    return calendar.dateByAddingUnit(platform::CalendarUnitDay, 1, startOfDay(date, calendar));
}

Date firstDayOfWeek(Date date, const Calendar& calendar)
{
    const int weekday = calendar.component(platform::CalendarUnitWeekday, date);
    // With Monday (2) first, a Thursday (5) gives -3, back to Monday; a Sunday (1) gives 1, minus
    // seven is -6, back to the previous Monday. The difference is never positive, so the result is
    // on or before the date.
    int difference = calendar.firstWeekday() - weekday;
    if (difference > 0)
        difference -= Calendar::weekdayCount();
    // The day start is taken after the shift, so the input's time of day is dropped.
    return startOfDay(calendar.dateByAddingUnit(platform::CalendarUnitWeekday, difference, date), calendar);
}

Date lastDayOfWeek(Date date, const Calendar& calendar)
{
    return calendar.dateByAddingUnit(platform::CalendarUnitDay, Calendar::weekdayCount() - 1,
                                     firstDayOfWeek(date, calendar));
}

Date firstDayOfNextWeek(Date date, const Calendar& calendar)
{
    // One week is added to the week's start rather than to the date, so the result keeps the day
    // start.
    return calendar.dateByAddingUnit(platform::CalendarUnitWeekOfYear, 1, firstDayOfWeek(date, calendar));
}

Date firstDayOfMonth(Date date, const Calendar& calendar)
{
    return dateOfUnits(date, calendar, true, false);
}

Date firstDayOfMonthWithOffset(Date date, qint64 months, const Calendar& calendar)
{
    return calendar.dateByAddingUnit(platform::CalendarUnitMonth, months, firstDayOfMonth(date, calendar));
}

Date firstDayOfNextMonth(Date date, const Calendar& calendar)
{
    return firstDayOfMonthWithOffset(date, 1, calendar);
}

Date firstDayOfLastMonth(Date date, const Calendar& calendar)
{
    return firstDayOfMonthWithOffset(date, -1, calendar);
}

Date firstDayOfYear(Date date, const Calendar& calendar)
{
    return dateOfUnits(date, calendar, false, false);
}

Date firstDayOfYearWithOffset(Date date, qint64 years, const Calendar& calendar)
{
    return calendar.dateByAddingUnit(platform::CalendarUnitYear, years, firstDayOfYear(date, calendar));
}

Date firstDayOfNextYear(Date date, const Calendar& calendar)
{
    return firstDayOfYearWithOffset(date, 1, calendar);
}

qint64 numberOfDaysSince(Date date, Date earlier, const Calendar& calendar)
{
    return calendar.daysFromDate(earlier, date);
}

qint64 numberOfDaysInWeek(Date date, const Calendar& calendar)
{
    return calendar.daysFromDate(date, calendar.dateByAddingUnit(platform::CalendarUnitWeekOfYear, 1, date));
}

Date dateBySubtractingUnits(Date date, unsigned flags, qint64 offset, const Calendar& calendar)
{
    // Only the first matching unit is applied; DateUnitStartOfToday alone matches none and returns
    // the date unchanged.
    if (flags & DateUnitHours)
        return calendar.dateByAddingUnit(platform::CalendarUnitHour, offset, date);
    if (flags & DateUnitDays)
        return calendar.dateByAddingUnit(platform::CalendarUnitDay, offset, date);
    if (flags & DateUnitWeeks)
        return calendar.dateByAddingUnit(platform::CalendarUnitWeekOfYear, offset, date);
    if (flags & DateUnitMonths)
        return calendar.dateByAddingUnit(platform::CalendarUnitMonth, offset, date);
    // A quarter is three months: offset 2 adds six months.
    if (flags & DateUnitQuarters)
        return calendar.dateByAddingUnit(platform::CalendarUnitMonth, offset * 3, date);
    if (flags & DateUnitYears)
        return calendar.dateByAddingUnit(platform::CalendarUnitYear, offset, date);
    return date;
}

Date dateBySubtractingUnitsFromToday(unsigned flags, qint64 offset, const Calendar& calendar)
{
    Date today = Date::now();
    // Moving to the day start happens before the offset, so DateUnitStartOfToday with DateUnitDays
    // and -1 gives the start of yesterday.
    if (flags & DateUnitStartOfToday)
        today = startOfDay(today, calendar);
    return dateBySubtractingUnits(today, flags, offset, calendar);
}

double approximateTimeIntervalInYearsSinceDate(Date date, Date other)
{
    // 31557600 seconds is 365.25 × 86400.
    return date.timeIntervalSinceDate(other) / 31557600.0;
}
