/*
 * Tests FileWrapper, a tree of folder and regular-file nodes that reads a package lazily, counts
 * its disk reads, and writes back either by building a new package or in place. The helpers build
 * packages of many track files spread over three one-character folder levels. They also snapshot
 * inodes or contents, so a test can tell which files were rewritten and which were left alone. The
 * tests cover child naming, lazy opening, writing in place or to a new location, and failed writes
 * that leave the old package intact. They also cover re-reading that keeps nodes, ignored symbolic
 * links, and deep changes that must reach disk after unchanged folders are skipped.
 */
#include "platform/core/FileWrapper.h"

#include "support/TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace platform;
using tarvik::test::inodeOf;
using tarvik::test::readFile;
using tarvik::test::writeFile;

namespace {

// Relative path → inode of every regular file below the folder.
QMap<QString, ino_t> inodes(const QString& folder)
{
    // Keyed by path relative to the folder, so snapshots of two packages compare by name; an inode
    // change means the file was replaced on disk.
    QMap<QString, ino_t> result;
    // Hidden files are included, so leftover dot-files also show up in a comparison.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        result.insert(QDir(folder).relativeFilePath(path), inodeOf(path));
    }
    return result;
}

QString trackId(int index)
{
    // index * 7919 % 100000 printed in hex, padded to five digits and upper-cased: index 1 gives
    // 7919 = 0x1EEF, so 01EEF-TRACK.
    return QStringLiteral("%1-TRACK").arg(index * 7919 % 100000, 5, 16, QLatin1Char('0')).toUpper();
}

// A package like a document's: a few parts and one track file per activity under
// three one-character folders.
void makePackage(const QString& root, int tracks)
{
    writeFile(root + "/core", "core v1");
    writeFile(root + "/athlete", "athlete v1");
    for (int i = 0; i < tracks; ++i) {
        const QString id = trackId(i);
        // The id's first three characters name the nested folders: 01EEF-TRACK lands at
        // tracks/0/1/E/01EEF-TRACK.
        writeFile(QStringLiteral("%1/tracks/%2/%3/%4/%5").arg(root, id.at(0), id.at(1), id.at(2), id), "points of " + id.toUtf8());
    }
}

FileWrapperRef nodeAt(const FileWrapperRef& root, const QStringList& names)
{
    FileWrapperRef node = root;
    for (const QString& name : names)
        node = node ? node->fileWrapperNamed(name) : nullptr;
    return node;
}

QStringList leftovers(const QString& folder)
{
    // Matches staging folders and set-aside files that a write would leave behind if it did not
    // clean up.
    return QDir(folder).entryList({QStringLiteral(".*saving*")}, QDir::AllEntries | QDir::Hidden);
}

} // namespace

TEST(FileWrapper, ChildrenAreReplacedByNameAndNamesAreChecked)
{
    const FileWrapperRef folder = FileWrapper::directory();
    const FileWrapperRef first = FileWrapper::regularFile("1", "core");
    const FileWrapperRef second = FileWrapper::regularFile("2", "core");
    // Adding the same node twice, then another with the same preferred name, replaces by name
    // rather than adding a second child or renaming one.
    EXPECT_EQ(folder->addFileWrapper(first), "core");
    EXPECT_EQ(folder->addFileWrapper(first), "core");
    EXPECT_EQ(folder->addFileWrapper(second), "core");
    ASSERT_EQ(folder->fileWrappers().size(), 1);
    EXPECT_EQ(folder->fileWrapperNamed("core"), second);
    EXPECT_EQ(second->filename(), "core");

    // Empty, dot, dot-dot and names containing a slash are refused with an empty name.
    for (const char* bad : {"", ".", "..", "../escape", "a/b"})
        EXPECT_TRUE(folder->addRegularFile("x", bad).isEmpty()) << bad;
    EXPECT_TRUE(first->addRegularFile("x", "y").isEmpty()); // a regular file has no children
    folder->removeFileWrapper(first);                        // not a child: nothing happens
    folder->removeFileWrapper(second);
    EXPECT_TRUE(folder->fileWrappers().isEmpty());
}

TEST(FileWrapper, OpensAFiveThousandFilePackageWithoutReadingContents)
{
    QTemporaryDir dir;
    const QString package = dir.path() + "/Doc.tarvik5";
    makePackage(package, 5000);

    // The read count is global, so it is compared against a value taken just before.
    const quint64 readsBefore = FileWrapper::diskReadCount();
    Error error;
    const FileWrapperRef root = FileWrapper::fromPath(package, &error);
    ASSERT_TRUE(root) << error.localizedDescription().toStdString();
    // Building the tree of 5000 files read no file's contents.
    EXPECT_EQ(FileWrapper::diskReadCount(), readsBefore);
    EXPECT_EQ(root->filename(), "Doc.tarvik5");

    const QString id = trackId(42);
    const FileWrapperRef track = nodeAt(root, {"tracks", id.mid(0, 1), id.mid(1, 1), id.mid(2, 1), id});
    ASSERT_TRUE(track);
    EXPECT_EQ(track->regularFileContents(), "points of " + id.toUtf8());
    // Asking for contents reads exactly one file, and only that once.
    EXPECT_EQ(FileWrapper::diskReadCount(), readsBefore + 1);
    EXPECT_FALSE(track->hasUnwrittenContents());

    EXPECT_FALSE(FileWrapper::fromPath(dir.path() + "/missing", &error));
    EXPECT_TRUE(error.is(CocoaErrorDomain, FileReadNoSuchFileError));
}

TEST(FileWrapper, WritingInPlaceRewritesOnlyTheChangedFile)
{
    QTemporaryDir dir;
    const QString package = dir.path() + "/Doc.tarvik5";
    makePackage(package, 5000);
    // Taken before opening, so every inode is that of the file makePackage wrote.
    const QMap<QString, ino_t> before = inodes(package);
    const FileWrapperRef root = FileWrapper::fromPath(package);
    ASSERT_TRUE(root);

    root->addRegularFile("athlete v2", "athlete");
    const quint64 readsBefore = FileWrapper::diskReadCount();
    Error error;
    ASSERT_TRUE(root->writeToPath(package, &error)) << error.localizedDescription().toStdString();
    // Writing read none of the unchanged files.
    EXPECT_EQ(FileWrapper::diskReadCount(), readsBefore);

    const QMap<QString, ino_t> after = inodes(package);
    ASSERT_EQ(after.keys(), before.keys());
    int rewritten = 0;
    for (auto it = before.begin(); it != before.end(); ++it)
        rewritten += after.value(it.key()) != it.value();
    EXPECT_EQ(rewritten, 1);
    EXPECT_NE(after.value("athlete"), before.value("athlete"));
    EXPECT_EQ(readFile(package + "/athlete"), "athlete v2");
    EXPECT_EQ(readFile(package + "/core"), "core v1");
    // No staging folder or set-aside file is left beside the package.
    EXPECT_TRUE(leftovers(dir.path()).isEmpty()) << leftovers(dir.path()).join(' ').toStdString();

    const FileWrapperRef athlete = root->fileWrapperNamed("athlete");
    // After a successful write the node counts as on disk and points at its file.
    EXPECT_FALSE(athlete->hasUnwrittenContents());
    EXPECT_EQ(athlete->path(), package + "/athlete");
    EXPECT_EQ(athlete->regularFileContents(), "athlete v2");
}

TEST(FileWrapper, WritingToANewLocationLeavesTheOldPackageAndMovesTheNodes)
{
    QTemporaryDir dir;
    const QString original = dir.path() + "/Old.tarvik5";
    const QString copy = dir.path() + "/New.tarvik5";
    makePackage(original, 20);
    const FileWrapperRef root = FileWrapper::fromPath(original);
    ASSERT_TRUE(root);
    const FileWrapperRef core = root->fileWrapperNamed("core");
    const FileWrapperRef extra = FileWrapper::directory({{"list", FileWrapper::regularFile("a\nb")}});
    // The preferred filename becomes the node's name once it is added.
    extra->setPreferredFilename("folder");
    root->addFileWrapper(extra);

    ASSERT_TRUE(root->writeToPath(copy));
    // The old package keeps its 2 parts and 20 tracks; the copy has those plus folder/list, 23
    // files.
    EXPECT_EQ(inodes(original).size(), 22);
    EXPECT_EQ(inodes(copy).size(), 23);
    EXPECT_EQ(inodeOf(copy + "/core"), inodeOf(original + "/core")); // linked, not copied
    EXPECT_EQ(readFile(copy + "/folder/list"), "a\nb");
    // Nodes move with the write and now name paths in the copy.
    EXPECT_EQ(core->path(), copy + "/core");
    EXPECT_EQ(extra->fileWrapperNamed("list")->path(), copy + "/folder/list");

    // A single regular file replaces its target on its own, as the preferences part does.
    const FileWrapperRef preferences = FileWrapper::regularFile("prefs v2", "preferences");
    // Written over another file's path, the single file replaces it in the copy only.
    ASSERT_TRUE(preferences->writeToPath(copy + "/core"));
    EXPECT_EQ(readFile(copy + "/core"), "prefs v2");
    EXPECT_EQ(readFile(original + "/core"), "core v1");
}

TEST(FileWrapper, AFailedWriteLeavesTheOldPackageAsItWas)
{
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QString package = dir.path() + "/Doc.tarvik5";
    makePackage(package, 300);
    const QMap<QString, ino_t> before = inodes(package);
    const FileWrapperRef root = FileWrapper::fromPath(package);
    ASSERT_TRUE(root);

    // Written first (names sort before "zzz"): a changed part; last, a file that vanished.
    root->addRegularFile("athlete v2", "athlete");
    writeFile(elsewhere.path() + "/zzz", "gone soon");
    // A node read from a file that is removed before the write, so writing it fails after earlier
    // parts are staged.
    const FileWrapperRef vanished = FileWrapper::fromPath(elsewhere.path() + "/zzz");
    ASSERT_TRUE(vanished);
    root->addFileWrapper(vanished);
    QFile::remove(elsewhere.path() + "/zzz");

    Error error;
    EXPECT_FALSE(root->writeToPath(package, &error));
    EXPECT_TRUE(error.is(CocoaErrorDomain, FileWriteUnknownError));
    EXPECT_FALSE(error.localizedDescription().isEmpty());

    // Every inode is as before, so no file was replaced, not even athlete, which sorts earlier.
    EXPECT_EQ(inodes(package), before);
    EXPECT_EQ(readFile(package + "/athlete"), "athlete v1");
    EXPECT_TRUE(leftovers(dir.path()).isEmpty());
    const FileWrapperRef athlete = root->fileWrapperNamed("athlete");
    // The failed write leaves athlete's new contents pending for the next try.
    EXPECT_TRUE(athlete->hasUnwrittenContents());
    // Node paths stay on the old package after a failed write.
    EXPECT_EQ(root->fileWrapperNamed("core")->path(), package + "/core");
    const FileWrapperRef reopened = FileWrapper::fromPath(package);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->fileWrapperNamed("core")->regularFileContents(), "core v1");

    // Once the broken node is gone the same tree saves.
    root->removeFileWrapper(vanished);
    // The same tree, once the unreadable node is gone.
    EXPECT_TRUE(root->writeToPath(package, &error)) << error.localizedDescription().toStdString();
    EXPECT_EQ(readFile(package + "/athlete"), "athlete v2");
}

// Back where it came from, a tree that asks for it is written in place: sub-folders first, the named parts
// last in their order, deletions at the end; a failure leaves each file old or new and the
// nodes that did not reach the disk for the next write.
TEST(FileWrapper, AWriteInPlaceTouchesOnlyWhatChangedInItsOrder)
{
    QTemporaryDir dir;
    const QString package = dir.path() + "/Doc.tarvik5";
    makePackage(package, 300);
    const FileWrapperRef root = FileWrapper::fromPath(package);
    ASSERT_TRUE(root);
    const QMap<QString, ino_t> before = inodes(package);
    root->setWritesInPlace({"core", "athlete"});
    root->addRegularFile("core v2", "core");
    root->addRegularFile("athlete v2", "athlete");
    root->addRegularFile("aaa new", "aaa");
    const FileWrapperRef tracks = root->fileWrapperNamed("tracks");
    // Removing an existing track checks that deletions wait until everything else is written.
    const FileWrapperRef firstTrack = tracks->fileWrappers().first();
    const QString firstTrackPath = firstTrack->path();
    tracks->removeFileWrapper(firstTrack);

    // A failing sub-folder file stops the write before any top-level part.
    const FileWrapperRef sub = FileWrapper::directory();
    sub->setPreferredFilename("sub");
    root->addFileWrapper(sub);
    writeFile(dir.path() + "/gone", "soon");
    const FileWrapperRef vanished = FileWrapper::fromPath(dir.path() + "/gone");
    sub->addFileWrapper(vanished);
    // The vanished file sits inside a new sub-folder, which is written before any top-level part.
    QFile::remove(dir.path() + "/gone");
    Error error;
    EXPECT_FALSE(root->writeToPath(package, &error));
    // Because the sub-folder failed first, core is untouched and still pending, and the track
    // deletion never ran.
    EXPECT_EQ(readFile(package + "/core"), "core v1");
    EXPECT_TRUE(root->fileWrapperNamed("core")->hasUnwrittenContents());
    EXPECT_TRUE(QFile::exists(firstTrackPath));

    sub->removeFileWrapper(vanished);
    ASSERT_TRUE(root->writeToPath(package, &error)) << error.localizedDescription().toStdString();
    EXPECT_EQ(readFile(package + "/core"), "core v2");
    EXPECT_EQ(readFile(package + "/athlete"), "athlete v2");
    EXPECT_EQ(readFile(package + "/aaa"), "aaa new");
    EXPECT_FALSE(QFile::exists(firstTrackPath));
    EXPECT_TRUE(QFileInfo(package + "/sub").isDir());
    EXPECT_FALSE(root->fileWrapperNamed("core")->hasUnwrittenContents());
    EXPECT_EQ(root->fileWrapperNamed("core")->path(), package + "/core");
    const QMap<QString, ino_t> after = inodes(package);
    for (auto it = before.begin(); it != before.end(); ++it) {
        // Files this write replaced or removed are skipped; every other file must keep its inode.
        if (!it.key().startsWith("core") && !it.key().startsWith("athlete") && QFile::exists(package + "/" + it.key())) {
            EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
        }
    }
    EXPECT_TRUE(leftovers(dir.path()).isEmpty());

    // What a write cut off by a kill leaves behind is no part of the tree and goes with the next write.
    writeFile(package + "/tracks/.saving-core-abc123", "half");
    const FileWrapperRef again = FileWrapper::fromPath(package);
    again->setWritesInPlace({});
    // The half-written file becomes no node, so the tree does not keep it.
    EXPECT_FALSE(again->fileWrapperNamed("tracks")->fileWrapperNamed(".saving-core-abc123"));
    ASSERT_TRUE(again->writeToPath(package, &error));
    // The write removes the leftover from disk.
    EXPECT_FALSE(QFile::exists(package + "/tracks/.saving-core-abc123"));

    // A replacement with the same bytes leaves the file alone.
    const ino_t coreInode = inodes(package).value("core");
    // The bytes equal what is already on disk, so the write leaves the inode unchanged.
    root->addRegularFile("core v2", "core");
    ASSERT_TRUE(root->writeToPath(package, &error));
    EXPECT_EQ(inodes(package).value("core"), coreInode);
}

TEST(FileWrapper, ReReadingKeepsNodesOfTheSameNameAndKind)
{
    QTemporaryDir dir;
    const QString package = dir.path() + "/Doc.tarvik5";
    makePackage(package, 3);
    const FileWrapperRef root = FileWrapper::fromPath(package);
    ASSERT_TRUE(root);
    const FileWrapperRef tracks = root->fileWrapperNamed("tracks");
    const FileWrapperRef core = root->fileWrapperNamed("core");

    const QString moved = dir.path() + "/Moved.tarvik5";
    // Renaming the whole package makes readFromPath point the nodes at the new location.
    ASSERT_TRUE(QDir().rename(package, moved));
    writeFile(moved + "/segments", "new part");
    QFile::remove(moved + "/athlete");

    Error error;
    ASSERT_TRUE(root->readFromPath(moved, &error)) << error.localizedDescription().toStdString();
    // Folder and file nodes keep their identity when a child of the same name and kind is found.
    EXPECT_EQ(root->fileWrapperNamed("tracks"), tracks);
    EXPECT_EQ(root->fileWrapperNamed("core"), core);
    EXPECT_EQ(core->path(), moved + "/core");
    EXPECT_EQ(core->regularFileContents(), "core v1");
    // A file gone from disk loses its node; a new file gains one.
    EXPECT_FALSE(root->fileWrapperNamed("athlete"));
    EXPECT_EQ(root->fileWrapperNamed("segments")->regularFileContents(), "new part");
    EXPECT_FALSE(core->readFromPath(moved, &error)); // a folder is not a regular file
}

TEST(FileWrapper, LinksNeverLeadAWriteOutsideThePackage)
{
    QTemporaryDir dir;
    const QString package = dir.path() + "/Doc.tarvik5";
    const QString outside = dir.path() + "/outside";
    makePackage(package, 2);
    writeFile(outside + "/secret", "keep me");
    ASSERT_TRUE(QFile::link(outside, package + "/tracks/linked"));
    ASSERT_TRUE(QFile::link(outside + "/secret", package + "/secret"));

    const FileWrapperRef root = FileWrapper::fromPath(package);
    ASSERT_TRUE(root);
    // Symbolic links inside the package, to a file or to a folder, become no nodes.
    EXPECT_FALSE(root->fileWrapperNamed("secret"));
    EXPECT_FALSE(nodeAt(root, {"tracks", "linked"}));
    root->addRegularFile("core v2", "core");
    Error error;
    ASSERT_TRUE(root->writeToPath(package, &error)) << error.localizedDescription().toStdString();
    EXPECT_EQ(readFile(outside + "/secret"), "keep me");
    // Nothing was written into the link's target folder.
    EXPECT_EQ(QDir(outside).entryList(QDir::Files), QStringList{"secret"});

    // The package reached through a link: read there, replaced there, the link kept.
    const QString alias = dir.path() + "/Alias.tarvik5";
    ASSERT_TRUE(QFile::link(package, alias));
    // Read through the link, with a trailing slash on the path.
    const FileWrapperRef viaLink = FileWrapper::fromPath(alias + "/");
    ASSERT_TRUE(viaLink);
    viaLink->addRegularFile("core v3", "core");
    ASSERT_TRUE(viaLink->writeToPath(alias, &error)) << error.localizedDescription().toStdString();
    // The write goes through the link to the real package rather than replacing the link with a
    // folder.
    EXPECT_TRUE(QFileInfo(alias).isSymLink());
    EXPECT_EQ(readFile(package + "/core"), "core v3");
}

TEST(FileWrapper, WritingWhereNoFolderIsReportsAnError)
{
    QTemporaryDir dir;
    const FileWrapperRef root = FileWrapper::directory();
    root->addRegularFile("core", "core");
    Error error;
    // The parent folder does not exist, and the write does not create it.
    EXPECT_FALSE(root->writeToPath(dir.path() + "/missing/Doc.tarvik5", &error));
    EXPECT_TRUE(error.is(CocoaErrorDomain, FileWriteUnknownError));
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/missing"));
    // The part stays pending for a later write.
    EXPECT_TRUE(root->fileWrapperNamed("core")->hasUnwrittenContents());
}

namespace {

// Relative path → contents of every regular file below the folder.
QMap<QString, QByteArray> contentsBelow(const QString& folder)
{
    QMap<QString, QByteArray> result;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        result.insert(QDir(folder).relativeFilePath(path), readFile(path));
    }
    return result;
}

QStringList trackPath(const QString& id)
{
    return {"tracks", id.mid(0, 1), id.mid(1, 1), id.mid(2, 1), id};
}

} // namespace

// Writes after the first skip the folders nothing changed in: changes deep inside, made through
// the tree or through a folder another tree shares, must still all reach the disk.
TEST(FileWrapper, WritesInPlaceReachEveryChangeBelowFoldersKnownToBeOnDisk)
{
    QTemporaryDir dir;
    const QString package = dir.path() + "/Doc.tarvik5";
    makePackage(package, 300);
    // Expected contents start as the disk's and follow each change made below.
    QMap<QString, QByteArray> expected = contentsBelow(package);
    const FileWrapperRef root = FileWrapper::fromPath(package);
    ASSERT_TRUE(root);
    root->setWritesInPlace({"core"});
    // Builds the same relative key that contentsBelow uses.
    const auto relative = [](const QStringList& names) { return names.join('/'); };
    Error error;

    // Replaced, removed, added in a new folder: each round's change sits below folders the last
    // round left as they were.
    const QString replaced = trackId(7), removed = trackId(8), shared = trackId(9);
    // mid(0, 4) drops the file name, leaving the path of the folder that holds it.
    nodeAt(root, trackPath(replaced).mid(0, 4))->addRegularFile("points v2", replaced);
    expected[relative(trackPath(replaced))] = "points v2";
    ASSERT_TRUE(root->writeToPath(package, &error)) << error.localizedDescription().toStdString();
    EXPECT_EQ(contentsBelow(package), expected);

    const FileWrapperRef removedFolder = nodeAt(root, trackPath(removed).mid(0, 4));
    removedFolder->removeFileWrapper(removedFolder->fileWrapperNamed(removed));
    expected.remove(relative(trackPath(removed)));
    // A new folder Z/Z with one file, added under tracks where no such folder was.
    FileWrapperRef newFolder = FileWrapper::directory({{"Z", FileWrapper::directory({{"ZZ-NEW", FileWrapper::regularFile("new points")}})}});
    newFolder->setPreferredFilename("Z");
    nodeAt(root, {"tracks"})->addFileWrapper(newFolder);
    expected["tracks/Z/Z/ZZ-NEW"] = "new points";
    ASSERT_TRUE(root->writeToPath(package, &error)) << error.localizedDescription().toStdString();
    EXPECT_EQ(contentsBelow(package), expected);

    // A folder that another tree holds as well, changed through that tree.
    const FileWrapperRef sharedFolder = nodeAt(root, trackPath(shared).mid(0, 4));
    // The same folder node held by a second tree; a change made through it must still reach the
    // disk when root is written.
    const FileWrapperRef other = FileWrapper::directory({{"held", sharedFolder}});
    nodeAt(other, {"held"})->addRegularFile("shared v2", shared);
    expected[relative(trackPath(shared))] = "shared v2";
    ASSERT_TRUE(root->writeToPath(package, &error)) << error.localizedDescription().toStdString();
    EXPECT_EQ(contentsBelow(package), expected);
    EXPECT_TRUE(leftovers(dir.path()).isEmpty());

    // A tree read again from disk writes the same way.
    const FileWrapperRef reread = FileWrapper::fromPath(package);
    reread->setWritesInPlace({});
    nodeAt(reread, trackPath(replaced).mid(0, 4))->addRegularFile("points v3", replaced);
    expected[relative(trackPath(replaced))] = "points v3";
    ASSERT_TRUE(reread->writeToPath(package, &error)) << error.localizedDescription().toStdString();
    EXPECT_EQ(contentsBelow(package), expected);
}
