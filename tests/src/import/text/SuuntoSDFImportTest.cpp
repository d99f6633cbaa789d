/*
 * Checks the Suunto SDF reader. It tests the date and INI-style parameter helpers, then imports
 * fixtures and an inline text covering header fields, point records, a monitor log timed in
 * seconds, a refused undated log, and an activity built from the header alone. sdfUTC gives
 * expected times in the seconds that textTime returns.
 */
#include "framework/common/DateParsing.h"
#include "src/import/text/TextImport.h"
#include "tests/src/import/text/TextTestSupport.h"

using namespace tarvik::test;
using namespace TextImport;

namespace {

class SuuntoSDFImportTest : public TextImportTest {};

double sdfUTC(const char* text)
{
    return dateWithGPSTimeStamp(QString::fromLatin1(text))->timeIntervalSinceReferenceDate();
}

} // namespace

TEST_F(SuuntoSDFImportTest, DatesAndParameters)
{
    // A dot between minutes and seconds is accepted, and the result is the space-separated text
    // form.
    EXPECT_EQ(GPSTimeStampFromSuuntoSDFDate(u"31.5.2009 10:20.30"), QStringLiteral("2009-05-31 10:20:30"));
    // Date and time may come as two texts; a single-digit day or hour gains a leading zero.
    EXPECT_EQ(GPSTimeStampFromSuuntoSDFDate(u"1.6.2009", u"9:05:03"), QStringLiteral("2009-06-01 09:05:03"));
    // Day 32, month 13, a missing time and a time with dashes all give no value.
    EXPECT_FALSE(GPSTimeStampFromSuuntoSDFDate(u"32.5.2009 10:20:30"));
    EXPECT_FALSE(GPSTimeStampFromSuuntoSDFDate(u"31.13.2009 10:20:30"));
    EXPECT_FALSE(GPSTimeStampFromSuuntoSDFDate(u"31.5.2009"));
    EXPECT_FALSE(GPSTimeStampFromSuuntoSDFDate(u"31.5.2009", u"10-20-30"));
    // The content after the key comes back as a view. An empty content gives nothing, and the key
    // must start the line, so a leading space fails.
    EXPECT_EQ(parameterContentInINIParametersLine(u"NAME=Loop", u"NAME="), QStringView(u"Loop"));
    EXPECT_FALSE(parameterContentInINIParametersLine(u"NAME=", u"NAME="));
    EXPECT_FALSE(parameterContentInINIParametersLine(u" NAME=Loop", u"NAME="));
}

TEST_F(SuuntoSDFImportTest, HeaderAndFourRecordKinds)
{
    auto data = textImport();
    ASSERT_TRUE(data->importFromData(textFixture(QStringLiteral("suunto.sdf"))));
    ASSERT_EQ(data->data().countOfActivities(), 1);
    const Activity& activity = *data->data().activities().at(0);
    EXPECT_EQ(activity.location(), QStringLiteral("Lake loop"));
    EXPECT_EQ(activity.notes(), QStringLiteral("Windy day"));
    // Average, minimum and maximum heart rate come from the header.
    EXPECT_EQ(activity.averageHeartrate(), 145);
    EXPECT_EQ(activity.minHeartrate(), 21);
    EXPECT_EQ(activity.maxHeartrate(), 182);
    // The TP record of 32.5. is left out; ALTHR is timed from the header's date.
    ASSERT_EQ(textPointCount(*data), 4u);
    EXPECT_EQ(textTime(*data, 0), sdfUTC("2009-05-31T10:20:30Z"));
    EXPECT_DOUBLE_EQ(textPoint(*data, 0).speed().doubleValue(), 3.5);
    EXPECT_DOUBLE_EQ(textPoint(*data, 0).distance().doubleValue(), 100);
    // Point 1 is a position record: it carries a latitude but neither speed nor distance.
    EXPECT_FALSE(textPoint(*data, 1).speed());
    EXPECT_FALSE(textPoint(*data, 1).distance());
    EXPECT_DOUBLE_EQ(textPoint(*data, 1).coordinate().latitude(), 60.101);
    EXPECT_EQ(textPoint(*data, 2).heartrate().integerValue(), 150);
    EXPECT_DOUBLE_EQ(textPoint(*data, 2).distance().doubleValue(), 250);
    // The last point lies 40 s after the first.
    EXPECT_EQ(textTime(*data, 3), sdfUTC("2009-05-31T10:21:10Z"));
    EXPECT_EQ(textPoint(*data, 3).heartrate().integerValue(), 151);
}

TEST_F(SuuntoSDFImportTest, MonitorLogCountsSecondsAndNeedsAStart)
{
    auto data = textImport();
    ASSERT_TRUE(data->importFromData(textFixture(QStringLiteral("suunto-monitor.sdf"))));
    ASSERT_EQ(textPointCount(*data), 3u);
    for (size_t index = 0; index < 3; ++index)
        EXPECT_EQ(textTime(*data, index), sdfUTC("2009-06-01T10:00:00Z") + double(index));
    EXPECT_EQ(data->data().activities().at(0)->averageHeartrate(), 140);

    auto undated = textImport();
    // A monitor log without a start date is refused as an unknown format.
    EXPECT_FALSE(undated->importFromData(textFixture(QStringLiteral("suunto-nodate.sdf"))));
    EXPECT_TRUE(undated->importResult().dataInUnknownFormat);
}

TEST_F(SuuntoSDFImportTest, TracklessActivityFromTheHeader)
{
    auto data = textImport();
    // With an empty [POINTS] section, the activity takes its date, duration, distance and average
    // heart rate from the header alone.
    ASSERT_TRUE(data->importFromData("[HEADER]\nDATE=1.6.2009 10:00:00\nDURATION=1800\nDISTANCE=5000\nAVGHR=150\n[POINTS]\n"));
    ASSERT_EQ(data->data().countOfActivities(), 1);
    const Activity& activity = *data->data().activities().at(0);
    EXPECT_EQ(activity.date()->timeIntervalSinceReferenceDate(), sdfUTC("2009-06-01T10:00:00Z"));
    EXPECT_EQ(activity.duration(), 1800);
    EXPECT_EQ(activity.distance(), 5000);
    EXPECT_EQ(activity.averageHeartrate(), 150);

    auto noDuration = textImport();
    // Without DURATION the same header gives no import.
    EXPECT_FALSE(noDuration->importFromData("[HEADER]\nDATE=1.6.2009 10:00:00\n[POINTS]\n"));
}
