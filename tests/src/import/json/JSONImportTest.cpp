/*
 * Tests the JSON reader through a TarvikDataImport that holds only JSON readers. The tests cover
 * which byte texts are refused outright, the order in which an activity root and a service root
 * are tried, and how Nike+ service and activity documents become an activity with its track and
 * lap. They also check that a reader that refuses leaves nothing behind. Each check builds a fresh
 * import, so no state carries from one case to the next.
 */
#include "src/core/library/TarvikAthlete.h"
#include "tests/src/import/json/JSONTestSupport.h"

#include <QJsonArray>
#include <gtest/gtest.h>

using namespace tarvik::test;

namespace {

// Wraps raw member text in an object under an "activity" key, so nikeActivity("\"duration\": 1")
// yields {"activity": {"duration": 1}}; the text is pasted unchecked and must be valid member
// syntax for the result to parse.
QByteArray nikeActivity(const QByteArray& fields)
{
    return "{\"activity\": {" + fields + "}}";
}

} // namespace

TEST(JSONImport, TextThatIsNoObjectOrNoJSONIsRefused)
{
    // Among others: a top-level array, a bare number and string, a truncated object, 5000 nested
    // arrays, 3000 nested objects built by turning each space into "\"a\":{", an unrecognised root
    // key and empty input; each must be refused with no activity and no kept TCX start date.
    const QByteArray refused[] = {
        "[{\"activity\": {}}]",
        "42",
        "\"text\"",
        "{\"activity\": {\"startTimeUtc\": \"2014-06-02T17:30:00Z\", \"duration\": 6",
        "{\"plusService\": \"\xff\xfe\"}",
        QByteArray(5000, '[') + QByteArray(5000, ']'),
        "{" + QByteArray(3000, ' ').replace(' ', "\"a\":{") + QByteArray(3000, '}') + "}",
        "{\"unknown\": {}}",
        "",
    };
    for (const QByteArray& bytes : refused) {
        // Only the first 60 bytes go into the trace, so the 10000-byte nesting case stays readable
        // when it fails.
        SCOPED_TRACE(bytes.left(60).toStdString());
        auto data = jsonOnlyImport();
        EXPECT_FALSE(data->importFromData(bytes));
        EXPECT_EQ(data->data().countOfActivities(), 0);
        EXPECT_FALSE(data->kept().TCXStartDate);
    }
}

TEST(JSONImport, AnActivityDocumentIsTriedBeforeTheServiceDocument)
{
    // Trimming puts the opening brace at byte 0, which the inserts at position 1 below rely on to
    // land inside the root object.
    const QByteArray service = jsonFixture(QStringLiteral("nikeplus-service.json")).trimmed();
    ASSERT_FALSE(service.isEmpty());
    // Both roots: the activity document wins.
    QByteArray both = service;
    // The member ends in a comma so it comes before the fixture's own first member; with a start
    // time and a numeric duration the activity root is taken, and the service root's 2013 start is
    // not used.
    both.insert(1, "\"activity\": {\"startTimeUtc\": \"2014-06-02T17:30:00Z\", \"duration\": 60000},");
    auto data = jsonOnlyImport();
    ASSERT_TRUE(data->importFromData(both));
    ASSERT_EQ(data->data().countOfActivities(), 1);
    EXPECT_EQ(importedActivity(*data, 0).date(), utcDate(2014, 6, 2, 17, 30));

    // An activity document that answers no hands over to the service document, leaving nothing behind.
    QByteArray refusedFirst = service;
    // This activity has no startTimeUtc, which the activity reader refuses, as the first case of
    // NikePlusActivityDocument also shows; the extra SuuntoMovescount member, whose activities
    // value is a number, adds nothing, so only the service document's 2013 activity results.
    refusedFirst.insert(1, "\"activity\": {\"duration\": 60000, \"geo\": {\"waypoints\": [{\"lat\": 1, \"lon\": 2}]}},"
                           "\"SuuntoMovescount\": {\"activities\": 3},");
    data = jsonOnlyImport();
    ASSERT_TRUE(data->importFromData(refusedFirst));
    ASSERT_EQ(data->data().countOfActivities(), 1);
    EXPECT_EQ(importedActivity(*data, 0).date(), utcDate(2013, 5, 1, 6, 0));
}

TEST(JSONImport, NikePlusServiceDocumentGivesSeriesAtTheirIntervals)
{
    auto data = jsonOnlyImport();
    ASSERT_TRUE(data->importFromData(jsonFixture(QStringLiteral("nikeplus-service.json"))));
    ASSERT_EQ(data->data().countOfActivities(), 1);
    Activity& activity = importedActivity(*data, 0);
    EXPECT_EQ(activity.route(), QStringLiteral("River loop"));
    EXPECT_EQ(activity.notes(), QStringLiteral("Easy run"));
    EXPECT_EQ(activity.distance(), 5000);
    EXPECT_EQ(activity.duration(), 1800);
    EXPECT_EQ(activity.calories(), 310);
    // One point per second from 06:00:00, which the loop checks through index 24.
    ASSERT_EQ(activity.track()->size(), 25u);
    const QVariantMap lap = importedLap(*data, 0, 0);
    EXPECT_EQ(lap.value(QStringLiteral("distance")).toDouble(), 5000);
    EXPECT_EQ(lap.value(QStringLiteral("calories")).toLongLong(), 310);
    EXPECT_EQ(lap.value(QStringLiteral("totalTime")).toDouble(), 1800);
    for (size_t index = 0; index < 25; ++index) {
        SCOPED_TRACE(index);
        const TrackPoint& point = importedPoint(*data, 0, index);
        EXPECT_EQ(point.timeStamp(), utcDate(2013, 5, 1, 6, 0, int(index)));
        // Heart rate every 10 s until the three values run out; cadence on the first two points.
        const std::optional<double> heartrate = index == 0 ? 120 : index == 10 ? 125 : index == 20 ? 130 : std::optional<double>();
        EXPECT_EQ(point.heartrate() ? std::optional(point.heartrate().doubleValue()) : std::nullopt, heartrate);
        const std::optional<double> cadence = index < 2 ? std::optional<double>(80 + index) : std::nullopt;
        EXPECT_EQ(point.cadence() ? std::optional(point.cadence().doubleValue()) : std::nullopt, cadence);
        // The expected altitude is 400 plus the index, e.g. 402 at index 2, except index 3, where
        // it is 0.
        EXPECT_EQ(point.coordinate().altitude(), index == 3 ? 0 : 400 + double(index));
    }
}

TEST(JSONImport, NikePlusServiceDocumentWithoutWaypointsIsTrackless)
{
    QJsonObject root = jsonFixtureObject(QStringLiteral("nikeplus-service.json"));
    QJsonObject service = root.value(QLatin1String("plusService")).toObject();
    // An empty waypointList drops every waypoint but keeps the rest of the service record, so the
    // date, distance and single lap still come from it.
    service.insert(QStringLiteral("route"), QJsonObject{{QStringLiteral("waypointList"), QJsonArray()}});
    root.insert(QStringLiteral("plusService"), service);
    auto data = jsonOnlyImport();
    ASSERT_TRUE(data->importFromData(QJsonDocument(root).toJson()));
    ASSERT_EQ(data->data().countOfActivities(), 1);
    Activity& activity = importedActivity(*data, 0);
    // Passes whether the activity has no track at all or an empty one.
    EXPECT_FALSE(activity.track() && !activity.track()->empty());
    EXPECT_EQ(activity.date(), utcDate(2013, 5, 1, 6, 0));
    EXPECT_EQ(activity.distance(), 5000);
    EXPECT_EQ(activity.originalLapData().size(), 1);
}

TEST(JSONImport, NikePlusActivityDocument)
{
    auto data = jsonOnlyImport();
    ASSERT_TRUE(data->importFromData(jsonFixture(QStringLiteral("nikeplus-activity.json"))));
    ASSERT_EQ(data->data().countOfActivities(), 1);
    Activity& activity = importedActivity(*data, 0);
    EXPECT_EQ(activity.date(), utcDate(2014, 6, 2, 17, 30));
    // The activity document's distance is in metres already.
    EXPECT_EQ(activity.distance(), 5000);
    EXPECT_EQ(activity.duration(), 600);
    EXPECT_EQ(activity.calories(), 55);
    ASSERT_EQ(activity.track()->size(), 2u);
    EXPECT_EQ(importedPoint(*data, 0, 0).coordinate().altitude(), 34);
    EXPECT_EQ(importedPoint(*data, 0, 1).coordinate().altitude(), 0);

    // Each case is one activity object wrapped by nikeActivity; taken says whether it is accepted.
    // A start time and a numeric duration are both needed, since missing either one or giving the
    // duration as text imports nothing.
    struct Case {
        const char* fields;
        bool taken;
    } cases[] = {
        {"\"duration\": 1000, \"geo\": {\"waypoints\": [{\"lat\": 1, \"lon\": 2}]}", false},
        {"\"startTimeUtc\": \"2014-06-02T17:30:00Z\", \"duration\": 60000", true},
        {"\"startTimeUtc\": \"2014-06-02T17:30:00Z\"", false},
        {"\"startTimeUtc\": \"2014-06-02T17:30:00Z\", \"duration\": \"60000\"", false},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.fields);
        auto one = jsonOnlyImport();
        EXPECT_EQ(one->importFromData(nikeActivity(entry.fields)), entry.taken);
        EXPECT_EQ(one->data().countOfActivities(), entry.taken ? 1 : 0);
    }
}

TEST(JSONImport, AByteOrderMarkIsSkipped)
{
    auto data = jsonOnlyImport();
    // The same fixture that NikePlusActivityDocument reads, with the three byte-order-mark bytes
    // in front; only acceptance is checked.
    EXPECT_TRUE(data->importFromData("\xEF\xBB\xBF" + jsonFixture(QStringLiteral("nikeplus-activity.json"))));
}

TEST(JSONImport, ARefusedReaderLeavesNoLogItem)
{
    ImportReaders readers;
    // The reader adds a weight item and then answers false; the count check below requires the
    // import to discard what a refusing reader added.
    readers.json = [](TarvikDataImport& data, const QByteArray&) {
        data.data().athlete()->appendToWeightHistory(
            std::make_shared<TarvikAthleteWeightHistoryItem>(platform::Date(1000)));
        return false;
    };
    TarvikDataImport data(std::move(readers), nullptr);
    EXPECT_FALSE(data.importFromData("{}"));
    EXPECT_EQ(data.data().athlete()->countOfWeightHistory(), 0);
}

// A byte-order mark at the start of a key is read as nothing by the downloaded-map path; the
// bytes must import the same.
TEST(JSONImport, AKeyStartingWithAByteOrderMarkImportsAsTheMapDoes)
{
    const QByteArray bytes = "{\"\xEF\xBB\xBFRunKeeper\": {\"activities\": [{\"start_time\": \"Tue, 1 Mar 2011 07:00:00\","
                             " \"duration\": 600, \"total_distance\": 2000, \"type\": \"Running\"}]}}";
    auto fromBytes = jsonOnlyImport();
    auto fromMap = jsonOnlyImport();
    const bool taken = fromBytes->importFromData(bytes);
    // The map path gets the same bytes, parsed by QJsonDocument and turned into a QVariantMap, so
    // acceptance and activity count must match between the two paths, and the bytes must be
    // accepted.
    EXPECT_EQ(taken, fromMap->importFromObject(QJsonDocument::fromJson(bytes).object().toVariantMap()));
    EXPECT_EQ(fromBytes->data().countOfActivities(), fromMap->data().countOfActivities());
    EXPECT_TRUE(taken);
}
