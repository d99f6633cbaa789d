/*
 * Tests DateFormatter's strict parsing and formatting with a fixed pattern in a chosen time zone.
 * It also checks skeleton templates and date and time styles resolved per locale, and style output
 * shown in the formatter's zone. Weekday symbol lists are checked in each width. A pattern set
 * with setDateFormat takes precedence over the styles, even after a later locale change.
 */
#include "platform/core/DateFormatter.h"

#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace platform;

TEST(DateFormatterTest, ParsesStrictlyAndFormatsInItsZone)
{
    DateFormatter formatter;
    formatter.setLocale(QStringLiteral("en_US_POSIX"));
    formatter.setTimeZone(QTimeZone::utc());
    // Literal separators are quoted; xxxx is a numeric offset such as +0200.
    formatter.setDateFormat(QStringLiteral("yyyy'-'MM'-'dd' 'HH':'mm':'ss' 'xxxx"));
    const Date expected = Date::fromDateTime(QDateTime(QDate(2012, 3, 4), QTime(5, 6, 7), Qt::UTC));
    // 07:06:07 at +0200 is 05:06:07 UTC, the expected instant.
    EXPECT_EQ(formatter.dateFromString(QStringLiteral("2012-03-04 07:06:07 +0200")), expected);
    // Trailing text makes the whole parse fail rather than returning the date it began with.
    EXPECT_FALSE(formatter.dateFromString(QStringLiteral("2012-03-04 07:06:07 +0200 and more")));
    // February 30 does not exist; strict parsing rejects it instead of rolling over into March.
    EXPECT_FALSE(formatter.dateFromString(QStringLiteral("2012-02-30 07:06:07 +0200")));
    // Output uses the formatter's zone, UTC, so the offset prints as +0000.
    EXPECT_EQ(formatter.stringFromDate(expected), "2012-03-04 05:06:07 +0000");

    // A fixed offset of 9 h: 05:06 UTC becomes 14:06, still Sunday.
    formatter.setTimeZone(QTimeZone(9 * 3600));
    formatter.setDateFormat(QStringLiteral("cccc HH:mm xxxx"));
    EXPECT_EQ(formatter.stringFromDate(expected), "Sunday 14:06 +0900");
    formatter.setTimeZone(QTimeZone("America/New_York"));
    // New York on 4 March 2012 is still on standard time at -0500, so 05:06 UTC is 00:06 the same
    // Sunday.
    EXPECT_EQ(formatter.stringFromDate(expected), "Sunday 00:06 -0500");
}

TEST(DateFormatterTest, PatternsFromTemplatesFollowTheLocale)
{
    // dMMMMy is a skeleton; each locale decides the order and punctuation of day, full month and
    // year.
    EXPECT_EQ(DateFormatter::dateFormatFromTemplate(QStringLiteral("dMMMMy"), QStringLiteral("en_US")), "MMMM d, y");
    EXPECT_EQ(DateFormatter::dateFormatFromTemplate(QStringLiteral("dMMMMy"), QStringLiteral("de_DE")), "d. MMMM y");
}

TEST(DateFormatterTest, DateStylesAreTheLocalesOwnPatterns)
{
    using Style = DateFormatter::DateStyle;
    // The Short style differs between locales in field order, separator and zero padding.
    EXPECT_EQ(DateFormatter::datePatternForStyle(Style::Short, QStringLiteral("en_US")), "M/d/yy");
    EXPECT_EQ(DateFormatter::datePatternForStyle(Style::Short, QStringLiteral("de_DE")), "dd.MM.yy");
    EXPECT_EQ(DateFormatter::datePatternForStyle(Style::Long, QStringLiteral("en_US")), "MMMM d, y");
}

TEST(DateFormatterTest, StylesGiveTheLocalesPatternsInTheFormattersZone)
{
    using Style = DateFormatter::DateStyle;
    // 14:05 UTC is 23:05 in Tokyo at UTC+9, still 12 March.
    const Date date = Date::fromDateTime(QDateTime(QDate(2026, 3, 12), QTime(14, 5), Qt::UTC));
    DateFormatter formatter;
    formatter.setLocale(QStringLiteral("en_US"));
    formatter.setTimeZone(QTimeZone("Asia/Tokyo"));
    formatter.setDateStyle(Style::Medium);
    // Medium in en_US abbreviates the month.
    EXPECT_EQ(formatter.stringFromDate(date), "Mar 12, 2026");
    formatter.setDateStyle(Style::None);
    formatter.setTimeStyle(Style::Short);
    // 23:05 in Tokyo; ICU separates "PM" with a narrow no-break space.
    EXPECT_EQ(formatter.stringFromDate(date).replace(QChar(0x202F), u' '), "11:05 PM");
    formatter.setLocale(QStringLiteral("de_DE"));
    // Changing only the locale changes the pattern: de_DE's short time is 24-hour.
    EXPECT_EQ(formatter.stringFromDate(date), "23:05");
    formatter.setDateStyle(Style::Short);
    formatter.setTimeStyle(Style::None);
    EXPECT_EQ(formatter.stringFromDate(date), "12.03.26");
    // With both styles None the pattern is empty.
    EXPECT_EQ(DateFormatter::patternForStyles(Style::None, Style::None, QStringLiteral("en_US")), "");
    // A pattern of its own replaces the styles, also after a change of locale.
    formatter.setDateFormat(QStringLiteral("yyyy"));
    formatter.setLocale(QStringLiteral("en_US"));
    // Had the locale change rebuilt the pattern from the Short date style, this would print a date
    // instead of the year.
    EXPECT_EQ(formatter.stringFromDate(date), "2026");
}

TEST(DateFormatterTest, ParsesTheShortDateStyleStrictly)
{
    DateFormatter formatter;
    formatter.setLocale(QStringLiteral("en_US"));
    formatter.setTimeZone(QTimeZone::utc());
    formatter.setDateStyle(DateFormatter::DateStyle::Short);
    const Date expected = Date::fromDateTime(QDateTime(QDate(2026, 3, 12), QTime(0, 0), Qt::UTC));
    // The en_US Short pattern M/d/yy reads 26 as 2026; the result is midnight UTC because the zone
    // is UTC.
    EXPECT_EQ(formatter.dateFromString(QStringLiteral("3/12/26")), expected);
    EXPECT_EQ(formatter.stringFromDate(expected), "3/12/26");
    // Month 13 and day 32 are out of range and rejected.
    EXPECT_FALSE(formatter.dateFromString(QStringLiteral("13/32/26")));
    EXPECT_FALSE(formatter.dateFromString(QStringLiteral("yesterday")));
    formatter.setLocale(QStringLiteral("de_DE"));
    // After the locale change the same formatter reads the German short form dd.MM.yy.
    EXPECT_EQ(formatter.dateFromString(QStringLiteral("12.03.26")), expected);
}

TEST(DateFormatterTest, WeekdaySymbolsStartWithSundayInEveryWidth)
{
    DateFormatter formatter;
    formatter.setLocale(QStringLiteral("en_US"));
    EXPECT_EQ(formatter.standaloneWeekdaySymbols(),
              QStringList({"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"}));
    EXPECT_EQ(formatter.shortWeekdaySymbols(), QStringList({"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"}));
    // In en_US the standalone and format short weekday names coincide.
    EXPECT_EQ(formatter.shortStandaloneWeekdaySymbols(), formatter.shortWeekdaySymbols());
    EXPECT_EQ(formatter.veryShortWeekdaySymbols(), QStringList({"S", "M", "T", "W", "T", "F", "S"}));
    formatter.setLocale(QStringLiteral("de_DE"));
    // Index 1 is Monday because every list starts with Sunday.
    EXPECT_EQ(formatter.standaloneWeekdaySymbols().at(1), "Montag");
    EXPECT_EQ(formatter.shortWeekdaySymbols().size(), 7);
}
