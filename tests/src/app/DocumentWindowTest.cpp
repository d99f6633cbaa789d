/*
 * Tests three kinds of window behaviour. The document main window accepts a drag only when it
 * carries file URLs of existing files, and passes them to a delegate that takes files; with any
 * other delegate the drop is refused with a beep. The master window asks its delegate on every
 * check whether it may close and whether the toolbar toggle is enabled, and it refuses a close
 * without beeping. A window controller's window cannot close while its data's background processor
 * is busy. The fixture writes a small .gpx file in a temporary folder to serve as an existing
 * file.
 */
#include "tests/src/views/ViewsTestDocument.h"

#include "src/app/TarvikDocument.h"
#include "src/app/TarvikDocumentMasterWindow.h"
#include "src/app/TarvikWindowController.h"
#include "src/core/calc/TarvikBackgroundProcessor.h"
#include "src/core/calc/TarvikBackgroundTask.h"

#include "platform/core/Beep.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/DragAndDrop.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Pasteboard.h"

#include "platform/ui/UiTestSupport.h"

#include <QTemporaryDir>

using namespace platform;

namespace {

// Implements both the window delegate and the file-dropping interface; the window hands dropped
// URLs only to a delegate that also takes files.
class FileTaker : public WindowDelegate, public TarvikDocumentWindowFileDropping {
public:
    void fileURLsDropped(const QList<QUrl>& urls) override { dropped << urls; }
    QList<QUrl> dropped;
};

// Answers both questions from its flags. Both start false, so by default it refuses closing and
// the toolbar command.
class Refusing : public TarvikDocumentMasterWindowDelegate {
public:
    bool tarvikDocumentMasterWindowCanClose(TarvikDocumentMasterWindow&) override { return canClose; }
    bool tarvikDocumentMasterWindowShouldShowToogleToolbarEnabled(TarvikDocumentMasterWindow&) override
    {
        return toolbarCommands;
    }
    bool canClose = false;
    bool toolbarCommands = false;
};

class DocumentWindowTest : public tarvik::test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The file must really exist, because a file URL to a missing file is refused.
        ASSERT_TRUE(folder.isValid());
        file = folder.filePath(QStringLiteral("run.gpx"));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("<gpx/>");
    }
    // Simulates a drag moving over the window at (20, 20) with every operation offered, and
    // returns the operation the window would take.
    unsigned enter(Window& window, Pasteboard& pasteboard)
    {
        DraggingInfo info(pasteboard, nullptr, DragOperationEvery, &window, QPointF(20, 20));
        return window.draggingMoved(info);
    }
    // Moves before dropping, as a real drag does, so the window has evaluated the pasteboard
    // before it receives the drop.
    bool drop(Window& window, Pasteboard& pasteboard)
    {
        DraggingInfo info(pasteboard, nullptr, DragOperationEvery, &window, QPointF(20, 20));
        window.draggingMoved(info);
        return window.draggingDropped(info);
    }
    QTemporaryDir folder;
    QString file;
};

TEST_F(DocumentWindowTest, OnlyFileURLsAreTakenFromADragAndADelegateWithoutFilesBeeps)
{
    TarvikDocumentMainWindow window(QRectF(100, 100, 300, 200));
    // The window is set up when loaded; afterwards its title is hidden.
    window.awakeFromNib();
    EXPECT_TRUE(window.isTitleHidden());
    FileTaker taker;
    window.setDelegate(&taker);

    Pasteboard text;
    // A web address placed as plain text is not a file URL, so the window refuses it.
    text.setString(QStringLiteral("https://example.org/run.gpx"));
    EXPECT_EQ(enter(window, text), unsigned(DragOperationNone));
    EXPECT_FALSE(drop(window, text));
    Pasteboard missing;
    // A file URL to a file that does not exist is refused just like text.
    missing.writeFileURLs({QUrl::fromLocalFile(folder.filePath(QStringLiteral("gone.fit")))});
    EXPECT_EQ(enter(window, missing), unsigned(DragOperationNone));
    EXPECT_TRUE(taker.dropped.isEmpty());

    Pasteboard files;
    files.writeFileURLs({QUrl::fromLocalFile(file)});
    // An existing file is accepted as a copy and handed to the delegate unchanged.
    EXPECT_EQ(enter(window, files), unsigned(DragOperationCopy));
    EXPECT_TRUE(drop(window, files));
    EXPECT_EQ(taker.dropped, QList<QUrl>{QUrl::fromLocalFile(file)});

    // A delegate that takes no files: the drop beeps and is refused.
    WindowDelegate plain;
    // The plain delegate does not take files, so the drop is refused with exactly one beep. The
    // count is read just before to isolate it.
    window.setDelegate(&plain);
    const int beeps = beepCount();
    EXPECT_FALSE(drop(window, files));
    EXPECT_EQ(beepCount(), beeps + 1);
}

TEST_F(DocumentWindowTest, TheMasterWindowAsksItsDelegateSilentlyBeforeClosing)
{
    TarvikDocumentMasterWindow window(QRectF(100, 100, 300, 200));
    auto close = MenuItem::make(QStringLiteral("Close"), QStringLiteral("performClose:"));
    auto toolbar = MenuItem::make(QStringLiteral("Show Toolbar"), QStringLiteral("toggleToolbarShown:"));
    // Brought to the front so that isVisible() afterwards shows whether performClose really closed
    // it.
    window.orderFront();
    // Without a delegate: a plain window.
    EXPECT_TRUE(window.validateMenuItem(*close));
    EXPECT_TRUE(window.validateMenuItem(*toolbar));

    Refusing delegate;
    // With both flags false, both commands are disabled and performClose does nothing: the window
    // stays visible and no beep is made.
    window.setMasterWindowDelegate(&delegate);
    EXPECT_FALSE(window.validateMenuItem(*close));
    EXPECT_FALSE(window.validateMenuItem(*toolbar));
    const int beeps = beepCount();
    window.performClose();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(beepCount(), beeps);

    // The window asks its delegate again on each check, so changing the flags takes effect at
    // once.
    delegate.canClose = true;
    delegate.toolbarCommands = true;
    EXPECT_TRUE(window.validateMenuItem(*close));
    EXPECT_TRUE(window.validateMenuItem(*toolbar));
    window.performClose();
    EXPECT_FALSE(window.isVisible());
}

TEST_F(DocumentWindowTest, WhileTheBackgroundProcessorIsBusyTheMainWindowStaysOpen)
{
    tarvik::test::ViewsTestDocument doc;
    auto document = std::make_shared<TarvikDocument>();
    document->setTarvikData(doc.data);
    // The window controller created here is expected to be the master window's delegate, so
    // closing goes through the controller.
    document->makeTarvikWindowController();
    auto* controller = dynamic_cast<TarvikWindowController*>(document->controller());
    ASSERT_TRUE(controller);
    auto* window = dynamic_cast<TarvikDocumentMasterWindow*>(controller->window());
    ASSERT_TRUE(window);
    EXPECT_EQ(window->masterWindowDelegate(), controller);
    window->orderFront();
    auto close = MenuItem::make(QStringLiteral("Close"), QStringLiteral("performClose:"));
    EXPECT_TRUE(window->validateMenuItem(*close));

    // Queues a background task of type 1 on the first activity. While the processor is busy, the
    // document reports it cannot close and the Close command is disabled.
    doc.data->backgroundProcessor().addTask(TarvikBackgroundTask::backgroundTaskWithType(
        1, QList<platform::Ref<Activity>>{doc.activities[0]}, QVariantMap()));
    ASSERT_TRUE(doc.data->backgroundProcessor().isBusy());
    EXPECT_FALSE(document->documentCanClose());
    EXPECT_FALSE(window->validateMenuItem(*close));
    window->performClose();
    EXPECT_TRUE(window->isVisible());
    // The task is cancelled so the processor is no longer busy when the test ends.
    doc.data->backgroundProcessor().cancelTasksOfType(1);
    document->setTarvikData(nullptr); // the data outlives the document's undo manager here
}

} // namespace
