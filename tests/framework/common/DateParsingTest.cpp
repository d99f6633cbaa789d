/*
 * Checks GPS and offset timestamp parsing. One instant written with Z, no zone, a fraction, colon
 * or compact offsets, leading blanks or a named zone must give one Date. Incomplete stamps give no
 * value and a log line, and unknown zone names fall back to local time. An optional zone argument
 * reinterprets unnamed stamps, and eight threads must agree. Formatting and zone choice by offset
 * are checked too; LogCapture gathers log lines while it lives.
 */
#include "framework/common/DateParsing.h"
#include "framework/common/TimeZoneAdditions.h"
#include "platform/core/Log.h"

#include <QDateTime>
#include <QMutex>
#include <QStringList>
#include <QTimeZone>
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using platform::Date;

namespace {

// Every accepted stamp must decode to this instant, 05:06:07 UTC on 4 March 2012.
const Date kExpected = Date::fromDateTime(QDateTime(QDate(2012, 3, 4), QTime(5, 6, 7), Qt::UTC));

using tarvik::test::LogCapture;

// The same instant written several ways: 07:06 at +02:00, 00:06 at -0500 and 14:06 in Tokyo. The
// stamp with no zone is read as UTC, and the .250 one must still equal kExpected.
const char* const kUtcStamps[] = {
    "2012-03-04T05:06:07Z",
    "2012-03-04 05:06:07",
    "2012-03-04T05:06:07.250Z",
    "2012-03-04T07:06:07+02:00",
    "2012-03-04T00:06:07-0500",
    "  2012-03-04T05:06:07Z",
    "2012-03-04T14:06:07 Asia/Tokyo",
};

} // namespace

TEST(DateParsingTest, GPSStampsInEveryZoneForm)
{
    for (const char* stamp : kUtcStamps) {
        const std::optional<Date> date = dateWithGPSTimeStamp(QString::fromLatin1(stamp));
        ASSERT_TRUE(date) << stamp;
        EXPECT_EQ(*date, kExpected) << stamp;
    }
    // A short numeric offset is read as UTC.
    EXPECT_EQ(dateWithGPSTimeStamp(QStringLiteral("2012-03-04T05:06:07-05")), kExpected);
}

TEST(DateParsingTest, IncompleteStampsGiveNoDateAndLogWhy)
{
    LogCapture log;
    // A null string fails without logging, while the empty literal in the loop below logs, so null
    // and empty input are told apart.
    EXPECT_FALSE(dateWithGPSTimeStamp(QString()));
    EXPECT_TRUE(log.lines.isEmpty());
    for (const char* stamp : {"2012-03-04", "2012-03-04T05:06Z", "garbage", ""}) {
        EXPECT_FALSE(dateWithGPSTimeStamp(QString::fromLatin1(stamp))) << stamp;
        // value() gives an empty string when no line exists, so a missing log line fails the
        // comparison instead of reading out of range.
        EXPECT_EQ(log.lines.value(log.lines.size() - 1), QStringLiteral("Could not decode date \"%1\"").arg(stamp));
    }
}

TEST(DateParsingTest, UnknownZoneNameFallsBackToLocalTime)
{
    LogCapture log;
    const std::optional<Date> date = dateWithGPSTimeStamp(QStringLiteral("2012-03-04T05:06:07 Nowhere/Town"));
    ASSERT_TRUE(date);
    // With an unknown zone the fields are read as local wall time, so the result is kExpected
    // moved back by the local offset.
    const int localOffset = QTimeZone::systemTimeZone().offsetFromUtc(QDateTime::currentDateTimeUtc());
    EXPECT_EQ(*date, kExpected.addingTimeInterval(-localOffset));
    ASSERT_FALSE(log.lines.isEmpty());
    EXPECT_EQ(log.lines.first(), "Could not decode timezone \"Nowhere/Town\" -- using local time zone");
}

TEST(DateParsingTest, UseTimeZoneReadsUnnamedStampsAsWallClockTime)
{
    // With the flag true, even a Z stamp is read as wall time in the given zone; with false, as in
    // the next case, the Z stands.
    const QTimeZone berlin("Europe/Berlin");
    // Summer time at that instant: two hours east.
    EXPECT_EQ(dateWithGPSTimeStamp(QStringLiteral("2012-07-04T05:06:07Z"), berlin, true),
              Date::fromDateTime(QDateTime(QDate(2012, 7, 4), QTime(3, 6, 7), Qt::UTC)));
    EXPECT_EQ(dateWithGPSTimeStamp(QStringLiteral("2012-07-04T05:06:07Z"), berlin, false),
              Date::fromDateTime(QDateTime(QDate(2012, 7, 4), QTime(5, 6, 7), Qt::UTC)));
    // A named zone wins over the argument.
    EXPECT_EQ(dateWithGPSTimeStamp(QStringLiteral("2012-03-04T14:06:07 Asia/Tokyo"), berlin, true), kExpected);

    const QDateTime local(QDate(2012, 3, 4), QTime(5, 6, 7), QTimeZone::systemTimeZone());
    // The overload taking only a flag reads an unnamed stamp as wall time in the system zone.
    EXPECT_EQ(dateWithGPSTimeStamp(QStringLiteral("2012-03-04T05:06:07"), true), Date::fromDateTime(local));
}

TEST(DateParsingTest, TimestampsWithOffsets)
{
    EXPECT_EQ(dateWithTimestamp(QStringLiteral("2012-03-04 05:06:07 +0000")), kExpected);
    EXPECT_EQ(dateWithTimestamp(QStringLiteral("2012-03-04   14:06:07   +0900")), kExpected);
    EXPECT_EQ(dateWithTimestamp(QStringLiteral("2012-03-03 23:06:07 -0600")), kExpected);
    EXPECT_FALSE(dateWithTimestamp(QStringLiteral("2012-03-04 25:06:07 +0000")));
    EXPECT_FALSE(dateWithTimestamp(QStringLiteral("04.03.2012 05:06:07 +0000")));
}

TEST(DateParsingTest, ParsersGiveTheSameResultsFromManyThreads)
{
    // Each thread counts into its own slot, so the counters need no locking; all threads are
    // joined before the counts are read.
    constexpr int kThreads = 8;
    std::vector<int> mismatches(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &mismatches] {
            for (int round = 0; round < 300; ++round) {
                for (const char* stamp : kUtcStamps) {
                    if (dateWithGPSTimeStamp(QString::fromLatin1(stamp)) != kExpected)
                        ++mismatches[t];
                }
                // Alternating offsets would trip a shared cached zone.
                const QString east = QString::asprintf("2012-03-04 %02d:06:07 +0%d00", 5 + t % 4, t % 4);
                // Thread t writes hour 5 + t % 4 with offset +0t00, so thread 3 writes 08:06:07
                // +0300, which is still 05:06:07 UTC.
                if (dateWithTimestamp(east) != kExpected)
                    ++mismatches[t];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

TEST(DateParsingTest, UtcFormatsDropFractions)
{
    // Fractions are dropped, not rounded: 07.999 prints as 07.
    EXPECT_EQ(GPSTimeStamp(kExpected.addingTimeInterval(0.999)), "2012-03-04T05:06:07Z");
    // 19 hours after 05:06 UTC is 00:06 on 5 March, so the date is taken in UTC.
    EXPECT_EQ(GPSDate(kExpected.addingTimeInterval(19 * 3600.0)), "2012-03-05");
    EXPECT_EQ(dateWithGPSTimeStamp(GPSTimeStamp(kExpected)), kExpected);
}

TEST(DateParsingTest, BestTimeZoneKeepsTheSideOfGMT)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The offset is given in seconds, and the chosen zone must have exactly that offset now.
    const QTimeZone tokyo = bestTimeZoneWithOffset(9 * 3600.0);
    ASSERT_TRUE(tokyo.isValid());
    EXPECT_EQ(tokyo.offsetFromUtc(now), 9 * 3600);

    // Even one second west must give a zone west of GMT; zero must not give a western zone, and an
    // impossible -60 hours must not give an eastern one.
    const QTimeZone west = bestTimeZoneWithOffset(-1.0);
    ASSERT_TRUE(west.isValid());
    EXPECT_LT(west.offsetFromUtc(now), 0);
    EXPECT_GE(bestTimeZoneWithOffset(0.0).offsetFromUtc(now), 0);
    EXPECT_FALSE(bestTimeZoneWithOffset(-60.0 * 3600.0).offsetFromUtc(now) > 0);
}
