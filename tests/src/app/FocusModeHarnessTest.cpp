// The real program imports a FIT file, which stays selected, and enters the focus mode from the
// toolbar: sidebar and list slide away, and map and chart show the new activity.
#include "ImportHarnessSupport.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

TEST(FocusModeHarnessTest, TheFocusModeLeavesMapAndChartWithTheImportedActivity)
{
    if (!tarvik::test::screenshotHarnessToolsPresent())
        GTEST_SKIP() << "Xvfb, xdotool, xwd or ImageMagick missing (scripts/setup installs them)";
    TARVIK_REQUIRE_SAMPLES();
    QTemporaryDir folder;
    const QString shot =
        QDir(QStringLiteral(TARVIK_SCREENSHOT_DIR)).filePath(QStringLiteral("app-main-window-focus-mode.png"));
    // The sync sheet closes itself after its countdown; a click on the toolbar's free space makes
    // the window key again, then the focus-mode segment.
    const tarvik::test::HarnessImport run = tarvik::test::importSampleThroughTheMenu(
        folder, QStringLiteral("fit/garmin-fenix-5-run.fit"), shot, 9, {}, {}, "click 700 38\nsleep 1\nclick 593 38\nsleep 2.5\n");
    ASSERT_TRUE(run.errors.isEmpty()) << run.errors.toStdString() << run.programLog.toStdString();
    const QImage image(shot);
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(image.width(), 1000);
    // Sidebar and list are gone: the map's ground reaches the left edge of the window.
    EXPECT_EQ(image.pixelColor(60, 300), image.pixelColor(700, 300));
}
