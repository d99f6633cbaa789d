// A folder of 500 real files (copies of the FIT, GPX and TCX samples, each made unique) imported
// with one worker and with one per core: the reading phase alone (each file read into a reading
// state of its own, merged in folder order) and the whole run of the import controller. Both
// check that every worker count gives the same result as one worker.
#include "src/import/TarvikDataImport.h"
#include "src/import/TarvikImportController.h"
#include "src/import/fit/protocol/FitCrc.h"

#include "bench/support/OffscreenBenchmarks.h"
#include "platform/core/Log.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

constexpr int kFiles = 500;

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Text formats: every date of a time stamp moved back by `years`.
QByteArray shiftedText(const QByteArray& bytes, int years)
{
    static const QRegularExpression stamp(QStringLiteral("(\\d{4})(-\\d\\d-\\d\\dT)"));
    QString text = QString::fromUtf8(bytes);
    QString result;
    result.reserve(text.size());
    qsizetype last = 0;
    for (auto match = stamp.globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        result += QStringView(text).mid(last, found.capturedStart() - last);
        result += QString::number(found.captured(1).toInt() - years) + found.captured(2);
        last = found.capturedEnd();
    }
    result += QStringView(text).mid(last);
    return result.toUtf8();
}

// FIT: another profile version in the header, with the header's and the file's CRC recomputed,
// so that the bytes (and their digest) differ while the decoded content stays.
QByteArray distinctFit(QByteArray bytes, int copy)
{
    if (bytes.size() < 16)
        return bytes;
    auto* data = reinterpret_cast<std::uint8_t*>(bytes.data());
    const int headerSize = data[0];
    data[2] = std::uint8_t(copy & 0xFF);
    data[3] = std::uint8_t(0x08 + (copy >> 8));
    if (headerSize >= 14 && (data[12] || data[13])) {
        const std::uint16_t headerCrc = fit::fitCrc(0, data, 12);
        data[12] = std::uint8_t(headerCrc & 0xFF);
        data[13] = std::uint8_t(headerCrc >> 8);
    }
    const std::size_t size = std::size_t(bytes.size());
    const std::uint16_t crc = fit::fitCrc(0, data, size - 2);
    data[size - 2] = std::uint8_t(crc & 0xFF);
    data[size - 1] = std::uint8_t(crc >> 8);
    return bytes;
}

const QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    static const bool written = [] {
        const QString samples = QStringLiteral(TARVIK_TESTDATA_DIR);
        QStringList sources;
        for (const char* sub : {"fit", "gpx", "tcx"}) {
            const QDir source(samples + u'/' + QLatin1String(sub));
            for (const QString& name :
                 source.entryList({QStringLiteral("*.fit"), QStringLiteral("*.gpx"), QStringLiteral("*.tcx")},
                                  QDir::Files, QDir::Name))
                sources.append(source.filePath(name));
        }
        sources.append(samples + QStringLiteral("/same-activity/4801048867.fit"));
        sources.append(samples + QStringLiteral("/same-activity/4078723797.fit"));
        if (sources.size() < 50)
            return false;
        for (int file = 0; file < kFiles; ++file) {
            const QString source = sources.at(file % sources.size());
            const int round = file / int(sources.size());
            const QByteArray bytes = readAll(source);
            const bool fit = source.endsWith(QLatin1String(".fit"));
            QFile out(dir.filePath(QStringLiteral("%1-%2").arg(file, 3, 10, QLatin1Char('0')).arg(QFileInfo(source).fileName())));
            if (!out.open(QIODevice::WriteOnly))
                return false;
            out.write(fit ? distinctFit(bytes, round + 1) : shiftedText(bytes, round + 1));
        }
        return true;
    }();
    (void)written; // a folder short of files is reported by the benchmarks
    return dir;
}

QList<QUrl> folderFiles()
{
    QList<QUrl> urls;
    const QDir dir(folder().path());
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name))
        urls.append(QUrl::fromLocalFile(dir.filePath(name)));
    return urls;
}

// What a run gave: activities, points and the files read as unknown or unopened.
QString summary(TarvikDataImport& data)
{
    qint64 points = 0;
    for (const auto& activity : data.data().activities())
        points += activity->countOfTrack();
    return QStringLiteral("%1 activities, %2 points, %3 unknown")
        .arg(data.data().countOfActivities())
        .arg(points)
        .arg(data.importResult().urlsWithUnknownFormat().value_or(QList<QUrl>()).size());
}

void checkAgainstOneWorker(benchmark::State& state, QString& oneWorker, const QString& result)
{
    if (state.range(0) == 1)
        oneWorker = result;
    else if (!oneWorker.isEmpty() && result != oneWorker)
        state.SkipWithError("the result differs from one worker's");
    state.SetLabel(result.toStdString());
}

// Each worker reads the next file into a reading state of its own; the states are merged in
// folder order as they become ready, as the import run does.
void BM_FolderReading(benchmark::State& state)
{
    static QString oneWorker;
    const QList<QUrl> urls = folderFiles();
    if (urls.size() != kFiles)
        state.SkipWithError("the folder could not be made");
    const int workers = int(state.range(0));
    for (auto _ : state) {
        TarvikDataImport base;
        std::vector<std::unique_ptr<TarvikDataImport>> states(size_t(urls.size()));
        std::mutex lock;
        std::condition_variable ready;
        std::atomic<qsizetype> next = 0;
        std::vector<std::thread> threads;
        for (int worker = 0; worker < workers; ++worker) {
            threads.emplace_back([&] {
                for (qsizetype index = next++; index < urls.size(); index = next++) {
                    std::unique_ptr<TarvikDataImport> reading = base.makeReadingState();
                    reading->importFromURL(urls.at(index));
                    std::lock_guard guard(lock);
                    states[size_t(index)] = std::move(reading);
                    ready.notify_all();
                }
            });
        }
        for (size_t index = 0; index < states.size(); ++index) {
            std::unique_ptr<TarvikDataImport> reading;
            {
                std::unique_lock guard(lock);
                ready.wait(guard, [&] { return states[index] != nullptr; });
                reading = std::move(states[index]);
            }
            base.takeReadingState(*reading);
        }
        for (std::thread& thread : threads)
            thread.join();
        checkAgainstOneWorker(state, oneWorker, summary(base));
    }
    state.SetItemsProcessed(state.iterations() * urls.size());
}

void BM_FolderImportRun(benchmark::State& state)
{
    static QString oneWorker;
    const QUrl url = QUrl::fromLocalFile(folder().path());
    for (auto _ : state) {
        TarvikImportController controller;
        controller.setMaximumParallelReads(int(state.range(0)));
        controller.prepareImportWithDelegate(nullptr);
        controller.executeImportFiles({url}, true, TarvikImportController::defaultFileExtensions());
        checkAgainstOneWorker(state, oneWorker, summary(controller.importData()));
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}

} // namespace

BENCHMARK(BM_FolderReading)->Arg(1)->Arg(QThread::idealThreadCount())->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FolderImportRun)->Arg(1)->Arg(QThread::idealThreadCount())->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    platform::setLogSink([](const QString&) {});
    return tarvik::bench::runOffscreenBenchmarks<QApplication>(argc, argv);
}
