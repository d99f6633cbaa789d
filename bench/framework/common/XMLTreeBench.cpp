// Our XML tree on a 10 MB GPX-like document, beside Qt's stream reader and plain
// pugixml reading the same document. Every reader must see every point: a reader that
// stops early (an undeclared prefix stops Qt's) would measure nothing.
#include "framework/common/QZXMLDocument.h"

#include <QTemporaryFile>
#include <QXmlStreamReader>
#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <cstring>

namespace {

struct GpxDocument {
    QByteArray xml;
    qsizetype points = 0;
};

// About 10 MB of track points with Garmin extensions, as device files hold them.
const GpxDocument& gpxLike()
{
    static const GpxDocument document = [] {
        GpxDocument d;
        d.xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                "<gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\" "
                "xmlns:gpxtpx=\"http://www.garmin.com/xmlschemas/TrackPointExtension/v1\">\n<trk><trkseg>\n";
        for (int i = 0; d.xml.size() < 10 * 1024 * 1024; ++i, ++d.points) {
            d.xml += "  <trkpt lat=\"48." + QByteArray::number(100000 + i) + "\" lon=\"11."
                     + QByteArray::number(500000 + i) + "\">\n    <ele>" + QByteArray::number(500 + i % 100)
                     + ".4</ele>\n    <time>2012-03-04T05:" + QByteArray::number(10 + i / 60 % 50) + ":"
                     + QByteArray::number(10 + i % 50)
                     + "Z</time>\n    <extensions><gpxtpx:TrackPointExtension><gpxtpx:hr>"
                     + QByteArray::number(120 + i % 40) + "</gpxtpx:hr><gpxtpx:cad>" + QByteArray::number(80 + i % 10)
                     + "</gpxtpx:cad></gpxtpx:TrackPointExtension></extensions>\n  </trkpt>\n";
        }
        d.xml += "</trkseg></trk>\n</gpx>\n";
        return d;
    }();
    return document;
}

// What a reader saw: points, and the times and heart rates it read from them.
struct Seen {
    qsizetype points = 0;
    qsizetype times = 0;
    qsizetype heartrates = 0;
    qsizetype characters = 0;
};

void requireEveryPoint(benchmark::State& state, const Seen& seen, bool values)
{
    const qsizetype expected = gpxLike().points;
    if (seen.points != expected || (values && (seen.times != expected || seen.heartrates != expected)))
        state.SkipWithError("the reader did not see every point");
}

void reportBytes(benchmark::State& state)
{
    state.SetBytesProcessed(state.iterations() * gpxLike().xml.size());
    state.counters["points"] = double(gpxLike().points);
}

Seen walkTree(const QZXMLDocument& document)
{
    Seen seen;
    const QZXMLElement segment = document.rootElement().findNodeWithPath({"gpx", "trk", "trkseg"});
    for (QZXMLElement point = segment.firstChild(); point; point = point.nextSibling()) {
        ++seen.points;
        const QString time = point.nodeContentForSubNode("time");
        const QString heartrate =
            point.firstSubNodeNamed("extensions").nodeContentForSubNode("gpxtpx:hr", "gpxtpx:TrackPointExtension");
        seen.times += time.isEmpty() ? 0 : 1;
        seen.heartrates += heartrate.isEmpty() ? 0 : 1;
        seen.characters += time.size() + heartrate.size();
    }
    return seen;
}

// Parsing alone; the points are counted once, outside the timing.
void parseIntoTree(benchmark::State& state)
{
    const QByteArray& data = gpxLike().xml;
    for (auto _ : state) {
        QZXMLDocument document(data);
        benchmark::DoNotOptimize(document.rootElement().parsedElement());
    }
    requireEveryPoint(state, walkTree(QZXMLDocument(data)), false);
    reportBytes(state);
}

// The importers' path: read the file and parse it in place.
void parseFileIntoTree(benchmark::State& state)
{
    const QByteArray& data = gpxLike().xml;
    QTemporaryFile file;
    if (!file.open() || file.write(data) != data.size() || !file.flush()) {
        state.SkipWithError("cannot write the temporary file");
        return;
    }
    const QUrl url = QUrl::fromLocalFile(file.fileName());
    for (auto _ : state) {
        QZXMLDocument document(url);
        benchmark::DoNotOptimize(document.rootElement().parsedElement());
    }
    requireEveryPoint(state, walkTree(QZXMLDocument(url)), false);
    reportBytes(state);
}

// Parse and read every point's time and heart rate, as an importer does.
void parseAndWalkTree(benchmark::State& state)
{
    Seen seen;
    for (auto _ : state) {
        QZXMLDocument document(gpxLike().xml);
        seen = walkTree(document);
        benchmark::DoNotOptimize(seen.characters);
    }
    requireEveryPoint(state, seen, true);
    reportBytes(state);
}

// Reference: plain pugixml, parsing a copy in place (as the tree does) and reading the same values.
void pugixmlParseAndWalk(benchmark::State& state)
{
    const QByteArray& data = gpxLike().xml;
    Seen seen;
    for (auto _ : state) {
        QByteArray buffer(data.constData(), data.size());
        pugi::xml_document document;
        document.load_buffer_inplace(buffer.data(), size_t(buffer.size()));
        seen = {};
        const pugi::xml_node segment = document.child("gpx").child("trk").child("trkseg");
        for (pugi::xml_node point = segment.first_child(); point; point = point.next_sibling()) {
            ++seen.points;
            const char* time = point.child("time").child_value();
            const char* heartrate =
                point.child("extensions").child("gpxtpx:TrackPointExtension").child("gpxtpx:hr").child_value();
            seen.times += *time ? 1 : 0;
            seen.heartrates += *heartrate ? 1 : 0;
            seen.characters += qsizetype(std::strlen(time) + std::strlen(heartrate));
        }
        benchmark::DoNotOptimize(seen.characters);
    }
    requireEveryPoint(state, seen, true);
    reportBytes(state);
}

// Reference: Qt's stream reader only tokenises, it builds no tree.
void qtStreamReader(benchmark::State& state)
{
    Seen seen;
    for (auto _ : state) {
        QXmlStreamReader reader(gpxLike().xml);
        seen = {};
        while (!reader.atEnd()) {
            if (reader.readNext() == QXmlStreamReader::StartElement && reader.qualifiedName() == u"trkpt")
                ++seen.points;
        }
        if (reader.hasError())
            seen.points = -1;
        benchmark::DoNotOptimize(seen.points);
    }
    requireEveryPoint(state, seen, false);
    reportBytes(state);
}

// Reference for parseAndWalkTree: the same values through Qt's streaming reader.
void qtStreamReaderReadingValues(benchmark::State& state)
{
    Seen seen;
    for (auto _ : state) {
        QXmlStreamReader reader(gpxLike().xml);
        seen = {};
        while (!reader.atEnd()) {
            if (reader.readNext() != QXmlStreamReader::StartElement)
                continue;
            const QStringView name = reader.qualifiedName();
            if (name == u"trkpt") {
                ++seen.points;
            } else if (name == u"time") {
                ++seen.times;
                seen.characters += reader.readElementText().size();
            } else if (name == u"gpxtpx:hr") {
                ++seen.heartrates;
                seen.characters += reader.readElementText().size();
            }
        }
        if (reader.hasError())
            seen.points = -1;
        benchmark::DoNotOptimize(seen.characters);
    }
    requireEveryPoint(state, seen, true);
    reportBytes(state);
}

} // namespace

BENCHMARK(parseIntoTree)->Unit(benchmark::kMillisecond);
BENCHMARK(parseFileIntoTree)->Unit(benchmark::kMillisecond);
BENCHMARK(parseAndWalkTree)->Unit(benchmark::kMillisecond);
BENCHMARK(pugixmlParseAndWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(qtStreamReader)->Unit(benchmark::kMillisecond);
BENCHMARK(qtStreamReaderReadingValues)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
