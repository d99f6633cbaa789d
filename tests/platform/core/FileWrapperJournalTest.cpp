// Replacing a package where folders cannot be exchanged, and finishing a save that was cut off.
#include "platform/core/FileWrapper.h"
#include "platform/core/FileWrapperJournal.h"

#include "support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;
using tarvik::test::readFile;
using tarvik::test::writeFile;

namespace {

using Step = FileWrapperJournal::Step;

// Fixture: a package folder in a temporary directory with two top-level parts and one track nested
// four folders deep.
class JournalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        package = dir.path() + "/Doc.tarvik5";
        writeFile(package + "/core", "core v1");
        writeFile(package + "/athlete", "athlete v1");
        writeFile(package + "/tracks/a/b/c/abc1", "track v1");
    }
    // The exchange switch is global, so it is reset after each test to keep it out of later tests.
    void TearDown() override { FileWrapper::setAtomicExchangeUnavailable(false); }

    // Lists a folder's dot-entries, which is where journals and staging folders would be left
    // behind.
    QStringList hiddenEntries(const QString& folder) const
    {
        return QDir(folder).entryList({".*"}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir dir;
    QString package;
};

TEST_F(JournalTest, WithoutAnExchangeAPackageIsReplacedEntryByEntry)
{
    // Forces the entry-by-entry replacement instead of swapping whole folders.
    FileWrapper::setAtomicExchangeUnavailable(true);
    const FileWrapperRef tracks = FileWrapper::directory({{"x", FileWrapper::regularFile("track v2")}});
    const FileWrapperRef root = FileWrapper::directory({{"core", FileWrapper::regularFile("core v2")}, {"tracks", tracks}});
    root->setWritesInPlace({"core"});
    Error error;
    ASSERT_TRUE(root->writeToPath(package, &error)) << error.localizedDescription().toStdString();
    EXPECT_EQ(readFile(package + "/core"), "core v2");
    EXPECT_EQ(readFile(package + "/tracks/x"), "track v2");
    // Entries absent from the new tree are removed, both at top level and inside tracks.
    EXPECT_FALSE(QFileInfo::exists(package + "/athlete"));
    EXPECT_FALSE(QFileInfo::exists(package + "/tracks/a"));
    // No journal or staging folder is left, either inside the package or beside it.
    EXPECT_EQ(hiddenEntries(package), QStringList());
    EXPECT_EQ(hiddenEntries(dir.path()), QStringList());
    // Nodes point at their new location after the write.
    EXPECT_EQ(root->fileWrapperNamed("core")->path(), package + "/core");

    // A single file (the preferences part written on closing) replaces its file in one rename.
    ASSERT_TRUE(FileWrapper::regularFile("prefs")->writeToPath(package + "/preferences", &error));
    EXPECT_EQ(readFile(package + "/preferences"), "prefs");
    EXPECT_EQ(hiddenEntries(package), QStringList());
}

TEST_F(JournalTest, AReplacementCutOffIsFinishedByTheNextOpen)
{
    // The state a kill leaves: the new package staged beside, its journal written, one step done.
    const QString staging = dir.path() + "/.Doc.tarvik5.saving-Ab12Cd";
    // The staging folder beside the package holds the new package under its own name.
    writeFile(staging + "/Doc.tarvik5/core", "core v2");
    writeFile(staging + "/Doc.tarvik5/tracks/x", "track v2");
    FileWrapperJournal journal;
    journal.stagingFolder = ".Doc.tarvik5.saving-Ab12Cd";
    // Each Move goes from a path inside the staging folder to a name in the package; the Remove
    // step has no source.
    journal.steps = {{Step::Kind::Move, true, "Doc.tarvik5/tracks", "tracks"},
                     {Step::Kind::Move, true, "Doc.tarvik5/core", "core"},
                     {Step::Kind::Remove, false, {}, "athlete"}};
    Error error;
    // fromPath below must find this journal and carry out the steps still left.
    ASSERT_TRUE(journal.writeInto(package, &error));
    // Marks the first step as done: the old tracks are set aside under a hidden name and the
    // staged tracks moved in.
    ASSERT_TRUE(QDir().rename(package + "/tracks", package + "/.saving-previous-tracks"));
    ASSERT_TRUE(QDir().rename(staging + "/Doc.tarvik5/tracks", package + "/tracks"));
    // Other saves cut off earlier left their staging folders too.
    writeFile(dir.path() + "/.Doc.tarvik5.saving-Zz99Yy/Doc.tarvik5/core", "older");
    // A part's staging folder inside the package, also left over.
    writeFile(package + "/.preferences.saving-Qq11Rr/preferences", "prefs");

    // Opening finishes the cut-off replacement before it builds the tree.
    const FileWrapperRef root = FileWrapper::fromPath(package, &error);
    ASSERT_TRUE(root) << error.localizedDescription().toStdString();
    // athlete is gone because the Remove step ran; core came from the staging folder.
    EXPECT_EQ(root->fileWrappers().keys(), (QStringList{"core", "tracks"}));
    EXPECT_EQ(readFile(package + "/core"), "core v2");
    EXPECT_EQ(readFile(package + "/tracks/x"), "track v2");
    EXPECT_EQ(hiddenEntries(package), QStringList());
    // Opening also clears staging folders beside the package, including the older one no journal
    // names.
    EXPECT_EQ(hiddenEntries(dir.path()), QStringList());
}

TEST_F(JournalTest, AJournalNamingPathsOutsideThePackageIsRefused)
{
    writeFile(dir.path() + "/outside", "keep me");
    ASSERT_TRUE(QFile::link(dir.path(), package + "/link"));
    // The first three reach outside the package through .. or through the symbolic link; the
    // fourth is also expected to be refused.
    const QList<QByteArray> bad{"remove\t..%2Foutside", "remove\tlink%2Foutside", "move\tP\tcore\t..%2Fmoved",
                                "move\tS\tcore\tcore"};
    for (const QByteArray& step : bad) {
        SCOPED_TRACE(step.toStdString());
        // A header line, a blank line, the one step, then end, in the file the package keeps its
        // journal under.
        writeFile(package + "/" + FileWrapperJournal::fileName(), "tarvik-save-journal 1\n\n" + step + "\nend\n");
        const FileWrapperRef root = FileWrapper::fromPath(package);
        // The open still succeeds; a refused journal does not fail the read.
        ASSERT_TRUE(root);
        // Nothing outside was touched, and core was neither moved nor replaced.
        EXPECT_EQ(readFile(dir.path() + "/outside"), "keep me");
        EXPECT_EQ(readFile(package + "/core"), "core v1");
        EXPECT_FALSE(QFileInfo::exists(dir.path() + "/moved"));
    }
}

TEST_F(JournalTest, AnOpenLeavesTheStagingFolderOfAWriteStillGoingOn)
{
    const QString busy = dir.path() + "/.Doc.tarvik5.saving-Busy01";
    const QString left = dir.path() + "/.Doc.tarvik5.saving-Left01";
    const QString busyInside = package + "/.core.saving-Busy02";
    for (const QString& folder : {busy, left, busyInside})
        writeFile(folder + "/core", "staged");
    {
        // Holding a lock marks the staging folder as belonging to a write still going on.
        const StagingFolderLock writing(busy);
        const StagingFolderLock writingPart(busyInside);
        EXPECT_TRUE(FileWrapperJournal::isStagingFolderInUse(busy));
        ASSERT_TRUE(FileWrapper::fromPath(package));
        EXPECT_TRUE(QFileInfo::exists(busy + "/core"));
        EXPECT_TRUE(QFileInfo::exists(busyInside + "/core"));
        // Only the unlocked folder counts as left over and is removed.
        EXPECT_FALSE(QFileInfo::exists(left)); // cut off earlier: nobody holds it
    }
    EXPECT_FALSE(FileWrapperJournal::isStagingFolderInUse(busy));
    ASSERT_TRUE(FileWrapper::fromPath(package));
    // Once the locks are released, the next open removes both folders.
    EXPECT_FALSE(QFileInfo::exists(busy));
    EXPECT_FALSE(QFileInfo::exists(busyInside));
}

} // namespace
