/*
 * Exercises the package file-wrapper helpers on in-memory wrapper trees. The tests add children by
 * preferred name, then make, find and prune nested paths. They round-trip string lists through
 * newline-joined UTF-8 files and archive and decode keyed archives. Failed lookups and decodes are
 * checked through empty results and the lines LogCapture collects. The one case expected to raise
 * a platform::Exception is archiving a value that cannot be archived.
 */
#include "src/core/data/PackageFileWrappers.h"

#include "support/LogCapture.h"

#include "src/core/library/LibraryRegistration.h"
#include "src/core/library/TarvikAthlete.h"

#include "platform/archive/KeyedArchiver.h"
#include "platform/core/Exception.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tarvik::test {
namespace {

using namespace packagefiles;
using platform::CodedValue;
using platform::FileWrapper;

// Builds an empty directory wrapper with a preferred name, so the pruning case can use it as a
// receiver.
FileWrapperRef folderNamed(const QString& name)
{
    FileWrapperRef folder = FileWrapper::directory();
    folder->setPreferredFilename(name);
    return folder;
}

TEST(PackageFileWrappers, AddingReplacesByPreferredNameButKeepsTheSameNode)
{
    const FileWrapperRef root = FileWrapper::directory();
    const FileWrapperRef first = FileWrapper::regularFile("1", "athlete");
    addFileWrapperReplacingExistingWrapper(root, first);
    // Adding the very same node a second time leaves one child, not two.
    addFileWrapperReplacingExistingWrapper(root, first);
    EXPECT_EQ(root->fileWrappers().size(), 1);
    EXPECT_EQ(root->fileWrapperNamed("athlete"), first);
    const FileWrapperRef second = FileWrapper::regularFile("2", "athlete");
    // A different node with the same preferred name takes the old one's place, so lookups by that
    // name now return it.
    addFileWrapperReplacingExistingWrapper(root, second);
    EXPECT_EQ(root->fileWrappers().size(), 1);
    EXPECT_EQ(root->fileWrapperNamed("athlete"), second);
}

TEST(PackageFileWrappers, PathsAreMadeFoundAndPruned)
{
    const FileWrapperRef root = FileWrapper::directory();
    // An empty path makes nothing and hands back the receiver itself.
    EXPECT_EQ(makeSubWrappersWithPath(root, {}), root);
    const FileWrapperRef c = makeSubWrappersWithPath(root, {"a", "b", "c"});
    ASSERT_TRUE(c);
    // Making a path that already exists returns the existing nodes rather than new ones.
    EXPECT_EQ(makeSubWrappersWithPath(root, {"a", "b", "c"}), c);
    c->addFileWrapper(FileWrapper::regularFile("x", "x"));
    const FileWrapperRef b = root->fileWrapperNamed("a")->fileWrapperNamed("b");
    b->addFileWrapper(FileWrapper::regularFile("y", "y"));

    // With the flag set, the list starts at the receiver and has one entry per name: root, a, b, c
    // and x give five.
    const auto along = subWrappersWithPath(root, {"a", "b", "c", "x"}, true);
    ASSERT_TRUE(along);
    EXPECT_EQ(along->size(), 5);
    EXPECT_EQ(along->first(), root);
    // Without the flag, two names give two entries, so the flag is what adds the receiver.
    EXPECT_EQ(subWrappersWithPath(root, {"a", "b"})->size(), 2);
    // Incomplete paths find nothing and change nothing.
    EXPECT_FALSE(subWrappersWithPath(root, {"a", "q", "c"}));
    // The failed lookup above must not have created the missing "q" node on the way.
    EXPECT_FALSE(root->fileWrapperNamed("a")->fileWrapperNamed("q"));
    // An empty path names nothing to remove, so the call returns false.
    EXPECT_FALSE(removeWrapperOnPath(root, {}));
    EXPECT_FALSE(removeWrapperOnPath(root, {"a", "b", "c", "missing"}));
    EXPECT_TRUE(c->fileWrapperNamed("x"));

    // c held only x: both go; b keeps y and stays.
    EXPECT_TRUE(removeWrapperOnPath(root, {"a", "b", "c", "x"}));
    // Removing x left c empty, so c was pruned as well; b still holds y.
    EXPECT_FALSE(b->fileWrapperNamed("c"));
    EXPECT_EQ(root->fileWrapperNamed("a")->fileWrapperNamed("b"), b);
    // Now y is b's only child, and b a's: everything up to the receiver goes.
    EXPECT_TRUE(removeWrapperOnPath(root, {"a", "b", "y"}));
    // With y gone, b and then a became empty and were pruned, stopping only at root.
    EXPECT_TRUE(root->fileWrappers().isEmpty());
    // A leaf right below the receiver: the receiver stays, even when empty.
    const FileWrapperRef lone = folderNamed("lone");
    lone->addFileWrapper(FileWrapper::regularFile("z", "z"));
    // The leaf sits directly below the receiver, so pruning has no parent to remove and lone
    // survives empty.
    EXPECT_TRUE(removeWrapperOnPath(lone, {"z"}));
    EXPECT_TRUE(lone->fileWrappers().isEmpty());
}

TEST(PackageFileWrappers, TextListsRoundTrip)
{
    struct Case {
        QStringList written;
        QByteArray bytes;
        QStringList read;
    };
    // Each case gives the list written, the exact bytes stored and the list read back. An empty
    // list stores no bytes. An entry holding a newline reads back as two entries. A trailing empty
    // entry becomes a trailing newline.
    const QList<Case> cases{
        {{"a", "b"}, "a\nb", {"a", "b"}},
        {{}, "", {}},
        {{"only"}, "only", {"only"}},
        {{"line\nfeed"}, "line\nfeed", {"line", "feed"}},
        {{"a", ""}, "a\n", {"a", ""}},
        {{QString::fromUtf8("Zürich"), QString::fromUtf8("東京")}, "Z\xc3\xbcrich\n\xe6\x9d\xb1\xe4\xba\xac",
         {QString::fromUtf8("Zürich"), QString::fromUtf8("東京")}},
    };
    for (const Case& c : cases) {
        const FileWrapperRef file = fileWrapperByEncodingAsSimpleTextFileNamed(c.written, "list");
        EXPECT_EQ(file->preferredFilename(), "list");
        EXPECT_EQ(file->regularFileContents(), c.bytes);
        EXPECT_EQ(objectByDecodingSimpleTextFileInFileWrapper(file), c.read);
    }
    const FileWrapperRef folder = FileWrapper::directory();
    folder->addFileWrapper(fileWrapperByEncodingAsSimpleTextFileNamed({"x"}, "ids"));
    EXPECT_EQ(objectByDecodingSimpleTextFileContainedInFileWrapper(folder, "ids"), QStringList{"x"});
    LogCapture log;
    // A missing child yields no list and logs the name it looked for.
    EXPECT_FALSE(objectByDecodingSimpleTextFileContainedInFileWrapper(folder, "none"));
    // Contents the text decoder rejects also yield no list instead of raising.
    EXPECT_FALSE(objectByDecodingSimpleTextFileInFileWrapper(FileWrapper::regularFile("\xff\xfe", "bad")));
    EXPECT_TRUE(log.lines.contains("No data from wrapper: none"));
}

TEST(PackageFileWrappers, ArchivesDecodeCheckedOnlyWhenAskedAndNeverRaise)
{
    // Registration lets the archiver and decoder handle TarvikAthlete by its class name.
    registerLibraryClasses();
    auto athlete = std::make_shared<TarvikAthlete>();
    athlete->setName(QStringLiteral("Mara"));
    const FileWrapperRef file = fileWrapperByArchivingUsingKey(CodedValue(athlete), "athlete", "athlete");
    EXPECT_EQ(file->preferredFilename(), "athlete");
    const QStringList wrongClass{QStringLiteral("TarvikEvents")};

    // With the secure flag and a class list that names the archived class, the object decodes with
    // its fields intact.
    auto read = objectByDecodingArchiveInFileWrapper(file, QStringList{"TarvikAthlete"}, "athlete", true).objectAs<TarvikAthlete>();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->name(), "Mara");
    // Classes given without the secure flag: unchecked.
    EXPECT_TRUE(objectByDecodingArchiveInFileWrapper(file, wrongClass, "athlete", false).objectAs<TarvikAthlete>());
    EXPECT_TRUE(objectByDecodingArchiveInFileWrapper(file, std::nullopt, "athlete", true).objectAs<TarvikAthlete>());

    LogCapture log;
    // A secure decode with a list that leaves out the archived class returns nil. It logs the
    // exception, which names the wrapper's file, rather than passing it on.
    EXPECT_TRUE(objectByDecodingArchiveInFileWrapper(file, wrongClass, "athlete", true).isNil());
    EXPECT_TRUE(log.lines.first().startsWith("Exception while trying to decode wrapper contents athlete\n"));
    log.lines.clear();
    EXPECT_TRUE(objectByDecodingArchiveInFileWrapper(FileWrapper::regularFile("garbage", "g"), std::nullopt, "k", false).isNil());
    EXPECT_TRUE(log.lines.first().startsWith("Exception while trying to decode wrapper contents g\n"));
    log.lines.clear();
    // Empty contents count as no data and get the short log line, unlike garbage bytes, which
    // reach the decoder and log an exception.
    EXPECT_TRUE(objectByDecodingArchiveInFileWrapper(FileWrapper::regularFile("", "empty"), std::nullopt, "k", false).isNil());
    EXPECT_EQ(log.lines, QStringList{"No data from wrapper: empty"});

    // A node whose file went away has no contents.
    QTemporaryDir dir;
    {
        QFile written(dir.filePath("gone"));
        ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    }
    const FileWrapperRef gone = FileWrapper::fromPath(dir.filePath("gone"));
    // The wrapper was made while the file existed; deleting the file afterwards leaves it with no
    // contents to read.
    QFile::remove(dir.filePath("gone"));
    log.lines.clear();
    EXPECT_TRUE(objectByDecodingArchiveInFileWrapper(gone, std::nullopt, "k", false).isNil());
    EXPECT_EQ(log.lines, QStringList{"No data from wrapper: gone"});

    try {
        // A value whose class cannot be archived raises. The ADD_FAILURE below fails the test only
        // if the call returns normally.
        fileWrapperByArchivingUsingKey(CodedValue::value("UnknownValueClass", QVariant(1)), "key", "name");
        ADD_FAILURE() << "archived an object that cannot be archived";
    } catch (const platform::Exception& exception) {
        EXPECT_EQ(exception.reason(), "Trying to use fileWrapperByArchivingUsingKey:outputFormat:preferredName: with an "
                                      "object that doesn't conform to NSCoding (UnknownValueClass)");
    }

    const FileWrapperRef folder = FileWrapper::directory();
    folder->addFileWrapper(file);
    // The directory form finds the child by its file name, then decodes it just as the
    // single-wrapper form does.
    EXPECT_TRUE(objectByDecodingArchiveContainedInDirectoryWrapper(folder, "athlete", QStringList{"TarvikAthlete"},
                                                                    "athlete", true)
                    .objectAs<TarvikAthlete>());
}

} // namespace
} // namespace tarvik::test
