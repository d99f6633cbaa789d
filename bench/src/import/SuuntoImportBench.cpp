// Suunto SML import end to end of a generated 12-hour move (43,200 samples every second, a lap
// event every 1,000 samples and a pause every 10,000) against a bare pugixml pass over the same
// bytes that reads every sample's values with pugixml's own number reading; the phases of the
// end-to-end time one by one.
#include "src/import/TarvikDataImport.h"
#include "src/import/suunto/SuuntoImport.h"
#include "src/import/xml/XMLImport.h"

#include "platform/core/Log.h"

#include <QDateTime>
#include <QTimeZone>
#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>
#include <pugixml.hpp>

namespace {

// One sample per second for twelve hours gives 43,200, which matches the header's Duration and the
// track size the import check expects.
constexpr int kSamples = 12 * 3600;

// Built once, on the first call, outside any timed loop. For the events: a lap falls on seconds
// 999, 1999, … 42999, giving 43 laps, and the pause and resume pairs fall on seconds 5000/5001,
// 15000/15001, 25000/25001 and 35000/35001, giving four pairs.
const QByteArray& smlFile()
{
    static const QByteArray bytes = [] {
        QByteArray text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<sml><DeviceLog><Header>"
                          "<Duration>43200</Duration><ActivityType>3</ActivityType><Distance>129600</Distance>"
                          "<Energy>12000000</Energy><DateTime>2020-06-01T06:00:00.000</DateTime>"
                          "<PeriodicInterval>1</PeriodicInterval></Header><Samples>\n";
        // Each sample's UTC text is this start plus its second, written with a literal ".000Z".
        const QDateTime start(QDate(2020, 6, 1), QTime(4, 0), QTimeZone::utc());
        for (int second = 0; second < kSamples; ++second) {
            QByteArray sample = "<Sample><UTC>" +
                                start.addSecs(second).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.000Z")).toLatin1() +
                                "</UTC><Time>" + QByteArray::number(second) + "</Time>";
            // Latitude and longitude grow by 1e-7 each second and are written with nine decimals;
            // at second 43,199, for example, the latitude is 0.8043199.
            sample += "<Latitude>" + QByteArray::number(0.8 + second * 1e-7, 'f', 9) + "</Latitude><Longitude>" +
                      QByteArray::number(0.4 + second * 1e-7, 'f', 9) + "</Longitude><GPSAltitude>" +
                      QByteArray::number(100 + second % 50) + "</GPSAltitude><Altitude>" +
                      QByteArray::number(98 + second % 50) + "</Altitude><Distance>" +
                      QByteArray::number(second * 3) + "</Distance><Speed>3.01</Speed><HR>2.35</HR>"
                      "<Cadence>1.45</Cadence><Temperature>293.15</Temperature>";
            // Because the branches are exclusive, a second gets at most one event; a pause second
            // never collides with a lap, since 5000 % 1000 is 0 and 5001 % 1000 is 1.
            if (second % 1000 == 999)
                sample += "<Events><Lap><Type>Manual</Type><Duration>1000</Duration><Distance>3000</Distance></Lap>"
                          "</Events>";
            else if (second % 10000 == 5000)
                sample += "<Events><Pause><Type>30</Type><State>True</State></Pause></Events>";
            else if (second % 10000 == 5001)
                sample += "<Events><Pause><Type>31</Type><State>False</State></Pause></Events>";
            text += sample + "</Sample>\n";
        }
        return text + "</Samples></DeviceLog></sml>\n";
    }();
    return bytes;
}

// A new TarvikDataImport each round imports the same bytes, which must yield one activity with
// exactly 43,200 points.
void BM_SMLImport(benchmark::State& state)
{
    platform::setLogSink([](const QString&) {});
    const QByteArray& bytes = smlFile();
    for (auto _ : state) {
        TarvikDataImport data;
        data.importFromData(bytes);
        if (data.data().countOfActivities() != 1 || data.data().activities().first()->countOfTrack() != kSamples)
            state.SkipWithError("incomplete import");
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// Parses the bytes and reads every value of every sample.
void BM_SMLPugixmlReference(benchmark::State& state)
{
    const QByteArray& bytes = smlFile();
    // The in-place parse overwrites its buffer: a fresh copy each round, into kept memory, so
    // that the reference pays no first touch of new pages.
    std::vector<char> buffer(size_t(bytes.size()));
    for (auto _ : state) {
        std::memcpy(buffer.data(), bytes.constData(), buffer.size());
        pugi::xml_document document;
        document.load_buffer_inplace(buffer.data(), buffer.size());
        double sum = 0;
        qint64 count = 0;
        // If any element on this path is missing, the chain yields an empty node, the loop below
        // never runs, and the count check fails the benchmark.
        const pugi::xml_node samples = document.child("sml").child("DeviceLog").child("Samples");
        for (pugi::xml_node sample = samples.child("Sample"); sample; sample = sample.next_sibling("Sample")) {
            // Ten numeric children are read with as_double. The UTC text is only measured, never
            // parsed as a date.
            for (const char* name : {"Time", "Latitude", "Longitude", "GPSAltitude", "Altitude", "Distance", "Speed",
                                     "HR", "Cadence", "Temperature"})
                sum += sample.child(name).text().as_double();
            sum += std::strlen(sample.child("UTC").text().get());
            ++count;
        }
        benchmark::DoNotOptimize(sum);
        if (count != kSamples)
            state.SkipWithError("samples missing");
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// Where the end-to-end time goes: the digest, the XML entry's parse, the XML entry (parse,
// reader, feeding and assembly), and the feeding stage with assembly alone over the records
// such a file gives.
enum Phase { Digest, Parse, XMLEntry, Feeding };

// Records shaped like the file's samples but with fixed values of their own: positions step by
// 1e-6, and heart rate and cadence are constant. No lap or pause events are set on them.
SuuntoImport::SampleRecords fileRecords()
{
    SuuntoImport::SampleRecords records;
    const platform::Date start = platform::Date::fromUnixTime(1590991200);
    for (int second = 0; second < kSamples; ++second) {
        SuuntoImport::SampleRecord record;
        record.time = start.addingTimeInterval(second);
        record.hasPosition = true;
        record.latitude = 45 + second * 1e-6;
        record.longitude = 23 + second * 1e-6;
        record.gpsAltitude = 100 + second % 50;
        record.pressureAltitude = 98 + second % 50;
        record.distance = double(second * 3);
        record.speed = 3.01;
        record.heartrate = qint64(141);
        record.cadence = qint64(87);
        record.temperature = 20.0;
        records.push_back(record);
    }
    return records;
}

// range(0) selects the phase. The records and the digest state are made once, before the loop, and
// digestState is the same object in every Digest round.
void BM_SMLPhase(benchmark::State& state)
{
    platform::setLogSink([](const QString&) {});
    const QByteArray& bytes = smlFile();
    TarvikDataImport digestState;
    const SuuntoImport::SampleRecords records = fileRecords();
    for (auto _ : state) {
        switch (Phase(state.range(0))) {
        case Digest:
            benchmark::DoNotOptimize(digestState.isUniqueFileData(bytes));
            break;
        case Parse:
            benchmark::DoNotOptimize(XMLImport::parseXMLData(bytes).get());
            break;
        case XMLEntry: {
            TarvikDataImport data;
            if (!XMLImport::importParsedXMLData(data, bytes, XMLImport::parseXMLData(bytes)))
                state.SkipWithError("not imported");
            break;
        }
        case Feeding: {
            // Each round feeds its own copy of the records and a fresh import; both are made while
            // timing is paused, so copying 43,200 records is not counted.
            state.PauseTiming();
            SuuntoImport::SampleRecords copy = records;
            TarvikDataImport data;
            state.ResumeTiming();
            SuuntoImport::importMovescount2Samples(data, copy, 1, true, false);
            // Assembly belongs to this phase too, so the activity is added here with empty extra
            // arguments.
            data.addImportedActivityWithSplits({}, {}, {});
            break;
        }
        }
    }
    // Even phases that never read the bytes report against the file's size, so their rates line up
    // with BM_SMLImport.
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

} // namespace

BENCHMARK(BM_SMLImport)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SMLPugixmlReference)->Unit(benchmark::kMillisecond)->UseRealTime();
// DenseRange registers one run for each enum value, 0 through 3; a phase added after Feeding also
// needs this upper bound moved.
BENCHMARK(BM_SMLPhase)->DenseRange(Digest, Feeding)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
