// SportTracks fitlog import end to end of a generated 50 MB logbook (300 activities of 1,580 track
// points one second apart, each on a track of its own, with laps, weather and equipment) against a bare pugixml pass over the
// same bytes that reads every point's attributes with pugixml's own number reading; then the
// phases of the end-to-end time one by one. Goal: at least 150 MB/s end to end and at least half
// the bytes per second of the bare pass.
#include "src/import/TarvikDataImport.h"
#include "src/import/xml/XMLImport.h"

#include "platform/core/Log.h"

#include <QByteArray>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <pugixml.hpp>
#include <vector>

namespace {

constexpr int kActivities = 300;
constexpr int kPointsPerActivity = 1580;
constexpr const char* kPointAttributes[] = {"tm", "lat", "lon", "ele", "dist", "hr", "cadence", "power"};

QByteArray fitlogStamp(int activity, int second)
{
    const int day = 1 + activity % 28;
    const int month = 1 + activity / 28 % 12;
    char text[32];
    std::snprintf(text, sizeof text, "2019-%02d-%02dT%02d:%02d:%02dZ", month, day, 6 + second / 3600,
                  second / 60 % 60, second % 60);
    return QByteArray(text);
}

const QByteArray& fitlogFile()
{
    static const QByteArray bytes = [] {
        QByteArray text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<FitnessWorkbook xmlns=\"http://www.zonefive"
                          "software.com/xmlschemas/FitnessLogbook/v2\">\n<AthleteLog>\n"
                          "<Athlete Id=\"a\" Name=\"Runner\" />\n";
        text.reserve(52 * 1000 * 1000);
        for (int activity = 0; activity < kActivities; ++activity) {
            const QByteArray start = fitlogStamp(activity, 0);
            text += "<Activity StartTime=\"" + start + "\" Id=\"" + QByteArray::number(activity) +
                    "\">\n<Duration TotalSeconds=\"" + QByteArray::number(kPointsPerActivity) +
                    "\" />\n<Distance TotalMeters=\"" + QByteArray::number(kPointsPerActivity * 3) +
                    "\" />\n<Calories TotalCal=\"450\" />\n<Name>Run " + QByteArray::number(activity) +
                    "</Name>\n<Location Name=\"Riverside\" />\n<Category Name=\"Running\" />\n"
                    "<Weather Conditions=\"PartClouds\" Temp=\"14\" />\n<EquipmentUsed><EquipmentItem "
                    "Name=\"Shoes\" /></EquipmentUsed>\n<Laps>\n";
            for (int lap = 0; lap < kPointsPerActivity; lap += 600)
                text += "<Lap StartTime=\"" + fitlogStamp(activity, lap) +
                        "\" DurationSeconds=\"600\"><Distance TotalMeters=\"1800\" /><HeartRate AverageBPM=\"142\" "
                        "MaximumBPM=\"160\" /></Lap>\n";
            text += "</Laps>\n<Track StartTime=\"" + start + "\">\n";
            for (int second = 0; second < kPointsPerActivity; ++second) {
                char point[200];
                std::snprintf(point, sizeof point,
                              "<pt tm=\"%d\" lat=\"%.7f\" lon=\"%.7f\" ele=\"%.1f\" dist=\"%.1f\" hr=\"%d\" "
                              "cadence=\"%d\" power=\"%d\" />\n",
                              second, 46.05 + activity * 0.01 + second * 1e-5, 14.5 + second * 1.3e-5, 300 + (second % 97) * 0.3,
                              second * 3.1, 120 + second % 50, 80 + second % 12, 200 + second % 90);
                text += point;
            }
            text += "</Track>\n</Activity>\n";
        }
        return text + "</AthleteLog>\n</FitnessWorkbook>\n";
    }();
    return bytes;
}

bool fitlogImportComplete(TarvikDataImport& data)
{
    if (data.data().countOfActivities() != kActivities)
        return false;
    for (const auto& activity : data.data().activities())
        if (activity->countOfTrack() != kPointsPerActivity)
            return false;
    return true;
}

void BM_FitlogImport(benchmark::State& state)
{
    platform::setLogSink([](const QString&) {});
    const QByteArray& bytes = fitlogFile();
    for (auto _ : state) {
        TarvikDataImport data;
        data.importFromData(bytes);
        if (!fitlogImportComplete(data))
            state.SkipWithError("incomplete import");
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// Parses the bytes and reads every attribute of every point.
void BM_FitlogPugixmlReference(benchmark::State& state)
{
    const QByteArray& bytes = fitlogFile();
    // The in-place parse overwrites its buffer: a fresh copy each round, into kept memory, so
    // that the reference pays no first touch of new pages.
    std::vector<char> buffer(size_t(bytes.size()));
    for (auto _ : state) {
        std::memcpy(buffer.data(), bytes.constData(), buffer.size());
        pugi::xml_document document;
        document.load_buffer_inplace(buffer.data(), buffer.size());
        double sum = 0;
        qint64 count = 0;
        const pugi::xml_node log = document.child("FitnessWorkbook").child("AthleteLog");
        for (pugi::xml_node activity = log.child("Activity"); activity; activity = activity.next_sibling("Activity")) {
            const pugi::xml_node track = activity.child("Track");
            for (pugi::xml_node point = track.child("pt"); point; point = point.next_sibling("pt")) {
                for (const char* name : kPointAttributes)
                    sum += point.attribute(name).as_double();
                ++count;
            }
        }
        benchmark::DoNotOptimize(sum);
        if (count != qint64(kActivities) * kPointsPerActivity)
            state.SkipWithError("points missing");
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// Where the end-to-end time goes: the digest, the XML entry's parse, and the XML entry (parse,
// reader and assembly of every activity).
enum FitlogPhase { Digest, Parse, XMLEntry };

void BM_FitlogPhase(benchmark::State& state)
{
    platform::setLogSink([](const QString&) {});
    const QByteArray& bytes = fitlogFile();
    TarvikDataImport digestState;
    for (auto _ : state) {
        switch (FitlogPhase(state.range(0))) {
        case Digest:
            benchmark::DoNotOptimize(digestState.isUniqueFileData(bytes));
            break;
        case Parse:
            benchmark::DoNotOptimize(XMLImport::parseXMLData(bytes).get());
            break;
        case XMLEntry: {
            TarvikDataImport data;
            XMLImport::importParsedXMLData(data, bytes, XMLImport::parseXMLData(bytes));
            if (!fitlogImportComplete(data))
                state.SkipWithError("incomplete import");
            break;
        }
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

} // namespace

BENCHMARK(BM_FitlogImport)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FitlogPugixmlReference)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FitlogPhase)->DenseRange(Digest, XMLEntry)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
