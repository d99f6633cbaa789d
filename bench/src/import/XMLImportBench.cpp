// GPX and TCX import end to end (file read, digest, re-rooting, parsing, reader, assembly) of the
// real same-activity files, against a bare pugixml pass that only reads each point's values; and
// the export of the imported track in each format.
#include "src/import/TarvikDataImport.h"
#include "src/import/export/TarvikExport.h"
#include "src/import/xml/XMLImport.h"

#include "framework/common/QZXMLDocument.h"

#include "platform/core/Log.h"

#include <QFile>
#include <benchmark/benchmark.h>
#include <cstring>
#include <pugixml.hpp>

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

void importEndToEnd(benchmark::State& state, const char* name, qint64 points)
{
    platform::setLogSink([](const QString&) {});
    const QString path = sample(name);
    const qint64 size = contents(path).size();
    for (auto _ : state) {
        TarvikDataImport data;
        data.importFromURL(QUrl::fromLocalFile(path));
        if (data.data().countOfActivities() != 1 || data.data().activities().first()->countOfTrack() != points)
            state.SkipWithError("incomplete import");
    }
    state.SetBytesProcessed(state.iterations() * size);
}

// Parses the bytes and reads time, position, elevation and heart rate of every point.
void pugixmlReference(benchmark::State& state, const char* name, const char* pointName, bool tcx)
{
    const QByteArray bytes = contents(sample(name));
    for (auto _ : state) {
        QByteArray copy = bytes;
        pugi::xml_document document;
        document.load_buffer_inplace(copy.data(), size_t(copy.size()));
        double sum = 0;
        qint64 count = 0;
        for (const pugi::xpath_node& found : document.select_nodes(pointName)) {
            const pugi::xml_node point = found.node();
            if (tcx) {
                sum += point.child("Position").child("LatitudeDegrees").text().as_double() +
                       point.child("Position").child("LongitudeDegrees").text().as_double() +
                       point.child("AltitudeMeters").text().as_double() +
                       point.child("HeartRateBpm").child("Value").text().as_int();
            } else {
                sum += point.attribute("lat").as_double() + point.attribute("lon").as_double() +
                       point.child("ele").text().as_double();
            }
            sum += std::strlen(point.child(tcx ? "Time" : "time").text().get());
            ++count;
        }
        benchmark::DoNotOptimize(sum);
        if (count == 0)
            state.SkipWithError("no points");
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// Where the end-to-end time goes: each phase alone over the same bytes.
enum Phase { ReadFile, Digest, FITAttempt, Parse, XMLEntry };

void phase(benchmark::State& state, const char* name)
{
    platform::setLogSink([](const QString&) {});
    const QString path = sample(name);
    const QByteArray bytes = contents(path);
    TarvikDataImport digestState;
    for (auto _ : state) {
        switch (Phase(state.range(0))) {
        case ReadFile:
            benchmark::DoNotOptimize(contents(path).size());
            break;
        case Digest:
            benchmark::DoNotOptimize(digestState.isUniqueFileData(bytes));
            break;
        case FITAttempt: {
            TarvikDataImport data;
            benchmark::DoNotOptimize(data.readers().fit(data, bytes));
            break;
        }
        case Parse: {
            std::optional<QByteArray> rerooted = XMLImport::rerootXMLData(bytes);
            const QZXMLDocument document(rerooted ? std::move(*rerooted) : bytes);
            benchmark::DoNotOptimize(document.rootElement().isNull());
            break;
        }
        case XMLEntry: {
            TarvikDataImport data;
            if (!XMLImport::importXMLData(data, bytes))
                state.SkipWithError("not imported");
            break;
        }
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_GPXPhase(benchmark::State& state) { phase(state, "activity_4801048867.gpx"); }
void BM_TCXPhase(benchmark::State& state) { phase(state, "activity_4801048867.tcx"); }

void BM_GPXImport(benchmark::State& state) { importEndToEnd(state, "activity_4801048867.gpx", 5159); }
void BM_GPXPugixmlReference(benchmark::State& state) { pugixmlReference(state, "activity_4801048867.gpx", "//trkpt", false); }
void BM_TCXImport(benchmark::State& state) { importEndToEnd(state, "activity_4801048867.tcx", 5159); }
void BM_TCXPugixmlReference(benchmark::State& state) { pugixmlReference(state, "activity_4801048867.tcx", "//Trackpoint", true); }

void BM_Export(benchmark::State& state)
{
    platform::setLogSink([](const QString&) {});
    TarvikDataImport data;
    data.importFromURL(QUrl::fromLocalFile(sample("activity_4801048867.tcx")));
    QList<std::shared_ptr<Activity>> activities;
    for (const auto& activity : data.data().activities())
        activities.append(activity);
    qint64 bytes = 0;
    for (auto _ : state)
        bytes += TarvikExport::exportedBytes(activities, int(state.range(0))).size();
    state.SetBytesProcessed(bytes);
}

} // namespace

BENCHMARK(BM_GPXImport)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GPXPugixmlReference)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TCXImport)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TCXPugixmlReference)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GPXPhase)->DenseRange(ReadFile, XMLEntry)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TCXPhase)->DenseRange(ReadFile, XMLEntry)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Export)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
