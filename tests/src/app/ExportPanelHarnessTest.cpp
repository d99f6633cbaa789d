// The real program's export panel, with its format accessory, over the main window.
#include "tests/src/app/ImportHarnessSupport.h"

#include <QImage>
#include <gtest/gtest.h>

TEST(ExportPanelHarnessTest, FileExportShowsThePanelWithItsFormatAccessory)
{
    if (!tarvik::test::screenshotHarnessToolsPresent())
        GTEST_SKIP() << "Xvfb, xdotool, xwd or ImageMagick missing (scripts/setup installs them)";
    QTemporaryDir folder;
    QDir().mkpath(QStringLiteral(TARVIK_SCREENSHOT_DIR));
    const QString shot = QDir(QStringLiteral(TARVIK_SCREENSHOT_DIR)).filePath(QStringLiteral("app-export-panel.png"));
    // The imported run is selected after the sync sheet closed itself; then File > Export by
    // keyboard: Alt, one menu to the right, down to Export.
    const tarvik::test::HarnessImport run = tarvik::test::importSampleThroughTheMenu(
        folder, QStringLiteral("fit/garmin-fenix-5-run.fit"), shot, 9, {}, {QStringLiteral("--with-sheets")},
        "key alt\nsleep 0.5\nkey Right\nsleep 0.5\nkey Down\nsleep 1\n"
        "key Down Down Down Down Down Down Down\nsleep 0.3\nkey Return\nsleep 3\n");
    ASSERT_TRUE(run.errors.isEmpty()) << run.errors.toStdString() << run.programLog.toStdString();
    const QImage image(shot);
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(image.width(), 1000);
    // The panel hangs from the top of the window's content, laid over the capture.
    EXPECT_NE(image.pixelColor(image.width() / 2, 150), QColor(Qt::black));
}
