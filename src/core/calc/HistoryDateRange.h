#pragma once

#include "platform/core/Calendar.h"
#include "platform/core/Date.h"

#include <QList>
#include <QStringList>
#include <QTimeZone>
#include <memory>
#include <optional>
#include <vector>

class Activity;

// One calendar interval of a history chart (a day, week, month or year) with the activities
// that fall into it. The activities are not owned: the caller's list keeps them alive.
struct TarvikHistoryDateRange {
    // In list order; empty for a filled-in interval.
    QList<const Activity*> activities;
    platform::Date startDate;
    // The start plus one interval.
    platform::Date endDate;
    // The interval follows skipped empty intervals.
    bool hitGap = false;
    // The interval was added after the last activity for a forecast.
    bool forecastRange = false;
};
using TarvikHistoryDateRanges = std::vector<TarvikHistoryDateRange>;

// A list of activities cut into calendar ranges, which a caller keeps so that the other series
// of one chart, over the same list by the same interval and calendar, reuse the cut. It holds
// the list it cut (a shared copy): a list is the same while it shares that copy's data.
struct TarvikHistoryRangesCut {
    QList<std::shared_ptr<Activity>> activities;
    int interval = 0;
    bool hidesEmptyIntervals = false;
    qint64 numberOfAdditionalEndRanges = 0;
    int firstWeekday = 0;
    QTimeZone timeZone;
    TarvikHistoryDateRanges ranges;
    // In the order first used.
    QStringList usedTypeIds;
    std::optional<platform::Date> firstDate;
};

// A step of `count` calendar units; a count of 0 stands still.
struct TarvikCalendarStep {
    platform::CalendarUnit unit = platform::CalendarUnitDay;
    qint64 count = 0;

    platform::Date after(platform::Date date, const platform::Calendar& calendar, qint64 times = 1) const
    {
        return count == 0 ? date : calendar.dateByAddingUnit(unit, count * times, date);
    }
};
