/*
 * Checks the calendar helpers against a Europe/Berlin calendar, so results do not depend on the
 * machine's zone. It covers week boundaries under two first weekdays and the custom first-weekday
 * setting. It also checks starts of day, month and year across a daylight-saving change, day
 * comparison and whole-day counting, and unit arithmetic chosen by flags. The local helpers build
 * the calendar, read a Berlin wall-clock ISO string into a Date, and print a Date back as Berlin
 * ISO text with its offset, so expectations read as local times.
 */
#include "framework/common/DateAdditions.h"

#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>

using platform::Calendar;
using platform::Date;

namespace {

// A calendar in a zone with daylight saving time, independent of the machine's zone.
Calendar berlinCalendar(int firstWeekday)
{
    Calendar calendar;
    // Per the cases below, first weekday 1 starts weeks on Sunday and 2 on Monday.
    calendar.setTimeZone(QTimeZone("Europe/Berlin"));
    calendar.setFirstWeekday(firstWeekday);
    return calendar;
}

Date at(const char* localTime)
{
    // The parsed string carries no zone; setTimeZone keeps the same date and time fields and reads
    // them as Berlin time instead of converting.
    QDateTime local = QDateTime::fromString(QString::fromLatin1(localTime), Qt::ISODate);
    local.setTimeZone(QTimeZone("Europe/Berlin"));
    return Date::fromDateTime(local);
}

QString text(Date date)
{
    // Converting before formatting shows Berlin wall time with its offset, +01:00 in winter and
    // +02:00 in summer.
    return date.toDateTime().toTimeZone(QTimeZone("Europe/Berlin")).toString(Qt::ISODate);
}

} // namespace

TEST(DateAdditionsTest, WeekBoundariesFollowTheFirstWeekday)
{
    // 11 March 2012 is a Sunday: with Monday first its week runs from 5 to 11 March, and
    // lastDayOfWeek gives the start of the last day, not its end. With Sunday first the same day
    // opens a week ending on 17 March.
    const Date sunday = at("2012-03-11T15:30:00");
    const Calendar monday = berlinCalendar(2);
    EXPECT_EQ(text(firstDayOfWeek(sunday, monday)), "2012-03-05T00:00:00+01:00");
    EXPECT_EQ(text(lastDayOfWeek(sunday, monday)), "2012-03-11T00:00:00+01:00");
    EXPECT_EQ(text(firstDayOfNextWeek(sunday, monday)), "2012-03-12T00:00:00+01:00");

    const Calendar sundayFirst = berlinCalendar(1);
    EXPECT_EQ(text(firstDayOfWeek(sunday, sundayFirst)), "2012-03-11T00:00:00+01:00");
    EXPECT_EQ(text(lastDayOfWeek(sunday, sundayFirst)), "2012-03-17T00:00:00+01:00");
    EXPECT_EQ(numberOfDaysInWeek(sunday, sundayFirst), 7);
}

TEST(DateAdditionsTest, CustomFirstWeekdayOutsideOneToSevenKeepsTheLocales)
{
    // The locale's default is read before any custom value is set. The setter takes no calendar,
    // so its value affects later calls without one; 0 and 8 lie outside 1–7 and keep the locale's
    // weekday, 2 overrides it, and 0 at the end puts the default back.
    const int localeFirst = Calendar().firstWeekday();
    for (int weekday : {0, 8}) {
        setCustomFirstWeekDay(weekday);
        EXPECT_EQ(currentCalendarWithCustomFirstWeekDay().firstWeekday(), localeFirst) << weekday;
    }
    setCustomFirstWeekDay(2);
    EXPECT_EQ(currentCalendarWithCustomFirstWeekDay().firstWeekday(), 2);
    // Both building and reading back use the system zone, so the check holds on any machine.
    const Date sunday = Date::fromDateTime(QDateTime(QDate(2012, 3, 11), QTime(12, 0), QTimeZone::systemTimeZone()));
    EXPECT_EQ(firstDayOfWeek(sunday).toDateTime().toTimeZone(QTimeZone::systemTimeZone()).date(), QDate(2012, 3, 5));
    setCustomFirstWeekDay(0);
}

TEST(DateAdditionsTest, DayMonthAndYearStartsInTheCalendarsZone)
{
    const Calendar calendar = berlinCalendar(2);
    // At 23:30 the day's start is still +01:00 while the next day starts at +02:00, because the
    // clocks changed during the 25th.
    const Date date = at("2012-03-25T23:30:00"); // the day clocks went forward
    EXPECT_EQ(text(startOfDay(date, calendar)), "2012-03-25T00:00:00+01:00");
    EXPECT_EQ(text(startOfNextDay(date, calendar)), "2012-03-26T00:00:00+02:00");
    EXPECT_EQ(text(firstDayOfMonth(date, calendar)), "2012-03-01T00:00:00+01:00");
    EXPECT_EQ(text(firstDayOfNextMonth(date, calendar)), "2012-04-01T00:00:00+02:00");
    EXPECT_EQ(text(firstDayOfLastMonth(date, calendar)), "2012-02-01T00:00:00+01:00");
    // Ten months after March passes the year end: 3 + 10 = 13 becomes January 2013.
    EXPECT_EQ(text(firstDayOfMonthWithOffset(date, 10, calendar)), "2013-01-01T00:00:00+01:00");
    EXPECT_EQ(text(firstDayOfYear(date, calendar)), "2012-01-01T00:00:00+01:00");
    EXPECT_EQ(text(firstDayOfNextYear(date, calendar)), "2013-01-01T00:00:00+01:00");
    EXPECT_EQ(text(firstDayOfYearWithOffset(date, -2, calendar)), "2010-01-01T00:00:00+01:00");
}

TEST(DateAdditionsTest, DayStartSkippedByTheClockChangeIsTheFirstHour)
{
    // In São Paulo, 4 November 2018 began at 01:00 when clocks went forward at midnight.
    Calendar calendar;
    calendar.setTimeZone(QTimeZone("America/Sao_Paulo"));
    // Midnight did not exist that day, so startOfDay must give 01:00 at -02:00. One hour before
    // that is 23:00 on 3 November, and startOfNextDay from there must land on the same shifted
    // start.
    const Date noon = Date::fromDateTime(QDateTime(QDate(2018, 11, 4), QTime(15, 0), Qt::UTC));
    const QDateTime start = startOfDay(noon, calendar).toDateTime().toTimeZone(calendar.timeZone());
    EXPECT_EQ(start.toString(Qt::ISODate), "2018-11-04T01:00:00-02:00");
    EXPECT_EQ(startOfNextDay(startOfDay(noon, calendar).addingTimeInterval(-3600), calendar),
              startOfDay(noon, calendar));
}

TEST(DateAdditionsTest, ComparesByDayAndCountsWholeDays)
{
    const Calendar calendar = berlinCalendar(2);
    // Only the calendar day counts: hours apart on one day give 0, minutes apart across midnight
    // or a year end give -1 or 1.
    EXPECT_EQ(compareByEraYearMonthDay(at("2012-03-04T01:00:00"), at("2012-03-04T23:00:00"), calendar), 0);
    EXPECT_EQ(compareByEraYearMonthDay(at("2012-03-04T23:00:00"), at("2012-03-05T00:10:00"), calendar), -1);
    EXPECT_EQ(compareByEraYearMonthDay(at("2013-01-01T00:00:00"), at("2012-12-31T23:59:00"), calendar), 1);

    // Counts whole days from the second date to the first, dropping any remainder: 5 March 11:00
    // from 1 March 12:00 is 3 days 23 hours, so 3; swapping the dates gives a negative count.
    EXPECT_EQ(numberOfDaysSince(at("2012-03-05T12:00:00"), at("2012-03-01T12:00:00"), calendar), 4);
    EXPECT_EQ(numberOfDaysSince(at("2012-03-05T11:00:00"), at("2012-03-01T12:00:00"), calendar), 3);
    EXPECT_EQ(numberOfDaysSince(at("2012-03-01T12:00:00"), at("2012-03-05T12:00:00"), calendar), -4);
    // Across the clock change a calendar day is 23 hours.
    EXPECT_EQ(numberOfDaysSince(at("2012-03-26T00:00:00"), at("2012-03-25T00:00:00"), calendar), 1);
}

TEST(DateAdditionsTest, AddsTheFirstUnitOfTheFlags)
{
    const Calendar calendar = berlinCalendar(2);
    const Date date = at("2012-03-04T05:06:07");
    // Each case holds a unit mask, an offset and the expected Berlin text.
    struct Case {
        unsigned flags;
        qint64 offset;
        const char* expected;
    };
    // Only the first unit in a mask applies: Hours | Years adds 3 hours and Months | Years moves
    // back one month. Offsets are added as given, so -2 days gives 2 March, and one quarter adds
    // three months into summer time. A mask of 1 must leave the date unchanged.
    const Case cases[] = {
        {DateUnitDays, -2, "2012-03-02T05:06:07+01:00"},
        {DateUnitQuarters, 1, "2012-06-04T05:06:07+02:00"},
        {DateUnitHours | DateUnitYears, 3, "2012-03-04T08:06:07+01:00"},
        {DateUnitWeeks, 1, "2012-03-11T05:06:07+01:00"},
        {DateUnitMonths | DateUnitYears, -1, "2012-02-04T05:06:07+01:00"},
        {DateUnitYears, 1, "2013-03-04T05:06:07+01:00"},
        {1, 5, "2012-03-04T05:06:07+01:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(dateBySubtractingUnits(date, c.flags, c.offset, calendar)), c.expected) << c.flags;

    // StartOfToday with zero days gives today's start of day in the calendar's zone.
    const Date today = dateBySubtractingUnitsFromToday(DateUnitStartOfToday | DateUnitDays, 0, calendar);
    EXPECT_EQ(today, startOfDay(Date::now(), calendar));
    // 31557600 s is 365.25 days, and two of them must come out as 2.0 years, so that is the year
    // length used.
    EXPECT_NEAR(approximateTimeIntervalInYearsSinceDate(date.addingTimeInterval(2 * 31557600.0), date), 2.0, 1e-12);
}
