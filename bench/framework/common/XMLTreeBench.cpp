#include "framework/common/QZXMLDocument.h"

#include <QTemporaryFile>
#include <QXmlStreamReader>
#include <benchmark/benchmark.h>

namespace {

// About 10 MB of GPX-like track points with extensions, as device files hold them.
const QByteArray& gpxLikeData()
{
    static const QByteArray data = [] {
        QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n<trk><trkseg>\n";
        for (int i = 0; xml.size() < 10 * 1024 * 1024; ++i) {
            xml += "  <trkpt lat=\"48." + QByteArray::number(100000 + i) + "\" lon=\"11."
                + QByteArray::number(500000 + i) + "\">\n    <ele>" + QByteArray::number(500 + i % 100)
                + ".4</ele>\n    <time>2012-03-04T05:" + QByteArray::number(10 + i / 60 % 50) + ":"
                + QByteArray::number(10 + i % 50)
                + "Z</time>\n    <extensions><gpxtpx:TrackPointExtension><gpxtpx:hr>"
                + QByteArray::number(120 + i % 40) + "</gpxtpx:hr><gpxtpx:cad>" + QByteArray::number(80 + i % 10)
                + "</gpxtpx:cad></gpxtpx:TrackPointExtension></extensions>\n  </trkpt>\n";
        }
        xml += "</trkseg></trk>\n</gpx>\n";
        return xml;
    }();
    return data;
}

void parseIntoTree(benchmark::State& state)
{
    const QByteArray& data = gpxLikeData();
    for (auto _ : state) {
        QZXMLDocument document(data);
        benchmark::DoNotOptimize(document.rootElement().parsedElement());
    }
    state.SetBytesProcessed(state.iterations() * data.size());
}

// The importers' path: read the file and parse it in place.
void parseFileIntoTree(benchmark::State& state)
{
    const QByteArray& data = gpxLikeData();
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
    state.SetBytesProcessed(state.iterations() * data.size());
}

// Parse and read every point's time and heart rate, as an importer does.
void parseAndWalkTree(benchmark::State& state)
{
    const QByteArray& data = gpxLikeData();
    for (auto _ : state) {
        QZXMLDocument document(data);
        qsizetype total = 0;
        const QZXMLElement segment = document.rootElement().findNodeWithPath({"gpx", "trk", "trkseg"});
        for (QZXMLElement point = segment.firstChild(); point; point = point.nextSibling()) {
            total += point.nodeContentForSubNode("time").size();
            total += point.firstSubNodeNamed("extensions").nodeContentForSubNode("gpxtpx:hr", "gpxtpx:TrackPointExtension").size();
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(state.iterations() * data.size());
}

// Reference: Qt's streaming reader only tokenises, it builds no tree.
void qtStreamReader(benchmark::State& state)
{
    const QByteArray& data = gpxLikeData();
    for (auto _ : state) {
        QXmlStreamReader reader(data);
        qsizetype elements = 0;
        while (!reader.atEnd()) {
            if (reader.readNext() == QXmlStreamReader::StartElement)
                ++elements;
        }
        benchmark::DoNotOptimize(elements);
    }
    state.SetBytesProcessed(state.iterations() * data.size());
}

// Reference for parseAndWalkTree: the same values through Qt's streaming reader.
void qtStreamReaderReadingValues(benchmark::State& state)
{
    const QByteArray& data = gpxLikeData();
    for (auto _ : state) {
        QXmlStreamReader reader(data);
        qsizetype total = 0;
        while (!reader.atEnd()) {
            if (reader.readNext() != QXmlStreamReader::StartElement)
                continue;
            const QStringView name = reader.qualifiedName();
            if (name == u"time" || name == u"gpxtpx:hr")
                total += reader.readElementText().size();
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(state.iterations() * data.size());
}

} // namespace

BENCHMARK(parseIntoTree)->Unit(benchmark::kMillisecond);
BENCHMARK(parseFileIntoTree)->Unit(benchmark::kMillisecond);
BENCHMARK(parseAndWalkTree)->Unit(benchmark::kMillisecond);
BENCHMARK(qtStreamReader)->Unit(benchmark::kMillisecond);
BENCHMARK(qtStreamReaderReadingValues)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
