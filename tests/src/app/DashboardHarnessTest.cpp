// The real program imports a FIT file and opens the dashboard from the toolbar's button.
#include "ImportHarnessSupport.h"

#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

TEST(DashboardHarnessTest, TheToolbarButtonSlidesTheDashboardOverTheMainWindow)
{
    if (!tarvik::test::screenshotHarnessToolsPresent())
        GTEST_SKIP() << "Xvfb, xdotool, xwd or ImageMagick missing (scripts/setup installs them)";
    TARVIK_REQUIRE_SAMPLES();
    QTemporaryDir folder;
    const QString shot = QDir(QStringLiteral(TARVIK_SCREENSHOT_DIR)).filePath(QStringLiteral("app-dashboard.png"));
    // The sync sheet closes itself after its countdown; a click on the toolbar's free space makes
    // the window key again, then the dashboard button at the toolbar's left end.
    const tarvik::test::HarnessImport run = tarvik::test::importSampleThroughTheMenu(
        folder, QStringLiteral("fit/garmin-fenix-5-run.fit"), shot, 9, {}, {},
        "click 700 38\nsleep 1\nclick 150 38\nsleep 3\n");
    ASSERT_TRUE(run.errors.isEmpty()) << run.errors.toStdString() << run.programLog.toStdString();
    const QImage image(shot);
    ASSERT_FALSE(image.isNull());
}
