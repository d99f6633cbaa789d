// GPX and TCX import of the real same-activity files and of 50 MB files made from them: the
// reader alone (file read, digest, re-rooting, parsing, reader, assembly) and end to end (the
// import run with its post-processing, and the merge into a document). The reference in the same
// run is pugixml parsing the same bytes in place in a buffer kept between rounds and walking the
// tree directly to every point's time, position, elevation and heart rate. Goal: end to end at
// least 0.6x the reference's bytes per second. Then the phases of the reader's time one by one,
// and the export of a 100,000-point activity in each format.
#include "bench/support/OffscreenBenchmarks.h"
#include "src/core/data/TarvikData.h"
#include "src/import/TarvikImportController.h"
#include "src/import/ImportFileBytes.h"
#include "src/import/TarvikDataImport.h"
#include "src/import/export/TarvikExport.h"
#include "src/import/xml/XMLImport.h"

#include "platform/core/Log.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstring>
#include <optional>
#include <pugixml.hpp>
#include <vector>

namespace {

QString sample(const char* name)
{
    return QStringLiteral(TARVIK_TESTDATA_DIR "/same-activity/") + QString::fromLatin1(name);
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Input {
    QString path;
    QByteArray bytes;
    qint64 points = 0;
    bool tcx = false;
};

constexpr qint64 kSamplePoints = 5159;
constexpr qsizetype kLargeSize = 50 * 1000 * 1000;

// The sample's points repeated, each copy a later day, until the file holds 50 MB: one track
// segment (GPX) or one activity's laps (TCX).
QByteArray largeFile(const QByteArray& sampleBytes, bool tcx, qint64& points)
{
    const QByteArray date = "2020-04-18T";
    const qsizetype bodyStart = tcx ? sampleBytes.indexOf("<Lap ") : sampleBytes.indexOf("<trkseg>") + 8;
    const qsizetype bodyEnd = tcx ? sampleBytes.lastIndexOf("</Lap>") + 6 : sampleBytes.indexOf("</trkseg>");
    const QByteArray body = sampleBytes.mid(bodyStart, bodyEnd - bodyStart);
    QByteArray result = sampleBytes.left(bodyStart);
    points = 0;
    for (int copy = 0; result.size() < kLargeSize; ++copy) {
        QByteArray shifted = body;
        shifted.replace(date, QDate(2020, 4, 18).addDays(copy).toString(Qt::ISODate).toLatin1() + 'T');
        result += shifted;
        points += kSamplePoints;
    }
    return result + sampleBytes.mid(bodyEnd);
}

const Input& input(bool tcx, bool large)
{
    static const auto make = [](bool tcx, bool large) {
        Input made;
        made.tcx = tcx;
        made.path = sample(tcx ? "activity_4801048867.tcx" : "activity_4801048867.gpx");
        made.bytes = contents(made.path);
        made.points = kSamplePoints;
        if (large && !made.bytes.isEmpty()) {
            static QTemporaryDir folder;
            made.bytes = largeFile(made.bytes, tcx, made.points);
            made.path = folder.filePath(tcx ? QStringLiteral("large.tcx") : QStringLiteral("large.gpx"));
            QFile out(made.path);
            if (!out.open(QIODevice::WriteOnly) || out.write(made.bytes) != made.bytes.size())
                made.bytes.clear();
        }
        return made;
    };
    // Each made when first asked for, so that a filtered run does not write the large files.
    static std::optional<Input> inputs[4];
    std::optional<Input>& slot = inputs[(tcx ? 1 : 0) + (large ? 2 : 0)];
    if (!slot)
        slot = make(tcx, large);
    return *slot;
}

void importEndToEnd(benchmark::State& state, const Input& file)
{
    platform::setLogSink([](const QString&) {});
    for (auto _ : state) {
        TarvikDataImport data;
        data.importFromURL(QUrl::fromLocalFile(file.path));
        if (data.data().countOfActivities() != 1 || data.data().activities().first()->countOfTrack() != file.points)
            state.SkipWithError("incomplete import");
    }
    state.SetBytesProcessed(state.iterations() * file.bytes.size());
}

// The import run (reading, post-processing) and the merge of its activities into a document.
void importIntoDocument(benchmark::State& state, const Input& file)
{
    platform::setLogSink([](const QString&) {});
    const QUrl url = QUrl::fromLocalFile(file.path);
    for (auto _ : state) {
        TarvikImportController controller;
        controller.prepareImportWithDelegate(nullptr);
        controller.executeImportFiles({url}, true, TarvikImportController::defaultFileExtensions());
        const TarvikData::Ref document = TarvikData::makeNew();
        document->addTarvikData(controller.importData().data(), false);
        if (document->activities().size() != 1 || document->activities().first()->countOfTrack() != file.points)
            state.SkipWithError("incomplete import");
    }
    state.SetBytesProcessed(state.iterations() * file.bytes.size());
}

double walkedPointValues(const pugi::xml_node& point, bool tcx)
{
    double sum = 0;
    if (tcx) {
        const pugi::xml_node position = point.child("Position");
        sum += position.child("LatitudeDegrees").text().as_double() +
               position.child("LongitudeDegrees").text().as_double() + point.child("AltitudeMeters").text().as_double() +
               point.child("HeartRateBpm").child("Value").text().as_int();
    } else {
        sum += point.attribute("lat").as_double() + point.attribute("lon").as_double() +
               point.child("ele").text().as_double() +
               point.child("extensions").first_child().child("ns3:hr").text().as_int();
    }
    return sum + double(std::strlen(point.child(tcx ? "Time" : "time").text().get()));
}

// Parses the bytes in place in a buffer kept between rounds (so no fresh pages are touched) and
// walks the tree directly to every point, reading its time, position, elevation and heart rate.
void directWalkReference(benchmark::State& state, const Input& file)
{
    std::vector<char> kept(size_t(file.bytes.size()));
    pugi::xml_document document;
    for (auto _ : state) {
        std::memcpy(kept.data(), file.bytes.constData(), kept.size());
        document.load_buffer_inplace(kept.data(), kept.size());
        double sum = 0;
        qint64 count = 0;
        if (file.tcx) {
            const pugi::xml_node activities = document.child("TrainingCenterDatabase").child("Activities");
            for (const pugi::xml_node activity : activities.children("Activity"))
                for (const pugi::xml_node lap : activity.children("Lap"))
                    for (const pugi::xml_node track : lap.children("Track"))
                        for (const pugi::xml_node point : track.children("Trackpoint")) {
                            sum += walkedPointValues(point, true);
                            ++count;
                        }
        } else {
            for (const pugi::xml_node track : document.child("gpx").children("trk"))
                for (const pugi::xml_node segment : track.children("trkseg"))
                    for (const pugi::xml_node point : segment.children("trkpt")) {
                        sum += walkedPointValues(point, false);
                        ++count;
                    }
        }
        benchmark::DoNotOptimize(sum);
        if (count < file.points)
            state.SkipWithError("points missing");
    }
    state.SetBytesProcessed(state.iterations() * file.bytes.size());
}

// Where the end-to-end time goes: each phase alone over the same bytes. The file is mapped, not
// read (its pages are touched by the digest and the parse); the parse is the XML entry's own,
// re-rooting copy included (for GPX: finding and checking the track segments, and the tree of
// the rest); the XML entry parses, reads and assembles, so the reader and the assembly take its
// time less the parse's. The last phase is the XML entry with the whole file in the tree.
enum Phase { ReadFile, Digest, FITAttempt, Parse, XMLEntry, XMLEntryWholeTree };

void phase(benchmark::State& state, const Input& file)
{
    platform::setLogSink([](const QString&) {});
    TarvikDataImport digestState;
    for (auto _ : state) {
        switch (Phase(state.range(0))) {
        case ReadFile: {
            const ImportFileBytes mapped(file.path);
            benchmark::DoNotOptimize(mapped.bytes().size());
            break;
        }
        case Digest:
            benchmark::DoNotOptimize(digestState.isUniqueFileData(file.bytes));
            break;
        case FITAttempt: {
            TarvikDataImport data;
            benchmark::DoNotOptimize(data.readers().fit(data, file.bytes));
            break;
        }
        case Parse:
            benchmark::DoNotOptimize(XMLImport::parseXMLData(file.bytes).get());
            break;
        case XMLEntry:
        case XMLEntryWholeTree: {
            TarvikDataImport data;
            const auto parsing = Phase(state.range(0)) == XMLEntry ? XMLImport::XMLParsing::ScanningGPXSegments
                                                                   : XMLImport::XMLParsing::WholeTree;
            if (!XMLImport::importParsedXMLData(data, file.bytes, XMLImport::parseXMLDataWith(file.bytes, parsing)))
                state.SkipWithError("not imported");
            break;
        }
        }
    }
    state.SetBytesProcessed(state.iterations() * file.bytes.size());
}

void BM_GPXImport(benchmark::State& state) { importEndToEnd(state, input(false, false)); }
void BM_GPXImportIntoDocument(benchmark::State& state) { importIntoDocument(state, input(false, false)); }
void BM_GPXDirectWalkReference(benchmark::State& state) { directWalkReference(state, input(false, false)); }
void BM_TCXImport(benchmark::State& state) { importEndToEnd(state, input(true, false)); }
void BM_TCXImportIntoDocument(benchmark::State& state) { importIntoDocument(state, input(true, false)); }
void BM_TCXDirectWalkReference(benchmark::State& state) { directWalkReference(state, input(true, false)); }
void BM_GPX50MBImport(benchmark::State& state) { importEndToEnd(state, input(false, true)); }
void BM_GPX50MBImportIntoDocument(benchmark::State& state) { importIntoDocument(state, input(false, true)); }
void BM_GPX50MBDirectWalkReference(benchmark::State& state) { directWalkReference(state, input(false, true)); }
void BM_TCX50MBImport(benchmark::State& state) { importEndToEnd(state, input(true, true)); }
void BM_TCX50MBImportIntoDocument(benchmark::State& state) { importIntoDocument(state, input(true, true)); }
void BM_TCX50MBDirectWalkReference(benchmark::State& state) { directWalkReference(state, input(true, true)); }
void BM_GPX50MBPhase(benchmark::State& state) { phase(state, input(false, true)); }
void BM_TCX50MBPhase(benchmark::State& state) { phase(state, input(true, true)); }

// An activity of 100,000 points with every measure, a lap every 1,000 points and a forced stop
// every 5,000.
std::shared_ptr<Activity> largeActivity(TarvikDataImport& data)
{
    for (int index = 0; index < 100000; ++index) {
        const double step = index * 0.00003;
        data.importTrackPointWithTimestamp(platform::Date(610000000 + index), 0, 46.0 + step, 14.5 + step * 0.7,
                                           300 + (index % 500) * 0.37, TrackPointNumber(index * 3.1),
                                           TrackPointNumber(3.1 + (index % 7) * 0.1), TrackPointNumber(18.5),
                                           TrackPointNumber(qint64(120 + index % 50)),
                                           TrackPointNumber(qint64(80 + index % 10)),
                                           TrackPointNumber(qint64(200 + index % 90)), index % 1000 == 0,
                                           index > 0 && index % 5000 == 0);
    }
    data.addImportedActivityWithSplits({}, {}, {{QStringLiteral("notes"), QStringLiteral("Long & steady")}});
    return data.data().activities().value(0);
}

void BM_Export100000Points(benchmark::State& state)
{
    platform::setLogSink([](const QString&) {});
    TarvikDataImport data;
    const std::shared_ptr<Activity> activity = largeActivity(data);
    if (!activity || activity->countOfTrack() != 100000)
        state.SkipWithError("activity not built");
    qint64 bytes = 0;
    for (auto _ : state)
        bytes += TarvikExport::exportedBytes({activity}, int(state.range(0))).size();
    state.SetBytesProcessed(bytes);
}

} // namespace

BENCHMARK(BM_GPXImport)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GPXImportIntoDocument)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GPXDirectWalkReference)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TCXImport)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TCXImportIntoDocument)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TCXDirectWalkReference)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GPX50MBImport)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GPX50MBImportIntoDocument)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GPX50MBDirectWalkReference)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TCX50MBImport)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TCX50MBImportIntoDocument)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TCX50MBDirectWalkReference)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GPX50MBPhase)->DenseRange(ReadFile, XMLEntryWholeTree)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TCX50MBPhase)->DenseRange(ReadFile, XMLEntry)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Export100000Points)
    ->Arg(TarvikExport::FormatGPX)
    ->Arg(TarvikExport::FormatTCXActivities)
    ->Arg(TarvikExport::FormatTCXCourse)
    ->Arg(TarvikExport::FormatText)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv)
{
    return tarvik::bench::runOffscreenBenchmarks<QCoreApplication>(argc, argv);
}
