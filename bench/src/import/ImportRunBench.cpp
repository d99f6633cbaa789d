// The import run's own cost: 500 small files in a folder through walk, dispatch, reading states,
// the merge in walk order and post-processing, with the tests' trivial reader, with one worker
// and with one per core (reading and the per-activity calculations spread over the workers). The
// reference reads and digests the same files, which every run does.
#include "src/import/TarvikImportController.h"
#include "tests/src/import/TestTrackReader.h"

#include "bench/support/OffscreenBenchmarks.h"
#include "platform/core/Log.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <ctime>
#include <memory>

namespace {

constexpr int kFiles = 500;

const QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    static const bool written = [] {
        for (int file = 0; file < kFiles; ++file) {
            QFile out(dir.filePath(QStringLiteral("%1.csv").arg(file, 4, 10, QLatin1Char('0'))));
            if (!out.open(QIODevice::WriteOnly))
                return false;
            QByteArray text = "TESTTRACK\n";
            for (int point = 0; point < 20; ++point)
                text += QByteArray::number(700000000 + file * 10000 + point * 5) + "," +
                        QByteArray::number(10 + file * 0.01 + point * 0.0001, 'f', 6) + ",8," +
                        QByteArray::number(120 + point) + "\n";
            out.write(text + "END\n");
        }
        return true;
    }();
    (void)written;
    return dir;
}

void BM_ReadAndDigestReference(benchmark::State& state)
{
    const QDir dir(folder().path());
    const QStringList names = dir.entryList(QDir::Files, QDir::Name);
    for (auto _ : state) {
        qint64 bytes = 0;
        for (const QString& name : names) {
            QFile file(dir.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                state.SkipWithError("unreadable");
            const QByteArray contents = file.readAll();
            bytes += QCryptographicHash::hash(contents, QCryptographicHash::Sha512).size() + contents.size();
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_ReadAndDigestReference)->Unit(benchmark::kMillisecond)->UseRealTime();

double threadCPUSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Besides the times, the CPU time of the import thread alone ("import_thread_ms"): the part the
// helpers cannot take over, which bounds the run's time on idle cores from below together with
// the process CPU time divided by the cores.
void BM_ImportRun(benchmark::State& state)
{
    const QUrl url = QUrl::fromLocalFile(folder().path());
    double importThread = 0;
    for (auto _ : state) {
        auto controller = std::make_unique<TarvikImportController>(testReaders());
        controller->setMaximumParallelReads(int(state.range(0)));
        controller->prepareImportWithDelegate(nullptr);
        const double start = threadCPUSeconds();
        controller->executeImportFiles({url}, true, TarvikImportController::defaultFileExtensions());
        importThread += threadCPUSeconds() - start;
        if (controller->importData().data().countOfActivities() != kFiles)
            state.SkipWithError("not every file was imported");
        // The run ends with the delegate taking the activities over; freeing them here (about
        // 1.3 ms, the same with any number of workers) is the benchmark's, not the run's.
        state.PauseTiming();
        controller.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
    state.counters["import_thread_ms"] = 1000 * importThread / double(state.iterations());
}
// CPU time is that of the whole process, so that the helpers' work counts too: with all cores
// it shows how much work the run added to spread itself, whatever the machine's other load.
BENCHMARK(BM_ImportRun)
    ->Arg(1)
    ->Arg(QThread::idealThreadCount())
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    platform::setLogSink([](const QString&) {});
    return tarvik::bench::runOffscreenBenchmarks<QApplication>(argc, argv);
}
