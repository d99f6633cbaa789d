/*
 * Tests the TCX import on small built documents and, when the sample set is present, on real
 * files. The built cases cover dropping time-only points and turning runs of them into forced
 * stops, filling lap distances from the track, trackless activities, and the History layout. The
 * sample cases check that every file imports, and that one activity exported as both TCX and GPX
 * gives the same track.
 */
#include "src/import/TarvikDataImport.h"
#include "src/import/xml/XMLImport.h"
#include "tests/support/TestData.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using tarvik::test::readSample;

namespace {

// Wraps activity elements in a namespaced TrainingCenterDatabase root and an Activities element.
QByteArray tcx(const QByteArray& activities)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TrainingCenterDatabase "
           "xmlns=\"http://www.garmin.com/xmlschemas/TrainingCenterDatabase/v2\">\n<Activities>" +
           activities + "</Activities></TrainingCenterDatabase>\n";
}

// Builds a trackpoint with only a time, at 10:00:(10 + second). The second must stay within 0–49
// so the seconds field stays two digits and valid.
QByteArray timeOnly(int second)
{
    return "<Trackpoint><Time>2020-05-01T10:00:" + QByteArray::number(10 + second) + "Z</Time></Trackpoint>";
}

// Builds a full trackpoint on the same time base with a fixed position; extra defaults to a
// distance of 5 m.
QByteArray withData(int second, const QByteArray& extra = "<DistanceMeters>5</DistanceMeters>")
{
    return "<Trackpoint><Time>2020-05-01T10:00:" + QByteArray::number(10 + second) +
           "Z</Time><Position><LatitudeDegrees>46.1</LatitudeDegrees><LongitudeDegrees>14.5</LongitudeDegrees>"
           "</Position>" + extra + "</Trackpoint>";
}

} // namespace

TEST(TCXImport, RunsOfTimeOnlyPointsMakeForcedStopsAndHeartRatesReadTheirValue)
{
    // Points at 10, 12 and 15 s carry data, while those at 11, 13 and 14 s carry only a time. The
    // last point, at 16 s, has a latitude but no longitude.
    const QByteArray lap = "<Lap StartTime=\"2020-05-01T10:00:10Z\"><TotalTimeSeconds>40</TotalTimeSeconds><Track>" +
                           withData(0, "<HeartRateBpm>\n  <Value>140</Value>\n</HeartRateBpm>") + timeOnly(1) +
                           withData(2) + timeOnly(3) + timeOnly(4) + withData(5) +
                           "<Trackpoint><Time>2020-05-01T10:00:16Z</Time><Position><LatitudeDegrees>46.1"
                           "</LatitudeDegrees></Position></Trackpoint></Track></Lap>";
    TarvikDataImport data;
    ASSERT_TRUE(XMLImport::importXMLData(data, tcx("<Activity Sport=\"OTHER\">" + lap + "</Activity>")));
    ASSERT_EQ(data.data().countOfActivities(), 1);
    Activity& activity = *data.data().activities().first();
    // Only the three points with data remain; neither the time-only points nor the half position
    // adds a point.
    ASSERT_EQ(activity.countOfTrack(), 3);
    EXPECT_EQ(activity.trackPointWithIndex(0)->heartrate().doubleValue(), 140);
    EXPECT_TRUE(activity.trackPointWithIndex(0)->isSplitPoint());
    // A single time-only point between kept points gives no forced stop, but the two before the
    // third kept point do.
    EXPECT_FALSE(activity.trackPointWithIndex(1)->isForcedStop());
    EXPECT_TRUE(activity.trackPointWithIndex(2)->isForcedStop());
}

TEST(TCXImport, LapDistancesFilledOnlyWhereTheSummaryHasNone)
{
    // The first lap has no summary distance, and its points run from 0 to 100 m. The second lap
    // has a summary of 90 m and one point at 250 m.
    const QByteArray laps =
        "<Lap StartTime=\"2020-05-01T10:00:10Z\"><Track>" + withData(0, "<DistanceMeters>0</DistanceMeters>") +
        withData(1, "<DistanceMeters>100</DistanceMeters>") + "</Track></Lap>"
        "<Lap StartTime=\"2020-05-01T10:00:12Z\"><DistanceMeters>90</DistanceMeters><Track>" +
        withData(2, "<DistanceMeters>250</DistanceMeters>") + "</Track></Lap>";
    TarvikDataImport data;
    ASSERT_TRUE(XMLImport::importXMLData(data, tcx("<Activity Sport=\"Running\">" + laps + "</Activity>")));
    ASSERT_EQ(data.data().countOfActivities(), 1);
    const QVariantList lapData = data.data().activities().first()->originalLapData();
    ASSERT_EQ(lapData.size(), 2);
    // The first lap's distance is taken from its track, 100 − 0 = 100. The second lap keeps 90
    // rather than the 150 its track would give.
    EXPECT_DOUBLE_EQ(lapData.at(0).toMap().value(QStringLiteral("distance")).toDouble(), 100);
    EXPECT_DOUBLE_EQ(lapData.at(1).toMap().value(QStringLiteral("distance")).toDouble(), 90);
}

TEST(TCXImport, TimeOnlyActivitiesBecomeTracklessWithTheLapTotalOrTheElapsedSeconds)
{
    // Both activities have only time points: one at 10 and 15 s, the other at 10 and 50 s.
    const QByteArray withTotal = "<Activity Sport=\"Running\"><Lap StartTime=\"2020-05-01T10:00:10Z\">"
                                 "<TotalTimeSeconds>600</TotalTimeSeconds><Track>" +
                                 timeOnly(0) + timeOnly(5) + "</Track></Lap></Activity>";
    const QByteArray withoutTotal = "<Activity Sport=\"Running\"><Lap StartTime=\"2020-05-01T10:00:10Z\"><Track>" +
                                    timeOnly(0) + timeOnly(40) + "</Track></Lap></Activity>";
    // With a lap total, the duration is that total, 600 s. Without one, it is the span of the
    // times, 50 − 10 = 40 s.
    for (const auto& [activity, seconds] : {std::pair{withTotal, 600.0}, std::pair{withoutTotal, 40.0}}) {
        TarvikDataImport data;
        ASSERT_TRUE(XMLImport::importXMLData(data, tcx(activity)));
        ASSERT_EQ(data.data().countOfActivities(), 1);
        EXPECT_EQ(data.data().activities().first()->countOfTrack(), 0);
        EXPECT_EQ(data.data().activities().first()->duration(), seconds);
    }
}

TEST(TCXImport, HistoryFormGivesOneActivityPerTrack)
{
    // One lap holding two Track elements under History, Running and Run, with no namespace.
    const QByteArray history =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TrainingCenterDatabase><History><Running><Run><Lap><Track>" +
        withData(0) + withData(1) + "</Track><Track>" + withData(3) + "</Track></Lap></Run></Running></History>"
        "</TrainingCenterDatabase>";
    TarvikDataImport data;
    ASSERT_TRUE(XMLImport::importXMLData(data, history));
    // Each Track becomes its own activity, with 2 and 1 points.
    ASSERT_EQ(data.data().countOfActivities(), 2);
    EXPECT_EQ(data.data().activities().at(0)->countOfTrack(), 2);
    EXPECT_EQ(data.data().activities().at(1)->countOfTrack(), 1);
}

TEST(TCXImport, EveryTCXSampleImports)
{
    TARVIK_REQUIRE_SAMPLES();
    const QDir folder(tarvik::test::samplePath(QStringLiteral("tcx")));
    const QStringList files = folder.entryList({QStringLiteral("*.tcx")}, QDir::Files, QDir::Name);
    // At least five files must be found, so an empty or wrong folder fails instead of passing with
    // nothing checked.
    ASSERT_GE(files.size(), 5);
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        TarvikDataImport data;
        EXPECT_TRUE(XMLImport::importXMLData(data, readSample(QStringLiteral("tcx/") + name)));
        ASSERT_GE(data.data().countOfActivities(), 1);
        // Each file must give at least one activity, and its first activity must have a track.
        EXPECT_GT(data.data().activities().first()->countOfTrack(), 0);
    }
}

TEST(TCXImport, GarminTCXAndGPXOfOneActivityGiveTheSameTrack)
{
    TARVIK_REQUIRE_SAMPLES();
    TarvikDataImport fromTCX, fromGPX;
    ASSERT_TRUE(XMLImport::importXMLData(fromTCX, readSample(QStringLiteral("same-activity/activity_4801048867.tcx"))));
    ASSERT_TRUE(XMLImport::importXMLData(fromGPX, readSample(QStringLiteral("same-activity/activity_4801048867.gpx"))));
    ASSERT_EQ(fromTCX.data().countOfActivities(), 1);
    Activity& a = *fromTCX.data().activities().first();
    Activity& b = *fromGPX.data().activities().first();
    // Both imports must give 5159 points, so the indices pair up one to one.
    ASSERT_EQ(a.countOfTrack(), 5159);
    ASSERT_EQ(b.countOfTrack(), 5159);
    for (qint64 index = 0; index < a.countOfTrack(); ++index) {
        const TrackPoint& p = *a.trackPointWithIndex(index);
        const TrackPoint& q = *b.trackPointWithIndex(index);
        // Time stamps must match exactly, and ASSERT ends the test at the first mismatch instead
        // of reporting every later pair.
        ASSERT_EQ(p.timeStamp(), q.timeStamp()) << index;
        // Latitude must agree to within 1e-6 degrees and altitude to within 0.2. Heart rates are
        // compared only where both files have one.
        EXPECT_NEAR(p.coordinate().latitude(), q.coordinate().latitude(), 1e-6);
        EXPECT_NEAR(p.coordinate().altitude(), q.coordinate().altitude(), 0.2);
        if (p.heartrate().isPresent() && q.heartrate().isPresent()) {
            EXPECT_EQ(p.heartrate().doubleValue(), q.heartrate().doubleValue());
        }
    }
}
