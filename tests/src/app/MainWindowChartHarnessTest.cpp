// The real program shows the curves of a run chosen in the tile grid in its chart area.
#include "ImportHarnessSupport.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QSet>
#include <gtest/gtest.h>

TEST(MainWindowChartHarnessTest, ClickingTheImportedRunShowsItsCurvesInTheChartArea)
{
    if (!tarvik::test::screenshotHarnessToolsPresent())
        GTEST_SKIP() << "Xvfb, xdotool, xwd or ImageMagick missing (scripts/setup installs them)";
    TARVIK_REQUIRE_SAMPLES();
    QTemporaryDir folder;
    const QString shot =
        QDir(QStringLiteral(TARVIK_SCREENSHOT_DIR)).filePath(QStringLiteral("app-main-window-selected.png"));
    // The imported run is the one tile under Latest Import, top right of the grid. The grid picks
    // it after the import without reporting it, so a click on the empty grid comes first.
    const tarvik::test::HarnessImport run =
        tarvik::test::importSampleThroughTheMenu(folder, QStringLiteral("fit/garmin-fenix-5-run.fit"), shot, 9, {}, {},
                                                 "click 1000 400\nsleep 1.5\nclick 1000 200\nsleep 3\n");
    ASSERT_TRUE(run.errors.isEmpty()) << run.errors.toStdString() << run.programLog.toStdString();
    const QImage image(shot);
    ASSERT_FALSE(image.isNull());
    ASSERT_GE(image.height(), 700);
    // The chart area below the map and the grid: curves, axes and scope bars draw many colours
    // where the empty panel was one plain grey.
    QSet<QRgb> colours;
    for (int y = image.height() - 280; y < image.height() - 40; y += 2)
        for (int x = 220; x < image.width() - 20; x += 2)
            colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 20);
}
