#pragma once

#include "platform/core/Calendar.h"

// Calendar boundaries and arithmetic on dates. Every function that takes a
// calendar defaults to the user's calendar with the custom first weekday.

// Process-wide first weekday, 1 Sunday … 7 Saturday; any other value keeps the
// locale's. The preferences set it once when they are created.
void setCustomFirstWeekDay(int weekday);
int customFirstWeekDay();

// A new calendar of the user (system time zone) with the custom first weekday applied.
platform::Calendar currentCalendarWithCustomFirstWeekDay();

// Unit flags of dateBySubtractingUnits, tested in this order; the first set one wins.
enum DateUnitFlag : unsigned {
    DateUnitStartOfToday = 2, // only for dateBySubtractingUnitsFromToday
    DateUnitHours = 4,
    DateUnitDays = 8,
    DateUnitWeeks = 16,
    DateUnitMonths = 32,
    DateUnitQuarters = 64,
    DateUnitYears = 128,
};

// -1, 0 or 1 by era, year, month and day; the time of day is ignored.
int compareByEraYearMonthDay(platform::Date date, platform::Date other,
                             const platform::Calendar& calendar = currentCalendarWithCustomFirstWeekDay());

platform::Date startOfDay(platform::Date date,
                          const platform::Calendar& calendar = currentCalendarWithCustomFirstWeekDay());
platform::Date startOfNextDay(platform::Date date,
                              const platform::Calendar& calendar = currentCalendarWithCustomFirstWeekDay());

// Day start of the last first-weekday on or before the date.
platform::Date firstDayOfWeek(platform::Date date,
                              const platform::Calendar& calendar = currentCalendarWithCustomFirstWeekDay());
// Day start of the week's last day.
platform::Date lastDayOfWeek(platform::Date date,
                             const platform::Calendar& calendar = currentCalendarWithCustomFirstWeekDay());
platform::Date firstDayOfNextWeek(platform::Date date,
                                  const platform::Calendar& calendar = currentCalendarWithCustomFirstWeekDay());

platform::Date firstDayOfMonth(platform::Date date,
                               const platform::Calendar& calendar = currentCalendarWithCustomFirstWeekDay());
platform::Date firstDayOfMonthWithOffset(platform::Date date, qint64 months, const platform::Calendar& calendar);
platform::Date firstDayOfNextMonth(platform::Date date,
                                   const platform::Calendar& calendar = currentCalendarWithCustomFirstWeekDay());
platform::Date firstDayOfLastMonth(platform::Date date,
                                   const platform::Calendar& calendar = currentCalendarWithCustomFirstWeekDay());

platform::Date firstDayOfYear(platform::Date date,
                              const platform::Calendar& calendar = currentCalendarWithCustomFirstWeekDay());
platform::Date firstDayOfYearWithOffset(platform::Date date, qint64 years, const platform::Calendar& calendar);
platform::Date firstDayOfNextYear(platform::Date date,
                                  const platform::Calendar& calendar = currentCalendarWithCustomFirstWeekDay());

// Whole days from `earlier` to `date`.
qint64 numberOfDaysSince(platform::Date date, platform::Date earlier,
                         const platform::Calendar& calendar = currentCalendarWithCustomFirstWeekDay());
qint64 numberOfDaysInWeek(platform::Date date,
                          const platform::Calendar& calendar = currentCalendarWithCustomFirstWeekDay());

// The date plus `offset` units of the first unit flag set (negative offsets go back);
// the date itself when no unit flag is set.
platform::Date dateBySubtractingUnits(platform::Date date, unsigned flags, qint64 offset,
                                      const platform::Calendar& calendar = currentCalendarWithCustomFirstWeekDay());
// The same from now, first moved to today's day start with DateUnitStartOfToday.
platform::Date dateBySubtractingUnitsFromToday(unsigned flags, qint64 offset,
                                               const platform::Calendar& calendar = currentCalendarWithCustomFirstWeekDay());

// Years of 365.25 days since `other`.
double approximateTimeIntervalInYearsSinceDate(platform::Date date, platform::Date other);
