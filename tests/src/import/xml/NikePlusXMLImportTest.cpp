/*
 * Tests the Nike+ XML import. It covers converting date-time texts that carry zone offsets, a
 * service-style run whose series are in miles, and sports-data runs, including some that are
 * skipped or refused. Fixtures come from the test data folder and go through TarvikDataImport or
 * XMLImport::importXMLData. The tests then check the resulting activities, their single lap map
 * and their track points.
 */
#include "src/core/model/Activity.h"
#include "src/import/TarvikDataImport.h"
#include "src/import/xml/XMLImport.h"
#include "src/import/xml/XMLValues.h"
#include "tests/support/TestData.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// A fixture that cannot be opened gives an empty array rather than an error.
QByteArray nikePlusFixture(const char* name)
{
    QFile file(tarvik::test::fixturePath(QStringLiteral("import/xml/") + QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Dereferences the parsed date, so the text must be a form that dateFromGPSText accepts. It is
// used here only with UTC "Z" times, as expected values.
platform::Date nikePlusUTC(const char* text)
{
    return *XMLImport::dateFromGPSText(text);
}

} // namespace

TEST(NikePlusXMLImport, DateTimeTextsAreRewrittenToTheTimestampForm)
{
    // The offset is subtracted to reach UTC: 10:00 at +02:00 becomes 08:00Z, and 10:00 at -0130
    // becomes 11:30Z. The second case shows the offset is read with or without a colon.
    EXPECT_EQ(XMLImport::nikePlusDate(QStringLiteral("2010-05-01T10:00:00+02:00")), nikePlusUTC("2010-05-01T08:00:00Z"));
    EXPECT_EQ(XMLImport::nikePlusDate(QStringLiteral("2010-05-01T10:00:00-0130")), nikePlusUTC("2010-05-01T11:30:00Z"));
    // A time without any zone gives no date at all; it is not read as local time or as UTC.
    EXPECT_FALSE(XMLImport::nikePlusDate(QStringLiteral("2010-05-01T10:00:00")));
    EXPECT_FALSE(XMLImport::nikePlusDate(QStringLiteral("not a date at all, certainly")));
}

TEST(NikePlusXMLImport, ServiceRunWithMilesAndSeries)
{
    TarvikDataImport data;
    ASSERT_TRUE(data.importFromData(nikePlusFixture("nikeplus.xml")));
    ASSERT_EQ(data.data().countOfActivities(), 1);
    const Activity& run = *data.data().activities().first();
    EXPECT_EQ(run.duration(), 1800);
    // 8368.5888 m equals 5.2 × 1609.344, that is, 5.2 miles in metres.
    EXPECT_DOUBLE_EQ(*run.distance(), 8368.5888);
    EXPECT_EQ(run.calories(), 500);
    EXPECT_EQ(run.location(), QStringLiteral("Basic"));
    // The summary's time wins over the sports data's start; the average of 20 is not a heart
    // rate, the minimum of 21 is.
    ASSERT_EQ(run.originalLapData().size(), 1);
    const QVariantMap lap = run.originalLapData().first().toMap();
    EXPECT_FALSE(lap.contains(QStringLiteral("avgHeartrate")));
    EXPECT_EQ(lap.value(QStringLiteral("minHeartrate")), qint64(21));
    EXPECT_EQ(lap.value(QStringLiteral("maxHeartrate")), qint64(180));
    EXPECT_EQ(lap.value(QStringLiteral("calories")), qint64(500));

    // The time series of distances (not the speeds listed first, nor the distance-based
    // series) every 10 s, in miles; heart rates from 20, cadences from 0.
    const platform::Date start = nikePlusUTC("2010-05-01T08:00:00Z");
    ASSERT_EQ(run.countOfTrack(), 3);
    // A value of -1 marks a point where the channel must be absent. The cadence of 0 at index 0
    // must be present, so a zero is kept and not dropped.
    const double heartrates[] = {120, -1, 130};
    const double cadences[] = {0, 80, -1};
    for (qint64 index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        const TrackPoint& point = *run.trackPointWithIndex(index);
        EXPECT_EQ(point.timeStamp(), start.addingTimeInterval(10.0 * double(index)));
        // Point n lies 0.01·n miles along the run; for example, index 2 is at 0.02 × 1609.344 =
        // 32.18688 m.
        EXPECT_DOUBLE_EQ(point.distance().doubleValue(), 0.01 * double(index) * 1609.344);
        EXPECT_FALSE(point.speed());
        if (heartrates[index] < 0)
            EXPECT_FALSE(point.heartrate());
        else
            EXPECT_EQ(point.heartrate().doubleValue(), heartrates[index]);
        if (cadences[index] < 0)
            EXPECT_FALSE(point.cadence());
        else
            EXPECT_EQ(point.cadence().doubleValue(), cadences[index]);
    }
}

TEST(NikePlusXMLImport, SportsDataRootsInKilometresWithoutSeriesAndWithoutDuration)
{
    TarvikDataImport data;
    ASSERT_TRUE(data.importFromData(nikePlusFixture("nikeplus-sportsdata.xml")));
    // The third run has no duration above 0.
    ASSERT_EQ(data.data().countOfActivities(), 2);
    const Activity& tempo = *data.data().activities().at(0);
    EXPECT_EQ(tempo.duration(), 1200);
    EXPECT_EQ(tempo.distance(), 5200);
    EXPECT_EQ(tempo.location(), QStringLiteral("Tempo"));
    // In the service run an average of 20 was rejected, but here an average of 21 is kept as a
    // heart rate.
    EXPECT_EQ(tempo.originalLapData().first().toMap().value(QStringLiteral("avgHeartrate")), qint64(21));
    // The untyped distance series is read; the heart rates every 5 s are dropped.
    ASSERT_EQ(tempo.countOfTrack(), 3);
    EXPECT_EQ(tempo.trackPointWithIndex(0)->timeStamp(), nikePlusUTC("2010-05-02T07:00:00Z"));
    EXPECT_DOUBLE_EQ(tempo.trackPointWithIndex(2)->distance().doubleValue(), 100);
    for (qint64 index = 0; index < 3; ++index)
        EXPECT_FALSE(tempo.trackPointWithIndex(index)->heartrate());

    const Activity& trackless = *data.data().activities().at(1);
    // The second run has no series, so it keeps its summary's date, duration and distance with no
    // track and one lap.
    EXPECT_EQ(trackless.countOfTrack(), 0);
    EXPECT_EQ(trackless.date(), nikePlusUTC("2010-05-03T08:30:00Z"));
    EXPECT_EQ(trackless.duration(), 600);
    EXPECT_EQ(trackless.distance(), 2000);
    EXPECT_EQ(trackless.originalLapData().size(), 1);

    TarvikDataImport refused;
    // A plusService root whose status is failure is refused, and the call returns false.
    EXPECT_FALSE(XMLImport::importXMLData(refused, "<plusService><status>failure</status></plusService>"));
    TarvikDataImport bad;
    // Unreadable time, duration and interval values still let the call return true, but they yield
    // no activity.
    EXPECT_TRUE(XMLImport::importXMLData(
        bad, "<sportsData><runSummary><time>x</time><duration>ten</duration></runSummary>"
             "<extendedDataList><extendedData dataType=\"distance\" intervalType=\"time\" intervalUnit=\"s\" "
             "intervalValue=\"nan\">1,2</extendedData></extendedDataList></sportsData>"));
    EXPECT_EQ(bad.data().countOfActivities(), 0);
}
