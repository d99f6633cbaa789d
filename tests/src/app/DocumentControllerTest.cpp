/*
 * Tests how the document controller keeps the stored list of open documents and the most recently
 * closed one, titles main windows, and moves the fixture's engine between documents as they close.
 * DocumentListTest launches with restoring off, so no document opens by itself; EngineHandOffTest
 * then opens a, b and c in that order, so the engine starts once and reports to c. quit sends
 * terminate: and waits until an exit code arrives or the termination is called off.
 */
#include "ShellTestSupport.h"

namespace tarvik::test {
namespace {

class DocumentListTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        AppPreferences::sharedPreferences().setRestoreMostRecentlyClosedDocument(false);
        launch();
    }
    QStringList storedPaths() { return stored(kOpenDocumentsDefaultsKey).toStringList(); }
    void quit()
    {
        ASSERT_TRUE(platform::Application::shared().sendAction(QStringLiteral("terminate:"), delegate.get(), nullptr));
        // Covers both outcomes: a finished quit records an exit code, and a cancelled one stops
        // terminating.
        waitUntil([this] { return !exitCodes.isEmpty() || !platform::Application::shared().isTerminating(); });
    }
};

TEST_F(DocumentListTest, QuitKeepsEveryOpenDocumentListedUntitledOnesAside)
{
    const QString a = makeFile("a"), b = makeFile("b"), c = makeFile("c");
    open(a);
    controller().openUntitledDocument();
    open(b);
    open(c);
    // Paths are stored in opening order, and the untitled document is left out.
    ASSERT_EQ(storedPaths(), (QStringList{a, b, c}));
    quit();
    EXPECT_EQ(exitCodes, QList<int>{0});
    EXPECT_TRUE(controller().documents().empty());
    // The untitled document closing second must not rewrite the list either.
    EXPECT_EQ(storedPaths(), (QStringList{a, b, c}));
    // c, the newest document, is the one recorded as most recently closed after the quit.
    EXPECT_EQ(stored(kMostRecentlyClosedDocumentDefaultsKey).toString(), c);
    EXPECT_EQ(engine.shutdowns, 0) << "a quit leaves the engine to the process's end";
}

TEST_F(DocumentListTest, AnUntitledDocumentSavedWhileQuittingJoinsTheList)
{
    const QString a = makeFile("a");
    open(a);
    controller().openUntitledDocument();
    // Marking the untitled document edited makes the quit ask; the answer saves it to a new path,
    // which then joins the list after a.
    controller().documents().back()->updateChangeCount(platform::DocumentChange::Done);
    prompts.answer = platform::DocumentPrompts::Answer::Save;
    prompts.saveURL = QUrl::fromLocalFile(missingPath("saved"));
    quit();
    waitUntil([this] { return !exitCodes.isEmpty(); });
    EXPECT_EQ(exitCodes, QList<int>{0});
    EXPECT_EQ(storedPaths(), (QStringList{a, missingPath("saved")}));
}

TEST_F(DocumentListTest, CancelledQuitLetsLaterClosesUpdateTheList)
{
    const QString a = makeFile("a"), b = makeFile("b");
    open(a);
    TarvikDocument* edited = open(b);
    edited->updateChangeCount(platform::DocumentChange::Done);
    // Cancel stops the quit: no exit code, no termination, and both documents stay open, so
    // closing a afterwards updates the list as usual.
    prompts.answer = platform::DocumentPrompts::Answer::Cancel;
    quit();
    EXPECT_TRUE(exitCodes.isEmpty());
    EXPECT_FALSE(controller().applicationIsTerminating());
    ASSERT_EQ(controller().documents().size(), 2u);
    controller().documents().front()->close();
    EXPECT_EQ(storedPaths(), QStringList{b});
    EXPECT_EQ(stored(kMostRecentlyClosedDocumentDefaultsKey).toString(), a);
}

TEST_F(DocumentListTest, ClosingAnUntitledDocumentChangesNeitherKeyNorTheEngine)
{
    const QString a = makeFile("a");
    open(a);
    controller().openUntitledDocument();
    // The key holds a path no open document uses, so any change to it would come from the untitled
    // close.
    store(QStringLiteral("/elsewhere/x.tvtest"), kMostRecentlyClosedDocumentDefaultsKey);
    ASSERT_TRUE(engine.started);
    const TarvikData::Ref served = engine.servedData;
    controller().documents().back()->close();
    EXPECT_EQ(storedPaths(), QStringList{a});
    EXPECT_EQ(stored(kMostRecentlyClosedDocumentDefaultsKey).toString(), QStringLiteral("/elsewhere/x.tvtest"));
    EXPECT_TRUE(engine.started);
    EXPECT_EQ(engine.servedData, served);
}

// The desktop's title bar names the document, not the application.
TEST_F(DocumentListTest, EachMainWindowIsTitledWithItsDocumentsNameAlsoAfterASave)
{
    controller().openUntitledDocument();
    controller().openUntitledDocument();
    open(makeFile("Morning Runs"));
    // Takes the first loaded window's title, or "no window" when no controller has one loaded.
    const auto title = [](platform::Document& document) {
        for (const auto& windowController : document.windowControllers())
            if (platform::Window* window = windowController->windowIfLoaded())
                return window->widget()->windowTitle();
        return QStringLiteral("no window");
    };
    QStringList titles;
    for (const auto& document : controller().documents())
        titles << title(*document);
    // Only the last three titles are compared; untitled documents are numbered in order of
    // creation.
    EXPECT_EQ(titles.mid(titles.size() - 3), (QStringList{QStringLiteral("Untitled"), QStringLiteral("Untitled 2"),
                                                          QStringLiteral("Morning Runs")}));
    platform::Document& second = *controller().documents().at(controller().documents().size() - 2);
    bool saved = false;
    // saved becomes true only when the save reports no error, and the wait then lets the title
    // follow the new file name.
    second.saveToURL(QUrl::fromLocalFile(missingPath(QStringLiteral("Evening Rides"))), ShellTestType,
                     platform::SaveOperation::SaveAs, [&](const platform::DocumentResult& error) { saved = !error; });
    waitUntil([&] { return saved; });
    EXPECT_EQ(title(second), QStringLiteral("Evening Rides"));
}

class EngineHandOffTest : public DocumentListTest {
protected:
    void SetUp() override
    {
        DocumentListTest::SetUp();
        documentA = open(makeFile("a"));
        documentB = open(makeFile("b"));
        documentC = open(makeFile("c"));
    }
    TarvikDocument* documentA = nullptr;
    TarvikDocument* documentB = nullptr;
    TarvikDocument* documentC = nullptr;
};

TEST_F(EngineHandOffTest, FollowsTheMostRecentlyAddedRemainingDocument)
{
    EXPECT_EQ(engine.startups, 1);
    // The engine reports to the newest document, c, and serves its data.
    ASSERT_EQ(engine.reportsTo, documentC);
    ASSERT_EQ(engine.servedData, documentC->tarvikData());

    documentC->close();
    EXPECT_EQ(engine.reportsTo, documentB);
    EXPECT_EQ(engine.servedData, documentB->tarvikData());
    EXPECT_EQ(engine.shutdowns, 0);
}

TEST_F(EngineHandOffTest, ClosingAnOlderDocumentGoesToTheLastRemaining)
{
    documentB->close(); // the engine is on C; B closing leaves it there
    EXPECT_EQ(engine.reportsTo, documentC);
    documentA->close();
    EXPECT_EQ(engine.reportsTo, documentC);
    EXPECT_EQ(engine.servedData, documentC->tarvikData());
}

TEST_F(EngineHandOffTest, AConnectionToTheClosingDocumentEndsFirst)
{
    engine.connected = true;
    documentC->close();
    EXPECT_EQ(engine.closedConnections, 1);
    // The connection is closed once, before the engine moves to b.
    EXPECT_EQ(engine.servedData, documentB->tarvikData());

    engine.connected = true; // a phone on B: closing A leaves the connection
    documentA->close();
    EXPECT_EQ(engine.closedConnections, 1);
    EXPECT_EQ(engine.reportsTo, documentB);
}

TEST_F(EngineHandOffTest, TheLastDocumentShutsTheEngineDownExceptDuringAQuit)
{
    documentA->close();
    documentB->close();
    documentC->close();
    EXPECT_EQ(engine.shutdowns, 1);
    EXPECT_EQ(engine.reportsTo, nullptr);
    EXPECT_EQ(engine.servedData, nullptr);

    open(makeFile("d"));
    EXPECT_EQ(engine.startups, 2);
    // While terminating, closing the last document leaves the shutdown count at 1, yet the engine
    // no longer reports to anyone.
    controller().setApplicationIsTerminating(true);
    controller().documents().front()->close();
    EXPECT_EQ(engine.shutdowns, 1);
    EXPECT_EQ(engine.reportsTo, nullptr);
}

TEST_F(EngineHandOffTest, CloseAllRegardlessClosesEditedDocumentsWithoutAsking)
{
    documentB->updateChangeCount(platform::DocumentChange::Done);
    EXPECT_EQ(controller().firstTarvikDocument(), documentA);
    // Closing all is allowed even with b edited, and closeAllOpenDocumentsRegardless asks no
    // question.
    EXPECT_TRUE(controller().canCloseAllOpenDocuments());
    controller().closeAllOpenDocumentsRegardless();
    EXPECT_TRUE(controller().documents().empty());
    EXPECT_TRUE(prompts.questions.empty());
    EXPECT_EQ(controller().firstTarvikDocument(), nullptr);
}

} // namespace
} // namespace tarvik::test
