// The JSON readers end to end on generated service wrappers (a Strava activity with 100,000-point
// streams, a Garmin Connect activity with 100,000 detail samples): a file through importFromURL
// (read, digest, parse, reader, assembly) and the same wrapper as a downloaded map through
// importFromObject, in bytes per second of the file; beside them, in the same run, a bare
// QJsonDocument::fromJson of the same bytes.
#include "framework/common/ServiceJSONKeys.h"
#include "src/core/model/Activity.h"
#include "src/import/TarvikDataImport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Every stream and the Garmin sample list get this many entries, the summaries' moving_time and
// duration take the same number, and checkPoints expects a track of exactly this many points, so
// changing it changes the data and the check together.
constexpr int kPoints = 100000;

// Builds a root object holding one activity in an array; that activity pairs a details record with
// eight streams, each given as {type, data} and each holding kPoints values indexed alike. For
// index 250, for example, heartrate is 120 + 250 % 40 = 130, cadence is 80 + 0 = 80 and watts is
// 200 + 0 = 200.
QByteArray stravaWrapper()
{
    QJsonArray time, latlng, altitude, distance, heartrate, cadence, watts, moving;
    for (int index = 0; index < kPoints; ++index) {
        time.append(index);
        latlng.append(QJsonArray{52.5 + index * 1e-5, 13.4 + index * 1e-5});
        altitude.append(34.5 + (index % 100) * 0.1);
        distance.append(index * 4.2);
        heartrate.append(120 + index % 40);
        cadence.append(80 + index % 10);
        watts.append(200 + index % 50);
        // moving is false at index 0 and at every 500th index after it, so 200 of the 100,000
        // entries are false.
        moving.append(index % 500 != 0);
    }
    const auto stream = [](const char* type, const QJsonArray& data) {
        return QJsonObject{{QStringLiteral("type"), QString::fromLatin1(type)}, {QStringLiteral("data"), data}};
    };
    // The record's distance is kPoints * 4.2 = 420,000, one step beyond the last distance sample,
    // 99,999 * 4.2 = 419,995.8.
    const QJsonObject record{{QStringLiteral("start_date"), QStringLiteral("2018-04-01T08:00:00Z")},
                             {QStringLiteral("type"), QStringLiteral("Ride")},
                             {QStringLiteral("moving_time"), kPoints},
                             {QStringLiteral("distance"), kPoints * 4.2}};
    const QJsonObject activity{
        {kQZStravaActivityDetailsJSONObjectName, record},
        {kQZStravaActivityStreamsJSONObjectName,
         QJsonArray{stream("time", time), stream("latlng", latlng), stream("altitude", altitude),
                    stream("distance", distance), stream("heartrate", heartrate), stream("cadence", cadence),
                    stream("watts", watts), stream("moving", moving)}}};
    const QJsonObject root{{kQZStravaRootJSONObjectName,
                            QJsonObject{{kQZStravaActivitiesJSONObjectName, QJsonArray{activity}}}}};
    // Compact output leaves no indentation, so the byte count that later benchmarks report holds
    // only the JSON tokens.
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// Each descriptor carries its position in names as metricsIndex, and each sample's metrics array
// lists its nine values in that same order, so metricsIndex n names the n-th value of every
// sample.
QByteArray garminConnectWrapper()
{
    const char* const names[][2] = {{"directTimestamp", "gmt"},      {"directLatitude", "dd"},
                                    {"directLongitude", "dd"},       {"directElevation", "meter"},
                                    {"directSpeed", "mps"},          {"directHeartRate", "bpm"},
                                    {"directDoubleCadence", "stepsPerMinute"}, {"directPower", "watt"},
                                    {"sumDistance", "meter"}};
    QJsonArray descriptors;
    // std::size(names) is 9, so metricsIndex runs from 0 to 8, one for each value per sample
    // below.
    for (int index = 0; index < int(std::size(names)); ++index)
        descriptors.append(QJsonObject{{QStringLiteral("key"), QString::fromLatin1(names[index][0])},
                                       {QStringLiteral("metricsIndex"), index},
                                       {QStringLiteral("unit"), QJsonObject{{QStringLiteral("key"),
                                                                             QString::fromLatin1(names[index][1])}}}});
    QJsonArray samples;
    // Every sample is an object whose only member is "metrics"; the first value grows by 1000 per
    // sample and the last is index * 3.2.
    for (int index = 0; index < kPoints; ++index)
        samples.append(QJsonObject{
            {QStringLiteral("metrics"),
             QJsonArray{1500000000000.0 + index * 1000.0, 48.85 + index * 1e-5, 2.35 + index * 1e-5,
                        35.0 + (index % 100) * 0.1, 3.2 + (index % 10) * 0.01, 120 + index % 40, 170 + index % 10,
                        250 + index % 50, index * 3.2}}});
    const QJsonObject summary{
        {QStringLiteral("summaryDTO"), QJsonObject{{QStringLiteral("startTimeGMT"), QStringLiteral("2017-07-14T02:40:00.0")},
                                                   {QStringLiteral("duration"), kPoints}}},
        {QStringLiteral("activityTypeDTO"), QJsonObject{{QStringLiteral("typeKey"), QStringLiteral("running")}}}};
    const QJsonObject wrapper{
        {kQZGarminConnectActivitySummaryJSONObjectName, summary},
        {kQZGarminConnectActivityDetailsJSONObjectName,
         QJsonObject{{QStringLiteral("metricDescriptors"), descriptors},
                     {QStringLiteral("activityDetailMetrics"), samples}}}};
    return QJsonDocument(QJsonObject{{kQZGarminConnectRootJSONObjectName, wrapper}}).toJson(QJsonDocument::Compact);
}

// Both statics are built on the first call, whichever wrapper was asked for, since control passes
// both declarations. Each benchmark calls this before its loop, so building the 100,000-point
// documents is never timed.
const QByteArray& wrapperBytes(bool strava)
{
    static const QByteArray stravaBytes = stravaWrapper();
    static const QByteArray garminBytes = garminConnectWrapper();
    return strava ? stravaBytes : garminBytes;
}

// Requires exactly one activity whose track holds kPoints points; an import that drops or merges
// points marks the benchmark as failed.
void checkPoints(benchmark::State& state, TarvikDataImport& data)
{
    if (data.data().countOfActivities() != 1 || data.data().activities().first()->countOfTrack() != kPoints)
        state.SkipWithError("points are missing");
}

// The file is written once, before the timed loop. Each round then reads it from disk with a new
// TarvikDataImport, so no round starts with an earlier round's activities.
void endToEnd(benchmark::State& state, bool strava)
{
    const QByteArray& bytes = wrapperBytes(strava);
    // The temporary folder, and the file in it, is removed when this function returns, after all
    // rounds.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("wrapper.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        state.SkipWithError("cannot write the file");
    file.close();
    for (auto _ : state) {
        TarvikDataImport data;
        if (!data.importFromURL(QUrl::fromLocalFile(path)))
            state.SkipWithError("the file did not import");
        checkPoints(state, data);
    }
    // Rates are given against the file's size in every benchmark of this document, so the three
    // runs per service compare directly.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * bytes.size());
}

// The bytes are parsed and turned into a QVariantMap before the loop, so only importFromObject's
// work on the map is timed, with no JSON parsing.
void downloadedMap(benchmark::State& state, bool strava)
{
    const QByteArray& bytes = wrapperBytes(strava);
    const QVariantMap map = QJsonDocument::fromJson(bytes).object().toVariantMap();
    for (auto _ : state) {
        TarvikDataImport data;
        if (!data.importFromObject(map))
            state.SkipWithError("the map did not import");
        checkPoints(state, data);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * bytes.size());
}

// Times only QJsonDocument::fromJson, the floor under the other two runs; DoNotOptimize keeps the
// parsed document from being dropped.
void parseReference(benchmark::State& state, bool strava)
{
    const QByteArray& bytes = wrapperBytes(strava);
    for (auto _ : state) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
        if (error.error != QJsonParseError::NoError || !document.isObject())
            state.SkipWithError("parse");
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * bytes.size());
}

} // namespace

// BENCHMARK_CAPTURE registers each run under a name such as endToEnd/strava and passes the
// trailing true or false as the strava argument.
BENCHMARK_CAPTURE(endToEnd, strava, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(downloadedMap, strava, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(parseReference, strava, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(endToEnd, garminConnect, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(downloadedMap, garminConnect, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(parseReference, garminConnect, false)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
