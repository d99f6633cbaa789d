/*
 * Runs the scripts/screenshot harness as a child process against a probe program and checks the
 * PNG it writes. runHarness launches the script and waits for it, returning its exit code, or -1
 * if it has not finished within 60 seconds. It can also hand back the script's stderr for use in
 * failure messages. shareOf measures how much of an image is one exact RGB colour. Both tests skip
 * when the X tools the harness needs are missing.
 */
#include "support/TestData.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

int runHarness(const QStringList& arguments, QString* errors = nullptr)
{
    QProcess harness;
    harness.start(QStringLiteral(TARVIK_SOURCE_DIR "/scripts/screenshot"), arguments);
    if (!harness.waitForFinished(60000))
        return -1;
    // Stderr is read only after the process has finished, so errors holds everything the script
    // printed.
    if (errors)
        *errors = QString::fromUtf8(harness.readAllStandardError());
    return harness.exitCode();
}

// The share of pixels of exactly this colour.
double shareOf(const QImage& image, QRgb colour)
{
    qint64 matching = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            matching += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF) ? 1 : 0;
    // A null image has zero area, so it returns 0 instead of dividing by zero.
    return image.isNull() ? 0.0 : double(matching) / (double(image.width()) * image.height());
}

TEST(ScreenshotHarness, CapturesTheProgramsWindowAfterItsSteps)
{
    if (!tarvik::test::screenshotHarnessToolsPresent())
        GTEST_SKIP() << "Xvfb, xdotool, xwd or ImageMagick missing (scripts/setup installs them)";
    QTemporaryDir folder;
    const QString plain = folder.filePath(QStringLiteral("plain.png"));
    QString errors;
    // Told to fill itself with #3366cc, the probe should be captured at 400 × 300 with over 99% of
    // its pixels in that colour.
    ASSERT_EQ(runHarness({QStringLiteral("--binary"), QStringLiteral(TARVIK_UI_PROBE), QStringLiteral("--output"), plain,
                          QStringLiteral("--"), QStringLiteral("--fill"), QStringLiteral("#3366cc")},
                         &errors),
              0)
        << errors.toStdString();
    const QImage shot(plain);
    EXPECT_EQ(shot.size(), QSize(400, 300));
    EXPECT_GT(shareOf(shot, qRgb(0x33, 0x66, 0xcc)), 0.99);

    // A key typed by the steps reaches the program before the capture.
    const QString steps = folder.filePath(QStringLiteral("steps"));
    QFile file(steps);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The steps file has a comment line, then a click at (20, 20) that focuses the window, then
    // the key a.
    file.write("# press a key\nclick 20 20\nkey a\n");
    file.close();
    const QString afterKey = folder.filePath(QStringLiteral("after-key.png"));
    ASSERT_EQ(runHarness({QStringLiteral("--binary"), QStringLiteral(TARVIK_UI_PROBE), QStringLiteral("--steps"), steps,
                          QStringLiteral("--output"), afterKey, QStringLiteral("--"), QStringLiteral("--fill"),
                          QStringLiteral("#3366cc"), QStringLiteral("#22aa44")},
                         &errors),
              0)
        << errors.toStdString();
    // With a second colour given, finding #22aa44 in over 99% of the capture shows the key was
    // handled before the shot was taken.
    EXPECT_GT(shareOf(QImage(afterKey), qRgb(0x22, 0xaa, 0x44)), 0.99);
}

TEST(ScreenshotHarness, AProgramThatShowsNoWindowFailsTheRun)
{
    if (!tarvik::test::screenshotHarnessToolsPresent())
        GTEST_SKIP() << "Xvfb, xdotool, xwd or ImageMagick missing (scripts/setup installs them)";
    QTemporaryDir folder;
    QString errors;
    // /bin/true exits without ever showing a window, so within the 3-second timeout the harness
    // must exit 1, name the reason on stderr and write no PNG.
    EXPECT_EQ(runHarness({QStringLiteral("--binary"), QStringLiteral("/bin/true"), QStringLiteral("--timeout"), QStringLiteral("3"),
                          QStringLiteral("--output"), folder.filePath(QStringLiteral("none.png"))},
                         &errors),
              1);
    EXPECT_TRUE(errors.contains(QStringLiteral("ended before showing a window"))) << errors.toStdString();
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("none.png"))));
}

} // namespace
