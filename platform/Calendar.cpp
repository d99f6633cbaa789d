/*
 * Converts platform Dates to and from calendar components in a time zone, which starts as the
 * system zone, through QDateTime. It also moves dates by calendar units and counts whole days
 * between them. Dates become whole milliseconds since 1970 for Qt. Weekdays use the platform
 * numbering and the first weekday comes from the system locale.
 */
#include "platform/Calendar.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>

namespace platform {
namespace {

qint64 millisecondsOf(Date date)
{
    // Rounds the seconds since 1970 to the nearest millisecond, the finest resolution QDateTime
    // takes.
    return static_cast<qint64>(std::llround(date.timeIntervalSince1970() * 1000.0));
}

// Qt numbers Monday 1 … Sunday 7; the platform Sunday 1 … Saturday 7.
int platformWeekday(int qtDayOfWeek)
{
    // For example, Qt's Sunday 7 gives 7 % 7 + 1 = 1 and Monday 1 gives 2.
    return qtDayOfWeek % 7 + 1;
}

int floorDivide(int value, int divisor)
{
    // Rounds toward negative infinity for a positive divisor. For example, -1 over 12 gives -1,
    // where C++ division gives 0.
    return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}

} // namespace

Calendar::Calendar()
    : m_timeZone(QTimeZone::systemTimeZone())
    , m_firstWeekday(platformWeekday(QLocale::system().firstDayOfWeek()))
{
}

void Calendar::setFirstWeekday(int weekday)
{
    // Weekdays outside 1 to 7 are ignored and the previous first weekday stays.
    if (weekday >= 1 && weekday <= 7)
        m_firstWeekday = weekday;
}

int Calendar::component(CalendarUnit unit, Date date) const
{
    const DateComponents parts = components(date);
    switch (unit) {
    case CalendarUnitEra:
        // components fills every field below, so unwrapping each optional is valid.
        return *parts.era;
    case CalendarUnitYear:
        return *parts.year;
    case CalendarUnitMonth:
        return *parts.month;
    case CalendarUnitDay:
        return *parts.day;
    case CalendarUnitHour:
        return *parts.hour;
    case CalendarUnitMinute:
        return *parts.minute;
    case CalendarUnitSecond:
        return *parts.second;
    case CalendarUnitWeekday:
        return *parts.weekday;
    case CalendarUnitWeekOfYear:
        // Week numbers are Qt's ISO-style weeks of the local date. They do not depend on
        // m_firstWeekday.
        return QDateTime::fromMSecsSinceEpoch(millisecondsOf(date), m_timeZone).date().weekNumber();
    }
    return 0;
}

DateComponents Calendar::components(Date date) const
{
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(millisecondsOf(date), m_timeZone);
    const QDate day = local.date();
    const QTime time = local.time();
    DateComponents parts;
    // Years before 1 become era 0 with a positive year, so Qt's year -1 reads as era 0, year 1.
    parts.era = day.year() > 0 ? 1 : 0;
    parts.year = day.year() > 0 ? day.year() : -day.year(); // Qt counts 1 BC as -1
    parts.month = day.month();
    parts.day = day.day();
    parts.hour = time.hour();
    parts.minute = time.minute();
    parts.second = time.second();
    parts.weekday = platformWeekday(day.dayOfWeek());
    return parts;
}

Date Calendar::dateFromComponents(const DateComponents& parts) const
{
    // A missing year, month or day defaults to 1. Era 0 turns the year negative, matching
    // components.
    int year = parts.year.value_or(1);
    if (parts.era == 0)
        year = -year;
    const int monthIndex = parts.month.value_or(1) - 1;
    // Out-of-range months carry into the year. Month 14 gives index 13, so the year goes up by one
    // and the month is 2. Month 0 gives the previous year's December.
    year += floorDivide(monthIndex, 12);
    const int month = monthIndex - floorDivide(monthIndex, 12) * 12 + 1;
    // The day is added as an offset from the first of the month, so day 0 is the last day of the
    // previous month and day 32 spills into the next one.
    const QDate day = QDate(year, month, 1).addDays(parts.day.value_or(1) - 1);

    QDateTime local(day, QTime(0, 0), m_timeZone);
    const qint64 seconds = qint64(parts.hour.value_or(0)) * 3600 + qint64(parts.minute.value_or(0)) * 60
        + parts.second.value_or(0);
    // An in-range time sets the wall-clock time directly. Otherwise the seconds are added to local
    // midnight, so hour 25 gives 01:00 on the following day.
    if (seconds >= 0 && seconds < 86400)
        local = QDateTime(day, QTime::fromMSecsSinceStartOfDay(int(seconds * 1000)), m_timeZone);
    else
        local = local.addSecs(seconds);
    return Date::fromDateTime(local);
}

Date Calendar::dateByAddingUnit(CalendarUnit unit, qint64 value, Date date) const
{
    const qint64 before = millisecondsOf(date);
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(before, m_timeZone);
    QDateTime moved = local;
    switch (unit) {
    case CalendarUnitDay:
    case CalendarUnitWeekday:
        // Day and weekday both move by calendar days in the zone.
        moved = local.addDays(value);
        break;
    case CalendarUnitWeekOfYear:
        moved = local.addDays(value * 7);
        break;
    case CalendarUnitMonth:
        // Qt clamps to the month's last valid day, so January 31 plus one month gives the end of
        // February.
        moved = local.addMonths(int(value));
        break;
    case CalendarUnitYear:
        moved = local.addYears(int(value));
        break;
    case CalendarUnitHour:
        moved = local.addSecs(value * 3600);
        break;
    case CalendarUnitMinute:
        moved = local.addSecs(value * 60);
        break;
    case CalendarUnitSecond:
        moved = local.addSecs(value);
        break;
    case CalendarUnitEra:
        // An era step leaves the date unchanged, so the shift below is zero.
        break;
    }
    // Shift by the difference so that sub-millisecond fractions survive.
    return date.addingTimeInterval(double(moved.toMSecsSinceEpoch() - before) / 1000.0);
}

qint64 Calendar::daysFromDate(Date from, Date to) const
{
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(millisecondsOf(from), m_timeZone);
    const qint64 end = millisecondsOf(to);
    // Starts from the difference between the calendar dates, then drops a day when the time of day
    // has not yet been reached. For example, day 1 at 18:00 to day 3 at 09:00 is two dates apart.
    // Day 3 at 18:00 lies past the end, so the result is 1.
    qint64 days = start.date().daysTo(QDateTime::fromMSecsSinceEpoch(end, m_timeZone).date());
    if (days > 0 && start.addDays(days).toMSecsSinceEpoch() > end)
        --days;
    else if (days < 0 && start.addDays(days).toMSecsSinceEpoch() < end)
        ++days;
    return days;
}

} // namespace platform
