// The sync sheet in the real program: a document opened, a file imported through File > Import,
// the sheet's result page captured.
#include "support/TestData.h"
#include "platform/archive/PropertyList.h"
#include "platform/core/FileWrapper.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(SyncSheetHarnessTest, AFileImportedThroughTheMenuShowsTheResultPage)
{
    if (!tarvik::test::screenshotHarnessToolsPresent())
        GTEST_SKIP() << "Xvfb, xdotool, xwd or ImageMagick missing (scripts/setup installs them)";
    TARVIK_REQUIRE_SAMPLES();
    QTemporaryDir folder;
    // A copy: the import changes the document.
    const QString document = folder.filePath(QStringLiteral("three-runs.tarvik5"));
    const auto fixture = platform::FileWrapper::fromPath(tarvik::test::fixturePath(QStringLiteral("documents/three-runs.tarvik5")));
    ASSERT_TRUE(fixture && fixture->writeToPath(document, nullptr, true));
    const QString defaults = folder.filePath(QStringLiteral("Tarvik.plist"));
    {
        // The result page stays until it is captured.
        QFile file(defaults);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(platform::PropertyList::toBinary(QVariantMap{{QStringLiteral("autoDismissSyncManagerSheet"), false}}));
    }
    const QString steps = folder.filePath(QStringLiteral("steps"));
    {
        QFile file(steps);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("sleep 2\nkey ctrl+i\nsleep 2\ntype ");
        file.write(tarvik::test::samplePath(QStringLiteral("fit/garmin-fenix-5-run.fit")).toUtf8());
        file.write("\nkey Return\nsleep 5\n");
    }
    const QString shot = QDir(QStringLiteral(TARVIK_SCREENSHOT_DIR)).filePath(QStringLiteral("app-sync-sheet-import.png"));
    const QString log = folder.filePath(QStringLiteral("program.log"));
    QProcess harness;
    harness.start(QStringLiteral(TARVIK_SOURCE_DIR "/scripts/screenshot"),
                  {QStringLiteral("--binary"), QStringLiteral(TARVIK_BINARY), QStringLiteral("--steps"), steps,
                   QStringLiteral("--log"), log, QStringLiteral("--defaults"), defaults, QStringLiteral("--timeout"),
                   QStringLiteral("20"), QStringLiteral("--output"), shot, QStringLiteral("--with-sheets"), QStringLiteral("--"),
                   document});
    ASSERT_TRUE(harness.waitForFinished(120000));
    QFile logFile(log);
    const QString programLog = logFile.open(QIODevice::ReadOnly) ? QString::fromUtf8(logFile.readAll()) : QString();
    ASSERT_EQ(harness.exitCode(), 0) << harness.readAllStandardError().toStdString() << programLog.toStdString();
    const QImage image(shot);
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(image.width(), 600);
    EXPECT_GE(image.height(), 470);
    // The sheet hangs centred from the top of the window's content, laid over the capture.
    EXPECT_NE(image.pixelColor(image.width() / 2, 150), QColor(Qt::black));
}
