// The sync sheet in the real program: a file imported through File > Import, the sheet's result
// page captured over the main window.
#include "ImportHarnessSupport.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

TEST(SyncSheetHarnessTest, AFileImportedThroughTheMenuShowsTheResultPage)
{
    if (!tarvik::test::screenshotHarnessToolsPresent())
        GTEST_SKIP() << "Xvfb, xdotool, xwd or ImageMagick missing (scripts/setup installs them)";
    TARVIK_REQUIRE_SAMPLES();
    QTemporaryDir folder;
    const QString shot = QDir(QStringLiteral(TARVIK_SCREENSHOT_DIR)).filePath(QStringLiteral("app-sync-sheet-import.png"));
    // The result page stays until it is captured.
    const tarvik::test::HarnessImport run = tarvik::test::importSampleThroughTheMenu(
        folder, QStringLiteral("fit/garmin-fenix-5-run.fit"), shot, 5,
        {{QStringLiteral("autoDismissSyncManagerSheet"), false}}, {QStringLiteral("--with-sheets")});
    ASSERT_TRUE(run.errors.isEmpty()) << run.errors.toStdString() << run.programLog.toStdString();
    const QImage image(shot);
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(image.width(), 600);
    EXPECT_GE(image.height(), 470);
    // The sheet hangs centred from the top of the window's content, laid over the capture.
    EXPECT_NE(image.pixelColor(image.width() / 2, 150), QColor(Qt::black));
}
