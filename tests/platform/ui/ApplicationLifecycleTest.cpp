/*
 * Drives the application's launch, reopen and termination paths against a recording delegate and
 * the document fixture's controller and prompts. The fixture routes exit codes into a list instead
 * of ending the process, and it resets launch state after each test so every test can launch
 * again. settle runs queued main-queue work, then pending events, then the queue again, so work
 * that those events post also runs. The tests cover opening files and URLs at launch, the
 * untitled-document question, the application window that carries the menu while no document
 * window shows, cancelled and completed quits, reopen, and quitting on SIGTERM.
 */
#include "DocumentTestSupport.h"

#include "platform/ui/ApplicationWindow.h"
#include "platform/ui/Button.h"
#include "support/LogCapture.h"

#include <QImage>
#include <QMenuBar>
#include <csignal>

using namespace platform;
using namespace tarvik::test;

namespace {

// Appends a line for each delegate callback it receives and answers the three policy questions
// from the flags below.
class RecordingAppDelegate : public ApplicationDelegate {
public:
    void applicationWillFinishLaunching() override
    {
        calls << QStringLiteral("will finish, modifiers %1").arg(Event::currentModifierFlags());
    }
    void applicationDidFinishLaunching(const QVariantMap& info) override
    {
        calls << QStringLiteral("did finish, %1 info").arg(info.size());
    }
    bool applicationShouldOpenUntitledFile() override
    {
        calls << QStringLiteral("untitled?");
        return opensUntitled;
    }
    bool applicationShouldTerminateAfterLastWindowClosed() override { return quitsWithLastWindow; }
    bool applicationShouldHandleReopen(bool hasVisibleWindows) override
    {
        calls << QStringLiteral("reopen %1").arg(hasVisibleWindows);
        return handlesReopen;
    }
    void applicationWillTerminate() override { calls << QStringLiteral("will terminate"); }
    void applicationDidCancelTermination() override { calls << QStringLiteral("cancelled"); }

    bool opensUntitled = true;
    bool handlesReopen = true;
    bool quitsWithLastWindow = false;
    QStringList calls;
};

class ApplicationLifecycleTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        application().setDelegate(&delegate);
        // Each exit code is recorded instead of acted on, so tests can assert on exits.
        application().setExitHandler([this](int code) { exits.append(code); });
    }
    void TearDown() override
    {
        application().resetLaunchState();
        DocumentTest::TearDown();
    }
    static Application& application() { return Application::shared(); }
    static void settle()
    {
        MainQueue::drain();
        QCoreApplication::processEvents();
        MainQueue::drain();
    }

    RecordingAppDelegate delegate;
    QList<int> exits;
};

TEST_F(ApplicationLifecycleTest, LaunchingOpensTheGivenFilesAndURLsAndNoUntitledDocumentBesideThem)
{
    QStringList urls;
    // The handler is registered for "Tarvik-Fitbit" yet is expected to receive a lowercase
    // tarvik-fitbit URL, so scheme matching ignores case; the URL arrives still percent-encoded.
    application().setURLHandler(QStringLiteral("Tarvik-Fitbit"), [&](const QString& url) { urls << url; });
    LogCapture log;
    application().finishLaunching({package, QStringLiteral("tarvik-fitbit://abc%20d"), QStringLiteral("https://example.org/"),
                                   QStringLiteral("--session"), QStringLiteral("notes.txt")},
                                  folder.path());
    // Waits until the package is the only document and one prompt has been presented.
    ASSERT_TRUE(waitUntil([&] { return controller->documents().size() == 1 && prompts.presented.size() == 1; }));
    settle();
    // No "untitled?" appears because files were given at launch; the modifiers and the info count
    // are both zero here.
    EXPECT_EQ(delegate.calls, (QStringList{QStringLiteral("will finish, modifiers 0"), QStringLiteral("did finish, 0 info")}));
    EXPECT_EQ(urls, QStringList{QStringLiteral("tarvik-fitbit://abc%20d")});
    EXPECT_EQ(controller->documents().front()->fileURL(), QUrl::fromLocalFile(package));
    // The https URL has no handler and --session is neither a file nor a URL, and each is expected
    // in exactly one log line.
    EXPECT_EQ(log.lines.filter(QStringLiteral("example.org")).size(), 1) << "a URL of another scheme is logged and dropped";
    EXPECT_EQ(log.lines.filter(QStringLiteral("--session")).size(), 1);
    EXPECT_TRUE(application().isLaunched());
}

TEST_F(ApplicationLifecycleTest, WithNothingGivenTheControllerOpensAnUntitledDocument)
{
    application().finishLaunching({});
    settle();
    EXPECT_EQ(controller->documents().size(), 1u);
    EXPECT_TRUE(controller->documents().front()->fileURL().isEmpty());
    // With no arguments the delegate is asked, and because opensUntitled defaults to true an
    // untitled document with an empty file URL opens.
    EXPECT_TRUE(delegate.calls.contains(QStringLiteral("untitled?")));
}

TEST_F(ApplicationLifecycleTest, WithNoDocumentWindowTheApplicationWindowCarriesTheMenuAndClosingItQuits)
{
    auto menu = Menu::make(QStringLiteral("Main"));
    menu->addItem(QStringLiteral("File"), QString())->setSubmenu(Menu::make(QStringLiteral("File")));
    application().setMainMenu(menu);
    delegate.opensUntitled = false;
    application().finishLaunching({});
    settle();
    EXPECT_TRUE(controller->documents().empty());
    ApplicationWindow* window = application().applicationWindow();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    ASSERT_TRUE(window->menuBar());
    // The one top-level action matches the single File item of the main menu set above.
    EXPECT_EQ(window->menuBar()->actions().size(), 1);
    EXPECT_FALSE(application().hasVisibleDocumentWindows());

    QDir().mkpath(QStringLiteral(TARVIK_SCREENSHOT_DIR));
    // The screenshot is written under the build-defined folder, and saving it must succeed.
    EXPECT_TRUE(window->widget()->grab().toImage().save(QStringLiteral(TARVIK_SCREENSHOT_DIR "/platform-ui-application-window.png")));

    // New reaches the document controller; the document's window sends the application window away.
    window->newButton()->performClick();
    settle();
    ASSERT_EQ(controller->documents().size(), 1u);
    Window documentWindow;
    documentWindow.makeKeyAndOrderFront();
    settle();
    EXPECT_FALSE(window->isVisible());
    // Closing the last document window is expected to bring the application window back.
    documentWindow.close();
    settle();
    EXPECT_TRUE(window->isVisible()) << "back when the last document window closed";

    // Closing the application window ends with exit code 0, after willTerminate has reached the
    // delegate.
    window->performClose();
    settle();
    EXPECT_EQ(exits, QList<int>{0});
    EXPECT_TRUE(delegate.calls.contains(QStringLiteral("will terminate")));
}

TEST_F(ApplicationLifecycleTest, ACancelledQuitIsReportedAndLeavesEverythingOpen)
{
    delegate.opensUntitled = false;
    application().finishLaunching({});
    const auto document = openPackage(package);
    ASSERT_TRUE(document);
    document->setText(QStringLiteral("a"), QStringLiteral("edited"));
    prompts.answer = FakePrompts::Answer::Cancel;
    // With an edited document and a Cancel answer the action is accepted, yet the quit stops with
    // a cancel notice, no exit and the document still open.
    EXPECT_TRUE(application().tryToPerform(QStringLiteral("terminate:"), {}));
    ASSERT_TRUE(waitUntil([&] { return delegate.calls.contains(QStringLiteral("cancelled")); }));
    EXPECT_FALSE(application().isTerminating());
    EXPECT_TRUE(exits.isEmpty());
    EXPECT_EQ(controller->documents().size(), 1u);

    prompts.answer = FakePrompts::Answer::Discard;
    application().terminate();
    ASSERT_TRUE(waitUntil([&] { return !exits.isEmpty(); }));
    // The second attempt discards the edit and exits, and willTerminate is reported only once
    // across both attempts.
    EXPECT_EQ(delegate.calls.filter(QStringLiteral("will terminate")).size(), 1);
}

TEST_F(ApplicationLifecycleTest, ReopenTellsWhetherDocumentWindowsShowAndBringsOneBack)
{
    delegate.opensUntitled = false;
    application().finishLaunching({});
    settle();
    // The four reopen calls report visibility as 0 with no window, 1 while it shows, 0 after
    // orderOut, and 0 again once handlesReopen is false, and in that last case the hidden window
    // stays hidden.
    application().reopen();
    Window documentWindow;
    documentWindow.makeKeyAndOrderFront();
    application().reopen();
    documentWindow.orderOut();
    application().reopen();
    EXPECT_TRUE(documentWindow.isVisible()) << "a hidden document window comes back";
    delegate.handlesReopen = false;
    documentWindow.orderOut();
    application().reopen();
    EXPECT_FALSE(documentWindow.isVisible());
    EXPECT_EQ(delegate.calls.filter(QStringLiteral("reopen")),
              (QStringList{QStringLiteral("reopen 0"), QStringLiteral("reopen 1"), QStringLiteral("reopen 0"), QStringLiteral("reopen 0")}));
}

TEST_F(ApplicationLifecycleTest, AReopenWithNoDocumentOpensAnUntitledOneAndTheLastWindowMayQuit)
{
    delegate.quitsWithLastWindow = true;
    delegate.opensUntitled = false;
    application().finishLaunching({});
    settle();
    EXPECT_TRUE(exits.isEmpty()) << "no window was ever shown: launching does not quit";
    delegate.opensUntitled = true;
    application().reopen();
    EXPECT_EQ(controller->documents().size(), 1u);

    auto documentWindow = std::make_unique<Window>();
    documentWindow->makeKeyAndOrderFront();
    settle();
    // Destroying the only window that was shown now quits with code 0, and no application window
    // is left showing.
    documentWindow.reset();
    settle();
    EXPECT_EQ(exits, QList<int>{0});
    EXPECT_FALSE(application().applicationWindow() && application().applicationWindow()->isVisible());
}

TEST_F(ApplicationLifecycleTest, ATerminationSignalQuitsWithoutQuestionsAfterTheAutosaves)
{
    delegate.opensUntitled = false;
    application().finishLaunching({});
    // configure applies only to documents opened while it is set, so only Autosaving.tpkg gets
    // inPlace; after the signal its edit is on disk, while Plain.tpkg still holds its original
    // "text a".
    configure = [](TestDocument& document) { document.inPlace = true; };
    const auto autosaving = openPackage(makePackage(QStringLiteral("Autosaving.tpkg")));
    configure = nullptr;
    const auto plain = openPackage(makePackage(QStringLiteral("Plain.tpkg")));
    ASSERT_TRUE(autosaving && plain);
    autosaving->setText(QStringLiteral("a"), QStringLiteral("kept"));
    plain->setText(QStringLiteral("a"), QStringLiteral("lost"));
    LogCapture log;
    ::raise(SIGTERM);
    ASSERT_TRUE(waitUntil([&] {
        QCoreApplication::processEvents(); // the signal arrives through the event loop
        return !exits.isEmpty();
    }));
    EXPECT_TRUE(prompts.questions.empty());
    EXPECT_EQ(readFile(folder.filePath(QStringLiteral("Autosaving.tpkg/a"))), QByteArray("kept"));
    EXPECT_EQ(readFile(folder.filePath(QStringLiteral("Plain.tpkg/a"))), QByteArray("text a"));
    // The unsaved Plain document yields exactly one log line, and no question is asked.
    EXPECT_EQ(log.lines.filter(QStringLiteral("Plain")).size(), 1);
}

} // namespace
