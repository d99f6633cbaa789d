// The first save of a new document: the 5,000 generated activities with their tracks in memory,
// as after importing them into an empty document, written as a whole package (every track
// archived and compressed, every summary and part written and flushed). The reference deflates
// the same track archives at the same level on all cores with zlib's own call and writes each
// stream to its own file in the package's folder layout, flushed, in the same run.
//
// Memory freed by one save would serve the next one: run each benchmark in a process of its
// own (--benchmark_filter) and repeat the process for the spread.
#include "PackageGenerator.h"

#include "bench/support/OffscreenBenchmarks.h"
#include "src/core/model/TrackPointCoding.h"

#include "platform/archive/KeyedArchiver.h"
#include "platform/core/ConcurrentPerform.h"

#include <QDirIterator>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

namespace {

constexpr int kActivities = 5000;

// The level the package writer compresses tracks with.
constexpr int kTrackLevel = Z_BEST_SPEED;

TarvikData::ActivityList newActivities()
{
    TarvikData::ActivityList activities;
    for (int i = 0; i < kActivities; ++i) {
        const double start = 600000000.0 + i * 86400.0;
        auto activity = Activity::activityWithTrack(
            tarvik::bench::syntheticTrack(tarvik::bench::syntheticPointCount(i), start, i));
        activity->setDate(platform::Date(start));
        activity->setActivityTypeId(QStringLiteral("Running"));
        activity->setNotes(QStringLiteral("New %1").arg(i));
        activities.append(activity);
    }
    return activities;
}

// Why the package at `path` is not the whole new document (every activity, the last one's
// notes and its track read back from its file), or null.
const char* lackOfTheNewDocument(const QString& path)
{
    const TarvikData::Ref reopened = TarvikData::tarvikDataWithFileWrapper(platform::FileWrapper::fromPath(path),
                                                                           QUrl::fromLocalFile(path), false, true);
    if (!reopened)
        return "the new package does not open";
    if (reopened->activities().size() != kActivities)
        return "the new package lacks activities";
    const auto& last = reopened->activities().last();
    if (last->notes() != QStringLiteral("New %1").arg(kActivities - 1))
        return "the new package lacks the last activity";
    const platform::FileWrapperRef file = reopened->trackWrapperForUniqueId(last->uniqueId());
    const std::optional<QByteArray> contents = file ? file->regularFileContents() : std::nullopt;
    const TrackRef track = contents ? Activity::trackFromTrackFileContents(*contents, last->uniqueId()) : nullptr;
    if (!track || qint64(track->size()) != tarvik::bench::syntheticPointCount(kActivities - 1))
        return "the new package lacks the last track";
    return nullptr;
}

qint64 bytesBelow(const QString& folder)
{
    qint64 bytes = 0;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        bytes += it.fileInfo().size();
    }
    return bytes;
}

void BM_FirstSaveOfANewDocument(benchmark::State& state)
{
    auto data = TarvikData::makeNew();
    data->addActivitiesNotUndoable(newActivities());
    QTemporaryDir folder;
    int run = 0;
    qint64 trackBytes = 0;
    for (auto _ : state) {
        const QString path = folder.filePath(QStringLiteral("New%1.tarvik5").arg(run++));
        const bool written = data->documentFileWrapper(false, false)->writeToPath(path);
        data->didCompleteSaveOperationSuccessfully(written);
        state.PauseTiming();
        const char* failure = written ? lackOfTheNewDocument(path) : "the save failed";
        trackBytes = bytesBelow(path + QStringLiteral("/tracks"));
        // The next save starts again from no package and no compressed tracks.
        data->invalidateFileWrappers();
        for (const auto& activity : data->activities())
            activity->deleteCompressedTrackCache();
        QDir(path).removeRecursively();
        state.ResumeTiming();
        if (failure) {
            state.SkipWithError(failure);
            break;
        }
    }
    state.counters["track_bytes"] = double(trackBytes);
}
BENCHMARK(BM_FirstSaveOfANewDocument)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The archive of each track before compression, as the writer makes it.
std::vector<QByteArray> trackArchives(QStringList* ids)
{
    std::vector<QByteArray> archives;
    for (const auto& activity : newActivities()) {
        const TrackRef track = activity->track();
        platform::KeyedArchiver archiver;
        encodeTrackForKey(archiver, *track, QStringLiteral("track"));
        archiver.finishEncoding();
        archives.push_back(archiver.encodedData());
        ids->append(activity->uniqueId());
    }
    return archives;
}

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t step = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (step <= 0)
            return false;
        done += step;
    }
    return true;
}

void BM_ReferenceDeflateAndWriteTracksOnAllCores(benchmark::State& state)
{
    const int level = int(state.range(0));
    QStringList ids;
    const std::vector<QByteArray> archives = trackArchives(&ids);
    QTemporaryDir folder;
    const int width = std::max(QThread::idealThreadCount(), 1);
    int run = 0;
    qint64 archiveBytes = 0, writtenBytes = 0, streamBytes = 0;
    for (auto _ : state) {
        std::vector<QByteArray> streams(archives.size());
        platform::concurrentPerform(qsizetype(archives.size()), width, [&]() -> platform::ConcurrentBody {
            return [&](qsizetype index) {
                const QByteArray& archive = archives[size_t(index)];
                uLongf size = compressBound(uLong(archive.size()));
                QByteArray stream(qsizetype(size), Qt::Uninitialized);
                if (compress2(reinterpret_cast<Bytef*>(stream.data()), &size,
                              reinterpret_cast<const Bytef*>(archive.constData()), uLong(archive.size()), level) == Z_OK)
                    stream.truncate(qsizetype(size));
                else
                    stream.clear();
                streams[size_t(index)] = std::move(stream);
            };
        });
        // Written in the package's order and layout, then flushed with their folders.
        const QString root = folder.filePath(QStringLiteral("Tracks%1").arg(run++));
        std::vector<int> files;
        QSet<QString> folders;
        writtenBytes = streamBytes = 0;
        for (qsizetype i = 0; i < ids.size(); ++i) {
            const QString& id = ids.at(i);
            const QString where = QStringLiteral("%1/%2/%3/%4").arg(root, id.mid(0, 1), id.mid(1, 1), id.mid(2, 1));
            if (!folders.contains(where)) {
                QDir().mkpath(where);
                folders.insert(where);
            }
            const int fd = ::open(QFile::encodeName(where + '/' + id).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd >= 0 && writeAll(fd, streams[size_t(i)]))
                writtenBytes += streams[size_t(i)].size();
            streamBytes += streams[size_t(i)].size();
            files.push_back(fd);
        }
        for (const int fd : files) {
            ::fsync(fd);
            ::close(fd);
        }
        for (const QString& where : std::as_const(folders)) {
            const int fd = ::open(QFile::encodeName(where).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::fsync(fd);
            ::close(fd);
        }
        state.PauseTiming();
        QDir(root).removeRecursively();
        state.ResumeTiming();
    }
    archiveBytes = 0;
    for (const QByteArray& archive : archives)
        archiveBytes += archive.size();
    if (writtenBytes != streamBytes || streamBytes == 0)
        state.SkipWithError("not every stream was deflated and written");
    state.counters["archive_bytes"] = double(archiveBytes);
    state.counters["track_bytes"] = double(streamBytes);
    state.counters["threads"] = width;
}
BENCHMARK(BM_ReferenceDeflateAndWriteTracksOnAllCores)
    ->Arg(kTrackLevel)
    ->Arg(Z_DEFAULT_COMPRESSION)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return tarvik::bench::runOffscreenBenchmarks<QGuiApplication>(argc, argv, tarvik::bench::registerDocumentDataClasses);
}
