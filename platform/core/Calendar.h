#pragma once

#include "platform/core/Date.h"

#include <QDateTime>
#include <QTimeZone>
#include <optional>

namespace platform {

// Calendar units as the platform numbers them; the values are stored by callers.
enum CalendarUnit : unsigned {
    CalendarUnitEra = 2,
    CalendarUnitYear = 4,
    CalendarUnitMonth = 8,
    CalendarUnitDay = 16,
    CalendarUnitHour = 32,
    CalendarUnitMinute = 64,
    CalendarUnitSecond = 128,
    CalendarUnitWeekday = 512,
    CalendarUnitWeekOfYear = 8192,
};

// Broken-down parts of a date; absent parts are left out when a date is made.
struct DateComponents {
    std::optional<int> era;
    std::optional<int> year;
    std::optional<int> month;
    std::optional<int> day;
    std::optional<int> hour;
    std::optional<int> minute;
    std::optional<int> second;
    std::optional<int> weekday; // 1 Sunday … 7 Saturday
};

// The Gregorian calendar in one time zone with a first weekday (1 Sunday … 7 Saturday).
// Out-of-range parts are carried over as the platform does (13th month = January next year).
class Calendar {
public:
    // The user's calendar: the system time zone and the locale's first weekday.
    Calendar();
    static Calendar current() { return Calendar(); }

    const QTimeZone& timeZone() const { return m_timeZone; }
    void setTimeZone(const QTimeZone& zone);
    int firstWeekday() const { return m_firstWeekday; }
    void setFirstWeekday(int weekday);

    // Number of weekdays: the calendar's maximum range of the weekday unit.
    static constexpr int weekdayCount() { return 7; }

    int component(CalendarUnit unit, Date date) const;
    DateComponents components(Date date) const;
    // Midnight of the absent time parts; a missing year, month or day counts as 1.
    Date dateFromComponents(const DateComponents& components) const;

    // Adds `value` units; days, weeks, months and years keep the wall-clock time,
    // hours and smaller are exact intervals.
    Date dateByAddingUnit(CalendarUnit unit, qint64 value, Date date) const;
    // Whole days elapsed from `from` to `to` (negative when `to` is earlier).
    qint64 daysFromDate(Date from, Date to) const;
    // Whole months and years elapsed, counted the same way: a month is reached when the day and
    // time of `from` (the month's last day when it is shorter) are.
    qint64 monthsFromDate(Date from, Date to) const;
    qint64 yearsFromDate(Date from, Date to) const { return monthsFromDate(from, to) / 12; }

private:
    // The local date and time of a moment, and the moment of a local date and time.
    QDateTime localTime(qint64 milliseconds) const;
    QDateTime wallClockTime(const QDate& day, const QTime& time) const;

    QTimeZone m_timeZone;
    // The zone's offset in seconds when it never changes (UTC and the like): Qt converts a time in
    // a zone under one lock for the whole process, which the calculations of several threads
    // would queue for, while a fixed offset is plain arithmetic.
    std::optional<int> m_fixedOffset;
    int m_firstWeekday = 1;
};

} // namespace platform
