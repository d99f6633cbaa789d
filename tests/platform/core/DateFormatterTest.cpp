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
    formatter.setDateFormat(QStringLiteral("yyyy'-'MM'-'dd' 'HH':'mm':'ss' 'xxxx"));
    const Date expected = Date::fromDateTime(QDateTime(QDate(2012, 3, 4), QTime(5, 6, 7), Qt::UTC));
    EXPECT_EQ(formatter.dateFromString(QStringLiteral("2012-03-04 07:06:07 +0200")), expected);
    EXPECT_FALSE(formatter.dateFromString(QStringLiteral("2012-03-04 07:06:07 +0200 and more")));
    EXPECT_FALSE(formatter.dateFromString(QStringLiteral("2012-02-30 07:06:07 +0200")));
    EXPECT_EQ(formatter.stringFromDate(expected), "2012-03-04 05:06:07 +0000");

    formatter.setTimeZone(QTimeZone(9 * 3600));
    formatter.setDateFormat(QStringLiteral("cccc HH:mm xxxx"));
    EXPECT_EQ(formatter.stringFromDate(expected), "Sunday 14:06 +0900");
    formatter.setTimeZone(QTimeZone("America/New_York"));
    EXPECT_EQ(formatter.stringFromDate(expected), "Sunday 00:06 -0500");
}

TEST(DateFormatterTest, PatternsFromTemplatesFollowTheLocale)
{
    EXPECT_EQ(DateFormatter::dateFormatFromTemplate(QStringLiteral("dMMMMy"), QStringLiteral("en_US")), "MMMM d, y");
    EXPECT_EQ(DateFormatter::dateFormatFromTemplate(QStringLiteral("dMMMMy"), QStringLiteral("de_DE")), "d. MMMM y");
}

TEST(DateFormatterTest, DateStylesAreTheLocalesOwnPatterns)
{
    using Style = DateFormatter::DateStyle;
    EXPECT_EQ(DateFormatter::datePatternForStyle(Style::Short, QStringLiteral("en_US")), "M/d/yy");
    EXPECT_EQ(DateFormatter::datePatternForStyle(Style::Short, QStringLiteral("de_DE")), "dd.MM.yy");
    EXPECT_EQ(DateFormatter::datePatternForStyle(Style::Long, QStringLiteral("en_US")), "MMMM d, y");
}
