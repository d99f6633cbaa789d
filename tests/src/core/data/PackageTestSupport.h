/*
 * Gives package tests a fixture that owns a temporary folder and a fresh document, plus helpers to
 * save that document as a real package, reopen it, and read or overwrite the package's files
 * directly. save follows the document's own order: begin the save operation, build the file
 * wrapper tree, write it to the path, then report the outcome. Documents opened here get the
 * fixture's undo manager, the same one SetUp gives the new document. fileStamps lets a test prove
 * that files were left untouched, and spinUntil lets queued main-thread work run.
 */
#pragma once

// Documents saved to and read from real package folders in a temporary folder per test.

#include "DataTestSupport.h"

#include "src/core/data/TarvikDataTrackCoordinator.h"

#include "platform/core/FileWrapper.h"
#include "platform/core/MainQueue.h"

#include <QDir>
#include <QDirIterator>
#include <QThread>
#include <QFile>
#include <QTemporaryDir>
#include <sys/stat.h>

namespace tarvik::test {

// Point i is dated start + i and moves slightly in latitude and longitude. Its altitude is 400 + i
// % 50, and its two integer fields cycle as 110 + i % 60 and 80 + i % 10. For example, point 53
// has altitude 403 and integer values 163 and 83. Every value is fixed by i, so the same count and
// start always build the same track.
inline Track numberedTrack(int count, double start)
{
    Track track;
    track.reserve(count);
    for (int i = 0; i < count; ++i)
        track.emplace_back(platform::Date(start + i), double(i), 47.0 + i * 0.0001, 8.0 + i * 0.0001, 400.0 + (i % 50),
                           TrackPointNumber(i * 3.0), TrackPointNumber(3.0), TrackPointNumber(),
                           TrackPointNumber(qint64(110 + i % 60)), TrackPointNumber(qint64(80 + i % 10)),
                           TrackPointNumber());
    return track;
}

class PackageTest : public DataTest {
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        // An ASSERT in SetUp ends the test at once when the temporary folder could not be created.
        ASSERT_TRUE(folder.isValid());
        // The document's own track loader, not the double.
        data = TarvikData::makeNew();
        // The open helpers also attach this undo manager, so a reopened document records its
        // changes in the same place as the new one.
        data->setUndoManager(&undo);
    }

    QString packagePath(const QString& name = QStringLiteral("Log.tarvik5")) const { return folder.filePath(name); }

    // The activity is added inside act and also returned, so the test keeps a handle to it once it
    // belongs to the document.
    platform::Ref<Activity> addActivityWithTrack(int points, double start = 700000000.0)
    {
        auto made = Activity::activityWithTrack(numberedTrack(points, start));
        made->setActivityTypeId(QStringLiteral("Running"));
        act([&] { data->addActivity(made); });
        return made;
    }

    // Builds the tree, writes it where the document would and reports the outcome back.
    static bool save(TarvikData& document, const QString& path, platform::Error* error = nullptr)
    {
        document.willBeginSaveOperation();
        const platform::FileWrapperRef root = document.documentFileWrapper(false, false);
        const bool written = root->writeToPath(path, error);
        // The outcome is reported whether or not the write succeeded, so every begun save
        // operation is closed.
        document.didCompleteSaveOperationSuccessfully(written);
        return written;
    }
    bool save(const QString& path) { return save(*data, path); }
    bool save() { return save(packagePath()); }

    // Returns null when the path cannot be read as a file wrapper or when the document refuses the
    // tree. Any reason is passed back through error.
    TarvikData::Ref open(const QString& path, platform::Error* error = nullptr, bool progress = false)
    {
        const platform::FileWrapperRef root = platform::FileWrapper::fromPath(path, error);
        if (!root)
            return nullptr;
        TarvikData::Ref opened =
            TarvikData::tarvikDataWithFileWrapper(root, QUrl::fromLocalFile(path), progress, true, error);
        if (opened)
            opened->setUndoManager(&undo);
        return opened;
    }
    TarvikData::Ref open() { return open(packagePath()); }

    // Shards by the first three characters of the id. For example, id "abc123" in folder "tracks"
    // gives package/tracks/a/b/c/abc123. For a shorter id, mid yields empty segments.
    static QString activityFile(const QString& package, const QString& folder, const QString& id)
    {
        return QStringLiteral("%1/%2/%3/%4/%5/%6").arg(package, folder, id.mid(0, 1), id.mid(1, 1), id.mid(2, 1), id);
    }

    static QByteArray readFile(const QString& path)
    {
        QFile file(path);
        // A file that cannot be opened reads as an empty array, so a missing file and an empty
        // file look the same.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void writeFile(const QString& path, const QByteArray& contents)
    {
        // Parent folders are created first, so a test can place a file in a shard folder that does
        // not exist yet.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        // ASSERT_TRUE in a void helper only returns from the helper. The calling test goes on
        // running.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
    }

    // Inode and modification time of every file under the folder, by relative path.
    static QMap<QString, QPair<quint64, qint64>> fileStamps(const QString& root)
    {
        QMap<QString, QPair<quint64, qint64>> stamps;
        // Hidden files are included, so dot-files inside the package are counted as well.
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            struct stat info;
            // Files whose stat fails are left out rather than failing the helper. The modification
            // time is folded into nanoseconds, so 5 s and 7 ns become 5000000007. A new inode or a
            // new time in the map shows a replaced or rewritten file.
            if (::stat(QFile::encodeName(path).constData(), &info) == 0)
                stamps.insert(QDir(root).relativeFilePath(path),
                              {quint64(info.st_ino), qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec});
        }
        return stamps;
    }

    // Runs the main thread until `done` or a few seconds went by.
    template <class Done>
    static bool spinUntil(Done done)
    {
        // Runs at most 4000 rounds of draining plus a 1 ms sleep, so it gives up after roughly
        // four seconds or more.
        for (int i = 0; i < 4000 && !done(); ++i) {
            platform::MainQueue::drain();
            QThread::msleep(1);
        }
        // done is checked once more, so a condition met by the last drain still counts as success.
        return done();
    }

    // QTemporaryDir deletes the folder and its contents when the fixture is destroyed.
    QTemporaryDir folder;
};

} // namespace tarvik::test
