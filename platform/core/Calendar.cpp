/*
 * Does calendar arithmetic on Date values in a chosen time zone: each Date is rounded to whole
 * milliseconds and turned into a local QDateTime. A zone that has never changed its offset is
 * detected once per thread and then handled as a fixed offset, with no zone lookups. wallClockTime
 * turns local day-and-time pairs back into instants, and it resolves times skipped by a forward
 * clock change. Adding days, weeks, months or years keeps the wall-clock time, while hours,
 * minutes and seconds are added as elapsed time.
 */
#include "platform/core/Calendar.h"

#include "platform/core/SystemTimeZone.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>

namespace platform {
namespace {

qint64 millisecondsOf(Date date)
{
    // Rounds to the nearest millisecond, so sub-millisecond parts play no part in local dates and
    // times.
    return static_cast<qint64>(std::llround(date.timeIntervalSince1970() * 1000.0));
}

// Qt numbers Monday 1 … Sunday 7; the platform Sunday 1 … Saturday 7.
int platformWeekday(int qtDayOfWeek)
{
    // Monday 1 becomes 2, and Sunday 7 becomes 1, since 7 % 7 + 1 = 1.
    return qtDayOfWeek % 7 + 1;
}

int floorDivide(int value, int divisor)
{
    // Rounds toward negative infinity for a positive divisor: floorDivide(-1, 12) is -1, where -1
    // / 12 is 0.
    return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}

} // namespace

Calendar::Calendar()
    : m_firstWeekday(platformWeekday(QLocale::system().firstDayOfWeek()))
{
    setTimeZone(systemTimeZoneSeenLately());
}

void Calendar::setTimeZone(const QTimeZone& zone)
{
    m_timeZone = zone;
    // Asking Qt takes its lock twice more, and calendars are made often (one for each activity's
    // date group): each thread remembers the answer for the zone it last asked about.
    struct Answer {
        QByteArray zoneId;
        std::optional<int> fixedOffset;
    };
    // Being thread_local, the cache needs no lock. It holds one zone, so switching back and forth
    // between two zones recomputes the answer each time.
    thread_local std::optional<Answer> last;
    const QByteArray zoneId = zone.id();
    if (!last || last->zoneId != zoneId) {
        // A zone without any change of offset since the earliest date Qt handles keeps one offset.
        const QDateTime earliest(QDate(-9999, 1, 1), QTime(0, 0), Qt::UTC);
        // An invalid zone is never treated as fixed and is left to QDateTime's own handling.
        const bool fixed = zone.isValid() && !zone.nextTransition(earliest).atUtc.isValid();
        last = Answer{zoneId, fixed ? std::optional(zone.offsetFromUtc(earliest)) : std::nullopt};
    }
    m_fixedOffset = last->fixedOffset;
}

QDateTime Calendar::localTime(qint64 milliseconds) const
{
    if (m_fixedOffset)
        return QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::OffsetFromUTC, *m_fixedOffset);
    return QDateTime::fromMSecsSinceEpoch(milliseconds, m_timeZone);
}

void Calendar::setFirstWeekday(int weekday)
{
    // Values outside 1 to 7 are ignored, and the previous first weekday stays.
    if (weekday >= 1 && weekday <= 7)
        m_firstWeekday = weekday;
}

int Calendar::component(CalendarUnit unit, Date date) const
{
    const DateComponents parts = components(date);
    switch (unit) {
    case CalendarUnitEra:
        // components sets each of these fields, so the optionals hold a value here.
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
        // Week of year is the ISO 8601 week from QDate::weekNumber, which does not depend on the
        // first weekday setting.
        return localTime(millisecondsOf(date)).date().weekNumber();
    }
    return 0;
}

DateComponents Calendar::components(Date date) const
{
    const QDateTime local = localTime(millisecondsOf(date));
    const QDate day = local.date();
    const QTime time = local.time();
    DateComponents parts;
    // Years before 1 AD have era 0 and a positive year: Qt's year -1 becomes era 0, year 1.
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

QDateTime Calendar::wallClockTime(const QDate& day, const QTime& time) const
{
    if (m_fixedOffset)
        return QDateTime(day, time, Qt::OffsetFromUTC, *m_fixedOffset);
    const QDateTime local(day, time, m_timeZone);
    if (local.isValid())
        return local;
    // A time skipped when clocks go forward (midnight in some zones) is read with the
    // offset in force before the change, so it lands just after it.
    const QDateTime asUtc(day, time, Qt::UTC);
    // Uses the offset from a day earlier. In a zone going from +1h to +2h at 02:00, 02:30 less one
    // hour is 01:30 UTC, which shows as 03:30 local.
    const int offsetBefore = m_timeZone.offsetFromUtc(asUtc.addSecs(-86400));
    return asUtc.addSecs(-offsetBefore).toTimeZone(m_timeZone);
}

Date Calendar::dateFromComponents(const DateComponents& parts) const
{
    // Missing fields default to year 1, month 1, day 1 and midnight. Only an era that is present
    // and 0 negates the year.
    int year = parts.year.value_or(1);
    if (parts.era == 0)
        year = -year;
    const int monthIndex = parts.month.value_or(1) - 1;
    // Months outside 1 to 12 carry into the year: month 14 of 2023 gives index 13, so year 2024,
    // month 2. Month 0 gives December of the previous year. Days carry through addDays, so day 0
    // is the last day of the previous month.
    year += floorDivide(monthIndex, 12);
    const int month = monthIndex - floorDivide(monthIndex, 12) * 12 + 1;
    const QDate day = QDate(year, month, 1).addDays(parts.day.value_or(1) - 1);

    const qint64 seconds = qint64(parts.hour.value_or(0)) * 3600 + qint64(parts.minute.value_or(0)) * 60
        + parts.second.value_or(0);
    // A time within the day goes through wallClockTime directly. Other totals are added as elapsed
    // seconds to local midnight, so hour 25 gives 01:00 the next day when no clock change
    // intervenes.
    if (seconds >= 0 && seconds < 86400)
        return Date::fromDateTime(wallClockTime(day, QTime::fromMSecsSinceStartOfDay(int(seconds * 1000))));
    return Date::fromDateTime(wallClockTime(day, QTime(0, 0)).addSecs(seconds));
}

Date Calendar::dateByAddingUnit(CalendarUnit unit, qint64 value, Date date) const
{
    const qint64 before = millisecondsOf(date);
    const QDateTime local = localTime(before);
    QDate day = local.date();
    qint64 seconds = 0;
    switch (unit) {
    case CalendarUnitDay:
    case CalendarUnitWeekday:
        day = day.addDays(value);
        break;
    case CalendarUnitWeekOfYear:
        day = day.addDays(value * 7);
        break;
    case CalendarUnitMonth:
        day = day.addMonths(int(value));
        break;
    case CalendarUnitYear:
        day = day.addYears(int(value));
        break;
    case CalendarUnitHour:
        seconds = value * 3600;
        break;
    case CalendarUnitMinute:
        seconds = value * 60;
        break;
    case CalendarUnitSecond:
        seconds = value;
        break;
    case CalendarUnitEra:
        break;
    }
    // When the local date did not change (time units, era, or adding zero), the seconds are added
    // as elapsed time, so an hour added across a clock change is still 3600 seconds.
    if (day == local.date())
        return date.addingTimeInterval(double(seconds));
    // Whole days keep the wall-clock time; shift by the difference so sub-millisecond parts survive.
    const QDateTime moved = wallClockTime(day, local.time());
    return date.addingTimeInterval(double(moved.toMSecsSinceEpoch() - before) / 1000.0);
}

qint64 Calendar::daysFromDate(Date from, Date to) const
{
    const QDateTime start = localTime(millisecondsOf(from));
    const qint64 end = millisecondsOf(to);
    // Counts calendar days first, then steps back one when the start's time of day on the last day
    // falls past the end. From 23:00 Monday to 01:00 Wednesday the count is 2, which drops to 1.
    qint64 days = start.date().daysTo(localTime(end).date());
    const qint64 reached = wallClockTime(start.date().addDays(days), start.time()).toMSecsSinceEpoch();
    if (days > 0 && reached > end)
        --days;
    else if (days < 0 && reached < end)
        ++days;
    return days;
}

qint64 Calendar::monthsFromDate(Date from, Date to) const
{
    const QDateTime start = localTime(millisecondsOf(from));
    const qint64 end = millisecondsOf(to);
    const QDate last = localTime(end).date();
    // Counts months the same way. From 31 January 10:00, addMonths clamps to 28 February 10:00, so
    // an end at 28 February 12:00 gives 1 and an end at 09:00 that day gives 0.
    qint64 months = qint64(last.year() - start.date().year()) * 12 + (last.month() - start.date().month());
    const auto reached = [&](qint64 count) {
        return wallClockTime(start.date().addMonths(int(count)), start.time()).toMSecsSinceEpoch();
    };
    if (months > 0 && reached(months) > end)
        --months;
    else if (months < 0 && reached(months) < end)
        ++months;
    return months;
}

} // namespace platform
