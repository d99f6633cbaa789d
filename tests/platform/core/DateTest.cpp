/*
 * Tests Date's conversions between seconds since the 2001 reference instant, Unix time and
 * QDateTime. It also covers Date's arithmetic, its ordering against the distant bounds and its
 * QVariant boxing. Last, it checks how Error builds its localized description with and without a
 * message.
 */
#include "platform/core/Date.h"
#include "platform/core/Error.h"

#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace platform;

TEST(DateTest, ConvertsBetweenReferenceUnixAndDateTime)
{
    struct Case {
        double sinceReference;
        const char* isoUtc;
    };
    // 0 is the reference instant itself; -978307200 s reaches back to the Unix epoch; the .5 case
    // checks that milliseconds survive every conversion.
    const Case cases[] = {
        {0.0, "2001-01-01T00:00:00.000Z"},
        {-978307200.0, "1970-01-01T00:00:00.000Z"},
        {473299200.5, "2016-01-01T00:00:00.500Z"},
    };
    for (const Case& c : cases) {
        const Date date(c.sinceReference);
        EXPECT_EQ(date.toDateTime().toString(Qt::ISODateWithMs), QString::fromLatin1(c.isoUtc));
        EXPECT_EQ(Date::fromDateTime(QDateTime::fromString(QString::fromLatin1(c.isoUtc), Qt::ISODateWithMs)), date);
        // Going out to Unix seconds and back must land on the same reference offset.
        EXPECT_DOUBLE_EQ(Date::fromUnixTime(date.timeIntervalSince1970()).timeIntervalSinceReferenceDate(), c.sinceReference);
    }
    const Date a(100.0);
    EXPECT_DOUBLE_EQ(a.addingTimeInterval(25.0).timeIntervalSinceDate(a), 25.0);
    EXPECT_LT(Date::distantPast(), a);
    EXPECT_GT(Date::distantFuture(), a);
    const QVariant boxed = QVariant::fromValue(a);
    EXPECT_EQ(boxed.value<Date>(), a);
    // Two separately boxed equal Dates must compare equal as QVariants.
    EXPECT_EQ(boxed, QVariant::fromValue(Date(100.0)));
}

TEST(DateTest, ErrorDescriptionFallsBackToDomainAndCode)
{
    const Error described(CocoaErrorDomain, FileReadCorruptFileError, QStringLiteral("The package is damaged."));
    EXPECT_EQ(described.localizedDescription(), QStringLiteral("The package is damaged."));
    // The named code and the raw number 259 must be the same value.
    EXPECT_TRUE(described.is(CocoaErrorDomain, 259));
    const Error bare(OSStatusErrorDomain, OSStatusUnimplementedError);
    // With no message given, the description must still carry the numeric code.
    EXPECT_TRUE(bare.localizedDescription().contains(QStringLiteral("-4")));
}
