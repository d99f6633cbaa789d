#include "platform/core/Calendar.h"

#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>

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
