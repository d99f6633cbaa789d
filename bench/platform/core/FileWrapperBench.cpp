/*
 * Builds a package directory in a temporary folder, then times two things: opening it with
 * FileWrapper::fromPath, and rewriting it with writeToPath after replacing one small part. The
 * package holds two 4 KiB parts and 5,000 track files of 2 KiB each, spread over three levels of
 * folders named from each file's hexadecimal name.
 */
#include "platform/core/FileWrapper.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace platform;

namespace {

constexpr int kTracks = 5000;

// A package with two parts and one small track file per activity in c0/c1/c2 folders.
QString makePackage(const QTemporaryDir& dir)
{
    const QString root = dir.path() + QStringLiteral("/Bench.tarvik5");
    QDir().mkpath(root);
    for (const char* part : {"core", "athlete"}) {
        QFile file(root + QLatin1Char('/') + QLatin1String(part));
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(4096, 'p'));
    }
    for (int i = 0; i < kTracks; ++i) {
        // Five uppercase hex digits from i × 7919 mod 100000; for i = 1, 7919 is 1EEF, so the id
        // is "01EEF" and its file is tracks/0/1/E/01EEF.
        const QString id = QStringLiteral("%1").arg(i * 7919 % 100000, 5, 16, QLatin1Char('0')).toUpper();
        const QString folder = QStringLiteral("%1/tracks/%2/%3/%4").arg(root, id.at(0), id.at(1), id.at(2));
        QDir().mkpath(folder);
        QFile file(folder + QLatin1Char('/') + id);
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(2048, 't'));
    }
    return root;
}

void BM_OpenPackage(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString package = makePackage(dir);
    for (auto _ : state)
        benchmark::DoNotOptimize(FileWrapper::fromPath(package));
    // The two parts plus the 5,000 track files.
    state.counters["files"] = kTracks + 2;
}
BENCHMARK(BM_OpenPackage)->Unit(benchmark::kMillisecond);

void BM_SaveAfterOneChange(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString package = makePackage(dir);
    const FileWrapperRef root = FileWrapper::fromPath(package);
    int version = 0;
    for (auto _ : state) {
        // Each iteration gives "athlete" new contents, the next version number, so each write has
        // exactly one changed part to save.
        root->addRegularFile(QByteArray::number(++version), QStringLiteral("athlete"));
        if (!root->writeToPath(package))
            state.SkipWithError("write failed");
    }
    state.counters["files"] = kTracks + 2;
}
BENCHMARK(BM_SaveAfterOneChange)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
