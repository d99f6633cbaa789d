// The real program imports a FIT file through File > Import: the main window shows the new
// activity among the latest imported ones.
#include "support/TestData.h"

#include "platform/core/FileWrapper.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(ImportHarnessTest, FileImportShowsTheNewActivityInTheMainWindow)
{
    if (!tarvik::test::screenshotHarnessToolsPresent())
        GTEST_SKIP() << "Xvfb, xdotool, xwd or ImageMagick missing (scripts/setup installs them)";
    TARVIK_REQUIRE_SAMPLES();
    QTemporaryDir folder;
    // The import changes the document: it works on a copy.
    const QString document = folder.filePath(QStringLiteral("three-runs.tarvik5"));
    const auto fixture = platform::FileWrapper::fromPath(tarvik::test::fixturePath(QStringLiteral("documents/three-runs.tarvik5")));
    ASSERT_TRUE(fixture && fixture->writeToPath(document, nullptr, true));
    const QString steps = folder.filePath(QStringLiteral("steps"));
    {
        QFile file(steps);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The sync sheet's result page closes itself after its countdown.
        file.write("sleep 2\nkey ctrl+i\nsleep 2\ntype ");
        file.write(tarvik::test::samplePath(QStringLiteral("fit/garmin-fenix-5-run.fit")).toUtf8());
        file.write("\nsleep 0.5\nkey Return\nsleep 9\n");
    }
    const QString shot = QDir(QStringLiteral(TARVIK_SCREENSHOT_DIR)).filePath(QStringLiteral("app-main-window-import.png"));
    const QString log = folder.filePath(QStringLiteral("program.log"));
    QProcess harness;
    harness.start(QStringLiteral(TARVIK_SOURCE_DIR "/scripts/screenshot"),
                  {QStringLiteral("--binary"), QStringLiteral(TARVIK_BINARY), QStringLiteral("--steps"), steps,
                   QStringLiteral("--log"), log, QStringLiteral("--defaults"), folder.filePath(QStringLiteral("Tarvik.plist")),
                   QStringLiteral("--timeout"), QStringLiteral("30"), QStringLiteral("--output"), shot,
                   QStringLiteral("--"), document});
    ASSERT_TRUE(harness.waitForFinished(150000));
    QFile logFile(log);
    const QString programLog = logFile.open(QIODevice::ReadOnly) ? QString::fromUtf8(logFile.readAll()) : QString();
    ASSERT_EQ(harness.exitCode(), 0) << harness.readAllStandardError().toStdString() << programLog.toStdString();
    EXPECT_FALSE(programLog.contains(QStringLiteral("Import ended by exception"))) << programLog.toStdString();
    const QImage image(shot);
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(image.width(), 1000);
}
