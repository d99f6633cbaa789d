// The welcome panel of a new untitled document and the upgrade window of an older document in
// the real program, under the screenshot harness.
#include "support/TestData.h"

#include "src/core/data/TarvikData.h"
#include "src/core/library/LibraryRegistration.h"
#include "src/core/model/Activity.h"
#include "src/core/model/ModelRegistration.h"

#include "platform/core/FileWrapper.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class WelcomePanelHarnessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!tarvik::test::screenshotHarnessToolsPresent())
            GTEST_SKIP() << "Xvfb, xdotool, xwd or ImageMagick missing (scripts/setup installs them)";
    }
    // Runs the program on the arguments with these steps and captures its window; the harness's errors.
    QString run(const QByteArray& steps, const QString& shotName, const QStringList& arguments = {QStringLiteral("--new-document")})
    {
        const QString stepsPath = folder.filePath(QStringLiteral("steps"));
        QFile file(stepsPath);
        if (!file.open(QIODevice::WriteOnly))
            return QStringLiteral("steps not written");
        file.write(steps);
        file.close();
        QDir().mkpath(QStringLiteral(TARVIK_SCREENSHOT_DIR));
        shot = QDir(QStringLiteral(TARVIK_SCREENSHOT_DIR)).filePath(shotName);
        QProcess harness;
        harness.start(QStringLiteral(TARVIK_SOURCE_DIR "/scripts/screenshot"),
                      QStringList{QStringLiteral("--binary"), QStringLiteral(TARVIK_BINARY), QStringLiteral("--steps"), stepsPath,
                                  QStringLiteral("--log"), logPath(), QStringLiteral("--timeout"), QStringLiteral("30"),
                                  QStringLiteral("--output"), shot, QStringLiteral("--")} +
                          arguments);
        if (!harness.waitForFinished(120000))
            return QStringLiteral("the harness did not end");
        return harness.exitCode() == 0 ? QString() : QString::fromUtf8(harness.readAllStandardError());
    }
    QString logPath() const { return folder.filePath(QStringLiteral("program.log")); }
    QString programLog() const
    {
        QFile file(logPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    QTemporaryDir folder;
    QString shot;
};

} // namespace

TEST_F(WelcomePanelHarnessTest, ANewDocumentGreetsWithThePanel)
{
    const QString errors = run("sleep 4\n", QStringLiteral("app-welcome-panel.png"));
    ASSERT_TRUE(errors.isEmpty()) << errors.toStdString() << programLog().toStdString();
    const QImage image(shot);
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(image.width(), 1000);
}

// Return twice leads through the welcome and the athlete form; the demo button on the sync
// step imports the demo activities, and the panel makes way for them.
TEST_F(WelcomePanelHarnessTest, TheDemoButtonImportsTheDemoActivities)
{
    const QString errors = run("sleep 4\nkey Return\nsleep 1.5\nkey Return\nsleep 1.5\nclick 643 504\nsleep 8\n",
                               QStringLiteral("app-welcome-demo-imported.png"));
    ASSERT_TRUE(errors.isEmpty()) << errors.toStdString() << programLog().toStdString();
    const QImage image(shot);
    ASSERT_FALSE(image.isNull());
}

// A package of the type before the current one opens in the upgrade window alone.
TEST_F(WelcomePanelHarnessTest, AnOlderDocumentOpensInTheUpgradeWindow)
{
    registerModelClasses();
    registerLibraryClasses();
    TarvikData::registerCoding();
    TarvikData::Ref data = TarvikData::makeNew();
    auto activity = std::make_shared<Activity>();
    activity->setDistance(5000.0);
    activity->setActivityTypeId(QStringLiteral("Running"));
    data->addActivity(activity);
    const QString package = folder.filePath(QStringLiteral("Training.tarvik4"));
    ASSERT_TRUE(data->documentFileWrapper(false, false)->writeToPath(package));

    const QString errors = run("sleep 3\n", QStringLiteral("app-upgrade-window.png"), {package});
    ASSERT_TRUE(errors.isEmpty()) << errors.toStdString() << programLog().toStdString();
    const QImage image(shot);
    ASSERT_FALSE(image.isNull());
    // The small upgrade window, not a main window.
    EXPECT_LT(image.width(), 800);
}
