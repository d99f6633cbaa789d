// The real program opens a document's equipment window from the Window menu.
#include "support/TestData.h"
#include "platform/core/FileWrapper.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(EquipmentWindowHarnessTest, TheWindowMenuOpensTheEquipmentOfTheDocument)
{
    if (!tarvik::test::screenshotHarnessToolsPresent())
        GTEST_SKIP() << "Xvfb, xdotool, xwd or ImageMagick missing (scripts/setup installs them)";
    QTemporaryDir folder;
    const QString copy = folder.filePath(QStringLiteral("three-runs.tarvik5"));
    const QString source = QStringLiteral(TARVIK_SOURCE_DIR "/tests/data/documents/three-runs.tarvik5");
    ASSERT_TRUE(platform::FileWrapper::fromPath(source)->writeToPath(copy, nullptr, true));
    // The menu bar by keyboard: Alt, five menus to the right (Window), its first item, then the
    // next one (Equipment). Clicks on the menu bar get lost while the program is busy starting.
    const QString steps = folder.filePath(QStringLiteral("steps"));
    {
        QFile file(steps);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("sleep 3\nkey alt\nsleep 0.5\nkey Right Right Right Right Right\nsleep 0.5\nkey Down\nsleep 1\n"
                   "key Down\nsleep 0.3\nkey Return\nsleep 3\n");
    }
    QDir().mkpath(QStringLiteral(TARVIK_SCREENSHOT_DIR));
    const QString shot = QDir(QStringLiteral(TARVIK_SCREENSHOT_DIR)).filePath(QStringLiteral("app-equipment-window.png"));
    const QString log = folder.filePath(QStringLiteral("program.log"));
    QProcess harness;
    harness.start(QStringLiteral(TARVIK_SOURCE_DIR "/scripts/screenshot"),
                  QStringList{QStringLiteral("--binary"), QStringLiteral(TARVIK_BINARY), QStringLiteral("--steps"), steps,
                              QStringLiteral("--log"), log, QStringLiteral("--timeout"), QStringLiteral("15"),
                              QStringLiteral("--window-name"), QStringLiteral("Equipment"), QStringLiteral("--output"),
                              shot, QStringLiteral("--"), copy});
    ASSERT_TRUE(harness.waitForFinished(90000));
    QFile logFile(log);
    const QString programLog = logFile.open(QIODevice::ReadOnly) ? QString::fromUtf8(logFile.readAll()) : QString();
    ASSERT_EQ(harness.exitCode(), 0) << harness.readAllStandardError().toStdString() << programLog.toStdString();
    // The equipment window itself (titled with "Equipment"), not the document's main window.
    const QImage image(shot);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(1040, 700));
}
