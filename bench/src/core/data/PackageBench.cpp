// The document package with 5,000 activities (tracks of 300 to 3,000 points):
// (1) opening, from the folder to a finished data set with tracks left on disk, against a plain
//     read of the same files; (2) saving in place after one edit of one activity, flushes
//     included, against plain writes of the files that edit must change; (3) a whole save to a
//     new place, against a plain copy of every file of the package.
#include "PackageGenerator.h"

#include "bench/support/OffscreenBenchmarks.h"
#include "src/core/calc/TarvikActivityCalculations.h"
#include "src/core/library/LibraryRegistration.h"
#include "src/core/model/ModelRegistration.h"

#include "platform/core/UndoManager.h"

#include <QDirIterator>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Every benchmark in this file opens or copies the package that syntheticPackage generates for
// this many activities, and the open checks fail when the activity count differs from it.
constexpr int kActivities = 5000;

// Callers treat both a null result and an activity count short of kActivities as a failed open.
TarvikData::Ref openPackage(const QString& path)
{
    return TarvikData::tarvikDataWithFileWrapper(platform::FileWrapper::fromPath(path), QUrl::fromLocalFile(path),
                                                 false, true);
}

// Every file an open reads: the parts and the summaries.
QStringList filesAnOpenReads(const QString& package)
{
    // Only the named parts and the summaries under activities are listed: an open leaves tracks on
    // disk, so the plain read covers the same files the document open reads.
    QStringList files;
    for (const char* part : {"core", "athlete", "equipment", "events", "segments", "zdindex", "preferences",
                             "activityIds.list"})
        files << package + '/' + part;
    QDirIterator it(package + QStringLiteral("/activities"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

// Minor page faults so far: first touches of fresh memory.
double pageFaults()
{
    // ru_minflt counts from the start of the process, so callers subtract a value taken before the
    // work.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_minflt);
}

void BM_OpenPackage(benchmark::State& state)
{
    const QString package = tarvik::bench::syntheticPackage(kActivities);
    quint64 filesRead = 0;
    double faults = 0;
    for (auto _ : state) {
        // diskReadCount is a running total, so the difference is what this one open read;
        // files_read keeps only the last iteration's count, while faults add up and kAvgIterations
        // divides them by the iteration count.
        const quint64 before = platform::FileWrapper::diskReadCount();
        const double faultsBefore = pageFaults();
        TarvikData::Ref data = openPackage(package);
        filesRead = platform::FileWrapper::diskReadCount() - before;
        faults += pageFaults() - faultsBefore;
        if (!data || data->activities().size() != kActivities) {
            state.SkipWithError("the package did not open whole");
            break;
        }
        // Releasing the 5,000 activities is kept out of the timing so that only the open is
        // measured.
        state.PauseTiming();
        data.reset();
        state.ResumeTiming();
    }
    state.counters["files_read"] = double(filesRead);
    state.counters["page_faults"] = benchmark::Counter(faults, benchmark::Counter::kAvgIterations);
}
// The first open in the process comes first, on its own: later ones reuse the memory the one
// before freed. Run with --benchmark_filter=BM_FirstOpenPackageInTheProcess for a fresh process.
BENCHMARK(BM_OpenPackage)->Name("BM_FirstOpenPackageInTheProcess")->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
// These five opens run in the same process after the first one, so they reuse memory freed before
// them.
BENCHMARK(BM_OpenPackage)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The part of the open that lists the package's folders into a tree.
void BM_ReadPackageTree(benchmark::State& state)
{
    const QString package = tarvik::bench::syntheticPackage(kActivities);
    for (auto _ : state) {
        const platform::FileWrapperRef root = platform::FileWrapper::fromPath(package);
        // A tracks folder with no entries means the listing stopped short, so the run is flagged
        // rather than timed as complete.
        if (!root || root->fileWrapperNamed(QStringLiteral("tracks"))->fileWrappers().isEmpty()) {
            state.SkipWithError("the tree is incomplete");
            break;
        }
    }
}
BENCHMARK(BM_ReadPackageTree)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_PlainReadOfTheFilesAnOpenReads(benchmark::State& state)
{
    const QStringList files = filesAnOpenReads(tarvik::bench::syntheticPackage(kActivities));
    qint64 bytes = 0;
    for (auto _ : state) {
        // Reset in each iteration so that the counter reports the size of one pass; a file that
        // fails to open is skipped, and only a total of zero is reported as an error.
        bytes = 0;
        for (const QString& path : files) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                bytes += file.readAll().size();
        }
        benchmark::DoNotOptimize(bytes);
    }
    if (bytes == 0)
        state.SkipWithError("nothing was read");
    state.counters["files_read"] = double(files.size());
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_PlainReadOfTheFilesAnOpenReads)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// A working copy of the package, opened as a document.
struct WorkingDocument {
    // With event grouping off, edits are grouped only by the explicit beginUndoGrouping and
    // endUndoGrouping calls that surround them.
    WorkingDocument()
    {
        undo.setGroupsByEvent(false);
        // The copy lives inside the temporary folder, so it disappears with this object.
        path = folder.filePath(QStringLiteral("Work.tarvik5"));
        auto original = openPackage(tarvik::bench::syntheticPackage(kActivities));
        platform::Error error;
        // The copy is written from the generated package and then reopened from its new path, so
        // saves never touch the shared generated package; qFatal ends the whole process if the
        // copy fails.
        if (!original || !original->documentFileWrapper(false, false)->writeToPath(path, &error, true))
            qFatal("cannot copy the benchmark package");
        data = openPackage(path);
        data->setUndoManager(&undo);
    }
    bool save()
    {
        // The document is told the outcome even when the write fails, so its saved state follows
        // the result.
        const bool written = data->documentFileWrapper(false, false)->writeToPath(path);
        data->didCompleteSaveOperationSuccessfully(written);
        return written;
    }

    // Members are destroyed in reverse order: data goes before the undo manager it was given, and
    // the folder is removed last.
    QTemporaryDir folder;
    QString path;
    platform::UndoManager undo;
    TarvikData::Ref data;
};

void BM_SaveAfterOneEdit(benchmark::State& state)
{
    WorkingDocument document;
    qint64 step = 0;
    quint64 written = 0;
    for (auto _ : state) {
        // 977 and 5,000 share no factor, so step 0, 1, 2 edit activities 0, 977 and 1954, and the
        // 20 iterations never edit the same activity twice.
        const auto& activity = document.data->activities().at(qsizetype(step * 977 % kActivities));
        document.undo.beginUndoGrouping();
        activity->setNotes(QStringLiteral("Edited %1").arg(step++));
        document.undo.endUndoGrouping();
        const quint64 before = platform::FileWrapper::diskWriteCount();
        if (!document.save()) {
            state.SkipWithError("the save failed");
            break;
        }
        // files_written reports only the last save's writes, since each save changes one different
        // summary.
        written = platform::FileWrapper::diskWriteCount() - before;
    }
    // The package is reopened from disk after the loop, and the index of the last edit is
    // recomputed with step - 1.
    auto reopened = openPackage(document.path);
    const auto& last = reopened->activities().at(qsizetype((step - 1) * 977 % kActivities));
    if (last->notes() != QStringLiteral("Edited %1").arg(step - 1))
        state.SkipWithError("the edit did not reach the disk");
    state.counters["files_written"] = double(written);
}
BENCHMARK(BM_SaveAfterOneEdit)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

// The least any safe save of that edit does: the file it changes (the summary; the id list
// keeps its bytes and is left alone) written under a temporary name, flushed, renamed, its
// folder flushed.
void BM_PlainSafeWriteOfTheChangedFiles(benchmark::State& state)
{
    WorkingDocument document;
    // The summary lives in nested folders named after the first three characters of the id, so an
    // id beginning "abc" sits under activities/a/b/c/.
    const QString id = document.data->activities().at(1)->uniqueId();
    const QString summary = QStringLiteral("%1/activities/%2/%3/%4/%5")
                                .arg(document.path, id.mid(0, 1), id.mid(1, 1), id.mid(2, 1), id);
    const QStringList files{summary};
    QList<QByteArray> contents;
    for (const QString& path : files) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        contents << file.readAll();
    }
    int done = 0;
    for (auto _ : state) {
        done = 0;
        for (qsizetype i = 0; i < files.size(); ++i) {
            // The same steps as a durable replace: write the temporary file, fsync it, rename it
            // over the original, then fsync the folder so the rename itself persists.
            const QByteArray temporary = QFile::encodeName(files.at(i) + QStringLiteral(".tmp"));
            const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            // A short write adds 0, so done only reaches the file count when every file was
            // written in full.
            done += ::write(fd, contents.at(i).constData(), size_t(contents.at(i).size())) == contents.at(i).size();
            ::fsync(fd);
            ::close(fd);
            ::rename(temporary.constData(), QFile::encodeName(files.at(i)).constData());
            const int folder = ::open(QFile::encodeName(QFileInfo(files.at(i)).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
            ::fsync(folder);
            ::close(folder);
        }
    }
    if (done != files.size())
        state.SkipWithError("a file was not written");
    state.counters["files_written"] = double(files.size());
}
BENCHMARK(BM_PlainSafeWriteOfTheChangedFiles)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

void BM_WholeSaveToANewPlace(benchmark::State& state)
{
    WorkingDocument document;
    QTemporaryDir targets;
    int round = 0;
    quint64 written = 0;
    for (auto _ : state) {
        const QString target = targets.filePath(QStringLiteral("Copy%1.tarvik5").arg(round++));
        // The file wrappers are dropped before each save, so the writer builds the whole package
        // instead of reusing wrappers from the previous round.
        document.data->invalidateFileWrappers();
        const quint64 before = platform::FileWrapper::diskWriteCount();
        // Each round writes to a new name, Copy0, Copy1 and so on, so no target already exists.
        if (!document.data->documentFileWrapper(false, false)->writeToPath(target)) {
            state.SkipWithError("the save failed");
            break;
        }
        written = platform::FileWrapper::diskWriteCount() - before;
        // The document now refers to the copy, which therefore stays.
        state.PauseTiming();
        // Opening the copy is untimed and checks that the save produced a complete package.
        const auto copy = openPackage(target);
        if (!copy || copy->activities().size() != kActivities)
            state.SkipWithError("the copy does not open whole");
        state.ResumeTiming();
    }
    state.counters["files_written"] = double(written);
}
BENCHMARK(BM_WholeSaveToANewPlace)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_PlainCopyOfEveryFile(benchmark::State& state)
{
    WorkingDocument document;
    QTemporaryDir targets;
    QStringList files;
    // Relative paths are listed once, before any timing, so the copies repeat the same file list.
    QDirIterator it(document.path, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(document.path).relativeFilePath(it.next());
    int round = 0;
    qsizetype copied = 0;
    for (auto _ : state) {
        const QString target = targets.filePath(QStringLiteral("Copy%1").arg(round++));
        copied = 0;
        for (const QString& file : files) {
            // mkpath creates each file's parent folders, because QFile::copy does not create them.
            QDir().mkpath(QFileInfo(target + '/' + file).absolutePath());
            copied += QFile::copy(document.path + '/' + file, target + '/' + file) ? 1 : 0;
        }
        state.PauseTiming();
        // The target is removed outside the timing, and since each round also uses a new name,
        // QFile::copy never meets an existing file.
        QDir(target).removeRecursively();
        state.ResumeTiming();
    }
    if (copied != files.size())
        state.SkipWithError("a file was not copied");
    state.counters["files"] = double(files.size());
}
BENCHMARK(BM_PlainCopyOfEveryFile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // The benchmarks run under an offscreen QGuiApplication after the document data classes are
    // registered, which these opens and saves rely on.
    return tarvik::bench::runOffscreenBenchmarks<QGuiApplication>(argc, argv, tarvik::bench::registerDocumentDataClasses);
}
