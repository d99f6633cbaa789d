/*
 * Tests the XML importer end to end. Raw bytes go through XMLImport::importXMLData into a fresh
 * TarvikDataImport, and each test reads back the activities it built, with their track points,
 * notes and flags. The anonymous helpers build GPX and TCX documents by joining strings, so each
 * test decides exactly which elements appear. Other tests call the importer's lower-level pieces
 * directly: the prolog scan and rerooting, the refusal of JSON and plain text, the splitting of
 * track names and the weather mapping. Tests that read real exports begin with
 * TARVIK_REQUIRE_SAMPLES.
 */
#include "src/import/TarvikDataImport.h"
#include "src/import/xml/XMLImport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestData.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using tarvik::test::readSample;

namespace {

// Wraps body in an XML declaration and a root element that declares the GPX 1.1 default namespace.
// With root "gpx:gpx" the prefix is bound by no xmlns attribute in the document.
QByteArray gpx(const QByteArray& body, const QByteArray& root = "gpx")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root +
           " version=\"1.1\" creator=\"test\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n" + body + "\n</" + root +
           ">\n";
}

// Builds a TCX document with no namespace at all, holding the given activities directly under
// Activities.
QByteArray bareTcx(const QByteArray& activities)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TrainingCenterDatabase><Activities>" + activities +
           "</Activities></TrainingCenterDatabase>";
}

// Derives both latitude and time from second, so point(3) gives lat 46.3 and time 10:00:13Z. Times
// stay valid two-digit seconds for second 0 to 49, and larger arguments give later times. extra
// goes before the time element, and tag switches between track and route points.
QByteArray point(int second, const QByteArray& extra = {}, const QByteArray& tag = "trkpt")
{
    return "<" + tag + " lat=\"46." + QByteArray::number(second) + "\" lon=\"14.5\">" + extra +
           "<time>2020-05-01T10:00:" + QByteArray::number(10 + second) + "Z</time></" + tag + ">";
}

// Takes no bounds precaution of its own, so callers assert countOfActivities before using it.
Activity& activityAt(TarvikDataImport& data, qsizetype index)
{
    return *data.data().activities().at(index);
}

} // namespace

TEST(XMLImport, PrologRangeNeedsEightyOneBytesAndSkipsCommentsAndByteOrderMarks)
{
    const QByteArray declaration = "<?xml version=\"1.0\"?>";
    const QByteArray padded = declaration + "<root>" + QByteArray(80, ' ') + "</root>";
    // With enough bytes, the range ends right after the 21-byte declaration, where the root
    // begins.
    EXPECT_EQ(XMLImport::rangeOfXMLHeaderInData(padded), declaration.size());
    // 80 bytes are one short of the 81 the scan needs, so the same prefix gives no range.
    EXPECT_FALSE(XMLImport::rangeOfXMLHeaderInData(padded.left(80)));

    const QByteArray commented = declaration + "<!-- note --><root>" + QByteArray(80, ' ') + "</root>";
    // A comment after the declaration belongs to the prolog, so the range stretches to the root's
    // opening tag.
    EXPECT_EQ(XMLImport::rangeOfXMLHeaderInData(commented), commented.indexOf("<root>"));

    const QByteArray bom = "\xEF\xBB\xBF" + padded;
    // The three bytes of the byte order mark count toward the range.
    EXPECT_EQ(XMLImport::rangeOfXMLHeaderInData(bom), declaration.size() + 3);
    const std::optional<QByteArray> rerooted = XMLImport::rerootXMLData(bom);
    ASSERT_TRUE(rerooted);
    // Rerooting keeps the byte order mark and the declaration in front, then wraps the old root in
    // a fixroot element.
    EXPECT_TRUE(rerooted->startsWith("\xEF\xBB\xBF" + declaration + "<fixroot><root>"));
    EXPECT_TRUE(rerooted->endsWith("</root></fixroot>"));

    // The root must start within the first 74 bytes.
    const QByteArray late = declaration + "<!--" + QByteArray(60, '-') + "--><root>" + QByteArray(80, ' ') + "</root>";
    // Here the root starts at offset 88 (21 bytes of declaration, then 4 + 60 + 3 bytes of
    // comment), which is past that limit.
    EXPECT_FALSE(XMLImport::rangeOfXMLHeaderInData(late));
}

TEST(XMLImport, BadInputIsRefusedWithoutACrash)
{
    // Each input is malformed in its own way: no markup, an unclosed element, an external entity
    // reference, thousands of unmatched '<', non-numeric coordinates and elevation, nested entity
    // definitions, 200000-deep nesting in both GPX and TCX, and a non-numeric lap time.
    const QList<QByteArray> inputs = {
        "not xml at all, just some words that are long enough to be looked at as a prolog or not",
        gpx("<trk><trkseg>" + point(1) + "</trkseg>"), // unclosed
        "<?xml version=\"1.0\"?><!DOCTYPE gpx [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><gpx><trk><trkseg>"
        "<trkpt lat=\"1\" lon=\"2\"><name>&x;</name></trkpt></trkseg></trk></gpx>",
        "<?xml version=\"1.0\"?>" + QByteArray(5000, '<') + QByteArray("a>"),
        gpx("<trk><trkseg><trkpt lat=\"abc\" lon=\"def\"><ele>high</ele></trkpt></trkseg></trk>"),
        "<?xml version=\"1.0\"?><!DOCTYPE gpx [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">]><gpx><trk><name>&c;&c;&c;</name></trk></gpx>",
        gpx(QByteArray("<trk>").repeated(200000) + QByteArray("</trk>").repeated(200000)),
        bareTcx(QByteArray("<Activity>").repeated(200000) + QByteArray("</Activity>").repeated(200000)),
        bareTcx("<Activity Sport=\"Running\"><Lap StartTime=\"x\"><TotalTimeSeconds>ten</TotalTimeSeconds></Lap></Activity>"),
    };
    // The return value is ignored. The test only requires the import to come back and leave no
    // activity with more than one point.
    for (const QByteArray& input : inputs) {
        TarvikDataImport data;
        XMLImport::importXMLData(data, input);
        for (const auto& activity : data.data().activities())
            EXPECT_LE(activity->countOfTrack(), 1);
    }
}

TEST(XMLImport, UnparsableDataLogsTheParsersErrorAndTheNextFileParsesAgain)
{
    tarvik::test::LogCapture log;
    TarvikDataImport data;
    const QByteArray broken = gpx("<trk><trkseg>" + point(1) + "</trkseg>"); // unclosed
    // The unclosed track makes the parse fail, and exactly one line is logged, holding the
    // parser's message and an offset.
    EXPECT_FALSE(XMLImport::importXMLData(data, broken));
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines.first().startsWith(QStringLiteral("Error in XML document: "))) << log.lines.first().toStdString();
    EXPECT_TRUE(log.lines.first().contains(QStringLiteral(" at offset "))) << log.lines.first().toStdString();
    // The parse buffer this thread keeps holds nothing of the refused file.
    EXPECT_TRUE(XMLImport::importXMLData(data, gpx("<trk><trkseg>" + point(1) + point(2) + "</trkseg></trk>")));
    // The same TarvikDataImport is reused, so a count of one also shows that the failed import
    // added no activity.
    ASSERT_EQ(data.data().countOfActivities(), 1);
    EXPECT_EQ(activityAt(data, 0).countOfTrack(), 2);
}

TEST(XMLImport, JSONAndPlainTextAreRefusedWithoutAParse)
{
    tarvik::test::LogCapture log;
    TarvikDataImport data;
    // A byte order mark or whitespace in front of '{' or '[' still counts as JSON. The last entry
    // is comma-separated text with no markup at all.
    const QList<QByteArray> texts{"\xEF\xBB\xBF {\"a\": \"<b>\"}", "\n\t[1, 2]", "{", "Date,Time,HR\n1,2,3\n"};
    for (const QByteArray& text : texts) {
        // Each text is refused three ways: by the cheap check, by parseXMLData returning nothing,
        // and by the full import, which logs one line.
        EXPECT_TRUE(XMLImport::cannotBeXML(text));
        EXPECT_FALSE(XMLImport::parseXMLData(text));
        EXPECT_FALSE(XMLImport::importXMLData(data, text));
    }
    // Refused with the parser's own words, as if it had read them.
    ASSERT_EQ(log.lines.size(), texts.size());
    // The last text is 19 bytes long, and that length appears as the offset in the parser's
    // wording.
    EXPECT_EQ(log.lines.last(), QStringLiteral("Error in XML document: No document element found at offset 19"));
    EXPECT_TRUE(XMLImport::isJSONText("\xEF\xBB\xBF {}"));
    EXPECT_FALSE(XMLImport::isJSONText(gpx("<trk/>")));
    // Whitespace alone does not count as JSON text.
    EXPECT_FALSE(XMLImport::isJSONText(" "));
    // Leading text before a root is XML to the parser, and stays so.
    EXPECT_FALSE(XMLImport::cannotBeXML("junk before the root " + gpx("<trk/>")));
}

TEST(XMLImport, GPXNamesSegmentsAndInheritedNotes)
{
    // Three tracks. The first has segments of two, two and one points. The second has no name. The
    // third has a description and a point with no lon attribute.
    const QByteArray body = "<trk><name>Evening ride ---- Biking</name><trkseg>" + point(1) + point(2) +
                            "</trkseg><trkseg>" + point(3) + point(4) + "</trkseg><trkseg>" + point(5) +
                            "</trkseg></trk>\n<trk><trkseg>" + point(6) + point(7) + "</trkseg></trk>\n"
                            "<trk><name>Morning</name><desc>Described</desc><trkseg>" + point(8) +
                            "<trkpt lat=\"46.9\"><time>2020-05-01T10:00:30Z</time></trkpt></trkseg></trk>";
    TarvikDataImport data;
    ASSERT_TRUE(XMLImport::importXMLData(data, gpx(body)));
    // Each trk element becomes its own activity.
    ASSERT_EQ(data.data().countOfActivities(), 3);
    Activity& first = activityAt(data, 0);
    // The " ---- Biking" suffix is split off the name, and only the part before it becomes the
    // notes.
    EXPECT_EQ(first.notes(), QStringLiteral("Evening ride"));
    ASSERT_EQ(first.countOfTrack(), 5);
    std::vector<bool> stops;
    for (qint64 index = 0; index < first.countOfTrack(); ++index)
        stops.push_back(first.trackPointWithIndex(index)->isForcedStop());
    // Only the first point of a segment after the first is a forced stop. Indices 2 and 4 begin
    // the second and third segments.
    EXPECT_EQ(stops, (std::vector<bool>{false, false, true, false, true}));
    // The nameless second track takes the notes of the track before it.
    EXPECT_EQ(activityAt(data, 1).notes(), QStringLiteral("Evening ride"));
    // When a track has both, the desc text, not the name, becomes the notes.
    EXPECT_EQ(activityAt(data, 2).notes(), QStringLiteral("Described"));
    EXPECT_EQ(activityAt(data, 2).countOfTrack(), 1); // the point without longitude is skipped

    // Both parts trimmed, so that the type an export writes after " ---- " is found again.
    const QList<std::tuple<QString, QString, QString>> names = {
        {QStringLiteral("Evening ride"), QStringLiteral("Evening ride"), QString()},
        {QStringLiteral("Evening ride ---- Biking"), QStringLiteral("Evening ride"), QStringLiteral("Biking")},
        {QStringLiteral("Lake----"), QStringLiteral("Lake"), QString()},
    };
    // A name without the separator becomes the notes and gives no type. "Lake----" shows that the
    // separator is found without its surrounding spaces, and that an empty remainder gives no
    // type.
    for (const auto& [name, expectedNotes, expectedType] : names) {
        QString notes, type;
        XMLImport::decodeiPhoneGPXName(name, notes, type);
        EXPECT_EQ(notes, expectedNotes);
        EXPECT_EQ(type, expectedType);
    }
}

TEST(XMLImport, RoutesAndTheNamespacedForm)
{
    // Two rte elements with three route points in all. Only the second point carries an elevation.
    const QByteArray routes = "<rte>" + point(1, {}, "rtept") + point(2, "<ele>12.5</ele>", "rtept") + "</rte><rte>" +
                              point(3, {}, "rtept") + "</rte>";
    TarvikDataImport data;
    ASSERT_TRUE(XMLImport::importXMLData(data, gpx(routes)));
    // All routes of the document go into one activity, while each track got its own.
    ASSERT_EQ(data.data().countOfActivities(), 1);
    Activity& activity = activityAt(data, 0);
    ASSERT_EQ(activity.countOfTrack(), 3);
    // A point without ele gets altitude 0.
    EXPECT_EQ(activity.trackPointWithIndex(0)->coordinate().altitude(), 0.0);
    EXPECT_DOUBLE_EQ(activity.trackPointWithIndex(1)->coordinate().altitude(), 12.5);

    QByteArray prefixed = routes;
    prefixed.replace("<rte", "<gpx:rte").replace("</rte", "</gpx:rte");
    TarvikDataImport refused;
    // Prefixed route elements are not taken, so a document holding only such routes imports
    // nothing.
    EXPECT_FALSE(XMLImport::importXMLData(refused, gpx(prefixed, "gpx:gpx")));

    QByteArray track = "<trk><trkseg>" + point(1) + point(2) + "</trkseg></trk>";
    // Replacing "<t" and "</t" prefixes trk, trkseg, trkpt and time alike.
    track.replace("<t", "<gpx:t").replace("</t", "</gpx:t");
    TarvikDataImport namespaced;
    ASSERT_TRUE(XMLImport::importXMLData(namespaced, gpx(track, "gpx:gpx")));
    ASSERT_EQ(namespaced.data().countOfActivities(), 1);
    EXPECT_EQ(activityAt(namespaced, 0).countOfTrack(), 2);
}

TEST(XMLImport, SportTracksHeartRatesMatchByTimeTextAndWeatherMaps)
{
    // The st: prefix is bound by no namespace declaration in the document.
    const QByteArray extensions =
        "<extensions><st:activity startTime=\"2020-05-01T10:00:00Z\" notes=\"Windy\" weather=\"LightRain\">"
        "<st:heartRateTrack><st:heartRate time=\"2020-05-01T10:00:11Z\" bpm=\"120\"/>"
        "<st:heartRate time=\"2020-05-01T10:00:12.000Z\" bpm=\"130\"/></st:heartRateTrack>"
        "</st:activity></extensions>";
    TarvikDataImport data;
    ASSERT_TRUE(
        XMLImport::importXMLData(data, gpx(extensions + "<trk><trkseg>" + point(1) + point(2) + "</trkseg></trk>")));
    ASSERT_EQ(data.data().countOfActivities(), 1);
    Activity& activity = activityAt(data, 0);
    // The notes come from the notes attribute of st:activity.
    EXPECT_EQ(activity.notes(), QStringLiteral("Windy"));
    ASSERT_EQ(activity.countOfTrack(), 2);
    // The first heart rate's time text equals the first point's time text, so it is attached to
    // that point.
    EXPECT_EQ(activity.trackPointWithIndex(0)->heartrate().doubleValue(), 120);
    // The second time differs from the point's only by ".000", which is the same instant written
    // differently, yet the point gets no heart rate.
    EXPECT_FALSE(activity.trackPointWithIndex(1)->heartrate().isPresent());

    EXPECT_EQ(XMLImport::mapSporttracksWeatherCondition(QStringLiteral("LightRain")), QStringLiteral("light rain"));
    // A condition outside the map gives a null string.
    EXPECT_TRUE(XMLImport::mapSporttracksWeatherCondition(QStringLiteral("Sunny")).isNull());
}

TEST(XMLImport, EveryGPXSampleImportsOrIsRefused)
{
    TARVIK_REQUIRE_SAMPLES();
    // These samples hold no track the importer takes, so each must be refused.
    const QStringList withoutTrack = {
        "custom_schema_locations.gpx", "default_schema_locations.gpx", "gpx1.1_with_extensions.gpx",
        "gpx1.1_with_extensions_without_namespaces.gpx", "gpx_with_garmin_extension.gpx", "unicode.gpx",
        "unicode_with_bom.gpx", "unicode_with_bom_noencoding.gpx"};
    const QDir folder(tarvik::test::samplePath(QStringLiteral("gpx")));
    const QStringList files = folder.entryList({QStringLiteral("*.gpx")}, QDir::Files, QDir::Name);
    // Makes sure the loop ran over a real sample folder rather than an empty or wrong path.
    ASSERT_GT(files.size(), 20);
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        TarvikDataImport data;
        const bool taken = XMLImport::importXMLData(data, readSample(QStringLiteral("gpx/") + name));
        if (withoutTrack.contains(name)) {
            EXPECT_FALSE(taken);
        } else if (name == QLatin1String("unicode2.gpx")) {
            EXPECT_TRUE(taken);
            EXPECT_EQ(data.data().countOfActivities(), 0);
        } else {
            EXPECT_TRUE(taken);
        }
    }
}

TEST(XMLImport, GarminAndStravaGPXOfOneActivityAgree)
{
    TARVIK_REQUIRE_SAMPLES();
    // Each id names one activity exported twice. The two imports must agree point for point.
    for (const QString& id : {QStringLiteral("4801048867"), QStringLiteral("4078723797")}) {
        SCOPED_TRACE(id.toStdString());
        TarvikDataImport garmin, strava;
        ASSERT_TRUE(XMLImport::importXMLData(garmin, readSample("same-activity/activity_" + id + ".gpx")));
        ASSERT_TRUE(XMLImport::importXMLData(strava, readSample("same-activity/" + id + "_strava.gpx")));
        ASSERT_EQ(garmin.data().countOfActivities(), 1);
        ASSERT_EQ(strava.data().countOfActivities(), 1);
        Activity& a = activityAt(garmin, 0);
        Activity& b = activityAt(strava, 0);
        // Equal counts are required before both tracks are indexed in step.
        ASSERT_EQ(a.countOfTrack(), b.countOfTrack());
        EXPECT_EQ(a.countOfTrack(), id == QLatin1String("4801048867") ? 5159 : 8357);
        qint64 heartRates = 0;
        for (qint64 index = 0; index < a.countOfTrack(); ++index) {
            const TrackPoint& p = *a.trackPointWithIndex(index);
            const TrackPoint& q = *b.trackPointWithIndex(index);
            ASSERT_EQ(p.timeStamp(), q.timeStamp()) << index;
            EXPECT_NEAR(p.coordinate().latitude(), q.coordinate().latitude(), 1e-6);
            EXPECT_NEAR(p.coordinate().longitude(), q.coordinate().longitude(), 1e-6);
            // Altitudes may differ by up to 0.2 between the two exports, while coordinates may
            // differ only by 1e-6.
            EXPECT_NEAR(p.coordinate().altitude(), q.coordinate().altitude(), 0.2);
            // Heart rates are compared only where both exports have one at that index.
            if (p.heartrate().isPresent() && q.heartrate().isPresent()) {
                EXPECT_EQ(p.heartrate().doubleValue(), q.heartrate().doubleValue());
                ++heartRates;
            }
        }
        EXPECT_GT(heartRates, a.countOfTrack() / 2); // Garmin's "ns3:" heart rates are read
    }
}

TEST(XMLImport, DispatchThroughImportReadersTakesGPXFiles)
{
    TARVIK_REQUIRE_SAMPLES();
    TarvikDataImport data;
    // importFromData receives raw bytes with no format named, and the GPX route reaches the XML
    // reader.
    EXPECT_TRUE(data.importFromData(readSample(QStringLiteral("gpx/route.gpx"))));
    EXPECT_EQ(data.data().countOfActivities(), 1);
    // unicode.gpx is one the sample test expects the XML importer to refuse, so the general import
    // fails and flags the data as an unknown format.
    EXPECT_FALSE(data.importFromData(readSample(QStringLiteral("gpx/unicode.gpx"))));
    EXPECT_TRUE(data.importResult().dataInUnknownFormat);
}
