/*
 * Exercises saving a package document from end to end. Each test opens the fixture package through
 * the controller, edits texts with setText, and saves through the fixture's save helper or
 * saveToURL. It then checks the files on disk by inode and contents, along with the edited state
 * and the document's URL. Comparing inodes tells a file written anew from one the save left in
 * place. Several tests steer the save with TestDocument's switches (longSaveGate, extraNode,
 * buildNothing, asyncWrite) and with FakePrompts' answers; the last ones check the message texts a
 * failed save produces.
 */
#include "DocumentTestSupport.h"

#include "platform/core/DataHold.h"

#include <cstdlib>

using namespace platform;
using namespace tarvik::test;

namespace {

class DocumentSaveTest : public DocumentTest {
protected:
    // Path of a member of the fixture package, e.g. file("a") is package + "/a".
    QString file(const QString& name) const { return package + QLatin1Char('/') + name; }
};

TEST_F(DocumentSaveTest, SaveRewritesOnlyTheChangedFile)
{
    const auto document = openPackage(package);
    ASSERT_TRUE(document);
    // Inodes taken before the save: a changed inode shows the file was written anew, and an equal
    // one shows the save left it in place.
    const quint64 b = inodeOf(file("b")), c = inodeOf(file("c")), meta = inodeOf(file("meta")), a = inodeOf(file("a"));
    document->setText(QStringLiteral("a"), QStringLiteral("edited"));
    EXPECT_TRUE(document->isDocumentEdited());
    // The helper returns an empty result on success, so has_value() false means the save went
    // through.
    EXPECT_FALSE(save(*document, document->fileURL(), SaveOperation::Save).has_value());
    // asyncWrite defaults to true, so the wrapper is built off the main thread.
    EXPECT_TRUE(document->builtOffMainThread);
    EXPECT_FALSE(document->isDocumentEdited());
    EXPECT_NE(inodeOf(file("a")), a);
    EXPECT_EQ(inodeOf(file("b")), b);
    EXPECT_EQ(inodeOf(file("c")), c);
    // meta stays in place too, because the names list did not change and fileWrapperOfType only
    // rewrites meta when m_metaDirty is set or meta is missing.
    EXPECT_EQ(inodeOf(file("meta")), meta);
    // "b" was never read: it reads from the new package, and after a second save too.
    document->setText(QStringLiteral("c"), QStringLiteral("again"));
    EXPECT_FALSE(save(*document, document->fileURL(), SaveOperation::Save).has_value());
    EXPECT_EQ(document->text(QStringLiteral("b")), QStringLiteral("text b"));

    Error error;
    // A fresh document read from disk proves both edits reached the package, not just m_texts.
    const auto reopened = std::dynamic_pointer_cast<TestDocument>(controller->makeDocumentWithContentsOfURL(document->fileURL(), TestPackageType, &error));
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->text(QStringLiteral("a")), QStringLiteral("edited"));
    EXPECT_EQ(reopened->text(QStringLiteral("c")), QStringLiteral("again"));
}

TEST_F(DocumentSaveTest, SaveAsLeavesTheOldPackageAsItWas)
{
    const auto document = openPackage(package);
    ASSERT_TRUE(document);
    document->setText(QStringLiteral("a"), QStringLiteral("edited"));
    // The fake panel picks this URL without an extension; the checks below expect the package to
    // appear as Copy.tpkg.
    prompts.saveURL = QUrl::fromLocalFile(folder.filePath(QStringLiteral("Copy")));
    bool done = false;
    document->runModalSavePanelForSaveOperation(SaveOperation::SaveAs, [&](const DocumentResult& error) {
        EXPECT_FALSE(error.has_value());
        done = true;
    });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    // The panel offered exactly the one extension the fixture registers for its type.
    EXPECT_EQ(prompts.savePanelTypes, QStringList{QStringLiteral("tpkg")});
    const QString copy = folder.filePath(QStringLiteral("Copy.tpkg"));
    EXPECT_EQ(document->fileURL(), QUrl::fromLocalFile(copy));
    // The display name drops the extension: Copy.tpkg shows as Copy.
    EXPECT_EQ(document->displayName(), QStringLiteral("Copy"));
    EXPECT_EQ(readFile(copy + QStringLiteral("/a")), QByteArray("edited"));
    // b was never edited, yet it reaches the copy, taken from the wrapper read from the old
    // package.
    EXPECT_EQ(readFile(copy + QStringLiteral("/b")), QByteArray("text b"));
    EXPECT_EQ(readFile(file("a")), QByteArray("text a"));
    // The new location is first in the recent list.
    EXPECT_EQ(controller->recentDocumentURLs().value(0), QUrl::fromLocalFile(copy));

    // Cancel in the panel is the user-cancelled error.
    prompts.saveURL = QUrl();
    DocumentResult cancelled;
    // No waitUntil follows, so the check expects the cancel completion to have run before this
    // call returned.
    document->runModalSavePanelForSaveOperation(SaveOperation::SaveAs, [&](const DocumentResult& error) { cancelled = error; });
    ASSERT_TRUE(cancelled.has_value());
    EXPECT_TRUE(isUserCancelled(*cancelled));
}

TEST_F(DocumentSaveTest, AFailedWriteLeavesTheOldPackageAndTheEditedState)
{
    const auto document = openPackage(package);
    ASSERT_TRUE(document);
    // A file written after the others whose source vanishes: the write fails half-way.
    const QString attachment = folder.filePath(QStringLiteral("attachment"));
    writeFile(attachment, "data");
    document->extraNode = FileWrapper::fromPath(attachment);
    // The wrapper is made from the path first and the source removed after, so only the later
    // write finds it gone.
    QFile::remove(attachment);
    const quint64 a = inodeOf(file("a"));
    document->setText(QStringLiteral("a"), QStringLiteral("edited"));
    const DocumentResult error = save(*document, document->fileURL(), SaveOperation::Save);
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->is(CocoaErrorDomain, FileWriteUnknownError));
    EXPECT_TRUE(document->isDocumentEdited());
    // Same inode and same text: the failed save did not touch the original a.
    EXPECT_EQ(inodeOf(file("a")), a);
    EXPECT_EQ(readFile(file("a")), QByteArray("text a"));
    // No partly written zz is left in the package.
    EXPECT_FALSE(QFileInfo::exists(file("zz")));
    // No staging entry with "saving" in its name is left in the containing folder, hidden entries
    // included.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).filter(QStringLiteral("saving")), QStringList());

    // A builder that returns nothing fails with a write error, too.
    document->extraNode = nullptr;
    document->buildNothing = true;
    const DocumentResult nothing = save(*document, document->fileURL(), SaveOperation::Save);
    ASSERT_TRUE(nothing.has_value());
    EXPECT_TRUE(nothing->is(CocoaErrorDomain, FileWriteUnknownError));
    EXPECT_TRUE(document->isDocumentEdited());
}

TEST_F(DocumentSaveTest, AnEditWhileTheSaveWritesKeepsTheDocumentEdited)
{
    const auto document = openPackage(package);
    ASSERT_TRUE(document);
    document->setText(QStringLiteral("a"), QStringLiteral("one"));
    bool done = false;
    document->saveToURL(document->fileURL(), TestPackageType, SaveOperation::Save, [&](const DocumentResult&) { done = true; });
    // The wrapper exists (the main thread waited for it); the write and its completion are still ahead.
    document->setText(QStringLiteral("b"), QStringLiteral("two"));
    ASSERT_TRUE(waitUntil([&] { return done; }));
    // The edit to b came after the wrapper was built, so it is not in the save and the document
    // stays edited even though the save succeeded.
    EXPECT_TRUE(document->isDocumentEdited());
    // Disk has a as built before the save and b untouched.
    EXPECT_EQ(readFile(file("a")), QByteArray("one"));
    EXPECT_EQ(readFile(file("b")), QByteArray("text b"));
}

// A long save lets the main thread go on before its wrapper is built: interface work runs,
// data-changing work waits until the wrapper exists and is not in the package.
TEST_F(DocumentSaveTest, TheDataHoldKeepsChangesOutOfALongSave)
{
    const auto document = openPackage(package);
    ASSERT_TRUE(document);
    QSemaphore gate;
    // With a gate, fileWrapperOfType calls unblockUserInteraction and then blocks on the gate, so
    // saveToURL returns here while the build is still waiting.
    document->longSaveGate = &gate;
    document->setText(QStringLiteral("a"), QStringLiteral("saved"));
    bool done = false;
    document->saveToURL(document->fileURL(), TestPackageType, SaveOperation::Save, [&](const DocumentResult& error) {
        EXPECT_FALSE(error.has_value());
        done = true;
    });
    // The hold is already taken although the wrapper does not exist yet.
    EXPECT_TRUE(DataHold::isHeld(document->dataHoldOwner()));
    bool repainted = false;
    bool changed = false;
    // Queued on the hold: it may not run until the save's wrapper is taken, or "late" could land
    // in the saved file.
    DataHold::async(document->dataHoldOwner(), [&] {
        changed = true;
        document->setText(QStringLiteral("a"), QStringLiteral("late"));
    });
    // Main-queue work unrelated to the data runs while the hold is taken.
    MainQueue::async([&] { repainted = true; });
    MainQueue::drain();
    EXPECT_TRUE(repainted);
    EXPECT_FALSE(changed);
    // Only now can the build finish; the held block runs once the wrapper exists.
    gate.release();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_TRUE(changed);
    EXPECT_FALSE(DataHold::isHeld(document->dataHoldOwner()));
    // Disk keeps "saved" while the document holds "late", which is why it stays edited.
    EXPECT_EQ(readFile(file("a")), QByteArray("saved"));
    EXPECT_EQ(document->text(QStringLiteral("a")), QStringLiteral("late"));
    EXPECT_TRUE(document->isDocumentEdited());
}

TEST_F(DocumentSaveTest, ASynchronousDocumentSavesOnTheMainThread)
{
    const auto document = openPackage(package);
    ASSERT_TRUE(document);
    // With asyncWrite false the wrapper is built on the main thread.
    document->asyncWrite = false;
    document->setText(QStringLiteral("c"), QStringLiteral("sync"));
    EXPECT_FALSE(save(*document, document->fileURL(), SaveOperation::Save).has_value());
    EXPECT_FALSE(document->builtOffMainThread);
    EXPECT_EQ(readFile(file("c")), QByteArray("sync"));
}

TEST_F(DocumentSaveTest, SaveToWritesACopyThatTheDocumentDoesNotDependOn)
{
    const auto document = openPackage(package);
    ASSERT_TRUE(document);
    const QString copy = folder.filePath(QStringLiteral("Export.tpkg"));
    // SaveTo writes a copy but keeps fileURL on the original package.
    EXPECT_FALSE(save(*document, QUrl::fromLocalFile(copy), SaveOperation::SaveTo).has_value());
    EXPECT_EQ(document->fileURL(), QUrl::fromLocalFile(package));
    // With the copy deleted, the unread b must still resolve, from the original package and not
    // the copy.
    QDir(copy).removeRecursively();
    EXPECT_EQ(document->text(QStringLiteral("b")), QStringLiteral("text b"));
}

// A package deleted while open and a target that cannot take a package: an error, no half
// package, the document still edited.
TEST_F(DocumentSaveTest, SavesThatCannotWriteReportAnError)
{
    const auto document = openPackage(package);
    ASSERT_TRUE(document);
    document->setText(QStringLiteral("a"), QStringLiteral("edited"));
    const QString blocker = folder.filePath(QStringLiteral("plain-file"));
    writeFile(blocker, "not a folder");
    // The parent of the target is a regular file, so no package directory can be created there.
    const DocumentResult unwritable = save(*document, QUrl::fromLocalFile(blocker + QStringLiteral("/Inside.tpkg")), SaveOperation::SaveAs);
    ASSERT_TRUE(unwritable.has_value());
    EXPECT_TRUE(unwritable->is(CocoaErrorDomain, FileWriteUnknownError));
    // A failed SaveAs keeps the document at its old URL.
    EXPECT_EQ(document->fileURL(), QUrl::fromLocalFile(package));

    // The open package is deleted from disk; the next Save must not recreate a partial one.
    QDir(package).removeRecursively();
    const DocumentResult deleted = save(*document, document->fileURL(), SaveOperation::Save);
    ASSERT_TRUE(deleted.has_value());
    EXPECT_TRUE(deleted->is(CocoaErrorDomain, FileWriteUnknownError));
    EXPECT_FALSE(QFileInfo::exists(package));
    EXPECT_TRUE(document->isDocumentEdited());
}

// Another program saves the open package: the next save asks before writing over it, and
// Cancel leaves the other program's file as it is. An autosave does not write over it either.
TEST_F(DocumentSaveTest, ASaveAsksBeforeWritingOverAnotherProgramsChanges)
{
    const auto second = openPackage(package);
    ASSERT_TRUE(second);
    second->setText(QStringLiteral("c"), QStringLiteral("own"));
    ASSERT_FALSE(save(*second, second->fileURL(), SaveOperation::Save).has_value());
    EXPECT_TRUE(prompts.questions.empty()); // its own saves change nothing it did not know
    // The other program writes as programs do: a new file renamed over the old one.
    writeFile(file(".new-a"), "first");
    // Remove, then rename: a is replaced by a different file rather than written into.
    ASSERT_TRUE(QFile::remove(file("a")));
    ASSERT_TRUE(QFile::rename(file(".new-a"), file("a")));

    second->setText(QStringLiteral("b"), QStringLiteral("second"));
    // The autosave fails without asking any question.
    const DocumentResult autosaved = save(*second, second->fileURL(), SaveOperation::AutosaveInPlace);
    ASSERT_TRUE(autosaved.has_value());
    EXPECT_TRUE(prompts.questions.empty());
    // With Cancel, the save stops before writing, so neither a nor b changes on disk.
    prompts.answer = DocumentPrompts::Answer::Cancel;
    const DocumentResult cancelled = save(*second, second->fileURL(), SaveOperation::Save);
    ASSERT_TRUE(cancelled.has_value());
    EXPECT_TRUE(isUserCancelled(*cancelled));
    // Exactly one question was asked, and it was the overwrite question.
    EXPECT_EQ(prompts.questions, std::vector<DocumentPrompts::Question>{DocumentPrompts::Question::OverwriteChangesOnDisk});
    EXPECT_EQ(readFile(file("a")), QByteArray("first"));
    EXPECT_EQ(readFile(file("b")), QByteArray("text b"));
    EXPECT_TRUE(second->isDocumentEdited());

    // Answering Save writes over the other program's state; the count reaches two with this second
    // question.
    prompts.answer = DocumentPrompts::Answer::Save;
    EXPECT_FALSE(save(*second, second->fileURL(), SaveOperation::Save).has_value());
    EXPECT_EQ(readFile(file("b")), QByteArray("second"));
    EXPECT_EQ(prompts.questions.size(), 2u);
    // Saved over, the file is its own again.
    second->setText(QStringLiteral("c"), QStringLiteral("more"));
    EXPECT_FALSE(save(*second, second->fileURL(), SaveOperation::Save).has_value());
    // No third question: once saved over, the package counts as the document's own.
    EXPECT_EQ(prompts.questions.size(), 2u);
}

// A full disk: the message names the document and the cause, not the hidden staging copy
// that failed. Needs a small file system of its own (mounting it needs the right to).
TEST_F(DocumentSaveTest, AFullDiskIsReportedForTheDocument)
{
    const QString small = folder.filePath(QStringLiteral("small"));
    QDir().mkpath(small);
    // Mounts a 64k tmpfs over small; a nonzero result from system means no right to mount, and the
    // test is skipped.
    if (std::system(QStringLiteral("mount -t tmpfs -o size=64k tmpfs '%1' 2>/dev/null").arg(small).toLocal8Bit().constData()) != 0)
        GTEST_SKIP() << "no right to mount a small file system";
    const auto document = openPackage(package);
    ASSERT_TRUE(document);
    // 200000 characters cannot fit in 64k, so the write runs out of space.
    document->setText(QStringLiteral("a"), QString(200000, QLatin1Char('x')));
    const DocumentResult full = save(*document, QUrl::fromLocalFile(small + QStringLiteral("/Big.tpkg")), SaveOperation::SaveAs);
    // Unmounted before the assertions, so a failing ASSERT cannot leave the mount in place.
    std::system(QStringLiteral("umount '%1'").arg(small).toLocal8Bit().constData());
    ASSERT_TRUE(full.has_value());
    const ErrorTexts texts = errorTexts(*full);
    // The message names the target package from the save URL, Big.tpkg.
    EXPECT_EQ(texts.message, QStringLiteral("The document “Big.tpkg” could not be saved."));
    EXPECT_EQ(texts.informative, QStringLiteral("There is not enough space left on the disk. Free some space on the disk, or save the document somewhere else."));
}

TEST(DocumentErrorTexts, OwnTextsWinOverTheStandardOnes)
{
    // An out-of-space document error built with a URL names the URL's last path component.
    const ErrorTexts standard = errorTexts(documentError(FileWriteOutOfSpaceError, QUrl::fromLocalFile(QStringLiteral("/x/Log.tpkg"))));
    EXPECT_EQ(standard.message, QStringLiteral("The document “Log.tpkg” could not be saved."));
    EXPECT_EQ(standard.informative, QStringLiteral("There is not enough space left on the disk. Free some space on the disk, or save the document somewhere else."));
    // With an explicit name, the message uses it; this error reads as a failure to open.
    const ErrorTexts named = errorTexts(Error(OSStatusErrorDomain, OSStatusUnimplementedError), QStringLiteral("Old"));
    EXPECT_EQ(named.message, QStringLiteral("The document “Old” could not be opened."));
    // A custom description replaces the standard message, and the recovery suggestion is added
    // after the standard text for a corrupt file.
    const ErrorTexts own = errorTexts(Error(CocoaErrorDomain, FileReadCorruptFileError,
                                            QVariantMap{{LocalizedDescriptionKey, QStringLiteral("Mine")},
                                                        {LocalizedRecoverySuggestionKey, QStringLiteral("Try again.")}}));
    EXPECT_EQ(own.message, QStringLiteral("Mine"));
    EXPECT_EQ(own.informative, QStringLiteral("The file is damaged or is not in a format this application reads. Try again."));
}

} // namespace
