// The real program imports a FIT file through File > Import: the main window shows the new
// activity among the latest imported ones.
#include "ImportHarnessSupport.h"

#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

TEST(ImportHarnessTest, FileImportShowsTheNewActivityInTheMainWindow)
{
    if (!tarvik::test::screenshotHarnessToolsPresent())
        GTEST_SKIP() << "Xvfb, xdotool, xwd or ImageMagick missing (scripts/setup installs them)";
    TARVIK_REQUIRE_SAMPLES();
    QTemporaryDir folder;
    const QString shot = QDir(QStringLiteral(TARVIK_SCREENSHOT_DIR)).filePath(QStringLiteral("app-main-window-import.png"));
    // The sync sheet's result page closes itself after its countdown.
    const tarvik::test::HarnessImport run =
        tarvik::test::importSampleThroughTheMenu(folder, QStringLiteral("fit/garmin-fenix-5-run.fit"), shot, 9);
    ASSERT_TRUE(run.errors.isEmpty()) << run.errors.toStdString() << run.programLog.toStdString();
    EXPECT_FALSE(run.programLog.contains(QStringLiteral("Import ended by exception"))) << run.programLog.toStdString();
    const QImage image(shot);
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(image.width(), 1000);
}
