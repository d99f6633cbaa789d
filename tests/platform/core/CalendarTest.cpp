#include "platform/core/Calendar.h"

#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <tuple>

using platform::Calendar;
using platform::Date;

namespace {

// A zone with daylight saving time, independent of the machine's zone.
Calendar berlin()
{
    Calendar calendar;
    calendar.setTimeZone(QTimeZone("Europe/Berlin"));
    return calendar;
}

Date at(const char* localTime)
{
    QDateTime local = QDateTime::fromString(QString::fromLatin1(localTime), Qt::ISODate);
    local.setTimeZone(QTimeZone("Europe/Berlin"));
    return Date::fromDateTime(local);
}

struct Elapsed {
    const char* from;
    const char* to;
    qint64 days;
    qint64 months;
    qint64 years;
};

} // namespace

TEST(CalendarTest, WholeDaysMonthsAndYearsElapsed)
{
    const Elapsed cases[] = {
        {"2024-01-01T00:00:00", "2024-01-01T23:59:59", 0, 0, 0},
        {"2024-01-01T00:00:00", "2024-02-01T00:00:00", 31, 1, 0},
        // One second short of the month, and of the year.
        {"2024-01-15T12:00:00", "2024-02-15T11:59:59", 30, 0, 0},
        {"2024-03-01T00:00:00", "2025-03-01T00:00:00", 365, 12, 1},
        {"2024-03-01T00:00:01", "2025-03-01T00:00:00", 364, 11, 0},
        // Across the spring change of clocks a day is 23 hours and still counts whole.
        {"2024-03-30T00:00:00", "2024-03-31T00:00:00", 1, 0, 0},
        // A month from the 31st ends on the last day of a shorter month.
        {"2024-01-31T00:00:00", "2024-02-29T00:00:00", 29, 1, 0},
        {"2024-01-31T00:00:00", "2024-02-28T00:00:00", 28, 0, 0},
        // Backwards the counts are negative.
        {"2025-03-01T00:00:00", "2024-03-01T00:00:00", -365, -12, -1},
        {"2024-05-01T00:00:00", "2024-02-15T00:00:00", -76, -2, 0},
        {"2001-01-01T00:00:00", "2021-01-01T00:00:00", 7305, 240, 20},
    };
    const Calendar calendar = berlin();
    for (const Elapsed& elapsed : cases) {
        const Date from = at(elapsed.from);
        const Date to = at(elapsed.to);
        EXPECT_EQ(calendar.daysFromDate(from, to), elapsed.days) << elapsed.from << " → " << elapsed.to;
        EXPECT_EQ(calendar.monthsFromDate(from, to), elapsed.months) << elapsed.from << " → " << elapsed.to;
        EXPECT_EQ(calendar.yearsFromDate(from, to), elapsed.years) << elapsed.from << " → " << elapsed.to;
    }
}

// Zones that never change their offset are read without Qt's zone conversions: the results
// must be those of the zone all the same, before 1970 too.
TEST(CalendarTest, ZonesWithOneOffsetReadLocalTimes)
{
    Calendar india;
    india.setTimeZone(QTimeZone(5 * 3600 + 1800));
    const auto utc = [](const char* text) {
        return Date::fromDateTime(QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate));
    };

    const platform::DateComponents epoch = india.components(Date::fromUnixTime(0));
    EXPECT_EQ(std::tuple(*epoch.year, *epoch.month, *epoch.day, *epoch.hour, *epoch.minute, *epoch.weekday),
              std::tuple(1970, 1, 1, 5, 30, 5));
    const platform::DateComponents before = india.components(Date::fromUnixTime(-19801));
    EXPECT_EQ(std::tuple(*before.year, *before.month, *before.day, *before.hour, *before.second, *before.weekday),
              std::tuple(1969, 12, 31, 23, 59, 4));

    platform::DateComponents day;
    day.year = 2024;
    day.month = 3;
    day.day = 31;
    const Date midnight = india.dateFromComponents(day);
    EXPECT_EQ(midnight, utc("2024-03-30T18:30:00Z"));
    EXPECT_EQ(india.dateByAddingUnit(platform::CalendarUnitDay, 1, midnight.addingTimeInterval(0.25)),
              utc("2024-03-31T18:30:00Z").addingTimeInterval(0.25));
    EXPECT_EQ(india.dateByAddingUnit(platform::CalendarUnitMonth, -1, midnight), utc("2024-02-28T18:30:00Z"));
    EXPECT_EQ(india.daysFromDate(midnight, utc("2024-03-31T18:29:59Z")), 0);
    EXPECT_EQ(india.daysFromDate(midnight, utc("2024-03-31T18:30:00Z")), 1);
    EXPECT_EQ(india.monthsFromDate(utc("2024-01-30T18:30:00Z"), midnight), 2);
    EXPECT_EQ(india.component(platform::CalendarUnitWeekOfYear, utc("2024-12-29T18:30:00Z")), 1);
    EXPECT_EQ(india.component(platform::CalendarUnitWeekOfYear, utc("2024-12-29T18:29:59Z")), 52);

    Calendar west;
    west.setTimeZone(QTimeZone("Etc/GMT+5")); // five hours behind
    EXPECT_EQ(west.component(platform::CalendarUnitHour, utc("2024-06-01T03:00:00Z")), 22);
    EXPECT_EQ(west.component(platform::CalendarUnitDay, utc("2024-06-01T03:00:00Z")), 31);
}
