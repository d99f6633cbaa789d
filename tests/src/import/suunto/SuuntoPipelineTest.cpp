/*
 * Runs the Suunto fixtures through the whole import machinery instead of the importer alone. The
 * paths checked are single-file imports, a folder imported by the controller serially and with
 * parallel reads, a downloaded JSON map read on another thread, and Moveslink folders read by the
 * device sync. A delegate merges finished data into the test document on the main thread and
 * counts its calls, while waitFor pumps the event loop until that count rises. Results are
 * compared as sorted summary lines, so the order in which parallel reads finish has no effect.
 */
#include "src/import/TarvikDeviceFolders.h"
#include "src/import/TarvikImportController.h"
#include "src/core/data/DataTestSupport.h"
#include "tests/src/import/suunto/SuuntoTestSupport.h"
#include "tests/src/import/xml/ImportDump.h"

#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/UserPlaces.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <atomic>
#include <thread>

using namespace tarvik::test;

namespace {

// Six fixtures which, each imported alone, give ten activities in all.
const char* const kSuuntoFixtures[] = {"run.sml",       "multisport.sml", "laps-with-time.xml", "laps-without-time.xml",
                                       "movescount.xml", "movescount.json"};

// Hands the finished data to the document on the main thread, as the sync manager does.
class SuuntoMergingDelegate : public TarvikImportControllerDelegate {
public:
    SuuntoMergingDelegate(TarvikData& document, platform::UndoManager& undo) : m_document(document), m_undo(undo) {}
    TarvikData* tarvikDataForTarvikImportController(TarvikImportController&) override { return &m_document; }
    // MainQueue::sync runs the merge on the main queue inside one undo group. The count is raised
    // only after it, and is atomic because waitFor reads it on the main thread.
    void tarvikImportControllerDidFinishImportingData(TarvikImportController&, TarvikDataImport& data) override
    {
        platform::MainQueue::sync([&] {
            m_undo.beginUndoGrouping();
            m_document.addTarvikData(data.data(), false);
            m_undo.endUndoGrouping();
        });
        ++calls;
    }
    std::atomic<int> calls = 0;

private:
    TarvikData& m_document;
    platform::UndoManager& m_undo;
};

class SuuntoPipelineTest : public DataTest {
protected:
    // Routes log lines to a sink that drops them, keeping import messages out of test output;
    // TearDown clears the sink again.
    void SetUp() override
    {
        DataTest::SetUp();
        platform::setLogSink([](const QString&) {});
    }
    void TearDown() override
    {
        platform::setLogSink(nullptr);
        DataTest::TearDown();
    }

    // Creates any missing parent folders first. The path is returned even if the file could not be
    // opened, with that failure already recorded.
    QString write(const QString& relative, const QByteArray& contents)
    {
        const QString path = dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
        return path;
    }

    // The activities' dates and point counts, in date order.
    static QStringList summary(const TarvikData& document)
    {
        QStringList lines;
        for (const auto& activity : document.activities())
            lines.append(QStringLiteral("%1 %2 %3")
                             .arg(activity->date() ? activity->date()->timeIntervalSinceReferenceDate() : -1)
                             .arg(activity->numberOfTrackPoints())
                             .arg(activity->originalLapData().size()));
        lines.sort();
        return lines;
    }

    static void waitFor(SuuntoMergingDelegate& delegate)
    {
        // Waits up to 30 s, handling events in 10 ms slices so the main thread can run the
        // delegate's merge. It then drains the main queue and requires exactly one merge.
        QDeadlineTimer deadline(30000);
        while (delegate.calls == 0 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        platform::MainQueue::drain();
        ASSERT_EQ(delegate.calls, 1);
    }

    QStringList importFolder(const QString& folder, int parallelReads)
    {
        // Each call starts from a new document, so the serial and the parallel runs are compared
        // on their own results.
        adopt(TarvikData::makeNew());
        TarvikImportController controller(ImportReaders::builtIn());
        controller.setMaximumParallelReads(parallelReads);
        SuuntoMergingDelegate delegate(*data, undo);
        controller.prepareImportWithDelegate(&delegate);
        controller.importURLs({QUrl::fromLocalFile(folder)}, true, std::nullopt, false);
        waitFor(delegate);
        return summary(*data);
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(SuuntoPipelineTest, FilesThroughTheImportRunAloneAndInParallel)
{
    qsizetype expected = 0;
    for (const char* name : kSuuntoFixtures) {
        write(QStringLiteral("in/") + QString::fromLatin1(name), suuntoFixture(QString::fromLatin1(name)));
        // Each fixture is imported alone to confirm that its format is recognised and to add up
        // the activities expected from the folder.
        TarvikDataImport alone;
        ASSERT_TRUE(alone.importFromURL(QUrl::fromLocalFile(dir.filePath(QStringLiteral("in/")) + QString::fromLatin1(name))))
            << name;
        EXPECT_FALSE(alone.importResult().dataInUnknownFormat) << name;
        expected += alone.data().countOfActivities();
    }
    EXPECT_EQ(expected, 10);
    const QStringList serial = importFolder(dir.filePath(QStringLiteral("in")), 0);
    const QStringList parallel = importFolder(dir.filePath(QStringLiteral("in")), 3);
    EXPECT_EQ(serial.size(), 10);
    EXPECT_EQ(serial, parallel);
}

TEST_F(SuuntoPipelineTest, DownloadedMapGivesTheFilesActivities)
{
    const QByteArray bytes = suuntoFixture(QStringLiteral("movescount.json"));
    const QString path = write(QStringLiteral("movescount.json"), bytes);
    TarvikDataImport fromFile;
    ASSERT_TRUE(fromFile.importFromURL(QUrl::fromLocalFile(path)));
    // Downloads arrive as maps on the download thread.
    TarvikDataImport fromMap;
    bool taken = false;
    // The map import runs on its own thread, which is joined before its result is checked.
    std::thread download([&] { taken = fromMap.importFromObject(QJsonDocument::fromJson(bytes).object().toVariantMap()); });
    download.join();
    ASSERT_TRUE(taken);
    // Only the file import carries import file hashes, so they are cleared before the two dumps
    // are compared.
    for (const auto& activity : fromFile.data().activities())
        activity->setImportFileHashes(std::nullopt);
    EXPECT_EQ(fromFile.data().countOfActivities(), 2);
    EXPECT_EQ(importDump(fromFile).toStdString(), importDump(fromMap).toStdString());
}

TEST_F(SuuntoPipelineTest, MoveslinkFoldersAreReadByTheDeviceSync)
{
    write(QStringLiteral("support/Suunto/Moveslink2/log-1.sml"), suuntoFixture(QStringLiteral("run.sml")));
    write(QStringLiteral("support/Suunto/Moveslink2/log-2.sml"), suuntoFixture(QStringLiteral("multisport.sml")));
    write(QStringLiteral("support/Suunto/Moveslink/moves.xml"), suuntoFixture(QStringLiteral("movescount.xml")));
    // No mounted volumes and a support path inside the temporary folder leave only the written
    // Moveslink2 and Moveslink folders to be found; the overrides are reset after the sync.
    platform::UserPlaces::overrideMountedLocalVolumePaths(QStringList{});
    platform::UserPlaces::overrideApplicationSupportPath(dir.filePath(QStringLiteral("support")));
    const auto paths = TarvikDeviceFolders({false, QString(), QString()}).suuntoMoveslinkPaths();
    ASSERT_TRUE(paths);
    EXPECT_EQ(paths->size(), 2);

    TarvikImportController controller(ImportReaders::builtIn());
    SuuntoMergingDelegate delegate(*data, undo);
    controller.prepareImportWithDelegate(&delegate);
    controller.syncDevice();
    waitFor(delegate);
    platform::UserPlaces::overrideMountedLocalVolumePaths(std::nullopt);
    platform::UserPlaces::overrideApplicationSupportPath(std::nullopt);

    // The run, the three sports and the two moves, as an import of the same files gives them.
    const QStringList synced = summary(*data);
    EXPECT_EQ(synced.size(), 6);
    for (const char* name : {"run.sml", "multisport.sml", "movescount.xml"})
        write(QStringLiteral("in/") + QString::fromLatin1(name), suuntoFixture(QString::fromLatin1(name)));
    // The synced document must match a plain folder import of the same three files.
    EXPECT_EQ(synced, importFolder(dir.filePath(QStringLiteral("in")), 0));
}
