/*
 * Tests how documents close: the canCloseDocumentWithDelegate check, periodic and closing
 * autosaves, drafts of untitled documents, quitting, closing all documents, and failed saves. Each
 * test sets configure before opening a TestDocument to choose in-place saving, drafts or refusal
 * behaviour. The prompts fake supplies the button answer and the save URL and records each
 * question and each presented error. ScopedManualClock lets the tests step the autosave timer by
 * exact amounts. askToClose turns the delegate callback into an optional, empty if no answer came.
 */
#include "DocumentTestSupport.h"

#include <optional>

using namespace platform;
using namespace tarvik::test;

namespace {

using Question = DocumentPrompts::Question;
using Answer = DocumentPrompts::Answer;

class DocumentCloseTest : public DocumentTest {
protected:
    // The close check's answer, once it has come.
    std::optional<bool> askToClose(Document& document)
    {
        // answers counts callbacks, so a second, late answer fails the check below.
        std::optional<bool> answer;
        int answers = 0;
        // The address of context goes out as the info pointer and must come back unchanged.
        int context = 7;
        document.canCloseDocumentWithDelegate(
            [&](Document& asked, bool shouldClose, void* info) {
                EXPECT_EQ(&asked, &document);
                EXPECT_EQ(info, &context);
                answer = shouldClose;
                ++answers;
            },
            &context);
        // Waits for the first answer, then drains the main queue so that any extra callback
        // already queued is also counted. The return value of waitUntil is not checked; if no
        // answer came, the optional stays empty.
        waitUntil([&] { return answer.has_value(); });
        MainQueue::drain();
        EXPECT_LE(answers, 1);
        return answer;
    }
};

// State is the document's condition before the check. Written is what should exist on disk
// afterwards: the package file, a new file at the save URL, or the draft.
enum class State { Clean, EditedWithFile, EditedUntitled };
enum class Written { Nothing, File, NewFile, Draft };

// One row of the close table: whether the document saves in place, its state, the button the fake
// prompt returns, the question expected (none means no prompt), whether it closes, and what ends
// up written.
struct CloseCase {
    bool inPlace;
    State state;
    Answer button;
    std::optional<Question> question;
    bool closes;
    Written written;
};

TEST_F(DocumentCloseTest, TheCloseCheckAsksWhereChangesCouldBeLost)
{
    // In-place documents that have a file close without asking, and the closing autosave writes
    // the edit. In-place untitled documents are asked KeepDraft instead of SaveChanges, and Cancel
    // still closes them but keeps the draft.
    const CloseCase cases[] = {
        {false, State::Clean, Answer::Cancel, std::nullopt, true, Written::Nothing},
        {false, State::EditedWithFile, Answer::Save, Question::SaveChanges, true, Written::File},
        {false, State::EditedWithFile, Answer::Discard, Question::SaveChanges, true, Written::Nothing},
        {false, State::EditedWithFile, Answer::Cancel, Question::SaveChanges, false, Written::Nothing},
        {false, State::EditedUntitled, Answer::Save, Question::SaveChanges, true, Written::NewFile},
        {false, State::EditedUntitled, Answer::Discard, Question::SaveChanges, true, Written::Nothing},
        {false, State::EditedUntitled, Answer::Cancel, Question::SaveChanges, false, Written::Nothing},
        {true, State::Clean, Answer::Cancel, std::nullopt, true, Written::Nothing},
        {true, State::EditedWithFile, Answer::Cancel, std::nullopt, true, Written::File},
        {true, State::EditedUntitled, Answer::Save, Question::KeepDraft, true, Written::NewFile},
        {true, State::EditedUntitled, Answer::Discard, Question::KeepDraft, true, Written::Nothing},
        {true, State::EditedUntitled, Answer::Cancel, Question::KeepDraft, false, Written::Draft},
    };
    int row = 0;
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(row);
        ++row;
        // Captures the current row, so each document opened in this iteration is set up for it.
        // Drafts are enabled in every row.
        configure = [&c](TestDocument& document) {
            document.inPlace = c.inPlace;
            document.drafts = true;
        };
        std::shared_ptr<TestDocument> document;
        // row was already incremented, so the first case uses Case1.tpkg, and each row gets its
        // own package.
        const QString path = makePackage(QStringLiteral("Case%1.tpkg").arg(row));
        if (c.state == State::EditedUntitled) {
            Error error;
            document = std::dynamic_pointer_cast<TestDocument>(controller->openUntitledDocumentAndDisplay(false, &error));
        } else {
            document = openPackage(path);
        }
        ASSERT_TRUE(document);
        if (c.state != State::Clean)
            document->setText(QStringLiteral("a"), QStringLiteral("edited"));
        // An in-place untitled document is autosaved before the check so that a draft exists for
        // the KeepDraft rows.
        if (c.inPlace && c.state == State::EditedUntitled) {
            bool autosaved = false;
            document->autosaveWithImplicitCancellability(true, [&](const DocumentResult&) { autosaved = true; });
            ASSERT_TRUE(waitUntil([&] { return autosaved; }));
        }
        // Empty for documents that never got a draft, in which case the draft check below is
        // skipped.
        const QString draft = document->autosavedContentsFileURL().toLocalFile();
        const QString newFile = folder.filePath(QStringLiteral("Saved%1.tpkg").arg(row));
        prompts.saveURL = QUrl::fromLocalFile(newFile);
        prompts.answer = c.button;
        prompts.questions.clear();

        const std::optional<bool> answer = askToClose(*document);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(*answer, c.closes);
        if (c.question) {
            ASSERT_EQ(prompts.questions.size(), 1u);
            EXPECT_EQ(prompts.questions.front(), *c.question);
        } else {
            EXPECT_TRUE(prompts.questions.empty());
        }
        // The package file keeps its original "text a" unless the row expects the edit to be
        // written there.
        EXPECT_EQ(readFile(path + QStringLiteral("/a")), c.written == Written::File ? QByteArray("edited") : QByteArray("text a"));
        EXPECT_EQ(QFileInfo::exists(newFile), c.written == Written::NewFile);
        if (!draft.isEmpty()) {
            EXPECT_EQ(QFileInfo::exists(draft), c.written == Written::Draft);
        }
        // No row may end with an error presented to the user.
        EXPECT_TRUE(prompts.presented.empty());
        document->close();
    }
}

TEST_F(DocumentCloseTest, ARefusedPeriodicAutosaveIsRetriedOneDelayLater)
{
    ScopedManualClock clock;
    configure = [](TestDocument& document) {
        document.inPlace = true;
        document.refuseCancellableAutosave = true;
    };
    const auto document = openPackage(package);
    ASSERT_TRUE(document);
    document->setText(QStringLiteral("a"), QStringLiteral("edited"));
    // The default delay is evidently 15 seconds: nothing at 14.9, one refused autosave at 15.1,
    // none more at 20.1, and the second at 30.1. The retry therefore comes a full delay after the
    // refusal, and the file stays unwritten throughout.
    clock.advance(14.9);
    EXPECT_EQ(document->refusals, 0);
    clock.advance(0.2);
    EXPECT_EQ(document->refusals, 1);
    EXPECT_TRUE(document->isDocumentEdited());
    clock.advance(5.0);
    EXPECT_EQ(document->refusals, 1);
    clock.advance(10.0);
    EXPECT_EQ(document->refusals, 2);
    EXPECT_TRUE(prompts.presented.empty());
    EXPECT_EQ(readFile(package + QStringLiteral("/a")), QByteArray("text a"));

    // The autosave of closing cannot be refused that way.
    EXPECT_EQ(askToClose(*document), std::optional<bool>(true));
    EXPECT_EQ(document->refusals, 2);
    EXPECT_EQ(readFile(package + QStringLiteral("/a")), QByteArray("edited"));
}

TEST_F(DocumentCloseTest, APeriodicAutosaveWritesInPlace)
{
    ScopedManualClock clock;
    configure = [](TestDocument& document) { document.inPlace = true; };
    // Set before opening, so the document's first timer already uses the five-second delay.
    controller->setAutosavingDelay(5.0);
    const auto document = openPackage(package);
    ASSERT_TRUE(document);
    document->setText(QStringLiteral("b"), QStringLiteral("autosaved"));
    clock.advance(5.0);
    ASSERT_TRUE(waitUntil([&] { return !document->isDocumentEdited(); }));
    EXPECT_EQ(readFile(package + QStringLiteral("/b")), QByteArray("autosaved"));
}

TEST_F(DocumentCloseTest, DraftsAreWrittenDeletedAndReopenedAfterACrash)
{
    ScopedManualClock clock;
    configure = [](TestDocument& document) {
        document.inPlace = true;
        document.drafts = true;
    };
    Error error;
    auto document = std::dynamic_pointer_cast<TestDocument>(controller->openUntitledDocumentAndDisplay(false, &error));
    ASSERT_TRUE(document);
    document->setText(QStringLiteral("a"), QStringLiteral("draft text"));
    // After one default delay, the untitled document's contents go to a draft in the controller's
    // drafts folder. The document stays edited because a draft is not a save.
    clock.advance(15.0);
    ASSERT_TRUE(waitUntil([&] { return !document->autosavedContentsFileURL().isEmpty(); }));
    const QUrl draft = document->autosavedContentsFileURL();
    EXPECT_EQ(QFileInfo(draft.toLocalFile()).absolutePath(), QFileInfo(controller->draftsFolder()).absoluteFilePath());
    EXPECT_EQ(readFile(draft.toLocalFile() + QStringLiteral("/a")), QByteArray("draft text"));
    EXPECT_TRUE(document->isDocumentEdited());

    // A crash: the document is gone without being closed.
    controller->removeDocument(document.get());
    document.reset();
    MainQueue::drain();
    // reopenDrafts opens the draft as an untitled, edited document with no file URL, pointing at
    // the same draft and holding its text.
    controller->reopenDrafts();
    ASSERT_TRUE(waitUntil([&] { return controller->documents().size() == 1; }));
    auto reopened = std::dynamic_pointer_cast<TestDocument>(controller->documents().front());
    ASSERT_TRUE(reopened);
    EXPECT_TRUE(reopened->fileURL().isEmpty());
    EXPECT_TRUE(reopened->isDocumentEdited());
    EXPECT_EQ(reopened->displayName(), QStringLiteral("Untitled"));
    EXPECT_EQ(reopened->autosavedContentsFileURL(), draft);
    EXPECT_EQ(reopened->text(QStringLiteral("a")), QStringLiteral("draft text"));

    // Reopening again finds the open document; Delete removes the draft.
    controller->reopenDrafts();
    MainQueue::drain();
    EXPECT_EQ(controller->documents().size(), 1u);
    prompts.answer = Answer::Discard;
    EXPECT_EQ(askToClose(*reopened), std::optional<bool>(true));
    EXPECT_FALSE(QFileInfo::exists(draft.toLocalFile()));
}

TEST_F(DocumentCloseTest, SavingADraftDocumentRemovesTheDraft)
{
    configure = [](TestDocument& document) {
        document.inPlace = true;
        document.drafts = true;
    };
    Error error;
    auto document = std::dynamic_pointer_cast<TestDocument>(controller->openUntitledDocumentAndDisplay(false, &error));
    document->setText(QStringLiteral("a"), QStringLiteral("kept"));
    bool autosaved = false;
    document->autosaveWithImplicitCancellability(true, [&](const DocumentResult&) { autosaved = true; });
    ASSERT_TRUE(waitUntil([&] { return autosaved; }));
    const QString draft = document->autosavedContentsFileURL().toLocalFile();
    ASSERT_TRUE(QFileInfo::exists(draft));
    prompts.saveURL = QUrl::fromLocalFile(folder.filePath(QStringLiteral("Kept.tpkg")));
    bool saved = false;
    // A result without a value means the save succeeded; the draft is deleted and the text lands
    // in Kept.tpkg.
    document->saveDocument([&](const DocumentResult& result) {
        EXPECT_FALSE(result.has_value());
        saved = true;
    });
    ASSERT_TRUE(waitUntil([&] { return saved; }));
    EXPECT_FALSE(QFileInfo::exists(draft));
    EXPECT_EQ(readFile(folder.filePath(QStringLiteral("Kept.tpkg/a"))), QByteArray("kept"));
    EXPECT_FALSE(document->isDocumentEdited());
}

TEST_F(DocumentCloseTest, QuittingAsksOnceAndCancelKeepsEverythingOpen)
{
    const auto first = openPackage(makePackage(QStringLiteral("One.tpkg")));
    const auto second = openPackage(makePackage(QStringLiteral("Two.tpkg")));
    const auto third = openPackage(makePackage(QStringLiteral("Three.tpkg")));
    ASSERT_TRUE(first && second && third);
    second->setText(QStringLiteral("a"), QStringLiteral("unsaved"));
    EXPECT_TRUE(controller->hasEditedDocuments());

    // Only second is edited, so reviewing asks a single question. Cancel stops the quit and keeps
    // all three documents open.
    prompts.answer = Answer::Cancel;
    std::optional<bool> terminate;
    controller->reviewUnsavedDocuments([&](bool shouldTerminate) { terminate = shouldTerminate; });
    ASSERT_TRUE(waitUntil([&] { return terminate.has_value(); }));
    EXPECT_FALSE(*terminate);
    EXPECT_EQ(prompts.questions.size(), 1u);
    EXPECT_EQ(controller->documents().size(), 3u);

    // Discard lets the quit go ahead. Every document is closed, and second's package keeps its
    // original text.
    prompts.answer = Answer::Discard;
    terminate.reset();
    controller->reviewUnsavedDocuments([&](bool shouldTerminate) { terminate = shouldTerminate; });
    ASSERT_TRUE(waitUntil([&] { return terminate.has_value(); }));
    EXPECT_TRUE(*terminate);
    EXPECT_EQ(prompts.questions.size(), 2u);
    EXPECT_TRUE(controller->documents().empty());
    EXPECT_TRUE(second->isClosed());
    EXPECT_EQ(readFile(folder.filePath(QStringLiteral("Two.tpkg/a"))), QByteArray("text a"));
}

TEST_F(DocumentCloseTest, ClosingAllStopsAtTheFirstRefusal)
{
    const auto clean = openPackage(makePackage(QStringLiteral("Clean.tpkg")));
    const auto edited = openPackage(makePackage(QStringLiteral("Edited.tpkg")));
    ASSERT_TRUE(clean && edited);
    edited->setText(QStringLiteral("a"), QStringLiteral("unsaved"));
    prompts.answer = Answer::Cancel;
    std::optional<bool> closedAll;
    // clean closes first; edited is asked and cancelled. The callback reports false, and only
    // edited remains open.
    controller->closeAllDocuments([&](bool didCloseAll) { closedAll = didCloseAll; });
    ASSERT_TRUE(waitUntil([&] { return closedAll.has_value(); }));
    EXPECT_FALSE(*closedAll);
    EXPECT_TRUE(clean->isClosed());
    EXPECT_FALSE(edited->isClosed());
    ASSERT_EQ(controller->documents().size(), 1u);
    EXPECT_EQ(controller->documents().front(), edited);
}

TEST_F(DocumentCloseTest, AFailedSaveWhileClosingIsPresentedAndKeepsTheDocument)
{
    const auto document = openPackage(package);
    ASSERT_TRUE(document);
    document->setText(QStringLiteral("a"), QStringLiteral("edited"));
    // buildNothing makes the save fail. The failure is presented once as an unknown write error,
    // the check answers false, and the document stays open.
    document->buildNothing = true;
    prompts.answer = Answer::Save;
    EXPECT_EQ(askToClose(*document), std::optional<bool>(false));
    ASSERT_EQ(prompts.presented.size(), 1u);
    EXPECT_TRUE(prompts.presented.front().is(CocoaErrorDomain, FileWriteUnknownError));
    EXPECT_FALSE(document->isClosed());
}

} // namespace
