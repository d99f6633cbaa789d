// Publishing 100 one-hour runs with 10 laps each as web pages through the generator sheet: the
// operation on the shared background queue writes, the main thread draws each activity's tiles
// and chart and composes its page. Reported: the total time and the longest stall of the main
// thread (the longest gap between ticks of a 1 ms timer on it). The reference writes as many
// PNG files of the same sizes from ready images with QImage::save on one thread.
// Goals: under 20 s in total, no main-thread stall over 100 ms.
#include "bench/framework/map/MapBenchFixtures.h"
#include "bench/src/charts/ChartBenchDocument.h"
#include "fixtures/SyntheticTrack.h"

#include "platform/ui/Document.h"
#include "src/charts/TarvikPublishingGenerator.h"
#include "src/charts/TarvikPublishingGeneratorSheetController.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/model/LapMetrics.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>

using tarvik::bench::loadAverage;

namespace {

constexpr int kActivities = 100;
constexpr int kLaps = 10;
constexpr int kSeconds = 3600;

TarvikData& publishingDocument()
{
    static const TarvikData::Ref data = TarvikData::makeNew();
    return *data;
}

// Runs of an hour with ten laps of six minutes, an hour apart, each at its own place.
const QList<platform::Ref<Activity>>& publishedRuns()
{
    static const QList<platform::Ref<Activity>> runs = [] {
        QList<platform::Ref<Activity>> made;
        for (int index = 0; index < kActivities; ++index) {
            Track track = tarvik::test::SyntheticTrack()
                              .loop(kSeconds, 3.0 + 0.01 * index, 4000.0)
                              .altitude([](double s) { return 120.0 + 30.0 * std::sin(s / 700.0); })
                              .heartrate([](double s) { return 140.0 + 15.0 * std::sin(s / 400.0); })
                              .build();
            auto activity = tarvik::test::activityWithTrack(std::move(track));
            activity->setActivityTypeId(QStringLiteral("Running"));
            activity->setDate(platform::Date(800000000.0 + 3600.0 * index));
            activity->setLocation(QStringLiteral("Park %1").arg(index));
            activity->recalculateExtentsAndStartEndLocation();
            QList<platform::Ref<LapMetrics>> laps;
            for (int lap = 0; lap < kLaps; ++lap)
                laps << LapMetrics::lapMetricsWithActivity(activity.get(), lap * kSeconds / kLaps,
                                                          (lap + 1) * kSeconds / kLaps - 1, lap + 1);
            activity->setLaps(laps);
            made << activity;
        }
        publishingDocument().addActivitiesNotUndoable(made);
        return made;
    }();
    return runs;
}

// The output goes beside the benchmark program: the temporary folder is kept small.
QString outputParent()
{
    return QCoreApplication::applicationDirPath();
}

int pngFilesIn(const QString& folder)
{
    return int(QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files).size());
}

void BM_PublishHundredRunsWithTenLaps(benchmark::State& state)
{
    const QList<platform::Ref<Activity>>& runs = publishedRuns();
    auto preferences = std::make_shared<TarvikDocumentPreferences>();
    platform::Document document;
    double longestStall = 0.0;
    int files = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder(outputParent() + QStringLiteral("/publishing-XXXXXX"));
        preferences->publishingPreferences()->setURL(QUrl::fromLocalFile(folder.path()));
        TarvikPublishingGeneratorSheetController sheet(&document, preferences, runs, nullptr,
                                                       publishingDocument().activityTypeStore());
        sheet.window(); // loaded when the sheet is shown, before the work starts
        state.ResumeTiming();

        QElapsedTimer sinceTick;
        double stall = 0.0;
        QTimer ticks;
        ticks.setTimerType(Qt::PreciseTimer);
        ticks.setInterval(1);
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            stall = std::max(stall, double(sinceTick.nsecsElapsed()) / 1e6);
            sinceTick.restart();
        });
        sinceTick.start();
        ticks.start();
        sheet.startWork();
        while (sheet.isWorking())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        ticks.stop();

        state.PauseTiming();
        longestStall = std::max(longestStall, stall);
        files = pngFilesIn(folder.path());
        if (sheet.publishedCount() != kActivities || sheet.failedFileCount() != 0)
            state.SkipWithError("not every activity was published");
        state.ResumeTiming();
    }
    state.counters["longest_stall_ms"] = longestStall;
    state.counters["png_files"] = files;
    state.counters["load"] = loadAverage();
}
BENCHMARK(BM_PublishHundredRunsWithTenLaps)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

// The same number of PNG files of the same sizes, from images made beforehand, written in turn.
void BM_ReferenceWritePngFilesOfTheSameSizes(benchmark::State& state)
{
    const QList<platform::Ref<Activity>>& runs = publishedRuns();
    auto preferences = std::make_shared<TarvikDocumentPreferences>();
    TarvikPublishingGenerator generator(preferences, nullptr, publishingDocument().activityTypeStore().get());
    QList<QImage> images;
    QTemporaryDir scratch(outputParent() + QStringLiteral("/publishing-XXXXXX"));
    for (const TarvikPublishingGenerator::PendingFile& file : generator.prepareOutputForActivity(runs.front(), scratch.path()).files)
        if (!file.image.isNull())
            images << file.image;
    int files = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder(outputParent() + QStringLiteral("/publishing-XXXXXX"));
        state.ResumeTiming();
        for (int activity = 0; activity < kActivities; ++activity)
            for (qsizetype index = 0; index < images.size(); ++index)
                images[index].save(QDir(folder.path()).filePath(QStringLiteral("%1-%2.png").arg(activity).arg(index)), "PNG");
        state.PauseTiming();
        files = pngFilesIn(folder.path());
        if (files != kActivities * int(images.size()))
            state.SkipWithError("not every file was written");
        state.ResumeTiming();
    }
    state.counters["png_files"] = files;
    state.counters["load"] = loadAverage();
}
BENCHMARK(BM_ReferenceWritePngFilesOfTheSameSizes)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return tarvik::bench::runChartBenchmarks(argc, argv);
}
