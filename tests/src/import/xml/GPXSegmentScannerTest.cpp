/*
 * Checks that the streaming GPX segment scanner imports a document exactly as the whole-tree parse
 * does, and that it hands every construct it does not handle to the tree. Documents are built from
 * small templates: gpxPoint makes a point whose coordinates, elevation and time follow from its
 * second, and gpxSegment, gpxTrack and gpxDocument wrap the points. importWith parses with one
 * mode and dumps the import, its result and the captured log; scannedAsTheTreeReads runs both
 * modes and requires equal dumps.
 */
#include "src/import/xml/XMLImport.h"
#include "tests/src/import/xml/ImportDump.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestData.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using XMLImport::XMLParsing;

namespace {

const QByteArray kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

QByteArray gpxDocument(const QByteArray& tracks, const QByteArray& root = "gpx", const QByteArray& rootAttributes = {})
{
    return kDeclaration + "<" + root + " version=\"1.1\" creator=\"test\" xmlns=\"http://www.topografix.com/GPX/1/1\"" +
           rootAttributes + ">\n" + tracks + "\n</" + root + ">\n";
}

// prefix goes before every element name, for documents that use a gpx: prefix.
QByteArray gpxTrack(const QByteArray& segments, const QByteArray& prefix = {})
{
    return "<" + prefix + "trk><" + prefix + "name>Ride ---- Biking</" + prefix + "name>" + segments + "</" + prefix +
           "trk>";
}

QByteArray gpxSegment(const QByteArray& points, const QByteArray& prefix = {})
{
    return "<" + prefix + "trkseg>\n" + points + "\n</" + prefix + "trkseg>";
}

// For second 0 this gives lat "46.1005", lon "14.50", ele "300.25" and time 10:00:10Z; second 3
// gives "46.1035", "14.53", "303.25" and 10:00:13Z. The withReplaced targets below depend on the
// first point's texts.
QByteArray gpxPoint(int second, const QByteArray& inside = {}, const QByteArray& prefix = {})
{
    return "  <" + prefix + "trkpt lat=\"46." + QByteArray::number(100 + second) + "5\" lon=\"14.5" +
           QByteArray::number(second) + "\">\n    <" + prefix + "ele>30" + QByteArray::number(second) + ".25</" +
           prefix + "ele>\n    <" + prefix + "time>2020-05-01T10:00:" + QByteArray::number(10 + second) + "Z</" +
           prefix + "time>" + inside + "\n  </" + prefix + "trkpt>\n";
}

// Wraps the values in an extensions element and a TrackPointExtension element under the given
// prefix.
QByteArray tpx(const QByteArray& prefix, const QByteArray& values)
{
    return "<extensions><" + prefix + ":TrackPointExtension>" + values + "</" + prefix + ":TrackPointExtension></extensions>";
}

// A plain track of two segments with Garmin's extension under its own prefix.
QByteArray plainTrack(const QByteArray& firstPointInside = {})
{
    // The first point takes the optional content, the second and third carry ns3 heart rates (the
    // third also an air temperature), and the fourth carries nothing; ns3 is declared on the root.
    return gpxDocument(gpxTrack(gpxSegment(gpxPoint(0, firstPointInside) + gpxPoint(1, tpx("ns3", "<ns3:hr>120</ns3:hr>"))) +
                     gpxSegment(gpxPoint(2, tpx("ns3", "<ns3:hr>121</ns3:hr><ns3:atemp>21.5</ns3:atemp>")) + gpxPoint(3))),
               "gpx", " xmlns:ns3=\"http://www.garmin.com/xmlschemas/TrackPointExtension/v1\"");
}

struct Imported {
    QString dump;
    bool scanned = false;
};

Imported importWith(const QByteArray& bytes, XMLParsing parsing)
{
    // The capture starts before parsing, so messages from both the parse and the import end up in
    // the dump, and any difference in logging also fails the comparison.
    tarvik::test::LogCapture log;
    TarvikDataImport data;
    const std::shared_ptr<void> parsed = XMLImport::parseXMLDataWith(bytes, parsing);
    Imported result;
    // Records whether the parse took the scanner's path; the import then runs on that same parsed
    // result.
    result.scanned = XMLImport::scansGPXSegments(parsed);
    const bool taken = XMLImport::importParsedXMLData(data, bytes, parsed);
    result.dump = QStringLiteral("taken %1\n").arg(taken) + tarvik::test::importDump(data) + log.lines.join('\n');
    return result;
}

// The segment scanner's import of `bytes` and whether it read them; fails where it differs from
// the tree's.
bool scannedAsTheTreeReads(const QByteArray& bytes)
{
    const Imported scanning = importWith(bytes, XMLParsing::ScanningGPXSegments);
    const Imported tree = importWith(bytes, XMLParsing::WholeTree);
    // The whole-tree mode must never report a scanned result.
    EXPECT_FALSE(tree.scanned);
    EXPECT_EQ(scanning.dump.toStdString(), tree.dump.toStdString());
    return scanning.scanned;
}

QByteArray withReplaced(QByteArray bytes, const QByteArray& before, const QByteArray& after)
{
    // Only the first occurrence is replaced, and a text that is not found fails the test.
    const qsizetype at = bytes.indexOf(before);
    EXPECT_GE(at, 0) << before.toStdString();
    return bytes.replace(at, before.size(), after);
}

} // namespace

TEST(GPXSegmentScanner, ReadsThePlainFormsAsTheTreeDoes)
{
    // SportTracks heart rates placed before the track, with the first time text starting with a
    // space.
    const QByteArray heartrates =
        "<extensions><st:activity><st:heartRateTrack><st:heartRate time=\" 2020-05-01T10:00:11Z\" bpm=\"131\"/>"
        "<st:heartRate time=\"2020-05-01T10:00:12Z\" bpm=\"132\"/></st:heartRateTrack></st:activity></extensions>";
    const QByteArray points = gpxPoint(0) + gpxPoint(1) + gpxPoint(2);
    // Each case must both take the scanner's path and produce the tree's dump, including its
    // choices among duplicates: the first extensions element, the first value of a name, and an
    // earlier prefix over an earlier element.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"plain, two segments", plainTrack()},
        {"the gpx: prefix", gpxDocument(gpxTrack(gpxSegment(gpxPoint(0, {}, "gpx:") + gpxPoint(1, {}, "gpx:"), "gpx:"), "gpx:"), "gpx:gpx",
                                " xmlns:gpx=\"http://www.topografix.com/GPX/1/1\"")},
        {"gpxdata extensions",
         plainTrack("<extensions><gpxdata:hr>140</gpxdata:hr><gpxdata:cadence></gpxdata:cadence>"
                    "<gpxdata:distance> 12.5 </gpxdata:distance><gpxdata:hr>99</gpxdata:hr></extensions>")},
        {"only the first extensions",
         plainTrack(tpx("ns3", "<ns3:hr>150</ns3:hr><ns3:cad>80</ns3:cad>") +
                    "<extensions><gpxtpx:TrackPointExtension><gpxtpx:hr>1</gpxtpx:hr></gpxtpx:TrackPointExtension>"
                    "</extensions>")},
        {"the first of each name with one prefix",
         plainTrack("<extensions><ns3:distance>7</ns3:distance><ns3:distance>8</ns3:distance>"
                    "<ns3:TrackPointExtension><ns3:hr>150</ns3:hr><ns3:hr>151</ns3:hr><ns3:power></ns3:power>"
                    "<x:cad>1</x:cad><cad>2</cad><ns3:atemp><b/>18<i/>19</ns3:atemp></ns3:TrackPointExtension>"
                    "</extensions>")},
        {"an earlier prefix wins over an earlier element",
         plainTrack("<extensions><ns3:distance>7</ns3:distance><gpxtpx:distance/><ns3:TrackPointExtension>"
                    "<ns3:hr>150</ns3:hr></ns3:TrackPointExtension><gpxtpx:TrackPointExtension>"
                    "<gpxtpx:cad>88</gpxtpx:cad></gpxtpx:TrackPointExtension><ns3:TrackPointExtension>"
                    "<ns3:hr>152</ns3:hr></ns3:TrackPointExtension></extensions>")},
        {"missing, empty and padded values",
         gpxDocument(gpxTrack(gpxSegment("<trkpt lat=\"46.1\"/><trkpt lat=\"46.2\" lon=\"\"><ele/><time></time></trkpt>"
                           "<trkpt lon = '14.3' lat='46.3' lat=\"1\" ><ele>\n  305.5 \n</ele><time> "
                           "2020-05-01T10:00:15+02:00</time><time>2020-05-01T10:00:16Z</time></trkpt>"
                           "<trkpt lat=\"x\" lon=\"14.4\"><ele><unknown a=\"1\">9</unknown>306<b/>307</ele>"
                           "<time>2020-05-01T10:00:16.250Z</time></trkpt>")))},
        {"other elements and texts in segments and points",
         gpxDocument(gpxTrack("<trkseg id=\"a\">stray text<extensions><trkpt lat=\"1\" lon=\"2\"/></extensions>" + points +
                   "<trkpt lat=\"46.9\" lon=\"14.9\">text<link href=\"x\"><text>t</text></link></trkpt></trkseg>"
                   "<trkseg/><trkseg></trkseg>" +
                   gpxSegment(gpxPoint(5))) +
             gpxTrack(gpxSegment(gpxPoint(6))))},
        {"line ends of CR LF", QByteArray(plainTrack()).replace("\n", "\r\n")},
        {"SportTracks heart rates by time text", gpxDocument(heartrates + gpxTrack(gpxSegment(points)))},
        {"comments and instructions outside segments",
         gpxDocument("<!-- <trkseg> --><?note <trkseg>?><metadata><desc><![CDATA[<trkseg>]]></desc>"
             "<link href=\"a&amp;b\" text='<trkseg>'/></metadata>" +
             gpxTrack(gpxSegment(points)))},
        {"a segment where the reader does not read", gpxDocument("<extensions><trkseg>" + points + "</trkseg></extensions>" +
                                                         gpxTrack(gpxSegment(gpxPoint(4))))},
        {"no prolog", "<gpx>" + gpxTrack(gpxSegment(points)) + "</gpx>"},
        {"a comment before the root", QByteArray(plainTrack()).replace("?>\n<gpx", "?><!-- c -->\n<gpx")},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // A failure means the scanner either declined the document or read it differently; the
        // dump comparison inside shows which.
        EXPECT_TRUE(scannedAsTheTreeReads(each.bytes));
    }
}

TEST(GPXSegmentScanner, AnythingElseIsReadByTheTree)
{
    const QByteArray plain = plainTrack();
    const QByteArray ele = "<ele>300.25</ele>";
    // Each construct must send the document to the tree: markup or references inside segments,
    // attribute forms the scanner does not read, a Latin-1 declaration, a document type, malformed
    // markup, deep nesting, and documents without a track segment. The dumps must still match.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"a comment in a segment", withReplaced(plain, ele, ele + "<!-- x -->")},
        {"character data", withReplaced(plain, ele, "<ele><![CDATA[300.75]]></ele>")},
        {"a processing instruction", withReplaced(plain, ele, ele + "<?x y?>")},
        {"a character reference", withReplaced(plain, ele, "<ele>3&#48;0.5</ele>")},
        {"a reference in an attribute", withReplaced(plain, "lat=\"46.1005\"", "lat=\"46.1&#48;05\"")},
        {"white space in an attribute", withReplaced(plain, "lat=\"46.1005\"", "lat=\"\t46.1005\"")},
        {"a carriage return in a text", withReplaced(plain, ele, "<ele>300.25\r</ele>")},
        {"a document type", withReplaced(plain, "<gpx ", "<!DOCTYPE gpx>\n<gpx ")},
        {"a name the scanner does not read", withReplaced(plain, ele, ele + "<\xc3\xa9l\xc3\xa9/>")},
        {"an attribute without quotes", withReplaced(plain, "lat=\"46.1005\"", "lat=46.1005")},
        {"a null character", withReplaced(plain, "<trk>", QByteArray("<trk>\0", 6))},
        {"a mismatched end tag", withReplaced(plain, "</ele>", "</elf>")},
        {"an unclosed segment", withReplaced(plain, "</trkseg>", "")},
        {"a latin-1 file", withReplaced(plain, "UTF-8", "ISO-8859-1")},
        {"deep nesting", withReplaced(plain, ele, ele + QByteArray("<a>").repeated(40) + QByteArray("</a>").repeated(40))},
        {"no segment", gpxDocument("<rte><rtept lat=\"1\" lon=\"2\"/></rte>")},
        {"TCX", kDeclaration + "<TrainingCenterDatabase><Activities/></TrainingCenterDatabase>" +
                    QByteArray(60, ' ')},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        EXPECT_FALSE(scannedAsTheTreeReads(each.bytes));
    }
}

TEST(GPXSegmentScanner, MalformedSegmentsGiveTheTreesError)
{
    tarvik::test::LogCapture log;
    TarvikDataImport data;
    // "</tim>" closes "<time>" wrongly, so the import must fail with the tree's mismatch error.
    const QByteArray bytes = withReplaced(plainTrack(), "</time>", "</tim>");
    EXPECT_FALSE(XMLImport::importXMLData(data, bytes));
    // Exactly one log line is allowed: the error, with no second message added.
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines.first().startsWith(QLatin1String("Error in XML document: Start-end tags mismatch at offset ")));
    EXPECT_EQ(data.data().countOfActivities(), 0);
}

TEST(GPXSegmentScanner, SamplesAreReadAsTheTreeReadsThem)
{
    TARVIK_REQUIRE_SAMPLES();
    int scanned = 0;
    for (const char* folder : {"gpx", "same-activity"}) {
        const QDir dir(tarvik::test::samplePath(QString::fromLatin1(folder)));
        // Files in each folder are taken in name order.
        for (const QString& name : dir.entryList({QStringLiteral("*.gpx")}, QDir::Files, QDir::Name)) {
            SCOPED_TRACE(name.toStdString());
            QFile file(dir.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            // Every sample must match the tree; scanned counts the samples that also took the
            // scanner's path, and more than 20 must.
            scanned += scannedAsTheTreeReads(file.readAll());
        }
    }
    EXPECT_GT(scanned, 20);
}
