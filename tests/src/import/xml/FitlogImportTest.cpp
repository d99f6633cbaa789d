/*
 * Checks the SportTracks fitlog reader. A fixture provides a tracked run, a trackless activity and
 * one that forms nothing; inline workbooks cover empty activities, where the name and category go
 * under each option, a root without activities, and values that cannot be read. fitlogWith wraps
 * activity elements in the workbook and athlete log roots, and fitlogUTC gives expected dates
 * through the reader's own date parser.
 */
#include "src/core/model/Activity.h"
#include "src/core/model/WeatherData.h"
#include "src/import/TarvikDataImport.h"
#include "src/import/xml/XMLImport.h"
#include "src/import/xml/XMLValues.h"
#include "tests/support/TestData.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

QByteArray fitlogFixture()
{
    QFile file(tarvik::test::fixturePath(QStringLiteral("import/xml/sporttracks.fitlog")));
    // Gives an empty array if the fixture cannot be opened.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray fitlogWith(const QByteArray& activities)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<FitnessWorkbook><AthleteLog>" + activities +
           "</AthleteLog></FitnessWorkbook>\n";
}

platform::Date fitlogUTC(const char* text)
{
    return *XMLImport::dateFromGPSText(text);
}

} // namespace

TEST(FitlogImport, SummaryLapsSplitsAndTrackOfAnActivity)
{
    TarvikDataImport data;
    // The name is imported as the route, which the run's route below reflects.
    data.options().importFitlogNameAsRoute = true;
    data.options().fitlogCategoryImportOption = 1;
    ASSERT_TRUE(data.importFromData(fitlogFixture()));
    // The second activity's track has no readable start: it is trackless. The third has no
    // positive duration and forms nothing.
    ASSERT_EQ(data.data().countOfActivities(), 2);
    const Activity& run = *data.data().activities().at(0);
    EXPECT_EQ(run.date(), fitlogUTC("2012-06-02T07:00:00Z"));
    EXPECT_EQ(run.duration(), 1500);
    EXPECT_EQ(run.distance(), 4200);
    EXPECT_EQ(run.calories(), 420);
    EXPECT_EQ(run.location(), QStringLiteral("Riverside"));
    EXPECT_EQ(run.route(), QStringLiteral("Morning loop"));
    EXPECT_EQ(run.activityTypeId(), QStringLiteral("Running"));
    EXPECT_EQ(run.notes(), QStringLiteral("Felt good"));
    EXPECT_EQ(run.importEquipmentIds(), (QStringList{QStringLiteral("Trail shoes"), QStringLiteral("HR strap")}));
    EXPECT_EQ(run.weatherData()->condition(), QStringLiteral("partly cloudy"));
    EXPECT_EQ(run.weatherData()->temperature(), 14.5);

    // Points without "tm", or with nothing but a latitude, are skipped.
    ASSERT_EQ(run.countOfTrack(), 4);
    // The first point carries position, altitude, cadence and power.
    const TrackPoint& first = *run.trackPointWithIndex(0);
    EXPECT_EQ(first.coordinate().latitude(), 46.05);
    EXPECT_EQ(first.coordinate().altitude(), 300);
    EXPECT_EQ(first.cadence().doubleValue(), 85);
    EXPECT_EQ(first.power().doubleValue(), 200);
    const TrackPoint& heartOnly = *run.trackPointWithIndex(1);
    EXPECT_EQ(heartOnly.timeStamp(), fitlogUTC("2012-06-02T07:10:00Z"));
    // A point with a heart rate but no position keeps latitude and longitude at 0, and its heart
    // rate stays an integer value.
    EXPECT_EQ(heartOnly.coordinate().latitude(), 0);
    EXPECT_EQ(heartOnly.coordinate().longitude(), 0);
    EXPECT_TRUE(heartOnly.heartrate().isInteger());
    EXPECT_EQ(heartOnly.heartrate().doubleValue(), 142);
    EXPECT_EQ(run.trackPointWithIndex(2)->distance().doubleValue(), 3400);
    EXPECT_EQ(run.trackPointWithIndex(3)->cadence().doubleValue(), 90);

    // The three laps with a start are splits, the first included; the one without is skipped,
    // and the last, which holds no figures, gives no lap record.
    std::vector<bool> splits;
    for (qint64 index = 0; index < run.countOfTrack(); ++index)
        splits.push_back(run.trackPointWithIndex(index)->isSplitPoint());
    EXPECT_EQ(splits, (std::vector<bool>{true, true, true, false}));
    // Two lap records are expected: the first with time, distance, calories and heart rates, the
    // second with time, cadence and power. totalTime and distance are doubles and the rest 64-bit
    // integers.
    ASSERT_EQ(run.originalLapData().size(), 2);
    EXPECT_EQ(run.originalLapData().at(0).toMap(),
              (QVariantMap{{QStringLiteral("totalTime"), 600.0},
                           {QStringLiteral("distance"), 1700.5},
                           {QStringLiteral("calories"), qint64(140)},
                           {QStringLiteral("avgHeartrate"), qint64(140)},
                           {QStringLiteral("maxHeartrate"), qint64(155)}}));
    EXPECT_EQ(run.originalLapData().at(1).toMap(),
              (QVariantMap{{QStringLiteral("totalTime"), 600.0},
                           {QStringLiteral("avgCadence"), qint64(88)},
                           {QStringLiteral("maxCadence"), qint64(95)},
                           {QStringLiteral("avgPower"), qint64(250)},
                           {QStringLiteral("maxPower"), qint64(400)}}));

    // Trackless: an unknown condition falls back to the element's text; without a location
    // the name is the location.
    const Activity& pool = *data.data().activities().at(1);
    EXPECT_EQ(pool.countOfTrack(), 0);
    EXPECT_EQ(pool.date(), fitlogUTC("2012-06-03T16:30:00Z"));
    EXPECT_EQ(pool.duration(), 3600);
    EXPECT_EQ(pool.distance(), 2000);
    EXPECT_EQ(pool.location(), QStringLiteral("Pool"));
    // The name is imported as the route, yet here it went to the location, so no route is set.
    EXPECT_FALSE(pool.route());
    EXPECT_EQ(pool.weatherData()->condition(), QStringLiteral("light rain"));
}

TEST(FitlogImport, EmptyActivitiesOnlyWithTheOption)
{
    // The first activity has zero duration and a known condition; the second has no start.
    const QByteArray empty = fitlogWith("<Activity StartTime=\"2012-06-04T07:00:00Z\"><Duration TotalSeconds=\"0\"/>"
                                        "<Weather Conditions=\"Frosty\"/></Activity><Activity/>");
    TarvikDataImport without;
    // Returns true even though no activity forms: the data was read.
    EXPECT_TRUE(XMLImport::importXMLData(without, empty));
    EXPECT_EQ(without.data().countOfActivities(), 0);

    TarvikDataImport with;
    with.options().importEmptyActivities = true;
    EXPECT_TRUE(XMLImport::importXMLData(with, empty));
    // The activity without a start still forms nothing.
    ASSERT_EQ(with.data().countOfActivities(), 1);
    // "Frosty" is a recognised condition that maps to "clear", unlike the pool's unknown
    // condition, which kept its text.
    EXPECT_EQ(with.data().activities().first()->weatherData()->condition(), QStringLiteral("clear"));
}

TEST(FitlogImport, CategoryAndNameGoWhereTheOptionsSay)
{
    const QByteArray withLocation = fitlogWith("<Activity StartTime=\"2012-06-04T07:00:00Z\"><Duration TotalSeconds="
                                               "\"60\"/><Name>Hills</Name><Location Name=\"Park\"/><Category "
                                               "Name=\"Training\"/></Activity>");
    QByteArray withoutLocation = withLocation;
    withoutLocation.replace("<Location Name=\"Park\"/>", "");
    struct Case {
        quint64 category;
        bool nameAsRoute;
        bool located;
        QString location, route;
        QStringList tags;
    };
    const QString park = QStringLiteral("Park"), hills = QStringLiteral("Hills"), training = QStringLiteral("Training");
    // With importFitlogNameAsRoute, the name becomes the route, or the location when none is
    // given. Without it, the name becomes a tag under options 0 and 1, while option 2 tags the
    // category instead and the name appears nowhere.
    const Case cases[] = {
        {0, true, true, park, hills, {}},
        {0, true, false, hills, {}, {}},
        {0, false, true, park, {}, {hills}},
        {2, false, true, park, {}, {training}},
        {2, true, false, hills, {}, {training}},
        {1, false, false, {}, {}, {hills}},
    };
    for (const Case& item : cases) {
        // The trace prints the three option values, so a failing row can be identified.
        SCOPED_TRACE(testing::Message() << item.category << item.nameAsRoute << item.located);
        TarvikDataImport data;
        data.options().fitlogCategoryImportOption = item.category;
        data.options().importFitlogNameAsRoute = item.nameAsRoute;
        ASSERT_TRUE(XMLImport::importXMLData(data, item.located ? withLocation : withoutLocation));
        ASSERT_EQ(data.data().countOfActivities(), 1);
        const Activity& activity = *data.data().activities().first();
        EXPECT_EQ(activity.location().value_or(QString()), item.location);
        EXPECT_EQ(activity.route().value_or(QString()), item.route);
        EXPECT_EQ(activity.tags(), item.tags);
    }
}

TEST(FitlogImport, RootWithoutActivitiesIsRefusedAndBadValuesAreSkipped)
{
    TarvikDataImport refused;
    // A workbook with no activity elements is refused.
    EXPECT_FALSE(XMLImport::importXMLData(refused, "<FitnessWorkbook><AthleteLog/></FitnessWorkbook>"));

    const QByteArray bad = fitlogWith(
        "<Activity StartTime=\"later\"><Duration TotalSeconds=\"long\"/><Calories TotalCal=\"x\"/>"
        "<Track StartTime=\"2012-06-04T07:00:00Z\"><pt tm=\"nan\" hr=\"120\"/><pt tm=\"soon\" hr=\"abc\"/>"
        "<pt tm=\"5\" lat=\"north\" lon=\"east\"/></Track></Activity>");
    TarvikDataImport data;
    // An unreadable start, duration and calories do not refuse the data; the points are timed from
    // the track's own start.
    EXPECT_TRUE(XMLImport::importXMLData(data, bad));
    ASSERT_EQ(data.data().countOfActivities(), 1);
    const Activity& activity = *data.data().activities().first();
    // A time that is no finite number is skipped; text elsewhere reads as 0.
    ASSERT_EQ(activity.countOfTrack(), 2);
    // hr="abc" reads as 0 on the point whose time "soon" also read as 0.
    EXPECT_EQ(activity.trackPointWithIndex(0)->heartrate().doubleValue(), 0);
    EXPECT_EQ(activity.trackPointWithIndex(1)->timeStamp(), fitlogUTC("2012-06-04T07:00:05Z"));
}
