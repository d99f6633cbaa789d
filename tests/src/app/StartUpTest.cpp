/*
 * Tests of library start-up and launch-option parsing. The main check needs a process where
 * nothing has registered yet. The parent test writes a new document's core archive to a temporary
 * file, starts this same test binary filtered to the disabled test, and passes the archive path
 * through an environment variable. The child shows that reading the archive fails before
 * startUpLibraries and succeeds after it, with activity services installed. The remaining tests
 * check the order of the libraries and how command-line arguments become AppLaunchOptions.
 */
#include "src/app/StartUp.h"

#include "platform/archive/KeyedUnarchiver.h"
#include "platform/core/Exception.h"
#include "src/core/data/TarvikData.h"
#include "src/core/model/ActivityServices.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const char* const kArchiveVariable = "TARVIK_TEST_STARTUP_ARCHIVE";

// A platform::Exception becomes nullptr, so "not registered yet" shows up as a null result instead
// of ending the test.
TarvikData::Ref readCoreArchive(const QByteArray& archive)
{
    try {
        platform::Error error;
        return platform::KeyedUnarchiver::unarchivedObjectOfClasses({QStringLiteral("TarvikData")}, archive,
                                                                    kTarvikDataCoreArchiveKey, &error, true)
            .objectAs<TarvikData>();
    } catch (const platform::Exception&) {
        return nullptr;
    }
}

// Runs in a process of its own (see below): nothing but start-up has registered anything.
// Disabled in ordinary runs; the test below starts it.
TEST(StartUpFreshProcess, DISABLED_ReadsADocumentArchiveAfterStartUpAlone)
{
    const QString path = qEnvironmentVariable(kArchiveVariable);
    ASSERT_FALSE(path.isEmpty());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray archive = file.readAll();
    // If the archive already reads before start-up, something registered the classes earlier, and
    // the later success would prove nothing.
    EXPECT_EQ(readCoreArchive(archive), nullptr) << "registered before start-up: the test proves nothing";
    EXPECT_EQ(ActivityServices::thumbnailRenderer(), nullptr);
    // Captured before start-up so the check below can see that start-up replaced it.
    const auto before = ActivityServices::calculations();
    startUpLibraries();
    // The second call must leave everything as the first one set it; the reads below run after
    // both calls.
    startUpLibraries(); // a second call changes nothing
    const TarvikData::Ref data = readCoreArchive(archive);
    ASSERT_NE(data, nullptr);
    EXPECT_NE(data->activityTypeStore(), nullptr);
    // Activities get their calculations from start-up, not from whoever happened to install them.
    EXPECT_NE(ActivityServices::calculations(), before);
    EXPECT_NE(ActivityServices::thumbnailRenderer(), nullptr);
}

TEST(StartUp, RegistersWhatADocumentNeedsInAFreshProcess)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("core"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(TarvikData::makeNew()->coreArchiveData());
    }
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kArchiveVariable), path);
    child.setProcessEnvironment(environment);
    // Both output channels are merged so the parent's failure messages show everything the child
    // printed.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=StartUpFreshProcess.DISABLED_ReadsADocumentArchiveAfterStartUpAlone")});
    // A child that does not finish within sixty seconds fails the test.
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // An exit code of zero is not enough, because a filter that matches nothing also exits
    // cleanly; the summary line proves the one test ran and passed.
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

TEST(StartUp, LibrariesRunLowestLayerFirst)
{
    const QStringList names = startUpLibraryNames();
    const QStringList layers = {QStringLiteral("platform_archive"), QStringLiteral("framework_common"),
                                QStringLiteral("core_model"), QStringLiteral("core_library"), QStringLiteral("core_calc"),
                                QStringLiteral("core_data"), QStringLiteral("views")};
    // Each layer's index must exceed the one before it. A missing layer gives -1 from indexOf,
    // which fails the check because -1 is never greater than the previous index, which is at least
    // -1.
    qsizetype last = -1;
    for (const QString& layer : layers) {
        const qsizetype at = names.indexOf(layer);
        EXPECT_GT(at, last) << layer.toStdString();
        last = at;
    }
}

TEST(StartUp, LaunchOptionsFromTheCommandLine)
{
    AppLaunchOptions options = AppLaunchOptions::fromArguments({QStringLiteral("--new-document")});
    EXPECT_TRUE(options.newDocument);
    EXPECT_FALSE(options.opensDocuments);
    EXPECT_TRUE(options.arguments.isEmpty());
    options = AppLaunchOptions::fromArguments({QStringLiteral("tarvik-fitbit://x")});
    // A URL in the arguments does not count as a document to open.
    EXPECT_FALSE(options.opensDocuments) << "a URL is no document";
    options = AppLaunchOptions::fromArguments({QStringLiteral("Log.tarvik5"), QStringLiteral("file:///tmp/b.tarvik5")});
    EXPECT_TRUE(options.opensDocuments);
    // Plain file names and file URLs both count as documents, and both are kept in the arguments.
    EXPECT_EQ(options.arguments.size(), 2);
}

} // namespace
