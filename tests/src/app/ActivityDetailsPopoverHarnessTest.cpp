// The real program imports a FIT file and opens the imported activity's details popover from
// the Activity menu.
#include "ImportHarnessSupport.h"

#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

TEST(ActivityDetailsPopoverHarnessTest, TheActivityMenuOpensTheDetailsOfTheImportedActivity)
{
    if (!tarvik::test::screenshotHarnessToolsPresent())
        GTEST_SKIP() << "Xvfb, xdotool, xwd or ImageMagick missing (scripts/setup installs them)";
    TARVIK_REQUIRE_SAMPLES();
    QTemporaryDir folder;
    const QString shot =
        QDir(QStringLiteral(TARVIK_SCREENSHOT_DIR)).filePath(QStringLiteral("app-activity-details-popover.png"));
    // The sync sheet closes itself after its countdown; a click on the toolbar's free space makes
    // the window key again, and the map is hidden so that the tiles and the popover beside them
    // fit in the window. Then the menu bar by keyboard: Alt, four menus to the right
    // (Activity), open it on its first item, up round to its last (the zones) and on up past the
    // disabled group and segment commands to Edit, which opens the popover beside the import.
    const tarvik::test::HarnessImport run = tarvik::test::importSampleThroughTheMenu(
        folder, QStringLiteral("fit/garmin-fenix-5-run.fit"), shot, 9, {}, {QStringLiteral("--with-sheets")},
        "click 700 38\nsleep 1\nclick 529 38\nsleep 2\nkey alt\nsleep 0.5\nkey Right Right Right Right\nsleep 0.5\nkey Down\nsleep 1\n"
        "key Up Up Up Up Up Up Up Up Up Up Up Up\nsleep 0.3\nkey Return\nsleep 3\n");
    ASSERT_TRUE(run.errors.isEmpty()) << run.errors.toStdString() << run.programLog.toStdString();
    const QImage image(shot);
    ASSERT_FALSE(image.isNull());
}
