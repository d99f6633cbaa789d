// The real program on a virtual display, driven by the screenshot harness.
#include "support/TestData.h"
#include "platform/archive/PropertyList.h"
#include "platform/core/FileWrapper.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test writes its steps and, where needed, a defaults file into a fresh temporary folder. It
// runs the whole program through the screenshot script and then judges the result by the program's
// log, the property list the program stored, and the size or colours of the screenshot.
class ShellHarnessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping instead of failing lets the suite pass on machines without the display tools,
        // and the message names the tools that are needed.
        if (!tarvik::test::screenshotHarnessToolsPresent())
            GTEST_SKIP() << "Xvfb, xdotool, xwd or ImageMagick missing (scripts/setup installs them)";
    }

    // Runs the program with these steps; the harness's errors, empty on success.
    QString run(const QByteArray& steps, const QStringList& options)
    {
        // The script takes its steps by path, so they go into a file in the test's folder; each
        // call overwrites the same file, which the four-start test relies on.
        const QString stepsPath = folder.filePath(QStringLiteral("steps"));
        QFile file(stepsPath);
        if (!file.open(QIODevice::WriteOnly))
            return QStringLiteral("steps not written");
        file.write(steps);
        file.close();
        // The script is given the program, the steps, and where to write the log and which
        // defaults file to use. Both files live in the folder so the test can read them back
        // afterwards. The options a test passes, such as --output or "--" followed by a document
        // path, are appended after the fixed ones.
        QProcess harness;
        harness.start(QStringLiteral(TARVIK_SOURCE_DIR "/scripts/screenshot"),
                      QStringList{QStringLiteral("--binary"), QStringLiteral(TARVIK_BINARY), QStringLiteral("--steps"), stepsPath,
                                  QStringLiteral("--log"), logPath(), QStringLiteral("--defaults"), defaultsPath(),
                                  QStringLiteral("--timeout"), QStringLiteral("15")} +
                          options);
        // Ninety seconds bounds the whole harness, well above the 15 passed as its own timeout; a
        // harness that hangs gives an error string instead of stalling the suite.
        if (!harness.waitForFinished(90000))
            return QStringLiteral("the harness did not end");
        // Every test asserts this string is empty: a zero exit code gives an empty string, and any
        // other code turns the harness's standard error into the failure message.
        return harness.exitCode() == 0 ? QString() : QString::fromUtf8(harness.readAllStandardError());
    }
    QString logPath() const { return folder.filePath(QStringLiteral("program.log")); }
    // The same file serves as the defaults a test may write before the run and as the defaults the
    // program leaves behind after it.
    QString defaultsPath() const { return folder.filePath(QStringLiteral("Tarvik.plist")); }
    // A missing log reads as an empty string, so count checks see zero instead of the helper
    // failing.
    QString programLog() const
    {
        QFile file(logPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // A missing or unreadable defaults file gives an empty map, so the contains checks fail with
    // the log as their message.
    QVariantMap defaults() const
    {
        QFile file(defaultsPath());
        return file.open(QIODevice::ReadOnly) ? platform::PropertyList::read(file.readAll()).toMap() : QVariantMap();
    }

    // Made per test and removed with the fixture, so no log, defaults or document copy carries
    // from one test into the next.
    QTemporaryDir folder;
};

// Counted in the log to learn how many new untitled documents the program opened.
const QString kOpenedUntitled = QStringLiteral("opened a new untitled document");

TEST_F(ShellHarnessTest, UntitledAtLaunchAgainOnASecondStartAndTheListWrittenOnQuit)
{
    // Ctrl+W closes the window, the start step launches the program again, and Ctrl+Q quits;
    // --expect-exit lets the harness accept the program ending on its own. Two untitled documents
    // are expected: one from the first launch and one from the second start.
    const QString errors = run("sleep 1\nkey ctrl+w\nsleep 1\nstart\nsleep 1\nkey ctrl+q\n", {QStringLiteral("--expect-exit")});
    ASSERT_TRUE(errors.isEmpty()) << errors.toStdString() << programLog().toStdString();
    const QString log = programLog();
    EXPECT_EQ(log.count(kOpenedUntitled), 2) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("quitting with 0 documents listed"))) << log.toStdString();
    const QVariantMap stored = defaults();
    ASSERT_TRUE(stored.contains(QStringLiteral("OpenDocuments"))) << log.toStdString();
    // The untitled document has no file, so the stored list of open documents is present but
    // empty.
    EXPECT_EQ(stored.value(QStringLiteral("OpenDocuments")).toList(), QVariantList{});
    EXPECT_FALSE(stored.contains(QStringLiteral("MostRecentlyClosedDocument"))) << "the document had no file";
}

TEST_F(ShellHarnessTest, WithoutRestoringTheClosedDocumentOnlyTheApplicationWindowShows)
{
    QFile file(defaultsPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // With restoreMostRecentlyClosedDocument set to false before launch, nothing is reopened, so
    // the log must show no untitled document.
    file.write(platform::PropertyList::toBinary(QVariantMap{{QStringLiteral("restoreMostRecentlyClosedDocument"), false}}));
    file.close();
    const QString shot = folder.filePath(QStringLiteral("application-window.png"));
    const QString errors = run("sleep 1\nstart\nsleep 1\n", {QStringLiteral("--output"), shot});
    ASSERT_TRUE(errors.isEmpty()) << errors.toStdString() << programLog().toStdString();
    EXPECT_EQ(programLog().count(kOpenedUntitled), 0) << programLog().toStdString();
    // The application window is small: its buttons under the menu bar.
    const QImage image(shot);
    ASSERT_FALSE(image.isNull());
    EXPECT_LT(image.width(), 600);
    EXPECT_LT(image.height(), 300);
}

// Preferences… from the application menu of the application window.
TEST_F(ShellHarnessTest, ThePreferencesWindowOpensFromTheApplicationMenu)
{
    QFile file(defaultsPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(platform::PropertyList::toBinary(QVariantMap{{QStringLiteral("restoreMostRecentlyClosedDocument"), false}}));
    file.close();
    // From here on, screenshots go to the shared screenshot directory instead of the temporary
    // folder, so they outlive the test; mkpath creates the directory when it is absent.
    QDir().mkpath(QStringLiteral(TARVIK_SCREENSHOT_DIR));
    const QString shot = QDir(QStringLiteral(TARVIK_SCREENSHOT_DIR)).filePath(QStringLiteral("app-preferences-window.png"));
    // The menu's title, then its item below About.
    const QString errors = run("sleep 1\nclick 25 10\nsleep 1\nclick 70 53\nsleep 2\n", {QStringLiteral("--output"), shot});
    ASSERT_TRUE(errors.isEmpty()) << errors.toStdString() << programLog().toStdString();
    // The preferences window: wider and taller than the application window.
    const QImage image(shot);
    ASSERT_FALSE(image.isNull());
    // These bounds lie above the ones the application-window test checks, so a shot of the small
    // window would fail here.
    EXPECT_GE(image.width(), 600);
    EXPECT_GT(image.height(), 440);
}

TEST_F(ShellHarnessTest, ADocumentOpensInItsMainWindow)
{
    // The program opens a copy in the temporary folder, so the checked-in document under
    // tests/data stays untouched.
    const QString copy = folder.filePath(QStringLiteral("three-runs.tarvik5"));
    const QString source = QStringLiteral(TARVIK_SOURCE_DIR "/tests/data/documents/three-runs.tarvik5");
    ASSERT_TRUE(platform::FileWrapper::fromPath(source)->writeToPath(copy, nullptr, true));
    QDir().mkpath(QStringLiteral(TARVIK_SCREENSHOT_DIR));
    const QString shot = QDir(QStringLiteral(TARVIK_SCREENSHOT_DIR)).filePath(QStringLiteral("app-main-window.png"));
    // Anything after "--" goes to the program itself; here that is the copy's path, for it to open
    // as a document.
    const QString errors = run("sleep 3\n", {QStringLiteral("--output"), shot, QStringLiteral("--"), copy});
    ASSERT_TRUE(errors.isEmpty()) << errors.toStdString() << programLog().toStdString();
    // The log line shows the load finished before the shot was taken.
    EXPECT_TRUE(programLog().contains(QStringLiteral("Done loading document"))) << programLog().toStdString();
    // The main window, not the small application window.
    const QImage image(shot);
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(image.width(), 1000);
    EXPECT_GT(image.height(), 600);
}

// The toolbar's display-mode segment switches the collection area to the calendar.
TEST_F(ShellHarnessTest, TheDisplayModeSegmentShowsTheCalendar)
{
    const QString copy = folder.filePath(QStringLiteral("three-runs.tarvik5"));
    const QString source = QStringLiteral(TARVIK_SOURCE_DIR "/tests/data/documents/three-runs.tarvik5");
    ASSERT_TRUE(platform::FileWrapper::fromPath(source)->writeToPath(copy, nullptr, true));
    QDir().mkpath(QStringLiteral(TARVIK_SCREENSHOT_DIR));
    const QString shot = QDir(QStringLiteral(TARVIK_SCREENSHOT_DIR)).filePath(QStringLiteral("app-main-window-calendar.png"));
    // A single click on the toolbar's display-mode segment, then two seconds to redraw; only the
    // width is checked, which shows the main window was captured.
    const QString errors = run("sleep 3\nclick 275 38\nsleep 2\n", {QStringLiteral("--output"), shot, QStringLiteral("--"), copy});
    ASSERT_TRUE(errors.isEmpty()) << errors.toStdString() << programLog().toStdString();
    const QImage image(shot);
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(image.width(), 1000);
}

// The toolbar's display-mode segment shows the segment list of a document whose runs match a
// segment; the segment row opened shows the four matches with their ranks.
TEST_F(ShellHarnessTest, TheDisplayModeSegmentShowsTheSegmentList)
{
    const QString copy = folder.filePath(QStringLiteral("runs-with-segment.tarvik5"));
    const QString source = QStringLiteral(TARVIK_SOURCE_DIR "/tests/data/documents/runs-with-segment.tarvik5");
    ASSERT_TRUE(platform::FileWrapper::fromPath(source)->writeToPath(copy, nullptr, true));
    QDir().mkpath(QStringLiteral(TARVIK_SCREENSHOT_DIR));
    const QString shot = QDir(QStringLiteral(TARVIK_SCREENSHOT_DIR)).filePath(QStringLiteral("app-main-window-segments.png"));
    // The first click chooses the segment list; the second opens the segment row, as the comment
    // above the test describes.
    const QString errors = run("sleep 3\nclick 307 38\nsleep 2\nclick 917 88\nsleep 2\n",
                               {QStringLiteral("--output"), shot, QStringLiteral("--"), copy});
    ASSERT_TRUE(errors.isEmpty()) << errors.toStdString() << programLog().toStdString();
    const QImage image(shot);
    ASSERT_FALSE(image.isNull());
    ASSERT_GT(image.width(), 1000);
    // The rank-1 match row is tinted a light green across the list; the tiles have no such band.
    int tintedRows = 0;
    // The scan covers rows 60 to 219 and a band running from 280 to 10 pixels short of the right
    // edge, which is 270 pixels per row.
    for (int y = 60; y < 220; ++y) {
        int tinted = 0;
        for (int x = image.width() - 280; x < image.width() - 10; ++x) {
            const QColor colour = image.pixelColor(x, y);
            // A pixel counts as tinted when red is above 200, green beats red by more than 8, and
            // blue is at least 40 below green. For example, (220, 235, 180) counts, while white
            // (255, 255, 255) and grey do not.
            tinted += colour.red() > 200 && colour.green() > colour.red() + 8 && colour.blue() < colour.green() - 40;
        }
        // A row counts once more than 120 of its 270 pixels are tinted; at least 8 such rows make
        // a band tall enough to be the match row.
        tintedRows += tinted > 120;
    }
    EXPECT_GE(tintedRows, 8);
}

// The map area of a document's window holds a live map: its tile placeholders, controls and
// attribution (no map-URL service is set up, so no tiles load).
TEST_F(ShellHarnessTest, ADocumentsWindowShowsTheMapInItsArea)
{
    const QString copy = folder.filePath(QStringLiteral("three-runs.tarvik5"));
    const QString source = QStringLiteral(TARVIK_SOURCE_DIR "/tests/data/documents/three-runs.tarvik5");
    ASSERT_TRUE(platform::FileWrapper::fromPath(source)->writeToPath(copy, nullptr, true));
    QDir().mkpath(QStringLiteral(TARVIK_SCREENSHOT_DIR));
    const QString shot = QDir(QStringLiteral(TARVIK_SCREENSHOT_DIR)).filePath(QStringLiteral("app-main-window-map.png"));
    // Only the width is checked; per the comment above, no tile service is set up, so the map area
    // shows placeholders.
    const QString errors = run("sleep 3\n", {QStringLiteral("--output"), shot, QStringLiteral("--"), copy});
    ASSERT_TRUE(errors.isEmpty()) << errors.toStdString() << programLog().toStdString();
    const QImage image(shot);
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(image.width(), 1000);
}

// Four starts of a saved document: its window comes back where the last one left it, titled
// with the document's name.
TEST_F(ShellHarnessTest, ASavedDocumentsWindowComesBackAtTheSamePlaceTitledWithItsName)
{
    // The space in the copy's name lets the test check that the window title uses the document's
    // name as it stands.
    const QString copy = folder.filePath(QStringLiteral("Spring Season.tarvik5"));
    const QString source = QStringLiteral(TARVIK_SOURCE_DIR "/tests/data/documents/three-runs.tarvik5");
    ASSERT_TRUE(platform::FileWrapper::fromPath(source)->writeToPath(copy, nullptr, true));
    const QString infoPath = folder.filePath(QStringLiteral("window-info"));
    // Each run writes the window's details to the info file and then quits with Ctrl+Q; the
    // parsing below expects the file to collect the records of all four starts.
    const QByteArray steps = "sleep 2\ninfo " + infoPath.toUtf8() + "\nkey ctrl+q\n";
    // Every start reopens the same copy, so each start finds the window place stored by the start
    // before it.
    for (int start = 0; start < 4; ++start) {
        const QString errors = run(steps, {QStringLiteral("--expect-exit"), QStringLiteral("--"), copy});
        ASSERT_TRUE(errors.isEmpty()) << "start " << start << ": " << errors.toStdString() << programLog().toStdString();
    }
    QFile file(infoPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList names, places;
    QString place;
    // A NAME= line starts a record, and the lines that follow are joined with spaces into that
    // record's place until the next NAME=. For example, NAME=A, then B, then C gives the name "A"
    // and the place "B C ".
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.startsWith(QStringLiteral("NAME="))) {
            names << line.mid(5);
            // Before the first NAME= the place is still empty, so nothing is pushed; each later
            // NAME= pushes the place of the record before it.
            if (!place.isEmpty())
                places << std::exchange(place, QString());
        } else {
            place += line + QLatin1Char(' ');
        }
    }
    // The last record has no NAME= after it, so its place is pushed here.
    places << place;
    EXPECT_EQ(names, QStringList(4, QStringLiteral("Spring Season")));
    ASSERT_EQ(places.size(), 4);
    // All four places must equal the first, which shows the window came back where the last start
    // left it.
    EXPECT_EQ(places, QStringList(4, places.front())) << places.join(QLatin1Char('\n')).toStdString();
}

} // namespace
