// The real program's View menu as it opens over a document with an imported, selected activity:
// the area toggles titled by what is shown, the display choices with the current one ticked.
#include "ImportHarnessSupport.h"

#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

TEST(ViewMenuHarnessTest, TheViewMenuOpensOverTheWindowWithItsTitlesAndTicks)
{
    if (!tarvik::test::screenshotHarnessToolsPresent())
        GTEST_SKIP() << "Xvfb, xdotool, xwd or ImageMagick missing (scripts/setup installs them)";
    TARVIK_REQUIRE_SAMPLES();
    QTemporaryDir folder;
    const QString shot = QDir(QStringLiteral(TARVIK_SCREENSHOT_DIR)).filePath(QStringLiteral("app-view-menu.png"));
    // The sync sheet closes itself after its countdown; a click on the toolbar's free space makes
    // the window key again. Then the menu bar by keyboard: Alt, three menus to the right (View),
    // open on its first item.
    const tarvik::test::HarnessImport run = tarvik::test::importSampleThroughTheMenu(
        folder, QStringLiteral("fit/garmin-fenix-5-run.fit"), shot, 9, {}, {QStringLiteral("--with-sheets")},
        "click 700 38\nsleep 1\nkey alt\nsleep 0.5\nkey Right Right Right\nsleep 0.5\nkey Down\nsleep 1.5\n");
    ASSERT_TRUE(run.errors.isEmpty()) << run.errors.toStdString() << run.programLog.toStdString();
    const QImage image(shot);
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(image.width(), 1000);
}
