// The zones distribution index: counting one activity, archiving and reading a document's index,
// and a type 1 task through the real background processor.
#include "BackgroundProcessorSupport.h"
#include "LongRide.h"

#include "src/core/calc/TarvikDataZonesDistributionIndex.h"
#include "src/core/library/TarvikDocumentVariableConfiguration.h"

#include "framework/common/ChartTypes.h"

#include "platform/archive/KeyedArchiver.h"
#include "platform/core/Log.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDataStream>
#include <QFile>

using namespace tarvik;
using Index = TarvikDataZonesDistributionIndex;

namespace {

// Four chart types on two bases give the eight counters and eight index keys that the checks below
// expect.
const QList<int> kChartTypes{PVChartTypeHeartRate, PVChartTypeSpeed, PVChartTypePower, PVChartTypeGradient};
constexpr int kIndexActivities = 10000;
constexpr int kTaskActivities = 1000;

// An hour at one point a second with positions, altitude, heart rate and power.
TrackRef hourTrack()
{
    // Built once; every activity made by hourActivity shares this one track.
    static const TrackRef track = test::SyntheticTrack()
                                      .loop(3599.0, 8.0, 25000.0)
                                      .altitude([](double s) { return 400.0 + 60.0 * std::sin(s / 300.0); })
                                      .heartrate([](double s) { return 140.0 + 25.0 * std::sin(s / 200.0); })
                                      .power([](double s) { return 200.0 + 80.0 * std::sin(s / 90.0); })
                                      .buildRef();
    return track;
}

platform::Ref<Activity> hourActivity()
{
    auto activity = std::make_shared<Activity>(hourTrack()); // every activity shares the one track
    activity->setDate(test::SyntheticTrack::startDate());
    activity->updateTrackFlags();
    return activity;
}

const TarvikDocumentVariableConfiguration& configuration()
{
    // One default configuration built on first use and passed to every count and task.
    static const auto made = std::make_shared<TarvikDocumentVariableConfiguration>();
    return *made;
}

void BM_CountersOfOneActivity(benchmark::State& state)
{
    const auto activity = hourActivity();
    // Built outside the timed loop so that only the counting is measured.
    const QVariantList processInfo = Index::processInfoForChartTypes(kChartTypes);
    for (auto _ : state) {
        const auto counters = Index::buildDistributionCountersForActivity(*activity, hourTrack(), processInfo,
                                                                          configuration(), nullptr, true);
        // Aborts unless all eight counters, four chart types on two bases, come back.
        if (!counters || counters->size() != 8)
            std::abort();
        benchmark::DoNotOptimize(counters);
    }
}
BENCHMARK(BM_CountersOfOneActivity)->Unit(benchmark::kMillisecond);

void BM_ReferenceGeodesicPassOfTheHour(benchmark::State& state)
{
    // The same hour track that is counted, as a baseline for one pass over its points.
    bench::measureGeodesicPass(state, *hourTrack());
}
BENCHMARK(BM_ReferenceGeodesicPassOfTheHour)->Unit(benchmark::kMillisecond);

// Four chart types on both bases, six zones each, for every activity.
const Index& documentIndex()
{
    static const Index made = [] {
        Index index;
        for (int activity = 0; activity < kIndexActivities; ++activity) {
            // The activity number padded with zeros to eight digits in front of a fixed tail, e.g.
            // 42 becomes "00000042-ACTIVITY-ID-0000-0000-000000000000", so all ids have the same
            // length and are distinct.
            const QString id = QStringLiteral("%1").arg(activity, 8, 10, QLatin1Char('0')) + QStringLiteral("-ACTIVITY-ID-0000-0000-000000000000");
            for (const int type : kChartTypes)
                for (const int basis : {0, 1}) {
                    auto counter = std::make_shared<TarvikDocumentZonesCounter>(basis, type);
                    for (int zone = 0; zone < 6; ++zone)
                        counter->addUnits(10.0 * zone + activity % 7 + basis, zone, false);
                    // Eight counters per activity, one for each chart type and basis, all under
                    // the same id.
                    index.applyZonesCounter(counter, id);
                }
        }
        return index;
    }();
    return made;
}

QByteArray archivedIndex()
{
    // Archived once; the read benchmark and the optional file written in main both use these same
    // bytes.
    static const QByteArray data = platform::KeyedArchiver::archivedData(
        platform::CodedValue(std::make_shared<Index>(documentIndex())), QStringLiteral("zdindex"));
    return data;
}

void BM_ArchiveIndex(benchmark::State& state)
{
    // The copy into a shared pointer is made outside the timed loop; only the archiving is timed.
    const auto index = std::make_shared<Index>(documentIndex());
    qsizetype size = 0;
    for (auto _ : state) {
        const QByteArray data = platform::KeyedArchiver::archivedData(platform::CodedValue(index), QStringLiteral("zdindex"));
        size = data.size();
        benchmark::DoNotOptimize(data.constData());
    }
    state.counters["bytes"] = double(size);
}
BENCHMARK(BM_ArchiveIndex)->Unit(benchmark::kMillisecond);

void BM_ReadIndex(benchmark::State& state)
{
    const QByteArray data = archivedIndex();
    for (auto _ : state) {
        // Each read must give back all eight keys, and the first of them must hold 10,000
        // activities, or the run aborts.
        const auto index = Index::readFromArchive(data);
        if (index->index().size() != 8 || index->index().begin()->size() != kIndexActivities)
            std::abort();
        benchmark::DoNotOptimize(index);
    }
    state.counters["bytes"] = double(data.size());
}
BENCHMARK(BM_ReadIndex)->Unit(benchmark::kMillisecond);

// The same numbers under the same keys written and read by QDataStream: the plain library call.
using PlainIndex = QHash<QString, QHash<QString, QList<double>>>;

PlainIndex plainIndex()
{
    PlainIndex plain;
    // Follows the index's own nesting, chart key then activity id, and keeps each counter's units
    // in order.
    for (auto key = documentIndex().index().cbegin(); key != documentIndex().index().cend(); ++key)
        for (auto entry = key->cbegin(); entry != key->cend(); ++entry) {
            QList<double> units;
            for (const auto& counter : entry.value()->counters())
                units.append(counter.counter.units());
            plain[key.key()].insert(entry.key(), units);
        }
    return plain;
}

void BM_ReferenceDataStreamWrite(benchmark::State& state)
{
    const PlainIndex plain = plainIndex();
    qsizetype size = 0;
    for (auto _ : state) {
        QByteArray data;
        // Each iteration starts from an empty buffer, so the time includes growing it, as the
        // archiver's writes do.
        QDataStream stream(&data, QIODevice::WriteOnly);
        stream << plain;
        size = data.size();
        benchmark::DoNotOptimize(data.constData());
    }
    state.counters["bytes"] = double(size);
}
BENCHMARK(BM_ReferenceDataStreamWrite)->Unit(benchmark::kMillisecond);

void BM_ReferenceDataStreamRead(benchmark::State& state)
{
    // Written once before timing; the inner scope ends the writing stream before the bytes are
    // read.
    QByteArray data;
    {
        QDataStream stream(&data, QIODevice::WriteOnly);
        stream << plainIndex();
    }
    for (auto _ : state) {
        // Opened on the bytes for reading only; each iteration decodes all of them again.
        QDataStream stream(data);
        PlainIndex read;
        stream >> read;
        if (read.size() != 8 || read.begin()->size() != kIndexActivities)
            std::abort();
        benchmark::DoNotOptimize(read);
    }
}
BENCHMARK(BM_ReferenceDataStreamRead)->Unit(benchmark::kMillisecond);

QList<platform::Ref<Activity>> taskActivities()
{
    QList<platform::Ref<Activity>> activities;
    for (int index = 0; index < kTaskActivities; ++index)
        activities.append(hourActivity());
    return activities;
}

void BM_TypeOneTaskThroughTheProcessor(benchmark::State& state)
{
    // 1,000 separate activities with their own ids, all on the one shared hour track, built
    // outside the timing.
    const QList<platform::Ref<Activity>> activities = taskActivities();
    for (auto _ : state) {
        // A fresh index and processor data for each iteration; the typeOneTarget pointer sends the
        // task's results into this local index.
        Index index;
        test::FakeProcessorData data;
        data.typeOneTarget = &index;
        for (const auto& activity : activities)
            data.activities.insert(activity->uniqueId(), activity);
        TarvikBackgroundProcessor processor(data);
        // Attached before the task is added, so the completion can be counted.
        test::NotificationLog notifications(processor);
        processor.addTask(index.makeBackgroundTaskForActivities(activities, configuration(), kChartTypes, nullptr));
        // Runs the main loop until one completion is logged; a missed completion, or an index
        // without eight keys and 1,000 activities under the first, aborts.
        if (!test::runMainLoopUntil([&] { return notifications.completedCount() == 1; }, 600000)
            || index.index().size() != 8 || index.index().begin()->size() != kTaskActivities)
            std::abort();
    }
    state.SetItemsProcessed(state.iterations() * kTaskActivities);
}
// Wall-clock time and a fixed two iterations, the same settings as the loop reference below.
BENCHMARK(BM_TypeOneTaskThroughTheProcessor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The same counting in a plain loop on one thread, without snapshots or hand-overs.
void BM_ReferenceCountingInALoop(benchmark::State& state)
{
    const QList<platform::Ref<Activity>> activities = taskActivities();
    const QVariantList processInfo = Index::processInfoForChartTypes(kChartTypes);
    for (auto _ : state) {
        Index index;
        for (const auto& activity : activities)
            index.buildCountersForActivity(*activity, configuration(), processInfo, nullptr);
        if (index.index().begin()->size() != kTaskActivities)
            std::abort();
    }
    state.SetItemsProcessed(state.iterations() * kTaskActivities);
}
BENCHMARK(BM_ReferenceCountingInALoop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    // Created before anything else; the processor benchmark drives this application's main loop.
    QCoreApplication application(argc, argv);
    platform::setLogSink([](const QString&) {}); // the task's log lines are not measured output
    // Writes the measured archive, so that two builds' outputs can be compared byte for byte.
    if (const QByteArray path = qgetenv("ZONES_INDEX_ARCHIVE_OUT"); !path.isEmpty()) {
        QFile file(QString::fromLocal8Bit(path));
        // A failed open or short write ends the program with 1 before any benchmark runs.
        if (!file.open(QIODevice::WriteOnly) || file.write(archivedIndex()) != archivedIndex().size())
            return 1;
    }
    // Sets up the temporary preferences and runs the benchmarks selected on the command line.
    return bench::runBenchmarks(argc, argv);
}
