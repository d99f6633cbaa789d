// The real program quitting while its map waits for a tile host that takes connections and
// never answers (as a broken network can look): it ends at once, with status 0.

#include "framework/map/QZMapBuiltInTileSources.h"
#include "support/TestData.h"
#include "support/TestHttpServer.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(MapTilesQuitHarnessTest, TheProgramQuitsPromptlyWhileItsTileHostNeverAnswers)
{
    if (!tarvik::test::screenshotHarnessToolsPresent())
        GTEST_SKIP() << "Xvfb, xdotool, xwd or ImageMagick missing (scripts/setup installs them)";
    tarvik::test::TestHttpServer silent([](const tarvik::test::HttpRequest&) {
        tarvik::test::HttpResponse response;
        response.noAnswer = true;
        return response;
    });
    QTemporaryDir folder;
    const QString steps = folder.filePath(QStringLiteral("steps"));
    QFile file(steps);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("sleep 3\nkey ctrl+q\n");
    file.close();

    // A user of its own: the test process's defaults could name documents to restore.
    QProcess harness;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(QZMapBuiltInTileSources::kHostOverrideVariable), silent.baseURL());
    harness.setProcessEnvironment(environment);
    const QString log = folder.filePath(QStringLiteral("program.log"));
    harness.start(QStringLiteral(TARVIK_SOURCE_DIR "/scripts/screenshot"),
                  QStringList{QStringLiteral("--binary"), QStringLiteral(TARVIK_BINARY), QStringLiteral("--steps"), steps,
                              QStringLiteral("--log"), log, QStringLiteral("--defaults"),
                              folder.filePath(QStringLiteral("Tarvik.plist")), QStringLiteral("--timeout"),
                              QStringLiteral("10"),
                              QStringLiteral("--expect-exit")});
    ASSERT_TRUE(harness.waitForFinished(90000));
    QFile logFile(log);
    const QString programLog = logFile.open(QIODevice::ReadOnly) ? QString::fromUtf8(logFile.readAll()) : QString();
    EXPECT_EQ(harness.exitCode(), 0) << harness.readAllStandardError().toStdString() << programLog.toStdString();
    // The map did ask the silent host, so the quit had requests to end.
    EXPECT_GT(silent.requestCount(), 0) << programLog.toStdString();
}
