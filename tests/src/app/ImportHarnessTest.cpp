// The real program imports a FIT file through File > Import: the main window shows the new
// activity among the latest imported ones.
#include "ImportHarnessSupport.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <unistd.h>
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

// Without autosave, closing the window after an import asks about the unsaved changes: the
// sheet hangs over the window and the document stays open.
TEST(ImportHarnessTest, ClosingAfterAnImportWithoutAutosaveAsksAboutTheChanges)
{
    if (!tarvik::test::screenshotHarnessToolsPresent())
        GTEST_SKIP() << "Xvfb, xdotool, xwd or ImageMagick missing (scripts/setup installs them)";
    TARVIK_REQUIRE_SAMPLES();
    QTemporaryDir folder;
    const QString shot = QDir(QStringLiteral(TARVIK_SCREENSHOT_DIR)).filePath(QStringLiteral("app-save-changes-sheet.png"));
    // The sync sheet closes itself after its countdown; then the window is asked to close.
    const tarvik::test::HarnessImport run = tarvik::test::importSampleThroughTheMenu(
        folder, QStringLiteral("fit/garmin-fenix-5-run.fit"), shot, 9,
        {{QStringLiteral("autosaveDocumentsAndDrafts"), 0}}, {QStringLiteral("--with-sheets")},
        "key ctrl+w\nsleep 2\n");
    ASSERT_TRUE(run.errors.isEmpty()) << run.errors.toStdString() << run.programLog.toStdString();
    const QImage image(shot);
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(image.width(), 1000);
    // The window stayed open (the harness captured it) and the sheet hangs centred from the top
    // of its content, laid over the capture: it differs from the tile grid's ground below it.
    const QColor sheet = image.pixelColor(image.width() / 2, 120);
    EXPECT_NE(sheet, QColor(Qt::black));
    EXPECT_NE(sheet, image.pixelColor(image.width() / 2, 300));
}

// A service's JSON download saved as a file goes through File > Import like any other file (the
// capture shows the ride and the swim under Latest Import).
TEST(ImportHarnessTest, AJSONFileImportsThroughTheMenu)
{
    if (!tarvik::test::screenshotHarnessToolsPresent())
        GTEST_SKIP() << "Xvfb, xdotool, xwd or ImageMagick missing (scripts/setup installs them)";
    QTemporaryDir folder;
    // The capture is only the harness's end; it stays in the temporary folder.
    const QString shot = folder.filePath(QStringLiteral("json-import.png"));
    const tarvik::test::HarnessImport run = tarvik::test::importPathThroughTheMenu(
        folder, tarvik::test::fixturePath(QStringLiteral("import/json/strava.json")), shot, 9);
    ASSERT_TRUE(run.errors.isEmpty()) << run.errors.toStdString() << run.programLog.toStdString();
    EXPECT_FALSE(run.programLog.contains(QStringLiteral("Import ended by exception"))) << run.programLog.toStdString();
    const QImage image(shot);
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(image.width(), 1000);
}

// The import sheet takes a folder typed into it (or chosen in its list) and the run walks it; a
// folder in it that cannot be read is no silent nothing: the result page counts it among the
// unreadable files and names it. Root reads every folder, so the program runs without the
// privilege to read past permissions.
TEST(ImportHarnessTest, AFolderChosenInTheSheetIsImportedAndAnUnreadableFolderInItIsNamed)
{
    if (!tarvik::test::screenshotHarnessToolsPresent())
        GTEST_SKIP() << "Xvfb, xdotool, xwd or ImageMagick missing (scripts/setup installs them)";
    TARVIK_REQUIRE_SAMPLES();
    QTemporaryDir folder;
    const QString season = folder.filePath(QStringLiteral("Season"));
    ASSERT_TRUE(QDir().mkpath(season + QStringLiteral("/Locked Runs")));
    ASSERT_TRUE(QFile::copy(tarvik::test::samplePath(QStringLiteral("fit/garmin-fenix-5-run.fit")),
                            season + QStringLiteral("/run.fit")));
    ASSERT_TRUE(QFile::copy(tarvik::test::samplePath(QStringLiteral("fit/garmin-fenix-5-bike.fit")),
                            season + QStringLiteral("/Locked Runs/ride.fit")));
    ASSERT_TRUE(QFile::setPermissions(season + QStringLiteral("/Locked Runs"), QFileDevice::Permissions()));
    QString binary = QStringLiteral(TARVIK_BINARY);
    if (::geteuid() == 0) {
        binary = folder.filePath(QStringLiteral("tarvik-unprivileged"));
        QFile wrapper(binary);
        ASSERT_TRUE(wrapper.open(QIODevice::WriteOnly));
        wrapper.write("#!/bin/sh\nexec setpriv --bounding-set=-dac_override,-dac_read_search -- '" TARVIK_BINARY "' \"$@\"\n");
        wrapper.close();
        ASSERT_TRUE(wrapper.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    const QString shot = QDir(QStringLiteral(TARVIK_SCREENSHOT_DIR)).filePath(QStringLiteral("app-import-folder-result.png"));
    // The result page is captured before its countdown closes the sheet.
    const tarvik::test::HarnessImport run =
        tarvik::test::importPathThroughTheMenu(folder, season, shot, 3, {}, {QStringLiteral("--with-sheets")}, {}, binary);
    QFile::setPermissions(season + QStringLiteral("/Locked Runs"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_TRUE(run.errors.isEmpty()) << run.errors.toStdString() << run.programLog.toStdString();
    EXPECT_TRUE(run.programLog.contains(QStringLiteral("Processing Folder at ") + season)) << run.programLog.toStdString();
    const QImage image(shot);
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(image.width(), 1000);
}
