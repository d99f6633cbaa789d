/*
 * Checks how a document with a window works with the application. Commands go to the document of
 * the front window before the application delegate. The window title and undo manager follow the
 * document's edited state. Closing a window asks the document, or detaches a second window
 * controller. openWithWindow opens the fixture package with display true and makesWindow set
 * through configure.
 */
#include "DocumentTestSupport.h"

#include "platform/core/UndoManager.h"

using namespace platform;
using namespace tarvik::test;

namespace {

class DocumentWindowTest : public DocumentTest {
protected:
    std::shared_ptr<TestDocument> openWithWindow()
    {
        configure = [](TestDocument& document) { document.makesWindow = true; };
        std::shared_ptr<TestDocument> document;
        controller->openDocumentWithContentsOfURL(QUrl::fromLocalFile(package), true, [&](Document* opened, bool, const DocumentResult&) {
            if (opened)
                document = std::dynamic_pointer_cast<TestDocument>(opened->shared_from_this());
        });
        waitUntil([&] { return document != nullptr; });
        return document;
    }
};

// An application delegate with its own testCommand:, to see whether the action reaches it instead
// of the document.
class CommandDelegate : public ApplicationDelegate, public ActionTarget {
    PLATFORM_ACTION_TABLE
public:
    int commands = 0;
    void testCommand() { ++commands; }
};

const ActionTable& CommandDelegate::staticActionTable()
{
    static const ActionTable table =
        ActionTableBuilder<CommandDelegate>(&ActionTarget::staticActionTable()).action(QStringLiteral("testCommand:"), &CommandDelegate::testCommand).build();
    return table;
}

TEST_F(DocumentWindowTest, DocumentCommandsReachTheDocumentOfTheFrontWindow)
{
    const auto document = openWithWindow();
    ASSERT_TRUE(document);
    Window* window = document->windowControllers().front()->window();
    // Both main and key, so currentDocument resolves to this document.
    Application::shared().setMainWindow(window);
    Application::shared().setKeyWindow(window);
    EXPECT_EQ(controller->currentDocument(), document.get());
    CommandDelegate delegate;
    // The delegate could also take testCommand:, but the document must take it first.
    Application::shared().setDelegate(&delegate);
    EXPECT_TRUE(Application::shared().sendAction(QStringLiteral("testCommand:"), nullptr, {}));
    EXPECT_EQ(document->commands, 1);
    EXPECT_EQ(delegate.commands, 0);

    document->close();
    MainQueue::drain();
    EXPECT_EQ(controller->currentDocument(), nullptr);
    // With no document open, the action falls through to the delegate.
    EXPECT_TRUE(Application::shared().sendAction(QStringLiteral("testCommand:"), nullptr, {}));
    EXPECT_EQ(delegate.commands, 1);
    // The document controller comes after the delegate.
    EXPECT_EQ(Application::shared().targetForAction(QStringLiteral("newDocument:")), controller.get());
    // Cleared because the delegate is a local that ends with the test.
    Application::shared().setDelegate(nullptr);
}

TEST_F(DocumentWindowTest, TheWindowFollowsItsDocument)
{
    const auto document = openWithWindow();
    ASSERT_TRUE(document);
    WindowController& windowController = *document->windowControllers().front();
    Window* window = windowController.window();
    EXPECT_EQ(window->title(), QStringLiteral("Log"));
    EXPECT_EQ(window->undoManager(), document->undoManager());

    // An undoable change edits the document; undoing it makes it clean again.
    document->undoManager()->registerUndo(document.get(), [] {});
    MainQueue::drain();
    EXPECT_TRUE(document->isDocumentEdited());
    EXPECT_EQ(window->title(), QStringLiteral("Log — Edited"));
    // Undo takes the change count back, so the document is clean again.
    document->undoManager()->undo();
    EXPECT_FALSE(document->isDocumentEdited());
    EXPECT_EQ(window->title(), QStringLiteral("Log"));
}

TEST_F(DocumentWindowTest, ClosingTheWindowAsksTheDocument)
{
    const auto document = openWithWindow();
    ASSERT_TRUE(document);
    Window* window = document->windowControllers().front()->window();
    document->setText(QStringLiteral("a"), QStringLiteral("edited"));

    prompts.answer = DocumentPrompts::Answer::Cancel;
    // Cancel keeps both the window and the document; one question was asked.
    window->performClose();
    MainQueue::drain();
    EXPECT_EQ(prompts.questions.size(), 1u);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(document->isClosed());

    prompts.answer = DocumentPrompts::Answer::Discard;
    // Discard closes without saving, removes the document from the controller and drops its window
    // controllers.
    window->performClose();
    MainQueue::drain();
    EXPECT_TRUE(document->isClosed());
    EXPECT_TRUE(controller->documents().empty());
    EXPECT_TRUE(document->windowControllers().empty());
}

TEST_F(DocumentWindowTest, AClosedSecondWindowLeavesItsDocument)
{
    const auto document = openWithWindow();
    ASSERT_TRUE(document);
    // A second controller added by hand takes the document's title; closing it detaches it, but
    // the document stays open with its first window.
    auto second = std::make_shared<WindowController>();
    document->addWindowController(second);
    second->showWindow();
    EXPECT_EQ(second->window()->title(), QStringLiteral("Log"));
    second->window()->performClose();
    MainQueue::drain();
    EXPECT_EQ(second->document(), nullptr);
    EXPECT_EQ(document->windowControllers().size(), 1u);
    EXPECT_FALSE(document->isClosed());
}

} // namespace
