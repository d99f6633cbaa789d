/*
 * Tests the NMEA part of the text import: the field decoders for angles, RMC dates and times, and
 * how whole sentence streams become track points. GGA fixes carry position and altitude but no
 * date, so they take the date of the most recent RMC sentence. A stream with no usable GGA fix
 * falls back to its RMC fixes, and a lone GGA is refused as unknown format.
 */
#include "framework/common/DateParsing.h"
#include "src/import/text/TextImport.h"
#include "tests/src/import/text/TextTestSupport.h"

using namespace tarvik::test;
using namespace TextImport;

namespace {

class NMEAImportTest : public TextImportTest {};

double utcSeconds(const char* text)
{
    return dateWithGPSTimeStamp(QString::fromLatin1(text))->timeIntervalSinceReferenceDate();
}

} // namespace

TEST_F(NMEAImportTest, FieldDecoders)
{
    // An angle is degrees and minutes run together: 4807.038 N is 48 + 7.038 / 60 = 48.1173, and W
    // negates. Input without minute decimals or with the point in the wrong place gives 0.
    EXPECT_NEAR(decodeNMEAAngle(u"4807.038", u"N"), 48.1173, 1e-9);
    EXPECT_NEAR(decodeNMEAAngle(u"01131.000", u"W"), -11.516667, 1e-6);
    EXPECT_EQ(decodeNMEAAngle(u"48.07", u"N"), 0);
    EXPECT_EQ(decodeNMEAAngle(u"4807", u"N"), 0);
    // RMC dates are ddmmyy: year 94 gives 1994, 83 gives 2083 and 00 gives 2000. Day 00 and a
    // five-digit text give nothing.
    EXPECT_EQ(GPSDateFromRMCDate(u"230394"), QStringLiteral("1994-03-23"));
    EXPECT_EQ(GPSDateFromRMCDate(u"230383"), QStringLiteral("2083-03-23"));
    EXPECT_EQ(GPSDateFromRMCDate(u"010100"), QStringLiteral("2000-01-01"));
    EXPECT_FALSE(GPSDateFromRMCDate(u"000394"));
    EXPECT_FALSE(GPSDateFromRMCDate(u"23039"));
    // The fraction of a second is dropped, and a five-digit time gives nothing.
    EXPECT_EQ(decodeNMEATime(u"123519.50"), QStringLiteral("12:35:19"));
    EXPECT_FALSE(decodeNMEATime(u"12351"));
}

TEST_F(NMEAImportTest, GGAFixesTakeTheDateOfTheLatestRMC)
{
    auto data = textImport();
    ASSERT_TRUE(data->importFromData(textFixture(QStringLiteral("gps.nmea"))));
    ASSERT_EQ(data->data().countOfActivities(), 1);
    // The fix before the first RMC is dropped; two in one second make one point.
    ASSERT_EQ(textPointCount(*data), 3u);
    EXPECT_EQ(textTime(*data, 0), utcSeconds("1994-03-23T12:35:20Z"));
    EXPECT_EQ(textTime(*data, 1), utcSeconds("1994-03-23T12:35:25Z"));
    // The third point lies after midnight, so it takes the next day's date.
    EXPECT_EQ(textTime(*data, 2), utcSeconds("1994-03-24T00:00:02Z"));
    EXPECT_NEAR(textPoint(*data, 1).coordinate().latitude(), -(48 + 7.1 / 60), 1e-9);
    EXPECT_DOUBLE_EQ(textPoint(*data, 1).coordinate().altitude(), 550);
}

TEST_F(NMEAImportTest, RMCFixesServeWhenNoGGAFixCouldBeFed)
{
    auto data = textImport();
    ASSERT_TRUE(data->importFromData(textFixture(QStringLiteral("gps-rmc-only.nmea"))));
    ASSERT_EQ(textPointCount(*data), 2u);
    EXPECT_EQ(textTime(*data, 0), utcSeconds("2083-03-23T12:35:19Z"));
    EXPECT_NEAR(textPoint(*data, 1).coordinate().longitude(), -(11 + 31.1 / 60), 1e-9);
    // RMC sentences carry no altitude, so RMC points sit at 0.
    EXPECT_DOUBLE_EQ(textPoint(*data, 1).coordinate().altitude(), 0);

    auto ggaOnly = textImport();
    // A lone GGA has no RMC date to take, so no point is fed.
    EXPECT_FALSE(ggaOnly->importFromData("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\n"));
    EXPECT_TRUE(ggaOnly->importResult().dataInUnknownFormat);
}
