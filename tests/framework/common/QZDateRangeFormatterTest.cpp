/*
 * Checks the date range formatter under a fixed US English default locale. A range states once
 * whatever month or year its two ends share, and the option number chooses long, abbreviated or
 * numeric style. A few standalone patterns and the dash joiner are checked as well.
 */
#include "framework/common/QZDateRangeFormatter.h"

#include <QDateTime>
#include <QLocale>
#include <gtest/gtest.h>

using platform::Date;

namespace {

class QZDateRangeFormatterTest : public ::testing::Test {
protected:
    // The default locale is process-wide, so it is saved and set here and restored in TearDown.
    // Expected English text then does not depend on the machine, and later tests see the original
    // locale.
    void SetUp() override
    {
        m_savedLocale = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override { QLocale::setDefault(m_savedLocale); }

    // Uses noon in the calendar's own time zone so that converting to a Date cannot push it across
    // midnight into the next or previous day.
    static Date noon(int year, int month, int day)
    {
        return Date::fromDateTime(QDateTime(QDate(year, month, day), QTime(12, 0), m_calendar.timeZone()));
    }

    // One calendar shared by all tests; it is static so that the static noon helper can use it.
    static inline platform::Calendar m_calendar;
    QLocale m_savedLocale;
};

} // namespace

TEST_F(QZDateRangeFormatterTest, EnglishRangesShareWhatTheDatesShare)
{
    QZDateRangeFormatter formatter;
    struct Case {
        Date from, to;
        int option;
        const char* expected;
    };
    // Option 2 gives full month names, 1 abbreviated names, and 0 numeric dates. The same month
    // gives "March 3–5", a new month repeats the month, and a new year repeats the year too.
    const Case cases[] = {
        {noon(2012, 3, 3), noon(2012, 3, 5), 2, "March 3–5, 2012"},
        {noon(2012, 3, 30), noon(2012, 4, 2), 2, "March 30–April 2, 2012"},
        {noon(2012, 12, 30), noon(2013, 1, 2), 2, "December 30, 2012–January 2, 2013"},
        {noon(2012, 3, 3), noon(2012, 3, 5), 1, "Mar 3–5, 2012"},
        {noon(2012, 12, 30), noon(2013, 1, 2), 0, "12/30/2012–1/2/2013"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatter.rangeStringFromDate(c.from, c.to, m_calendar, c.option), QString::fromUtf8(c.expected));
    // With no calendar and no option, the result matches the option 2 case.
    EXPECT_EQ(formatter.rangeStringFromDate(noon(2012, 3, 3), noon(2012, 3, 5)), QString::fromUtf8("March 3–5, 2012"));
}

TEST_F(QZDateRangeFormatterTest, PatternsQtCannotExpress)
{
    QZDateRangeFormatter formatter;
    // "LLLL" gives the standalone month name and "cccc" the standalone weekday;
    // concatenateDatePart joins two parts with an en dash.
    EXPECT_EQ(formatter.stringFromDate(noon(2012, 3, 4), QStringLiteral("LLLL")), "March");
    EXPECT_EQ(formatter.stringFromDate(noon(2012, 3, 4), QStringLiteral("cccc")), "Sunday");
    EXPECT_EQ(formatter.concatenateDatePart(QStringLiteral("a"), QStringLiteral("b")), QString::fromUtf8("a–b"));
}
